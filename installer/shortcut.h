// The user's desktop folder and the shell shortcut the install puts there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/win_error.h"
#include "installer/held_file.h"

namespace velmora {

// The current user's desktop folder with a trailing backslash, or "" when the shell has none.
std::wstring DesktopDirectory();

// The link path with ".lnk" appended when its last part (after the last backslash) has no ".".
std::wstring ShortcutFileName(std::wstring_view linkPath);

struct ShortcutSettings {
    std::wstring target;
    std::optional<std::wstring> description;
    std::optional<std::wstring> arguments;
    std::optional<std::wstring> workingDirectory;
};

// Saves a shell link (IShellLinkW + IPersistFile) under ShortcutFileName(linkPath) with show
// command SW_SHOW; description, arguments and working directory are set only when given. COM
// must be initialised on the thread. Every link is checked by loading it back before it counts.
// It is always saved straight under its name (so Wine's menu builder sees the real file and makes
// its launcher, leading to the folder just installed) and removed again when it is not right. What
// stands at the name is looked at as itself first: a link there (also one that leads nowhere) is
// refused (cause Link) and a folder with ERROR_DIRECTORY, and nothing is written through
// them. An old shortcut is moved aside under a temporary name and put back unless the new one is
// right. Where
// the target's characters do not survive in a link (the shell keeps the ANSI code page), the link
// is saved once more with the 8.3 forms of the target and the working directory, when the file
// system has them in ASCII. The failure is ERROR_NO_UNICODE_TRANSLATION (characters lost) or
// ERROR_BAD_PATHNAME (no target) for a link that cannot be right, and names the link's file,
// with the Win32 code inside the HRESULT (or the HRESULT itself when it is not a Win32 one). The
// writes and removals wait for a link that another program holds for a moment (a desktop synced
// to the cloud holds a changed link just so), through `wait`.
Status CreateShortcut(const std::wstring& linkPath, const ShortcutSettings& settings,
                      const HeldFileWait& wait = {});

}  // namespace velmora
