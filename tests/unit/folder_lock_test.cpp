// The folder mutex's name: one per folder whatever its spelling, always a name Windows accepts.
#include "installer/folder_lock.h"

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

TEST(FolderLockName, SameFolderInAnySpellingSharesOneName) {
    const struct {
        const wchar_t *a, *b;
        bool same;
    } cases[] = {
        {L"D:\\Games\\Velmora", L"d:\\games\\VELMORA", true},
        {L"D:\\Games\\Velmora", L"D:\\Games\\Velmora\\", true},
        {L"D:\\Games\\Ωμέγα", L"D:\\GAMES\\ΩΜΈΓΑ", true},
        {L"D:\\Games\\Velmora", L"D:\\Games\\Velmora2", false},
        {L"D:\\Games\\Velmora", L"D:\\Games/Velmora-other", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderLockName(c.a) == FolderLockName(c.b), c.same)
            << std::string(c.a, c.a + wcslen(c.a)) << " / " << std::string(c.b, c.b + wcslen(c.b));
}

TEST(FolderLockName, LongPathsStayWithinTheLimitAndApart) {
    const std::wstring base = L"C:\\" + std::wstring(300, L'a');
    const std::wstring names[] = {FolderLockName(base + L"\\one"), FolderLockName(base + L"\\two"),
                                  FolderLockName(L"C:\\b" + base.substr(3) + L"\\one")};
    for (const auto& name : names) {
        EXPECT_LT(name.size(), static_cast<size_t>(MAX_PATH));
        // Only the namespace's own separator: the rest of a name cannot hold a backslash.
        EXPECT_EQ(name.find(L'\\'), name.rfind(L'\\'));
        UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, name.c_str()));
        EXPECT_TRUE(mutex) << "Windows refuses the name, error " << ::GetLastError();
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[0], names[2]);
}

}  // namespace
}  // namespace velmora::testing
