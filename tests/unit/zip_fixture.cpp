// Builds small ZIP archives byte by byte (zlib for deflate and CRC-32) and reads central directories.
#include "zip_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "base/folders.h"
#include "tests/support/files.h"

namespace velmora::testing {

namespace {

// Archives are put together in memory as two growing strings, one for the local headers with their
// data and one for the central directory, which is appended at the end. The Put helpers write
// little-endian fields and the Get helpers read them back at absolute offsets, so the header
// layouts in BuildZip and ReadCentralDirectory must agree. Put16 drops bits above the sixteenth
// without complaint. UnpackFile then hands an archive on disk to the real unpacker.
void Put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

uint32_t Get16(std::span<const std::byte> bytes, size_t at) {
    return std::to_integer<uint32_t>(bytes[at]) | std::to_integer<uint32_t>(bytes[at + 1]) << 8;
}

// The low half comes first: the bytes 50 4B 05 06 give 0x4B50 and 0x0605, together 0x06054B50.
// Neither Get function checks the range, so callers make sure the bytes exist.
uint32_t Get32(std::span<const std::byte> bytes, size_t at) {
    return Get16(bytes, at) | Get16(bytes, at + 2) << 16;
}

uint32_t Crc32Of(const std::string& data) {
    return support::Crc32(std::as_bytes(std::span(data.data(), data.size())));
}

}  // namespace

// Dates that do not exist are packed as given, which the tests of refused dates rely on; a value
// too wide for its field would spill into the next one. Seconds are halved, so odd ones round
// down. 2017-09-18 22:46:50 gives date 0x4B32 and time 0xB5D9, hence 0x4B32B5D9.
uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
    const uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day);
    const uint32_t time = static_cast<uint32_t>(hour << 11 | minute << 5 | second / 2);
    return date << 16 | time;
}

std::string ExtendedTimestamp(uint8_t flags, std::initializer_list<int32_t> unixSeconds) {
    std::string block;
    Put16(block, 0x5455);
    // The length covers the flag byte and the times but not the four bytes of tag and length: two
    // times make 9. Nothing compares the flags with the number of times, so the caller has to
    // match them.
    Put16(block, static_cast<uint32_t>(1 + 4 * unixSeconds.size()));
    block += static_cast<char>(flags);
    for (int32_t seconds : unixSeconds) Put32(block, static_cast<uint32_t>(seconds));
    return block;
}

std::string Deflate(const std::string& data) {
    z_stream stream{};
    // Negative window bits ask zlib for a bare deflate stream, without header or checksum trailer,
    // with a 32 KB window.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound depends on the parameters set just above, so it is asked for after the
    // initialisation. With that much room a single Z_FINISH call completes the stream, and the
    // surplus is cut off afterwards.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string BuildZip(const std::vector<ZipEntry>& entries) {
    std::string archive, directory;
    for (const ZipEntry& e : entries) {
        // Given compressed bytes win over the method; otherwise method 8 deflates and any other
        // method stores the data as it is.
        const std::string payload = e.compressed ? *e.compressed : e.method == 8 ? Deflate(e.data) : e.data;
        const uint32_t crc = e.crc.value_or(Crc32Of(e.data));
        const uint32_t size = e.uncompressedSize.value_or(static_cast<uint32_t>(e.data.size()));
        // Taken before the local header is appended, so that the central record points at its
        // signature; the first entry gets 0.
        const uint32_t offset = static_cast<uint32_t>(archive.size());

        Put32(archive, 0x04034B50);
        Put16(archive, 20);
        Put16(archive, e.flags);
        Put16(archive, e.localMethod.value_or(e.method));
        Put32(archive, e.dosDateTime);
        Put32(archive, crc);
        // The real payload length, even where the CRC or the uncompressed size is falsified, so
        // the headers still lead to the next entry.
        Put32(archive, static_cast<uint32_t>(payload.size()));
        Put32(archive, size);
        Put16(archive, static_cast<uint32_t>(e.name.size()));
        Put16(archive, static_cast<uint32_t>(e.localExtra.size()));
        archive += e.name + e.localExtra + payload;

        Put32(directory, 0x02014B50);
        Put16(directory, e.versionMadeBy);
        Put16(directory, 20);
        Put16(directory, e.flags);
        Put16(directory, e.method);
        Put32(directory, e.dosDateTime);
        Put32(directory, crc);
        Put32(directory, static_cast<uint32_t>(payload.size()));
        Put32(directory, size);
        Put16(directory, static_cast<uint32_t>(e.name.size()));
        // The local extra block is not repeated here, so a timestamp in it can be found through
        // the local header alone.
        Put16(directory, 0);  // extra
        Put16(directory, 0);  // comment
        Put16(directory, 0);  // disk
        Put16(directory, 0);  // internal attributes
        Put32(directory, e.externalAttributes);
        Put32(directory, offset);
        directory += e.name;
    }
    // Must be read before the directory is appended, or it would point at the end record.
    const uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    Put32(archive, 0x06054B50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, static_cast<uint32_t>(entries.size()));
    Put16(archive, static_cast<uint32_t>(entries.size()));
    Put32(archive, static_cast<uint32_t>(directory.size()));
    Put32(archive, directoryOffset);
    // No archive comment, which keeps the end record at exactly the last 22 bytes, where
    // ReadCentralDirectory looks for it.
    Put16(archive, 0);
    return archive;
}

std::vector<CentralRecord> ReadCentralDirectory(std::span<const std::byte> archive) {
    std::vector<CentralRecord> records;
    if (archive.size() < 22) return records;
    const size_t end = archive.size() - 22;  // archives without a comment, like ours
    if (Get32(archive, end) != 0x06054B50) return records;
    const uint32_t count = Get16(archive, end + 10);
    size_t at = Get32(archive, end + 16);
    // The room for the 46 fixed bytes is tested before the signature is read. A record that fails
    // either test ends the loop, and those gathered so far are returned.
    for (uint32_t i = 0; i < count && at + 46 <= end && Get32(archive, at) == 0x02014B50; ++i) {
        CentralRecord r;
        r.dosDateTime = Get32(archive, at + 12);
        r.crc = Get32(archive, at + 16);
        r.compressedSize = Get32(archive, at + 20);
        r.uncompressedSize = Get32(archive, at + 24);
        const uint32_t nameLength = Get16(archive, at + 28);
        const uint32_t extraLength = Get16(archive, at + 30);
        const uint32_t commentLength = Get16(archive, at + 32);
        r.externalAttributes = Get32(archive, at + 38);
        r.name.assign(reinterpret_cast<const char*>(archive.data() + at + 46), nameLength);
        records.push_back(std::move(r));
        // Extra and comment lengths count too, although BuildZip writes both as 0, so that
        // archives from other tools can be walked.
        at += 46 + nameLength + extraLength + commentLength;
    }
    return records;
}

Status UnpackFile(const std::wstring& archive, const std::wstring& target, const UnpackProgress& progress) {
    const std::vector<std::byte> bytes = support::ReadWholeFile(archive);
    (void)CreateDirectories(target);
    // The result of creating the folder is ignored; if the folder cannot be opened, that failure
    // is what the caller gets.
    const Result<OpenFolder> folder = OpenFolder::Open(target);
    if (!folder) return folder.status();
    return UnpackArchive(bytes, archive, *folder, progress);
}

}  // namespace velmora::testing
