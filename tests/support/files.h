// Files and folder trees for tests and the benchmark: read a whole file, remove a tree, CRC-32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora::support {

// The whole file, read while others may have it open (for reading, writing or deleting); empty
// when it is missing or cannot be read whole.
std::vector<std::byte> ReadWholeFile(const std::wstring& path);

// The same bytes as a string, for comparisons whose failures print text.
std::string ReadWholeFileAsText(const std::wstring& path);

// Deletes a file, or a folder with everything below it; read-only, hidden and system entries
// are made normal first. Nothing happens when nothing is at the path.
void RemoveTree(const std::wstring& path);

// zlib's CRC-32 of the bytes.
uint32_t Crc32(std::span<const std::byte> bytes);

}  // namespace velmora::support
