// RunProcedure: the procedures' entry points by the value that names them.
#include "installer/run_procedure.h"

#include "installer/install.h"
#include "installer/uninstall.h"

namespace velmora {

Outcome RunProcedure(Procedure procedure, const std::wstring& runDirectory, const std::wstring& desktop,
                     UserInterface& ui) {
    switch (procedure) {
        case Procedure::Install: return InstallTranslation(runDirectory, desktop, ui);
        case Procedure::Uninstall: break;
    }
    return UninstallTranslation(runDirectory, ui);
}

}  // namespace velmora
