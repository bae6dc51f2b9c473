// Which procedure a run carries out, and the one description of each: what differs between the
// install and the uninstall (their steps, their words, their switch), read by the procedures, the
// engine, the plan, the messages, the command line and the window alike.
#pragma once

#include <string>

#include "installer/procedure_step.h"
#include "installer/texts.h"

namespace velmora {

// The value a button, the command line and a restart with administrator rights name a procedure by.
enum class Procedure { Install, Uninstall };
inline constexpr Procedure kProcedures[] = {Procedure::Install, Procedure::Uninstall};

// The launcher and the xp3 patch as they are spelt in the game folder; "" for one that is not
// there. The uninstall deletes them under these names.
struct InstalledNames {
    std::wstring launcher;
    std::wstring xp3;
};
InstalledNames FindInstalledNames(const std::wstring& runDirectory);

struct ProcedureDescription {
    Procedure procedure;
    // The button that starts it; a stop's message tells the player to press it again.
    const wchar_t* button;
    // Its command-line switch, without the "/" or "-" in front.
    const wchar_t* commandSwitch;
    // What a restart with administrator rights is given to carry it on. The install's has
    // /noshortcut: that copy touches no desktop folder (one that the user names may hold
    // anybody's links); the copy that started it saves the shortcut as the user once it is done.
    const wchar_t* restartArguments;
    // Its steps, for the launcher and the xp3 patch found in the folder (the install's do not
    // depend on them). The payload entries it needs are those its write rows write (PayloadsOf).
    ProcedureTable (*table)(const InstalledNames& found);
    // The copy of the picture archive its steps write and unpack; removed again after a stop.
    const wchar_t* archiveCopy;
    // What a log-off or shutdown is told while it changes the game folder.
    const wchar_t* shutdownReason;
    // The caption of its failure boxes, and the first sentence of a stop's message.
    const wchar_t* failedCaption;
    const wchar_t* notFinished;
    // The box once it has gone through.
    text::FixedBox done;
};

const ProcedureDescription& Describe(Procedure procedure);

}  // namespace velmora
