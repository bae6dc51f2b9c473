// InstallTranslation: being written; the window can call it meanwhile.
#include "installer/install.h"

namespace velmora {

void InstallTranslation(const std::wstring&, UserInterface&) {}

}  // namespace velmora
