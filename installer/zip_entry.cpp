// The ZIP entry rules: names, folder or file, attributes and DOS times.
#include "installer/zip_entry.h"

#include <algorithm>

namespace velmora {

namespace {

bool EqualsAsciiNoCase(std::wstring_view text, std::wstring_view upper) {
    if (text.size() != upper.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = (text[i] >= L'a' && text[i] <= L'z') ? wchar_t(text[i] - L'a' + L'A') : text[i];
        if (c != upper[i]) return false;
    }
    return true;
}

// CON, NUL, COM1 and the rest open a device instead of a file, with or without an extension.
// Windows counts the digits 0 to 9 and the superscripts ¹, ² and ³ after COM and LPT, and the
// console's own two names besides.
bool IsDeviceName(std::wstring_view part) {
    std::wstring_view stem = part.substr(0, part.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
    for (std::wstring_view device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (EqualsAsciiNoCase(stem, device)) return true;
    const bool portDigit =
        stem.size() == 4 && ((stem[3] >= L'0' && stem[3] <= L'9') || stem[3] == L'\u00b9' ||
                             stem[3] == L'\u00b2' || stem[3] == L'\u00b3');
    if (portDigit)
        return EqualsAsciiNoCase(stem.substr(0, 3), L"COM") || EqualsAsciiNoCase(stem.substr(0, 3), L"LPT");
    return false;
}

bool IsSafePart(std::wstring_view part) {
    // A trailing dot or space also covers "." and "..": Windows strips both from a name.
    if (part.empty() || part.back() == L'.' || part.back() == L' ') return false;
    return !IsDeviceName(part);
}

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A DOS date (years from 1980, month, day) that names a day of the calendar. DosDateTimeToFileTime
// refuses month 13 or April 31 itself, but Wine's takes February 29 of a common year for March 1.
bool IsCalendarDay(uint16_t dosDate) {
    static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const unsigned year = 1980 + (dosDate >> 9), month = (dosDate >> 5) & 15, day = dosDate & 31;
    if (month < 1 || month > 12 || day < 1) return false;
    return day <= kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

}  // namespace

bool IsSafeEntryName(std::wstring_view name) {
    if (!name.empty() && name.back() == L'\\') name.remove_suffix(1);
    if (name.empty() || name.front() == L'\\') return false;
    for (const wchar_t c : name) {
        if (c < 0x20 || c == L':' || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' ||
            c == L'*')
            return false;
    }
    for (size_t start = 0;;) {
        const size_t end = name.find(L'\\', start);
        if (!IsSafePart(name.substr(start, end == std::wstring_view::npos ? end : end - start))) return false;
        if (end == std::wstring_view::npos) return true;
        start = end + 1;
    }
}

FILETIME DosDateTimeToUtcFileTime(uint32_t dosDateTime) {
    // DosDateTimeToFileTime converts no time zone, and refuses an hour, minute or second out of
    // its range (24:00, second 60).
    FILETIME time{};
    if (!IsCalendarDay(HIWORD(dosDateTime)) ||
        !::DosDateTimeToFileTime(HIWORD(dosDateTime), LOWORD(dosDateTime), &time))
        return FILETIME{};
    return time;
}

std::wstring EntryName(std::string_view storedName, uint32_t generalPurposeFlags) {
    std::wstring name = DecodeEntryName(storedName, (generalPurposeFlags & 0x0800) != 0);
    std::replace(name.begin(), name.end(), L'/', L'\\');
    return name;
}

bool IsFolderEntry(std::wstring_view name, uint32_t externalAttributes) {
    constexpr uint32_t kDosDirectory = 0x10;
    constexpr uint32_t kUnixDirectory = 0x40000000;  // S_IFDIR (040000) in the upper 16 bits
    return (externalAttributes & (kDosDirectory | kUnixDirectory)) || (!name.empty() && name.back() == L'\\');
}

DWORD EntryAttributes(uint32_t externalAttributes, uint16_t versionMadeBy, bool isDirectory) {
    constexpr uint16_t kUnixHost = 3;
    constexpr uint32_t kUnixOwnerWrite = 1u << 23;  // S_IWUSR in the upper 16 bits
    DWORD attributes = isDirectory ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if (externalAttributes & 0x20) attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (externalAttributes & 0x02) attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (externalAttributes & 0x04) attributes |= FILE_ATTRIBUTE_SYSTEM;
    if (externalAttributes & 0x01) attributes |= FILE_ATTRIBUTE_READONLY;
    // Only a Unix-made entry that carries a mode at all says anything with bit 23; the real
    // picture archive is MS-DOS-made (external attributes 0x20, upper bits 0).
    const bool unixMode = (versionMadeBy >> 8) == kUnixHost && (externalAttributes >> 16) != 0;
    if (unixMode && !(externalAttributes & kUnixOwnerWrite)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

std::wstring DecodeEntryName(std::string_view storedName, bool utf8Flag) {
    if (storedName.empty()) return std::wstring();
    const UINT codePage = utf8Flag ? CP_UTF8 : 437;
    const int length = static_cast<int>(storedName.size());
    const int needed =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, storedName.data(), length, nullptr, 0);
    if (needed <= 0) return std::wstring();
    std::wstring name(static_cast<size_t>(needed), L'\0');
    ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, storedName.data(), length, name.data(), needed);
    return name;
}

FILETIME UnixSecondsToFileTime(int64_t seconds) {
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
    const uint64_t ticks = static_cast<uint64_t>(seconds + kSecondsFrom1601To1970) * 10000000u;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace velmora
