// WriteFileBytes: a whole file from byte blocks, by way of a temporary file and one rename.
#include "installer/file_writer.h"

#include <windows.h>

#include "installer/temp_file.h"

namespace velmora {

Status WriteFileBytes(const std::wstring& path, std::initializer_list<ByteBlock> blocks,
                      const HeldFileWait& wait, bool* replaced) {
    if (path.empty()) return Status::Failed(path, ERROR_INVALID_NAME);

    // Windows refuses to rename over a read-only file but Wine allows it; checking first gives
    // the same answer on both, before anything is written. A folder standing at the path is
    // refused the way CreateFileW refuses to open one for writing.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (replaced) *replaced = attributes != INVALID_FILE_ATTRIBUTES;
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return Status::Failed(path, ERROR_ACCESS_DENIED);

    TemporaryFile temp;
    if (Status created = temp.Create(path, FILE_ATTRIBUTE_NORMAL); !created) return created;
    for (const ByteBlock& block : blocks) {
        if (block.empty()) continue;
        if (Status written = temp.Write(block); !written) return written;
    }
    return temp.Commit(wait);
}

}  // namespace velmora
