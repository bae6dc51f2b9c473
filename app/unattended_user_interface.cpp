// UnattendedUserInterface: the boxes of a run from the command line, or the standard error handle.
#include "app/unattended_user_interface.h"

#include "app/control_skin.h"
#include "app/message_pump.h"
#include "installer/elevation.h"

namespace velmora {

// The boxes' OK buttons look as they do in the window's run.
void UnattendedUserInterface::ApplySkin() {
    if (!quiet_) ApplyControlSkin(1);
}

void UnattendedUserInterface::ShowMessage(std::wstring_view text, std::wstring_view caption, UINT icon) {
    if (quiet_) {
        WriteToStandardError(std::wstring(caption) + L"\r\n" + std::wstring(text) + L"\r\n");
        return;
    }
    ::MessageBoxW(nullptr, std::wstring(text).c_str(), std::wstring(caption).c_str(),
                  icon | MB_OK | MB_TASKMODAL);
}

bool UnattendedUserInterface::AskYesNo(std::wstring_view text, std::wstring_view caption) {
    if (quiet_) return false;
    return ::MessageBoxW(nullptr, std::wstring(text).c_str(), std::wstring(caption).c_str(),
                         MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDYES;
}

// The pauses stay as they are: the procedures' timing does not depend on how they were started.
void UnattendedUserInterface::Pause(int milliseconds) { WaitProcessingMessages(milliseconds); }

void UnattendedUserInterface::WaitWhileHeld(int milliseconds) { WaitProcessingMessages(milliseconds); }

bool UnattendedUserInterface::RestartAsAdministrator(Procedure procedure, const std::wstring& desktop) {
    // Only asked without /quiet (AskYesNo says no with it), so the new instance shows its boxes too.
    return StartElevated(RestartArguments(procedure, desktop), &elevated_);
}

bool UnattendedUserInterface::IsElevated() { return ProcessIsElevated(); }

void WriteToStandardError(std::wstring_view text) {
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE || text.empty()) return;
    const int length = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return;
    std::string utf8(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), size, nullptr, nullptr);
    // A pipe may take less than all at once: write until every byte is out or a write fails.
    const char* next = utf8.data();
    DWORD left = static_cast<DWORD>(utf8.size());
    DWORD written = 0;
    while (left > 0 && ::WriteFile(error, next, left, &written, nullptr) && written > 0) {
        next += written;
        left -= written;
    }
}

}  // namespace velmora
