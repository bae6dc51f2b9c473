// Control ids and the window class of the main window; the GUI tests find the window by them.
#pragma once

#define VELMORA_WINDOW_CLASS L"VelmoraPatchWindow"
#define IDC_BUTTON1_UNINSTALL 1001  // 按钮1 "卸载汉化"
#define IDC_BUTTON2_FORUM 1002      // 按钮2 "访问汉化组贴吧"
#define IDC_BUTTON3_INSTALL 1003    // 按钮3 "安装汉化"
#define IDC_PROGRESS_STRIP 1004     // the progress strip: its text is the status line and the share done
