// The progress strip of a running procedure: which step is at work, what share of the whole is
// done, and what the program waits for.
#pragma once

#include <string>

#include "installer/feedback.h"
#include "installer/held_file.h"
#include "installer/procedure_table.h"

namespace velmora {

// The steps of the bar: the check before changing, and each of the table's steps but its pauses.
int StepCountOf(const ProcedureTable& table);

class ProgressMeter {
   public:
    ProgressMeter(Feedback& ui, int steps) : ui_(ui), stepCount_(steps) {}

    // A step begins: its status line, and the bar at the start of its share.
    void BeginStep(const std::wstring& status);
    // A part of the step at work is done (0..100 of its share); the step count stays.
    void ShowShare(const std::wstring& status, int percent);
    // One of the table's fixed pauses, the window answering. No step of the bar: the share stays,
    // and the status line says that the program waits rather than naming the step before it as if
    // it were still at work.
    void Pause(int milliseconds);
    // The wait between two tries of a held file, on this thread: the status line names the file
    // meanwhile. EndWait puts the step's own status line back once the file is let go.
    HeldFileWait Waiting();
    void EndWait();
    // The bar at 100 % with the last status line, then the strip taken away.
    void Finish();
    void Hide() { ui_.HideProgress(); }

   private:
    void WaitForHeldFile(const std::wstring& path, int milliseconds);

    Feedback& ui_;
    int stepCount_;
    int stepsDone_ = 0;
    std::wstring status_;      // the last status line shown
    int percent_ = 0;          // and the share done shown with it
    std::wstring waitingFor_;  // the held file the status line names instead of status_, or ""
};

}  // namespace velmora
