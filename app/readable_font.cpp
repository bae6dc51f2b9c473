// ReadableFonts: the families of the Chinese character set, asked one by one for the glyphs.
#include "app/readable_font.h"

#include <algorithm>
#include <iterator>

namespace velmora {

namespace {

// Tried first, in this order: Windows' own Chinese interface and text fonts, then what a Linux
// system or a Steam Deck usually has. Any other family comes after them.
constexpr const wchar_t* kPreferredFamilies[] = {
    L"Microsoft YaHei UI",  L"Microsoft YaHei",     L"SimSun",
    L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei",   L"Noto Sans CJK SC",
    L"Source Han Sans SC",  L"Droid Sans Fallback",
};

bool IsChinese(wchar_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF) ||  // radicals
           (c >= 0x3000 && c <= 0x303F) ||  // CJK punctuation: 、。《》「」
           (c >= 0x3400 && c <= 0x4DBF) ||  // extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||  // the unified ideographs
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||  // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF);    // full-width forms: ，：（）！
}

int CALLBACK CollectFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM families) {
    auto& list = *reinterpret_cast<std::vector<std::wstring>*>(families);
    std::wstring name(font->lfFaceName);
    // A family is listed once per script it has; the first sighting keeps its place.
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(std::move(name));
    return 1;
}

std::vector<std::wstring> ChineseFamilies(HDC dc) {
    std::vector<std::wstring> families;
    LOGFONTW wanted{};
    wanted.lfCharSet = GB2312_CHARSET;
    ::EnumFontFamiliesExW(dc, &wanted, CollectFamily, reinterpret_cast<LPARAM>(&families), 0);
    return families;
}

UniqueFont FontOfFamily(const LOGFONTW& base, const std::wstring& family) {
    LOGFONTW font = base;
    font.lfCharSet = GB2312_CHARSET;
    const size_t length = std::min(family.size(), std::size(font.lfFaceName) - 1);
    std::copy_n(family.data(), length, font.lfFaceName);
    font.lfFaceName[length] = L'\0';
    return UniqueFont(::CreateFontIndirectW(&font));
}

// Two fonts made from these descriptions look the same: the same face, size, weight and style.
bool SameLook(const LOGFONTW& a, const LOGFONTW& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfWeight == b.lfWeight &&
           a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut &&
           a.lfCharSet == b.lfCharSet && a.lfQuality == b.lfQuality &&
           ::lstrcmpiW(a.lfFaceName, b.lfFaceName) == 0;
}

}  // namespace

std::wstring ChineseOf(std::wstring_view text) {
    std::wstring chinese;
    std::copy_if(text.begin(), text.end(), std::back_inserter(chinese), IsChinese);
    return chinese;
}

int MissingChinese(HDC dc, HFONT font, std::wstring_view text) {
    const std::wstring chinese = ChineseOf(text);
    if (chinese.empty()) return 0;
    std::vector<WORD> glyphs(chinese.size());
    ScopedSelectObject select(dc, font);
    if (::GetGlyphIndicesW(dc, chinese.c_str(), static_cast<int>(chinese.size()), glyphs.data(),
                           GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return 0;  // nothing known against the font: keep it
    return static_cast<int>(std::count(glyphs.begin(), glyphs.end(), WORD{0xFFFF}));
}

bool FontDrawsText(HDC dc, HFONT font, std::wstring_view text) { return MissingChinese(dc, font, text) == 0; }

std::optional<std::wstring> ChooseReadableFamily(const std::vector<std::wstring>& listed,
                                                 const std::function<int(const std::wstring&)>& missing,
                                                 int missingInBase) {
    // The candidates in the order of preference: the preferred ones that are listed, then the rest.
    std::vector<std::wstring> order;
    for (const wchar_t* preferred : kPreferredFamilies)
        if (std::find(listed.begin(), listed.end(), preferred) != listed.end()) order.emplace_back(preferred);
    for (const std::wstring& family : listed)
        if (!family.empty() && family[0] != L'@' &&
            std::find(order.begin(), order.end(), family) == order.end())
            order.push_back(family);
    std::optional<std::wstring> best;
    int fewest = missingInBase;
    for (const std::wstring& family : order) {
        const int misses = missing(family);
        if (misses >= fewest) continue;
        best = family;
        fewest = misses;
        if (fewest == 0) break;  // none can do better
    }
    return best;
}

namespace {

// The readable font for a base font that misses `missingInBase` of the text's Chinese.
UniqueFont ReadableFontLike(HDC dc, const LOGFONTW& like, std::wstring_view text, int missingInBase) {
    const auto family = ChooseReadableFamily(
        ChineseFamilies(dc),
        [&](const std::wstring& name) {
            const UniqueFont candidate = FontOfFamily(like, name);
            return candidate ? MissingChinese(dc, candidate.Get(), text) : missingInBase;
        },
        missingInBase);
    return family ? FontOfFamily(like, *family) : UniqueFont();
}

}  // namespace

HFONT ReadableFonts::For(HFONT base, std::wstring_view text) {
    LOGFONTW like{};
    UniqueWindowDc screen(nullptr);
    if (!base || !screen.Get() || !::GetObjectW(base, sizeof like, &like)) return base;
    const int missingInBase = MissingChinese(screen.Get(), base, text);
    if (missingInBase == 0) return base;
    // A font made before for the same look serves when it draws all of this text's Chinese.
    for (const Kept& kept : kept_)
        if (SameLook(kept.base, like) && MissingChinese(screen.Get(), kept.font.Get(), text) == 0)
            return kept.font.Get();
    UniqueFont made = ReadableFontLike(screen.Get(), like, text, missingInBase);
    if (!made) return base;
    kept_.push_back({like, std::move(made)});
    return kept_.back().font.Get();
}

}  // namespace velmora
