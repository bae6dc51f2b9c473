// The messages of the check before any change: file, Windows reason, advice; honest figures.
#include "installer/procedure_texts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/win_error.h"
#include "installer/outcome.h"

namespace velmora::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr uint64_t kMegabyte = 1 << 20;
constexpr wchar_t kGameOnD[] = L"D:\\Games\\Velmora";
constexpr wchar_t kSceneOnD[] = L"D:\\Games\\Velmora\\Scene.pck";
constexpr wchar_t kG00OnD[] = L"D:\\Games\\Velmora\\g00";
// The desktop named with /desktop, here inside the game folder so that the played Wine's Unix
// path of the game folder covers it too.
constexpr wchar_t kDesktopOnD[] = L"D:\\Games\\Velmora\\Desktop";

// The plan a problem of the check is told against: where in it the problem lies (the game
// folder, g00, a file, the desktop) is part of what the message says.
ChangePlan PlanOnD() {
    ChangePlan plan;
    plan.folders = {kGameOnD, kG00OnD};
    plan.replaced = {kSceneOnD, L"D:\\Games\\Velmora\\Gameexe.dat"};
    plan.pictures = {L"D:\\Games\\Velmora\\g00\\bg01.g00"};
    plan.shortcuts = {std::wstring(kDesktopOnD) + L"\\Velmora.lnk"};
    return plan;
}

// Sizes go in as bytes and come out as whole megabytes: the need is rounded up and the room
// rounded down, so a shortage of a single byte still shows as two different numbers.
struct RoomCase {
    const char* name;
    uint64_t needed, available;
    const wchar_t *needText, *roomText;
};

class DiskRoomMessage : public ::testing::TestWithParam<RoomCase> {};

TEST_P(DiskRoomMessage, NeverReadsAsIfTheNeedFitted) {
    ChangePlan plan = PlanOnD();
    plan.bytesNeeded = GetParam().needed;
    WinFailure full{kGameOnD, ERROR_DISK_FULL};
    full.cause = Cause::NoRoom;
    full.roomLeft = GetParam().available;
    const std::wstring text = text::PreflightMessage(Status::Failed(full), plan);
    EXPECT_THAT(text, HasSubstr(std::wstring(L"需要约 ") + GetParam().needText + L"，"));
    EXPECT_THAT(text, HasSubstr(std::wstring(L"只剩 ") + GetParam().roomText + L"。"));
}

// OneByteShort needs 15 MB and has 15 MB less one byte. Rounding both to the nearest would print
// 15 and 15, as if it fitted; up and down gives 15 and 14. NothingLeft needs one byte, which
// rounds up to 1 MB, never to 0.
const RoomCase kRoomCases[] = {
    {"JustOverAWholeNumber", 14 * kMegabyte + 1, 14 * kMegabyte + kMegabyte / 2, L"15 MB", L"14 MB"},
    {"OneByteShort", 15 * kMegabyte, 15 * kMegabyte - 1, L"15 MB", L"14 MB"},
    {"WholeNumbers", 20 * kMegabyte, 3 * kMegabyte, L"20 MB", L"3 MB"},
    {"NothingLeft", 1, 0, L"1 MB", L"0 MB"},
};
// GoogleTest puts this name into the test's own name, so names must be unique within the table and
// hold just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DiskRoomMessage, ::testing::ValuesIn(kRoomCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    Cause cause;
    const wchar_t* path;  // where in PlanOnD()
    DWORD code;
    const wchar_t* advice;     // a phrase of the advice, which comes after the reason
    const wchar_t* notAdvice;  // advice that would be wrong for this cause, or null
    bool elevated = false;     // told to a copy that already has administrator rights
};

class RefusalMessage : public ::testing::TestWithParam<RefusalCase> {};

// On Windows (played, whatever the tests run on): the texts as they have always been.
TEST_P(RefusalMessage, NamesTheFileThenTheWindowsReasonThenTheAdvice) {
    const std::wstring path = GetParam().path;
    const Status p = Status::Failed(path, GetParam().code, GetParam().cause);
    const std::wstring text = text::PreflightMessage(p, PlanOnD(), GetParam().elevated, HostSystem{});
    SCOPED_TRACE(::testing::PrintToString(text));  // the order checks below then show the text
    const size_t named = text.find(path);
    const size_t reason = text.find(L"原因：" + text::WindowsReason(GetParam().code));
    const size_t advice = text.find(GetParam().advice);
    ASSERT_NE(named, std::wstring::npos);
    ASSERT_NE(reason, std::wstring::npos) << "carries the Windows reason";
    ASSERT_NE(advice, std::wstring::npos);
    EXPECT_LT(named, reason);
    EXPECT_LT(reason, advice);
    if (GetParam().notAdvice) {
        EXPECT_THAT(text, Not(HasSubstr(GetParam().notAdvice)));
    }
    EXPECT_THAT(text, HasSubstr(L"游戏目录中的文件都没有改动。"));
}

// A path the check found too long: a temporary file in g00, and one beside the shortcut.
const std::wstring kLongInG00 = std::wstring(kG00OnD) + L"\\" + std::wstring(250, L'v') + L".tmp";
const std::wstring kLongOnDesktop = std::wstring(kDesktopOnD) + L"\\" + std::wstring(250, L'v') + L".tmp";

const RefusalCase kRefusals[] = {
    {"FolderDenied", Cause::Denied, kGameOnD, ERROR_ACCESS_DENIED, L"以管理员身份运行", nullptr},
    {"FolderFailed", Cause::Windows, kGameOnD, ERROR_WRITE_PROTECT, L"请检查该文件夹", nullptr},
    {"ReadOnly", Cause::ReadOnly, kSceneOnD, ERROR_ACCESS_DENIED, L"取消“只读”", L"管理员"},
    // A file or a folder in a game folder the user may write: how to change its rights, never
    // administrator rights.
    {"AccessDenied", Cause::Denied, kSceneOnD, ERROR_ACCESS_DENIED,
     L"该文件的“属性”→“安全”中允许当前用户修改它", L"管理员身份"},
    {"InnerFolderDenied", Cause::Denied, kG00OnD, ERROR_ACCESS_DENIED,
     L"该文件夹的“属性”→“安全”中允许当前用户修改它", L"管理员身份"},
    {"InnerFolderDeniedToAnAdministrator", Cause::Denied, kG00OnD, ERROR_ACCESS_DENIED,
     L"本程序已经有管理员权限", L"以管理员身份运行", true},
    // Administrator rights are what such a copy has already: it is not sent to get them.
    {"FolderDeniedToAnAdministrator", Cause::Denied, kGameOnD, ERROR_ACCESS_DENIED,
     L"该文件夹的“属性”→“安全”", L"以管理员身份运行", true},
    {"FileDeniedToAnAdministrator", Cause::Denied, kSceneOnD, ERROR_ACCESS_DENIED, L"该文件的“属性”→“安全”",
     L"以管理员身份运行", true},
    {"ReadOnlyToAnAdministrator", Cause::ReadOnly, kSceneOnD, ERROR_ACCESS_DENIED, L"取消“只读”",
     L"管理员身份", true},
    {"NotAFile", Cause::NotAFile, kSceneOnD, ERROR_DIRECTORY, L"移走该文件夹", nullptr},
    {"NotAFolder", Cause::NotAFolder, kG00OnD, ERROR_ALREADY_EXISTS, L"移走或改名该文件", nullptr},
    {"InUse", Cause::Held, kSceneOnD, ERROR_SHARING_VIOLATION, L"关闭游戏", L"只读"},
    // A file that cannot be opened for another reason is told as one in use.
    {"FileFailed", Cause::Windows, kSceneOnD, ERROR_INVALID_FUNCTION, L"关闭游戏", L"该文件夹"},
    {"PathTooLong", Cause::PathTooLong, kLongInG00.c_str(), ERROR_FILENAME_EXCED_RANGE, L"路径较短的文件夹",
     L"桌面"},
    {"ShortcutPathTooLong", Cause::PathTooLong, kLongOnDesktop.c_str(), ERROR_FILENAME_EXCED_RANGE, L"“位置”",
     L"游戏目录移到"},
    {"ShortcutFolderMissing", Cause::NotFound, kDesktopOnD, ERROR_PATH_NOT_FOUND,
     L"请用 /desktop 指定一个已有的文件夹", nullptr},
    {"ShortcutFolderIsAFile", Cause::NotAFolder, kDesktopOnD, ERROR_DIRECTORY,
     L"请用 /desktop 指定一个已有的文件夹", L"移走或改名"},
    {"ShortcutFolderDenied", Cause::Denied, kDesktopOnD, ERROR_ACCESS_DENIED,
     L"该文件夹的“属性”→“安全”中允许当前用户在其中写入文件", L"管理员"},
    {"Link", Cause::Link, kG00OnD, ERROR_CANT_RESOLVE_FILENAME, L"请删除该链接", nullptr},
    {"HardLinked", Cause::HardLinked, kSceneOnD, ERROR_ACCESS_DENIED, L"取消“只读”", L"管理员"},
};
INSTANTIATE_TEST_SUITE_P(Cases, RefusalMessage, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Under Wine (played): a refused file or folder is named with what changes its rights there, the
// Linux file manager's permissions or chmod in a terminal with the Unix path, quoted for the
// shell; never Windows' 安全 page, which Wine's dialogs lack, nor administrator rights, which
// change nothing there, whether this copy has them or not.
std::wstring UnixPathOfAGameUnderWine(const std::wstring& path) {
    const std::wstring folder = L"D:\\Games\\Velmora";
    std::wstring unix = L"/home/player/Zoë's Games/Velmora" + path.substr(folder.size());
    for (wchar_t& c : unix)
        if (c == L'\\') c = L'/';
    return unix;
}
std::wstring NoUnixPath(const std::wstring&) { return L""; }

TEST(RefusalMessageUnderWine, NamesTheFileManagerAndChmodWithTheUnixPath) {
    const HostSystem wine{.wine = true, .unixPath = UnixPathOfAGameUnderWine};
    const struct {
        Cause cause;
        const wchar_t* file;  // in the game folder (PlanOnD())
        const wchar_t* what;
    } cases[] = {
        {Cause::Denied, L"", L"该文件夹"},          {Cause::Denied, L"\\g00", L"该文件夹"},
        {Cause::Denied, L"\\Scene.pck", L"该文件"}, {Cause::ReadOnly, L"\\Gameexe.dat", L"该文件"},
        {Cause::Denied, L"\\Desktop", L"该文件夹"},
    };
    for (const auto& c : cases)
        for (const bool elevated : {false, true}) {
            const std::wstring path = L"D:\\Games\\Velmora" + std::wstring(c.file);
            const std::wstring text = text::PreflightMessage(
                Status::Failed(path, ERROR_ACCESS_DENIED, c.cause), PlanOnD(), elevated, wine);
            SCOPED_TRACE(::testing::PrintToString(text));
            EXPECT_THAT(text, HasSubstr(L"\r\n" + path + L"\r\n原因："));
            EXPECT_THAT(text, HasSubstr(std::wstring(L"请在 Linux 的文件管理器中打开") + c.what +
                                        L"的“属性”→“权限”"));
            EXPECT_THAT(text,
                        HasSubstr(L"\r\nchmod u+w '/home/player/Zoë'\\''s Games/Velmora" +
                                  std::wstring(c.file).replace(0, c.file[0] ? 1 : 0, c.file[0] ? L"/" : L"") +
                                  L"'\r\n"));
            for (const wchar_t* windowsOnly : {L"“安全”", L"管理员"})
                EXPECT_THAT(text, Not(HasSubstr(windowsOnly)));
            EXPECT_TRUE(text.ends_with(L"游戏目录中的文件都没有改动。"));
        }
    // Where Wine gives no Unix path, chmod is named without one.
    const HostSystem pathless{.wine = true, .unixPath = NoUnixPath};
    const std::wstring text = text::PreflightMessage(
        Status::Failed(kSceneOnD, ERROR_ACCESS_DENIED, Cause::Denied), PlanOnD(), false, pathless);
    EXPECT_THAT(text, HasSubstr(L"chmod u+w 允许写入后再试。"));
    EXPECT_THAT(text, Not(HasSubstr(L"'")));
}

// The restart with administrator rights is offered only on Windows, for a game folder closed to
// the user: under Wine it changes nothing.
TEST(MayRestartElevated, OnlyOnWindowsForTheGameFolder) {
    const HostSystem wine{.wine = true, .unixPath = NoUnixPath};
    const ChangePlan plan = PlanOnD();
    const auto denied = [](const wchar_t* path) {
        return Status::Failed(path, ERROR_ACCESS_DENIED, Cause::Denied);
    };
    EXPECT_TRUE(MayRestartElevated(denied(kGameOnD), plan, HostSystem{}));
    EXPECT_FALSE(MayRestartElevated(denied(kGameOnD), plan, wine));
    for (const wchar_t* other : {kG00OnD, kSceneOnD, kDesktopOnD})
        EXPECT_FALSE(MayRestartElevated(denied(other), plan, HostSystem{}))
            << ::testing::PrintToString(other);
    // The game folder refusing for another reason, or read-only files in it, are no reason either.
    EXPECT_FALSE(MayRestartElevated(Status::Failed(kGameOnD, ERROR_WRITE_PROTECT), plan, HostSystem{}));
    EXPECT_FALSE(MayRestartElevated(Status::Failed(kSceneOnD, ERROR_ACCESS_DENIED, Cause::ReadOnly), plan,
                                    HostSystem{}));
}

// A stop tells what failed at which file, exactly the changes of its journal, which Scene.pck and
// Gameexe.dat the folder holds now, and only the advice that never costs a game file: the same
// button again. It never sends the player to the uninstall to get the game's files back: that
// writes the translated pictures over the game's own.
struct StopCase {
    const char* name;
    Procedure procedure;
    ProcedureStep::Kind step;
    Cause cause;  // the failure's, as the step or the check met it
    WinFailure failure;
    std::vector<const wchar_t*> deleted, written, leftBehind;  // the journal
    GameFilesState gameFiles;
    const wchar_t* doing;                 // what failed, before the file
    std::vector<const wchar_t*> said;     // in this order, after the file and the reason
    std::vector<const wchar_t*> notSaid;  // anywhere
};
// GoogleTest finds this by the argument's type and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopMessage : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopMessage, NamesTheFaultTheJournalTheFolderAndOnlySafeAdvice) {
    const StopCase& c = GetParam();
    WinFailure failure = c.failure;
    failure.cause = c.cause;
    text::StopReport stop{c.procedure, c.step, failure};
    for (const wchar_t* name : c.deleted) stop.changes.Deleted(name);
    for (const wchar_t* name : c.written) stop.changes.Written(name);
    for (const wchar_t* name : c.leftBehind) stop.changes.LeftBehind(name);
    stop.gameFiles = c.gameFiles;
    const std::wstring text = text::StopMessage(stop);
    SCOPED_TRACE(::testing::PrintToString(text));  // the order checks below then show the text
    size_t at = text.find(c.failure.path);
    ASSERT_NE(at, std::wstring::npos);
    EXPECT_LT(text.find(c.doing), at) << "does not say what failed";
    at = text.find(L"原因：" + text::WindowsReason(c.failure.code), at);
    ASSERT_NE(at, std::wstring::npos) << "carries the Windows reason after the file";
    for (const wchar_t* phrase : c.said) {
        const size_t found = text.find(phrase, at);
        EXPECT_NE(found, std::wstring::npos)
            << "does not say, in its place: " << ::testing::PrintToString(phrase);
        if (found != std::wstring::npos) at = found;
    }
    for (const wchar_t* phrase : c.notSaid)
        EXPECT_THAT(text, Not(HasSubstr(phrase))) << "says: " << ::testing::PrintToString(phrase);
    for (const wchar_t* unsafe : {L"可恢复", L"恢复游戏原有的文件"})
        EXPECT_THAT(text, Not(HasSubstr(unsafe))) << "promises the uninstall gives the game's files back";
}

using Kind = ProcedureStep::Kind;
constexpr wchar_t kScene[] = L"D:\\Games\\Velmora\\Scene.pck";
constexpr GameFilesState kOwnFiles{GameFileState::Own, GameFileState::Own};
// The launcher is there: the uninstall would run.
constexpr GameFilesState kOwnFilesAndTheLauncher{GameFileState::Own, GameFileState::Own, true};
constexpr GameFilesState kTranslatedFiles{GameFileState::Translated, GameFileState::Translated, true};
constexpr wchar_t kWhatTheUninstallDoes[] =
    L"“卸载汉化”会写回游戏原有的 Scene.pck 和 Gameexe.dat，并在 g00 中写入汉化的图片";

const StopCase kStopCases[] = {
    {"InstallAtItsFirstDelete",
     Procedure::Install,
     Kind::Delete,
     Cause::Windows,
     {L"D:\\Games\\Velmora\\reg.ini", ERROR_SHARING_VIOLATION},
     {},
     {},
     {},
     kOwnFiles,
     L"删除以下文件时出错",
     {L"游戏目录中的文件都没有改动", L"再次点击“安装汉化”"},
     {L"写入", L"卸载汉化", L"Scene.pck 和"}},
    // Only the launcher written: the game's own files, and all the game's own pictures in g00,
    // which the uninstall would write over, since by the launcher it finds a translation.
    {"InstallAfterADeleteAndTheLauncher",
     Procedure::Install,
     Kind::Write,
     Cause::Windows,
     {kScene, ERROR_ACCESS_DENIED},
     {L"reg.ini"},
     {L"mirelo_chs.exe"},
     {},
     kOwnFilesAndTheLauncher,
     L"写入以下文件时出错",
     {L"删除了 reg.ini", L"写入了 mirelo_chs.exe", L"游戏目录中的 Scene.pck 和 Gameexe.dat 是游戏原有的",
      L"再次点击“安装汉化”", kWhatTheUninstallDoes},
     {L"都没有改动", L"等待"}},
    // Without the launcher the uninstall changes nothing ("您还没有安装汉化"): no note.
    {"InstallStoppedBeforeTheLauncher",
     Procedure::Install,
     Kind::Write,
     Cause::Windows,
     {L"D:\\Games\\Velmora\\mirelo_chs.exe", ERROR_DISK_FULL},
     {L"reg.ini"},
     {L"data.bin"},
     {},
     kOwnFiles,
     L"写入以下文件时出错",
     {L"删除了 reg.ini", L"写入了 data.bin", L"是游戏原有的", L"再次点击“安装汉化”"},
     {L"卸载汉化"}},
    // A whole file that cannot be read is said to be unreadable, with the reason, never another
    // file: nothing is known of its bytes.
    {"InstallWithTheSceneArchiveUnreadable",
     Procedure::Install,
     Kind::Write,
     Cause::Held,
     {kScene, ERROR_SHARING_VIOLATION, kHeldFileWaitLimit},
     {L"reg.ini"},
     {L"mirelo_chs.exe"},
     {},
     {GameFileState::Unreadable, GameFileState::Own, true, ERROR_SHARING_VIOLATION},
     L"写入以下文件时出错",
     {L"它正被其他程序使用，等待 5 秒后仍未释放", L"游戏目录中的 Scene.pck 无法读取（原因：",
      L"），Gameexe.dat 是游戏原有的。", kWhatTheUninstallDoes},
     {L"都不同"}},
    {"UninstallWithBothFilesUnreadable",
     Procedure::Uninstall,
     Kind::Check,
     Cause::Held,
     {L"D:\\Games\\Velmora\\Gameexe.dat", ERROR_SHARING_VIOLATION, kHeldFileWaitLimit},
     {L"SiglusUniversalPatch.dll"},
     {L"Scene.pck", L"Gameexe.dat"},
     {},
     {GameFileState::Unreadable, GameFileState::Unreadable, true, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
     L"写入完成后检查时无法读取文件",
     {L"等待 5 秒后仍未释放", L"游戏目录中的 Scene.pck 和 Gameexe.dat 无法读取（原因："},
     {L"都不同", L"卸载汉化”会"}},
    // Access denied through the whole wait and no program named: the rights may be what refuses
    // it (a file closed to the user, a folder made read-only), not only another program.
    {"DeniedThroughTheWaitWithNoHolder",
     Procedure::Install,
     Kind::Delete,
     Cause::Held,
     {L"D:\\Games\\Velmora\\reg.ini", ERROR_ACCESS_DENIED, kHeldFileWaitLimit},
     {},
     {},
     {},
     kOwnFiles,
     L"删除以下文件时出错",
     {L"等待 5 秒后仍被拒绝访问，也没有查到使用它的程序", L"权限不允许修改它",
      L"检查该文件和它所在文件夹的权限", L"都没有改动"},
     {L"它正被其他程序使用，等待"}},
    {"DeniedThroughTheWaitAtTheCheck",
     Procedure::Install,
     Kind::Check,
     Cause::Held,
     {kScene, ERROR_ACCESS_DENIED, kHeldFileWaitLimit},
     {},
     {L"Scene.pck"},
     {},
     kTranslatedFiles,
     L"写入完成后检查时无法读取文件",
     {L"仍被拒绝访问", L"权限不允许读取它", L"写入了 Scene.pck"},
     {L"它正被其他程序使用，等待", L"杀毒软件"}},
    // Every file of the program's own it could not remove is named, its temporary files too.
    {"TemporaryFilesLeftBehind",
     Procedure::Install,
     Kind::Unpack,
     Cause::Held,
     {L"D:\\Games\\Velmora\\g00\\bg01.g00", ERROR_SHARING_VIOLATION, kHeldFileWaitLimit},
     {},
     {L"Scene.pck", L"Gameexe.dat"},
     {L"data.bin", L"~velmora-0123abcd.tmp", L"g00\\~velmora-89abcdef.tmp", L"~velmora.lock"},
     kTranslatedFiles,
     L"解压图片时出错",
     {L"未能删除本程序写入的临时文件：data.bin、~velmora-0123abcd.tmp、g00\\~velmora-89abcdef.tmp、~velmora."
      L"lock。"},
     {}},
    // The stop the old advice turned into lost pictures: the scene archive replaced, the pictures
    // not yet touched. The same button finishes the install; the uninstall is only described.
    {"InstallAfterTheSceneArchive",
     Procedure::Install,
     Kind::Write,
     Cause::Held,
     {L"D:\\Games\\Velmora\\Gameexe.dat", ERROR_SHARING_VIOLATION, kHeldFileWaitLimit},
     {L"reg.ini", L"data2.bin"},
     {L"mirelo_chs.exe", L"Scene.pck"},
     {},
     {GameFileState::Translated, GameFileState::Own, true},
     L"写入以下文件时出错",
     {L"等待 5 秒后仍未释放", L"删除了 reg.ini、data2.bin", L"写入了 mirelo_chs.exe、Scene.pck",
      L"游戏目录中的 Scene.pck 是汉化版本，Gameexe.dat 是游戏原有的", L"再次点击“安装汉化”",
      kWhatTheUninstallDoes},
     {L"没有改动"}},
    {"InstallInThePictures",
     Procedure::Install,
     Kind::Unpack,
     Cause::Windows,
     {L"D:\\Games\\Velmora\\g00\\bg01.g00", ERROR_DISK_FULL},
     {},
     {L"Scene.pck", L"Gameexe.dat", text::kPicturesChange},
     {L"data.bin"},
     kTranslatedFiles,
     L"解压图片时出错",
     {L"写入了 Scene.pck、Gameexe.dat、g00 中的图片", L"未能删除本程序写入的临时文件：data.bin",
      L"Scene.pck 和 Gameexe.dat 是汉化版本", L"再次点击“安装汉化”"},
     {L"写入以下文件时出错", L"没有改动", L"等待"}},
    // A second install over an installed folder: the folder, not the run, says which files it holds.
    {"SecondInstallAtItsFirstWrite",
     Procedure::Install,
     Kind::Write,
     Cause::Windows,
     {L"D:\\Games\\Velmora\\mirelo_chs.exe", ERROR_ACCESS_DENIED},
     {L"reg.ini"},
     {},
     {},
     kTranslatedFiles,
     L"写入以下文件时出错",
     {L"删除了 reg.ini", L"Scene.pck 和 Gameexe.dat 是汉化版本", L"再次点击“安装汉化”",
      kWhatTheUninstallDoes},
     {L"是游戏原有的"}},
    // The check after writing lists what the run changed, like every other stop.
    {"InstallAtTheCheckAfterWriting",
     Procedure::Install,
     Kind::Check,
     Cause::Changed,
     {L"D:\\Games\\Velmora\\mirelo_chs.exe", ERROR_FILE_CORRUPT},
     {L"reg.ini"},
     {L"mirelo_chs.exe", L"Scene.pck", L"Gameexe.dat", text::kPicturesChange},
     {},
     kTranslatedFiles,
     L"写入完成后检查时发现文件已被改动",
     {L"杀毒软件", L"删除了 reg.ini", L"写入了 mirelo_chs.exe、Scene.pck、Gameexe.dat、g00 中的图片",
      L"再次点击“安装汉化”"},
     {L"没有改动"}},
    {"ReadErrorAtTheCheck",
     Procedure::Install,
     Kind::Check,
     Cause::Held,
     {L"D:\\Games\\Velmora\\Scene.pck", ERROR_LOCK_VIOLATION, kHeldFileWaitLimit},
     {},
     {L"Scene.pck"},
     {},
     kTranslatedFiles,
     L"写入完成后检查时无法读取文件",
     {L"等待 5 秒后仍未释放", L"写入了 Scene.pck"},
     {L"杀毒软件"}},
    // A delete the system answered while the name stayed is no delete.
    {"UninstallWhoseDeleteLeftTheFile",
     Procedure::Uninstall,
     Kind::Delete,
     Cause::NotDone,
     {L"D:\\Games\\Velmora\\mirelo_chs.exe", ERROR_DELETE_PENDING},
     {L"data.bin", L"SiglusUniversalPatch.dll"},
     {L"Scene.pck", L"Gameexe.dat", text::kPicturesChange},
     {},
     kOwnFiles,
     L"删除以下文件时出错",
     {L"该文件仍在", L"删除了 data.bin、SiglusUniversalPatch.dll", L"Scene.pck 和 Gameexe.dat 是游戏原有的",
      L"再次点击“卸载汉化”"},
     {L"mirelo_chs.exe、", L"会写回", L"没有改动"}},
    {"UninstallAtItsFirstStep",
     Procedure::Uninstall,
     Kind::Delete,
     Cause::Windows,
     {L"D:\\Games\\Velmora\\data.bin", ERROR_SHARING_VIOLATION},
     {},
     {},
     {},
     kTranslatedFiles,
     L"删除以下文件时出错",
     {L"都没有改动", L"再次点击“卸载汉化”"},
     {L"写入"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, StopMessage, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The journal holds what is on the disk: a file the run wrote and removed again is no change,
// one it could not remove is left behind, and each name stands once.
TEST(ChangeJournal, HoldsWhatTheDiskShows) {
    ChangeJournal journal;
    journal.Deleted(L"reg.ini");
    journal.Written(L"data2.bin", false);  // added, then removed: no change
    journal.Written(L"data.bin", true);    // an old one replaced, then removed: deleted
    journal.Written(L"Scene.pck");
    journal.Written(L"Scene.pck");
    journal.Deleted(L"data2.bin");
    journal.Deleted(L"data.bin");
    journal.Written(L"SiglusEnginePatch.ini", false);
    journal.LeftBehind(L"SiglusEnginePatch.ini");
    journal.Written(L"data3.bin");
    journal.LeftBehind(L"data3.bin");
    EXPECT_EQ(journal.deleted(), (std::vector<std::wstring>{L"reg.ini", L"data.bin"}));
    EXPECT_EQ(journal.written(), std::vector<std::wstring>{L"Scene.pck"});
    EXPECT_EQ(journal.leftBehind(), (std::vector<std::wstring>{L"SiglusEnginePatch.ini", L"data3.bin"}));
}

// The reason is Windows' own text, without its line break and full stop; a code Windows has no
// text for is given by its number.
TEST(WindowsReason, SystemTextOrTheNumber) {
    const std::wstring notFound = text::WindowsReason(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(notFound.empty());
    EXPECT_EQ(notFound, SystemErrorText(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(notFound.ends_with(L"\n") || notFound.ends_with(L".")) << ::testing::PrintToString(notFound);
    // Both codes have bit 29 set, which Windows reserves for applications, so no system message
    // uses them. The number is expected in decimal: 0x2000ABCD is 536870912 + 43981 = 536914893.
    const struct {
        DWORD code;
        const wchar_t* reason;
    } unknown[] = {{0x2000ABCD, L"错误 536914893"}, {0x20000000, L"错误 536870912"}};
    for (const auto& c : unknown) {
        // Checks the premise first: if the system did have a text for the code, the comparison
        // with the number would mean nothing.
        ASSERT_EQ(SystemErrorText(c.code), L"") << c.code;
        EXPECT_EQ(text::WindowsReason(c.code), c.reason);
    }
}

}  // namespace
}  // namespace velmora::testing
