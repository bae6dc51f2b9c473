// Plays Windows or Wine for the program's advice (RunningSystem) while it lives, whatever system
// the tests run on, and puts the system found back afterwards.
#pragma once

#include "installer/host_system.h"

namespace velmora::testing {

class PlayedSystem {
   public:
    explicit PlayedSystem(HostSystem played) : found_(RunningSystem()) { RunningSystem() = played; }
    ~PlayedSystem() { RunningSystem() = found_; }
    PlayedSystem(const PlayedSystem&) = delete;
    PlayedSystem& operator=(const PlayedSystem&) = delete;

   private:
    HostSystem found_;
};

// Windows as the program sees it: no Wine, no Unix paths.
inline HostSystem PlainWindows() { return {}; }

}  // namespace velmora::testing
