// The desktop folder from the shell, and the shell link saved there (IShellLinkW + IPersistFile).
#include "installer/shortcut.h"

#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include "base/owners.h"
#include "base/path.h"
#include "installer/disk_door.h"
#include "installer/temp_file.h"

namespace velmora {

namespace {

// The Win32 code inside an HRESULT of FACILITY_WIN32, otherwise the HRESULT itself, so that
// the reason in the box can say something about either.
DWORD HresultCode(HRESULT hr) {
    return HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : static_cast<DWORD>(hr);
}

// Paths as the file system compares them: letter case does not count, so a shell that gives the
// path back in another case has still kept it.
bool SamePathText(const std::wstring& a, const wchar_t* b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

// Loads the saved link into a fresh object and reads back where it points. The shell can save
// a link that lost part of its target: characters outside the ANSI code page become "?", and a
// target past MAX_PATH is dropped.
Status CheckSavedShortcut(const std::wstring& fileName, const ShortcutSettings& settings) {
    ComPtr<IShellLinkW> link;
    HRESULT hr =
        ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid());
    ComPtr<IPersistFile> file;
    if (SUCCEEDED(hr)) hr = link->QueryInterface(IID_IPersistFile, file.PutVoid());
    if (SUCCEEDED(hr)) hr = file->Load(fileName.c_str(), STGM_READ);
    if (FAILED(hr)) return Status::Failed(fileName, HresultCode(hr));
    wchar_t target[MAX_PATH + 1] = {};
    wchar_t folder[MAX_PATH + 1] = {};
    if (FAILED(link->GetPath(target, MAX_PATH + 1, nullptr, SLGP_RAWPATH))) target[0] = 0;
    if (FAILED(link->GetWorkingDirectory(folder, MAX_PATH + 1))) folder[0] = 0;
    const bool sameTarget = SamePathText(settings.target, target);
    const bool sameFolder = !settings.workingDirectory || SamePathText(*settings.workingDirectory, folder);
    if (sameTarget && sameFolder) return Status::Ok();
    // Most often the characters the link could not keep; a lost target has no better name.
    const bool lostCharacters = target[0] != 0;
    return Status::Failed(fileName, lostCharacters ? ERROR_NO_UNICODE_TRANSLATION : ERROR_BAD_PATHNAME);
}

}  // namespace

std::wstring DesktopDirectory() {
    wchar_t buffer[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_DESKTOPDIRECTORY, FALSE)) return std::wstring();
    return WithTrailingBackslash(buffer);
}

std::wstring ShortcutFileName(std::wstring_view linkPath) {
    std::wstring name(linkPath);
    if (BareName(linkPath).find(L'.') == std::wstring_view::npos) name += L".lnk";
    return name;
}

Status CreateShortcut(const std::wstring& linkPath, const ShortcutSettings& settings, const HeldFileWait& wait) {
    const std::wstring fileName = ShortcutFileName(linkPath);
    if (fileName.size() >= MAX_PATH) return Status::Failed(fileName, ERROR_FILENAME_EXCED_RANGE);

    ComPtr<IShellLinkW> link;
    HRESULT hr =
        ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid());
    if (FAILED(hr)) return Status::Failed(fileName, HresultCode(hr));
    ComPtr<IPersistFile> file;
    hr = link->QueryInterface(IID_IPersistFile, file.PutVoid());
    if (FAILED(hr)) return Status::Failed(fileName, HresultCode(hr));

    hr = link->SetPath(settings.target.c_str());
    if (SUCCEEDED(hr)) hr = link->SetShowCmd(SW_SHOW);
    if (SUCCEEDED(hr) && settings.description) hr = link->SetDescription(settings.description->c_str());
    if (SUCCEEDED(hr) && settings.arguments) hr = link->SetArguments(settings.arguments->c_str());
    if (SUCCEEDED(hr) && settings.workingDirectory)
        hr = link->SetWorkingDirectory(settings.workingDirectory->c_str());
    if (FAILED(hr)) return Status::Failed(fileName, HresultCode(hr));
    // Saved under a temporary name beside the link and moved into place, like every file the
    // program writes: a run killed while the shell writes leaves a file of the program's own
    // name pattern, never a half-written link, and a link already there stays until the move.
    const std::wstring temporary = FolderPrefix(fileName) + NewTemporaryName();
    if (temporary.size() >= MAX_PATH) return Status::Failed(fileName, ERROR_FILENAME_EXCED_RANGE);
    ScopeExit discard([&] { (void)RemoveFile(temporary, {}); });
    hr = file->Save(temporary.c_str(), FALSE);
    if (FAILED(hr)) return Status::Failed(fileName, HresultCode(hr));
    // A link that does not lead to the target is worse than none: it is not put in place.
    if (Status checked = CheckSavedShortcut(temporary, settings); !checked)
        return Status::Failed(fileName, checked.failure().code);
    if (Status moved = MoveFileOver(temporary, fileName, wait); !moved) return moved;
    discard.Dismiss();
    return Status::Ok();
}

}  // namespace velmora
