// A font that can draw the program's Chinese texts where the font the system gives cannot: an
// English or other non-Chinese system, or a Wine prefix made outside a Chinese locale, gives a
// font without CJK glyphs, which draws every character of ours as the same box.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/owners.h"

namespace velmora {

// Whether `font` has a glyph of its own for every character of `text` (GetGlyphIndicesW with
// GGI_MARK_NONEXISTING_GLYPHS); line breaks and other control characters are not drawn and do
// not count. `dc` is any device context; the font is selected into it only for the question.
bool FontDrawsText(HDC dc, HFONT font, std::wstring_view text);

// Which family to draw with, from the families the system lists for the Chinese character set,
// in the order listed: the first of the program's preferred families (Windows' own Chinese
// interface fonts, then those Linux systems usually have) that is listed and draws the text,
// else the first listed that draws it. Vertical-writing families ("@…") are never taken.
// Nothing when no family draws the text.
std::optional<std::wstring> ChooseReadableFamily(const std::vector<std::wstring>& listed,
                                                 const std::function<bool(const std::wstring&)>& drawsText);

// A font like `base` (its height and weight) of a family that draws `text`, when `base` does
// not draw all of it; an empty owner when `base` draws it, or when no family of the system does.
UniqueFont ReadableFontFor(HFONT base, std::wstring_view text);

}  // namespace velmora
