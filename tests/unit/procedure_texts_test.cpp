// The messages of the check before any change: file, Windows reason, advice; honest figures.
#include "installer/procedure_texts.h"

#include <gtest/gtest.h>

#include "base/win_error.h"

namespace velmora::testing {
namespace {

constexpr uint64_t kMegabyte = 1 << 20;

struct RoomCase {
    const char* name;
    uint64_t needed, available;
    const wchar_t *needText, *roomText;
};

class DiskRoomMessage : public ::testing::TestWithParam<RoomCase> {};

TEST_P(DiskRoomMessage, NeverReadsAsIfTheNeedFitted) {
    PreflightResult p{Obstacle::DiskFull, L"D:\\Games\\Velmora", ERROR_DISK_FULL};
    p.needed = GetParam().needed;
    p.available = GetParam().available;
    const std::wstring text = text::PreflightMessage(p);
    EXPECT_NE(text.find(std::wstring(L"需要约 ") + GetParam().needText + L"，"), std::wstring::npos);
    EXPECT_NE(text.find(std::wstring(L"只剩 ") + GetParam().roomText + L"。"), std::wstring::npos);
}

const RoomCase kRoomCases[] = {
    {"JustOverAWholeNumber", 14 * kMegabyte + 1, 14 * kMegabyte + kMegabyte / 2, L"15 MB", L"14 MB"},
    {"OneByteShort", 15 * kMegabyte, 15 * kMegabyte - 1, L"15 MB", L"14 MB"},
    {"WholeNumbers", 20 * kMegabyte, 3 * kMegabyte, L"20 MB", L"3 MB"},
    {"NothingLeft", 1, 0, L"1 MB", L"0 MB"},
};
INSTANTIATE_TEST_SUITE_P(Cases, DiskRoomMessage, ::testing::ValuesIn(kRoomCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    Obstacle obstacle;
    DWORD code;
    const wchar_t* advice;     // a phrase of the advice, which comes after the reason
    const wchar_t* notAdvice;  // advice that would be wrong for this cause, or null
};

class RefusalMessage : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalMessage, NamesTheFileThenTheWindowsReasonThenTheAdvice) {
    const std::wstring path = L"D:\\Games\\Velmora\\Scene.pck";
    const PreflightResult p{GetParam().obstacle, path, GetParam().code, L"", 0, 0};
    const std::wstring text = text::PreflightMessage(p);
    const size_t named = text.find(path);
    const size_t reason = text.find(L"原因：" + WindowsErrorText(GetParam().code));
    const size_t advice = text.find(GetParam().advice);
    ASSERT_NE(named, std::wstring::npos);
    ASSERT_NE(reason, std::wstring::npos) << "carries the Windows reason";
    ASSERT_NE(advice, std::wstring::npos);
    EXPECT_LT(named, reason);
    EXPECT_LT(reason, advice);
    if (GetParam().notAdvice) {
        EXPECT_EQ(text.find(GetParam().notAdvice), std::wstring::npos);
    }
    EXPECT_NE(text.find(L"游戏目录中的文件都没有改动。"), std::wstring::npos);
}

const RefusalCase kRefusals[] = {
    {"FolderDenied", Obstacle::FolderDenied, ERROR_ACCESS_DENIED, L"以管理员身份运行", nullptr},
    {"FolderFailed", Obstacle::FolderFailed, ERROR_WRITE_PROTECT, L"请检查该文件夹", nullptr},
    {"ReadOnly", Obstacle::ReadOnly, ERROR_ACCESS_DENIED, L"取消“只读”", L"管理员"},
    {"AccessDenied", Obstacle::AccessDenied, ERROR_ACCESS_DENIED, L"以管理员身份运行", L"只读"},
    {"NotAFile", Obstacle::NotAFile, ERROR_DIRECTORY, L"移走该文件夹", nullptr},
    {"NotAFolder", Obstacle::NotAFolder, ERROR_ALREADY_EXISTS, L"移走或改名该文件", nullptr},
    {"InUse", Obstacle::InUse, ERROR_SHARING_VIOLATION, L"关闭游戏", L"只读"},
    {"PathTooLong", Obstacle::PathTooLong, ERROR_FILENAME_EXCED_RANGE, L"路径较短的文件夹", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Cases, RefusalMessage, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::testing
