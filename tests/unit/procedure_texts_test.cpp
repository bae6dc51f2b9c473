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

// Binary megabyte of 1048576 bytes, so the figures expected below count in units of 2^20, not
// 10^6.
constexpr uint64_t kMegabyte = 1 << 20;

// Sizes go in as bytes and come out as whole megabytes: the need is rounded up and the room
// rounded down, so a shortage of a single byte still shows as two different numbers.
struct RoomCase {
    const char* name;
    uint64_t needed, available;
    const wchar_t *needText, *roomText;
};

class DiskRoomMessage : public ::testing::TestWithParam<RoomCase> {};

TEST_P(DiskRoomMessage, NeverReadsAsIfTheNeedFitted) {
    // The obstacle, path and code are given here; the two sizes are set by name afterwards, so
    // they do not depend on the order of the remaining members.
    PreflightResult p{Obstacle::DiskFull, L"D:\\Games\\Velmora", ERROR_DISK_FULL};
    p.needed = GetParam().needed;
    p.available = GetParam().available;
    const std::wstring text = text::PreflightMessage(p);
    // The space before the figure and the punctuation after it are part of the match. Without them
    // an expected "3 MB" would also be found inside "13 MB".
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

// One refused check and the advice it must lead to. The flag comes last with a default, so rows
// for an ordinary copy can leave it out.
struct RefusalCase {
    const char* name;
    Obstacle obstacle;
    DWORD code;
    const wchar_t* advice;     // a phrase of the advice, which comes after the reason
    const wchar_t* notAdvice;  // advice that would be wrong for this cause, or null
    bool elevated = false;     // told to a copy that already has administrator rights
};

class RefusalMessage : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalMessage, NamesTheFileThenTheWindowsReasonThenTheAdvice) {
    const std::wstring path = L"D:\\Games\\Velmora\\Scene.pck";
    const PreflightResult p{GetParam().obstacle, path, GetParam().code, L"", 0, 0};
    const std::wstring text = text::PreflightMessage(p, GetParam().elevated);
    SCOPED_TRACE(::testing::PrintToString(text));  // the order checks below then show the text
    const size_t named = text.find(path);
    // The expected reason comes from the same function the message is compared with, so this holds
    // in whatever language Windows answers. It proves where the reason stands; the wording is
    // tested at the end of the file.
    const size_t reason = text.find(L"原因：" + text::WindowsReason(GetParam().code));
    const size_t advice = text.find(GetParam().advice);
    // These must stop the test before the order checks: npos is the largest size_t, so with the
    // reason missing "named < reason" would still pass.
    ASSERT_NE(named, std::wstring::npos);
    ASSERT_NE(reason, std::wstring::npos) << "carries the Windows reason";
    ASSERT_NE(advice, std::wstring::npos);
    EXPECT_LT(named, reason);
    EXPECT_LT(reason, advice);
    // HasSubstr builds a string from its argument, so a null pointer must not reach it.
    if (GetParam().notAdvice) {
        EXPECT_THAT(text, Not(HasSubstr(GetParam().notAdvice)));
    }
    EXPECT_THAT(text, HasSubstr(L"游戏目录中的文件都没有改动。"));
}

// The code alone cannot choose the advice: ReadOnly and AccessDenied both carry
// ERROR_ACCESS_DENIED, yet each forbids a word belonging to the other's advice. The two path
// obstacles likewise share one code, and the shortcut's must not suggest moving the game folder.
const RefusalCase kRefusals[] = {
    {"FolderDenied", Obstacle::FolderDenied, ERROR_ACCESS_DENIED, L"以管理员身份运行", nullptr},
    {"FolderFailed", Obstacle::FolderFailed, ERROR_WRITE_PROTECT, L"请检查该文件夹", nullptr},
    {"ReadOnly", Obstacle::ReadOnly, ERROR_ACCESS_DENIED, L"取消“只读”", L"管理员"},
    {"AccessDenied", Obstacle::AccessDenied, ERROR_ACCESS_DENIED, L"以管理员身份运行", L"只读"},
    // Administrator rights are what such a copy has already: it is not sent to get them.
    {"FolderDeniedToAnAdministrator", Obstacle::FolderDenied, ERROR_ACCESS_DENIED, L"该文件夹的“属性”→“安全”",
     L"以管理员身份运行", true},
    {"FileDeniedToAnAdministrator", Obstacle::AccessDenied, ERROR_ACCESS_DENIED, L"该文件的“属性”→“安全”",
     L"以管理员身份运行", true},
    {"ReadOnlyToAnAdministrator", Obstacle::ReadOnly, ERROR_ACCESS_DENIED, L"取消“只读”", L"管理员身份",
     true},
    {"NotAFile", Obstacle::NotAFile, ERROR_DIRECTORY, L"移走该文件夹", nullptr},
    {"NotAFolder", Obstacle::NotAFolder, ERROR_ALREADY_EXISTS, L"移走或改名该文件", nullptr},
    {"InUse", Obstacle::InUse, ERROR_SHARING_VIOLATION, L"关闭游戏", L"只读"},
    {"PathTooLong", Obstacle::PathTooLong, ERROR_FILENAME_EXCED_RANGE, L"路径较短的文件夹", nullptr},
    {"ShortcutPathTooLong", Obstacle::ShortcutPathTooLong, ERROR_FILENAME_EXCED_RANGE, L"“位置”",
     L"游戏目录移到"},
};
INSTANTIATE_TEST_SUITE_P(Cases, RefusalMessage, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop tells the step for what it is, what had been changed by then, and sends the player to
// the uninstall only when it has something of the game's to give back.
struct StopCase {
    const char* name;
    Procedure procedure;
    // In the rows below the two lists hold what was deleted and then what was written before the
    // stop. The last flag is true in the two rows whose message must point to the uninstall.
    text::StopReport stop;
    const wchar_t* doing;                 // what the step was doing, before the file
    std::vector<const wchar_t*> said;     // in this order, after the file and the reason
    std::vector<const wchar_t*> notSaid;  // anywhere
};
// GoogleTest finds this by the argument's type and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopMessage : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopMessage, NamesTheStepTheChangesAndOnlyTrueAdvice) {
    const StopCase& c = GetParam();
    const std::wstring text = c.procedure == Procedure::Install ? text::InstallStoppedMessage(c.stop)
                                                                : text::UninstallStoppedMessage(c.stop);
    SCOPED_TRACE(::testing::PrintToString(text));  // the order checks below then show the text
    // From here "at" is a cursor that moves forward through the text: file, reason, then the
    // phrases in turn.
    size_t at = text.find(c.stop.path);
    ASSERT_NE(at, std::wstring::npos);
    // No separate check for a missing phrase is needed: find then returns npos, which is not less
    // than "at", and the expectation fails.
    EXPECT_LT(text.find(c.doing), at) << "does not say what the step was doing";
    at = text.find(L"原因：" + text::WindowsReason(c.stop.code), at);
    ASSERT_NE(at, std::wstring::npos) << "carries the Windows reason after the file";
    for (const wchar_t* phrase : c.said) {
        const size_t found = text.find(phrase, at);
        EXPECT_NE(found, std::wstring::npos)
            << "does not say, in its place: " << ::testing::PrintToString(phrase);
        // A missing phrase leaves the cursor in place, so the phrases after it are still looked
        // for and reported.
        if (found != std::wstring::npos) at = found;
    }
    // Searched in the whole text, including the path and the Windows reason, so a forbidden phrase
    // must not occur in those either.
    for (const wchar_t* phrase : c.notSaid)
        EXPECT_THAT(text, Not(HasSubstr(phrase))) << "says: " << ::testing::PrintToString(phrase);
}

using Step = text::StopReport::Step;
constexpr wchar_t kScene[] = L"D:\\Games\\Velmora\\Scene.pck";
// Required in some rows and forbidden in others. If the program's wording changed, the forbidding
// rows alone would go on passing; the requiring rows are what reveal it.
constexpr wchar_t kBackToTheUninstall[] = L"点击“卸载汉化”可恢复";

// The file a step failed on is not among the changes: the stop at Scene.pck lists just the
// launcher as written and says Scene.pck is unchanged. That row forbids the longer "都没有改动", since
// the bare "没有改动" belongs to the sentence it requires.
const StopCase kStopCases[] = {
    {"InstallAtItsFirstDelete",
     Procedure::Install,
     {Step::Delete, L"D:\\Games\\Velmora\\reg.ini", ERROR_SHARING_VIOLATION, {}, {}, false},
     L"删除以下文件时出错",
     {L"游戏目录中的文件都没有改动", L"再次点击“安装汉化”"},
     {L"写入", kBackToTheUninstall}},
    {"InstallAfterADeleteAndTheLauncher",
     Procedure::Install,
     {Step::Write, kScene, ERROR_ACCESS_DENIED, {L"reg.ini"}, {L"mirelo_chs.exe"}, false},
     L"写入以下文件时出错",
     {L"删除了 reg.ini", L"写入了 mirelo_chs.exe", L"Scene.pck 和 Gameexe.dat 没有改动",
      L"再次点击“安装汉化”"},
     {kBackToTheUninstall, L"都没有改动", L"游戏原有的文件没有改动"}},
    {"InstallAfterTheSceneArchive",
     Procedure::Install,
     {Step::Write,
      L"D:\\Games\\Velmora\\SiglusUniversalPatch.dll",
      ERROR_DISK_FULL,
      {L"reg.ini", L"data2.bin"},
      {L"mirelo_chs.exe", L"Scene.pck"},
      true},
     L"写入以下文件时出错",
     {L"删除了 reg.ini、data2.bin", L"写入了 mirelo_chs.exe、Scene.pck", kBackToTheUninstall},
     {L"没有改动", L"再次点击“安装汉化”"}},
    {"InstallInThePictures",
     Procedure::Install,
     {Step::Unpack,
      L"D:\\Games\\Velmora\\g00\\bg01.g00",
      ERROR_DISK_FULL,
      {},
      {L"Scene.pck", L"Gameexe.dat", text::kPicturesChange},
      true},
     L"解压图片时出错",
     {L"写入了 Scene.pck、Gameexe.dat、g00 中的图片", kBackToTheUninstall},
     {L"写入以下文件时出错", L"没有改动"}},
    {"UninstallAtADelete",
     Procedure::Uninstall,
     {Step::Delete,
      L"D:\\Games\\Velmora\\SiglusUniversalPatch.dll",
      ERROR_SHARING_VIOLATION,
      {L"data.bin"},
      {},
      false},
     L"删除以下文件时出错",
     {L"删除了 data.bin", L"再次点击“卸载汉化”"},
     {L"写入", L"处理", L"没有改动"}},
    {"UninstallAtItsFirstStep",
     Procedure::Uninstall,
     {Step::Delete, L"D:\\Games\\Velmora\\data.bin", ERROR_SHARING_VIOLATION, {}, {}, false},
     L"删除以下文件时出错",
     {L"都没有改动", L"再次点击“卸载汉化”"},
     {L"写入"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, StopMessage, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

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
