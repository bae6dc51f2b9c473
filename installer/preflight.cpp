// CheckChangePlan: proves each change can be made before the first one is.
#include "installer/preflight.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/folders.h"
#include "base/owners.h"
#include "base/path.h"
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
Status CheckNoLink(const std::wstring& folder) {
    const Result<OpenFolder> parent = OpenFolder::Open(DirectoryOfPath(folder));
    if (!parent) return Status::Ok();
    const Result<OpenFolder> own = parent->OpenChild(BareName(folder), false);
    if (!own && own.cause() == Cause::Link) return LinkRefused(folder);
    return Status::Ok();
}

// The folder takes a new file: one is made that vanishes when closed.
Status CheckNewFile(const std::wstring& folder) {
    const std::wstring probe = TemporaryIn(folder);
    UniqueFile file(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (file) return Status::Ok();
    const DWORD code = ::GetLastError();
    return Status::Failed(folder, code, code == ERROR_ACCESS_DENIED ? Cause::Denied : Cause::Windows);
}

// A folder accepts a new file, or the nearest one above it that exists (a missing g00 is made).
Status CheckFolder(const std::wstring& wanted, bool entered) {
    if (entered)
        if (Status r = CheckNoLink(wanted); !r) return r;
    std::wstring fileInTheWay;
    std::wstring folder = WalkUpToExistingFolder(wanted, fileInTheWay);
    if (!fileInTheWay.empty()) return Status::Failed(fileInTheWay, ERROR_ALREADY_EXISTS, Cause::NotAFolder);
    if (folder.empty()) folder = wanted;
    return CheckNewFile(folder);
}

// What the steps do with a file of the plan.
enum class FileUse {
    Replaced,     // a new file is moved over the name: a link there is only a name replaced
    Unprotected,  // the same, whatever its attributes: they are cleared first (the pictures)
    Deleted,      // deleted whatever its attributes: it must be the folder's own entry
};

// The folders of the plan's files, each opened once for the whole check (twenty-one pictures lie
// in one g00).
class PlanFolders {
   public:
    // The folder the file lies in, or why it cannot be opened.
    const Result<OpenFolder>& Open(const std::wstring& file) {
        const std::wstring path = DirectoryOfPath(file);
        auto found =
            std::find_if(opened_.begin(), opened_.end(), [&](const Entry& e) { return e.path == path; });
        if (found == opened_.end())
            found = opened_.insert(opened_.end(),
                                   Entry{path, std::make_unique<Result<OpenFolder>>(OpenFolder::Open(path))});
        return *found->folder;
    }

   private:
    struct Entry {
        std::wstring path;
        // Held apart from the list: a folder handed out stays where it is while the list grows.
        std::unique_ptr<Result<OpenFolder>> folder;
    };
    std::vector<Entry> opened_;
};

// A file that exists can be opened for writing by us alone right now: nobody else has it open.
// A file the steps delete must be the folder's own entry (a link that leads elsewhere is refused:
// Wine would delete what it leads to); one they clear of read-only must have no other names.
Status CheckFile(const std::wstring& path, FileUse use, PlanFolders& folders, const HeldFileWait& wait) {
    const Result<OpenFolder>& heldFolder = folders.Open(path);
    // A folder that cannot be opened fails the check as a folder, for whatever reason.
    if (!heldFolder)
        return IsNotFound(heldFolder.failure().code)
                   ? Status::Ok()
                   : Status::Failed(heldFolder.failure().path, heldFolder.failure().code);
    const OpenFolder& folder = *heldFolder;
    const std::wstring name(BareName(path));
    UniqueFile look;
    OpenedName opened;
    if (Status own = folder.OpenName(name, 0, look, opened); !own) {
        const DWORD code = own.failure().code;
        if (IsNotFound(code)) return Status::Ok();
        // A link is replaced as a name, but not over a read-only file or a folder it leads to
        // (WriteFileBytes); one the steps delete is never followed.
        const bool leadsToReadOnly = opened.attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
        const bool link = own.cause() == Cause::Link;
        if (link && (use == FileUse::Deleted || (use == FileUse::Replaced && leadsToReadOnly)))
            return LinkRefused(path);
        if (link) return Status::Ok();
        // The file cannot be looked at: told as a file in use, with the reason.
        return Status::Failed(path, code);
    }
    look.Reset();
    const DWORD attributes = opened.attributes;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Status::Failed(path, ERROR_DIRECTORY, Cause::NotAFile);
    // A link that is the folder's own entry (Windows) is replaced or removed as the link itself.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Status::Ok();
    const bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    if (readOnly && use == FileUse::Replaced)
        return Status::Failed(path, ERROR_ACCESS_DENIED, Cause::ReadOnly);
    if (readOnly && opened.links > 1) return HardLinkRefused(path);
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
            return Status::Failed(path, same.failure().code, Cause::Denied);
    if (opened2) return Status::Ok();
    if (opened2.cause() == Cause::Link) return use == FileUse::Deleted ? LinkRefused(path) : Status::Ok();
    // Another program has it open (RetryWhileHeld judged so, and named the program if it can).
    if (opened2.cause() == Cause::Held) return opened2;
    const DWORD code = opened2.failure().code;
    // Not read-only, yet refused: the file's permissions keep the user out.
    if (code == ERROR_ACCESS_DENIED) return Status::Failed(path, code, Cause::Denied);
    return Status::Failed(path, code);
}

Status CheckLength(const std::wstring& longest) {
    if (longest.size() <= kLongestUsablePath) return Status::Ok();
    return Status::Failed(longest, ERROR_FILENAME_EXCED_RANGE, Cause::PathTooLong);
}

Status CheckLengths(const ChangePlan& plan) {
    if (Status r = CheckLength(LongestPlannedPath(plan)); !r) return r;
    return CheckLength(LongestShortcutPath(plan));
}

Status CheckRoom(const std::wstring& folder, uint64_t needed) {
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(NearestExistingFolder(folder).c_str(), &available, nullptr, nullptr))
        return Status::Ok();
    if (available.QuadPart >= needed) return Status::Ok();
    WinFailure full{folder, ERROR_DISK_FULL};
    full.cause = Cause::NoRoom;
    full.roomLeft = available.QuadPart;
    return Status::Failed(std::move(full));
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
Status CheckShortcutFolders(const ChangePlan& plan) {
    for (const auto& path : plan.shortcuts) {
        const std::wstring folder = DirectoryOfPath(path);
        const DWORD a = ::GetFileAttributesW(folder.c_str());
        if (!Exists(a)) return Status::Failed(folder, ::GetLastError(), Cause::NotFound);
        if (!(a & FILE_ATTRIBUTE_DIRECTORY))
            return Status::Failed(folder, ERROR_DIRECTORY, Cause::NotAFolder);
        // The shortcut is part of the install the player was promised: a desktop that takes no
        // new file (read-only) is found now, not after the game's files were replaced.
        if (Status r = CheckNewFile(folder); !r) return r;
    }
    return Status::Ok();
}

Status CheckChangePlan(const ChangePlan& plan, const HeldFileWait& wait) {
    if (Status r = CheckLengths(plan); !r) return r;
    if (Status r = CheckShortcutFolders(plan); !r) return r;
    // The first folder is the game folder, taken as the user named it; the others are entered
    // through it.
    for (size_t i = 0; i < plan.folders.size(); ++i)
        if (Status r = CheckFolder(plan.folders[i], i > 0); !r) return r;
    PlanFolders folders;
    for (const auto& path : plan.deleted)
        if (Status r = CheckFile(path, FileUse::Deleted, folders, wait); !r) return r;
    for (const auto& path : plan.replaced)
        if (Status r = CheckFile(path, FileUse::Replaced, folders, wait); !r) return r;
    for (const auto& path : plan.pictures)
        if (Status r = CheckFile(path, FileUse::Unprotected, folders, wait); !r) return r;
    if (!plan.folders.empty())
        if (Status r = CheckRoom(plan.folders.front(), plan.bytesNeeded); !r) return r;
    return Status::Ok();
}

PlanPart PartOf(const WinFailure& problem, const ChangePlan& plan) {
    const std::wstring& path = problem.path;
    const auto listed = [&](const std::vector<std::wstring>& list) {
        return std::find(list.begin(), list.end(), path) != list.end();
    };
    if (listed(plan.replaced) || listed(plan.pictures) || listed(plan.deleted)) return PlanPart::File;
    if (!plan.folders.empty() && path == plan.folders.front()) return PlanPart::GameFolder;
    // The desktop itself, or a shortcut or the temporary file beside it (a path too long).
    const std::wstring folder = DirectoryOfPath(path);
    for (const std::wstring& shortcut : plan.shortcuts)
        if (const std::wstring desktop = DirectoryOfPath(shortcut); path == desktop || folder == desktop)
            return PlanPart::Desktop;
    return PlanPart::InnerFolder;
}

bool MayRestartElevated(const Status& problem, const ChangePlan& plan, const HostSystem& system) {
    return !system.wine && problem.cause() == Cause::Denied &&
           PartOf(problem.failure(), plan) == PlanPart::GameFolder;
}

}  // namespace velmora
