// Test helpers for real files in temporary folders under Wine.
#include "game_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "base/owners.h"
#include "payload/catalogue.h"

namespace velmora::testing {

// Clears the attributes first because CREATE_ALWAYS is refused on a read-only file, and on a
// hidden or system one whose attributes it isn't given; for a path that does not exist yet that
// call just fails. A failed ASSERT leaves only this function, so the caller runs on with the test
// marked as failed.
void WriteBytes(const std::wstring& path, std::span<const std::byte> bytes) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file) << "cannot create the fixture file, error " << ::GetLastError();
    DWORD written = 0;
    // With no bytes there is nothing to write: CREATE_ALWAYS has already made the file empty.
    if (!bytes.empty()) {
        ASSERT_TRUE(
            ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    }
}

std::vector<std::byte> TextBytes(std::string_view text) {
    const auto bytes = std::as_bytes(std::span(text));
    return {bytes.begin(), bytes.end()};
}

void WriteText(const std::wstring& path, std::string_view text) {
    WriteBytes(path, std::as_bytes(std::span(text)));
}

namespace {
std::vector<std::byte> EntryBytes(PayloadId id) {
    const auto bytes = PayloadCatalogue::Get(id).bytes;
    return {bytes.begin(), bytes.end()};
}
}  // namespace

std::vector<std::byte> OwnScene() { return EntryBytes(PayloadId::StockScene); }
std::vector<std::byte> OwnConfig() { return EntryBytes(PayloadId::StockConfig); }

void PutTheGamesOwnFiles(const std::wstring& folder) {
    WriteBytes(folder + L"\\Scene.pck", OwnScene());
    WriteBytes(folder + L"\\Gameexe.dat", OwnConfig());
}

bool FileExists(const std::wstring& path) {
    const DWORD a = ::GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
    const DWORD a = ::GetFileAttributesW(path.c_str());
    // A failed query returns a value with all bits set, the directory bit among them, so it must
    // be ruled out first or a missing path would pass for a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD Attributes(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }

namespace {

// The file's Unix path, by Wine's own export; "" outside Wine.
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

// Runs a Unix script (sh -c; no double quotes in it) under Wine, which starts Unix programs through
// CreateProcessW, and waits until `done` says its effect is there: the wait for a Unix child returns early.
bool RunUnixCommand(const std::wstring& script, const std::function<bool()>& done) {
    // Wine splits the line by the Windows rules: the script is one argument in double quotes, and
    // quotes paths for sh in single ones.
    std::wstring command = L"/bin/sh -c \"" + script + L"\"";
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return false;
    UniqueHandle child(process.hProcess), thread(process.hThread);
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
    // Started last, because LetGo uses the other members from its own thread. Without a thread
    // nothing would end the hold in time, so the file is closed at once.
    if (held_ && letGoNow_) thread_.Reset(::CreateThread(nullptr, 0, LetGo, this, 0, nullptr));
    if (!thread_) file_.Reset();
}

// The thread works on this object's members, so it must have ended before they are destroyed. The
// event is manual-reset and stays set even if the thread has not begun to wait.
BriefHold::~BriefHold() {
    if (!thread_) return;
    ::SetEvent(letGoNow_.Get());
    ::WaitForSingleObject(thread_.Get(), INFINITE);
}

DWORD WINAPI BriefHold::LetGo(void* self) {
    auto* hold = static_cast<BriefHold*>(self);
    ::WaitForSingleObject(hold->letGoNow_.Get(), static_cast<DWORD>(hold->milliseconds_));
    // Reached by timeout or event alike; once the thread runs, only it touches the file until the
    // destructor has waited for it.
    hold->file_.Reset();
    return 0;
}

void EmptyFolder(const std::wstring& path) {
    for (const WIN32_FIND_DATAW& found : support::FolderEntries(path))
        RemoveTree(path + L"\\" + found.cFileName);
}

std::map<std::wstring, FileState> Snapshot(const std::wstring& folder) {
    std::map<std::wstring, FileState> out;
    support::WalkTree(folder, [&](const std::wstring& relative, const WIN32_FIND_DATAW& found) {
        const bool directory = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        out[relative] = {found.dwFileAttributes,
                         directory ? std::vector<std::byte>() : ReadBytes(folder + L"\\" + relative)};
    });
    return out;
}

}  // namespace velmora::testing
