// What the probe and the procedures are given by the window's run or the command line's: what
// they tell the player (Feedback) and what the program around them does (Host), in one object,
// so that they can run in-process under a fake in tests. A part that needs only one side takes
// only that one.
#pragma once

#include "installer/feedback.h"
#include "installer/host.h"

namespace velmora {

class UserInterface : public Feedback, public Host {
   protected:
    ~UserInterface() = default;
};

}  // namespace velmora
