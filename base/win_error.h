// A Windows failure as a value: the path it concerns and the GetLastError code.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace velmora {

// Why an operation failed, where the program judges more than the Windows code tells: set once,
// where the failure is met (the unpack, the check after writing), and read by the stop's message.
enum class Cause {
    Windows,   // a Windows call failed, and its code is all there is to tell
    Held,      // another program holds the file (past the wait, when one was made)
    NotFound,  // the file or folder is not there
    Damaged,   // the program's own data (an archive entry) is not what the build put in
    Changed,   // a written file, read back, has other bytes
};

struct WinFailure {
    std::wstring path;  // the file or folder the failing call was about; may be empty
    DWORD code = 0;     // GetLastError() at the call, or the ERROR_* closest to the cause
    // How long the operation waited for another program to let the file go before it gave up
    // (RetryWhileHeld), in milliseconds; 0 when it did not wait. Every message of a failure that
    // waited says so, whichever operation met it.
    int heldMs = 0;
    Cause cause = Cause::Windows;
    std::wstring holder;  // the program holding the file, when Windows can name it
};

// Success, or the failure that stopped an operation.
class [[nodiscard]] Status {
   public:
    static Status Ok() { return Status(); }
    static Status Failed(std::wstring path, DWORD code, Cause cause = Cause::Windows) {
        return Status(WinFailure{std::move(path), code, 0, cause});
    }
    static Status Failed(WinFailure failure) { return Status(std::move(failure)); }
    // Captures GetLastError() right after a failed call.
    static Status LastError(std::wstring path) { return Failed(std::move(path), ::GetLastError()); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const WinFailure& failure() const { return failure_; }
    Cause cause() const { return failure_.cause; }

   private:
    Status() = default;
    explicit Status(WinFailure f) : failed_(true), failure_(std::move(f)) {}
    bool failed_ = false;
    WinFailure failure_;
};

// The system's own text for an error code (FormatMessageW), without the trailing line break and
// full stop; "" when the system has none (the caller words that case for the user).
std::wstring SystemErrorText(DWORD code);

}  // namespace velmora
