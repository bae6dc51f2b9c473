// UnpackArchive (minizip on zlib), by the ZIP entry rules.
#include "installer/unpack.h"

// iowin32.h relies on the types that unzip.h brings in, so unzip.h comes first.
// clang-format off
#include <unzip.h>
#include <iowin32.h>
// clang-format on

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/folders.h"
#include "base/owners.h"
#include "base/path.h"
#include "installer/disk_door.h"
#include "installer/flush_pipeline.h"
#include "installer/temp_file.h"
#include "installer/zip_entry.h"

namespace velmora {

// ============================================================================================
// Archive access
// ============================================================================================

namespace {

using UniqueArchive = UniqueHandleOf<HandleTraits<unzFile, unzClose>>;

// The entry opened by unzOpenCurrentFile, closed once: by Close(), whose result carries the
// CRC check, or at the end of the scope on every other way out.
class OpenEntry {
   public:
    explicit OpenEntry(unzFile zip) : zip_(zip) {}
    unzFile Get() const { return zip_.Get(); }
    int Close() { return unzCloseCurrentFile(zip_.Release()); }

   private:
    UniqueHandleOf<HandleTraits<unzFile, unzCloseCurrentFile>> zip_;
};

UnpackResult Failed(const Status& status) { return {UnpackCode::Failed, status.failure()}; }
UnpackResult Failed(std::wstring path, DWORD code) { return {UnpackCode::Failed, {std::move(path), code}}; }

// The archive must start with a local file header: anything else is not a ZIP archive for us.
Status CheckSignature(const std::wstring& archivePath, const HeldFileWait& whileHeld) {
    UniqueFile file;
    const Status opened = RetryWhileHeld(
        [&] {
            file.Reset(::CreateFileW(archivePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            return file ? Status::Ok() : Status::LastError(archivePath);
        },
        whileHeld, false);
    if (!opened) return opened;
    unsigned char head[32] = {};
    DWORD read = 0;
    if (!::ReadFile(file.Get(), head, sizeof head, &read, nullptr)) return Status::LastError(archivePath);
    if (read < 4 || std::memcmp(head, "PK\x03\x04", 4) != 0)
        return Status::Failed(archivePath, ERROR_BAD_FORMAT);
    return Status::Ok();
}

int CountEntries(unzFile zip) {
    int count = 0;
    for (int err = unzGoToFirstFile(zip); err == UNZ_OK; err = unzGoToNextFile(zip)) ++count;
    return count;
}

struct FileTimes {
    FILETIME creation{}, lastAccess{}, lastWrite{};
};

// Applies an extended-timestamp block ("UT", 0x5455) of a local extra field: its flags byte
// says which Unix times follow, in the order last-write (bit 0), last-access (1), creation (2).
void ApplyExtendedTimestamp(std::span<const unsigned char> extra, FileTimes& times) {
    size_t block = 0;
    while (block + 4 <= extra.size()) {
        const unsigned id = extra[block] | extra[block + 1] << 8;
        const size_t size = extra[block + 2] | extra[block + 3] << 8;
        const size_t body = block + 4;
        if (body + size > extra.size()) return;
        if (id == 0x5455 && size >= 1) {
            FILETIME* const slots[3] = {&times.lastWrite, &times.lastAccess, &times.creation};
            size_t at = body + 1;
            for (int bit = 0; bit < 3; ++bit) {
                if (!(extra[body] & (1u << bit))) continue;
                if (at + 4 > body + size) break;
                const uint32_t value =
                    extra[at] | extra[at + 1] << 8 | extra[at + 2] << 16 | uint32_t{extra[at + 3]} << 24;
                *slots[bit] = UnixSecondsToFileTime(static_cast<int32_t>(value));
                at += 4;
            }
        }
        block = body + size;
    }
}

// All three times are the DOS time taken as UTC, unless the local header's "UT" block says otherwise.
FileTimes EntryTimes(unzFile zip, const unz_file_info64& info) {
    const FILETIME dos = DosDateTimeToUtcFileTime(static_cast<uint32_t>(info.dosDate));
    FileTimes times{dos, dos, dos};
    const int size = unzGetLocalExtrafield(zip, nullptr, 0);
    if (size > 0) {
        std::vector<unsigned char> extra(static_cast<size_t>(size));
        if (unzGetLocalExtrafield(zip, extra.data(), static_cast<unsigned>(size)) == size)
            ApplyExtendedTimestamp(extra, times);
    }
    return times;
}

const FILETIME* OrNull(const FILETIME& time) {
    return time.dwLowDateTime || time.dwHighDateTime ? &time : nullptr;
}

// A written entry waiting for its flush. Finishing it moves it over its target: an old file of
// that name that is read-only, hidden or system must not stop the rename, so its attributes are
// cleared only now that the new data is known to be whole and flushed, and put back when the
// rename fails, so a failed entry leaves the old file as it was.
class EntryJob final : public FlushJob {
   public:
    explicit EntryJob(std::wstring target) : target_(std::move(target)) {}
    TemporaryFile& Temp() { return temp_; }
    HANDLE File() const override { return temp_.Handle(); }
    const std::wstring& Name() const override { return target_; }

    Status Finish(const HeldFileWait& wait) override {
        const DWORD old = ::GetFileAttributesW(target_.c_str());
        const bool protectedFile =
            old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY) &&
            (old & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
        if (protectedFile)
            if (Status cleared = SetAttributes(target_, FILE_ATTRIBUTE_NORMAL, wait); !cleared)
                return cleared;
        if (Status moved = temp_.CommitFlushed(wait); !moved) {
            if (protectedFile) (void)SetAttributes(target_, old);
            return moved;
        }
        // The temporary file carried the entry's attributes while it was written; the picture
        // does not keep them.
        return SetAttributes(target_, FILE_ATTRIBUTE_NORMAL, wait);
    }

   private:
    TemporaryFile temp_;
    std::wstring target_;
};

// Writes the open entry to a temporary file beside `target`, checks its length and CRC-32, sets
// its times and hands it to the pipeline, which flushes it and moves it over `target` in turn.
// Faults of the data name the entry; faults of the disk name the target.
Status WriteEntry(OpenEntry& entry, const unz_file_info64& info, const std::wstring& name,
                  const std::wstring& target, std::span<std::byte> chunk, FlushPipeline& flushes) {
    auto job = std::make_unique<EntryJob>(target);
    TemporaryFile& temp = job->Temp();
    const DWORD attributes =
        EntryAttributes(static_cast<uint32_t>(info.external_fa), static_cast<uint16_t>(info.version), false);
    if (Status created = temp.Create(target, attributes); !created) return created;
    const FileTimes times = EntryTimes(entry.Get(), info);

    uint64_t total = 0;
    for (;;) {
        const int read = unzReadCurrentFile(entry.Get(), chunk.data(), static_cast<unsigned>(chunk.size()));
        if (read == 0) break;
        if (read < 0) return Status::Failed(name, read == UNZ_ERRNO ? ERROR_READ_FAULT : ERROR_INVALID_DATA);
        if (Status written = temp.Write(std::span(chunk.data(), static_cast<size_t>(read))); !written)
            return written;
        total += static_cast<uint64_t>(read);
    }
    // minizip checks the CRC only once the stated length was read, and stops quietly when the
    // data ends early; so the length is checked here first.
    if (total != info.uncompressed_size) return Status::Failed(name, ERROR_INVALID_DATA);
    const int closed = entry.Close();
    if (closed == UNZ_CRCERROR) return Status::Failed(name, ERROR_CRC);
    if (closed != UNZ_OK) return Status::Failed(name, ERROR_INVALID_DATA);

    if (!::SetFileTime(temp.Handle(), OrNull(times.creation), OrNull(times.lastAccess),
                       OrNull(times.lastWrite)))
        return Status::LastError(target);
    return flushes.Add(std::move(job));
}

// How many pictures may wait for their flushes at once while the next ones are inflated.
constexpr size_t kFlushesInFlight = 8;
// An entry is inflated and written in pieces of this size: against 16 KB pieces it takes a
// sixteenth of the calls into minizip and of the WriteFile calls, for one buffer per unpack.
constexpr size_t kChunk = 256u << 10;

void Report(const UnpackProgress& progress, int done, int count) {
    if (progress) progress(count > 0 ? std::min(100, done * 100 / count) : 100);
}

}  // namespace

// ============================================================================================
// UnpackArchive
// ============================================================================================

UnpackResult UnpackArchive(const std::wstring& archivePath, const std::wstring& targetDirectory,
                           const UnpackProgress& progress, const HeldFileWait& whileHeld) {
    if (archivePath.empty() || targetDirectory.empty())
        return {UnpackCode::NoArchive, {archivePath, ERROR_INVALID_PARAMETER}};
    if (::GetFileAttributesW(archivePath.c_str()) == INVALID_FILE_ATTRIBUTES)
        return {UnpackCode::NoArchive, {archivePath, ::GetLastError()}};
    if (Status made = CreateDirectories(targetDirectory); !made) return Failed(made);
    if (Status zip = CheckSignature(archivePath, whileHeld); !zip) return Failed(zip);

    zlib_filefunc64_def io{};
    fill_win32_filefunc64W(&io);
    // minizip opens the file itself: a hold by another program between the check of the
    // signature and this open is waited for like any other, and a refusal by the disk is told as
    // such, not as damaged data.
    UniqueArchive zip;
    const Status opened = RetryWhileHeld(
        [&] {
            ::SetLastError(ERROR_SUCCESS);
            zip.Reset(unzOpen2_64(archivePath.c_str(), &io));
            if (zip) return Status::Ok();
            const DWORD code = ::GetLastError();
            const bool diskRefused = MayBeHeld(code, false) || code == ERROR_ACCESS_DENIED ||
                                     code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
            // No end-of-central-directory record: most often an archive cut short.
            return Status::Failed(archivePath, diskRefused ? code : ERROR_INVALID_DATA);
        },
        whileHeld, false);
    if (!opened) return Failed(opened);

    const int count = CountEntries(zip.Get());
    // A stored name has at most 65535 bytes; a larger buffer means minizip always ends it with
    // a 0, though the length is taken from size_filename anyway.
    std::vector<char> storedName(0x10000 + 1);
    std::vector<std::byte> chunk(kChunk);
    int done = 0;
    // Each picture is flushed while the next ones are inflated, and moved in the archive's
    // order once its own flush has returned; progress counts the pictures in place.
    FlushPipeline flushes(
        kFlushesInFlight, [&] { Report(progress, ++done, count); }, whileHeld);
    // A stop at one entry still puts the entries before it in place, as when each was moved at
    // once; the end of the walk is such a stop too.
    const auto stop = [&](UnpackResult result) {
        if (Status earlier = flushes.FinishAll(); !earlier) result = Failed(earlier);
        result.entriesDone = done;
        return result;
    };
    // A record of the central directory that cannot be read: the entry's name is unknown.
    const auto unreadableRecord = [&] { return stop(Failed(std::wstring(), ERROR_INVALID_DATA)); };
    int next = unzGoToFirstFile(zip.Get());
    for (; next == UNZ_OK; next = unzGoToNextFile(zip.Get())) {
        // The query: its record, a supported method and a local header that agrees with the
        // record. An entry that fails it is damaged: the unpack stops there.
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip.Get(), &info, storedName.data(),
                                    static_cast<uLong>(storedName.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            return unreadableRecord();
        const std::string_view stored(storedName.data(),
                                      std::min<size_t>(info.size_filename, storedName.size()));
        const std::wstring name = EntryName(stored, static_cast<uint32_t>(info.flag));
        if ((info.compression_method != 0 && info.compression_method != Z_DEFLATED) ||
            unzOpenCurrentFile(zip.Get()) != UNZ_OK)
            return stop(Failed(name, ERROR_INVALID_DATA));
        OpenEntry entry(zip.Get());

        if (!IsSafeEntryName(name))
            return stop(Failed(name.empty() ? DecodeEntryName(stored, false) : name, ERROR_INVALID_NAME));
        const bool isDirectory = IsFolderEntry(name, static_cast<uint32_t>(info.external_fa));
        const std::wstring target = JoinPath(targetDirectory, name);
        if (isDirectory) {
            if (Status made = CreateDirectories(target); !made) return stop(Failed(made));
            Report(progress, ++done, count);
        } else {
            if (name.find(L'\\') != std::wstring::npos) {
                if (Status made = CreateDirectories(FolderPrefix(target)); !made) return stop(Failed(made));
            }
            if (Status written = WriteEntry(entry, info, name, target, chunk, flushes); !written)
                return stop(Failed(written));
        }
    }
    if (next != UNZ_END_OF_LIST_OF_FILE) return unreadableRecord();
    const UnpackResult result = stop({UnpackCode::Done});
    if (result.code == UnpackCode::Done) Report(progress, done, count);
    return result;
}

}  // namespace velmora
