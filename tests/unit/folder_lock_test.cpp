// The folder lock: one copy per folder whatever spelling each copy was started from, and a lock
// that cannot be had for any other reason is a failure with its reason, never a free folder.
#include "installer/folder_lock.h"

#include <aclapi.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "installer/install.h"
#include "tests/support/text.h"
#include "tests/unit/fake_ui.h"
#include "tests/unit/game_folder.h"

namespace velmora::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

using support::Utf8;

// The same folder reached through the Unix root (Z:), as Wine maps it; "" outside Wine.
std::wstring ThroughUnixRoot(const std::wstring& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    char* name = unixName ? unixName(path.c_str()) : nullptr;
    if (!name) return {};
    std::wstring spelt = L"Z:";
    for (const char* c = name; *c; ++c) spelt += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    ::HeapFree(::GetProcessHeap(), 0, name);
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
        ASSERT_EQ(first.Acquire(folder), FolderLock::State::Held) << s.name;
        FolderLock second;
        EXPECT_EQ(second.Acquire(spelt), FolderLock::State::Busy) << s.name << ": " << Utf8(spelt);
        // Another folder stays free while this one is held.
        FolderLock elsewhere;
        EXPECT_EQ(elsewhere.Acquire(other.Path()), FolderLock::State::Held) << s.name;
        // Held the other way round, and free again once the holder is gone.
        FolderLock third;
        EXPECT_EQ(third.Acquire(folder), FolderLock::State::Busy) << s.name;
        first = FolderLock();
        EXPECT_EQ(third.Acquire(spelt), FolderLock::State::Held) << s.name << ": " << Utf8(spelt);
    }
    ::RemoveDirectoryW((folder + L"-link").c_str());
    // Letter case, the backslash and the prefix are always there; Wine adds Z: and M:.
    EXPECT_GE(tried, 3);
}

TEST(FolderLock, LockThatCannotBeHadIsAFailureWithItsReason) {
    GameFolder parent;
    const std::wstring missing = parent / L"gone";
    FolderLock lock;
    EXPECT_EQ(lock.Acquire(missing), FolderLock::State::Failed);
    EXPECT_EQ(lock.failure().path, missing);
    EXPECT_TRUE(lock.failure().code == ERROR_FILE_NOT_FOUND || lock.failure().code == ERROR_PATH_NOT_FOUND)
        << lock.failure().code;
}

// Windows refuses the mutex for another reason than another copy's rights: here an object of
// another kind already has its name. The lock is not had, and the reason is kept.
TEST(FolderLock, MutexThatWindowsRefusesIsAFailureNotAFreeFolder) {
    GameFolder folder;
    const FolderIdentityResult found = IdentifyFolder(folder.Path());
    ASSERT_TRUE(found.identity) << found.failure.code;
    const UniqueHandle squatter(
        ::CreateEventW(nullptr, TRUE, FALSE, FolderLockName(*found.identity).c_str()));
    ASSERT_TRUE(squatter) << ::GetLastError();
    FolderLock lock;
    EXPECT_EQ(lock.Acquire(folder.Path()), FolderLock::State::Failed);
    EXPECT_EQ(lock.failure().path, folder.Path());
    EXPECT_NE(lock.failure().code, 0u);
    EXPECT_NE(lock.failure().code, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

// The procedure refuses before its first change and says why, instead of going on unlocked.
TEST(FolderLock, InstallWhoseLockFailsRefusesWithTheReason) {
    GameFolder parent;
    const std::wstring missing = parent / L"gone";
    FakeUi ui;
    ui.desktop = parent / L"desktop";
    EXPECT_EQ(InstallTranslation(missing, ui.desktop, ui), Outcome::Refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, L"安装失败");
    const std::wstring& said = ui.messages[0].text;
    EXPECT_THAT(
        said, StartsWith(L"无法确认没有另一个汉化补丁程序正在使用游戏目录：\r\n" + missing + L"\r\n原因："));
    EXPECT_THAT(said, HasSubstr(L"游戏目录中的文件都没有改动"));
    EXPECT_FALSE(FolderExists(missing));
}

// A copy with other rights (elevated, or another user) made the mutex, and this one may not open
// it: that is a copy at work, not a failure and not a free folder.
TEST(FolderLock, MutexThatThisCopyMayNotOpenIsAnotherCopy) {
    GameFolder folder;
    const FolderIdentityResult found = IdentifyFolder(folder.Path());
    ASSERT_TRUE(found.identity) << found.failure.code;
    // An empty access list grants nothing to anyone.
    SECURITY_DESCRIPTOR closed;
    ASSERT_TRUE(::InitializeSecurityDescriptor(&closed, SECURITY_DESCRIPTOR_REVISION));
    ACL empty;
    ASSERT_TRUE(::InitializeAcl(&empty, sizeof empty, ACL_REVISION));
    ASSERT_TRUE(::SetSecurityDescriptorDacl(&closed, TRUE, &empty, FALSE));
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, &closed, FALSE};
    const UniqueHandle other(::CreateMutexW(&attributes, FALSE, FolderLockName(*found.identity).c_str()));
    ASSERT_TRUE(other) << ::GetLastError();
    if (UniqueHandle(::OpenMutexW(SYNCHRONIZE, FALSE, FolderLockName(*found.identity).c_str())))
        GTEST_SKIP() << "Windows here does not enforce the mutex's access list";
    FolderLock lock;
    EXPECT_EQ(lock.Acquire(folder.Path()), FolderLock::State::Busy);
}

TEST(FolderLockName, DifferentIdentitiesGiveDifferentNamesThatWindowsAccepts) {
    const FolderIdentity ids[] = {
        {0x1234abcd, 0, 0x51c621},
        {0x1234abcd, 0, 0x51c622},
        {0x1234abce, 0, 0x51c621},
        {0xffffffffffffffffull, 0xffffffffffffffffull, 0xffffffffffffffffull},
        {0x1234abcd, 1, 0x51c621},
        // Two fresh disks whose serial Wine cannot read: the same first file number on both.
        {0, 0, 12, L"D:\\Velmora"},
        {0, 0, 12, L"E:\\Velmora"},
    };
    for (const FolderIdentity& a : ids) {
        const std::wstring name = FolderLockName(a);
        EXPECT_THAT(name, StartsWith(L"Global\\"));
        EXPECT_EQ(name.find(L'\\'), name.rfind(L'\\')) << "a name holds no backslash of its own";
        UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, name.c_str()));
        EXPECT_TRUE(mutex) << "Windows refuses " << Utf8(name) << ", error " << ::GetLastError();
        for (const FolderIdentity& b : ids) {
            if (a == b) continue;
            EXPECT_NE(name, FolderLockName(b));
        }
    }
}

// Where the serial and file number tell the folder, every spelling of its path gives one name;
// where they do not (serial 0, no file ID), the final path does, whatever its letter case.
TEST(FolderLockName, TheFinalPathCountsOnlyWhereTheIdentityIsNotUnique) {
    EXPECT_EQ(FolderLockName({0x1234abcd, 0, 0x51c621, L"C:\\Games\\Velmora"}),
              FolderLockName({0x1234abcd, 0, 0x51c621, L"\\\\?\\M:\\"}));
    EXPECT_EQ(FolderLockName({0, 0, 12, L"D:\\Games\\Velmora"}),
              FolderLockName({0, 0, 12, L"d:\\games\\VELMORA"}));
    EXPECT_NE(FolderLockName({0x1234abcd, 0, 0, L"D:\\Velmora"}),
              FolderLockName({0x1234abcd, 0, 0, L"E:\\Velmora"}));
}

}  // namespace
}  // namespace velmora::testing
