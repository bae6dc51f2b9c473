// What a procedure's table (procedure_step.h) says before it is run: each step's status line, the
// payload entries it needs, the plan its check before changing tests.
#pragma once

#include <string>
#include <vector>

#include "installer/archive_listing.h"
#include "installer/feedback.h"
#include "installer/preflight.h"
#include "installer/procedure_step.h"
#include "payload/catalogue.h"

namespace velmora {

// The status line a step begins with ("正在写入 Scene.pck…"); "" for a pause, which reports
// nothing and is no step of the bar. `pictures`: the archive's file count.
std::wstring StepStatus(const ProcedureStep& step, int pictures);

// The payload entries the table's write rows write, each once, in the table's order: the entries
// the procedure checks before it starts.
std::vector<PayloadId> PayloadsOf(const ProcedureTable& table);

// The first check of the install and uninstall: true when the entries the table writes are
// intact; otherwise says that the program file is damaged and must be downloaded again.
bool PayloadIntact(const ProcedureTable& table, Feedback& player);

// What the table will change in the folder: the plan the check before changing tests. Each file
// is written beside its target first, so the largest one needs room twice. A file the table
// writes before it deletes it (the uninstall's archive copy) is checked as one it replaces.
// `shortcuts` are saved once the procedure is done.
ChangePlan PlanOf(const ProcedureTable& table, const std::wstring& runDirectory,
                  const std::vector<ArchiveMember>& pictures, std::vector<std::wstring> shortcuts = {});

}  // namespace velmora
