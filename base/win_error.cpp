// Error text from FormatMessageW, in one place.
#include "base/win_error.h"

namespace velmora {

Status::Status() = default;
Status::Status(WinFailure f) : failed_(true), failure_(std::move(f)) {}
Status Status::Ok() { return Status(); }
Status Status::Failed(WinFailure failure) { return Status(std::move(failure)); }
Status Status::Failed(std::wstring path, DWORD code, Cause cause) {
    // The 0 is heldMs, so a failure built here counts as one that did not wait; holder and
    // roomLeft keep their defaults.
    return Status(WinFailure{std::move(path), code, 0, cause});
}
Status Status::LastError(std::wstring path) { return Failed(std::move(path), ::GetLastError()); }
Status::Status(const Status& other) = default;
Status::Status(Status&& other) noexcept = default;
Status& Status::operator=(const Status& other) = default;
Status& Status::operator=(Status&& other) noexcept = default;
Status::~Status() = default;

std::wstring SystemErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the call writes a pointer into `buffer`, hence the address cast to a
    // string. IGNORE_INSERTS leaves marks such as %1 as they are, since no arguments are passed
    // for them.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // Copied before LocalFree; a length of 0 means no text was found and gives "".
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    if (buffer) ::LocalFree(buffer);
    // "Access is denied.\r\n" loses \n, \r and the full stop in turn.
    while (!text.empty() &&
           (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    return text;
}

}  // namespace velmora
