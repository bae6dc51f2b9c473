// The translation group's forum page: its address, and handing it to the browser.
#pragma once

#include <string>
#include <string_view>

#include "installer/feedback.h"

namespace velmora {

// Every byte that is not an unreserved ASCII character (A-Z a-z 0-9 - . _ ~) as "%XX",
// with upper-case hexadecimal digits.
std::wstring PercentEncode(std::u8string_view bytes);

// "http://<host>/f?kw=<forum name as UTF-8, percent-encoded>&fr=index&fp=0&ie=utf-8".
std::wstring ForumAddress(std::wstring_view host);

// The address on the host the build was configured with (ForumHost).
std::wstring ForumPageAddress();

// Opens the page in the default browser, and says whether a browser could be started: false when
// the shell has no program for the address, or when the program it started for it ended with a
// failure within a moment (Wine's browser launcher does when it finds no browser). A browser
// still starting after that moment counts as started. The thread's messages are dispatched while
// it waits. A missing network is not looked at.
bool OpenForumPage();

// The box's text for a forum page no browser could open: the address, to open by hand.
std::wstring ForumNoBrowserText(std::wstring_view address);

// The forum button's click: the page in the browser (OpenForumPage) or, where no browser could be
// started (a Wine without one), the address in a box.
void ShowForumPage(Feedback& player);

}  // namespace velmora
