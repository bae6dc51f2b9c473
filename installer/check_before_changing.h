// The check made before a procedure's first change, and what follows from it: the folder taken
// and a log-off held off, the plan tested, a problem explained (with the restart with
// administrator rights offered where the game folder itself is closed to the user), and the
// leftovers of earlier runs swept once the changes may begin.
#pragma once

#include <optional>
#include <string>

#include "installer/change_guard.h"
#include "installer/open_folder.h"
#include "installer/outcome.h"
#include "installer/preflight.h"
#include "installer/procedure_description.h"
#include "installer/progress_meter.h"
#include "installer/user_interface.h"

namespace velmora {

struct ChangeCheck {
    const std::wstring& runDirectory;
    const ProcedureDescription& procedure;  // its failure boxes' caption, and what a restart carries on
    const ChangePlan& plan;
};

// Nothing when the changes may begin: then `guard` holds the folder and the log-off, and `game`
// is the game folder, held open. Otherwise how the run ends (Refused, or HandedOver to a copy
// with administrator rights): the problem was told, nothing changed, the guard was released and
// the strip is gone.
std::optional<Outcome> CheckBeforeChanging(const ChangeCheck& check, ChangeGuard& guard, ProgressMeter& meter,
                                           UserInterface& ui, OpenFolder& game);

}  // namespace velmora
