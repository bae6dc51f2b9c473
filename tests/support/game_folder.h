// A test's game folder, removed again afterwards, and the files a case puts in it and reads back:
// the one fixture of the unit tests and the GUI tests.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::support {

class GameFolder {
   public:
    // A new folder "<prefix>-<process>-<n>" under Windows' temporary folder, or under `parent`
    // (a drive: "S:") when one is given; a folder that cannot be made fails the test.
    explicit GameFolder(const std::wstring& parent = L"", const std::wstring& prefix = L"game");
    // A new folder of exactly this name ("Velmora", "desk top"), as a player's folder is named,
    // inside a fresh folder of its own under the temporary folder.
    struct Named {
        std::wstring_view name;
    };
    explicit GameFolder(Named named);
    // The root of a drive ("R:"); only what the test puts there with the Add and CopyIn methods
    // is removed again.
    struct DriveRoot {
        wchar_t letter;
    };
    explicit GameFolder(DriveRoot root);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // False when the folder could not be made (the test cannot go on then).
    bool Ready() const { return ready_; }
    // Without a trailing backslash; a drive root is the drive alone ("R:").
    const std::wstring& Path() const { return path_; }
    std::wstring operator/(std::wstring_view relative) const {
        return path_ + L"\\" + std::wstring(relative);
    }

    // A new file, folder or copy at a name relative to the folder; false when it cannot be made.
    // At a drive root a leftover of an earlier, killed run under the name is removed first.
    bool AddFile(std::wstring_view name, std::string_view bytes);
    bool AddDirectory(std::wstring_view name);
    bool CopyIn(const std::wstring& source, std::wstring_view name);

    // Every file and folder below the folder as a directory listing shows it: its name, size,
    // attributes and last-write time, one line each in a fixed order, so that two listings
    // compare equal exactly when nothing was written, added or removed.
    std::vector<std::string> Listing() const;

   private:
    void Claim(std::wstring_view name);

    std::wstring scratch_;  // the fresh folder the test's folder is or lies in; "" at a drive root
    std::wstring path_;
    std::vector<std::wstring> addedNames_;  // what was put at a drive root
    bool ready_ = false;
};

// The bytes of a text as a file holds them.
std::vector<std::byte> TextBytes(std::string_view text);

// The whole file; empty when it is missing or cannot be read whole.
std::vector<std::byte> ReadBytes(const std::wstring& path);
// The file made anew with these bytes (a read-only one first made normal); a file that cannot be
// written fails the test.
void WriteBytes(const std::wstring& path, std::span<const std::byte> bytes);
void WriteText(const std::wstring& path, std::string_view text);
// Whether anything (a file or a folder), a file, or a folder is at the path.
bool Exists(const std::wstring& path);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
DWORD Attributes(const std::wstring& path);
void EmptyFolder(const std::wstring& path);  // the folder itself stays (a drive's root, say)

// Every file and folder below a folder: relative name → attributes and bytes.
struct FileState {
    DWORD attributes;
    std::vector<std::byte> bytes;
    bool operator==(const FileState&) const = default;
};
std::map<std::wstring, FileState> Snapshot(const std::wstring& folder);

}  // namespace velmora::support
