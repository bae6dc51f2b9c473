// Seven starts in a row, each up to the notice and the window and closed again; the time to the notice is
// reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/gui/driver.h"
#include "tests/gui/installer_texts.h"
#include "tests/gui/started_installer.h"
#include "tests/support/game_folder.h"

namespace velmora::gui {
namespace {

using support::GameFolder;

// Every start has to come up the same way; the median time from CreateProcessW to the first sight
// of the notice goes to startup-time.txt in the artifacts folder (a measurement, not a verdict).
TEST(StartupTest, SevenStartsInARowEachShowTheNoticeThenTheWindow) {
    GameFolder folder(GameFolder::Named{L"Velmora"});
    ASSERT_TRUE(AddInstallerAndScene(folder));
    std::vector<double> milliseconds;
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE("start " + std::to_string(i + 1));
        InstallerRun run(folder / L"VelmoraPatch.exe", folder.Path());
        ASSERT_TRUE(run.Started()) << "CreateProcessW failed with " << run.StartError();
        HWND box = run.WaitForBox();
        ASSERT_NE(box, nullptr) << "no message box; seen:" << run.EventsText();
        milliseconds.push_back(run.SecondsToFirstBox() * 1000);
        ASSERT_EQ(run.BoxesSeen().front().caption, kNoticeCaption);
        PostButtonClick(::GetDlgItem(box, IDOK));
        HWND window = run.WaitForMainWindow();
        ASSERT_NE(window, nullptr) << "no main window; seen:" << run.EventsText();
        ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_TRUE(run.WaitForExit()) << "the installer did not end; seen:" << run.EventsText();
        EXPECT_EQ(run.ExitCode(), 0u);
    }

    std::vector<double> sorted = milliseconds;
    std::sort(sorted.begin(), sorted.end());
    char report[256];
    std::snprintf(report, sizeof report,
                  "start to notice box: median %.1f ms (min %.1f, max %.1f) over %zu starts\n", sorted[3],
                  sorted.front(), sorted.back(), sorted.size());
    std::fputs(report, stdout);
    RecordProperty("median_ms_to_notice", static_cast<int>(sorted[3] + 0.5));
    if (FILE* file = _wfopen(ArtifactPath(L"startup-time.txt").c_str(), L"w")) {
        std::fputs(report, file);
        std::fclose(file);
    }
}

}  // namespace
}  // namespace velmora::gui
