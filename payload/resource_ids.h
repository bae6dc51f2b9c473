// Resource ids shared by the resource script and the code that loads the resources.
#pragma once

#define IDI_VELMORA 1
#define IDR_BACKGROUND_JPEG 200
#define IDR_PAYLOAD_FIRST 101  // the eight entries follow in PayloadId order: 101..108
