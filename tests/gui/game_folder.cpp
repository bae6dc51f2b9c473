// A scratch game folder for one test: a copy of the installer and the files a case needs, removed afterwards.
#include "tests/gui/game_folder.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "base/owners.h"
#include "tests/gui/driver.h"
#include "tests/support/files.h"

namespace velmora::gui {

using support::RemoveTree;

GameFolder::GameFolder(std::wstring_view name) : scratch_(std::in_place, L"", L"velmora-gui") {
    path_ = *scratch_ / name;
    // CreateDirectoryW makes only the last level of a path, so the scratch folder has to exist by
    // now.
    ready_ = ::CreateDirectoryW(path_.c_str(), nullptr);
}

GameFolder::GameFolder(DriveRoot root) {
    // The path stays without a backslash because Join adds one; GetDriveTypeW needs it, so it is
    // appended for that call alone.
    path_ = std::wstring{root.letter, L':'};
    ready_ = ::GetDriveTypeW((path_ + L"\\").c_str()) != DRIVE_NO_ROOT_DIR;
}

// The scratch folder takes a named folder with it; at a drive root only what was added goes.
GameFolder::~GameFolder() {
    // This body runs before the members are destroyed, so the scratch folder is still there while
    // the names are removed.
    for (const std::wstring& name : addedNames_) RemoveTree(Join(name));
}

// A leftover of an earlier, killed run at a drive root is removed before the name is used again.
void GameFolder::Claim(std::wstring_view name) {
    // Recorded before anything is created, so an add that fails halfway is cleaned up too.
    addedNames_.emplace_back(name);
    RemoveTree(Join(name));
}

bool GameFolder::AddFile(std::wstring_view name, std::string_view bytes) {
    Claim(name);
    UniqueFile file(::CreateFileW(Join(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // The handle is tested first, so nothing is written after a failed open. Empty `bytes` succeed
    // and leave an empty file, as 0 written equals 0 asked for.
    return file &&
           ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool GameFolder::AddDirectory(std::wstring_view name) {
    Claim(name);
    return ::CreateDirectoryW(Join(name).c_str(), nullptr);
}

bool GameFolder::CopyIn(const std::wstring& source, std::wstring_view name) {
    Claim(name);
    // TRUE makes the copy fail if the name still exists after Claim.
    return ::CopyFileW(source.c_str(), Join(name).c_str(), TRUE);
}

bool GameFolder::AddInstallerAndScene() {
    return ready_ && CopyIn(InstallerProgram(), L"VelmoraPatch.exe") &&
           AddFile(L"Scene.pck", "scene archive");
}

std::vector<std::string> GameFolder::Snapshot() const {
    std::vector<std::string> lines;
    support::WalkTree(path_, [&](const std::wstring& relative, const WIN32_FIND_DATAW& found) {
        const ULONGLONG size = (ULONGLONG{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
        const ULONGLONG written =
            (ULONGLONG{found.ftLastWriteTime.dwHighDateTime} << 32) | found.ftLastWriteTime.dwLowDateTime;
        char details[96];
        std::snprintf(details, sizeof details, " size %llu attributes %#lx written %llu", size,
                      found.dwFileAttributes, written);
        lines.push_back(Utf8(relative) + details);
    });
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string ReadWhole(const std::wstring& path) { return support::ReadWholeFileAsText(path); }

std::string PayloadFile(std::string_view name) {
    return ReadWhole(WindowsPathOfUnix(std::string(VELMORA_PAYLOAD_UNIX_DIR) + "/" + std::string(name)));
}

}  // namespace velmora::gui
