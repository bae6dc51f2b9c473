// The file names the probe and the uninstall found, kept for the rest of the run.
#pragma once

#include <string>

namespace velmora {

struct FoundNames {
    std::wstring scene;       // written by the probe
    std::wstring executable;  // written by the uninstall
    std::wstring xp3;         // written by the uninstall
};

}  // namespace velmora
