// The installer run from the command line as a child process: the exit code, what the game
// folder holds afterwards, and that no window (and with /quiet no box) is ever shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "app/control_ids.h"
#include "base/owners.h"
#include "tests/gui/driver.h"
#include "tests/gui/installer_texts.h"
#include "tests/gui/started_installer.h"
#include "tests/support/game_folder.h"
#include "tests/support/text.h"

namespace velmora::gui {
namespace {

using support::Exists;
using support::GameFolder;

using ::testing::HasSubstr;

// Long enough for the uninstall's six seconds of pauses on a busy machine.
constexpr ULONGLONG kRunTimeoutMs = 60000;

// What the game folder holds before the run.
enum class Folder {
    Stock,          // the game as shipped
    Installed,      // the game with the translation in it
    ReadOnlyScene,  // the game as shipped, its Scene.pck read-only
    InstalledReadOnlyScene,
    Outside,  // not the game folder: no Scene.pck
};

// What it holds afterwards.
enum class After { Unchanged, Installed, Uninstalled };

bool Prepare(GameFolder& folder, Folder kind) {
    const bool translated = kind == Folder::Installed || kind == Folder::InstalledReadOnlyScene;
    bool ok = folder.AddFile(L"Gameexe.dat",
                             PayloadFile(translated ? "translated/Gameexe.dat" : "stock/Gameexe.dat"));
    if (kind != Folder::Outside)
        ok = ok && folder.AddFile(L"Scene.pck",
                                  PayloadFile(translated ? "translated/Scene.pck" : "stock/Scene.pck"));
    if (translated) {
        ok =
            ok && folder.AddFile(L"mirelo_chs.exe", PayloadFile("translated/mirelo_chs.exe")) &&
            folder.AddFile(L"SiglusUniversalPatch.dll", PayloadFile("translated/SiglusUniversalPatch.dll")) &&
            folder.AddFile(L"SiglusEnginePatch.ini", PayloadFile("translated/SiglusEnginePatch.ini"));
    }
    if (kind == Folder::ReadOnlyScene || kind == Folder::InstalledReadOnlyScene)
        ok = ok && ::SetFileAttributesW((folder / L"Scene.pck").c_str(), FILE_ATTRIBUTE_READONLY);
    return ok;
}

// A file the run's standard error goes to, read back after the run.
class ErrorFile {
   public:
    explicit ErrorFile(const std::wstring& path) : path_(path) {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        file_.Reset(
            ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
    }
    HANDLE Handle() const { return file_.Get(); }
    std::string Text() {
        file_.Reset();
        return ReadWhole(path_);
    }

   private:
    std::wstring path_;
    UniqueFile file_;
};

struct RunCase {
    const char* name;
    const wchar_t* arguments;
    Folder folder;
    int exitCode;
    After after;
    std::string said;  // with /quiet: in what standard error got; without: the caption of the one box
};

const RunCase kRunCases[] = {
    {"InstallQuiet", L"/install /quiet", Folder::Stock, 0, After::Installed,
     "汉化安装成功，请运行桌面的快捷方式进入游戏"},
    {"InstallQuietDashesAnyCase", L"-INSTALL -Quiet", Folder::Stock, 0, After::Installed, "成功啦"},
    {"UninstallQuiet", L"/uninstall /quiet", Folder::Installed, 0, After::Uninstalled,
     "《Velmora》汉化卸载成功，感谢使用！"},
    {"UninstallQuietNothingInstalled", L"/uninstall /quiet", Folder::Stock, 4, After::Unchanged,
     "您还没有安装汉化"},
    {"InstallQuietReadOnlyScene", L"/install /quiet", Folder::ReadOnlyScene, 2, After::Unchanged,
     "无法替换只读文件"},
    {"UninstallQuietReadOnlyScene", L"/uninstall /quiet", Folder::ReadOnlyScene, 4, After::Unchanged,
     "您还没有安装汉化"},
    {"InstallQuietOutside", L"/install /quiet", Folder::Outside, 1, After::Unchanged, kErrorText},
    {"InstallQuietInstalled", L"/install /quiet", Folder::Installed, 0, After::Installed, "成功啦"},
    {"BothProceduresQuiet", L"/install /uninstall /quiet", Folder::Stock, 64, After::Unchanged, "/uninstall"},
    {"UnknownQuiet", L"/repair /quiet", Folder::Stock, 64, After::Unchanged, "用法"},
    // /quiet after /desktop is a switch, not the folder: the usage goes to standard error, no box.
    {"DesktopFollowedByASwitch", L"/install /desktop /quiet", Folder::Stock, 64, After::Unchanged, "用法"},
    // A relative folder after /desktop: the usage says a full path is needed, and names it.
    {"DesktopRelativeQuiet", L"/install /desktop Desktop /quiet", Folder::Stock, 64, After::Unchanged,
     "/desktop 后面须是桌面文件夹的完整路径"},
    {"Install", L"/install", Folder::Stock, 0, After::Installed, "成功啦"},
    {"Uninstall", L"/uninstall", Folder::Installed, 0, After::Uninstalled, "成功"},
    {"UninstallNothingInstalled", L"/uninstall", Folder::Stock, 4, After::Unchanged, "错误"},
    {"InstallReadOnlyScene", L"/install", Folder::ReadOnlyScene, 2, After::Unchanged, "安装失败"},
    {"InstallOutside", L"/install", Folder::Outside, 1, After::Unchanged, kErrorCaption},
    {"Unknown", L"/repair", Folder::Stock, 64, After::Unchanged, "命令行参数有误"},
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

bool IsQuiet(const wchar_t* arguments) {
    std::wstring lower(arguments);
    std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
    return lower.find(L"quiet") != std::wstring::npos;
}

class CommandLineRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(CommandLineRunTest, EndsWithItsExitCodeWithoutAWindow) {
    const RunCase& c = GetParam();
    GameFolder folder(GameFolder::Named{L"Velmora"});
    GameFolder desktop(GameFolder::Named{L"desk top"});
    GameFolder output(GameFolder::Named{L"output"});
    ASSERT_TRUE(folder.Ready() && desktop.Ready() && output.Ready());
    ASSERT_TRUE(folder.CopyIn(InstallerProgram(), L"VelmoraPatch.exe"));
    ASSERT_TRUE(Prepare(folder, c.folder));
    const std::vector<std::string> before = folder.Listing();
    ErrorFile error(output / L"stderr.txt");
    ASSERT_TRUE(error.Handle() != INVALID_HANDLE_VALUE);

    // The shortcut goes to a scratch desktop, which also shows that /desktop is followed.
    const std::wstring arguments = std::wstring(c.arguments) + L" /desktop \"" + desktop.Path() + L"\"";
    InstallerRun run(folder / L"VelmoraPatch.exe", folder.Path(), arguments, error.Handle());
    ASSERT_TRUE(run.Started()) << "CreateProcessW failed with " << run.StartError();
    const bool quiet = IsQuiet(c.arguments);
    if (!quiet) {
        HWND box = run.WaitForBox();
        ASSERT_NE(box, nullptr) << "no box; seen:" << run.EventsText();
        EXPECT_EQ(run.BoxesSeen().back().caption, c.said);
        PostButtonClick(::GetDlgItem(box, IDOK));
    }
    ASSERT_TRUE(run.WaitUntil([&] { return run.Ended(); }, kRunTimeoutMs)) << run.EventsText();
    EXPECT_EQ(run.ExitCode(), static_cast<DWORD>(c.exitCode));

    std::vector<std::string> expected;
    if (!quiet) expected = {"box shown: " + c.said, "box closed: " + c.said};
    expected.push_back("process ended");
    EXPECT_EQ(run.Events(), expected) << "a window or another box was shown";
    const std::string said = error.Text();
    if (quiet)
        EXPECT_THAT(said, HasSubstr(c.said)) << "standard error got: " << said;
    else
        EXPECT_EQ(said, "") << "without /quiet the boxes say it all";

    const std::wstring shortcut = desktop / L"Velmora.lnk";
    switch (c.after) {
        case After::Unchanged:
            EXPECT_EQ(folder.Listing(), before);
            EXPECT_FALSE(Exists(shortcut));
            break;
        case After::Installed:
            EXPECT_EQ(ReadWhole(folder / L"Scene.pck"), PayloadFile("translated/Scene.pck"));
            EXPECT_EQ(ReadWhole(folder / L"mirelo_chs.exe"), PayloadFile("translated/mirelo_chs.exe"));
            EXPECT_TRUE(Exists(shortcut)) << "no shortcut on the desktop given with /desktop";
            break;
        case After::Uninstalled:
            EXPECT_EQ(ReadWhole(folder / L"Scene.pck"), PayloadFile("stock/Scene.pck"));
            EXPECT_EQ(ReadWhole(folder / L"Gameexe.dat"), PayloadFile("stock/Gameexe.dat"));
            EXPECT_FALSE(Exists(folder / L"mirelo_chs.exe"));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineRunTest, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

// A run from the command line with the folder it works in, its scratch desktop and the file its
// standard error goes to; Start runs the program file in the folder with /desktop added.
struct UnattendedRun {
    GameFolder folder{GameFolder::Named{L"Velmora"}};
    GameFolder desktop{GameFolder::Named{L"desk top"}};
    GameFolder output{GameFolder::Named{L"output"}};
    bool Ready(Folder kind) {
        return folder.Ready() && desktop.Ready() && output.Ready() &&
               folder.CopyIn(InstallerProgram(), L"VelmoraPatch.exe") && Prepare(folder, kind);
    }
    std::unique_ptr<InstallerRun> Start(const std::wstring& arguments, ErrorFile& error,
                                        const std::wstring& folderSpelt = L"") {
        const std::wstring at = folderSpelt.empty() ? folder.Path() : folderSpelt;
        return std::make_unique<InstallerRun>(at + L"\\VelmoraPatch.exe", at,
                                              arguments + L" /desktop \"" + desktop.Path() + L"\"",
                                              error.Handle());
    }
    // Until the procedure has written its temporary archive: it then holds the folder, and the
    // install is in its two-second pause.
    bool WaitForArchive(InstallerRun& run, const wchar_t* name) {
        return run.WaitUntil([&] { return Exists(folder / name) || run.Ended(); }, kRunTimeoutMs) &&
               !run.Ended();
    }
    // `/install /quiet` in a stock game folder, started and come to its pause; null on failure.
    std::unique_ptr<InstallerRun> InstallUntilItsPause(ErrorFile& error) {
        if (!Ready(Folder::Stock)) return nullptr;
        auto run = Start(L"/install /quiet", error);
        if (!run->Started() || !WaitForArchive(*run, L"data.bin")) return nullptr;
        return run;
    }
};

// The folder through drive M:, which the test set-up maps to C:\users; "" elsewhere.
std::wstring ThroughMappedDrive(const std::wstring& path) {
    constexpr std::wstring_view users = L"c:\\users\\";
    if (path.size() <= users.size() || !Exists(L"M:\\")) return {};
    std::wstring head = path.substr(0, users.size());
    std::transform(head.begin(), head.end(), head.begin(), ::towlower);
    return head == users ? L"M:\\" + path.substr(users.size()) : std::wstring();
}

// An uninstall is at work in the folder; a second copy started from the same folder through a
// mapped drive letter asks for the install. It must refuse before any change, and the uninstall
// must finish undisturbed.
TEST(SecondCopy, StartedThroughAnotherSpellingOfTheFolderIsRefused) {
    UnattendedRun r;
    ASSERT_TRUE(r.Ready(Folder::Installed));
    const std::wstring mapped = ThroughMappedDrive(r.folder.Path());
    if (mapped.empty()) GTEST_SKIP() << "no drive M: mapped to C:\\users";
    ASSERT_TRUE(Exists(mapped + L"\\Scene.pck"));
    ErrorFile firstError(r.output / L"first.txt"), secondError(r.output / L"second.txt");
    auto first = r.Start(L"/uninstall /quiet", firstError);
    ASSERT_TRUE(first->Started()) << first->StartError();
    ASSERT_TRUE(r.WaitForArchive(*first, L"data2.bin")) << first->EventsText();

    auto second = r.Start(L"/install /quiet", secondError, mapped);
    ASSERT_TRUE(second->Started()) << second->StartError();
    ASSERT_TRUE(second->WaitUntil([&] { return second->Ended(); }, kRunTimeoutMs));
    EXPECT_FALSE(first->Ended()) << "the uninstall ended before the second copy: the test proves nothing";
    EXPECT_EQ(second->ExitCode(), 2u);
    const std::string said = secondError.Text();
    EXPECT_THAT(said, HasSubstr("另一个汉化补丁程序正在这个游戏目录中安装或卸载汉化")) << said;

    ASSERT_TRUE(first->WaitUntil([&] { return first->Ended(); }, kRunTimeoutMs));
    EXPECT_EQ(first->ExitCode(), 0u) << firstError.Text();
    EXPECT_EQ(ReadWhole(r.folder / L"Scene.pck"), PayloadFile("stock/Scene.pck"));
    EXPECT_EQ(ReadWhole(r.folder / L"Gameexe.dat"), PayloadFile("stock/Gameexe.dat"));
    for (const wchar_t* name : {L"mirelo_chs.exe", L"SiglusUniversalPatch.dll", L"data.bin", L"data2.bin"})
        EXPECT_FALSE(Exists(r.folder / name)) << "left in the folder: " << support::Utf8(name);
    EXPECT_FALSE(Exists(r.desktop / L"Velmora.lnk")) << "the refused install made its shortcut";
}

// Scene.pck is made read-only in the install's pause, after the check before changing passed:
// the install stops part way, says so, and leaves the file whole.
TEST(UnattendedRun, StoppedPartWayEndsWithThree) {
    UnattendedRun r;
    ErrorFile error(r.output / L"stderr.txt");
    const auto run = r.InstallUntilItsPause(error);
    ASSERT_TRUE(run) << "the install did not start, or ended before its pause";
    ASSERT_TRUE(::SetFileAttributesW((r.folder / L"Scene.pck").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(run->WaitUntil([&] { return run->Ended(); }, kRunTimeoutMs));
    EXPECT_EQ(run->ExitCode(), 3u);
    const std::string said = error.Text();
    EXPECT_THAT(said, HasSubstr("安装失败")) << said;
    EXPECT_THAT(said, HasSubstr("Scene.pck")) << said;
    EXPECT_EQ(ReadWhole(r.folder / L"Scene.pck"), PayloadFile("stock/Scene.pck"));
    EXPECT_EQ(run->Events(), std::vector<std::string>{"process ended"});
}

// A log-off asked for during the install's pause is refused by one of the run's windows (none
// of which is ever shown); the install then finishes.
TEST(UnattendedRun, HoldsOffALogOffWhileItRuns) {
    UnattendedRun r;
    ErrorFile error(r.output / L"stderr.txt");
    const auto run = r.InstallUntilItsPause(error);
    ASSERT_TRUE(run) << "the install did not start, or ended before its pause";
    const std::vector<HWND> windows = run->TopLevelWindows();
    int refused = 0;
    for (HWND window : windows) {
        DWORD_PTR answer = TRUE;
        if (::SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                                  &answer) &&
            answer == FALSE)
            ++refused;
        EXPECT_FALSE(::IsWindowVisible(window)) << "a window of the run is shown";
    }
    EXPECT_GE(refused, 1) << windows.size() << " windows, none refused the log-off";
    ASSERT_TRUE(run->WaitUntil([&] { return run->Ended(); }, kRunTimeoutMs));
    EXPECT_EQ(run->ExitCode(), 0u) << error.Text();
    EXPECT_EQ(ReadWhole(r.folder / L"Scene.pck"), PayloadFile("translated/Scene.pck"));
}

// A file dropped on the program's icon is its only argument: no switch of the program's, so the
// notice and the window come as after a double-click, not the usage.
TEST(DroppedFile, ShowsTheNoticeAndTheWindow) {
    GameFolder folder(GameFolder::Named{L"Velmora"});
    ASSERT_TRUE(folder.Ready() && AddInstallerAndScene(folder) && folder.AddFile(L"说明 readme.txt", "text"));
    InstallerRun run(folder / L"VelmoraPatch.exe", folder.Path(),
                     L"\"" + (folder / L"说明 readme.txt") + L"\"");
    ASSERT_TRUE(run.Started()) << run.StartError();
    HWND notice = run.WaitForBox();
    ASSERT_NE(notice, nullptr) << run.EventsText();
    EXPECT_EQ(run.BoxesSeen().back().caption, "这是说明");
    PostButtonClick(::GetDlgItem(notice, IDOK));
    ASSERT_NE(run.WaitForMainWindow(), nullptr) << run.EventsText();
    ::PostMessageW(run.MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(run.WaitUntil([&] { return run.Ended(); }, kRunTimeoutMs)) << run.EventsText();
    EXPECT_EQ(run.ExitCode(), 0u);
}

// The payload inputs in the order of the program's table of CRC-32s and of its resource ids.
const char* const kPayloadInputs[] = {"translated/g00.zip",     "translated/mirelo_chs.exe",
                                      "translated/Scene.pck",   "translated/SiglusUniversalPatch.dll",
                                      "translated/Gameexe.dat", "translated/SiglusEnginePatch.ini",
                                      "stock/Scene.pck",        "stock/Gameexe.dat"};
constexpr int kFirstPayloadResource = 101;
constexpr int kSettingsInput = 5;

uint32_t Crc32(const std::string& bytes) {
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                                       static_cast<uInt>(bytes.size())));
}

// The desktop folder as the players' guide writes it for any user, "Z:$HOME/Desktop": the shell
// gives it with forward slashes after the drive. The shortcut lands there.
TEST(DesktopFolder, WithForwardSlashesAsTheShellGivesIt) {
    GameFolder folder(GameFolder::Named{L"Velmora"});
    GameFolder output(GameFolder::Named{L"output"});
    GameFolder desktop(GameFolder::Named{L"desk top"});
    ASSERT_TRUE(folder.Ready() && output.Ready() && desktop.Ready());
    ASSERT_TRUE(folder.CopyIn(InstallerProgram(), L"VelmoraPatch.exe"));
    ASSERT_TRUE(Prepare(folder, Folder::Stock));
    std::wstring slashes = desktop.Path();
    for (wchar_t& c : slashes)
        if (c == L'\\') c = L'/';
    ErrorFile error(output / L"stderr.txt");
    InstallerRun run(folder / L"VelmoraPatch.exe", folder.Path(),
                     L"/install /quiet /desktop \"" + slashes + L"\"", error.Handle());
    ASSERT_TRUE(run.Started()) << run.StartError();
    ASSERT_TRUE(run.WaitUntil([&] { return run.Ended(); }, kRunTimeoutMs)) << run.EventsText();
    EXPECT_EQ(run.ExitCode(), 0u) << error.Text();
    EXPECT_TRUE(Exists(desktop / L"Velmora.lnk")) << Utf8(slashes) << ": " << error.Text();
}

// A build whose settings file is empty, as a release may legally have it: a copy of the program
// with that resource emptied and its CRC-32 in the program's table made the empty file's (0).
// The install takes it like any other entry and writes an empty SiglusEnginePatch.ini.
TEST(EmptyPayloadInput, IsInstalledAsAnEmptyFile) {
    GameFolder folder(GameFolder::Named{L"Velmora"});
    GameFolder output(GameFolder::Named{L"output"});
    GameFolder desktop(GameFolder::Named{L"desk top"});
    ASSERT_TRUE(folder.Ready() && output.Ready() && desktop.Ready());
    const std::wstring program = folder / L"VelmoraPatch.exe";
    ASSERT_TRUE(folder.CopyIn(InstallerProgram(), L"VelmoraPatch.exe"));
    // The settings resource's directory entry (RVA, size, code page) as Windows finds it in the
    // program file; the copy gets the same entry with a size of 0.
    IMAGE_RESOURCE_DATA_ENTRY entry{};
    {
        const HMODULE image = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(image) << ::GetLastError();
        const HRSRC found = ::FindResourceW(image, MAKEINTRESOURCEW(kFirstPayloadResource + kSettingsInput),
                                            MAKEINTRESOURCEW(10) /* RT_RCDATA */);
        if (found) entry = *reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(found);
        ::FreeLibrary(image);
        ASSERT_TRUE(found);
        ASSERT_EQ(entry.Size, PayloadFile(kPayloadInputs[kSettingsInput]).size());
    }
    std::string bytes = ReadWhole(program);
    const std::string_view entryBytes(reinterpret_cast<const char*>(&entry), sizeof entry);
    const size_t entryAt = bytes.find(entryBytes);
    ASSERT_NE(entryAt, std::string::npos) << "the resource entry is not in the program file";
    ASSERT_EQ(bytes.find(entryBytes, entryAt + 1), std::string::npos);
    std::fill_n(
        bytes.begin() + static_cast<std::ptrdiff_t>(entryAt + offsetof(IMAGE_RESOURCE_DATA_ENTRY, Size)), 4,
        '\0');
    std::string table;
    for (const char* input : kPayloadInputs) {
        const uint32_t crc = Crc32(PayloadFile(input));
        table.append(reinterpret_cast<const char*>(&crc), 4);
    }
    const size_t at = bytes.find(table);
    ASSERT_NE(at, std::string::npos) << "the CRC-32 table is not in the program file";
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4 * kSettingsInput), 4, '\0');
    ASSERT_TRUE(folder.AddFile(L"VelmoraPatch.exe", bytes));
    ASSERT_TRUE(Prepare(folder, Folder::Stock));

    ErrorFile error(output / L"stderr.txt");
    InstallerRun run(program, folder.Path(), L"/install /quiet /desktop \"" + desktop.Path() + L"\"",
                     error.Handle());
    ASSERT_TRUE(run.Started()) << run.StartError();
    ASSERT_TRUE(run.WaitUntil([&] { return run.Ended(); }, kRunTimeoutMs)) << run.EventsText();
    EXPECT_EQ(run.ExitCode(), 0u) << error.Text();
    EXPECT_TRUE(Exists(folder / L"SiglusEnginePatch.ini"));
    EXPECT_EQ(ReadWhole(folder / L"SiglusEnginePatch.ini"), "");
    EXPECT_EQ(ReadWhole(folder / L"Scene.pck"), PayloadFile("translated/Scene.pck"));
}

// A copy of the program with one byte of a payload entry changed, as a download damaged on the
// way would be. It starts and loads its resources, but refuses before anything is written.
struct DamageCase {
    const char* name;
    const char* entry;  // the payload input whose bytes are damaged in the copy
    const wchar_t* arguments;
    Folder folder;
};

const DamageCase kDamageCases[] = {
    {"InstallQuiet", "translated/Scene.pck", L"/install /quiet", Folder::Stock},
    {"Install", "translated/SiglusUniversalPatch.dll", L"/install", Folder::Stock},
    {"UninstallQuiet", "stock/Gameexe.dat", L"/uninstall /quiet", Folder::Installed},
    {"InstallFromTheWindow", "translated/g00.zip", nullptr, Folder::Stock},
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

const std::string kDamagedCaption = "程序文件已损坏";

class DamagedProgramTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedProgramTest, RefusesAndLeavesTheFolderAsItWas) {
    const DamageCase& c = GetParam();
    GameFolder folder(GameFolder::Named{L"Velmora"});
    GameFolder output(GameFolder::Named{L"output"});
    ASSERT_TRUE(folder.Ready() && output.Ready());
    std::string program = ReadWhole(InstallerProgram());
    const std::string entry = PayloadFile(c.entry);
    ASSERT_GT(entry.size(), 1000u);
    const size_t at = program.find(entry);
    ASSERT_NE(at, std::string::npos) << c.entry << " is not in the program file";
    ASSERT_EQ(program.find(entry, at + 1), std::string::npos) << c.entry << " is in the program file twice";
    program[at + entry.size() / 2] ^= 0x20;
    ASSERT_TRUE(folder.AddFile(L"VelmoraPatch.exe", program));
    ASSERT_TRUE(Prepare(folder, c.folder));
    const std::vector<std::string> before = folder.Listing();
    ErrorFile error(output / L"stderr.txt");

    const bool quiet = c.arguments && IsQuiet(c.arguments);
    InstallerRun run(folder / L"VelmoraPatch.exe", folder.Path(), c.arguments ? c.arguments : L"",
                     error.Handle());
    ASSERT_TRUE(run.Started()) << "CreateProcessW failed with " << run.StartError();
    if (!c.arguments) {
        // The notice, then the window's install button.
        HWND notice = run.WaitForBox();
        ASSERT_NE(notice, nullptr) << run.EventsText();
        PostButtonClick(::GetDlgItem(notice, IDOK));
        HWND window = run.WaitForMainWindow();
        ASSERT_NE(window, nullptr) << run.EventsText();
        HWND install = nullptr;
        ASSERT_TRUE(run.WaitUntil(
            [&] { return (install = ::FindWindowExW(window, nullptr, nullptr, L"安装汉化")); }));
        PostButtonClick(install);
    }
    if (!quiet) {
        ASSERT_TRUE(run.WaitUntil([&] {
            return !run.BoxesSeen().empty() && run.BoxesSeen().back().caption == kDamagedCaption;
        })) << run.EventsText();
        EXPECT_THAT(run.BoxesSeen().back().text, HasSubstr("重新下载")) << run.BoxesSeen().back().text;
        PostButtonClick(::GetDlgItem(run.BoxesSeen().back().window, IDOK));
        if (!c.arguments) {
            ASSERT_TRUE(
                run.WaitUntil([&] { return run.Events().back() == "box closed: " + kDamagedCaption; }));
            ::PostMessageW(run.MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }
    ASSERT_TRUE(run.WaitUntil([&] { return run.Ended(); }, kRunTimeoutMs)) << run.EventsText();
    EXPECT_EQ(run.ExitCode(), c.arguments ? 5u : 0u);
    if (quiet) {
        EXPECT_EQ(run.Events(), std::vector<std::string>{"process ended"});
        EXPECT_THAT(error.Text(), HasSubstr(kDamagedCaption));
    }
    EXPECT_EQ(folder.Listing(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedProgramTest, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velmora::gui
