// How a procedure ended, for the command line's exit code (the window has no use for it).
#pragma once

namespace velmora {

enum class Outcome {
    Done,          // the translation is installed or taken out
    Refused,       // the check before the first change failed: nothing was changed
    Stopped,       // a step failed after files had been changed
    NotInstalled,  // the uninstall found no translation
    Damaged,       // a payload entry of the program file differs from what the build put in
    // The check before the first change found the game folder closed to this user, and a copy
    // with administrator rights was started to carry the procedure on: nothing was changed here.
    HandedOver,
};

}  // namespace velmora
