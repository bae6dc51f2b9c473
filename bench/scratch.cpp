// ScratchRoot, RemoveTree and the plain whole-file writes.
#include "bench/scratch.h"

#include <algorithm>

#include "base/owners.h"

namespace velmora::bench {

namespace {

// Writes whole files in a choice of styles and keeps one process's files in a single folder named
// after its process id. WriteWholeFile opens the target or a ".tmp" beside it, passes the handle
// to WriteAll, and then flushes and moves as the style asks. ScratchRoot makes the folder when
// constructed, hands out numbered subfolders and removes the tree when destroyed; if the folder
// could not be made, its path stays empty and NewFolder returns an empty string.
bool WriteAll(HANDLE file, std::span<const std::byte> bytes, size_t chunk) {
    while (!bytes.empty()) {
        const size_t piece = chunk ? std::min(chunk, bytes.size()) : bytes.size();
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(piece), &written, nullptr) || written == 0)
            return false;
        bytes = bytes.subspan(written);
    }
    return true;
}

}  // namespace

bool WriteWholeFile(const std::wstring& path, std::span<const std::byte> bytes, const WriteStyle& style) {
    const std::wstring written = style.viaTemporary ? path + L".tmp" : path;
    {
        // Share mode 0 keeps others out while the handle is open, so this scope must close it
        // before MoveFileExW renames the same file.
        UniqueFile file(::CreateFileW(written.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file || !WriteAll(file.Get(), bytes, style.chunk)) return false;
        if (style.flush && !::FlushFileBuffers(file.Get())) return false;
    }
    if (!style.viaTemporary) return true;
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (style.writeThrough ? MOVEFILE_WRITE_THROUGH : 0);
    return ::MoveFileExW(written.c_str(), path.c_str(), flags) != FALSE;
}

long long FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    // The high half is widened before the shift: high 1 and low 5 give 4294967301.
    return static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

ScratchRoot::ScratchRoot() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return;
    std::wstring path =
        std::wstring(temp, length) + L"velmora-bench-" + std::to_wstring(::GetCurrentProcessId());
    // A folder left by an earlier process with the same id would make CreateDirectoryW fail.
    RemoveTree(path);
    if (::CreateDirectoryW(path.c_str(), nullptr)) path_ = std::move(path);
}

ScratchRoot::~ScratchRoot() {
    if (!path_.empty()) RemoveTree(path_);
}

std::wstring ScratchRoot::NewFolder(const wchar_t* stem) {
    if (path_.empty()) return {};
    std::wstring folder = path_ + L"\\" + stem + L"-" + std::to_wstring(++counter_);
    return ::CreateDirectoryW(folder.c_str(), nullptr) ? folder : std::wstring();
}

}  // namespace velmora::bench
