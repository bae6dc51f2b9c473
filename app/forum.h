// The translation group's forum page: its address, and handing it to the browser.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Every byte that is not an unreserved ASCII character (A-Z a-z 0-9 - . _ ~) as "%XX",
// with upper-case hexadecimal digits.
std::wstring PercentEncode(std::u8string_view bytes);

// "http://<host>/f?kw=<forum name as UTF-8, percent-encoded>&fr=index&fp=0&ie=utf-8".
std::wstring ForumAddress(std::wstring_view host);

// The address on the host the build was configured with (ForumHost).
std::wstring ForumPageAddress();

// Opens the page in the default browser. Whether the shell managed is not looked at: a missing
// browser or network is not the installer's business, and the window stays as it is.
void OpenForumPage();

}  // namespace velmora
