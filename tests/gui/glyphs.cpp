// Ink, segments and lines of a picture of text.
#include "tests/gui/glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/gui/driver.h"

namespace velmora::gui {

// Turns a picture into a grid of ink, cuts it into lines and then into segments, and counts
// identical segments to tell real glyphs from one repeated box. The grid is stored column by
// column, so Segments tests whole columns while Lines slices a piece out of each. Lines must be
// cut first: a gap between glyphs in one line may have ink above or below it in another.
Ink InkOf(const Image& picture) {
    Ink ink(picture.Width(), std::vector<bool>(picture.Height()));
    for (int x = 0; x < picture.Width(); ++x) {
        const Rgb back = picture.At(x, 0);
        for (int y = 0; y < picture.Height(); ++y) {
            const Rgb p = picture.At(x, y);
            // The three channel differences are summed: 32 in each gives 96 and is still
            // background, 33 in each gives 99 and is ink.
            ink[x][y] =
                std::abs(p.red - back.red) + std::abs(p.green - back.green) + std::abs(p.blue - back.blue) >
                96;
        }
    }
    return ink;
}

std::vector<Ink> Segments(const Ink& ink) {
    std::vector<Ink> segments;
    Ink current;
    for (const auto& column : ink) {
        if (std::find(column.begin(), column.end(), true) != column.end()) {
            current.push_back(column);
        } else if (!current.empty()) {
            segments.push_back(std::move(current));
            current.clear();
        }
    }
    // A segment that reaches the right edge has no blank column after it to close it.
    if (!current.empty()) segments.push_back(std::move(current));
    return segments;
}

std::vector<Ink> Lines(const Ink& ink) {
    std::vector<Ink> lines;
    if (ink.empty()) return lines;
    const int height = static_cast<int>(ink[0].size());
    int start = -1;
    for (int y = 0; y <= height; ++y) {
        const bool inked =
            y < height && std::any_of(ink.begin(), ink.end(), [&](const auto& c) { return c[y]; });
        if (inked && start < 0) start = y;
        if (!inked && start >= 0) {
            Ink line;
            for (const auto& column : ink) line.emplace_back(column.begin() + start, column.begin() + y);
            lines.push_back(std::move(line));
            start = -1;
        }
    }
    return lines;
}

int MostRepeatedCharacter(const std::wstring& text) {
    std::map<wchar_t, int> count;
    for (wchar_t c : text) ++count[c];
    int most = 0;
    for (const auto& [c, n] : count) most = std::max(most, n);
    return most;
}

int CjkCharacters(const std::wstring& text) {
    // The limit also takes in CJK punctuation and full-width forms, and each half of a surrogate
    // pair counts as one.
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](wchar_t c) { return c >= 0x3000; }));
}

bool ShowsGlyphs(const Image& shot, const std::wstring& text, std::string* why) {
    std::vector<Ink> segments;
    for (const Ink& line : Lines(InkOf(shot)))
        for (Ink& segment : Segments(line)) segments.push_back(std::move(segment));
    const int cjk = CjkCharacters(text);
    if (segments.size() < std::size_t(cjk) / 2) {
        if (why) *why = "hardly any ink where the text is: " + std::to_string(segments.size()) + " segments";
        return false;
    }
    std::map<Ink, int> same;
    int most = 0;
    for (const Ink& s : segments) most = std::max(most, ++same[s]);
    if (most > std::max(MostRepeatedCharacter(text), cjk / 3)) {
        if (why)
            *why = "one picture drawn " + std::to_string(most) + " times in a text of " +
                   std::to_string(segments.size()) + " segments: the font lacks the text's characters";
        return false;
    }
    return true;
}

void ExpectTextDrawnInGlyphs(const RECT& area, const std::wstring& text, const wchar_t* picture) {
    SCOPED_TRACE(Utf8(text));
    // A window just shown may not have painted yet, and its unpainted place settles as well: on a
    // loaded machine it is looked at again for a few seconds. Boxes in place of glyphs stay boxes.
    Image shot;
    std::string why;
    bool glyphs = false;
    const ULONGLONG start = ::GetTickCount64();
    do {
        shot = CaptureSettled(area);
        ASSERT_FALSE(shot.Empty());
        glyphs = ShowsGlyphs(shot, text, &why);
    } while (!glyphs && ::GetTickCount64() - start < 5000);
    SavePng(shot, ArtifactPath(picture));
    EXPECT_TRUE(glyphs) << why << " (see the artifacts' " << Utf8(picture) << ")";
}

}  // namespace velmora::gui
