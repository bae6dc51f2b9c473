// StepStatus and PlanOf: what a procedure's table says before it is run.
#include "installer/procedure_table.h"

#include <algorithm>

#include "base/path.h"
#include "installer/payload_check.h"
#include "installer/procedure_texts.h"
#include "installer/run_directory.h"

namespace velmora {

// Reads a procedure's table without changing anything on disk. PlanOf folds the rows, in table
// order, into the change plan that ProcedureSteps builds in its constructor and tests before the
// first step, while StepStatus words a row as the loop reaches it. PayloadIntact passes the ids
// gathered by PayloadsOf to the damage check and tells the player when one fails.
std::wstring StepStatus(const ProcedureStep& step, int pictures) {
    const std::wstring bare(BareName(step.file));
    switch (step.kind) {
        case ProcedureStep::Kind::Delete: return text::DeletingStatus(bare);
        case ProcedureStep::Kind::Write: return text::WritingStatus(bare);
        case ProcedureStep::Kind::Unpack: return text::UnpackingStatus(0, pictures);
        case ProcedureStep::Kind::Check: return text::kCheckingWrittenStatus;
        case ProcedureStep::Kind::Pause: break;
    }
    return {};
}

// Only Write rows count: the archive an Unpack row reads is listed only if a Write row names it
// too.
std::vector<PayloadId> PayloadsOf(const ProcedureTable& table) {
    std::vector<PayloadId> ids;
    for (const ProcedureStep& step : table)
        if (step.kind == ProcedureStep::Kind::Write &&
            std::find(ids.begin(), ids.end(), step.payload) == ids.end())
            ids.push_back(step.payload);
    return ids;
}

bool PayloadIntact(const ProcedureTable& table, Feedback& player) {
    // The result is true when no entry is damaged, despite the function's name.
    if (FirstDamagedEntry(PayloadsOf(table))) return true;
    player.ShowMessage(text::DamagedProgramMessage(), text::kDamagedProgramCaption, MB_ICONERROR);
    return false;
}

ChangePlan PlanOf(const ProcedureTable& table, const std::wstring& runDirectory,
                  const std::vector<ArchiveMember>& pictures, std::vector<std::wstring> shortcuts) {
    ChangePlan plan;
    plan.folders = {runDirectory};
    plan.shortcuts = std::move(shortcuts);
    uint64_t largest = 0;
    const auto write = [&](std::wstring path, uint64_t size) {
        // Size is added for every write, even to a path already listed; only the path is kept
        // once.
        plan.bytesNeeded += size;
        largest = std::max(largest, size);
        if (std::find(plan.replaced.begin(), plan.replaced.end(), path) == plan.replaced.end())
            plan.replaced.push_back(std::move(path));
    };
    for (const ProcedureStep& step : table) {
        const std::wstring path = JoinPath(runDirectory, step.file);
        switch (step.kind) {
            case ProcedureStep::Kind::Delete:
                // Order matters: a delete after a write of the same path is dropped here, but one
                // before it stays in both lists. Paths match as exact strings, so rows must spell
                // a file alike.
                if (std::find(plan.replaced.begin(), plan.replaced.end(), path) == plan.replaced.end())
                    plan.deleted.push_back(path);
                break;
            case ProcedureStep::Kind::Write:
                write(path, PayloadCatalogue::Get(step.payload).bytes.size());
                break;
            case ProcedureStep::Kind::Unpack: {
                const std::wstring folder = JoinPath(runDirectory, relative_name::kPictures);
                plan.folders.push_back(folder);
                for (const ArchiveMember& m : pictures) {
                    // Directory entries carry no file to place, so they add neither path nor size.
                    if (m.isDirectory) continue;
                    plan.pictures.push_back(JoinPath(folder, m.name));
                    plan.bytesNeeded += m.uncompressedSize;
                    largest = std::max(largest, m.uncompressedSize);
                }
                break;
            }
            case ProcedureStep::Kind::Pause:
            case ProcedureStep::Kind::Check: break;
        }
    }
    // Writes of 5 and 3 MB with one 2 MB picture add 10 + 5 = 15 MB.
    plan.bytesNeeded += largest;
    return plan;
}

}  // namespace velmora
