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
#include "installer/file_writer.h"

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

// The same for a link's bytes, before they are written anywhere.
Status CheckLinkBytes(const std::string& bytes, const std::wstring& fileName,
                      const ShortcutSettings& settings) {
    HRESULT hr = S_OK;
    ComPtr<IShellLinkW> link = NewLink(hr);
    ComPtr<IPersistStream> persist;
    ComPtr<IStream> stream;
    if (SUCCEEDED(hr)) hr = link->QueryInterface(IID_IPersistStream, persist.PutVoid());
    if (SUCCEEDED(hr)) hr = ::CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    ULONG written = 0;
    if (SUCCEEDED(hr)) hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    if (SUCCEEDED(hr)) hr = stream->Seek({}, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr)) hr = persist->Load(stream.Get());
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

// The link's bytes as the shell writes them into a file.
Status LinkBytes(IShellLinkW& link, const std::wstring& fileName, std::string& bytes) {
    ComPtr<IPersistStream> persist;
    ComPtr<IStream> stream;
    HRESULT hr = link.QueryInterface(IID_IPersistStream, persist.PutVoid());
    if (SUCCEEDED(hr)) hr = ::CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    if (SUCCEEDED(hr)) hr = persist->Save(stream.Get(), TRUE);
    STATSTG stat{};
    if (SUCCEEDED(hr)) hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (SUCCEEDED(hr)) hr = stream->Seek({}, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr)) {
        bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
        ULONG read = 0;
        hr = stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
        if (SUCCEEDED(hr) && read != bytes.size()) hr = HRESULT_FROM_WIN32(ERROR_READ_FAULT);
    }
    return FAILED(hr) ? Status::Failed(fileName, HresultCode(hr)) : Status::Ok();
}

// Saves the link and checks it by loading it back; a link that does not lead to the target is
// worse than none and does not stay. Where no link is there yet it is saved straight under its
// name through the shell: the shell then tells Wine's menu builder of the real file, which makes
// the launcher a Linux desktop shows. A link already there stays until the new one is known to
// be right: the shell writes the new one into memory (which tells the menu builder nothing, so it
// never meets a temporary name that is gone by then), it is checked there, and it is written as
// every file of the program is, beside the old one and moved over it.
Status SaveChecked(const std::wstring& fileName, const ShortcutSettings& settings, const HeldFileWait& wait) {
    PreparedLink prepared;
    if (Status ready = Prepare(fileName, settings, prepared); !ready) return ready;
    OpenFolder folder;
    if (Status opened = OpenFolder::Open(DirectoryOfPath(fileName), folder); !opened)
        return Status::Failed(fileName, opened.failure().code);
    const std::wstring_view name = BareName(fileName);
    if (!NothingAt(fileName)) {
        std::string bytes;
        if (Status made = LinkBytes(*prepared.link.Get(), fileName, bytes); !made) return made;
        if (Status checked = CheckLinkBytes(bytes, fileName, settings); !checked) return checked;
        return WriteFileBytes(folder, name, {std::as_bytes(std::span(bytes))}, wait);
    }
    ScopeExit discard([&] { (void)RemoveFile(folder, name, wait); });
    const HRESULT hr = prepared.file->Save(fileName.c_str(), FALSE);
    if (FAILED(hr)) return Status::Failed(fileName, HresultCode(hr));
    if (Status checked = CheckSavedShortcut(fileName, settings); !checked) return checked;
    discard.Dismiss();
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
