// UnpackArchive (minizip on zlib), by the ZIP entry rules.
#include "installer/unpack.h"

#include <unzip.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/owners.h"
#include "base/path.h"
#include "installer/archive_listing.h"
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

// A fault of an entry's own data or headers: the program file's archive is damaged there.
Status Damaged(std::wstring entry, DWORD code = ERROR_INVALID_DATA) {
    return Status::Failed(std::move(entry), code, Cause::Damaged);
}

// minizip reads the archive from memory through these calls: the bytes the check before any
// change listed are the bytes unpacked, never a copy on the disk that someone may have replaced.
struct MemoryStream {
    std::span<const std::byte> bytes;
    uint64_t at = 0;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int) { return opaque; }
uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
    auto& s = *static_cast<MemoryStream*>(stream);
    const uint64_t left = s.at < s.bytes.size() ? s.bytes.size() - s.at : 0;
    const uLong n = static_cast<uLong>(std::min<uint64_t>(size, left));
    std::memcpy(buffer, s.bytes.data() + s.at, n);
    s.at += n;
    return n;
}
uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->at; }
long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto& s = *static_cast<MemoryStream*>(stream);
    uint64_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
        case ZLIB_FILEFUNC_SEEK_CUR: base = s.at; break;
        case ZLIB_FILEFUNC_SEEK_END: base = s.bytes.size(); break;
        default: return -1;
    }
    if (base + offset > s.bytes.size()) return -1;
    s.at = base + offset;
    return 0;
}
int ZCALLBACK CloseMemory(voidpf, voidpf) { return 0; }
int ZCALLBACK ErrorMemory(voidpf, voidpf) { return 0; }

zlib_filefunc64_def MemoryCalls(MemoryStream& stream) {
    zlib_filefunc64_def io{};
    io.zopen64_file = OpenMemory;
    io.zread_file = ReadMemory;
    io.zwrite_file = WriteMemory;
    io.ztell64_file = TellMemory;
    io.zseek64_file = SeekMemory;
    io.zclose_file = CloseMemory;
    io.zerror_file = ErrorMemory;
    io.opaque = &stream;
    return io;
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

// A written entry waiting for its flush. Finishing it moves it, still open, over its target: an
// old file of that name that is read-only, hidden or system must not stop the rename, so its
// attributes are cleared only now that the new data is known to be whole and flushed, and put
// back when the rename fails, so a failed entry leaves the old file as it was. The temporary file
// carried the entry's attributes while it was written; the picture does not keep them.
class EntryJob final : public FlushJob {
   public:
    // `folder` is the target or, for a name in sub-folders, the one the job owns (`entered`).
    EntryJob(const OpenFolder& target, std::unique_ptr<OpenFolder> entered, std::wstring name)
        : entered_(std::move(entered)),
          folder_(entered_ ? entered_.get() : &target),
          name_(std::move(name)),
          target_(folder_->PathOf(name_)) {}
    TemporaryFile& Temp() { return temp_; }
    const OpenFolder& Folder() const { return *folder_; }
    const std::wstring& TargetName() const { return name_; }
    HANDLE File() const override { return temp_.Handle(); }
    const std::wstring& Name() const override { return target_; }

    Status Finish(const HeldFileWait& wait) override {
        return temp_.CommitFlushed(wait, OldTarget::ProtectionCleared, FILE_ATTRIBUTE_NORMAL);
    }

   private:
    // Both outlive the temporary file (declared first).
    std::unique_ptr<OpenFolder> entered_;
    const OpenFolder* folder_;
    std::wstring name_;
    std::wstring target_;
    TemporaryFile temp_;
};

// Writes the open entry to the job's temporary file, checks its length and CRC-32, sets
// its times and hands it to the pipeline, which flushes it and moves it over `target` in turn.
// Faults of the data name the entry; faults of the disk name the target.
Status WriteEntry(OpenEntry& entry, const unz_file_info64& info, const std::wstring& name,
                  std::unique_ptr<EntryJob> job, std::span<std::byte> chunk, FlushPipeline& flushes) {
    TemporaryFile& temp = job->Temp();
    const std::wstring target = job->Name();
    const DWORD attributes =
        EntryAttributes(static_cast<uint32_t>(info.external_fa), static_cast<uint16_t>(info.version), false);
    if (Status created = temp.Create(job->Folder(), job->TargetName(), attributes); !created) return created;
    const FileTimes times = EntryTimes(entry.Get(), info);

    uint64_t total = 0;
    for (;;) {
        const int read = unzReadCurrentFile(entry.Get(), chunk.data(), static_cast<unsigned>(chunk.size()));
        if (read == 0) break;
        if (read < 0) return read == UNZ_ERRNO ? Status::Failed(name, ERROR_READ_FAULT) : Damaged(name);
        if (Status written = temp.Write(std::span(chunk.data(), static_cast<size_t>(read))); !written)
            return written;
        total += static_cast<uint64_t>(read);
    }
    // minizip checks the CRC only once the stated length was read, and stops quietly when the
    // data ends early; so the length is checked here first.
    if (total != info.uncompressed_size) return Damaged(name);
    const int closed = entry.Close();
    if (closed == UNZ_CRCERROR) return Damaged(name, ERROR_CRC);
    if (closed != UNZ_OK) return Damaged(name);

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

// The folder an entry's file goes into: the target, or the folders of its name inside it, each
// created when missing and entered through OpenChild (a link on the way stops the unpack).
Status EnterFolders(const OpenFolder& target, std::wstring_view folders, std::unique_ptr<OpenFolder>& out) {
    out.reset();
    while (!folders.empty()) {
        const size_t slash = folders.find(L'\\');
        const std::wstring_view part = folders.substr(0, slash);
        folders = slash == std::wstring_view::npos ? std::wstring_view() : folders.substr(slash + 1);
        if (part.empty()) continue;
        Result<OpenFolder> child = (out ? *out : target).OpenChild(part, true);
        if (!child) return child.status();
        out = std::make_unique<OpenFolder>(std::move(child).value());
    }
    return Status::Ok();
}

// Whether minizip's entry is the listed one: the same name, sizes, CRC-32 and method.
bool IsListed(const ArchiveMember& listed, const std::wstring& name, const unz_file_info64& info) {
    return listed.name == name && listed.uncompressedSize == info.uncompressed_size &&
           listed.crc32 == info.crc && listed.method == info.compression_method;
}

}  // namespace

// ============================================================================================
// UnpackArchive
// ============================================================================================

Status UnpackArchive(std::span<const std::byte> archive, const std::wstring& archiveName,
                     const OpenFolder& target, const UnpackProgress& progress,
                     const HeldFileWait& whileHeld) {
    // Listed first, in memory; minizip must then meet exactly these entries.
    const Result<std::vector<ArchiveMember>> listing = ListArchive(archive, archiveName);
    constexpr unsigned char kLocalHeader[] = {'P', 'K', 3, 4};
    // The archive as a whole is no ZIP archive: told as the unpack's failure at the archive.
    if (archive.size() < 4 || std::memcmp(archive.data(), kLocalHeader, 4) != 0)
        return Status::Failed(archiveName, ERROR_BAD_FORMAT);
    if (!listing) return Status::Failed(archiveName, ERROR_INVALID_DATA);
    const std::vector<ArchiveMember>& members = *listing;

    MemoryStream stream{archive};
    zlib_filefunc64_def io = MemoryCalls(stream);
    UniqueArchive zip(unzOpen2_64("archive in memory", &io));
    // No end-of-central-directory record that minizip can find: most often an archive cut short.
    if (!zip) return Status::Failed(archiveName, ERROR_INVALID_DATA);

    const int count = static_cast<int>(members.size());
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
    const auto stop = [&](Status result) {
        if (Status earlier = flushes.FinishAll(); !earlier) return earlier;
        return result;
    };
    // A record of the central directory that cannot be read gives no name: the entry is named as
    // the listing knows it.
    size_t index = 0;
    const auto unreadableRecord = [&] {
        return stop(Damaged(index < members.size() ? members[index].name : archiveName));
    };
    int next = unzGoToFirstFile(zip.Get());
    for (; next == UNZ_OK; next = unzGoToNextFile(zip.Get()), ++index) {
        // The query: its record, a supported method and a local header that agrees with the
        // record. An entry that fails it is damaged: the unpack stops there.
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip.Get(), &info, storedName.data(),
                                    static_cast<uLong>(storedName.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            return unreadableRecord();
        const std::string_view stored(storedName.data(),
                                      std::min<size_t>(info.size_filename, storedName.size()));
        const std::wstring name = EntryName(stored, static_cast<uint32_t>(info.flag));
        if (index >= members.size() || !IsListed(members[index], name, info))
            return stop(Damaged(name.empty() ? DecodeEntryName(stored, false) : name));
        if ((info.compression_method != 0 && info.compression_method != Z_DEFLATED) ||
            unzOpenCurrentFile(zip.Get()) != UNZ_OK)
            return stop(Damaged(name));
        OpenEntry entry(zip.Get());

        if (!IsSafeEntryName(name))
            return stop(
                Status::Failed(name.empty() ? DecodeEntryName(stored, false) : name, ERROR_INVALID_NAME));
        const bool isDirectory = IsFolderEntry(name, static_cast<uint32_t>(info.external_fa));
        std::unique_ptr<OpenFolder> folder;
        if (isDirectory) {
            if (Status made = EnterFolders(target, name, folder); !made) return stop(made);
            Report(progress, ++done, count);
        } else {
            const size_t slash = name.rfind(L'\\');
            const std::wstring_view folders =
                slash == std::wstring::npos ? std::wstring_view() : std::wstring_view(name).substr(0, slash);
            if (Status made = EnterFolders(target, folders, folder); !made) return stop(made);
            auto job = std::make_unique<EntryJob>(target, std::move(folder),
                                                  name.substr(slash == std::wstring::npos ? 0 : slash + 1));
            if (Status written = WriteEntry(entry, info, name, std::move(job), chunk, flushes); !written)
                return stop(written);
        }
    }
    if (next != UNZ_END_OF_LIST_OF_FILE) return unreadableRecord();
    if (index != members.size()) return stop(Status::Failed(archiveName, ERROR_INVALID_DATA));
    const Status result = stop(Status::Ok());
    if (result) Report(progress, done, count);
    return result;
}

}  // namespace velmora
