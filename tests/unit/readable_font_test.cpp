// ReadableFonts: which family is taken for a text the system's font cannot draw, and the real
// fonts of the Wine prefix asked for their glyphs.
#include "app/readable_font.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

TEST(ChineseOf, KeepsIdeographsAndChinesePunctuationOnly) {
    const struct {
        const char* name;
        std::wstring text;
        std::wstring expected;
    } cases[] = {
        {"a refusal with a path", L"无法替换只读文件：\r\nC:\\Velmora\\Scene.pck\r\n原因：Access denied",
         L"无法替换只读文件：原因："},
        {"an emoji (a surrogate pair) and Hangul in a folder name", L"D:\\Velmora 😀 한글\\（游戏）",
         L"（游戏）"},
        {"extension A and full-width forms", L"㐀，！", L"㐀，！"},
        {"the book-title marks and the ideographic full stop", L"《Velmora》。", L"《》。"},
        {"no Chinese at all", L"Velmora 1.0 - ~!", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChineseOf(c.text), c.expected);
    }
}

TEST(ChooseReadableFamily, FewestMissingThenPreferredThenFirstListed) {
    struct Case {
        const char* name;
        std::vector<std::wstring> listed;     // in the order the system lists them
        std::map<std::wstring, int> missing;  // characters of the text each lacks; absent: all 10
        int missingInBase;
        std::optional<std::wstring> expected;
    };
    const Case cases[] = {
        {"a Chinese Windows: its interface font before the older text font",
         {L"SimSun", L"@SimSun", L"Microsoft YaHei UI", L"Microsoft YaHei"},
         {{L"SimSun", 0}, {L"@SimSun", 0}, {L"Microsoft YaHei UI", 0}, {L"Microsoft YaHei", 0}},
         10,
         L"Microsoft YaHei UI"},
        {"a preferred family that lacks a character is passed over",
         {L"Microsoft YaHei UI", L"SimSun"},
         {{L"Microsoft YaHei UI", 1}, {L"SimSun", 0}},
         10,
         L"SimSun"},
        {"a Linux system: the usual families in the program's order, not the system's",
         {L"Droid Sans Fallback", L"Noto Sans CJK SC", L"WenQuanYi Micro Hei"},
         {{L"Droid Sans Fallback", 0}, {L"Noto Sans CJK SC", 0}, {L"WenQuanYi Micro Hei", 0}},
         10,
         L"WenQuanYi Micro Hei"},
        {"none preferred: the first listed that draws, vertical families never",
         {L"@AR PL UMing CN", L"Unifont", L"AR PL UMing CN", L"AR PL UKai CN"},
         {{L"@AR PL UMing CN", 0}, {L"AR PL UMing CN", 0}, {L"AR PL UKai CN", 0}},
         10,
         L"AR PL UMing CN"},
        {"a preferred family drawing the text but not listed is not taken",
         {L"AR PL UKai CN"},
         {{L"SimSun", 0}, {L"AR PL UKai CN", 0}},
         10,
         L"AR PL UKai CN"},
        {"a rare character no family has: the one drawing the rest of the Chinese",
         {L"Unifont", L"WenQuanYi Micro Hei"},
         {{L"Unifont", 4}, {L"WenQuanYi Micro Hei", 1}},
         10,
         L"WenQuanYi Micro Hei"},
        {"fewer missing counts before the program's preference",
         {L"SimSun", L"AR PL UMing CN"},
         {{L"SimSun", 2}, {L"AR PL UMing CN", 0}},
         10,
         L"AR PL UMing CN"},
        {"no family draws more than the system's font",
         {L"Unifont", L"@SimSun"},
         {{L"@SimSun", 0}},
         10,
         std::nullopt},
        {"a family as bad as the system's font is no better", {L"SimSun"}, {{L"SimSun", 3}}, 3, std::nullopt},
        {"no family listed at all", {}, {{L"SimSun", 0}}, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chosen = ChooseReadableFamily(
            c.listed,
            [&](const std::wstring& family) {
                const auto found = c.missing.find(family);
                return found == c.missing.end() ? 10 : found->second;
            },
            c.missingInBase);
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
TEST(ReadableFonts, AFontWithoutTheGlyphsGetsOneOfTheSameHeightAndWeightThatHasThem) {
    constexpr wchar_t kText[] = L"安装汉化\r\n访问汉化组贴吧";
    UniqueWindowDc screen(nullptr);
    ASSERT_NE(screen.Get(), nullptr);
    const UniqueFont symbols = FontOf(L"Marlett", -13);
    ASSERT_TRUE(symbols);
    ASSERT_FALSE(FontDrawsText(screen.Get(), symbols.Get(), kText));

    ReadableFonts fonts;
    HFONT readable = fonts.For(symbols.Get(), kText);
    ASSERT_NE(readable, symbols.Get()) << "no family of the system draws the text";
    EXPECT_TRUE(FontDrawsText(screen.Get(), readable, kText));
    LOGFONTW made{};
    ASSERT_TRUE(::GetObjectW(readable, sizeof made, &made));
    EXPECT_EQ(made.lfHeight, -13);
    EXPECT_EQ(made.lfWeight, FW_BOLD);
    EXPECT_EQ(made.lfCharSet, GB2312_CHARSET);
    EXPECT_NE(made.lfFaceName[0], L'@');

    // Line breaks are not drawn, so they never count as missing.
    EXPECT_TRUE(FontDrawsText(screen.Get(), readable, L"\r\n\t"));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A refusal naming a folder with an emoji: no family of the prefix has the emoji, and the
// Chinese must be drawn all the same.
TEST(ReadableFonts, ATextWithAnEmojiGetsAFontThatDrawsItsChineseAndKeepsIt) {
    const std::wstring text = L"无法替换只读文件：\r\nC:\\Velmora 😀\\Scene.pck\r\n原因：Access denied";
    UniqueWindowDc screen(nullptr);
    ASSERT_NE(screen.Get(), nullptr);
    const UniqueFont symbols = FontOf(L"Marlett", -13);
    ASSERT_TRUE(symbols);
    ASSERT_GT(MissingChinese(screen.Get(), symbols.Get(), text), 0);

    ReadableFonts fonts;
    HFONT readable = fonts.For(symbols.Get(), text);
    ASSERT_NE(readable, symbols.Get()) << "no family of the system draws the text's Chinese";
    EXPECT_EQ(MissingChinese(screen.Get(), readable, text), 0);
    // The same look asked again, for another text of the program: the font made before.
    EXPECT_EQ(fonts.For(symbols.Get(), L"卸载汉化"), readable);
    // A font that draws the Chinese is its own answer.
    EXPECT_EQ(fonts.For(readable, text), readable);
}

}  // namespace
}  // namespace velmora
