// Utf8 and WideFromUtf8 by the system's converter.
#include "tests/support/text.h"

#include <windows.h>

namespace velmora::support {

// Both converters call the system twice, first to learn the length and then to fill a string of
// exactly that size. The length is passed explicitly, so views need no terminating zero and the
// result counts none. A failed measurement gives an empty string.
std::string Utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string bytes(static_cast<size_t>(needed), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(), needed, nullptr, nullptr);
    return bytes;
}

std::wstring WideFromUtf8(std::string_view utf8) {
    // The system call rejects a zero length, so empty input is answered here.
    if (utf8.empty()) return {};
    const int length = static_cast<int>(utf8.size());
    const int needed = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), needed);
    return wide;
}

}  // namespace velmora::support
