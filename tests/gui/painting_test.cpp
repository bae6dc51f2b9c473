// What the user sees on the screen: the picture in the window and the skinned buttons, saved as PNG files.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/control_ids.h"
#include "tests/gui/driver.h"
#include "tests/gui/installer_texts.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/gui/screenshot.h"
#include "tests/support/game_folder.h"

namespace velmora::gui {
namespace {

using support::GameFolder;

Rgb ButtonFace() { return FromColorRef(::GetSysColor(COLOR_BTNFACE)); }

// `window`'s rectangle in a picture taken of `taken` (screen coordinates).
RECT InPicture(HWND window, const RECT& taken) {
    RECT rect = ScreenRect(window);
    ::OffsetRect(&rect, -taken.left, -taken.top);
    return rect;
}

// The skin fills a button's face with light blue; the system draws it in plain button-face grey.
// Three pixels in from the edge keep the outline and a focus frame out of the count.
void ExpectSkinnedButton(const Image& picture, RECT button) {
    ::InflateRect(&button, -3, -3);
    const Rgb face = ButtonFace();
    EXPECT_GT(ShareOfPixels(picture, button, [](Rgb p) { return p.blue > p.red; }), 0.5)
        << "the button face is not blue";
    EXPECT_LT(ShareOfPixels(picture, button, [&](Rgb p) { return p == face; }), 0.1)
        << "the button face is the system's own";
}

struct BoxCase {
    const char* name;
    bool withScene;
    const std::string* caption;
    const wchar_t* file;
};

const BoxCase kBoxCases[] = {
    {"Notice", true, &kNoticeCaption, L"notice.png"},
    {"Error", false, &kErrorCaption, L"error-box.png"},
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class BoxPaintingTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxPaintingTest, OkButtonIsDrawnInTheSkin) {
    const BoxCase& c = GetParam();
    GameFolder folder(GameFolder::Named{L"Velmora"});
    ASSERT_TRUE(folder.Ready());
    ASSERT_TRUE(folder.CopyIn(InstallerProgram(), L"VelmoraPatch.exe"));
    if (c.withScene) {
        ASSERT_TRUE(folder.AddFile(L"Scene.pck", "scene archive"));
    }
    ParkMousePointer();

    InstallerRun run(folder / L"VelmoraPatch.exe", folder.Path());
    ASSERT_TRUE(run.Started()) << "CreateProcessW failed with " << run.StartError();
    HWND box = run.WaitForBox();
    ASSERT_NE(box, nullptr) << "no message box; seen:" << run.EventsText();
    ASSERT_EQ(run.BoxesSeen().front().caption, *c.caption);
    const RECT taken = ScreenRect(box);
    const Image picture = CaptureSettled(taken);
    ASSERT_TRUE(SavePng(picture, ArtifactPath(c.file)));
    ExpectSkinnedButton(picture, InPicture(::GetDlgItem(box, IDOK), taken));
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxPaintingTest, ::testing::ValuesIn(kBoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

// Where the 1280 × 720 picture lands in a client area of `width` × `height`: centred, shrunk to fit
// with its proportions kept, never enlarged.
RECT PicturePlace(int width, int height) {
    const int w = 1280, h = 720;
    int x = w <= width ? (width - w) / 2 : 0;
    int y = h <= height ? (height - h) / 2 : 0;
    const int availableWidth = std::min(w, width), availableHeight = std::min(h, height);
    int drawnWidth = w, drawnHeight = h;
    if (w > width || h > height) {
        const double scale = std::min(double(availableWidth) / w, double(availableHeight) / h);
        drawnWidth = int(w * scale);
        drawnHeight = int(h * scale);
        x += (availableWidth - drawnWidth) / 2;
        y += (availableHeight - drawnHeight) / 2;
    }
    return {x, y, x + drawnWidth, y + drawnHeight};
}

class MainWindowPaintingTest : public MainWindowTest {};

TEST_F(MainWindowPaintingTest, PictureFillsItsPlaceAndButtonsAreBlue) {
    ParkMousePointer();
    const RECT taken = ScreenRect(window_);
    RECT client = ClientScreenRect(window_);
    ::OffsetRect(&client, -taken.left, -taken.top);
    RECT place = PicturePlace(client.right - client.left, client.bottom - client.top);
    ::OffsetRect(&place, client.left, client.top);
    const Rgb face = ButtonFace();
    const auto isFace = [&](Rgb p) { return p == face; };
    // Around the picture only the button-face fill: above and below it, then left and right of it.
    const RECT margins[] = {
        {client.left, client.top, client.right, place.top},
        {client.left, place.bottom, client.right, client.bottom},
        {client.left, place.top, place.left, place.bottom},
        {place.right, place.top, client.right, place.bottom},
    };
    // The window may still be painting its first picture right after it appeared: take the
    // picture once it shows the paint's result (or when waiting gives up, and the checks fail).
    const auto painted = [&](const Image& shot) {
        if (ShareOfPixels(shot, place, isFace) >= 0.05) return false;
        for (const RECT& margin : margins)
            if (!::IsRectEmpty(&margin) && ShareOfPixels(shot, margin, isFace) < 1.0) return false;
        return true;
    };
    Image picture;
    run_->WaitUntil([&] { return painted(picture = CaptureSettled(taken)); }, 5000);
    ASSERT_TRUE(SavePng(picture, ArtifactPath(L"window.png")));
    EXPECT_LT(ShareOfPixels(picture, place, isFace), 0.05) << "the picture is not drawn";
    for (const RECT& margin : margins) {
        if (!::IsRectEmpty(&margin)) {
            EXPECT_EQ(ShareOfPixels(picture, margin, isFace), 1.0) << "margin not filled";
        }
    }

    for (int id : {IDC_BUTTON3_INSTALL, IDC_BUTTON1_UNINSTALL, IDC_BUTTON2_FORUM}) {
        SCOPED_TRACE(Utf8(WindowText(Button(id))));
        ExpectSkinnedButton(picture, InPicture(Button(id), taken));
    }
}

}  // namespace
}  // namespace velmora::gui
