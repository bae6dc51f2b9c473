// Path text: joining, splitting and roots.
#include "base/path.h"

namespace velmora {

namespace {

// Splits and joins paths by backslash position alone, except that FolderPrefix also stops at a
// slash or colon, and the root checks look for a drive colon without testing the letter before it.
bool HasDriveLetter(std::wstring_view path) { return path.size() >= 2 && path[1] == L':'; }

}  // namespace

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name) {
    // With an empty folder the name keeps its backslash: "\g00" stays "\g00".
    if (!folder.empty() && name.starts_with(L'\\')) name.remove_prefix(1);
    std::wstring path = WithTrailingBackslash(folder);
    path += name;
    return path;
}

std::wstring WithTrailingBackslash(std::wstring_view path) {
    std::wstring text(path);
    if (!text.empty() && text.back() != L'\\') text += L'\\';
    return text;
}

// The result points into the caller's text, which must outlive it.
std::wstring_view BareName(std::wstring_view path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

std::wstring DirectoryOfPath(std::wstring_view path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, slash));
}

std::wstring FolderPrefix(std::wstring_view path) {
    const size_t end = path.find_last_of(L"\\/:");
    return end == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, end + 1));
}

size_t RootLength(std::wstring_view path) {
    if (HasDriveLetter(path)) return path.size() >= 3 && path[2] == L'\\' ? 3 : 2;
    if (!path.starts_with(L"\\\\")) return !path.empty() && path[0] == L'\\' ? 1 : 0;
    size_t server = 2;
    if (path.starts_with(L"\\\\?\\")) {
        // "\\?\C:\" is 7 characters, with the colon at index 5.
        if (path.size() >= 7 && path[5] == L':') return 7;
        server = path.starts_with(L"\\\\?\\UNC\\") ? 8 : 4;
    }
    // In "\\server\share\a" the search from 2 finds 8, then 14, so the root is 15 long.
    const size_t share = path.find(L'\\', server);
    // Without a share, npos is passed on, since npos + 1 would wrap to 0 and match the leading
    // backslash.
    const size_t end = share == std::wstring_view::npos ? share : path.find(L'\\', share + 1);
    return end == std::wstring_view::npos ? path.size() : end + 1;
}

bool IsBareDrive(std::wstring_view path) { return path.size() == 2 && HasDriveLetter(path); }

}  // namespace velmora
