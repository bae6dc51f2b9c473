// WindowUserInterface: what the probe and the procedures ask of the user, done with Win32.
#include "app/window_user_interface.h"

#include <string>

#include "app/command_line.h"
#include "installer/elevation.h"
#include "installer/procedure_description.h"

namespace velmora {

void WindowUserInterface::ApplySkin() { skin_.emplace(); }

namespace {

// Boxes have no owner and are task-modal: every window of the thread takes no input while one
// is up, including the main window while it is still hidden.
// The system re-enables the thread's windows only after the box has gone, so when the box goes
// there is no enabled window to pass the activation to, and nothing of ours would take keys
// (Esc would be lost) until the user clicks the window. The window that was active before the
// box is made active again; a user who had turned to another program meanwhile keeps it.
int ShowTaskModalBox(std::wstring_view text, std::wstring_view caption, UINT flags) {
    HWND activeBefore = ::GetActiveWindow();
    const int answer = ::MessageBoxW(nullptr, std::wstring(text).c_str(), std::wstring(caption).c_str(),
                                     flags | MB_TASKMODAL);
    if (activeBefore && ::IsWindow(activeBefore) && ::IsWindowVisible(activeBefore) && !::GetActiveWindow())
        ::SetForegroundWindow(activeBefore);
    return answer;
}

}  // namespace

void WindowUserInterface::ShowMessage(std::wstring_view text, std::wstring_view caption, UINT icon) {
    ShowTaskModalBox(text, caption, icon | MB_OK);
}

bool WindowUserInterface::AskYesNo(std::wstring_view text, std::wstring_view caption) {
    return ShowTaskModalBox(text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void WindowUserInterface::Wait(int milliseconds) { window_.Wait(milliseconds); }

void WindowUserInterface::ShowProgress(std::wstring_view status, int percent) {
    window_.ShowProgress(status, percent);
}

void WindowUserInterface::HideProgress() { window_.HideProgress(); }

void WindowUserInterface::BlockShutdown(std::wstring_view reason) { window_.BlockShutdown(reason); }

void WindowUserInterface::AllowShutdown() { window_.AllowShutdown(); }

void WindowUserInterface::ShowWindow() { window_.Show(); }

void WindowUserInterface::RequestClose() { window_.RequestClose(); }

bool WindowUserInterface::RestartAsAdministrator(Procedure procedure) {
    return StartElevated(Describe(procedure).restartArguments, &restarted_);
}

bool WindowUserInterface::RestartedCopyDone() {
    if (window_.Handle()) ::ShowWindow(window_.Handle(), SW_HIDE);
    return RestartedProcessDone(restarted_.Get());
}

bool WindowUserInterface::IsElevated() { return ProcessIsElevated(); }

}  // namespace velmora
