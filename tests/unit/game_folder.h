// Temporary game folders for in-process tests: make files, read them back, and take a
// snapshot of a whole folder to prove that nothing in it changed.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/owners.h"
#include "tests/support/files.h"
#include "tests/support/game_folder.h"

namespace velmora::testing {

using support::Crc32;
using support::GameFolder;
using support::RemoveTree;
using support::UniqueTempFolder;

// What the game's own scene archive and configuration hold in a test's game folder before any
// install: the program's copies of them, as a player's folder has them.
std::vector<std::byte> OwnScene();
std::vector<std::byte> OwnConfig();
// The bytes of a text as a file holds them.
std::vector<std::byte> TextBytes(std::string_view text);

// The whole file; empty when it is missing or cannot be read whole.
inline std::vector<std::byte> ReadBytes(const std::wstring& path) { return support::ReadWholeFile(path); }
void WriteBytes(const std::wstring& path, std::span<const std::byte> bytes);
void WriteText(const std::wstring& path, std::string_view text);
// A folder as the game leaves it: its own Scene.pck and Gameexe.dat (OwnScene, OwnConfig).
void PutTheGamesOwnFiles(const std::wstring& folder);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
DWORD Attributes(const std::wstring& path);
void EmptyFolder(const std::wstring& path);  // the folder itself stays (a drive's root, say)
// Takes every permission off a file by its Unix mode (Wine runs /bin/chmod), so that opening it
// is refused with access denied; false where that refuses nothing (Wine run as root).
bool MakeUnreadable(const std::wstring& path);
// A Unix symbolic link at `link` (Wine runs /bin/ln), to `target`, which need not exist; false
// outside Wine. Under Wine such a link is no reparse point, and one that leads nowhere lists as
// no name at all.
bool MakeUnixLink(const std::wstring& link, const std::wstring& target);
// Sets a file's or folder's Unix mode ("555"); false outside Wine. A mark file is made beside
// the path (these helpers wait for it), so the path's folder must take one.
bool SetUnixMode(const std::wstring& path, const wchar_t* mode);
// Removes a name from the Unix side (rm -f), also a link that leads nowhere, which Wine cannot see.
bool RemoveUnixName(const std::wstring& path);

// Opens a file the way a real-time scanner does (reading, sharing reading and writing but not
// deleting) at once, and lets it go after `milliseconds` on a thread of its own, or when the
// owner goes, whichever comes first.
class BriefHold {
   public:
    BriefHold(const std::wstring& path, int milliseconds, DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE);
    ~BriefHold();
    BriefHold(const BriefHold&) = delete;
    BriefHold& operator=(const BriefHold&) = delete;
    bool held() const { return held_; }

   private:
    static DWORD WINAPI LetGo(void* self);
    UniqueFile file_;
    int milliseconds_;
    bool held_;
    UniqueHandle letGoNow_;
    UniqueHandle thread_;
};

// Every file and folder below a folder: relative name → attributes and bytes.
struct FileState {
    DWORD attributes;
    std::vector<std::byte> bytes;
    bool operator==(const FileState&) const = default;
};
std::map<std::wstring, FileState> Snapshot(const std::wstring& folder);

}  // namespace velmora::testing
