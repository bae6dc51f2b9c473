// ChangeGuard: the folder lock and the log-off block, held together and let go together.
#include "installer/change_guard.h"

namespace velmora {

void ChangeGuard::HoldOffLogOff() {
    if (holdingOff_) return;
    host_.BlockShutdown(reason_);
    holdingOff_ = true;
}

void ChangeGuard::Release() {
    if (holdingOff_) host_.AllowShutdown();
    holdingOff_ = false;
    lock_.Release();
}

}  // namespace velmora
