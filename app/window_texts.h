// The main window's own texts: its title, its forum button's caption, and the box of that
// button where no browser could be started. The buttons that start the procedures take their
// captions from installer/texts.h, whose stop messages name them.
#pragma once

namespace velmora::text {

inline constexpr wchar_t kWindowTitle[] = L"《Velmora》汉化0.99补丁安装与卸载器 ByZevrel";
inline constexpr wchar_t kForumButton[] = L"访问汉化组贴吧";

// The forum button where no browser could be started: the address, to open by hand (the
// caption is the button's). Ctrl+C copies a message box's text, on Windows and in Wine alike.
inline constexpr wchar_t kForumNoBrowserText[] = L"无法打开浏览器。汉化组贴吧的地址是：";
inline constexpr wchar_t kForumNoBrowserCopyHint[] = L"（在这个对话框中按 Ctrl+C 可以复制其中的文字。）";

}  // namespace velmora::text
