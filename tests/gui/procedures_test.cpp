// Install and uninstall pressed in the real window, as a player does it.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdlib>

#include "app/control_ids.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/gui/screenshot.h"
#include "tests/support/files.h"
#include "tests/support/game_folder.h"

namespace velmora::gui {
namespace {

using support::Exists;

int PicturesIn(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    UniqueFind search(::FindFirstFileW((folder + L"\\*.g00").c_str(), &found));
    int count = 0;
    if (search) {
        do ++count;
        while (::FindNextFileW(search.Get(), &found));
    }
    return count;
}

// Share of light pixels in the upper half of the strip, where the progress shows its status line
// on a light face. There the background picture is a night scene, dark along its bottom edge; the
// lowest rows of the client area may be button face, below the picture, so they are left out.
double LightShare(const Image& upperHalf) {
    const RECT all = {0, 0, upperHalf.Width(), upperHalf.Height()};
    return ShareOfPixels(upperHalf, all, [](Rgb p) { return p.red + p.green + p.blue > 540; });
}

class ProceduresTest : public MainWindowTest {
   protected:
    void SetUp() override {
        wchar_t desktop[MAX_PATH] = {};
        ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE));
        shortcut_ = std::wstring(desktop) + L"\\Velmora.lnk";
        ::DeleteFileW(shortcut_.c_str());
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        ::DeleteFileW(shortcut_.c_str());
    }

    int BoxesCaptioned(const std::string& caption) const {
        int n = 0;
        for (const auto& seen : run_->BoxesSeen()) n += seen.caption == caption;
        return n;
    }
    // The upper half of the strip along the bottom of the client area, where the progress shows
    // its status line. (Its bar keeps moving during a pause, so a picture with it never settles.)
    Image BottomStrip() const {
        RECT client = ClientScreenRect(window_);
        client.top = client.bottom - 24;
        client.bottom = client.top + 12;
        return CaptureSettled(client);
    }

    std::wstring shortcut_;
};

// The text a box had when it came up.
std::string TextOfBox(const InstallerRun& run, HWND box) {
    for (const auto& seen : run.BoxesSeen())
        if (seen.window == box) return seen.text;
    return {};
}

TEST_F(ProceduresTest, InstallThenUninstallInOneRunOfTheWindow) {
    // Run once for each system locale the tests cover: the texts must come out the same in all.
    if (const char* acp = std::getenv("VELMORA_EXPECTED_ACP")) {
        ASSERT_EQ(::GetACP(), static_cast<UINT>(std::atoi(acp))) << "the locale was not in force";
    }
    ParkMousePointer();
    PostButtonClick(Button(IDC_BUTTON3_INSTALL));

    // The pause after the archive copy: the progress shows, and further presses are ignored.
    ASSERT_TRUE(run_->WaitUntil([&] { return Exists(*folder_ / L"data.bin"); })) << run_->EventsText();
    const Image busy = BottomStrip();
    EXPECT_GT(LightShare(busy), 0.5) << "no progress while the install runs";
    SavePng(busy, ArtifactPath(L"progress.png"));
    PostButtonClick(Button(IDC_BUTTON3_INSTALL));
    PostButtonClick(Button(IDC_BUTTON1_UNINSTALL));

    HWND done = WaitForBoxCaptioned(*run_, "成功啦", 30000);
    ASSERT_NE(done, nullptr) << run_->EventsText();
    EXPECT_EQ(ReadWhole(*folder_ / L"data.bin"), PayloadFile("translated/g00.zip"));
    EXPECT_FALSE(Exists(shortcut_)) << "the shortcut comes after the box";
    EXPECT_EQ(TextOfBox(*run_, done), "汉化安装成功，请运行桌面的快捷方式进入游戏");
    PostButtonClick(::GetDlgItem(done, IDOK));
    ASSERT_TRUE(run_->WaitUntil([&] { return Exists(shortcut_) && !Exists(*folder_ / L"data.bin"); }));

    for (auto [file, input] : {std::pair{L"mirelo_chs.exe", "translated/mirelo_chs.exe"},
                               {L"Scene.pck", "translated/Scene.pck"},
                               {L"SiglusUniversalPatch.dll", "translated/SiglusUniversalPatch.dll"},
                               {L"Gameexe.dat", "translated/Gameexe.dat"},
                               {L"SiglusEnginePatch.ini", "translated/SiglusEnginePatch.ini"}})
        EXPECT_EQ(ReadWhole(*folder_ / file), PayloadFile(input)) << input;
    EXPECT_EQ(PicturesIn(*folder_ / L"g00"), 21);
    EXPECT_EQ(BoxesCaptioned("成功啦"), 1) << "the second press ran a second install";
    EXPECT_EQ(BoxesCaptioned("错误"), 0) << "the uninstall press during the install ran";
    if (!run_->WaitUntil([&] { return LightShare(BottomStrip()) < 0.05; })) {
        const Image after = BottomStrip();
        SavePng(after, ArtifactPath(L"progress-left.png"));
        ADD_FAILURE() << "the progress stayed: light share " << LightShare(after);
    }

    const ULONGLONG pressed = ::GetTickCount64();
    PostButtonClick(Button(IDC_BUTTON1_UNINSTALL));
    HWND removed = WaitForBoxCaptioned(*run_, "成功", 30000);
    ASSERT_NE(removed, nullptr) << run_->EventsText();
    EXPECT_GE(::GetTickCount64() - pressed, 6000u) << "the uninstall's two waits";
    EXPECT_EQ(TextOfBox(*run_, removed), "《Velmora》汉化卸载成功，感谢使用！");
    EXPECT_EQ(ReadWhole(*folder_ / L"Scene.pck"), PayloadFile("stock/Scene.pck"));
    EXPECT_EQ(ReadWhole(*folder_ / L"Gameexe.dat"), PayloadFile("stock/Gameexe.dat"));
    for (const wchar_t* gone : {L"mirelo_chs.exe", L"SiglusUniversalPatch.dll", L"data.bin", L"data2.bin"})
        EXPECT_FALSE(Exists(*folder_ / gone)) << Utf8(gone);
    EXPECT_TRUE(Exists(*folder_ / L"SiglusEnginePatch.ini"));
    EXPECT_TRUE(Exists(shortcut_));
    PostButtonClick(::GetDlgItem(removed, IDOK));
    // The Esc is for the window, not for the box that is still going away; under Wine a key can
    // still reach the closing box, so a lost Esc is given again.
    ASSERT_TRUE(run_->WaitUntil([&] { return !::IsWindow(removed); }));
    for (int press = 0; press < 3 && !run_->Ended(); ++press) {
        ASSERT_TRUE(PressKey(window_, VK_ESCAPE));
        run_->WaitUntil([&] { return run_->Ended(); }, 3000);
    }
    ASSERT_TRUE(run_->WaitForExit()) << run_->EventsText();
    EXPECT_EQ(run_->ExitCode(), 0u);
}

TEST_F(ProceduresTest, CloseDuringThePauseWaitsUntilTheInstallHasEnded) {
    PostButtonClick(Button(IDC_BUTTON3_INSTALL));
    ASSERT_TRUE(run_->WaitUntil([&] { return Exists(*folder_ / L"data.bin"); })) << run_->EventsText();
    ::PostMessageW(window_, WM_CLOSE, 0, 0);

    HWND done = WaitForBoxCaptioned(*run_, "成功啦", 30000);
    ASSERT_NE(done, nullptr) << "the close ended the install; seen:" << run_->EventsText();
    EXPECT_FALSE(run_->Ended());
    PostButtonClick(::GetDlgItem(done, IDOK));
    ASSERT_TRUE(run_->WaitForExit()) << "the close was not carried out; seen:" << run_->EventsText();
    EXPECT_EQ(run_->ExitCode(), 0u);
    EXPECT_TRUE(Exists(shortcut_)) << "the steps after the box ran before the window closed";
    EXPECT_FALSE(Exists(*folder_ / L"data.bin"));
    EXPECT_EQ(PicturesIn(*folder_ / L"g00"), 21);
}

}  // namespace
}  // namespace velmora::gui
