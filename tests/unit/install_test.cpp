// The install procedure run in-process against real temporary game folders.
#include "installer/install.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstring>
#include <optional>

#include "base/owners.h"
#include "fake_ui.h"
#include "game_folder.h"
#include "installer/archive_listing.h"
#include "installer/procedure_texts.h"
#include "payload/catalogue.h"

namespace velmora::testing {
namespace {

std::span<const std::byte> Entry(PayloadId id) { return PayloadCatalogue::Get(id).bytes; }
std::vector<std::byte> Bytes(std::span<const std::byte> s) { return {s.begin(), s.end()}; }

struct Shortcut {
    std::wstring target, workingDirectory, description, arguments;
    uint32_t showCommand;
};

std::optional<Shortcut> ReadShortcut(const std::wstring& path) {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  link.PutVoid())) ||
        FAILED(link->QueryInterface(IID_IPersistFile, file.PutVoid())) ||
        FAILED(file->Load(path.c_str(), STGM_READ)))
        return std::nullopt;
    wchar_t buffer[1024];
    Shortcut s{};
    link->GetPath(buffer, 1024, nullptr, 0);
    s.target = buffer;
    link->GetWorkingDirectory(buffer, 1024);
    s.workingDirectory = buffer;
    link->GetDescription(buffer, 1024);
    s.description = buffer;
    link->GetArguments(buffer, 1024);
    s.arguments = buffer;
    // Wine's loader does not restore the show command: read it from the file's header.
    const auto bytes = ReadBytes(path);
    if (bytes.size() < 0x40) return std::nullopt;
    std::memcpy(&s.showCommand, bytes.data() + 0x3C, 4);
    return s;
}

class InstallTest : public ::testing::Test {
   protected:
    void SetUp() override {
        ::CreateDirectoryW((desktopRoot / L"a.b").c_str(), nullptr);
        ::CreateDirectoryW((desktopRoot / L"a.b\\Desktop").c_str(), nullptr);
        ui.desktop = desktopRoot / L"a.b\\Desktop\\";
        WriteText(game / L"Scene.pck", "the game's own scene archive");
        WriteText(game / L"Gameexe.dat", "the game's own configuration");
    }
    std::wstring Link() const { return ui.desktop + L"Velmora.lnk"; }
    std::vector<ArchiveMember> Pictures() const { return *ListArchive(Entry(PayloadId::PictureArchive)); }

    void ExpectInstalled(const std::wstring& runDirectory) {
        const std::wstring root = runDirectory + L"\\";
        for (auto [id, name] : {std::pair{PayloadId::TranslatedExecutable, L"mirelo_chs.exe"},
                                {PayloadId::TranslatedScene, L"Scene.pck"},
                                {PayloadId::SupportLibrary, L"SiglusUniversalPatch.dll"},
                                {PayloadId::TranslatedConfig, L"Gameexe.dat"},
                                {PayloadId::SupportSettings, L"SiglusEnginePatch.ini"}}) {
            EXPECT_EQ(ReadBytes(root + name), Bytes(Entry(id))) << std::string(name, name + wcslen(name));
        }
        EXPECT_FALSE(FileExists(root + L"data.bin"));
        EXPECT_FALSE(FileExists(root + L"reg.ini"));
        for (const ArchiveMember& m : Pictures()) {
            const std::wstring picture = root + L"g00\\" + m.name;
            const auto bytes = ReadBytes(picture);
            EXPECT_EQ(bytes.size(), m.uncompressedSize);
            EXPECT_EQ(Crc32(bytes), m.crc32);
            // Wine reports plain files as "archive"; what matters is that nothing hides or locks them.
            EXPECT_EQ(Attributes(picture) &
                          (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
                      0u);
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, L"汉化安装成功，请运行桌面的快捷方式进入游戏");
        EXPECT_EQ(ui.messages[0].caption, L"成功啦");
        EXPECT_EQ(ui.messages[0].icon, static_cast<UINT>(MB_ICONINFORMATION));
        const auto link = ReadShortcut(Link());
        ASSERT_TRUE(link.has_value());
        EXPECT_EQ(link->target, root + L"mirelo_chs.exe");
        EXPECT_EQ(link->workingDirectory, root);
        EXPECT_EQ(link->description, L"Quillet汉化组");
        EXPECT_EQ(link->arguments, L"");
        EXPECT_EQ(link->showCommand, 5u);
    }

    void ExpectRefused(const std::wstring& named, const std::map<std::wstring, FileState>& before) {
        EXPECT_EQ(Snapshot(game.path()), before);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, L"安装失败");
        EXPECT_EQ(ui.messages[0].icon, static_cast<UINT>(MB_ICONERROR));
        EXPECT_NE(ui.messages[0].text.find(named), std::wstring::npos) << "the message names the file";
        EXPECT_FALSE(FileExists(Link()));
    }

    ComInitialization com;  // the shortcut is saved through COM, as in the program
    GameFolder game;
    GameFolder desktopRoot{L"", L"desktop"};
    FakeUi ui;
};

// Folder states the install must end the same way from.
struct StartingState {
    const char* name;
    std::function<void(const GameFolder&)> prepare;
};

class InstallFromState : public InstallTest, public ::testing::WithParamInterface<StartingState> {};

TEST_P(InstallFromState, WritesTheTranslationAndTheShortcut) {
    GetParam().prepare(game);
    InstallTranslation(game.path(), ui);
    ExpectInstalled(game.path());
    EXPECT_EQ(ui.pauses, std::vector<int>{2000});
}

const StartingState kStartingStates[] = {
    {"Clean", [](const GameFolder& g) { ::CreateDirectoryW((g / L"g00").c_str(), nullptr); }},
    {"NoPictureFolder", [](const GameFolder&) {}},
    {"RegistrationAndOldArchive",
     [](const GameFolder& g) {
         WriteText(g / L"reg.ini", "[reg]");
         WriteText(g / L"data.bin", "left over from an earlier run");
     }},
    {"OlderTranslationInPlace",
     [](const GameFolder& g) {
         WriteText(g / L"mirelo_chs.exe", "old launcher");
         WriteText(g / L"SiglusEnginePatch.ini", "Q");
     }},
};
INSTANTIATE_TEST_SUITE_P(States, InstallFromState, ::testing::ValuesIn(kStartingStates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallTest, ReplacesPicturesWhateverTheirAttributesAndKeepsForeignFiles) {
    ::CreateDirectoryW((game / L"g00").c_str(), nullptr);
    const auto pictures = Pictures();
    const DWORD kinds[] = {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM};
    for (int i = 0; i < 3; ++i) {
        const std::wstring path = game / (L"g00\\" + pictures[i].name);
        WriteText(path, "an older picture");
        ::SetFileAttributesW(path.c_str(), kinds[i]);
    }
    WriteText(game / L"g00\\foreign.g00", "not one of ours");
    InstallTranslation(game.path(), ui);
    ExpectInstalled(game.path());
    EXPECT_EQ(ReadBytes(game / L"g00\\foreign.g00"), Bytes(std::as_bytes(std::span("not one of ours", 15))));
}

TEST_F(InstallTest, PicturesCarryTheirStoredTimeTakenAsUtc) {
    InstallTranslation(game.path(), ui);
    // The first picture is dated 2017-10-13 12:11:22 in the archive.
    UniqueFile file(::CreateFileW((game / (L"g00\\" + Pictures()[0].name)).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    FILETIME written{};
    ASSERT_TRUE(::GetFileTime(file.Get(), nullptr, nullptr, &written));
    SYSTEMTIME t{};
    ::FileTimeToSystemTime(&written, &t);
    EXPECT_EQ(std::tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond),
              std::tuple(2017, 10, 13, 12, 11, 22));
}

TEST_F(InstallTest, SuccessIsShownWhileTheArchiveCopyIsThereAndBeforeTheShortcut) {
    WriteText(game / L"data.bin", "left over");
    bool checked = false;
    ui.onMessage = [&](const ShownMessage&) {
        checked = true;
        EXPECT_EQ(ReadBytes(game / L"data.bin"), Bytes(Entry(PayloadId::PictureArchive)));
        EXPECT_FALSE(FileExists(Link()));
    };
    InstallTranslation(game.path(), ui);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(FileExists(game / L"data.bin"));
    EXPECT_TRUE(FileExists(Link()));
}

TEST_F(InstallTest, ReadOnlySceneArchiveStopsBeforeAnyChange) {
    ::SetFileAttributesW((game / L"Scene.pck").c_str(), FILE_ATTRIBUTE_READONLY);
    WriteText(game / L"reg.ini", "[reg]");
    const auto before = Snapshot(game.path());
    InstallTranslation(game.path(), ui);
    ExpectRefused(game / L"Scene.pck", before);
}

TEST_F(InstallTest, ConfigurationHeldOpenStopsBeforeAnyChange) {
    UniqueFile held(
        ::CreateFileW((game / L"Gameexe.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    WriteText(game / L"reg.ini", "[reg]");
    // The snapshot cannot read the held file: put in what it holds.
    auto before = Snapshot(game.path());
    before[L"Gameexe.dat"].bytes = Bytes(std::as_bytes(std::span("the game's own configuration", 28)));
    InstallTranslation(game.path(), ui);
    held.Reset();
    ExpectRefused(game / L"Gameexe.dat", before);
    EXPECT_NE(ui.messages[0].text.find(L"关闭游戏"), std::wstring::npos);
}

TEST_F(InstallTest, AFailureHalfWayIsReportedAndEveryFileIsWhole) {
    // The support library is taken by another program after the check, while the scene
    // archive has already been replaced.
    UniqueFile taken;
    ui.onProgress = [&](const std::wstring& status) {
        if (status.find(L"SiglusUniversalPatch.dll") != std::wstring::npos && !taken) {
            WriteText(game / L"SiglusUniversalPatch.dll", "old library");
            taken.Reset(::CreateFileW((game / L"SiglusUniversalPatch.dll").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        }
    };
    InstallTranslation(game.path(), ui);
    ASSERT_TRUE(taken);
    taken.Reset();
    EXPECT_EQ(ReadBytes(game / L"Scene.pck"), Bytes(Entry(PayloadId::TranslatedScene)));
    EXPECT_EQ(ReadBytes(game / L"SiglusUniversalPatch.dll"),
              Bytes(std::as_bytes(std::span("old library", 11))));
    EXPECT_EQ(ReadBytes(game / L"Gameexe.dat"),
              Bytes(std::as_bytes(std::span("the game's own configuration", 28))));
    EXPECT_FALSE(FileExists(game / L"data.bin"));
    EXPECT_FALSE(FileExists(Link()));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, L"安装失败");
    EXPECT_NE(ui.messages[0].text.find(game / L"SiglusUniversalPatch.dll"), std::wstring::npos);
    EXPECT_NE(ui.messages[0].text.find(L"卸载汉化"), std::wstring::npos) << "points the way back";
    for (const auto& [name, state] : Snapshot(game.path()))
        EXPECT_EQ(name.find(L".tmp"), std::wstring::npos) << "temporary file left behind";
}

TEST_F(InstallTest, VanishedSupportLibraryIsReportedInsteadOfSuccess) {
    ui.onProgress = [&](const std::wstring& status) {
        if (status == L"正在检查写入的文件…") ::DeleteFileW((game / L"SiglusUniversalPatch.dll").c_str());
    };
    InstallTranslation(game.path(), ui);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, L"安装失败");
    EXPECT_NE(ui.messages[0].text.find(game / L"SiglusUniversalPatch.dll"), std::wstring::npos);
    EXPECT_NE(ui.messages[0].text.find(L"杀毒软件"), std::wstring::npos);
}

TEST_F(InstallTest, AlteredLauncherIsReportedInsteadOfSuccess) {
    ui.onProgress = [&](const std::wstring& status) {
        if (status == L"正在检查写入的文件…") WriteText(game / L"mirelo_chs.exe", "MZ altered");
    };
    InstallTranslation(game.path(), ui);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(game / L"mirelo_chs.exe"), std::wstring::npos);
    EXPECT_NE(ui.messages[0].text.find(L"已被改动"), std::wstring::npos);
}

TEST_F(InstallTest, AtTheRootOfADrive) {
    // Q: is a plain folder of the test environment, mapped as a drive.
    if (!FolderExists(L"Q:\\")) GTEST_SKIP() << "no drive Q:";
    EmptyFolder(L"Q:");
    WriteText(L"Q:\\Scene.pck", "scene");
    InstallTranslation(L"Q:", ui);
    ExpectInstalled(L"Q:");
    EmptyFolder(L"Q:");
}

TEST_F(InstallTest, FolderClosedToTheUserOffersARestartAsAdministrator) {
    // Z:\usr belongs to root; the tests run Wine as an ordinary user.
    for (bool yes : {false, true}) {
        FakeUi asked;
        asked.answerYes = yes;
        InstallTranslation(L"Z:\\usr", asked);
        ASSERT_EQ(asked.questions.size(), 1u);
        EXPECT_EQ(asked.questions[0].caption, L"需要管理员权限");
        const bool restarted =
            std::find(asked.events.begin(), asked.events.end(), L"restart") != asked.events.end();
        const bool closed =
            std::find(asked.events.begin(), asked.events.end(), L"close") != asked.events.end();
        EXPECT_EQ(restarted, yes);
        EXPECT_EQ(closed, yes);
        EXPECT_EQ(asked.messages.size(), yes ? 0u : 1u);
        EXPECT_FALSE(FileExists(L"Z:\\usr\\data.bin"));
    }
}

TEST_F(InstallTest, TooLittleRoomStopsBeforeAnyChange) {
    ULARGE_INTEGER total{};
    if (!::GetDiskFreeSpaceExW(L"S:\\", nullptr, &total, nullptr) || total.QuadPart > (8u << 20))
        GTEST_SKIP() << "no small RAM disk as S: (the tests run as root only)";
    GameFolder small(L"S:", L"game");
    WriteText(small / L"Scene.pck", "scene");
    const auto before = Snapshot(small.path());
    InstallTranslation(small.path(), ui);
    EXPECT_EQ(Snapshot(small.path()), before);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(L"磁盘空间不足"), std::wstring::npos);
}

TEST_F(InstallTest, DiskFillingUpHalfWayLeavesEveryFileOldOrNewAndWhole) {
    ULARGE_INTEGER free{}, total{};
    if (!::GetDiskFreeSpaceExW(L"T:\\", &free, &total, nullptr) || total.QuadPart > (64u << 20))
        GTEST_SKIP() << "no RAM disk as T: (the tests run as root only)";
    GameFolder full(L"T:", L"game");
    WriteText(full / L"Scene.pck", "the game's own scene archive");
    WriteText(full / L"Gameexe.dat", "the game's own configuration");
    // After the check, something else takes the disk until only the launcher and the scene
    // archive still fit.
    ui.onPause = [&](int) {
        ULARGE_INTEGER now{};
        ::GetDiskFreeSpaceExW(L"T:\\", &now, nullptr, nullptr);
        const uint64_t keep = Entry(PayloadId::TranslatedExecutable).size() +
                              Entry(PayloadId::TranslatedScene).size() + (64u << 10);
        std::vector<std::byte> filler(static_cast<size_t>(now.QuadPart - keep));
        WriteBytes(L"T:\\filler.bin", filler);
    };
    InstallTranslation(full.path(), ui);
    ::DeleteFileW(L"T:\\filler.bin");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, L"安装失败");
    const auto scene = ReadBytes(full / L"Scene.pck");
    EXPECT_TRUE(scene == Bytes(Entry(PayloadId::TranslatedScene)) ||
                scene == Bytes(std::as_bytes(std::span("the game's own scene archive", 28))));
    const auto config = ReadBytes(full / L"Gameexe.dat");
    EXPECT_TRUE(config == Bytes(Entry(PayloadId::TranslatedConfig)) ||
                config == Bytes(std::as_bytes(std::span("the game's own configuration", 28))));
    for (const auto& [name, state] : Snapshot(full.path()))
        EXPECT_EQ(name.find(L".tmp"), std::wstring::npos) << "temporary file left behind";
    EXPECT_FALSE(FileExists(Link()));
}

}  // namespace
}  // namespace velmora::testing
