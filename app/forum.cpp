// The forum address, built from the host and the forum's name, and the shell call that opens it.
#include "app/forum.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

namespace velmora {

namespace {
// The forum is named after the group; the service expects the name as UTF-8 in the query.
constexpr char8_t kForumName[] = u8"Quillet喵";

bool IsUnreserved(char8_t c) {
    return (c >= u8'A' && c <= u8'Z') || (c >= u8'a' && c <= u8'z') || (c >= u8'0' && c <= u8'9') ||
           c == u8'-' || c == u8'.' || c == u8'_' || c == u8'~';
}
}  // namespace

std::wstring PercentEncode(std::u8string_view bytes) {
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring encoded;
    for (const char8_t c : bytes) {
        if (IsUnreserved(c)) {
            encoded += static_cast<wchar_t>(c);
        } else {
            encoded += L'%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

std::wstring ForumAddress(std::wstring_view host) {
    std::wstring address = L"http://";
    address += host;
    address += L"/f?kw=";
    address += PercentEncode(kForumName);
    address += L"&fr=index&fp=0&ie=utf-8";
    return address;
}

std::wstring ForumPageAddress() { return ForumAddress(VELMORA_FORUM_HOST); }

void OpenForumPage() {
    ::ShellExecuteW(nullptr, L"open", ForumPageAddress().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace velmora
