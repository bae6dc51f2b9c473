// Looks a file up by its full path, the way a directory search sees it.
#pragma once

#include <string>

namespace velmora {

// The bare name, in the letter case stored on disk, of the first entry that matches the path
// and is not a directory; "" when there is none or the search cannot be made.
std::wstring FindFileName(const std::wstring& path);

}  // namespace velmora
