// The desktop folder from the shell, and the shell link saved there (IShellLinkW + IPersistFile).
#include "installer/shortcut.h"

#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <algorithm>
#include <span>
#include <string>

#include "base/owners.h"
#include "base/path.h"
#include "installer/disk_door.h"
#include "installer/open_folder.h"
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

// Reads back where a loaded link points. The shell can save a link that lost part of its
// target: characters outside the ANSI code page become "?", and a target past MAX_PATH is dropped.
Status CheckLoadedLink(IShellLinkW& link, const std::wstring& fileName, const ShortcutSettings& settings) {
    wchar_t target[MAX_PATH + 1] = {};
    wchar_t folder[MAX_PATH + 1] = {};
    if (FAILED(link.GetPath(target, MAX_PATH + 1, nullptr, SLGP_RAWPATH))) target[0] = 0;
    if (FAILED(link.GetWorkingDirectory(folder, MAX_PATH + 1))) folder[0] = 0;
    const bool sameTarget = SamePathText(settings.target, target);
    const bool sameFolder = !settings.workingDirectory || SamePathText(*settings.workingDirectory, folder);
    if (sameTarget && sameFolder) return Status::Ok();
    // Most often the characters the link could not keep; a lost target has no better name.
    const bool lostCharacters = target[0] != 0;
    return Status::Failed(fileName, lostCharacters ? ERROR_NO_UNICODE_TRANSLATION : ERROR_BAD_PATHNAME);
}

ComPtr<IShellLinkW> NewLink(HRESULT& hr) {
    ComPtr<IShellLinkW> link;
    hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid());
    return link;
}

// Loads the saved link file into a fresh object and checks where it points.
Status CheckSavedShortcut(const std::wstring& fileName, const ShortcutSettings& settings) {
    HRESULT hr = S_OK;
    ComPtr<IShellLinkW> link = NewLink(hr);
    ComPtr<IPersistFile> file;
    if (SUCCEEDED(hr)) hr = link->QueryInterface(IID_IPersistFile, file.PutVoid());
    if (SUCCEEDED(hr)) hr = file->Load(fileName.c_str(), STGM_READ);
    if (FAILED(hr)) return Status::Failed(fileName, HresultCode(hr));
    return CheckLoadedLink(*link.Get(), fileName, settings);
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

namespace {

// The link object with the settings in it, ready to be saved.
struct PreparedLink {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
};

Status Prepare(const std::wstring& fileName, const ShortcutSettings& settings, PreparedLink& out) {
    HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    out.link.PutVoid());
    if (SUCCEEDED(hr)) hr = out.link->QueryInterface(IID_IPersistFile, out.file.PutVoid());
    if (SUCCEEDED(hr)) hr = out.link->SetPath(settings.target.c_str());
    if (SUCCEEDED(hr)) hr = out.link->SetShowCmd(SW_SHOW);
    if (SUCCEEDED(hr) && settings.description) hr = out.link->SetDescription(settings.description->c_str());
    if (SUCCEEDED(hr) && settings.arguments) hr = out.link->SetArguments(settings.arguments->c_str());
    if (SUCCEEDED(hr) && settings.workingDirectory)
        hr = out.link->SetWorkingDirectory(settings.workingDirectory->c_str());
    return FAILED(hr) ? Status::Failed(fileName, HresultCode(hr)) : Status::Ok();
}

// The file's identity on its volume: two handles of one file give the same.
bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return ::GetFileInformationByHandle(a, &x) && ::GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

// Opens what stands at the name as itself, for moving or deleting it, and checks that it is the
// folder's own plain file: a link there (a reparse point, a name whose file lies elsewhere under
// Wine) is refused (cause Link), and so is a folder (ERROR_DIRECTORY). Not there: not found.
Status OpenOwnFile(const OpenFolder& folder, std::wstring_view name, UniqueFile& file) {
    OpenedName what;
    if (Status own = folder.OpenName(name, DELETE, file, what); !own) return own;
    if (what.attributes & FILE_ATTRIBUTE_DIRECTORY)
        return Status::Failed(folder.PathOf(name), ERROR_DIRECTORY);
    if (what.attributes & FILE_ATTRIBUTE_REPARSE_POINT) return LinkRefused(folder.PathOf(name));
    return Status::Ok();
}

// Saves the link and checks it by loading it back; a link that does not lead to the target is
// worse than none and does not stay. It is saved straight under its name through the shell, which
// then tells Wine's menu builder of the real file (the menu builder makes the launcher a Linux
// desktop shows, and so leads it to the folder just installed). What stands at the name is looked
// at first, as itself: a link there (a reparse point, a name whose file lies elsewhere under Wine,
// or one that leads nowhere) is refused and never written through, and so is a folder. An old
// shortcut is moved aside under a temporary name, the very file that was looked at, and put back
// unless the new one is right. The name is then claimed as a new file, which follows no link, and
// the shell saves into that file.
Status SaveChecked(const std::wstring& fileName, const ShortcutSettings& settings, const HeldFileWait& wait) {
    PreparedLink prepared;
    if (Status ready = Prepare(fileName, settings, prepared); !ready) return ready;
    const Result<OpenFolder> opened = OpenFolder::Open(DirectoryOfPath(fileName));
    if (!opened) return Status::Failed(fileName, opened.failure().code);
    const OpenFolder& folder = *opened;
    const std::wstring name(BareName(fileName));

    UniqueFile old;
    const std::wstring aside = NewTemporaryName();
    const Status movedAside = RetryWhileHeld(
        [&] {
            UniqueFile there;
            const Status own = OpenOwnFile(folder, name, there);
            if (!own) return IsNotFound(own.failure().code) ? Status::Ok() : own;
            if (Status moved = RenameOpenFile(there.Get(), folder, aside, false); !moved)
                return Status::Failed(fileName, moved.failure().code);
            old = std::move(there);
            return Status::Ok();
        },
        wait, false);
    if (!movedAside) return movedAside;
    ScopeExit putBack([&] {
        if (old) (void)RenameOpenFile(old.Get(), folder, name, false);
    });

    // Attributes only: the shell's own open, which shares nothing, still gets the file.
    const UniqueFile made(::CreateFileW(fileName.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!made) {
        const DWORD code = ::GetLastError();
        // Opening found nothing, yet the name is taken: a link that leads nowhere.
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return LinkRefused(fileName);
        return Status::Failed(fileName, code);
    }
    ScopeExit discard([&] {
        UniqueFile there;
        if (OpenOwnFile(folder, name, there) && SameFile(there.Get(), made.Get()))
            (void)DeleteOpenFile(there.Get(), fileName);
    });
    const HRESULT hr = prepared.file->Save(fileName.c_str(), FALSE);
    if (FAILED(hr)) return Status::Failed(fileName, HresultCode(hr));
    // The file saved is the one made here, still at its name.
    {
        UniqueFile there;
        if (Status own = OpenOwnFile(folder, name, there); !own) return own;
        if (!SameFile(there.Get(), made.Get())) return LinkRefused(fileName);
    }
    if (Status checked = CheckSavedShortcut(fileName, settings); !checked) return checked;
    discard.Dismiss();
    putBack.Dismiss();
    // The old one goes when its handle closes; one that cannot is a harmless shortcut left aside.
    if (old) (void)DeleteOpenFile(old.Get(), folder.PathOf(aside));
    return Status::Ok();
}

// The path in its 8.3 form, where the file system has one; "" otherwise.
std::wstring ShortForm(const std::wstring& path) {
    std::wstring shortPath(MAX_PATH, L'\0');
    const DWORD length = ::GetShortPathNameW(path.c_str(), shortPath.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    shortPath.resize(length);
    return shortPath;
}

bool Ascii(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
}

}  // namespace

Status CreateShortcut(const std::wstring& linkPath, const ShortcutSettings& settings,
                      const HeldFileWait& wait) {
    const std::wstring fileName = ShortcutFileName(linkPath);
    if (fileName.size() >= MAX_PATH) return Status::Failed(fileName, ERROR_FILENAME_EXCED_RANGE);
    const Status saved = SaveChecked(fileName, settings, wait);
    if (saved || saved.failure().code != ERROR_NO_UNICODE_TRANSLATION) return saved;
    // The shell keeps a link's paths in the ANSI code page (Wine does): a folder named in other
    // characters does not survive. The same files by their 8.3 names, plain ASCII, do.
    ShortcutSettings shorter = settings;
    shorter.target = ShortForm(settings.target);
    if (settings.workingDirectory) shorter.workingDirectory = ShortForm(*settings.workingDirectory);
    if (shorter.target.empty() || !Ascii(shorter.target) ||
        (shorter.workingDirectory &&
         (shorter.workingDirectory->empty() || !Ascii(*shorter.workingDirectory))))
        return saved;
    return SaveChecked(fileName, shorter, wait);
}

}  // namespace velmora
