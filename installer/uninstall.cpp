// UninstallTranslation: being written; the window can call it meanwhile.
#include "installer/uninstall.h"

namespace velmora {

void UninstallTranslation(const std::wstring&, UserInterface&, FoundNames&) {}

}  // namespace velmora
