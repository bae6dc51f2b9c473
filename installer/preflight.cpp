// CheckChangePlan: proves each change can be made before the first one is.
#include "installer/preflight.h"

#include <restartmanager.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/folders.h"
#include "base/owners.h"
#include "base/path.h"
#include "base/system_library.h"
#include "installer/disk_door.h"
#include "installer/open_folder.h"
#include "installer/run_directory.h"
#include "installer/temp_file.h"

namespace velmora {

namespace {

bool Exists(DWORD attributes) { return attributes != INVALID_FILE_ATTRIBUTES; }

// Walks up the path to the nearest folder that exists: a missing g00 is created inside the game
// folder. A file met on the way stands where a folder would have to be: it is returned in
// `fileInTheWay` (which NearestExistingFolder, the walk for the disk room, passes by).
std::wstring WalkUpToExistingFolder(std::wstring folder, std::wstring& fileInTheWay) {
    while (!folder.empty()) {
        const DWORD a = ::GetFileAttributesW(folder.c_str());
        if (Exists(a) && (a & FILE_ATTRIBUTE_DIRECTORY)) return folder;
        if (Exists(a)) fileInTheWay = folder;
        folder = DirectoryOfPath(folder);
    }
    return folder;
}

// A temporary file written in the folder (all such names have one length).
std::wstring TemporaryIn(const std::wstring& folder) { return JoinPath(folder, NewTemporaryName()); }

// A folder the run enters below the game folder (g00) must be that folder's own, no link to
// another one: judged through its parent, as the steps enter it.
PreflightResult CheckNoLink(const std::wstring& folder) {
    OpenFolder parent;
    if (!OpenFolder::Open(DirectoryOfPath(folder), parent)) return {};
    OpenFolder entered;
    const Status own = parent.OpenChild(BareName(folder), false, entered);
    if (!own && own.failure().code == kLinkCode) return {Obstacle::Link, folder, kLinkCode};
    return {};
}

// The folder takes a new file: one is made that vanishes when closed.
PreflightResult CheckNewFile(const std::wstring& folder) {
    const std::wstring probe = TemporaryIn(folder);
    UniqueFile file(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (file) return {};
    const DWORD code = ::GetLastError();
    return {code == ERROR_ACCESS_DENIED ? Obstacle::FolderDenied : Obstacle::FolderFailed, folder, code};
}

// A folder accepts a new file, or the nearest one above it that exists (a missing g00 is made).
PreflightResult CheckFolder(const std::wstring& wanted, bool entered) {
    if (entered)
        if (auto r = CheckNoLink(wanted); !r.ok()) return r;
    std::wstring fileInTheWay;
    std::wstring folder = WalkUpToExistingFolder(wanted, fileInTheWay);
    if (!fileInTheWay.empty()) return {Obstacle::NotAFolder, fileInTheWay, ERROR_ALREADY_EXISTS};
    if (folder.empty()) folder = wanted;
    return CheckNewFile(folder);
}

// What the steps do with a file of the plan.
enum class FileUse {
    Replaced,     // a new file is moved over the name: a link there is only a name replaced
    Unprotected,  // the same, whatever its attributes: they are cleared first (the pictures)
    Deleted,      // deleted whatever its attributes: it must be the folder's own entry
};

// A file that exists can be opened for writing by us alone right now: nobody else has it open.
// A file the steps delete must be the folder's own entry (a link that leads elsewhere is refused:
// Wine would delete what it leads to); one they clear of read-only must have no other names.
// The folders of the plan's files, each opened once for the whole check (twenty-one pictures lie
// in one g00).
class PlanFolders {
   public:
    // The folder the file lies in, or why it cannot be opened.
    const Status& Open(const std::wstring& file, const OpenFolder*& folder) {
        const std::wstring path = DirectoryOfPath(file);
        auto found =
            std::find_if(opened_.begin(), opened_.end(), [&](const Entry& e) { return e.path == path; });
        if (found == opened_.end()) {
            Entry entry{path, std::make_unique<OpenFolder>(), Status::Ok()};
            entry.status = OpenFolder::Open(path, *entry.folder);
            found = opened_.insert(opened_.end(), std::move(entry));
        }
        folder = found->folder.get();
        return found->status;
    }

   private:
    struct Entry {
        std::wstring path;
        std::unique_ptr<OpenFolder> folder;
        Status status;
    };
    std::vector<Entry> opened_;
};

PreflightResult CheckFile(const std::wstring& path, FileUse use, PlanFolders& folders,
                          const HeldFileWait& wait) {
    const OpenFolder* heldFolder = nullptr;
    if (const Status& opened = folders.Open(path, heldFolder); !opened)
        return IsNotFound(opened.failure().code)
                   ? PreflightResult{}
                   : PreflightResult{Obstacle::FolderFailed, opened.failure().path, opened.failure().code};
    const OpenFolder& folder = *heldFolder;
    const std::wstring name(BareName(path));
    UniqueFile look;
    OpenedName opened;
    if (Status own = folder.OpenName(name, 0, look, opened); !own) {
        const DWORD code = own.failure().code;
        if (IsNotFound(code)) return {};
        // A link is replaced as a name, but not over a read-only file or a folder it leads to
        // (WriteFileBytes); one the steps delete is never followed.
        const bool leadsToReadOnly = opened.attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
        if (code == kLinkCode && (use == FileUse::Deleted || (use == FileUse::Replaced && leadsToReadOnly)))
            return {Obstacle::Link, path, code};
        if (code == kLinkCode) return {};
        return {Obstacle::InUse, path, code};
    }
    look.Reset();
    const DWORD attributes = opened.attributes;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {Obstacle::NotAFile, path, ERROR_DIRECTORY};
    // A link that is the folder's own entry (Windows) is replaced or removed as the link itself.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return {};
    const bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    if (readOnly && use == FileUse::Replaced) return {Obstacle::ReadOnly, path, ERROR_ACCESS_DENIED};
    if (readOnly && opened.links > 1) return {Obstacle::HardLinked, path, kHardLinkedCode};
    // Opened with the rights the steps need, without sharing, so another program that has it
    // open shows too: a file to replace or delete is written and moved over or removed (DELETE).
    // A read-only one cannot be opened for changing (Wine refuses even its attributes then); it
    // is opened for reading, which tells as well whether another program has it open, and its
    // attribute is set to what it is through that handle: the steps clear it, and its permissions
    // may refuse that.
    const DWORD access = readOnly ? GENERIC_READ : GENERIC_WRITE | DELETE | FILE_WRITE_ATTRIBUTES;
    UniqueFile file;
    const Status opened2 = RetryWhileHeld(
        [&] {
            file.Reset(::CreateFileW(path.c_str(), access, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            if (!file) return Status::LastError(path);
            return folder.CheckOwn(file.Get(), name);
        },
        wait, false);
    if (opened2 && readOnly)
        if (Status same = SetAttributesOf(file.Get(), path, attributes); !same)
            return {Obstacle::AccessDenied, path, same.failure().code};
    if (opened2) return {};
    const DWORD code = opened2.failure().code;
    if (code == kLinkCode)
        return use == FileUse::Deleted ? PreflightResult{Obstacle::Link, path, code} : PreflightResult{};
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
        return {Obstacle::InUse, path, code, ProgramHoldingFile(path)};
    }
    // Not read-only, yet refused: the file's permissions keep the user out.
    if (code == ERROR_ACCESS_DENIED) return {Obstacle::AccessDenied, path, code};
    return {Obstacle::InUse, path, code};
}

PreflightResult CheckLength(const std::wstring& longest, Obstacle tooLong) {
    if (longest.size() <= kLongestUsablePath) return {};
    PreflightResult r{tooLong, longest, ERROR_FILENAME_EXCED_RANGE};
    r.needed = longest.size();
    return r;
}

PreflightResult CheckLengths(const ChangePlan& plan) {
    if (auto r = CheckLength(LongestPlannedPath(plan), Obstacle::PathTooLong); !r.ok()) return r;
    return CheckLength(LongestShortcutPath(plan), Obstacle::ShortcutPathTooLong);
}

PreflightResult CheckRoom(const std::wstring& folder, uint64_t needed) {
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(NearestExistingFolder(folder).c_str(), &available, nullptr, nullptr))
        return {};
    if (available.QuadPart >= needed) return {};
    PreflightResult r{Obstacle::DiskFull, folder, ERROR_DISK_FULL};
    r.needed = needed;
    r.available = available.QuadPart;
    return r;
}

}  // namespace

std::wstring LongestPlannedPath(const ChangePlan& plan) {
    std::wstring longest;
    const auto consider = [&](const std::wstring& path) {
        if (path.size() > longest.size()) longest = path;
    };
    for (const auto& folder : plan.folders) consider(TemporaryIn(folder));
    for (const auto* list : {&plan.replaced, &plan.pictures, &plan.deleted})
        for (const auto& path : *list) {
            consider(path);
            if (list != &plan.deleted) consider(TemporaryIn(DirectoryOfPath(path)));
        }
    return longest;
}

std::wstring LongestShortcutPath(const ChangePlan& plan) {
    std::wstring longest;
    for (const auto& path : plan.shortcuts)
        for (const std::wstring& written : {path, TemporaryIn(DirectoryOfPath(path))})
            if (written.size() > longest.size()) longest = written;
    return longest;
}

// The shortcut's folder is there (a folder named on the command line may not be) and takes a file.
PreflightResult CheckShortcutFolders(const ChangePlan& plan) {
    for (const auto& path : plan.shortcuts) {
        const std::wstring folder = DirectoryOfPath(path);
        const DWORD a = ::GetFileAttributesW(folder.c_str());
        if (!Exists(a)) return {Obstacle::ShortcutFolderMissing, folder, ::GetLastError()};
        if (!(a & FILE_ATTRIBUTE_DIRECTORY))
            return {Obstacle::ShortcutFolderMissing, folder, ERROR_DIRECTORY};
        // The shortcut is part of the install the player was promised: a desktop that takes no
        // new file (read-only) is found now, not after the game's files were replaced.
        if (PreflightResult r = CheckNewFile(folder); !r.ok())
            return {Obstacle::ShortcutFolderDenied, r.path, r.code};
    }
    return {};
}

PreflightResult CheckChangePlan(const ChangePlan& plan, const HeldFileWait& wait) {
    if (auto r = CheckLengths(plan); !r.ok()) return r;
    if (auto r = CheckShortcutFolders(plan); !r.ok()) return r;
    // The first folder is the game folder, taken as the user named it; the others are entered
    // through it, and one of those that refuses the user lies in a folder the user may write.
    for (size_t i = 0; i < plan.folders.size(); ++i) {
        PreflightResult r = CheckFolder(plan.folders[i], i > 0);
        if (r.obstacle == Obstacle::FolderDenied && i > 0) r.obstacle = Obstacle::InnerFolderDenied;
        if (!r.ok()) return r;
    }
    PlanFolders folders;
    for (const auto& path : plan.deleted)
        if (auto r = CheckFile(path, FileUse::Deleted, folders, wait); !r.ok()) return r;
    for (const auto& path : plan.replaced)
        if (auto r = CheckFile(path, FileUse::Replaced, folders, wait); !r.ok()) return r;
    for (const auto& path : plan.pictures)
        if (auto r = CheckFile(path, FileUse::Unprotected, folders, wait); !r.ok()) return r;
    if (!plan.folders.empty())
        if (auto r = CheckRoom(plan.folders.front(), plan.bytesNeeded); !r.ok()) return r;
    return {};
}

bool MayRestartElevated(const PreflightResult& problem, const HostSystem& system) {
    return !system.wine && problem.obstacle == Obstacle::FolderDenied;
}

std::wstring ProgramHoldingFile(const std::wstring& path) {
    // rstrtmgr.dll is not always loaded from the system folder: load it from there explicitly.
    UniqueModule library = LoadSystemLibrary(L"rstrtmgr.dll");
    if (!library) return {};
    using StartSession = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR*);
    using EndSession = DWORD(WINAPI*)(DWORD);
    using RegisterResources = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT, LPCWSTR*);
    using GetList = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, DWORD*);
    auto start = reinterpret_cast<StartSession>(::GetProcAddress(library.Get(), "RmStartSession"));
    auto end = reinterpret_cast<EndSession>(::GetProcAddress(library.Get(), "RmEndSession"));
    auto add = reinterpret_cast<RegisterResources>(::GetProcAddress(library.Get(), "RmRegisterResources"));
    auto list = reinterpret_cast<GetList>(::GetProcAddress(library.Get(), "RmGetList"));
    if (!start || !end || !add || !list) return {};

    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1]{};
    if (start(&session, 0, key) != ERROR_SUCCESS) return {};
    ScopeExit close([&] { end(session); });
    LPCWSTR files[] = {path.c_str()};
    if (add(session, 1, files, 0, nullptr, 0, nullptr) != ERROR_SUCCESS) return {};
    RM_PROCESS_INFO info[4]{};
    UINT needed = 0, count = 4;
    DWORD reasons = 0;
    const DWORD result = list(session, &needed, &count, info, &reasons);
    if ((result != ERROR_SUCCESS && result != ERROR_MORE_DATA) || count == 0) return {};
    return info[0].strAppName[0] ? std::wstring(info[0].strAppName) : std::wstring();
}

}  // namespace velmora
