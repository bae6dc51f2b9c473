// Entry point: start-up, the main window's event wiring to the procedures, the message loop,
// and the unattended run that the command line asks for.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "app/dpi.h"
#include "app/forum.h"
#include "app/main_window.h"
#include "app/message_pump.h"
#include "app/start_up.h"
#include "app/unattended_user_interface.h"
#include "app/window_layout.h"
#include "base/owners.h"
#include "base/system_library.h"
#include "installer/probe.h"
#include "installer/procedure_texts.h"
#include "installer/run_directory.h"
#include "installer/run_procedure.h"
#include "installer/shortcut.h"
#include "installer/texts.h"

// The program throws nothing, so an end through std::terminate has no exception to name: this
// takes the place of libstdc++'s verbose handler, which would link its C++ name demangler
// (about 40 KB of the program) only to print that name.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace {

// The probe, the procedures and the forum page, run against the installer's own folder.
class InstallerActions final : public velmora::WindowActions {
   public:
    explicit InstallerActions(std::wstring runDirectory) : runDirectory_(std::move(runDirectory)) {}

    void Created(velmora::UserInterface& ui) override { velmora::ProbeGameDirectory(runDirectory_, ui); }
    // The install's shortcut goes on the desktop of the user at the window.
    void ProcedureClicked(velmora::Procedure procedure, velmora::UserInterface& ui) override {
        velmora::RunProcedure(procedure, runDirectory_, velmora::DesktopDirectory(), ui);
    }
    void ForumClicked(velmora::UserInterface& ui) override { velmora::ShowForumPage(ui); }

   private:
    const std::wstring runDirectory_;
};

// Started without arguments: the notice, then the window and its buttons until it is closed.
int RunWindow(HINSTANCE instance, const std::wstring& runDirectory) {
    InstallerActions actions(runDirectory);
    velmora::MainWindow window(actions);
    const RECT place = velmora::MainWindowPlace();
    // Create raises the created event, so the probe has run (and has either shown the
    // window or asked it to close) by the time the loop starts.
    if (window.Create(instance, place.left, place.top)) {
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) velmora::DispatchThreadMessage(message);
    }
    return velmora::exit_code::kDone;
}

// Started with /install or /uninstall: the probe without the notice, then the procedure at once;
// no window. The outcome becomes the exit code.
int RunUnattended(const velmora::CommandLine& line, const std::wstring& runDirectory) {
    velmora::UnattendedUserInterface ui(line.quiet);
    // The skin comes first so that the OK buttons of every box are drawn in it.
    ui.ApplySkin();
    if (line.bad) {
        ui.ShowMessage(velmora::text::CommandLineUsageMessage(line.desktopNotFullPath),
                       velmora::text::kCommandLineUsage.caption, MB_ICONERROR);
        return velmora::exit_code::kBadArguments;
    }
    if (!velmora::CheckGameFolderOrExplain(runDirectory, ui)) return velmora::exit_code::kNotInGameFolder;
    // A restart with administrator rights gets /noshortcut: the copy that started it saves the
    // shortcut as its user.
    const std::wstring desktop = line.noShortcut        ? std::wstring()
                                 : line.desktop.empty() ? velmora::DesktopDirectory()
                                                        : line.desktop;
    const velmora::Outcome outcome = velmora::RunProcedure(*line.procedure, runDirectory, desktop, ui);
    // A restart with administrator rights carried the procedure on: its exit code is the run's.
    return velmora::ExitCodeOfRun(outcome, ui.ElevatedProcess().Get());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // First: from here on, DLLs come from the system folder only. Without KB2533623 (Windows 7
    // without its updates) the program still runs: its own delay-loaded DLLs come from the system
    // folder by full path, and what Windows' DLLs load later by name follows Windows' older order.
    velmora::LoadDllsFromSystemFolderOnly();
    // The desktop shortcut of the install is made with COM on this thread.
    const velmora::OleInitialization ole;

    // The folder of the program file, not the one it was started from, becomes the current
    // directory. The probe and the procedures build every path from runDirectory, so none of
    // them depends on it.
    const std::wstring runDirectory = velmora::RunDirectory();
    if (!runDirectory.empty()) ::SetCurrentDirectoryW(velmora::CurrentDirectoryPath(runDirectory).c_str());

    const velmora::CommandLine line = velmora::ParseCommandLine(velmora::ProcessArguments());
    const int exitCode =
        line.window() ? RunWindow(instance, runDirectory) : RunUnattended(line, runDirectory);

    return exitCode;
}
