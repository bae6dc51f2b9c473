// Whole numbers as text, without the C library's formatted printing (which would add tens of
// kilobytes to a program that prints a handful of numbers).
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

inline std::wstring DecimalText(uint64_t value) {
    wchar_t digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::wstring text;
    while (n > 0) text += digits[--n];
    return text;
}

}  // namespace velmora
