// The folders a procedure works in, each opened once and held for the run, and the check that a
// name opened in one of them is that folder's own entry and no link to somewhere else.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/owners.h"
#include "base/win_error.h"

namespace velmora {

// A name that is a link leading out of its folder (a junction or symbolic link on Windows; under
// Wine a Unix symbolic link, which shows only in the final path): cause Link. The code is the one
// whose system text the messages give as the reason.
inline Status LinkRefused(std::wstring path) {
    return Status::Failed(std::move(path), ERROR_CANT_RESOLVE_FILENAME, Cause::Link);
}
// A read-only file that has other names (hard links): clearing its attribute would change the
// file under every name (cause HardLinked, with the reason access denied).
inline Status HardLinkRefused(std::wstring path) {
    return Status::Failed(std::move(path), ERROR_ACCESS_DENIED, Cause::HardLinked);
}

// What the system says of a name opened without following a reparse point.
struct OpenedName {
    DWORD attributes = 0;
    DWORD links = 1;         // the file's number of names
    std::wstring finalPath;  // GetFinalPathNameByHandleW; "" when the file system gives none
};

enum class NameIs {
    Own,   // the folder's own entry of that name
    Link,  // a reparse point, or a name whose final path is not the folder's own + name
};

// Pure: judges an opened name against the folder's final path (letter case does not count; a
// file system without final paths is judged by the attributes alone).
NameIs JudgeOpenedName(const OpenedName& opened, std::wstring_view folderFinalPath, std::wstring_view name);

// What the system says of an open handle: attributes, names and final path.
Status DescribeHandle(HANDLE handle, const std::wstring& path, OpenedName& out);

// A folder opened once, checked to be no link, and held (without delete sharing, so it cannot
// be renamed or removed while the run lasts). Every file the procedures change is changed
// through a folder like this: its names are opened and judged against its final path.
class OpenFolder {
   public:
    OpenFolder() = default;

    // Opens an existing folder named by the user (the game folder, the desktop), following any
    // link on its way: its final path is wherever that leads, and everything the run enters or
    // changes in it is judged against that.
    static Result<OpenFolder> Open(const std::wstring& path);

    // The folder `name` inside this one, created when `create` and missing. Refused (cause Link)
    // when it is a link or its final path is not this folder's own + name; a file standing there
    // is ERROR_DIRECTORY. Failures name the sub-folder's path.
    Result<OpenFolder> OpenChild(std::wstring_view name, bool create) const;

    bool IsOpen() const { return static_cast<bool>(handle_); }
    HANDLE Handle() const { return handle_.Get(); }
    // The folder as it was named, for messages and for the names opened in it.
    const std::wstring& Path() const { return path_; }
    const std::wstring& FinalPath() const { return finalPath_; }
    std::wstring PathOf(std::wstring_view name) const;

    // Opens `name` in this folder without following a reparse point, with `access` (attributes
    // and synchronize are always asked for), and checks that it is this folder's own entry: a
    // link is refused (cause Link) and closed again; `opened` tells what stands there (for a link
    // that leads elsewhere under Wine: what it leads to).
    Status OpenName(std::wstring_view name, DWORD access, UniqueFile& file, OpenedName& opened) const;

    // Checks that a handle opened by PathOf(name) is this folder's own entry of that name;
    // `opened`, when given, tells what the handle is either way.
    Status CheckOwn(HANDLE file, std::wstring_view name, OpenedName* opened = nullptr) const;

   private:
    UniqueFile handle_;
    std::wstring path_;
    std::wstring finalPath_;
};

}  // namespace velmora
