// The folder lock: one copy per folder whatever spelling each copy was started from, and a lock
// that cannot be had for any other reason is a failure with its reason, never a free folder.
#include "installer/folder_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "installer/install.h"
#include "installer/procedure_texts.h"
#include "installer/temp_file.h"
#include "installer/texts.h"
#include "tests/support/game_folder.h"
#include "tests/support/text.h"
#include "tests/support/wine_side.h"
#include "tests/unit/fake_ui.h"
#include "tests/unit/own_files.h"

namespace velmora::testing {
namespace {

using support::FileExists;
using support::FolderExists;
using support::GameFolder;
using support::MakeUnixLink;
using support::RemoveUnixName;
using support::Snapshot;
using support::WriteText;

// What Acquire told, as the procedures read it: the folder held (Ok), another copy at work (cause
// Busy), the folder closed to the user (Denied), or a failure the check before changing explains.
enum class Told { Held, Busy, Closed, Failed };
Told TellOf(const Status& acquired) {
    if (acquired) return Told::Held;
    if (acquired.cause() == Cause::Busy) return Told::Busy;
    return acquired.cause() == Cause::Denied ? Told::Closed : Told::Failed;
}

using ::testing::HasSubstr;
using ::testing::StartsWith;

using support::Utf8;

// The same folder reached through the Unix root (Z:), as Wine maps it; "" outside Wine.
std::wstring ThroughUnixRoot(const std::wstring& path) {
    const std::wstring unix = support::UnixPath(path);
    if (unix.empty()) return {};
    std::wstring spelt = L"Z:";
    for (const wchar_t c : unix) spelt += c == L'/' ? L'\\' : c;
    return spelt;
}

// The folder through drive M:, which the test set-up maps to C:\users; "" when it is elsewhere.
std::wstring ThroughMappedDrive(const std::wstring& path) {
    constexpr std::wstring_view users = L"c:\\users\\";
    if (path.size() <= users.size() || ::GetFileAttributesW(L"M:\\") == INVALID_FILE_ATTRIBUTES) return {};
    std::wstring head = path.substr(0, users.size());
    ::CharLowerBuffW(head.data(), static_cast<DWORD>(head.size()));
    return head == users ? L"M:\\" + path.substr(users.size()) : std::wstring();
}

std::wstring ShortName(const std::wstring& path) {
    wchar_t buffer[MAX_PATH];
    const DWORD length = ::GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH && std::wstring(buffer) != path ? buffer : std::wstring();
}

std::wstring Upper(const std::wstring& folder) {
    std::wstring path = folder;
    ::CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    return path;
}

// A directory symbolic link beside the folder, when the file system and Windows make one that opens.
std::wstring ThroughSymbolicLink(const std::wstring& path) {
    const std::wstring link = path + L"-link";
    if (!::CreateSymbolicLinkW(link.c_str(), path.c_str(),
                               SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        return {};
    if (::GetFileAttributesW((link + L"\\game.txt").c_str()) == INVALID_FILE_ATTRIBUTES) {
        ::RemoveDirectoryW(link.c_str());
        return {};
    }
    return link;
}

// A Unix symbolic link beside the folder, where Wine runs (a folder link Wine itself opens).
std::wstring ThroughUnixLink(const std::wstring& path) {
    const std::wstring link = path + L"-unix-link";
    return MakeUnixLink(link, path) && FolderExists(link) ? link : std::wstring();
}

struct Spelling {
    const char* name;
    std::wstring (*of)(const std::wstring&);
};
const Spelling kSpellings[] = {
    {"letter case", Upper},
    {"a trailing backslash", [](const std::wstring& p) { return p + L"\\"; }},
    {"the \\\\?\\ prefix", [](const std::wstring& p) { return L"\\\\?\\" + p; }},
    {"an 8.3 short name", ShortName},
    {"a mapped drive letter", ThroughMappedDrive},
    {"the Unix root Z:", ThroughUnixRoot},
    {"a symbolic link", ThroughSymbolicLink},
    {"a Unix symbolic link", ThroughUnixLink},
};

TEST(FolderLock, SecondCopyUnderAnySpellingOfTheFolderIsRefused) {
    GameFolder parent;
    // A long name with a space, so that Windows gives it a different short name.
    const std::wstring folder = parent / L"Velmora Chinese Edition";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    WriteText(folder + L"\\game.txt", "the game");
    GameFolder other;
    int tried = 0;
    for (const Spelling& s : kSpellings) {
        const std::wstring spelt = s.of(folder);
        if (spelt.empty()) {
            std::printf("skipped: %s: Windows gives no such spelling here\n", s.name);
            continue;
        }
        ++tried;
        ASSERT_TRUE(FolderExists(spelt)) << s.name << ": " << Utf8(spelt);
        FolderLock first;
        ASSERT_EQ(TellOf(first.Acquire(folder)), Told::Held) << s.name;
        FolderLock second;
        EXPECT_EQ(TellOf(second.Acquire(spelt)), Told::Busy) << s.name << ": " << Utf8(spelt);
        // Another folder stays free while this one is held.
        FolderLock elsewhere;
        EXPECT_EQ(TellOf(elsewhere.Acquire(other.Path())), Told::Held) << s.name;
        // Held the other way round, and free again once the holder is gone.
        FolderLock third;
        EXPECT_EQ(TellOf(third.Acquire(folder)), Told::Busy) << s.name;
        first = FolderLock();
        EXPECT_EQ(TellOf(third.Acquire(spelt)), Told::Held) << s.name << ": " << Utf8(spelt);
    }
    ::RemoveDirectoryW((folder + L"-link").c_str());
    RemoveUnixName(folder + L"-unix-link");
    // Letter case, the backslash and the prefix are always there; Wine adds Z: and M:.
    EXPECT_GE(tried, 3);
}

TEST(FolderLock, LockThatCannotBeHadIsAFailureWithItsReason) {
    GameFolder parent;
    const std::wstring missing = parent / L"gone";
    FolderLock lock;
    const Status acquired = lock.Acquire(missing);
    EXPECT_EQ(TellOf(acquired), Told::Failed);
    EXPECT_EQ(acquired.failure().path, missing);
    EXPECT_TRUE(acquired.failure().code == ERROR_FILE_NOT_FOUND ||
                acquired.failure().code == ERROR_PATH_NOT_FOUND)
        << acquired.failure().code;
}

// What another program or user left at the lock file's name before this copy came: it never
// makes a copy wait, and never makes it write through a link. A plain file nobody holds (its
// system went down) is taken over and goes with the lock; one held open is another copy at work;
// a link (to somebody's file, or leading nowhere) or a folder there is a failure naming it, and
// what the link leads to stays as it was.
TEST(FolderLock, WhatStandsAtTheLockFilesNameNeverBlocksForLongOrIsWrittenThrough) {
    EXPECT_FALSE(IsTemporaryName(kFolderLockFile))
        << "the sweep of leftovers would remove another copy's lock";
    GameFolder elsewhere;
    WriteText(elsewhere / L"notes.txt", "somebody's notes");
    const struct {
        const char* name;
        std::function<bool(const std::wstring& lock, UniqueFile& holder)> arrange;
        Told state;
    } cases[] = {
        {"a file nobody holds",
         [](const std::wstring& lock, UniqueFile&) {
             WriteText(lock, "left");
             return true;
         },
         Told::Held},
        {"a file another program holds",
         [](const std::wstring& lock, UniqueFile& holder) {
             holder.Reset(::CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
             return static_cast<bool>(holder);
         },
         Told::Busy},
        {"a link to somebody's file",
         [&](const std::wstring& lock, UniqueFile&) { return MakeUnixLink(lock, elsewhere / L"notes.txt"); },
         Told::Failed},
        {"a link that leads nowhere",
         [&](const std::wstring& lock, UniqueFile&) { return MakeUnixLink(lock, elsewhere / L"made.txt"); },
         Told::Failed},
        {"a folder",
         [](const std::wstring& lock, UniqueFile&) { return ::CreateDirectoryW(lock.c_str(), nullptr) != 0; },
         Told::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder folder;
        const std::wstring lockFile = folder / kFolderLockFile;
        UniqueFile holder;
        if (!c.arrange(lockFile, holder)) {
            std::printf("skipped: %s: cannot be made here\n", c.name);
            continue;
        }
        const auto elsewhereBefore = Snapshot(elsewhere.Path());
        const DWORD start = ::GetTickCount();
        FolderLock lock;
        const Status acquired = lock.Acquire(folder.Path());
        EXPECT_EQ(TellOf(acquired), c.state);
        EXPECT_LT(::GetTickCount() - start, 1000u) << "waited for the lock";
        if (c.state == Told::Failed) {
            EXPECT_EQ(acquired.failure().path, lockFile);
            EXPECT_NE(acquired.failure().code, 0u);
        }
        lock.Release();
        EXPECT_EQ(Snapshot(elsewhere.Path()), elsewhereBefore) << "written through the link";
        if (c.state == Told::Held) EXPECT_FALSE(FileExists(lockFile)) << "the lock stays behind";
        holder.Reset();
        RemoveUnixName(lockFile);
        ::RemoveDirectoryW(lockFile.c_str());
    }
}

// A lock another copy holds stops the install before any change with the box that says so, at
// once; the folder is as it was, and the lock file of the copy at work is left alone.
TEST(FolderLock, InstallMeetingAHeldLockSaysAnotherCopyIsAtWork) {
    GameFolder folder;
    PutTheGamesOwnFiles(folder.Path());
    GameFolder desktop;
    FolderLock other;
    ASSERT_EQ(TellOf(other.Acquire(folder.Path())), Told::Held);
    const auto before = Snapshot(folder.Path());
    FakeUi ui;
    ui.desktop = desktop.Path() + L"\\";
    EXPECT_EQ(InstallTranslation(folder.Path(), ui.desktop, ui), Outcome::Refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, text::AnotherCopyAtWorkMessage());
    EXPECT_EQ(Snapshot(folder.Path()), before);
    EXPECT_TRUE(ui.heldWaits.empty());
    other.Release();
    EXPECT_FALSE(FileExists(folder / kFolderLockFile));
}

}  // namespace
}  // namespace velmora::testing
