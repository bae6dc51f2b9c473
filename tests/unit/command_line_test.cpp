// The command line: what each argument line asks for, and the arguments a restart with
// administrator rights hands on, checked by splitting them again with CommandLineToArgvW.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include "base/owners.h"
#include "installer/procedure_description.h"
#include "installer/procedure_texts.h"
#include "installer/texts.h"

namespace velmora {
namespace {

// What a line asks for, as the player sees it: the notice and the window, a procedure at once, or
// the usage.
enum class Asked { Window, Install, Uninstall, Usage };

Asked AskedBy(const CommandLine& line) {
    if (line.bad) return Asked::Usage;
    if (!line.procedure) return Asked::Window;
    return *line.procedure == Procedure::Install ? Asked::Install : Asked::Uninstall;
}

struct ParseCase {
    std::vector<std::wstring> arguments;
    Asked asked;
    bool quiet;
    std::wstring desktop;
    std::wstring notFullPath = L"";  // the folder after /desktop the usage names as not a full path
};

const ParseCase kParseCases[] = {
    {{}, Asked::Window, false, L""},
    {{L"/install"}, Asked::Install, false, L""},
    {{L"/uninstall"}, Asked::Uninstall, false, L""},
    {{L"-INSTALL", L"/Quiet"}, Asked::Install, true, L""},
    {{L"/quiet", L"-UnInstall"}, Asked::Uninstall, true, L""},
    {{L"/install", L"/install"}, Asked::Install, false, L""},
    {{L"/install", L"/desktop", L"C:\\Users\\a b\\Desktop"},
     Asked::Install,
     false,
     L"C:\\Users\\a b\\Desktop\\"},
    {{L"/DESKTOP", L"D:\\桌面\\", L"/uninstall"}, Asked::Uninstall, false, L"D:\\桌面\\"},
    // Unknown, contradictory or incomplete: the usage, with /quiet still noted.
    {{L"/quiet"}, Asked::Usage, true, L""},
    {{L"/install", L"/uninstall"}, Asked::Usage, false, L""},
    {{L"/install", L"/uninstall", L"/quiet"}, Asked::Usage, true, L""},
    {{L"/install", L"/silent"}, Asked::Usage, false, L""},
    {{L"/install", L"install"}, Asked::Usage, false, L""},
    {{L"/install", L"/"}, Asked::Usage, false, L""},
    {{L"/install", L""}, Asked::Usage, false, L""},
    {{L"/install", L"/desktop"}, Asked::Usage, false, L""},
    {{L"/install", L"/desktop", L""}, Asked::Usage, false, L""},
    // /desktop wants a full folder path: a switch after it stays a switch (here /quiet, so the
    // usage goes to standard error), and a relative folder is refused.
    {{L"/install", L"/desktop", L"/quiet"}, Asked::Usage, true, L""},
    {{L"/install", L"/desktop", L"-quiet"}, Asked::Usage, true, L""},
    {{L"/install", L"/desktop", L"Desktop"}, Asked::Usage, false, L"", L"Desktop"},
    {{L"/install", L"/desktop", L"..\\Desktop"}, Asked::Usage, false, L"", L"..\\Desktop"},
    {{L"/install", L"/desktop", L"\\Users\\a\\Desktop"}, Asked::Usage, false, L"", L"\\Users\\a\\Desktop"},
    {{L"/install", L"/desktop", L"C:Desktop"}, Asked::Usage, false, L"", L"C:Desktop"},
    {{L"/install", L"/desktop", L"\\\\server\\share\\desk"},
     Asked::Install,
     false,
     L"\\\\server\\share\\desk\\"},
    {{L"/install", L"/desktop", L"c:/Users/a/Desktop"}, Asked::Install, false, L"c:/Users/a/Desktop\\"},
    // None of the program's switches (a file dropped on its icon, an unknown word): the window.
    {{L"C:\\Users\\a\\Downloads\\readme.txt"}, Asked::Window, false, L""},
    {{L"install"}, Asked::Window, false, L""},
    {{L"/repair"}, Asked::Window, false, L""},
    {{L""}, Asked::Window, false, L""},
    // Ours mixed with others stays bad.
    {{L"C:\\Users\\a\\readme.txt", L"/install"}, Asked::Usage, false, L""},
    {{L"/repair", L"/quiet"}, Asked::Usage, true, L""},
    {{L"/install", L"/desktop", L"C:\\a", L"/desktop", L"C:\\b"}, Asked::Usage, false, L""},
    // A Steam Deck player's Unix path is a folder too, not a switch; and /quiet after it stays noted.
    {{L"/install", L"/desktop", L"/home/deck/Desktop", L"/quiet"},
     Asked::Usage,
     true,
     L"",
     L"/home/deck/Desktop"},
    {{L"/desktop", L"C:\\a"}, Asked::Usage, false, L""},
    {{L"/install", L"/instal"}, Asked::Usage, false, L""},
    // No shortcut: with either procedure, never with a desktop named for one.
    {{L"/install", L"/NoShortcut"}, Asked::Install, false, L""},
    {{L"-noshortcut", L"/uninstall", L"/quiet"}, Asked::Uninstall, true, L""},
    {{L"/install", L"/noshortcut", L"/desktop", L"C:\\a"}, Asked::Usage, false, L""},
    {{L"/noshortcut"}, Asked::Usage, false, L""},
};

// The usage names the folder that is not a full path and says what is needed; otherwise it is
// the usage as it stands.
TEST(CommandLineTest, TheUsageSaysAFullPathIsNeededForARelativeDesktopFolder) {
    const std::wstring relative = text::CommandLineUsageMessage(
        ParseCommandLine({L"/install", L"/desktop", L"Desktop"}).desktopNotFullPath);
    EXPECT_EQ(relative.find(L"/desktop 后面须是桌面文件夹的完整路径"), 0u);
    EXPECT_NE(relative.find(L"“Desktop”不是完整路径"), std::wstring::npos);
    EXPECT_NE(relative.find(L"用法：\r\nVelmoraPatch.exe"), std::wstring::npos);
    EXPECT_EQ(relative.find(L"无法识别"), std::wstring::npos);
    EXPECT_EQ(relative.find(L"Z:"), std::wstring::npos) << "a relative folder is no Linux folder";
    // A Linux folder, as the shell gives $HOME/Desktop: its spelling on drive Z: as well.
    const std::wstring linuxFolder = text::CommandLineUsageMessage(
        ParseCommandLine({L"/install", L"/desktop", L"/home/ana/Desktop"}).desktopNotFullPath);
    EXPECT_EQ(linuxFolder.find(L"/desktop 后面须是桌面文件夹的完整路径"), 0u);
    EXPECT_NE(linuxFolder.find(
                  L"“/home/ana/Desktop”不是完整路径。\r\nLinux 的文件夹在 Wine 的 Z: 盘上：这个文件夹是 "
                  L"Z:\\home\\ana\\Desktop。\r\n用法："),
              std::wstring::npos);
    EXPECT_EQ(text::CommandLineUsageMessage(ParseCommandLine({L"/install", L"/silent"}).desktopNotFullPath),
              text::kCommandLineUsage.text);
}

TEST(CommandLineTest, EachArgumentLineAsksForItsRun) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - kParseCases));
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(AskedBy(line), c.asked);
        EXPECT_EQ(line.window(), c.asked == Asked::Window);
        EXPECT_EQ(line.quiet, c.quiet);
        EXPECT_EQ(line.desktop, c.desktop);
        EXPECT_EQ(line.desktopNotFullPath, c.notFullPath);
    }
}

TEST(CommandLineTest, OutcomesMapToTheDocumentedExitCodes) {
    const std::pair<Outcome, int> cases[] = {
        {Outcome::Done, 0},         {Outcome::Refused, 2}, {Outcome::Stopped, 3},
        {Outcome::NotInstalled, 4}, {Outcome::Damaged, 5},
    };
    for (const auto& [outcome, code] : cases) EXPECT_EQ(ExitCodeFor(outcome), code);
    EXPECT_EQ(exit_code::kNotInGameFolder, 1);
    EXPECT_EQ(exit_code::kBadArguments, 64);
}

// The first copy of a restart with administrator rights ends with the elevated copy's exit code,
// whatever its own outcome was: a real child process stands in for the elevated copy, and is
// asked for at once, while it is still starting.
TEST(CommandLineTest, RunRestartedWithRightsEndsWithTheElevatedCopysCode) {
    wchar_t system[MAX_PATH];
    ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
    for (const int code : {0, 3, 4, 64}) {
        std::wstring line = std::wstring(L"\"") + system + L"\\cmd.exe\" /c exit " + std::to_wstring(code);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                     nullptr, &startup, &started))
            << ::GetLastError();
        const UniqueHandle process(started.hProcess), thread(started.hThread);
        EXPECT_EQ(ExitCodeOfRun(Outcome::Refused, process.Get()), code);
    }
    // Without a restart the run's own outcome decides.
    EXPECT_EQ(ExitCodeOfRun(Outcome::Refused, nullptr), 2);
    EXPECT_EQ(ExitCodeOfRun(Outcome::Done, nullptr), 0);
}

// What CommandLineToArgvW makes of a program name followed by `arguments`.
std::vector<std::wstring> SplitAgain(const std::wstring& arguments) {
    const std::wstring line = L"\"C:\\Games\\VelmoraPatch.exe\" " + arguments;
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> split;
    for (int i = 1; argv && i < count; ++i) split.emplace_back(argv[i]);
    ::LocalFree(argv);
    return split;
}

// The copy restarted with administrator rights carries the procedure on and is given no desktop:
// the install's shortcut is saved by the copy that started it, as the user.
TEST(RestartArgumentsTest, CarryTheProcedureAndNoDesktop) {
    const struct {
        Procedure procedure;
        Asked asked;
        bool noShortcut;
    } cases[] = {{Procedure::Install, Asked::Install, true}, {Procedure::Uninstall, Asked::Uninstall, false}};
    for (const auto& c : cases) {
        const std::wstring arguments = Describe(c.procedure).restartArguments;
        EXPECT_EQ(arguments.find(L"desktop"), std::wstring::npos);
        const CommandLine line = ParseCommandLine(SplitAgain(arguments));
        EXPECT_EQ(AskedBy(line), c.asked);
        EXPECT_EQ(line.noShortcut, c.noShortcut);
        EXPECT_EQ(line.desktop, L"");
    }
}

}  // namespace
}  // namespace velmora
