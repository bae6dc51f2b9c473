// WriteFileBytes: a whole file from byte blocks, by way of a temporary file and one rename.
#include "installer/file_writer.h"

#include <windows.h>

#include "installer/disk_door.h"
#include "installer/temp_file.h"

namespace velmora {

Result<bool> WriteFileBytes(const OpenFolder& folder, std::wstring_view name,
                            std::initializer_list<ByteBlock> blocks, const HeldFileWait& wait) {
    if (name.empty()) return Status::Failed(folder.Path(), ERROR_INVALID_NAME);
    const std::wstring path = folder.PathOf(name);

    // Windows refuses to rename over a read-only file but Wine allows it; checking first gives
    // the same answer on both, before anything is written. A folder standing at the path is
    // refused the way CreateFileW refuses to open one for writing. A link there (the folder's own
    // entry, or one that leads elsewhere) is only a name the rename replaces; but a system that
    // judges the rename by what the link leads to (Wine 10) refuses it over a read-only file, so
    // such a link is refused on every system, before anything is written.
    UniqueFile old;
    OpenedName state;
    const Status looked = folder.OpenName(name, 0, old, state);
    old.Reset();
    const bool isLink = !looked && looked.cause() == Cause::Link;
    if (!looked && !isLink && !IsNotFound(looked.failure().code)) return looked;
    const bool replaced = looked || isLink;
    if (isLink && (state.attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return LinkRefused(path);
    if (looked && !(state.attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        (state.attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return Status::Failed(path, ERROR_ACCESS_DENIED);

    TemporaryFile temp;
    if (Status created = temp.Create(folder, name, FILE_ATTRIBUTE_NORMAL); !created) return created;
    for (const ByteBlock& block : blocks) {
        if (block.empty()) continue;
        if (Status written = temp.Write(block); !written) return written;
    }
    if (Status committed = temp.Commit(wait); !committed) return committed;
    return replaced;
}

}  // namespace velmora
