// Which system the program runs on, for advice the player can follow there: Windows, or Wine
// (plain Wine, Proton), where a file's or a folder's rights are its Unix mode, Wine's file
// dialogs have no "安全" page and administrator rights change nothing.
#pragma once

#include <string>

namespace velmora {

struct HostSystem {
    bool wine = false;
    // The Unix path of a Windows path, "" when the system gives none (on Windows always).
    std::wstring (*unixPath)(const std::wstring& path) = nullptr;

    std::wstring UnixPathOf(const std::wstring& path) const { return unixPath ? unixPath(path) : L""; }
};

// The system this process runs on, found once: Wine's ntdll exports wine_get_version, and its
// kernel32 wine_get_unix_file_name. A test replaces it to play the other system.
HostSystem& RunningSystem();

}  // namespace velmora
