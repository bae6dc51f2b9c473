// A font that can draw the program's Chinese texts where the font the system gives cannot: an
// English or other non-Chinese system, or a Wine prefix made outside a Chinese locale, gives a
// font without CJK glyphs, which draws every character of ours as the same box. The main
// window's buttons, its progress strip and the message boxes all take their fonts from here.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/owners.h"

namespace velmora {

// The Chinese of a text: its CJK ideographs, CJK punctuation and full-width forms. What a font is
// judged by: a path in the text may hold an emoji, Hangul or a character no family has, and such
// a character must not cost the Chinese around it its glyphs.
std::wstring ChineseOf(std::wstring_view text);

// How many characters of ChineseOf(text) `font` has no glyph of its own for (GetGlyphIndicesW
// with GGI_MARK_NONEXISTING_GLYPHS); 0 when the font draws all of them, or when the question
// cannot be asked. `dc` is any device context; the font is selected into it only for the question.
int MissingChinese(HDC dc, HFONT font, std::wstring_view text);
// MissingChinese(...) == 0.
bool FontDrawsText(HDC dc, HFONT font, std::wstring_view text);

// Which family to draw with, from the families the system lists for the Chinese character set,
// given how many characters of the text each would miss: the one that misses fewest, and among
// equals the first of the program's preferred families (Windows' own Chinese interface fonts,
// then those Linux systems usually have), then the first listed. Vertical-writing families
// ("@…") are never taken. Nothing when every family misses as many as `missingInBase`, the
// count of the font the system gave: that font is then as good as any.
std::optional<std::wstring> ChooseReadableFamily(const std::vector<std::wstring>& listed,
                                                 const std::function<int(const std::wstring&)>& missing,
                                                 int missingInBase);

// The fonts a window draws its texts in: for each text, `base` itself when it draws the text's
// Chinese, else a readable font like it (its height and weight, of the family
// ChooseReadableFamily takes for the text; `base` again when no family draws more of it), made
// once per look of `base` and family and kept for as long as this object lives, so that it
// outlasts every control that was given it.
class ReadableFonts {
   public:
    ReadableFonts() = default;
    ReadableFonts(const ReadableFonts&) = delete;
    ReadableFonts& operator=(const ReadableFonts&) = delete;

    // Never null when `base` is not.
    HFONT For(HFONT base, std::wstring_view text);

   private:
    struct Kept {
        LOGFONTW base;
        UniqueFont font;
    };
    std::vector<Kept> kept_;
};

}  // namespace velmora
