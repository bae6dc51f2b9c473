// Window and box titles as the player sees them: each character drawn as its own glyph, not as
// the one box a font draws for every character it lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "tests/gui/driver.h"
#include "tests/gui/glyphs.h"
#include "tests/gui/installer_texts.h"
#include "tests/gui/screenshot.h"
#include "tests/gui/started_installer.h"

namespace velmora::gui {
namespace {

// The title bar of a top-level window on the screen: inside the frame, without the line that
// parts it from the client area (SM_CYCAPTION counts that line).
RECT CaptionBar(HWND window) {
    const RECT outer = ScreenRect(window);
    const RECT client = ClientScreenRect(window);
    const int frame = static_cast<int>(client.left - outer.left);
    const int top = outer.top + frame;
    return {outer.left + frame, top, outer.right - frame, top + ::GetSystemMetrics(SM_CYCAPTION) - 1};
}

// Boxes for missing glyphs are all the same picture: a title of boxes shows one segment as often
// as it has characters the font lacks.
void ExpectTitleDrawnInGlyphs(HWND window, const std::string& title, const wchar_t* picture) {
    SCOPED_TRACE(title);
    ASSERT_EQ(Utf8(WindowText(window)), title);
    const Image bar = CaptureSettled(CaptionBar(window));
    ASSERT_FALSE(bar.Empty());
    SavePng(bar, ArtifactPath(picture));
    const auto segments = Segments(InkOf(bar));
    const std::wstring wide = WideFromUtf8(title);
    // Every CJK character is at least one segment of its own (or part of one, if glyphs touch).
    EXPECT_GE(segments.size(), std::size_t(CjkCharacters(wide)) / 2) << "hardly any ink in the title bar";
    std::map<Ink, int> same;
    int most = 0;
    for (const auto& s : segments) most = std::max(most, ++same[s]);
    EXPECT_LE(most, MostRepeatedCharacter(wide))
        << "one picture drawn " << most << " times in a title of " << segments.size()
        << " segments: the caption font lacks the title's characters (see the artifacts' " << Utf8(picture)
        << ")";
}

TEST(CaptionTest, NoticeAndWindowTitlesAreDrawnInGlyphsNotBoxes) {
    StartedInstaller installer;
    ASSERT_NO_FATAL_FAILURE(installer.Start(L"Captions"));
    InstallerRun& run = installer.Run();

    HWND notice = run.WaitForBox();
    ASSERT_NE(notice, nullptr) << "no notice box; seen:" << run.EventsText();
    ParkMousePointer();
    ExpectTitleDrawnInGlyphs(notice, kNoticeCaption, L"caption-notice.png");
    PostButtonClick(::GetDlgItem(notice, IDOK));

    HWND window = run.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window; seen:" << run.EventsText();
    ExpectTitleDrawnInGlyphs(window, kWindowTitle, L"caption-window.png");
}

}  // namespace
}  // namespace velmora::gui
