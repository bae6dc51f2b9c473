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
// must be initialised on the thread. The link is saved under a temporary name (NewTemporaryName)
// in the same folder, loaded back, and only then moved over ShortcutFileName(linkPath): when its
// target or working directory is not what was given, the temporary file is deleted, a link
// already there is left as it was, and the failure is ERROR_NO_UNICODE_TRANSLATION (characters
// lost) or ERROR_BAD_PATHNAME (no target). A failure names the link's file, with the Win32 code
// inside the HRESULT (or the HRESULT itself when it is not a Win32 one).
// The move into place waits for a link that another program holds for a moment (a desktop
// synced to the cloud holds a changed link just so), through `wait`.
Status CreateShortcut(const std::wstring& linkPath, const ShortcutSettings& settings,
                      const HeldFileWait& wait = {});

}  // namespace velmora
