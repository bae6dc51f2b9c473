// Resource ids shared by the resource script and the code that loads the resources.
#pragma once

#define IDI_VELMORA 1
#define IDR_BACKGROUND_JPEG 200
// The payload entries are numbered by the build: see VELMORA_PAYLOAD_INPUT in payload/inputs.inc.
