// ReadableFontFor: the families of the Chinese character set, asked one by one for the glyphs.
#include "app/readable_font.h"

#include <algorithm>
#include <iterator>

namespace velmora {

namespace {

// Tried first, in this order: Windows' own Chinese interface and text fonts, then what a Linux
// system or a Steam Deck usually has. Any other family that draws the text comes after them.
constexpr const wchar_t* kPreferredFamilies[] = {
    L"Microsoft YaHei UI",  L"Microsoft YaHei",     L"SimSun",
    L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei",   L"Noto Sans CJK SC",
    L"Source Han Sans SC",  L"Droid Sans Fallback",
};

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

}  // namespace

bool FontDrawsText(HDC dc, HFONT font, std::wstring_view text) {
    std::wstring drawn;
    std::copy_if(text.begin(), text.end(), std::back_inserter(drawn), [](wchar_t c) { return c >= L' '; });
    if (drawn.empty()) return true;
    std::vector<WORD> glyphs(drawn.size());
    ScopedSelectObject select(dc, font);
    if (::GetGlyphIndicesW(dc, drawn.c_str(), static_cast<int>(drawn.size()), glyphs.data(),
                           GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return true;  // nothing known against the font: keep it
    return std::find(glyphs.begin(), glyphs.end(), WORD{0xFFFF}) == glyphs.end();
}

std::optional<std::wstring> ChooseReadableFamily(const std::vector<std::wstring>& listed,
                                                 const std::function<bool(const std::wstring&)>& drawsText) {
    const auto isListed = [&](const wchar_t* name) {
        return std::find(listed.begin(), listed.end(), name) != listed.end();
    };
    for (const wchar_t* preferred : kPreferredFamilies) {
        if (isListed(preferred) && drawsText(preferred)) return std::wstring(preferred);
    }
    for (const std::wstring& family : listed) {
        if (family.empty() || family[0] == L'@') continue;
        if (drawsText(family)) return family;
    }
    return std::nullopt;
}

UniqueFont ReadableFontFor(HFONT base, std::wstring_view text) {
    UniqueWindowDc screen(nullptr);
    if (!screen.Get()) return {};
    HDC dc = screen.Get();
    if (!base || FontDrawsText(dc, base, text)) return {};
    LOGFONTW like{};
    if (!::GetObjectW(base, sizeof like, &like)) return {};
    const auto family = ChooseReadableFamily(ChineseFamilies(dc), [&](const std::wstring& name) {
        const UniqueFont candidate = FontOfFamily(like, name);
        return candidate && FontDrawsText(dc, candidate.Get(), text);
    });
    return family ? FontOfFamily(like, *family) : UniqueFont();
}

}  // namespace velmora
