// ReadableFontFor: which family is taken for a text the system's font cannot draw, and the real
// fonts of the Wine prefix asked for their glyphs.
#include "app/readable_font.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora {
namespace {

TEST(ChooseReadableFamily, PreferredFamiliesFirstThenTheFirstListedThatDrawsTheText) {
    struct Case {
        const char* name;
        std::vector<std::wstring> listed;  // in the order the system lists them
        std::set<std::wstring> drawing;    // the ones with every glyph of the text
        std::optional<std::wstring> expected;
    };
    const Case cases[] = {
        {"a Chinese Windows: its interface font before the older text font",
         {L"SimSun", L"@SimSun", L"Microsoft YaHei UI", L"Microsoft YaHei"},
         {L"SimSun", L"@SimSun", L"Microsoft YaHei UI", L"Microsoft YaHei"},
         L"Microsoft YaHei UI"},
        {"a preferred family that lacks a character is passed over",
         {L"Microsoft YaHei UI", L"SimSun"},
         {L"SimSun"},
         L"SimSun"},
        {"a Linux system: the usual families in the program's order, not the system's",
         {L"Droid Sans Fallback", L"Noto Sans CJK SC", L"WenQuanYi Micro Hei"},
         {L"Droid Sans Fallback", L"Noto Sans CJK SC", L"WenQuanYi Micro Hei"},
         L"WenQuanYi Micro Hei"},
        {"none preferred: the first listed that draws, vertical families never",
         {L"@AR PL UMing CN", L"Unifont", L"AR PL UMing CN", L"AR PL UKai CN"},
         {L"@AR PL UMing CN", L"AR PL UMing CN", L"AR PL UKai CN"},
         L"AR PL UMing CN"},
        {"a preferred family drawing the text but not listed is not taken",
         {L"AR PL UKai CN"},
         {L"SimSun", L"AR PL UKai CN"},
         L"AR PL UKai CN"},
        {"no family draws the text", {L"Unifont", L"@SimSun"}, {L"@SimSun"}, std::nullopt},
        {"no family listed at all", {}, {L"SimSun"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chosen = ChooseReadableFamily(
            c.listed, [&](const std::wstring& family) { return c.drawing.count(family) > 0; });
        EXPECT_EQ(chosen, c.expected);
    }
}

UniqueFont FontOf(const wchar_t* family, LONG height) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = FW_BOLD;
    font.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynW(font.lfFaceName, family, LF_FACESIZE);
    return UniqueFont(::CreateFontIndirectW(&font));
}

// Marlett (Wine's and Windows' own) has the window-button symbols and no letters at all: a
// font the system could give that draws none of the program's texts.
TEST(ReadableFontFor, AFontWithoutTheGlyphsGetsOneOfTheSameHeightAndWeightThatHasThem) {
    constexpr wchar_t kText[] = L"安装汉化\r\n访问汉化组贴吧";
    UniqueWindowDc screen(nullptr);
    ASSERT_NE(screen.Get(), nullptr);
    const UniqueFont symbols = FontOf(L"Marlett", -13);
    ASSERT_TRUE(symbols);
    ASSERT_FALSE(FontDrawsText(screen.Get(), symbols.Get(), kText));

    const UniqueFont readable = ReadableFontFor(symbols.Get(), kText);
    ASSERT_TRUE(readable) << "no family of the system draws the text";
    EXPECT_TRUE(FontDrawsText(screen.Get(), readable.Get(), kText));
    LOGFONTW made{};
    ASSERT_TRUE(::GetObjectW(readable.Get(), sizeof made, &made));
    EXPECT_EQ(made.lfHeight, -13);
    EXPECT_EQ(made.lfWeight, FW_BOLD);
    EXPECT_EQ(made.lfCharSet, GB2312_CHARSET);
    EXPECT_NE(made.lfFaceName[0], L'@');

    // A font that draws the text already is kept: nothing new is made.
    EXPECT_FALSE(ReadableFontFor(readable.Get(), kText));
    // Line breaks are not drawn, so they never count as missing.
    EXPECT_TRUE(FontDrawsText(screen.Get(), readable.Get(), L"\r\n\t"));
}

}  // namespace
}  // namespace velmora
