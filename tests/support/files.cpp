// Whole-file reads, tree removal and CRC-32 for tests and the benchmark.
#include "tests/support/files.h"

#include <windows.h>
#include <zlib.h>

#include "base/owners.h"

namespace velmora::support {

std::vector<std::byte> ReadWholeFile(const std::wstring& path) {
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size{};
    // A missing file and a file of zero bytes both come back as an empty vector, so callers cannot
    // tell them apart.
    if (!file || !::GetFileSizeEx(file.Get(), &size)) return {};
    std::vector<std::byte> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file skips the read. A short read counts as a failure: 90 bytes out of 100 give an
    // empty result, not the 90.
    if (!bytes.empty() &&
        (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size()))
        return {};
    return bytes;
}

std::string ReadWholeFileAsText(const std::wstring& path) {
    const std::vector<std::byte> bytes = ReadWholeFile(path);
    // The length is passed along, so zero bytes inside the file do not cut the string short.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<WIN32_FIND_DATAW> FolderEntries(const std::wstring& folder) {
    std::vector<WIN32_FIND_DATAW> entries;
    WIN32_FIND_DATAW found{};
    UniqueFind search(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search) return entries;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") entries.push_back(found);
    } while (::FindNextFileW(search.Get(), &found));
    return entries;
}

namespace {
void WalkBelow(const std::wstring& folder, const std::wstring& prefix, const TreeVisit& visit) {
    for (const WIN32_FIND_DATAW& found : FolderEntries(folder)) {
        const std::wstring name = found.cFileName;
        visit(prefix + name, found);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            WalkBelow(folder + L"\\" + name, prefix + name + L"\\", visit);
    }
}
}  // namespace

void WalkTree(const std::wstring& folder, const TreeVisit& visit) { WalkBelow(folder, L"", visit); }

void RemoveTree(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::DeleteFileW(path.c_str());
        return;
    }
    // (FolderEntries closes its search: a folder with an open search handle cannot be removed.)
    for (const WIN32_FIND_DATAW& found : FolderEntries(path)) RemoveTree(path + L"\\" + found.cFileName);
    ::RemoveDirectoryW(path.c_str());
}

uint32_t Crc32(std::span<const std::byte> bytes) {
    // Zero is zlib's starting value, so no bytes give 0.
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

}  // namespace velmora::support
