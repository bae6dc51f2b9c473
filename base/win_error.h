// A Windows failure as a value: the path it concerns and the GetLastError code.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace velmora {

struct WinFailure {
    std::wstring path;  // the file or folder the failing call was about; may be empty
    DWORD code = 0;     // GetLastError() at the call, or an ERROR_* the program chose
    // How long the operation waited for another program to let the file go before it gave up
    // (RetryWhileHeld), in milliseconds; 0 when it did not wait. Every message of a failure that
    // waited says so, whichever operation met it.
    int heldMs = 0;
};

// Success, or the failure that stopped an operation.
class [[nodiscard]] Status {
   public:
    static Status Ok() { return Status(); }
    static Status Failed(std::wstring path, DWORD code) { return Status(WinFailure{std::move(path), code}); }
    static Status Failed(WinFailure failure) { return Status(std::move(failure)); }
    // Captures GetLastError() right after a failed call.
    static Status LastError(std::wstring path) { return Failed(std::move(path), ::GetLastError()); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const WinFailure& failure() const { return failure_; }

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
