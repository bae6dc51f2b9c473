// Wide texts in test output as UTF-8: a failed check shows "路径太长" where googletest would print
// L"\x8DEF\x5F84\x592A\x957F". Both test programs include this header in every source file
// (tests/CMakeLists.txt), so every check prints a wide text the same way.
#pragma once

#include <gtest/gtest-printers.h>

#include <ostream>
#include <string>

#include "tests/support/text.h"

namespace testing::internal {

// googletest picks its own PrintTo for std::wstring over any other overload, so the printer
// itself is specialised. Line breaks, tabs and quotes are escaped to keep a box's text on one line
// of the log; backslashes are not, so a path reads as the player sees it.
template <>
class UniversalPrinter<std::wstring> {
   public:
    static void Print(const std::wstring& text, std::ostream* os) {
        std::string shown;
        for (const char c : velmora::support::Utf8(text)) {
            switch (c) {
                case '\r': shown += "\\r"; break;
                case '\n': shown += "\\n"; break;
                case '\t': shown += "\\t"; break;
                case '"': shown += "\\\""; break;
                default: shown += c;
            }
        }
        *os << "L\"" << shown << '"';
    }
};

}  // namespace testing::internal
