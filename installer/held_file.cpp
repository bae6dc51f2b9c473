// RetryWhileHeld: tries a file operation again while another program holds the file.
#include "installer/held_file.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr int kFirstWait = 25;
constexpr int kLongestWait = 500;
}  // namespace

bool MayBeHeld(DWORD code, bool deniedMeansHeld) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_DELETE_PENDING ||
           (deniedMeansHeld && code == ERROR_ACCESS_DENIED);
}

int& HeldFileWaitLimit() {
    static int limit = kHeldFileWaitLimit;
    return limit;
}

int NextHeldFileWait(int waited) {
    const int limit = HeldFileWaitLimit();
    if (waited >= limit) return 0;
    int next = kFirstWait;
    for (int sum = 0; sum + next <= waited && next < kLongestWait;) {
        sum += next;
        next = std::min(next * 2, kLongestWait);
    }
    return std::min(next, limit - waited);
}

Status RetryWhileHeld(const std::function<Status()>& operation, const HeldFileWait& wait,
                      bool deniedMeansHeld) {
    int waited = 0;
    for (;;) {
        Status result = operation();
        if (result || !MayBeHeld(result.failure().code, deniedMeansHeld)) return result;
        const int next = wait ? NextHeldFileWait(waited) : 0;
        if (next <= 0) {
            if (waited == 0) return result;
            WinFailure held = result.failure();
            held.heldMs = waited;
            return Status::Failed(held);
        }
        wait(result.failure().path, next);
        waited += next;
    }
}

}  // namespace velmora
