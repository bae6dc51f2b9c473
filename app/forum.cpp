// The forum address, built from the host and the forum's name, and the shell call that opens it.
#include "app/forum.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include "app/message_pump.h"
#include "app/window_texts.h"
#include "base/owners.h"

namespace velmora {

namespace {
// The forum is named after the group; the service expects the name as UTF-8 in the query.
constexpr char8_t kForumName[] = u8"Quillet喵";

// How long the program the shell started for the address has to fail. Wine's browser launcher
// ends within a few hundred milliseconds when it finds no browser; a real browser that is still
// starting after this long is taken to have started.
constexpr int kBrowserStartMs = 3000;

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

bool OpenForumPage() {
    const std::wstring address = ForumPageAddress();
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof(open);
    // No box of the shell's own: the window says what to do instead.
    open.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    open.lpVerb = L"open";
    open.lpFile = address.c_str();
    open.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&open)) return false;
    // A browser reached through DDE or one already running hands back no process.
    if (!open.hProcess) return true;
    const UniqueHandle started(open.hProcess);
    if (!WaitForObjectProcessingMessages(started.Get(), kBrowserStartMs)) return true;
    DWORD code = 0;
    return !::GetExitCodeProcess(started.Get(), &code) || code == 0;
}

std::wstring ForumNoBrowserText(std::wstring_view address) {
    return std::wstring(text::kForumNoBrowserText) + L"\r\n" + std::wstring(address) + L"\r\n" +
           text::kForumNoBrowserCopyHint;
}

void ShowForumPage(Feedback& player) {
    if (!OpenForumPage())
        player.ShowMessage(ForumNoBrowserText(ForumPageAddress()), text::kForumButton, MB_ICONINFORMATION);
}

}  // namespace velmora
