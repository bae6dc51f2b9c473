// A Windows failure as a value: the path it concerns and the GetLastError code.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Why an operation failed, as the program judges it where it meets the failure: the messages, the
// stop's kind and the waits read it, never a Windows code given a meaning of the program's own.
enum class Cause {
    Windows,     // a Windows call failed, and its code is all there is to tell
    Held,        // another program holds the file (past the wait, when one was made)
    NotFound,    // the file or folder is not there
    Denied,      // the rights refuse this user
    ReadOnly,    // the file has the read-only attribute
    NoRoom,      // the disk has not the room the writes need
    NotAFile,    // a folder stands where a file must be
    NotAFolder,  // a file stands where a folder must be
    PathTooLong,
    Link,        // the name leads elsewhere (a symbolic link, a junction, a mount point)
    HardLinked,  // a read-only file with other names, whose change would reach them all
    Damaged,     // the program's own data (an archive entry, a payload) is not what the build put in
    Changed,     // a written file, read back, has other bytes
    NotDone,     // Windows answered a delete or a move, but the name is still there
    Busy,        // another copy of the program is at work in the folder
};

struct WinFailure {
    std::wstring path;  // the file or folder the failing call was about; may be empty
    DWORD code = 0;     // GetLastError() at the call, or the ERROR_* closest to the cause
    // How long the operation waited for another program to let the file go before it gave up
    // (RetryWhileHeld), in milliseconds; 0 when it did not wait. Every message of a failure that
    // waited says so, whichever operation met it.
    int heldMs = 0;
    Cause cause = Cause::Windows;
    // Held: the program that holds the file, when the system can name it; "" otherwise.
    std::wstring holder;
    // NoRoom: the bytes the disk still had when the room was looked at.
    uint64_t roomLeft = 0;
};

// Success, or the failure that stopped an operation.
class [[nodiscard]] Status {
   public:
    static Status Ok();
    static Status Failed(std::wstring path, DWORD code, Cause cause = Cause::Windows);
    static Status Failed(WinFailure failure);
    // Captures GetLastError() right after a failed call.
    static Status LastError(std::wstring path);

    // Out of line: a status is made, copied and dropped at almost every call, and its failure's
    // strings would otherwise be copied and freed by code repeated at each of them.
    Status(const Status& other);
    Status(Status&& other) noexcept;
    Status& operator=(const Status& other);
    Status& operator=(Status&& other) noexcept;
    ~Status();

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const WinFailure& failure() const { return failure_; }
    Cause cause() const { return failure_.cause; }

   private:
    Status();
    explicit Status(WinFailure f);
    bool failed_ = false;
    WinFailure failure_;
};

// A value, or the failure that kept the operation from making it.
template <typename T>
class [[nodiscard]] Result {
   public:
    Result(T value) : value_(std::move(value)) {}
    Result(Status failed) : status_(std::move(failed)) {}

    bool ok() const { return status_.ok(); }
    explicit operator bool() const { return ok(); }
    const Status& status() const { return status_; }
    const WinFailure& failure() const { return status_.failure(); }
    Cause cause() const { return status_.cause(); }
    // Only when ok().
    const T& value() const& { return value_; }
    T& value() & { return value_; }
    T&& value() && { return std::move(value_); }
    const T& operator*() const& { return value_; }
    const T* operator->() const { return &value_; }

   private:
    T value_{};
    Status status_ = Status::Ok();
};

// A code that says nothing is at the path (the file or a folder on its way is missing).
inline bool IsNotFound(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// The system's own text for an error code (FormatMessageW), without the trailing line break and
// full stop; "" when the system has none (the caller words that case for the user).
std::wstring SystemErrorText(DWORD code);

}  // namespace velmora
