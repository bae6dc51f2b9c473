// ProgressMeter: the strip's status line and share, step by step.
#include "installer/progress_meter.h"

#include <algorithm>

#include "base/path.h"
#include "installer/procedure_texts.h"

namespace velmora {

int StepCountOf(const ProcedureTable& table) {
    // Pauses are left out because Pause never calls BeginStep; counting them would leave the bar
    // short.
    return 1 + static_cast<int>(std::count_if(table.begin(), table.end(), [](const ProcedureStep& step) {
               return step.kind != ProcedureStep::Kind::Pause;
           }));
}

void ProgressMeter::BeginStep(const std::wstring& status) {
    ++stepsDone_;
    ShowShare(status, 0);
}

void ProgressMeter::ShowShare(const std::wstring& status, int percent) {
    status_ = status;
    waitingFor_.clear();
    // Earlier steps count in full: with 5 steps, the third at 50 gives (200 + 50) / 5 = 50. Before
    // any BeginStep the result could be negative.
    percent_ = std::min(100, ((stepsDone_ - 1) * 100 + percent) / stepCount_);
    ui_.ShowProgress(status, percent_);
}

void ProgressMeter::Pause(int milliseconds) {
    status_ = text::PauseStatus(milliseconds);
    ui_.ShowProgress(status_, percent_);
    ui_.Wait(milliseconds);
}

HeldFileWait ProgressMeter::Waiting() {
    // The returned function holds this meter's address, so the meter must outlive it.
    return [this](const std::wstring& path, int milliseconds) { WaitForHeldFile(path, milliseconds); };
}

void ProgressMeter::WaitForHeldFile(const std::wstring& path, int milliseconds) {
    // Repeated waits for one file draw the line once; status_ stays untouched for EndWait to
    // restore.
    if (waitingFor_ != path)
        ui_.ShowProgress(text::WaitingForFileStatus(std::wstring(BareName(path))), percent_);
    waitingFor_ = path;
    ui_.Wait(milliseconds);
}

void ProgressMeter::EndWait() {
    // No wait was shown, so there is nothing to restore.
    if (waitingFor_.empty()) return;
    waitingFor_.clear();
    ui_.ShowProgress(status_, percent_);
}

void ProgressMeter::Finish() {
    ui_.ShowProgress(status_, 100);
    ui_.HideProgress();
}

}  // namespace velmora
