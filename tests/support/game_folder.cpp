// A test's game folder, removed again afterwards, and the files a case puts in it and reads back.
#include "tests/support/game_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "base/owners.h"
#include "tests/support/files.h"
#include "tests/support/text.h"

namespace velmora::support {

namespace {

// A new folder "<prefix>-<process>-<n>" under `parent`, or under the temporary folder; false
// (and a failed test) when it cannot be made.
bool MakeFreshFolder(const std::wstring& parent, const std::wstring& prefix, std::wstring& path) {
    std::wstring base = parent;
    if (base.empty()) {
        wchar_t temp[MAX_PATH + 1];
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
        base.assign(temp, n);
    }
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    static unsigned counter = 0;
    for (;;) {
        path = base + L"\\" + prefix + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               std::to_wstring(++counter);
        if (::CreateDirectoryW(path.c_str(), nullptr)) return true;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            ADD_FAILURE() << "cannot create a temporary folder, error " << ::GetLastError();
            return false;
        }
    }
}

// The file made anew with exactly these bytes; a read-only one is made normal first.
bool WriteWhole(const std::wstring& path, std::span<const std::byte> bytes) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && (bytes.empty() || (::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                                  &written, nullptr) &&
                                      written == bytes.size()));
}

}  // namespace

GameFolder::GameFolder(const std::wstring& parent, const std::wstring& prefix) {
    ready_ = MakeFreshFolder(parent, prefix, scratch_);
    path_ = scratch_;
}

GameFolder::GameFolder(Named named) {
    if (!MakeFreshFolder(L"", L"velmora", scratch_)) return;
    path_ = scratch_ + L"\\" + std::wstring(named.name);
    ready_ = ::CreateDirectoryW(path_.c_str(), nullptr);
}

GameFolder::GameFolder(DriveRoot root) {
    path_ = std::wstring{root.letter, L':'};
    ready_ = ::GetDriveTypeW((path_ + L"\\").c_str()) != DRIVE_NO_ROOT_DIR;
}

// The fresh folder takes everything in it along; at a drive root only what was added goes.
GameFolder::~GameFolder() {
    for (const std::wstring& name : addedNames_) RemoveTree(*this / name);
    if (!scratch_.empty()) RemoveTree(scratch_);
}

void GameFolder::Claim(std::wstring_view name) {
    addedNames_.emplace_back(name);
    RemoveTree(*this / name);
}

bool GameFolder::AddFile(std::wstring_view name, std::string_view bytes) {
    Claim(name);
    return WriteWhole(*this / name, std::as_bytes(std::span(bytes)));
}

bool GameFolder::AddDirectory(std::wstring_view name) {
    Claim(name);
    return ::CreateDirectoryW((*this / name).c_str(), nullptr);
}

bool GameFolder::CopyIn(const std::wstring& source, std::wstring_view name) {
    Claim(name);
    return ::CopyFileW(source.c_str(), (*this / name).c_str(), TRUE);
}

std::vector<std::string> GameFolder::Listing() const {
    std::vector<std::string> lines;
    WalkTree(path_, [&](const std::wstring& relative, const WIN32_FIND_DATAW& found) {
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

std::vector<std::byte> TextBytes(std::string_view text) {
    const auto bytes = std::as_bytes(std::span(text));
    return {bytes.begin(), bytes.end()};
}

std::vector<std::byte> ReadBytes(const std::wstring& path) { return ReadWholeFile(path); }

void WriteBytes(const std::wstring& path, std::span<const std::byte> bytes) {
    ASSERT_TRUE(WriteWhole(path, bytes)) << "cannot write the fixture file, error " << ::GetLastError();
}

void WriteText(const std::wstring& path, std::string_view text) {
    WriteBytes(path, std::as_bytes(std::span(text)));
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FileExists(const std::wstring& path) {
    const DWORD a = ::GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
    const DWORD a = ::GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD Attributes(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }

void EmptyFolder(const std::wstring& path) {
    for (const WIN32_FIND_DATAW& found : FolderEntries(path)) RemoveTree(path + L"\\" + found.cFileName);
}

std::map<std::wstring, FileState> Snapshot(const std::wstring& folder) {
    std::map<std::wstring, FileState> out;
    WalkTree(folder, [&](const std::wstring& relative, const WIN32_FIND_DATAW& found) {
        const bool directory = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        out[relative] = {found.dwFileAttributes,
                         directory ? std::vector<std::byte>() : ReadBytes(folder + L"\\" + relative)};
    });
    return out;
}

}  // namespace velmora::support
