// The install and the uninstall beside a stand-in for real-time antivirus (tests/scanner), which
// opens each new or changed file in the game folder and g00 without FILE_SHARE_DELETE for a
// while: through the window and from the command line they complete, and a hold that outlasts the
// program's wait ends in the held-file message, with every file whole and the next run finishing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/control_ids.h"
#include "base/owners.h"
#include "tests/gui/driver.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/support/game_folder.h"
#include "tests/support/scanner_run.h"

namespace velmora::gui {
namespace {

using support::Exists;
using support::GameFolder;

using ::testing::HasSubstr;
using ::testing::Not;

constexpr ULONGLONG kRunTimeoutMs = 90000;
// The program waits at most five seconds for a held file; this hold outlasts that and the
// uninstall's pauses between writing a file and changing it again.
constexpr int kLongHoldMs = 30000;
constexpr ULONGLONG kHeldFileWaitMs = 5000;

// The scanner, watching one game folder with its subfolders until it is stopped.
class Scanner : public support::ScannerRun {
   public:
    Scanner(const GameFolder& game, const GameFolder& output, unsigned seed, int shortest, int longest)
        : ScannerRun(WindowsPathOfUnix(VELMORA_SCANNER_UNIX_PATH), game.Path(), output / L"scanner.txt", seed,
                     shortest, longest) {}
};

// A game folder as shipped, with the installer in it.
bool PrepareStock(GameFolder& folder) {
    return folder.Ready() && folder.CopyIn(InstallerProgram(), L"VelmoraPatch.exe") &&
           folder.AddFile(L"Scene.pck", PayloadFile("stock/Scene.pck")) &&
           folder.AddFile(L"Gameexe.dat", PayloadFile("stock/Gameexe.dat"));
}

// Every file a procedure leaves is whole: the translation's or the game's own, and no temporary file.
void ExpectInstalled(const GameFolder& folder) {
    for (auto [file, input] : {std::pair{L"mirelo_chs.exe", "translated/mirelo_chs.exe"},
                               {L"Scene.pck", "translated/Scene.pck"},
                               {L"SiglusUniversalPatch.dll", "translated/SiglusUniversalPatch.dll"},
                               {L"Gameexe.dat", "translated/Gameexe.dat"},
                               {L"SiglusEnginePatch.ini", "translated/SiglusEnginePatch.ini"}})
        EXPECT_EQ(ReadWhole(folder / file), PayloadFile(input)) << input;
    EXPECT_FALSE(Exists(folder / L"data.bin"));
}
void ExpectUninstalled(const GameFolder& folder) {
    EXPECT_EQ(ReadWhole(folder / L"Scene.pck"), PayloadFile("stock/Scene.pck"));
    EXPECT_EQ(ReadWhole(folder / L"Gameexe.dat"), PayloadFile("stock/Gameexe.dat"));
    for (const wchar_t* gone : {L"mirelo_chs.exe", L"SiglusUniversalPatch.dll", L"data.bin", L"data2.bin"})
        EXPECT_FALSE(Exists(folder / gone)) << Utf8(gone);
}
void ExpectNoTemporaryFile(const GameFolder& folder) {
    for (const std::string& line : folder.Listing())
        EXPECT_THAT(line, Not(HasSubstr("~velmora-"))) << "left: " << line;
}

// One run from the command line with /quiet: its exit code and what it wrote to standard error.
struct QuietRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string said;
    double seconds = 0;
};
QuietRun RunQuietly(const GameFolder& folder, const GameFolder& output, const std::wstring& arguments) {
    const std::wstring errorPath = output / L"stderr.txt";
    QuietRun result;
    {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        UniqueFile error(::CreateFileW(errorPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                       CREATE_ALWAYS, 0, nullptr));
        const ULONGLONG start = ::GetTickCount64();
        InstallerRun run(folder / L"VelmoraPatch.exe", folder.Path(),
                         arguments + L" /quiet /desktop \"" + output.Path() + L"\"", error.Get());
        if (!run.Started() || !run.WaitUntil([&] { return run.Ended(); }, kRunTimeoutMs)) return result;
        result.seconds = static_cast<double>(::GetTickCount64() - start) / 1000;
        result.exitCode = run.ExitCode();
    }
    result.said = ReadWhole(errorPath);
    return result;
}

bool HeldAny(const std::vector<std::wstring>& held, const std::wstring& folder) {
    for (const std::wstring& path : held)
        if (path.starts_with(folder)) return true;
    return false;
}

// Twenty runs from the command line: the install and then the uninstall, ten times over, each
// pair with a scanner of its own seed; the pair of seed 0 runs without one, for the time it takes.
class QuietUnderScanner : public ::testing::TestWithParam<unsigned> {};

TEST_P(QuietUnderScanner, InstallAndUninstallComplete) {
    const unsigned seed = GetParam();
    GameFolder folder(GameFolder::Named{L"Velmora"});
    GameFolder output(GameFolder::Named{L"output"});
    ASSERT_TRUE(PrepareStock(folder) && output.Ready());
    std::optional<Scanner> scanner;
    if (seed != 0) {
        scanner.emplace(folder, output, seed, 50, 1500);
        ASSERT_TRUE(scanner->Watching()) << "the scanner did not start";
    }

    const QuietRun install = RunQuietly(folder, output, L"/install");
    EXPECT_EQ(install.exitCode, 0u) << install.said;
    ExpectInstalled(folder);
    const QuietRun uninstall = RunQuietly(folder, output, L"/uninstall");
    EXPECT_EQ(uninstall.exitCode, 0u) << uninstall.said;
    ExpectUninstalled(folder);
    ExpectNoTemporaryFile(folder);
    const std::vector<std::wstring> held = scanner ? scanner->Stop() : std::vector<std::wstring>();
    if (scanner) {
        EXPECT_TRUE(HeldAny(held, folder / L"g00\\")) << "the scanner held no picture";
        EXPECT_GT(held.size(), 20u) << "the scanner held too few files to matter";
    }
    std::printf("scanner seed %u: install %.2f s, uninstall %.2f s, %zu holds\n", seed, install.seconds,
                uninstall.seconds, held.size());
}
INSTANTIATE_TEST_SUITE_P(Seeds, QuietUnderScanner, ::testing::Range(0u, 11u));

// A hold longer than the program waits: the scanner starts after an install, so the uninstall's
// first changes meet no hold, and holds each file the uninstall writes for 30 seconds. The
// uninstall stops at the first file it must change while it is held (at the latest the copy of
// the picture archive it wrote and deletes after its pause, data2.bin), names it with the Windows
// reason, leaves every file old or new and whole (the copy too, where it is left) and the launcher
// in place, and once the holds are over the next run finishes the uninstall.
TEST(HeldPastTheWait, EndsInTheHeldFileMessageAndTheNextRunFinishes) {
    GameFolder folder(GameFolder::Named{L"Velmora"});
    GameFolder output(GameFolder::Named{L"output"});
    ASSERT_TRUE(PrepareStock(folder) && output.Ready());
    const QuietRun install = RunQuietly(folder, output, L"/install");
    ASSERT_EQ(install.exitCode, 0u) << install.said;
    {
        Scanner scanner(folder, output, 7, kLongHoldMs, kLongHoldMs);
        ASSERT_TRUE(scanner.Watching()) << "the scanner did not start";
        const QuietRun stopped = RunQuietly(folder, output, L"/uninstall");
        EXPECT_EQ(stopped.exitCode, 3u) << stopped.said;
        EXPECT_THAT(stopped.said, HasSubstr("卸载失败")) << stopped.said;
        EXPECT_THAT(stopped.said, HasSubstr("等待 5 秒后仍未释放")) << stopped.said;
        // The file named is one the scanner held: itself, or the new copy written beside it.
        const std::string prefix = Utf8(folder.Path()) + "\\";
        const size_t at = stopped.said.find(prefix);
        ASSERT_NE(at, std::string::npos) << "names no file of the game folder: " << stopped.said;
        const size_t end = stopped.said.find("\r\n", at);
        EXPECT_EQ(stopped.said.compare(end, 11, "\r\n原因："), 0) << "the Windows reason follows the file";
        const std::wstring named = WideFromUtf8(stopped.said.substr(at, end - at));
        const std::wstring beside = named.substr(0, named.rfind(L'\\') + 1) + L"~velmora-";
        const std::vector<std::wstring> held = scanner.Stop();
        std::string report;
        for (const std::wstring& h : held) report += Utf8(h) + "\n";
        EXPECT_TRUE(std::any_of(held.begin(), held.end(),
                                [&](const std::wstring& h) { return h == named || h.starts_with(beside); }))
            << "the scanner held neither " << Utf8(named) << " nor a new file beside it; it held:\n"
            << report;
        for (auto [file, translated, stock] :
             {std::tuple{L"Scene.pck", "translated/Scene.pck", "stock/Scene.pck"},
              {L"Gameexe.dat", "translated/Gameexe.dat", "stock/Gameexe.dat"}}) {
            const std::string now = ReadWhole(folder / file);
            EXPECT_TRUE(now == PayloadFile(translated) || now == PayloadFile(stock))
                << "not whole: " << Utf8(file);
        }
        // The uninstall's copy of the picture archive is there only when the stop came after it
        // was written and the scanner still held it when the stop removed it: then it is whole.
        const std::wstring copy = folder / L"data2.bin";
        if (::GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES) {
            EXPECT_EQ(ReadWhole(copy), PayloadFile("translated/g00.zip")) << "not whole: data2.bin";
        }
        EXPECT_EQ(ReadWhole(folder / L"mirelo_chs.exe"), PayloadFile("translated/mirelo_chs.exe"))
            << "the launcher goes last: the next run must find the translation";
    }
    const QuietRun next = RunQuietly(folder, output, L"/uninstall");
    EXPECT_EQ(next.exitCode, 0u) << next.said;
    ExpectUninstalled(folder);
    ExpectNoTemporaryFile(folder);
}

// The same through the window, with a scanner started once the window is up.
class WindowUnderScanner : public MainWindowTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(WindowUnderScanner, InstallThenUninstallComplete) {
    GameFolder output(GameFolder::Named{L"output"});
    ASSERT_TRUE(output.Ready());
    ASSERT_TRUE(folder_->AddFile(L"Gameexe.dat", PayloadFile("stock/Gameexe.dat")));
    Scanner scanner(*folder_, output, GetParam(), 50, 1500);
    ASSERT_TRUE(scanner.Watching()) << "the scanner did not start";

    PostButtonClick(Button(IDC_BUTTON3_INSTALL));
    HWND done = WaitForBoxCaptioned(*run_, "成功啦", kRunTimeoutMs);
    ASSERT_NE(done, nullptr) << run_->EventsText();
    PostButtonClick(::GetDlgItem(done, IDOK));
    ASSERT_TRUE(run_->WaitUntil([&] { return !Exists(*folder_ / L"data.bin"); }, kRunTimeoutMs));
    ExpectInstalled(*folder_);

    PostButtonClick(Button(IDC_BUTTON1_UNINSTALL));
    HWND removed = WaitForBoxCaptioned(*run_, "成功", kRunTimeoutMs);
    ASSERT_NE(removed, nullptr) << run_->EventsText();
    ExpectUninstalled(*folder_);
    PostButtonClick(::GetDlgItem(removed, IDOK));
    EXPECT_TRUE(HeldAny(scanner.Stop(), *folder_ / L"g00\\")) << "the scanner held no picture";
    for (const auto& seen : run_->BoxesSeen())
        EXPECT_TRUE(seen.caption == "成功啦" || seen.caption == "成功" || seen.caption == "这是说明")
            << "a box: " << seen.caption << "\n"
            << seen.text;
}
INSTANTIATE_TEST_SUITE_P(Seeds, WindowUnderScanner, ::testing::Values(101u, 102u, 103u));

// The hold past the wait through the window: while the uninstall waits for the held file the
// window keeps answering; the box names the file and the wait, and the next press finishes.
class WindowHeldPastTheWait : public MainWindowTest {};

TEST_F(WindowHeldPastTheWait, AnswersWhileItWaitsThenNamesTheFileAndTheNextPressFinishes) {
    GameFolder output(GameFolder::Named{L"output"});
    ASSERT_TRUE(output.Ready());
    ASSERT_TRUE(folder_->AddFile(L"Gameexe.dat", PayloadFile("stock/Gameexe.dat")));
    PostButtonClick(Button(IDC_BUTTON3_INSTALL));
    HWND done = WaitForBoxCaptioned(*run_, "成功啦", kRunTimeoutMs);
    ASSERT_NE(done, nullptr) << run_->EventsText();
    PostButtonClick(::GetDlgItem(done, IDOK));
    ASSERT_TRUE(run_->WaitUntil([&] { return !Exists(*folder_ / L"data.bin"); }, kRunTimeoutMs));
    {
        Scanner scanner(*folder_, output, 9, kLongHoldMs, kLongHoldMs);
        ASSERT_TRUE(scanner.Watching()) << "the scanner did not start";
        PostButtonClick(Button(IDC_BUTTON1_UNINSTALL));
        // A wait that did not keep the window answering would keep this message for the whole
        // five seconds of one file's wait.
        ULONGLONG slowest = 0;
        HWND stopped = nullptr;
        const ULONGLONG pressed = ::GetTickCount64();
        while (!stopped && ::GetTickCount64() - pressed < kRunTimeoutMs) {
            const ULONGLONG sent = ::GetTickCount64();
            DWORD_PTR answer = 0;
            ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer);
            slowest = std::max(slowest, ::GetTickCount64() - sent);
            stopped = WaitForBoxCaptioned(*run_, "卸载失败", 100);
        }
        ASSERT_NE(stopped, nullptr) << run_->EventsText();
        EXPECT_GE(::GetTickCount64() - pressed, kHeldFileWaitMs) << "no file was waited for";
        EXPECT_LT(slowest, 2500u) << "the window did not answer for " << slowest << " ms";
        std::printf("the window answered within %llu ms throughout\n", slowest);
        std::string text;
        for (const auto& seen : run_->BoxesSeen())
            if (seen.window == stopped) text = seen.text;
        EXPECT_THAT(text, HasSubstr("等待 5 秒后仍未释放")) << text;
        EXPECT_THAT(text, HasSubstr(Utf8(folder_->Path()) + "\\")) << "names no file: " << text;
        PostButtonClick(::GetDlgItem(stopped, IDOK));
        ASSERT_TRUE(run_->WaitUntil([&] { return !::IsWindow(stopped); }));
    }
    EXPECT_TRUE(Exists(*folder_ / L"mirelo_chs.exe")) << "the launcher goes last";
    PostButtonClick(Button(IDC_BUTTON1_UNINSTALL));
    HWND removed = WaitForBoxCaptioned(*run_, "成功", kRunTimeoutMs);
    ASSERT_NE(removed, nullptr) << run_->EventsText();
    ExpectUninstalled(*folder_);
    ExpectNoTemporaryFile(*folder_);
    PostButtonClick(::GetDlgItem(removed, IDOK));
}

}  // namespace
}  // namespace velmora::gui
