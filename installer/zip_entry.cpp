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
bool IsDeviceName(std::wstring_view part) {
    std::wstring_view stem = part.substr(0, part.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
    for (std::wstring_view device : {L"CON", L"PRN", L"AUX", L"NUL"})
        if (EqualsAsciiNoCase(stem, device)) return true;
    if (stem.size() == 4 && stem[3] >= L'1' && stem[3] <= L'9')
        return EqualsAsciiNoCase(stem.substr(0, 3), L"COM") || EqualsAsciiNoCase(stem.substr(0, 3), L"LPT");
    return false;
}

bool IsSafePart(std::wstring_view part) {
    // A trailing dot or space also covers "." and "..": Windows strips both from a name.
    if (part.empty() || part.back() == L'.' || part.back() == L' ') return false;
    return !IsDeviceName(part);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, unsigned month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (H. Hinnant's method).
int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return int64_t{era} * 146097 + dayOfEra - 719468;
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
    const uint32_t date = dosDateTime >> 16;
    const uint32_t time = dosDateTime & 0xFFFF;
    const int year = 1980 + static_cast<int>(date >> 9);
    const unsigned month = (date >> 5) & 15, day = date & 31;
    const unsigned hour = time >> 11, minute = (time >> 5) & 63, second = (time & 31) * 2;
    if (month < 1 || month > 12 || day < 1 || static_cast<int>(day) > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return FILETIME{};
    return UnixSecondsToFileTime(DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 +
                                 second);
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
