// The installer's start-up to its notice box, step for step as wWinMain and RunWindow take it,
// with a stamp at the end of each part (start_up_stamps.h). Built with the installer's resources
// and manifest, so its program file loads as the installer's does. The stamps' CBT hook sees the
// window, its buttons and the box made; a user interface wrapped around the window's sees the
// probe's steps.
#include <windows.h>

#include "app/command_line.h"
#include "app/dpi.h"
#include "app/main_window.h"
#include "app/message_pump.h"
#include "app/start_up.h"
#include "bench/start_up_stamps.h"
#include "installer/probe.h"
#include "installer/run_directory.h"

namespace {

using namespace velmora;
using namespace velmora::bench;

// The window's own user interface, with stamps around the probe's steps.
class StampedUserInterface final : public UserInterface {
   public:
    explicit StampedUserInterface(UserInterface& real) : real_(real) {}
    void ApplySkin() override {
        real_.ApplySkin();
        Stamp(kSkinApplied);
    }
    void ShowMessage(std::wstring_view text, std::wstring_view caption, UINT icon) override {
        Stamp(kGameFolderChecked);
        real_.ShowMessage(text, caption, icon);
    }
    bool AskYesNo(std::wstring_view text, std::wstring_view caption) override {
        return real_.AskYesNo(text, caption);
    }
    void Wait(int milliseconds) override { real_.Wait(milliseconds); }
    void ShowProgress(std::wstring_view status, int percent) override { real_.ShowProgress(status, percent); }
    void HideProgress() override { real_.HideProgress(); }
    void BlockShutdown(std::wstring_view reason) override { real_.BlockShutdown(reason); }
    void AllowShutdown() override { real_.AllowShutdown(); }
    void ShowWindow() override { real_.ShowWindow(); }
    void RequestClose() override { real_.RequestClose(); }
    bool RestartAsAdministrator(Procedure procedure) override {
        return real_.RestartAsAdministrator(procedure);
    }
    bool RestartedCopyDone() override { return real_.RestartedCopyDone(); }
    bool IsElevated() override { return real_.IsElevated(); }

   private:
    UserInterface& real_;
};

class ProbeOnly final : public WindowActions {
   public:
    explicit ProbeOnly(std::wstring runDirectory) : runDirectory_(std::move(runDirectory)) {}
    void Created(UserInterface& ui) override {
        Stamp(kWindowBuilt);
        StampedUserInterface stamped(ui);
        ProbeGameDirectory(runDirectory_, stamped);
    }
    void ProcedureClicked(Procedure, UserInterface&) override {}
    void ForumClicked(UserInterface&) override {}

   private:
    const std::wstring runDirectory_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    BeginStartUpStamps();

    // wWinMain
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    const OleInitialization ole;
    Stamp(kOleInitialized);
    const std::wstring runDirectory = RunDirectory();
    if (!runDirectory.empty()) ::SetCurrentDirectoryW(CurrentDirectoryPath(runDirectory).c_str());
    const CommandLine line = ParseCommandLine(ProcessArguments());
    Stamp(kRunDirectoryFixed);
    if (!line.window()) return 2;

    // RunWindow
    ProbeOnly actions(runDirectory);
    MainWindow window(actions);
    const RECT place = MainWindowPlace();
    if (window.Create(instance, place.left, place.top)) {
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) DispatchThreadMessage(message);
    }
    return 0;
}
