// The handle owners: what Reset closes, the OLE and COM initialisation owners' balance, and the
// SRW lock guard.
#include "base/owners.h"

#include <gtest/gtest.h>

#include <thread>

namespace velmora {
namespace {

bool IsOpen(HANDLE handle) {
    DWORD flags = 0;
    return ::GetHandleInformation(handle, &flags) != FALSE;
}

TEST(UniqueHandleOf, ResetClosesTheHandleItHeldUnlessItIsTheOneGiven) {
    struct Case {
        const char* name;
        bool sameHandle;
        bool firstStaysOpen;
    };
    const Case cases[] = {
        {"the handle already held", true, true},
        {"another handle", false, false},
    };
    for (const Case& c : cases) {
        HANDLE first = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERT_TRUE(first);
        HANDLE second = c.sameHandle ? first : ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        {
            UniqueHandle owner(first);
            owner.Reset(second);
            EXPECT_EQ(owner.Get(), second) << c.name;
            EXPECT_EQ(IsOpen(first), c.firstStaysOpen) << c.name;
            EXPECT_TRUE(IsOpen(second)) << c.name;
        }
        // The owner closes what it holds last, once.
        EXPECT_FALSE(IsOpen(second)) << c.name;
    }
}

// Each owner undoes its own initialisation only: after the last one the thread has no apartment,
// so it may enter the multithreaded one (which a single-threaded apartment still in force refuses).
TEST(ApartmentOwners, LeaveTheThreadAsTheyFoundIt) {
    std::thread([] {
        {
            const OleInitialization ole;
            EXPECT_EQ(ole.Result(), S_OK);
            const ComInitialization nested;
            EXPECT_EQ(nested.Result(), S_FALSE);  // counted, so owed an uninitialize too
            const ComInitialization other(COINIT_MULTITHREADED);
            EXPECT_EQ(other.Result(), RPC_E_CHANGED_MODE);  // failed: owes nothing
        }
        const HRESULT after = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(after, S_OK);
        if (SUCCEEDED(after)) ::CoUninitialize();
    }).join();
}

// The guard holds the lock for its scope and lets it go only while it waits: another thread can
// take the lock then and after the scope, never otherwise.
TEST(ExclusiveLock, HeldForItsScopeAndLetGoWhileItWaits) {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    const auto takenElsewhere = [&] {
        bool taken = false;
        std::thread([&] {
            taken = ::TryAcquireSRWLockExclusive(&lock);
            if (taken) ::ReleaseSRWLockExclusive(&lock);
        }).join();
        return taken;
    };
    {
        ExclusiveLock held(lock);
        EXPECT_FALSE(takenElsewhere());
        bool woken = false;
        std::thread waker([&] {
            const ExclusiveLock other(lock);  // gets it only once Wait has let it go
            woken = true;
            ::WakeAllConditionVariable(&changed);
        });
        while (!woken) held.Wait(changed);
        waker.join();
        EXPECT_FALSE(takenElsewhere()) << "held again after the wait";
    }
    EXPECT_TRUE(takenElsewhere());
}

}  // namespace
}  // namespace velmora
