// The desktop folder, the shortcut's file name, and a saved shortcut read back from disk.
#include "installer/shortcut.h"

#include <gtest/gtest.h>
#include <shobjidl.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/owners.h"
#include "tests/support/game_folder.h"
#include "tests/support/text.h"

namespace velmora {
namespace {

using velmora::support::FileExists;
using velmora::support::GameFolder;
using velmora::support::ReadBytes;
using velmora::support::Utf8;
using velmora::support::WriteText;

TEST(ShortcutFileName, LnkIsAddedWhenTheLastPartHasNoDot) {
    const struct {
        std::wstring_view link, expected;
    } cases[] = {
        {L"x\\Velmora", L"x\\Velmora.lnk"},
        {L"C:\\users\\a.b\\Desktop\\Velmora", L"C:\\users\\a.b\\Desktop\\Velmora.lnk"},
        {L"a.b\\Velmora", L"a.b\\Velmora.lnk"},
        {L"Velmora", L"Velmora.lnk"},
        {L"x\\Velmora.lnk", L"x\\Velmora.lnk"},
        {L"x\\v.1", L"x\\v.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortcutFileName(c.link), c.expected);
}

TEST(DesktopDirectory, IsAnExistingFolderWithTrailingBackslash) {
    const std::wstring desktop = DesktopDirectory();
    ASSERT_FALSE(desktop.empty());
    EXPECT_EQ(desktop.back(), L'\\');
    EXPECT_NE(desktop.substr(desktop.size() - 2), L"\\\\");
    EXPECT_TRUE(velmora::support::FolderExists(desktop));
}

class CreateShortcutTest : public ::testing::Test {
   protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(com.Result())); }

    ComInitialization com;
};

// What a saved link says, read back through the shell's own loader.
struct LoadedLink {
    std::wstring target, workingDirectory, description, arguments;
};

LoadedLink Load(const std::wstring& file) {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> persist;
    EXPECT_TRUE(SUCCEEDED(
        ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid())));
    if (!link) return {};
    EXPECT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, persist.PutVoid())));
    EXPECT_TRUE(SUCCEEDED(persist->Load(file.c_str(), STGM_READ)));
    wchar_t text[INFOTIPSIZE] = {};
    LoadedLink loaded;
    if (SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH))) loaded.target = text;
    if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH))) loaded.workingDirectory = text;
    if (SUCCEEDED(link->GetDescription(text, INFOTIPSIZE))) loaded.description = text;
    if (SUCCEEDED(link->GetArguments(text, INFOTIPSIZE))) loaded.arguments = text;
    return loaded;
}

// Two spellings of one file or folder (a long and an 8.3 name): the same once made long.
bool SameFile(const std::wstring& a, const std::wstring& b) {
    const auto longForm = [](const std::wstring& path) {
        wchar_t buffer[MAX_PATH * 2] = {};
        const DWORD length = ::GetLongPathNameW(path.c_str(), buffer, MAX_PATH * 2);
        std::wstring text = length ? std::wstring(buffer, length) : path;
        while (text.size() > 3 && text.back() == L'\\') text.pop_back();
        return text;
    };
    const std::wstring x = longForm(a), y = longForm(b);
    return ::CompareStringOrdinal(x.c_str(), -1, y.c_str(), -1, TRUE) == CSTR_EQUAL;
}

TEST_F(CreateShortcutTest, SavesVelmoraLnkThatPointsToTheLauncher) {
    GameFolder user(L"", L"a.b");  // a dot in a folder on the desktop's path
    const std::wstring desktop = user / L"Desktop\\";
    ASSERT_TRUE(::CreateDirectoryW(desktop.c_str(), nullptr));
    GameFolder game;
    ShortcutSettings settings;
    settings.target = game / L"mirelo_chs.exe";
    settings.description = L"Quillet汉化组";
    settings.workingDirectory = game.Path() + L"\\";

    const Status saved = CreateShortcut(desktop + L"Velmora", settings);

    ASSERT_TRUE(saved.ok()) << "error " << saved.failure().code;
    const std::wstring file = desktop + L"Velmora.lnk";
    ASSERT_TRUE(FileExists(file));
    EXPECT_EQ(velmora::support::Snapshot(desktop).size(), 1u);
    const LoadedLink loaded = Load(file);
    EXPECT_EQ(loaded.target, settings.target);
    EXPECT_EQ(loaded.workingDirectory, *settings.workingDirectory);
    EXPECT_EQ(loaded.description, L"Quillet汉化组");
    EXPECT_EQ(loaded.arguments, L"");
    // Wine's loader does not restore the show command, so it is read from the header itself.
    const std::vector<std::byte> bytes = ReadBytes(file);
    ASSERT_GE(bytes.size(), 0x40u);
    uint32_t showCommand = 0;
    std::memcpy(&showCommand, bytes.data() + 0x3C, sizeof showCommand);
    EXPECT_EQ(showCommand, static_cast<uint32_t>(SW_SHOW));
}

// The link is saved under a temporary name and moved into place once it is known to be right:
// a new link that cannot be right leaves the one already there as it was, and no other file.
TEST_F(CreateShortcutTest, LinkThatCannotBeRightLeavesTheOneThereAsItWas) {
    GameFolder desktop;
    GameFolder game;
    ShortcutSettings old;
    old.target = game / L"mirelo_chs.exe";
    ASSERT_TRUE(CreateShortcut(desktop / L"Velmora", old).ok());
    const auto before = velmora::support::Snapshot(desktop.Path());
    ASSERT_EQ(before.size(), 1u);

    // Hangul is outside the ANSI code page of every locale the tests run under: the shell may
    // save the target with "?" in their place, and then the link is not right.
    GameFolder hangul(L"", L"게임");
    ShortcutSettings lost;
    lost.target = hangul / L"mirelo_chs.exe";
    const Status saved = CreateShortcut(desktop / L"Velmora", lost);
    if (saved.ok()) {
        EXPECT_TRUE(SameFile(Load(desktop / L"Velmora.lnk").target, lost.target))
            << "a saved link must be right";
        EXPECT_EQ(velmora::support::Snapshot(desktop.Path()).size(), 1u);
        GTEST_SKIP() << "this shell keeps Hangul in a link's target, or the folder's short name does";
    }
    EXPECT_EQ(saved.failure().path, desktop / L"Velmora.lnk");
    EXPECT_EQ(velmora::support::Snapshot(desktop.Path()), before);
    EXPECT_EQ(Load(desktop / L"Velmora.lnk").target, old.target);
}

// A folder whose name the shell cannot keep in a link (Chinese under a Western code page, Hangul
// under every one the tests use) gets a link by the 8.3 names, which lead to the same files.
TEST_F(CreateShortcutTest, TargetWhoseNameCannotBeKeptIsLinkedByItsShortName) {
    for (const wchar_t* name : {L"게임 Velmora", L"游戏 Velmora"}) {
        SCOPED_TRACE(Utf8(name));
        GameFolder desktop;
        GameFolder game(L"", name);
        WriteText(game / L"mirelo_chs.exe", "MZ");
        ShortcutSettings settings;
        settings.target = game / L"mirelo_chs.exe";
        settings.workingDirectory = game.Path() + L"\\";
        const Status saved = CreateShortcut(desktop / L"Velmora", settings);
        ASSERT_TRUE(saved.ok()) << "error " << saved.failure().code;
        const LoadedLink loaded = Load(desktop / L"Velmora.lnk");
        EXPECT_TRUE(SameFile(loaded.target, settings.target)) << Utf8(loaded.target);
        EXPECT_TRUE(SameFile(loaded.workingDirectory, *settings.workingDirectory))
            << Utf8(loaded.workingDirectory);
        EXPECT_EQ(velmora::support::Snapshot(desktop.Path()).size(), 1u) << "a file beside the link";
    }
}

TEST_F(CreateShortcutTest, UnsavableLinkNamesItsFile) {
    GameFolder user;
    ShortcutSettings settings;
    settings.target = user / L"mirelo_chs.exe";
    const std::wstring link = user / L"no such folder\\Velmora";

    const Status saved = CreateShortcut(link, settings);

    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.failure().path, link + L".lnk");
    EXPECT_NE(saved.failure().code, 0u);
}

}  // namespace
}  // namespace velmora
