// What a test arranges beside the program: a name's Unix side reached through Wine (its mode, a
// link, its removal), and a file held for a moment as a real-time scanner holds it.
#pragma once

#include <windows.h>

#include <string>

#include "base/owners.h"

namespace velmora::support {

// The file's Unix path, by Wine's own export ("/tmp/x"); "" outside Wine.
std::wstring UnixPath(const std::wstring& path);

// Starts a Unix program under Wine, which runs one named by its path through CreateProcessW; false
// (GetLastError says why) when it could not. Wine gives no exit code for it and hands back no
// handles: its effect is what tells a test that it ran.
bool StartUnixProgram(const wchar_t* program, std::wstring commandLine);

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

}  // namespace velmora::support
