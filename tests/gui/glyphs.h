// Whether text on the screen is drawn in glyphs or as the one box a font draws for every
// character it lacks: boxes are all the same picture, glyphs are not.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/gui/screenshot.h"

namespace velmora::gui {

// ink[x][y]: the pixel is far from the background of its column, taken from the column's top
// row (which must hold no text).
using Ink = std::vector<std::vector<bool>>;
Ink InkOf(const Image& picture);
// The picture cut at columns without ink: glyphs (or a few that touch), icons, frames.
std::vector<Ink> Segments(const Ink& ink);
// The picture cut at rows without ink: its lines of text.
std::vector<Ink> Lines(const Ink& ink);

// How often the text's most frequent character occurs, and how many CJK characters it has.
int MostRepeatedCharacter(const std::wstring& text);
int CjkCharacters(const std::wstring& text);

// Whether a picture of `text` (on a plain or vertically shaded background, a margin above the
// text) shows it in glyphs, as below; `why` says what was seen when not.
bool ShowsGlyphs(const Image& shot, const std::wstring& text, std::string* why = nullptr);

// Checks that `area` of the screen (a box's text, a button's face: on a plain or vertically
// shaded background, a margin above the text) shows `text` in glyphs: ink for its characters,
// and no one picture repeated more often than a character of the text or a third of its CJK
// characters (parts of characters, such as 讠, do recur). Saves the picture in the artifacts.
void ExpectTextDrawnInGlyphs(const RECT& area, const std::wstring& text, const wchar_t* picture);

}  // namespace velmora::gui
