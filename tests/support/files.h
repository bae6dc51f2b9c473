// Files and folder trees for tests and the benchmark: read a whole file, list or walk a tree,
// remove a tree, CRC-32.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace velmora::support {

// The whole file, read while others may have it open (for reading, writing or deleting); empty
// when it is missing or cannot be read whole.
std::vector<std::byte> ReadWholeFile(const std::wstring& path);

// The same bytes as a string, for comparisons whose failures print text.
std::string ReadWholeFileAsText(const std::wstring& path);

// What a folder holds, as FindFirstFileW finds it, without "." and ".."; empty when it cannot be
// listed. The search is closed before this returns, so the entries may be removed, and the folder.
std::vector<WIN32_FIND_DATAW> FolderEntries(const std::wstring& folder);

// Every file and folder below `folder`, each told by its name relative to it (with backslashes)
// and what the search found; a folder is told before what it holds.
using TreeVisit = std::function<void(const std::wstring& relative, const WIN32_FIND_DATAW& found)>;
void WalkTree(const std::wstring& folder, const TreeVisit& visit);

// Deletes a file, or a folder with everything below it; read-only, hidden and system entries
// are made normal first. Nothing happens when nothing is at the path.
void RemoveTree(const std::wstring& path);

// zlib's CRC-32 of the bytes.
uint32_t Crc32(std::span<const std::byte> bytes);

}  // namespace velmora::support
