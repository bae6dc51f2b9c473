// RetryWhileHeld: tries a file operation again while another program holds the file.
#include "installer/held_file.h"

#include <restartmanager.h>

#include <algorithm>

#include "base/owners.h"
#include "base/system_library.h"

namespace velmora {

namespace {
constexpr int kFirstWait = 25;
constexpr int kLongestWait = 500;

// The name of the program that has a file open, by the Restart Manager; "" when unknown.
std::wstring ProgramHoldingFile(const std::wstring& path) {
    // rstrtmgr.dll is not always loaded from the system folder: load it from there explicitly.
    UniqueModule library = LoadSystemLibrary(L"rstrtmgr.dll");
    if (!library) return {};
    using StartSession = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR*);
    using EndSession = DWORD(WINAPI*)(DWORD);
    using RegisterResources = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT, LPCWSTR*);
    using GetList = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, DWORD*);
    auto start = reinterpret_cast<StartSession>(::GetProcAddress(library.Get(), "RmStartSession"));
    auto end = reinterpret_cast<EndSession>(::GetProcAddress(library.Get(), "RmEndSession"));
    auto add = reinterpret_cast<RegisterResources>(::GetProcAddress(library.Get(), "RmRegisterResources"));
    auto list = reinterpret_cast<GetList>(::GetProcAddress(library.Get(), "RmGetList"));
    if (!start || !end || !add || !list) return {};

    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1]{};
    if (start(&session, 0, key) != ERROR_SUCCESS) return {};
    ScopeExit close([&] { end(session); });
    LPCWSTR files[] = {path.c_str()};
    if (add(session, 1, files, 0, nullptr, 0, nullptr) != ERROR_SUCCESS) return {};
    RM_PROCESS_INFO info[4]{};
    UINT needed = 0, count = 4;
    DWORD reasons = 0;
    const DWORD result = list(session, &needed, &count, info, &reasons);
    if ((result != ERROR_SUCCESS && result != ERROR_MORE_DATA) || count == 0) return {};
    return info[0].strAppName[0] ? std::wstring(info[0].strAppName) : std::wstring();
}

// The failure a hold ended in: with the time waited and, for a hold, who holds the file.
Status HeldFailure(WinFailure held, int waited) {
    held.heldMs = waited;
    if (held.cause != Cause::NotDone) {
        held.cause = Cause::Held;
        held.holder = ProgramHoldingFile(held.path);
    }
    return Status::Failed(std::move(held));
}

}  // namespace

bool MayBeHeld(const WinFailure& f, bool deniedMeansHeld) {
    return f.cause == Cause::NotDone || f.code == ERROR_SHARING_VIOLATION || f.code == ERROR_LOCK_VIOLATION ||
           (deniedMeansHeld && f.code == ERROR_ACCESS_DENIED);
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
        if (result || !MayBeHeld(result.failure(), deniedMeansHeld)) return result;
        const int next = wait ? NextHeldFileWait(waited) : 0;
        if (next <= 0) return HeldFailure(result.failure(), waited);
        wait(result.failure().path, next);
        waited += next;
    }
}

}  // namespace velmora
