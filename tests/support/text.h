// UTF-16 and UTF-8 conversion for test output, file names from Unix and benchmark tables.
#pragma once

#include <string>
#include <string_view>

namespace velmora::support {

std::string Utf8(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view utf8);

}  // namespace velmora::support
