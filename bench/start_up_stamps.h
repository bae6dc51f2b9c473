// The parts of the installer's start-up that its timed copy (start_up_copy.cpp) stamps, the
// shared memory the stamps reach the benchmark through, and the stamping itself, shared with the
// stamped minimal box.
#pragma once

#include <windows.h>

#include <array>

namespace velmora::bench {

// In the order they end; each part runs from the end of the one before (the first from
// CreateProcessW).
enum StartUpPart {
    kWinMainEntered,  // loader, the program file's sections and resources, static constructors
    kOleInitialized,  // SetDefaultDllDirectories and OleInitialize
    kRunDirectoryFixed,
    kWindowClassRegistered,  // the icons and the window class
    kWindowFrameMade,        // CreateWindowExW up to the first button
    kFirstButtonMade,        // the first button and the buttons' readable font
    kButtonsMade,            // the other two buttons
    kWindowBuilt,            // the progress strip, and the window sized again for its DPI
    kSkinApplied,            // the skin's hook, and the buttons there skinned
    kGameFolderChecked,      // the probe's search for Scene.pck
    kBoxCreated,             // MessageBoxW up to the box's window
    kBoxLaidOut,             // its controls, their readable fonts and room, up to its activation
    kStartUpParts,
};

inline constexpr std::array<const char*, kStartUpParts> kStartUpPartNames = {
    "loader, sections, resources, static constructors (to wWinMain)",
    "SetDefaultDllDirectories and OleInitialize",
    "run directory, current directory, command line",
    "icons and window class",
    "hidden window (CreateWindowExW to its first button)",
    "first button with the buttons' readable font",
    "the other two buttons",
    "progress strip, window sized for its DPI",
    "the skin's hook (buttons skinned)",
    "the probe's search for Scene.pck",
    "MessageBoxW to the box's window",
    "the box's controls, readable fonts and room, to its activation",
};

// The performance counter at the end of each part, 0 for a part not reached; the program writes
// them straight into the benchmark's memory, so nothing is left to do once its box is up.
struct StartUpStamps {
    LONGLONG endTicks[kStartUpParts];
};

inline constexpr const wchar_t* kStartUpStampsName = L"Local\\VelmoraBenchStartUpStamps";

// In the program timed, first thing in wWinMain: stamps kWinMainEntered into the benchmark's
// memory (nothing when the benchmark did not make it) and sets a CBT hook on the thread that
// stamps the window, its buttons and the box as they are made. For the rest of the process.
void BeginStartUpStamps();
// Stamps the end of `part`, once.
void Stamp(StartUpPart part);

}  // namespace velmora::bench
