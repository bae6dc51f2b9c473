// UnattendedUserInterface: the boxes of a run from the command line, or the standard error handle.
#include "app/unattended_user_interface.h"

#include "app/command_line.h"
#include "app/message_pump.h"
#include "installer/elevation.h"
#include "installer/procedure_description.h"

namespace velmora {

// The boxes' OK buttons look as they do in the window's run.
void UnattendedUserInterface::ApplySkin() {
    if (!quiet_) skin_.emplace();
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

void UnattendedUserInterface::Wait(int milliseconds) { WaitProcessingMessages(milliseconds); }

bool UnattendedUserInterface::RestartAsAdministrator(Procedure procedure) {
    // Only asked without /quiet (AskYesNo says no with it), so the new instance shows its boxes too.
    return StartElevated(Describe(procedure).restartArguments, &elevated_);
}

bool UnattendedUserInterface::RestartedCopyDone() { return RestartedProcessDone(elevated_.Get()); }

bool UnattendedUserInterface::IsElevated() { return ProcessIsElevated(); }

namespace {

// A pipe or a console may take less than all at once: writes until every unit is out or a write
// fails.
template <typename Unit, typename Write>
void WriteAll(const Unit* next, size_t count, Write write) {
    DWORD left = static_cast<DWORD>(count);
    DWORD written = 0;
    while (left > 0 && write(next, left, &written) && written > 0) {
        next += written;
        left -= written;
    }
}

}  // namespace

void WriteToStandardError(std::wstring_view text) {
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE || text.empty()) return;
    // A console reads the bytes of WriteFile in its own code page, which is seldom UTF-8 (936 on
    // a Chinese system, 437 or 850 elsewhere, and so in Wine's terminal): it is given the UTF-16
    // text itself.
    DWORD mode = 0;
    if (::GetConsoleMode(error, &mode)) {
        WriteAll(text.data(), text.size(), [&](const wchar_t* next, DWORD left, DWORD* written) {
            return ::WriteConsoleW(error, next, left, written, nullptr);
        });
        return;
    }
    // A file or a pipe gets UTF-8.
    const int length = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return;
    std::string utf8(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), size, nullptr, nullptr);
    WriteAll(utf8.data(), utf8.size(), [&](const char* next, DWORD left, DWORD* written) {
        return ::WriteFile(error, next, left, written, nullptr);
    });
}

}  // namespace velmora
