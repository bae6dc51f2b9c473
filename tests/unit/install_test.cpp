// The install procedure run in-process against real temporary game folders.
#include "installer/install.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/owners.h"
#include "base/win_error.h"
#include "installer/archive_listing.h"
#include "installer/folder_lock.h"
#include "installer/held_file.h"
#include "installer/procedure_texts.h"
#include "installer/temp_file.h"
#include "installer/texts.h"
#include "installer/uninstall.h"
#include "payload/catalogue.h"
#include "played_system.h"
#include "procedure_fixture.h"
#include "tests/support/files.h"
#include "tests/support/game_folder.h"
#include "tests/support/pictures.h"
#include "tests/support/text.h"
#include "tests/support/wine_side.h"
#include "tests/unit/own_files.h"
#include "zip_fixture.h"

namespace velmora::testing {
namespace {

using support::Attributes;
using support::BriefHold;
using support::Crc32;
using support::EmptyFolder;
using support::FileExists;
using support::FileState;
using support::FolderExists;
using support::GameFolder;
using support::MakeUnixLink;
using support::MakeUnreadable;
using support::ReadBytes;
using support::RemoveUnixName;
using support::SetUnixMode;
using support::Snapshot;
using support::TextBytes;
using support::Utf8;
using support::WriteBytes;
using support::WriteText;
using ::testing::HasSubstr;
using ::testing::Not;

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

// Makes folders below `base` until the path is exactly `length` characters long.
std::wstring FolderOfLength(const std::wstring& base, size_t length) {
    ::CreateDirectoryW(base.c_str(), nullptr);
    std::wstring path = base;
    while (path.size() < length) {
        const size_t part = std::min<size_t>(length - path.size() - 1, 60);
        path += L"\\" + std::wstring(std::max<size_t>(part, 1), L'v');
        ::CreateDirectoryW(path.c_str(), nullptr);
    }
    return path;
}

class InstallTest : public ProcedureTest {
   public:
    std::vector<ArchiveMember> Pictures() const { return *ListArchive(Entry(PayloadId::PictureArchive)); }

    void ExpectInstalled(const std::wstring& runDirectory) {
        const std::wstring root = runDirectory + L"\\";
        for (auto [id, name] : {std::pair{PayloadId::TranslatedExecutable, L"mirelo_chs.exe"},
                                {PayloadId::TranslatedScene, L"Scene.pck"},
                                {PayloadId::SupportLibrary, L"SiglusUniversalPatch.dll"},
                                {PayloadId::TranslatedConfig, L"Gameexe.dat"},
                                {PayloadId::SupportSettings, L"SiglusEnginePatch.ini"}}) {
            EXPECT_EQ(ReadBytes(root + name), Bytes(Entry(id))) << name;
        }
        EXPECT_FALSE(FileExists(root + L"data.bin"));
        EXPECT_FALSE(FileExists(root + L"data2.bin"));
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
        EXPECT_EQ(Snapshot(game.Path()), before);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, L"安装失败");
        EXPECT_EQ(ui.messages[0].icon, static_cast<UINT>(MB_ICONERROR));
        EXPECT_THAT(ui.messages[0].text, HasSubstr(named)) << "the message names the file";
        EXPECT_FALSE(FileExists(Link()));
    }

    // The folder as it was before a case held one of its files open (then it cannot be read).
    std::optional<std::map<std::wstring, FileState>> beforeHolding;
};

// Folder states the install must end the same way from.
struct StartingState {
    const char* name;
    std::function<void(const GameFolder&)> prepare;
};

class InstallFromState : public InstallTest, public ::testing::WithParamInterface<StartingState> {};

TEST_P(InstallFromState, WritesTheTranslationAndTheShortcut) {
    GetParam().prepare(game);
    InstallTranslation(game.Path(), ui.desktop, ui);
    ExpectInstalled(game.Path());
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
    // reg.ini is only deleted, so its read-only attribute is no reason to refuse; data2.bin is
    // the program's own picture archive, left by an uninstall that was stopped.
    {"ReadOnlyRegistrationAndAStoppedUninstallsArchive",
     [](const GameFolder& g) {
         WriteText(g / L"reg.ini", "[reg]");
         ::SetFileAttributesW((g / L"reg.ini").c_str(), FILE_ATTRIBUTE_READONLY);
         WriteText(g / L"data2.bin", "the picture archive of a stopped uninstall");
         ::SetFileAttributesW((g / L"data2.bin").c_str(), FILE_ATTRIBUTE_READONLY);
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
    InstallTranslation(game.Path(), ui.desktop, ui);
    ExpectInstalled(game.Path());
    EXPECT_EQ(ReadBytes(game / L"g00\\foreign.g00"), TextBytes("not one of ours"));
}

TEST_F(InstallTest, PicturesCarryTheirStoredTimeTakenAsUtc) {
    InstallTranslation(game.Path(), ui.desktop, ui);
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
    InstallTranslation(game.Path(), ui.desktop, ui);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(FileExists(game / L"data.bin"));
    EXPECT_TRUE(FileExists(Link()));
}

// What stands in the way of an install, found before any change: the folder stays as it was
// and the one message names the file.
struct Obstruction {
    const char* name;
    // Puts the obstacle in place; returns the path the message must name. `held` keeps a file
    // open for the run.
    std::function<std::wstring(InstallTest&, UniqueFile& held)> prepare;
    const wchar_t* said;  // a phrase of the message
};
void PrintTo(const Obstruction& c, std::ostream* out) { *out << c.name; }

class InstallRefused : public InstallTest, public ::testing::WithParamInterface<Obstruction> {
   protected:
    ShortHeldFileWait shortWait;  // its files stay held past the wait
};

TEST_P(InstallRefused, BeforeAnyChange) {
    WriteText(game / L"reg.ini", "[reg]");
    UniqueFile held;
    const std::wstring named = GetParam().prepare(*this, held);
    const auto before = beforeHolding ? *beforeHolding : Snapshot(game.Path());
    InstallTranslation(game.Path(), ui.desktop, ui);
    held.Reset();
    ExpectRefused(named, before);
    EXPECT_THAT(ui.messages[0].text, HasSubstr(GetParam().said));
}

const Obstruction kObstructions[] = {
    {"ReadOnlySceneArchive",
     [](InstallTest& t, UniqueFile&) {
         ::SetFileAttributesW((t.game / L"Scene.pck").c_str(), FILE_ATTRIBUTE_READONLY);
         return t.game / L"Scene.pck";
     },
     L"只读"},
    {"ConfigurationHeldOpen",
     [](InstallTest& t, UniqueFile& held) {
         t.beforeHolding = Snapshot(t.game.Path());
         held.Reset(::CreateFileW((t.game / L"Gameexe.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  0, nullptr));
         return t.game / L"Gameexe.dat";
     },
     L"关闭游戏"},
    {"FileWhereThePictureFolderMustBe",
     [](InstallTest& t, UniqueFile&) {
         WriteText(t.game / L"g00", "a file, not the picture folder");
         return t.game / L"g00";
     },
     L"该位置是一个文件"},
    // The shortcut is saved by way of a temporary file beside it: that name counts too.
    {"DesktopWhoseShortcutPathIsTooLong",
     [](InstallTest& t, UniqueFile&) {
         t.ui.desktop = FolderOfLength(t.desktopRoot / L"long", 259 - kTemporaryNameLength) + L"\\";
         return t.ui.desktop + L"~velmora-";
     },
     L"桌面文件夹的路径太长"},
};
INSTANTIATE_TEST_SUITE_P(Obstacles, InstallRefused, ::testing::ValuesIn(kObstructions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallTest, AFailureHalfWayIsReportedAndEveryFileIsWhole) {
    ShortHeldFileWait shortWait;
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
    EXPECT_EQ(InstallTranslation(game.Path(), ui.desktop, ui), Outcome::Stopped);
    ASSERT_TRUE(taken);
    taken.Reset();
    EXPECT_EQ(ReadBytes(game / L"Scene.pck"), Bytes(Entry(PayloadId::TranslatedScene)));
    EXPECT_EQ(ReadBytes(game / L"SiglusUniversalPatch.dll"), TextBytes("old library"));
    EXPECT_EQ(ReadBytes(game / L"Gameexe.dat"), OwnConfig());
    EXPECT_FALSE(FileExists(game / L"data.bin"));
    EXPECT_FALSE(FileExists(Link()));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, L"安装失败");
    EXPECT_THAT(ui.messages[0].text, HasSubstr(game / L"SiglusUniversalPatch.dll"));
    EXPECT_THAT(ui.messages[0].text, HasSubstr(L"再次点击“安装汉化”")) << "points the way on";
    EXPECT_THAT(ui.messages[0].text, HasSubstr(L"Scene.pck 是汉化版本，Gameexe.dat 是游戏原有的"))
        << "says which files the folder holds";
    for (const auto& [name, state] : Snapshot(game.Path()))
        EXPECT_THAT(name, Not(HasSubstr(L".tmp"))) << "temporary file left behind";
}

// A stop tells what the step was doing and what had been changed by then, and sends the player
// to the same button again, never to the uninstall: it would write the translated pictures over
// the player's own.
struct StopCase {
    const char* name;
    std::function<void(InstallTest&, UniqueFile& held)> arrange;  // sets the fault up, through the fake
    const wchar_t* stoppedAt;                                     // the file named
    std::vector<const wchar_t*> said, notSaid;
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class InstallStopped : public InstallTest, public ::testing::WithParamInterface<StopCase> {
   protected:
    ShortHeldFileWait shortWait;  // its files stay held past the wait
};

TEST_P(InstallStopped, SaysWhatWasChangedAndOnlyTrueAdvice) {
    WriteText(game / L"reg.ini", "[reg]");
    UniqueFile held;
    GetParam().arrange(*this, held);
    EXPECT_EQ(InstallTranslation(game.Path(), ui.desktop, ui), Outcome::Stopped);
    held.Reset();
    EXPECT_EQ(ReadBytes(game / L"Scene.pck"), OwnScene());
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::wstring& text = ui.messages[0].text;
    EXPECT_EQ(ui.messages[0].caption, L"安装失败");
    EXPECT_THAT(text, HasSubstr(game / GetParam().stoppedAt));
    for (const wchar_t* phrase : GetParam().said) EXPECT_THAT(text, HasSubstr(phrase));
    for (const wchar_t* phrase : GetParam().notSaid) EXPECT_THAT(text, Not(HasSubstr(phrase)));
}

const StopCase kStopCases[] = {
    {"SceneArchiveMadeReadOnlyInThePause",
     [](InstallTest& t, UniqueFile&) {
         t.ui.onPause = [&t](int) {
             ::SetFileAttributesW((t.game / L"Scene.pck").c_str(), FILE_ATTRIBUTE_READONLY);
         };
     },
     L"Scene.pck",
     // Only the launcher is written, yet by it the uninstall would run: the note on what it
     // writes is there, as in every stop that leaves the game's own pictures in g00.
     {L"写入以下文件时出错", L"删除了 reg.ini", L"写入了 mirelo_chs.exe",
      L"Scene.pck 和 Gameexe.dat 是游戏原有的", L"再次点击“安装汉化”",
      L"（“卸载汉化”会写回游戏原有的 Scene.pck 和 Gameexe.dat，并在 g00 中写入汉化的图片。）"},
     {L"data.bin"}},
    {"StoppedUninstallsArchiveHeldAtItsDelete",
     [](InstallTest& t, UniqueFile& held) {
         WriteText(t.game / L"data2.bin", "the picture archive of a stopped uninstall");
         t.ui.onProgress = [&t, &held](const std::wstring& status) {
             if (status == L"正在删除 data2.bin…")
                 held.Reset(::CreateFileW((t.game / L"data2.bin").c_str(), GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
         };
     },
     L"data2.bin",
     {L"删除以下文件时出错", L"删除了 reg.ini", L"再次点击“安装汉化”"},
     {L"写入", L"卸载汉化"}},
};
INSTANTIATE_TEST_SUITE_P(Faults, InstallStopped, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder in the last picture's place once the unpack has begun: the unpack stops there, and
// the message counts the pictures already in place among the changes.
TEST_F(InstallTest, PicturesInPlaceBeforeAStoppedUnpackAreToldOfAsChanged) {
    ShortHeldFileWait shortWait;
    const std::wstring last = game / L"g00\\_mire_eyecatch.g00";
    ui.onProgress = [&](const std::wstring& status) {
        if (status.starts_with(L"正在解压图片 1/")) ::CreateDirectoryW(last.c_str(), nullptr);
    };
    EXPECT_EQ(InstallTranslation(game.Path(), ui.desktop, ui), Outcome::Stopped);
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::wstring& text = ui.messages[0].text;
    EXPECT_THAT(text, HasSubstr(L"解压图片时出错"));
    EXPECT_THAT(text, HasSubstr(last));
    EXPECT_THAT(text, HasSubstr(L"g00 中的图片"));
    EXPECT_TRUE(FileExists(game / L"g00\\CG_MY09_EX.g00"));
}

// What the check after writing finds when a written file is taken away, changed, held or closed
// to the user once the check starts: the message names the file and the real Windows reason, and
// only a file that is not there is called vanished.
struct ReadBackFault {
    const char* name;
    const wchar_t* file;  // in the game folder
    // Done to the file as the check starts; false when it cannot be done here (then skipped).
    std::function<bool(const std::wstring& path, std::optional<BriefHold>& hold)> act;
    DWORD reason;
    const wchar_t* says;
    bool blamesSecuritySoftware;
    // The program's own five-second wait rather than the tests' short one: the one case in-process
    // that reads the wait's wording as the player does.
    bool realWait = false;
};

const ReadBackFault kReadBackFaults[] = {
    {"Deleted", L"SiglusUniversalPatch.dll",
     [](const std::wstring& path, auto&) { return ::DeleteFileW(path.c_str()) != 0; }, ERROR_FILE_NOT_FOUND,
     L"已不见了", true},
    {"Altered", L"mirelo_chs.exe",
     [](const std::wstring& path, auto&) {
         WriteText(path, "MZ altered");
         return true;
     },
     ERROR_FILE_CORRUPT, L"已被改动", true},
    {"MadeUnreadable", L"Gameexe.dat", [](const std::wstring& path, auto&) { return MakeUnreadable(path); },
     ERROR_ACCESS_DENIED, L"无法读取文件", false},
    {"HeldPastTheWait", L"Scene.pck",
     [](const std::wstring& path, std::optional<BriefHold>& hold) {
         hold.emplace(path, 4 * kHeldFileWaitLimit, 0);  // let go once the test is done
         return hold->held();
     },
     ERROR_SHARING_VIOLATION, L"等待 5 秒后仍未释放", false, true},
};

class ReadBackFaultTest : public InstallTest, public ::testing::WithParamInterface<ReadBackFault> {};

TEST_P(ReadBackFaultTest, IsReportedWithItsRealReasonInsteadOfSuccess) {
    const ReadBackFault& c = GetParam();
    std::optional<ShortHeldFileWait> shortWait;
    if (!c.realWait) shortWait.emplace();
    const std::wstring path = game / c.file;
    std::optional<BriefHold> hold;
    std::optional<bool> done;
    ui.onProgress = [&](const std::wstring& status) {
        if (status == L"正在检查写入的文件…" && !done) done = c.act(path, hold);
    };
    EXPECT_EQ(InstallTranslation(game.Path(), ui.desktop, ui), Outcome::Stopped);
    ASSERT_TRUE(done.has_value());
    if (!*done) GTEST_SKIP() << "cannot be done here (Wine run as root?)";
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::wstring& text = ui.messages[0].text;
    EXPECT_EQ(ui.messages[0].caption, L"安装失败");
    EXPECT_THAT(text, HasSubstr(path));
    EXPECT_THAT(text, HasSubstr(L"原因：" + text::WindowsReason(c.reason)));
    EXPECT_THAT(text, HasSubstr(c.says));
    if (c.blamesSecuritySoftware)
        EXPECT_THAT(text, HasSubstr(L"杀毒软件"));
    else
        EXPECT_THAT(text, Not(HasSubstr(L"杀毒软件")));
    if (c.reason != ERROR_FILE_NOT_FOUND && c.reason != ERROR_PATH_NOT_FOUND) {
        EXPECT_THAT(text, Not(HasSubstr(L"已不见了"))) << "called vanished while it is there";
    }
    EXPECT_FALSE(FileExists(Link()));
}
INSTANTIATE_TEST_SUITE_P(Faults, ReadBackFaultTest, ::testing::ValuesIn(kReadBackFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallTest, AtTheRootOfADrive) {
    // Q: is a plain folder of the test environment, mapped as a drive.
    if (!FolderExists(L"Q:\\")) GTEST_SKIP() << "no drive Q:";
    EmptyFolder(L"Q:");
    WriteText(L"Q:\\Scene.pck", "scene");
    InstallTranslation(L"Q:", ui.desktop, ui);
    ExpectInstalled(L"Q:");
    EmptyFolder(L"Q:");
}

TEST_F(InstallTest, FolderClosedToTheUserOffersARestartAsAdministrator) {
    // Z:\usr belongs to root; the tests run Wine as an ordinary user. Played as Windows, where
    // such rights open the folder.
    const PlayedSystem windows(PlainWindows());
    for (bool yes : {false, true}) {
        FakeUi asked;
        asked.answerYes = yes;
        asked.desktop = ui.desktop;
        EXPECT_EQ(InstallTranslation(L"Z:\\usr", asked.desktop, asked),
                  yes ? Outcome::HandedOver : Outcome::Refused);
        ASSERT_EQ(asked.questions.size(), 1u);
        EXPECT_EQ(asked.questions[0].caption, L"需要管理员权限");
        const bool restarted =
            std::find(asked.events.begin(), asked.events.end(), L"restart:install") != asked.events.end();
        const bool closed =
            std::find(asked.events.begin(), asked.events.end(), L"close") != asked.events.end();
        EXPECT_EQ(restarted, yes);
        EXPECT_EQ(closed, yes);
        // This copy waits for the restarted one, which here did not install: no shortcut.
        EXPECT_EQ(std::count(asked.events.begin(), asked.events.end(), L"wait for the restarted copy"),
                  yes ? 1 : 0);
        EXPECT_EQ(asked.messages.size(), yes ? 0u : 1u);
        EXPECT_FALSE(FileExists(L"Z:\\usr\\data.bin"));
        EXPECT_FALSE(FileExists(asked.desktop + L"Velmora.lnk"));
    }
}

// Under Wine administrator rights change nothing (a copy with them meets the same Unix rights),
// so a game folder closed to the user is never answered with a restart: the box names the folder
// and what opens it there, the Linux file manager or chmod with its Unix path.
TEST_F(InstallTest, FolderClosedToTheUserUnderWineIsNamedWithChmodNotElevated) {
    if (!RunningSystem().wine) GTEST_SKIP() << "not under Wine";
    for (const bool elevated : {false, true}) {
        FakeUi asked;
        asked.answerYes = true;
        asked.elevated = elevated;
        asked.desktop = ui.desktop;
        EXPECT_EQ(InstallTranslation(L"Z:\\usr", asked.desktop, asked), Outcome::Refused);
        EXPECT_TRUE(asked.questions.empty()) << Utf8(asked.questions[0].text);
        EXPECT_EQ(std::count(asked.events.begin(), asked.events.end(), L"restart:install"), 0);
        ASSERT_EQ(asked.messages.size(), 1u);
        const std::wstring& text = asked.messages[0].text;
        EXPECT_THAT(text, HasSubstr(L"没有在游戏目录中写入文件的权限：\r\nZ:\\usr\r\n"));
        EXPECT_THAT(text, HasSubstr(L"Linux 的文件管理器"));
        EXPECT_THAT(text, HasSubstr(L"\r\nchmod u+w '/usr'\r\n"));
        for (const wchar_t* windowsOnly : {L"管理员", L"“安全”"})
            EXPECT_THAT(text, Not(HasSubstr(windowsOnly)));
        EXPECT_FALSE(FileExists(L"Z:\\usr\\data.bin"));
    }
}

// g00 refuses the user while the game folder takes the user's files (another user may have made
// it): no administrator rights are offered, and the box names g00 and how to change its rights:
// on Windows on its 安全 page, under Wine with the Linux file manager or chmod and g00's Unix path.
TEST_F(InstallTest, PictureFolderClosedInAWritableGameFolderIsNamedNotElevated) {
    if (!RunningSystem().wine) GTEST_SKIP() << "the folder's Unix mode cannot be set here";
    const std::wstring pictures = game / L"g00";
    const std::wstring unixPictures = RunningSystem().UnixPathOf(pictures);
    ASSERT_TRUE(::CreateDirectoryW(pictures.c_str(), nullptr));
    const struct {
        const char* played;
        HostSystem system;
        const wchar_t* advice;
    } systems[] = {
        {"Windows", PlainWindows(), L"请在该文件夹的“属性”→“安全”中允许当前用户修改它"},
        {"Wine", RunningSystem(), L"\r\nchmod u+w '"},
    };
    for (const auto& played : systems) {
        SCOPED_TRACE(played.played);
        const PlayedSystem system(played.system);
        if (!SetUnixMode(pictures, L"555")) GTEST_SKIP() << "the folder's Unix mode cannot be set here";
        const auto before = Snapshot(game.Path());
        FakeUi player;
        player.desktop = ui.desktop;
        player.answerYes = true;
        const Outcome outcome = InstallTranslation(game.Path(), player.desktop, player);
        const auto after = Snapshot(game.Path());
        SetUnixMode(pictures, L"755");
        if (outcome == Outcome::Done) GTEST_SKIP() << "the folder refuses nothing here (Wine run as root?)";
        EXPECT_EQ(outcome, Outcome::Refused);
        EXPECT_TRUE(player.questions.empty())
            << "administrator rights offered for a folder in the user's folder";
        EXPECT_EQ(after, before);
        ASSERT_EQ(player.messages.size(), 1u);
        const std::wstring& text = player.messages[0].text;
        EXPECT_THAT(text, HasSubstr(L"没有在该文件夹中写入文件的权限：\r\n" + pictures + L"\r\n"));
        EXPECT_THAT(text, HasSubstr(played.advice));
        if (played.system.wine) {
            EXPECT_THAT(text, HasSubstr(L"chmod u+w '" + unixPictures + L"'"));
            EXPECT_THAT(text, Not(HasSubstr(L"“安全”")));
        }
    }
}

// A desktop that takes no new file (read-only) is found before any change: the shortcut is part
// of the install the player was promised. The box names the desktop; nothing in the game folder
// changed. Without a shortcut (/noshortcut, and so the copy with administrator rights) the desktop
// is not looked at.
TEST_F(InstallTest, ReadOnlyDesktopIsRefusedBeforeAnyChange) {
    const std::wstring desktop = ui.desktop.substr(0, ui.desktop.size() - 1);
    if (!SetUnixMode(desktop, L"555")) GTEST_SKIP() << "the folder's Unix mode cannot be set here";
    const std::wstring probe = ui.desktop + L"probe.txt";
    if (UniqueFile(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_FLAG_DELETE_ON_CLOSE, nullptr))) {
        SetUnixMode(desktop, L"755");
        GTEST_SKIP() << "the folder refuses nothing here (Wine run as root?)";
    }
    WriteText(game / L"reg.ini", "[reg]");
    const auto before = Snapshot(game.Path());
    ui.answerYes = true;
    const Outcome outcome = InstallTranslation(game.Path(), ui.desktop, ui);
    const auto after = Snapshot(game.Path());
    FakeUi withoutShortcut;
    const Outcome noShortcut = InstallTranslation(game.Path(), L"", withoutShortcut);
    SetUnixMode(desktop, L"755");
    EXPECT_EQ(outcome, Outcome::Refused);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(ui.questions.empty());
    ASSERT_EQ(ui.messages.size(), 1u) << Utf8(ui.messages.back().text);
    EXPECT_EQ(ui.messages[0].caption, L"安装失败");
    const std::wstring& text = ui.messages[0].text;
    EXPECT_THAT(text, HasSubstr(L"无法在放置快捷方式的文件夹中写入文件：\r\n" + desktop + L"\r\n"));
    EXPECT_THAT(text, HasSubstr(L"原因：" + text::WindowsReason(ERROR_ACCESS_DENIED)));
    EXPECT_THAT(text, HasSubstr(L"/noshortcut"));
    EXPECT_THAT(text, HasSubstr(L"游戏目录中的文件都没有改动。"));
    EXPECT_FALSE(FileExists(Link()));
    EXPECT_EQ(noShortcut, Outcome::Done) << Utf8(withoutShortcut.messages.back().text);
}

// A game folder the user may not write: the copy with administrator rights gets no desktop and
// saves no shortcut; this copy waits for it and saves the shortcut itself, as the player, once
// that copy has installed (and none when it has not).
TEST_F(InstallTest, CopyWithRightsInstallsWithoutADesktopAndThisCopySavesTheShortcut) {
    const PlayedSystem windows(PlainWindows());  // where those rights open the folder
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "the restarted copy installed" : "the restarted copy was refused");
        GameFolder parent;
        const std::wstring closed = parent / L"Program Files";
        ASSERT_TRUE(::CreateDirectoryW(closed.c_str(), nullptr));
        PutTheGamesOwnFiles(closed);
        if (!SetUnixMode(closed, L"555")) GTEST_SKIP() << "the folder's Unix mode cannot be set here";
        FakeUi player;
        player.desktop = ui.desktop;
        player.answerYes = true;
        std::optional<bool> shortcutBefore;
        FakeUi administrator;
        player.restartedCopy = [&] {
            // The restarted copy, as its command line (its restartArguments) makes it: no desktop.
            if (!installed) return false;
            EXPECT_TRUE(SetUnixMode(closed, L"755"));
            administrator.elevated = true;
            const Outcome outcome = InstallTranslation(closed, L"", administrator);
            shortcutBefore = FileExists(player.desktop + L"Velmora.lnk");
            return outcome == Outcome::Done;
        };
        const Outcome outcome = InstallTranslation(closed, player.desktop, player);
        SetUnixMode(closed, L"755");
        if (player.questions.empty()) GTEST_SKIP() << "the folder refuses nothing here (Wine run as root?)";
        EXPECT_EQ(outcome, Outcome::HandedOver);
        EXPECT_EQ(player.questions[0].caption, L"需要管理员权限");
        EXPECT_THAT(player.questions[0].text, HasSubstr(closed));
        EXPECT_TRUE(player.messages.empty()) << Utf8(player.messages[0].text);
        if (!installed) {
            EXPECT_FALSE(FileExists(player.desktop + L"Velmora.lnk"));
            continue;
        }
        ASSERT_EQ(administrator.messages.size(), 1u);
        EXPECT_EQ(administrator.messages[0].caption, L"成功啦");
        EXPECT_EQ(shortcutBefore, false) << "the copy with administrator rights saved a shortcut";
        const auto link = ReadShortcut(player.desktop + L"Velmora.lnk");
        ASSERT_TRUE(link.has_value()) << "this copy saved no shortcut";
        EXPECT_EQ(link->target, closed + L"\\mirelo_chs.exe");
        ::DeleteFileW((player.desktop + L"Velmora.lnk").c_str());
    }
}

// An instance that already has administrator rights has nothing better to offer: it says why.
TEST_F(InstallTest, ElevatedInstanceReportsTheRefusalWithTheWindowsReason) {
    const PlayedSystem windows(PlainWindows());
    FakeUi elevated;
    elevated.elevated = true;
    elevated.answerYes = true;
    EXPECT_EQ(InstallTranslation(L"Z:\\usr", elevated.desktop, elevated), Outcome::Refused);
    EXPECT_TRUE(elevated.questions.empty());
    EXPECT_EQ(std::count(elevated.events.begin(), elevated.events.end(), L"restart:install"), 0);
    ASSERT_EQ(elevated.messages.size(), 1u);
    EXPECT_EQ(elevated.messages[0].caption, L"安装失败");
    EXPECT_THAT(elevated.messages[0].text, HasSubstr(L"Z:\\usr"));
    EXPECT_THAT(elevated.messages[0].text, HasSubstr(text::WindowsReason(ERROR_ACCESS_DENIED)));
    EXPECT_THAT(elevated.messages[0].text, Not(HasSubstr(L"以管理员身份运行")));
    EXPECT_FALSE(FileExists(L"Z:\\usr\\data.bin"));
}

TEST_F(InstallTest, TooLittleRoomStopsBeforeAnyChange) {
    ULARGE_INTEGER total{};
    if (!::GetDiskFreeSpaceExW(L"S:\\", nullptr, &total, nullptr) || total.QuadPart > (8u << 20))
        GTEST_SKIP() << "no small RAM disk as S: (the tests run as root only)";
    GameFolder small(L"S:", L"game");
    WriteText(small / L"Scene.pck", "scene");
    const auto before = Snapshot(small.Path());
    InstallTranslation(small.Path(), ui.desktop, ui);
    EXPECT_EQ(Snapshot(small.Path()), before);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_THAT(ui.messages[0].text, HasSubstr(L"磁盘空间不足"));
}

TEST_F(InstallTest, DiskFillingUpHalfWayLeavesEveryFileOldOrNewAndWhole) {
    ULARGE_INTEGER free{}, total{};
    if (!::GetDiskFreeSpaceExW(L"T:\\", &free, &total, nullptr) || total.QuadPart > (64u << 20))
        GTEST_SKIP() << "no RAM disk as T: (the tests run as root only)";
    GameFolder full(L"T:", L"game");
    PutTheGamesOwnFiles(full.Path());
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
    InstallTranslation(full.Path(), ui.desktop, ui);
    ::DeleteFileW(L"T:\\filler.bin");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, L"安装失败");
    const auto scene = ReadBytes(full / L"Scene.pck");
    EXPECT_TRUE(scene == Bytes(Entry(PayloadId::TranslatedScene)) || scene == OwnScene());
    const auto config = ReadBytes(full / L"Gameexe.dat");
    EXPECT_TRUE(config == Bytes(Entry(PayloadId::TranslatedConfig)) || config == OwnConfig());
    for (const auto& [name, state] : Snapshot(full.Path()))
        EXPECT_THAT(name, Not(HasSubstr(L".tmp"))) << "temporary file left behind";
    EXPECT_FALSE(FileExists(Link()));
}

TEST_F(InstallTest, GameFolderPathTooLongStopsBeforeAnyChangeAndOneShorterInstalls) {
    // A folder whose longest planned path is past 259 characters is refused; the message names
    // that path and its length, and a folder as much shorter as that path was too long installs.
    const std::wstring deep = FolderOfLength(game.Path(), 240);
    WriteBytes(deep + L"\\Scene.pck", OwnScene());
    const auto before = Snapshot(game.Path());
    InstallTranslation(deep, ui.desktop, ui);
    EXPECT_EQ(Snapshot(game.Path()), before);
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::wstring& text = ui.messages[0].text;
    EXPECT_THAT(text, HasSubstr(L"路径太长"));
    ASSERT_THAT(text, HasSubstr(deep + L"\\")) << "names a path in the game folder";
    const size_t start = text.find(deep + L"\\");
    const std::wstring longest = text.substr(start, text.find(L"\r\n", start) - start);
    ASSERT_GT(longest.size(), 259u);
    EXPECT_THAT(text, HasSubstr(std::to_wstring(longest.size()) + L" 个字符"));

    const std::wstring fits = FolderOfLength(game / L"fits", 240 - (longest.size() - 259));
    PutTheGamesOwnFiles(fits);
    FakeUi fitting;
    fitting.desktop = ui.desktop;
    InstallTranslation(fits, fitting.desktop, fitting);
    ASSERT_EQ(fitting.messages.size(), 1u);
    EXPECT_EQ(fitting.messages[0].caption, L"成功啦") << Utf8(fitting.messages[0].text);
    for (const auto& [name, state] : Snapshot(fits)) EXPECT_LE(fits.size() + 1 + name.size(), 259u);
}

TEST_F(InstallTest, DesktopAtTheLongestUsablePathGetsItsShortcut) {
    // The shortcut's temporary file is the longest path on the desktop: exactly 259 characters.
    ui.desktop = FolderOfLength(desktopRoot / L"long", 258 - kTemporaryNameLength) + L"\\";
    InstallTranslation(game.Path(), ui.desktop, ui);
    ExpectInstalled(game.Path());
    EXPECT_EQ(Snapshot(ui.desktop).size(), 1u) << "only the shortcut is left on the desktop";
}

// The archive copy a procedure writes (data.bin, data2.bin) is replaced during its pause by
// another archive: one picture's name with other bytes, a file of another name, a damaged one.
// What is unpacked is what was checked: the embedded pictures, byte for byte, and nothing else.
TEST_F(InstallTest, AnArchiveCopyReplacedDuringThePauseChangesNothingThatIsUnpacked) {
    const auto pictures = Pictures();
    const std::string firstName(pictures.front().name.begin(), pictures.front().name.end());
    const std::string foreign =
        velmora::testing::BuildZip({{.name = firstName, .data = "someone else's picture"},
                                    {.name = "startup.bat", .data = "echo someone else's"}});
    const struct {
        const char* label;
        bool uninstall;
        const wchar_t* copy;
    } cases[] = {{"install", false, L"data.bin"}, {"uninstall", true, L"data2.bin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameFolder folder;
        PutTheGamesOwnFiles(folder.Path());
        FakeUi player;
        player.desktop = ui.desktop;
        if (c.uninstall) ASSERT_EQ(InstallTranslation(folder.Path(), player.desktop, player), Outcome::Done);
        bool swapped = false;
        player.onPause = [&](int) {
            if (std::exchange(swapped, true)) return;
            WriteBytes(folder / c.copy, std::as_bytes(std::span(foreign)));
        };
        const Outcome outcome = c.uninstall ? UninstallTranslation(folder.Path(), player)
                                            : InstallTranslation(folder.Path(), player.desktop, player);
        ASSERT_TRUE(swapped);
        EXPECT_EQ(outcome, Outcome::Done) << Utf8(player.messages.back().text);
        EXPECT_FALSE(FileExists(folder / L"g00\\startup.bat"));
        const auto g00 = Snapshot(folder / L"g00");
        EXPECT_EQ(g00.size(), pictures.size());
        for (const auto& p : pictures) {
            const auto found = g00.find(p.name);
            ASSERT_NE(found, g00.end()) << Utf8(p.name);
            EXPECT_EQ(found->second.bytes.size(), p.uncompressedSize) << Utf8(p.name);
            EXPECT_EQ(velmora::support::Crc32(found->second.bytes), p.crc32) << Utf8(p.name);
        }
    }
}

TEST_F(InstallTest, RemovesItsOwnLeftoversAndKeepsFilesOfSimilarNames) {
    ::CreateDirectoryW((game / L"g00").c_str(), nullptr);
    const wchar_t* ours[] = {L"~velmora-0123abcd.tmp", L"g00\\~velmora-ffff0000.tmp",
                             L"g00\\~VELMORA-9A8B7C6D.TMP"};
    const wchar_t* theirs[] = {L"~velmora-notes.tmp",          L"velmora-0123abcd.tmp",
                               L"~velmora-0123abcd.tmp.bak",   L"~velmora-0123abc.tmp",
                               L"g00\\~velmora-0123abcdx.tmp", L"g00\\keep~velmora-00000000.tmp"};
    for (const wchar_t* name : ours) WriteText(game / name, "left by a killed run");
    ::SetFileAttributesW((game / ours[1]).c_str(), FILE_ATTRIBUTE_READONLY);
    for (const wchar_t* name : theirs) WriteText(game / name, "the player's");
    // Nothing on the desktop is swept, not even a name of the program's own pattern: a folder
    // named with /desktop may hold anybody's files and links.
    WriteText(ui.desktop + L"~velmora-5e5e5e5e.tmp", "somebody's");
    WriteText(ui.desktop + L"~velmora-notes.tmp", "the player's");
    InstallTranslation(game.Path(), ui.desktop, ui);
    EXPECT_TRUE(FileExists(ui.desktop + L"~velmora-5e5e5e5e.tmp"));
    EXPECT_TRUE(FileExists(ui.desktop + L"~velmora-notes.tmp"));
    for (const wchar_t* name : ours) EXPECT_FALSE(FileExists(game / name)) << "left over: " << name;
    for (const wchar_t* name : theirs) EXPECT_TRUE(FileExists(game / name)) << "removed: " << name;
    ExpectInstalled(game.Path());
}

TEST_F(InstallTest, SecondCopyInTheSameFolderChangesNothing) {
    // While the install pauses, a second copy is started in the same folder, spelt in capitals.
    std::wstring upper = game.Path();
    ::CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    FakeUi second;
    second.desktop = ui.desktop;
    bool same = false;
    ui.onPause = [&](int) {
        const auto before = Snapshot(game.Path());
        InstallTranslation(upper, second.desktop, second);
        same = Snapshot(game.Path()) == before;
    };
    InstallTranslation(game.Path(), ui.desktop, ui);
    EXPECT_TRUE(same) << "the second copy changed the folder";
    ASSERT_EQ(second.messages.size(), 1u);
    EXPECT_EQ(second.messages[0].text, text::AnotherCopyAtWorkMessage());
    EXPECT_EQ(second.messages[0].caption, L"安装失败");
    ExpectInstalled(game.Path());
    // Once the first has ended, the folder is free again.
    FakeUi third;
    third.desktop = ui.desktop;
    InstallTranslation(upper, third.desktop, third);
    ASSERT_EQ(third.messages.size(), 1u);
    EXPECT_EQ(third.messages[0].caption, L"成功啦");
}

// A log-off waits while the install changes the game folder (from before the check) and while
// it saves the shortcut, never while a box waits for OK.
TEST_F(InstallTest, HoldsOffShutdownWhileItChangesFilesButNotWhileABoxWaits) {
    InstallTranslation(game.Path(), ui.desktop, ui);
    const auto& e = ui.events;
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.front(), L"block:正在安装汉化，请稍候…");
    EXPECT_EQ(e.back(), L"allow") << "released after the shortcut";
    bool blocked = false;
    for (const std::wstring& event : e) {
        if (event.starts_with(L"block:")) blocked = true;
        if (event == L"allow") blocked = false;
        if (event.starts_with(L"message:")) EXPECT_FALSE(blocked) << "held off under the box " << Utf8(event);
    }
    EXPECT_EQ(std::count(e.begin(), e.end(), L"allow"), 2) << "the changes, then the shortcut";
}

// A link planted at Velmora.lnk on the desktop (a folder named with /desktop that another user
// may write): one that leads nowhere, and one that leads to somebody's file. Nothing is written
// through it: no file is made where it leads, that file keeps its bytes, the link stays as it
// was, and the box names it; the install itself is done.
TEST_F(InstallTest, LinkAtTheShortcutsNameIsRefusedNotFollowed) {
    GameFolder elsewhere;
    const struct {
        const char* name;
        bool targetExists;
    } cases[] = {{"a link that leads nowhere", false}, {"a link to a file elsewhere", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder folder;
        PutTheGamesOwnFiles(folder.Path());
        const std::wstring target = elsewhere / (c.targetExists ? L"notes.txt" : L"planted.lnk");
        if (c.targetExists) WriteText(target, "somebody's notes");
        ::DeleteFileW(Link().c_str());
        if (!MakeUnixLink(Link(), target)) GTEST_SKIP() << "no Unix symbolic link can be made here";
        const auto elsewhereBefore = Snapshot(elsewhere.Path());
        FakeUi player;
        player.desktop = ui.desktop;
        EXPECT_EQ(InstallTranslation(folder.Path(), player.desktop, player), Outcome::Done);
        EXPECT_EQ(Snapshot(elsewhere.Path()), elsewhereBefore) << "written through the link";
        EXPECT_EQ(FileExists(target), c.targetExists);
        ASSERT_EQ(player.messages.size(), 2u);
        EXPECT_EQ(player.messages[0].caption, L"成功啦");
        EXPECT_EQ(ReadBytes(folder / L"Scene.pck"), Bytes(Entry(PayloadId::TranslatedScene)));
        EXPECT_EQ(player.messages[1].caption, L"未能创建快捷方式");
        EXPECT_THAT(player.messages[1].text, HasSubstr(Link()));
        EXPECT_THAT(player.messages[1].text, HasSubstr(L"是一个链接"));
        EXPECT_THAT(player.messages[1].text, HasSubstr(folder / L"mirelo_chs.exe"));
        // The link is the player's to remove: it is still there, still leading where it did.
        EXPECT_EQ(FileExists(Link()), c.targetExists);
        if (c.targetExists) {
            EXPECT_EQ(ReadBytes(Link()), TextBytes("somebody's notes"));
        }
        for (const auto& [name, state] : Snapshot(ui.desktop))
            EXPECT_THAT(name, Not(HasSubstr(L".tmp"))) << "left on the desktop";
        ::DeleteFileW(Link().c_str());
        // What leads nowhere is not seen by Wine, so it is removed from the Unix side.
        if (!c.targetExists) RemoveUnixName(Link());
    }
}

// A shortcut already there from an install in another folder is replaced by one that leads to the
// folder just installed, saved straight under its name (so Wine's menu builder is told of it,
// tests/launcher), with no temporary file left beside it.
TEST_F(InstallTest, ReinstallFromAnotherFolderLeadsTheShortcutThere) {
    InstallTranslation(game.Path(), ui.desktop, ui);
    ExpectInstalled(game.Path());
    GameFolder moved;
    PutTheGamesOwnFiles(moved.Path());
    ui.messages.clear();
    InstallTranslation(moved.Path(), ui.desktop, ui);
    ExpectInstalled(moved.Path());
    EXPECT_EQ(Snapshot(ui.desktop).size(), 1u) << "only the shortcut is left on the desktop";
}

// A link that would lose characters of its target leads to the launcher by its 8.3 name, or is
// not left on the desktop and is reported.
TEST_F(InstallTest, ShortcutThatWouldLoseCharactersOfItsTargetLeadsThereAllTheSameOrIsReported) {
    // Hangul is outside the ANSI code page of every locale the tests run under: the shell may
    // save the link with "?" in their place.
    GameFolder hangul(L"", L"게임");
    WriteText(hangul / L"Scene.pck", "scene");
    InstallTranslation(hangul.Path(), ui.desktop, ui);
    ASSERT_GE(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, L"成功啦");
    const auto link = ReadShortcut(Link());
    if (link && ui.messages.size() == 1) {
        wchar_t longTarget[MAX_PATH * 2] = {};
        ASSERT_GT(::GetLongPathNameW(link->target.c_str(), longTarget, MAX_PATH * 2), 0u)
            << Utf8(link->target);
        EXPECT_EQ(::CompareStringOrdinal(longTarget, -1, (hangul / L"mirelo_chs.exe").c_str(), -1, TRUE),
                  CSTR_EQUAL)
            << "a saved link must lead to the launcher: " << Utf8(link->target);
        return;
    }
    EXPECT_FALSE(link.has_value()) << "a link that does not lead to the launcher is left on the desktop";
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].caption, L"未能创建快捷方式");
    EXPECT_THAT(ui.messages[1].text, HasSubstr(Link()));
    EXPECT_THAT(ui.messages[1].text, HasSubstr(L"原因："));
    EXPECT_THAT(ui.messages[1].text, HasSubstr(hangul / L"mirelo_chs.exe"));
}

// Run by tests/unit/another-users-file.sh, which gives the game folder's Scene.pck to root.
class AnotherUsersFile : public InstallTest {
   protected:
    static std::wstring Folder(const char* name = "game") {
        const std::string bytes = VELMORA_BUILD_DIR "/another-user/" + std::string(name);
        std::wstring unix(bytes.begin(), bytes.end());  // the build folder's path is ASCII
        std::replace(unix.begin(), unix.end(), L'/', L'\\');
        return L"Z:" + unix;
    }
};

TEST_F(AnotherUsersFile,
       DISABLED_RefusedWritingIsNamedWithHowToChangeItsRightsAndNeverOffersAdministratorRights) {
    const HostSystem found = RunningSystem();
    const std::wstring scene = Folder() + L"\\Scene.pck";
    const DWORD attributes = Attributes(scene);
    UniqueFile probe(::CreateFileW(scene.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) || probe)
        GTEST_SKIP() << "no file of another user that refuses writing at " << Utf8(scene);
    const auto before = Snapshot(Folder());
    const PlayedSystem windows(PlainWindows());  // Wine's advice: below
    // The game folder is the user's: no administrator rights are offered for a file in it (a copy
    // with them would work in a folder the user, or whoever locked the file, can change); the
    // box names the file and says how to change its rights.
    FakeUi asked;
    asked.desktop = ui.desktop;
    asked.answerYes = true;
    EXPECT_EQ(InstallTranslation(Folder(), asked.desktop, asked), Outcome::Refused);
    EXPECT_EQ(Snapshot(Folder()), before);
    EXPECT_TRUE(asked.questions.empty()) << Utf8(asked.questions[0].text);
    EXPECT_EQ(std::count(asked.events.begin(), asked.events.end(), L"restart:install"), 0);
    ASSERT_EQ(asked.messages.size(), 1u);
    {
        const std::wstring& text = asked.messages[0].text;
        EXPECT_THAT(text, HasSubstr(scene));
        EXPECT_THAT(text, HasSubstr(L"原因：" + text::WindowsReason(ERROR_ACCESS_DENIED)));
        EXPECT_THAT(text, HasSubstr(L"请在该文件的“属性”→“安全”中允许当前用户修改它"));
        EXPECT_THAT(text, Not(HasSubstr(L"管理员身份"))) << "no advice to work round it as an administrator";
        EXPECT_THAT(text, Not(HasSubstr(L"只读"))) << "not a read-only file";
    }
    // A copy that has administrator rights already is neither asked nor told to get them.
    FakeUi elevated;
    elevated.desktop = ui.desktop;
    elevated.elevated = true;
    elevated.answerYes = true;
    EXPECT_EQ(InstallTranslation(Folder(), elevated.desktop, elevated), Outcome::Refused);
    EXPECT_EQ(Snapshot(Folder()), before);
    EXPECT_TRUE(elevated.questions.empty());
    ASSERT_EQ(elevated.messages.size(), 1u);
    const std::wstring& text = elevated.messages[0].text;
    EXPECT_THAT(text, HasSubstr(scene));
    EXPECT_THAT(text, HasSubstr(L"原因：" + text::WindowsReason(ERROR_ACCESS_DENIED)));
    EXPECT_THAT(text, Not(HasSubstr(L"以管理员身份运行")));
    // Under Wine the file's rights are its Unix mode: the box gives chmod with the Unix path and
    // says that root owns it, elevated or not.
    const PlayedSystem wine(found);
    if (!found.wine) return;
    for (const bool rights : {false, true}) {
        FakeUi player;
        player.desktop = ui.desktop;
        player.elevated = rights;
        player.answerYes = true;
        EXPECT_EQ(InstallTranslation(Folder(), player.desktop, player), Outcome::Refused);
        EXPECT_TRUE(player.questions.empty());
        ASSERT_EQ(player.messages.size(), 1u);
        const std::wstring& said = player.messages[0].text;
        EXPECT_THAT(said, HasSubstr(L"chmod u+w '" + found.UnixPathOf(scene) + L"'"));
        EXPECT_THAT(said, HasSubstr(L"root"));
        EXPECT_THAT(said, Not(HasSubstr(L"管理员")));
    }
}

// Another user made the folder lock's file first: the install is never held up by it for long.
// It either takes the lock over (the file goes with it) and installs, or says that another copy
// is at work and changes nothing.
TEST_F(AnotherUsersFile, DISABLED_LockFileMadeFirstByAnotherUserNeverBlocksForLong) {
    const std::wstring lock = Folder("locked") + L"\\" + kFolderLockFile;
    if (!FileExists(lock)) GTEST_SKIP() << "no lock file of another user at " << Utf8(lock);
    const auto before = Snapshot(Folder("locked"));
    const DWORD start = ::GetTickCount();
    const Outcome outcome = InstallTranslation(Folder("locked"), ui.desktop, ui);
    ASSERT_EQ(ui.messages.size(), 1u);
    if (outcome == Outcome::Refused) {
        EXPECT_EQ(ui.messages[0].text, text::AnotherCopyAtWorkMessage());
        EXPECT_EQ(Snapshot(Folder("locked")), before);
        EXPECT_LT(::GetTickCount() - start, 2000u) << "waited for the lock";
    } else {
        EXPECT_EQ(outcome, Outcome::Done);
        EXPECT_EQ(ui.messages[0].caption, L"成功啦");
        EXPECT_FALSE(FileExists(lock));
    }
}

// A read-only picture whose attribute the user may not clear is found by the check before
// changing, not part way after the game's files were replaced, and not waited for as if held.
TEST_F(AnotherUsersFile, DISABLED_ReadOnlyPictureThatCannotBeClearedIsRefusedBeforeAnyChange) {
    const std::wstring picture = Folder("pictures") + L"\\g00\\_CONFIG_reset.g00";
    const DWORD attributes = Attributes(picture);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY) ||
        ::SetFileAttributesW(picture.c_str(), attributes))
        GTEST_SKIP() << "no read-only file of another user at " << Utf8(picture);
    const auto before = Snapshot(Folder("pictures"));
    const PlayedSystem windows(PlainWindows());
    ui.answerYes = true;
    EXPECT_EQ(InstallTranslation(Folder("pictures"), ui.desktop, ui), Outcome::Refused);
    EXPECT_EQ(Snapshot(Folder("pictures")), before);
    EXPECT_TRUE(ui.heldWaits.empty()) << "waited for a file nobody holds";
    EXPECT_TRUE(ui.questions.empty()) << "administrator rights offered for a file in the user's folder";
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_THAT(ui.messages[0].text, HasSubstr(picture));
    EXPECT_THAT(ui.messages[0].text, HasSubstr(L"请在该文件的“属性”→“安全”中允许当前用户修改它"));
    EXPECT_THAT(ui.messages[0].text, HasSubstr(L"游戏目录中的文件都没有改动"));
}

}  // namespace
}  // namespace velmora::testing
