// WindowUserInterface: what the probe and the procedures ask of the user, done with Win32.
#include "app/window_user_interface.h"

#include <string>

#include "app/control_skin.h"
#include "app/main_window.h"
#include "app/message_pump.h"
#include "installer/elevation.h"

namespace velmora {

void WindowUserInterface::ApplySkin() { ApplyControlSkin(1); }

// Boxes have no owner and are task-modal: every window of the thread takes no input while one
// is up, including the main window while it is still hidden.
void WindowUserInterface::ShowMessage(std::wstring_view text, std::wstring_view caption, UINT icon) {
    ::MessageBoxW(nullptr, std::wstring(text).c_str(), std::wstring(caption).c_str(),
                  icon | MB_OK | MB_TASKMODAL);
}

bool WindowUserInterface::AskYesNo(std::wstring_view text, std::wstring_view caption) {
    return ::MessageBoxW(nullptr, std::wstring(text).c_str(), std::wstring(caption).c_str(),
                         MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDYES;
}

void WindowUserInterface::Pause(int milliseconds) { WaitProcessingMessages(milliseconds); }

void WindowUserInterface::WaitWhileHeld(int milliseconds) { WaitProcessingMessages(milliseconds); }

void WindowUserInterface::ShowProgress(std::wstring_view status, int percent) {
    window_.ShowProgress(status, percent);
}

void WindowUserInterface::Idle() { window_.HideProgress(); }

void WindowUserInterface::BlockShutdown(std::wstring_view reason) { window_.BlockShutdown(reason); }

void WindowUserInterface::AllowShutdown() { window_.AllowShutdown(); }

void WindowUserInterface::ShowWindow() { window_.Show(); }

void WindowUserInterface::RequestClose() { window_.RequestClose(); }

bool WindowUserInterface::RestartAsAdministrator(Procedure procedure, const std::wstring& desktop) {
    return StartElevated(RestartArguments(procedure, desktop));
}

bool WindowUserInterface::IsElevated() { return ProcessIsElevated(); }

}  // namespace velmora
