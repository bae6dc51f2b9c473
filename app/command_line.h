// The installer's command line: what it asks for, and the exit codes of an unattended run.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "installer/outcome.h"
#include "installer/procedure_description.h"

namespace velmora {

// Exit codes of a run started with /install or /uninstall (documented in docs/players.md).
namespace exit_code {
inline constexpr int kDone = 0;
inline constexpr int kNotInGameFolder = 1;
inline constexpr int kRefused = 2;         // the check before any change failed: nothing changed
inline constexpr int kStoppedPartWay = 3;  // the message names what was changed
inline constexpr int kNotInstalled = 4;    // the uninstall found no translation
inline constexpr int kDamaged = 5;         // the program file is damaged
inline constexpr int kBadArguments = 64;   // an unknown or contradictory argument
}  // namespace exit_code

struct CommandLine {
    // The procedure its switch (/install, /uninstall) asks for at once, without the notice or the
    // window; none for a line that is bad or names none of the switches below (no arguments, a
    // dropped file): then the notice and the window.
    std::optional<Procedure> procedure;
    bool bad = false;    // unknown or contradictory arguments: show the usage
    bool quiet = false;  // no box at all; the texts go to the standard error handle
    // No desktop shortcut: a restart with administrator rights is given it, and the copy that
    // started it saves the shortcut as the user.
    bool noShortcut = false;
    std::wstring
        desktop;  // the desktop folder for the shortcut, with a trailing backslash; "" for the user's own
    // A folder given after /desktop that is not a full path ("Desktop", "/home/deck/Desktop"): the
    // line is bad, and the usage says that a full path is needed.
    std::wstring desktopNotFullPath;

    // The run of a double-click: the notice, then the window.
    bool window() const { return !procedure && !bad; }
};

// The arguments after the program name, as CommandLineToArgvW splits them. Letter case is
// ignored and "-" stands for "/". A line without any of the switches is the window's run; one
// with any of them and anything unknown is bad. /quiet and /desktop need a procedure's switch
// (one, named once or more); /desktop takes the next argument as its folder, unless it is one of
// the switches, and the folder must be a full path (from a drive or a server), else the line is
// bad; /noshortcut with /desktop is bad. /quiet is noted even when the rest is bad, so that a bad
// line with /quiet shows no box either.
CommandLine ParseCommandLine(const std::vector<std::wstring>& arguments);

// The arguments of this process, without the program name.
std::vector<std::wstring> ProcessArguments();

int ExitCodeFor(Outcome outcome);

// The exit code of an unattended run: that of its outcome, or, when a restart with administrator
// rights carried the procedure on (`elevated` is that copy's process), the elevated copy's once
// it has ended; the outcome's when its code cannot be had.
int ExitCodeOfRun(Outcome outcome, HANDLE elevated);

// Waits for a copy restarted with administrator rights to end, dispatching the thread's
// messages meanwhile; true when it ended with its procedure done (kDone). False for no process.
bool RestartedProcessDone(HANDLE process);

}  // namespace velmora
