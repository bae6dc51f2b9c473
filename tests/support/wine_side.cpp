// A name's Unix side reached through Wine, and a file held for a moment as a scanner holds it.
#include "tests/support/wine_side.h"

#include <cstring>
#include <functional>

#include "tests/support/game_folder.h"

namespace velmora::support {

std::wstring UnixPath(const std::wstring& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    char* name = unixName ? unixName(path.c_str()) : nullptr;
    if (!name) return {};
    std::wstring unix(name, name + strlen(name));  // the test folders' paths are ASCII
    ::HeapFree(::GetProcessHeap(), 0, name);
    return unix;
}

bool StartUnixProgram(const wchar_t* program, std::wstring commandLine) {
    // For a Unix program Wine answers success but leaves the process and thread handles unset:
    // they hold whatever its own stack held there. So they are never closed (such a value can be
    // another handle of this process, the thread's desktop among them, and Wine's server then
    // keeps a freed thread in the desktop's list and walks it for ever), and the start asks for a
    // suspended thread, so that Wine does not resume one by such a value either. The Unix child
    // runs at once all the same.
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION unset{};
    return ::CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                            nullptr, &startup, &unset) != FALSE;
}

namespace {

// Runs a Unix script (sh -c; no double quotes in it) under Wine, which starts Unix programs through
// CreateProcessW, and waits until `done` says its effect is there: the wait for a Unix child returns early.
bool RunUnixCommand(const std::wstring& script, const std::function<bool()>& done) {
    // Wine splits the line by the Windows rules: the script is one argument in double quotes, and
    // quotes paths for sh in single ones.
    std::wstring command = L"/bin/sh -c \"" + script + L"\"";
    if (!StartUnixProgram(L"Z:\\bin\\sh", std::move(command))) return false;
    for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        ::Sleep(20);
    }
    return false;
}

}  // namespace

bool MakeUnreadable(const std::wstring& path) {
    const std::wstring unix = UnixPath(path);
    if (unix.empty()) return false;
    return RunUnixCommand(L"chmod 000 '" + unix + L"'", [&] {
        UniqueFile file(
            ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        return !file && ::GetLastError() == ERROR_ACCESS_DENIED;
    });
}

namespace {
// Runs the script and then makes a mark file beside `path`, which says that the script is done
// (a link that leads nowhere, or a name removed, shows nothing to wait for).
bool RunUnixScriptMarked(const std::wstring& script, const std::wstring& path) {
    const std::wstring mark = path + L".done";
    const std::wstring unixMark = UnixPath(mark);
    if (unixMark.empty()) return false;
    const bool done =
        RunUnixCommand(script + L" && : > '" + unixMark + L"'", [&] { return FileExists(mark); });
    ::DeleteFileW(mark.c_str());
    return done;
}
}  // namespace

bool MakeUnixLink(const std::wstring& link, const std::wstring& target) {
    const std::wstring unixLink = UnixPath(link), unixTarget = UnixPath(target);
    if (unixLink.empty() || unixTarget.empty()) return false;
    return RunUnixScriptMarked(L"ln -s '" + unixTarget + L"' '" + unixLink + L"'", link);
}

bool SetUnixMode(const std::wstring& path, const wchar_t* mode) {
    const std::wstring unix = UnixPath(path);
    return !unix.empty() && RunUnixScriptMarked(L"chmod " + std::wstring(mode) + L" '" + unix + L"'", path);
}

bool RemoveUnixName(const std::wstring& path) {
    const std::wstring unix = UnixPath(path);
    return !unix.empty() && RunUnixScriptMarked(L"rm -f '" + unix + L"'", path);
}

BriefHold::BriefHold(const std::wstring& path, int milliseconds, DWORD share)
    : file_(::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)),
      milliseconds_(milliseconds),
      held_(static_cast<bool>(file_)),
      letGoNow_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (held_ && letGoNow_) thread_.Reset(::CreateThread(nullptr, 0, LetGo, this, 0, nullptr));
    if (!thread_) file_.Reset();
}

BriefHold::~BriefHold() {
    if (!thread_) return;
    ::SetEvent(letGoNow_.Get());
    ::WaitForSingleObject(thread_.Get(), INFINITE);
}

DWORD WINAPI BriefHold::LetGo(void* self) {
    auto* hold = static_cast<BriefHold*>(self);
    ::WaitForSingleObject(hold->letGoNow_.Get(), static_cast<DWORD>(hold->milliseconds_));
    hold->file_.Reset();
    return 0;
}

}  // namespace velmora::support
