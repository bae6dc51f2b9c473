// A system message box laid out again for the font that draws its text: the text wrapped (a long
// path broken where it must be), the box grown in height, never wider than the work area of its
// monitor and wholly inside it.
#pragma once

#include <windows.h>

#include <functional>

#include "app/readable_font.h"

namespace velmora {

// The id of a message box's text (a static control), on Windows and in Wine alike.
inline constexpr int kBoxTextId = 0xFFFF;

// Where the box and its text go.
struct BoxFit {
    RECT box{};   // the box's outer rectangle, in screen coordinates
    SIZE text{};  // the size of its text control
};

// The box as the system made it (`box`, with a text control of size `text`), fitted to `work`:
// the text as wide as its longest line (`unwrappedWidth`) but at most five eighths of the work
// area, or what the work area leaves beside the rest of the box when that is less; as high as
// `heightAt` gives for that width, but not less than `lowest` (what the icon beside it needs);
// the box grown or shrunk by as much about its centre, then moved into the work area (its
// top-left corner inside it, should it still be too large).
BoxFit FitBoxToWorkArea(const RECT& box, SIZE text, int unwrappedWidth,
                        const std::function<int(int width)>& heightAt, int lowest, const RECT& work);

// The text style the box's text control is given and measured with: wrapped at spaces, and
// within a word (a path) where a line has no space left.
inline constexpr UINT kBoxTextFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS;

// Called when the box has laid itself out (the end of its WM_INITDIALOG) and is not yet shown:
// each child whose font does not draw the Chinese of its text gets one from `fonts` that does,
// and the box its room, as FitBoxToWorkArea gives on the box's monitor.
void LayOutMessageBox(HWND box, ReadableFonts& fonts);

}  // namespace velmora
