// The catalogue hands out each entry as the bytes of its input file, from inside the image.
#include "payload/catalogue.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "installer/payload_check.h"
#include "installer/procedure_description.h"
#include "installer/procedure_table.h"
#include "tests/support/files.h"

namespace velmora {
namespace {

using velmora::support::ReadWholeFile;

// The payload folder is a Unix path; under Wine it is reached through the Z: drive.
std::wstring InputPath(PayloadId id) {
    std::wstring path = L"Z:" VELMORA_PAYLOAD_DIR L"/";
    path += PayloadCatalogue::InputName(id);
    return path;
}

TEST(PayloadCatalogue, EveryEntryIsItsInputFileInsideTheImage) {
    HMODULE image = ::GetModuleHandleW(nullptr);
    const auto* base = reinterpret_cast<const std::byte*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
    const std::byte* end = base + nt->OptionalHeader.SizeOfImage;
    for (PayloadId id : kAllPayloadIds) {
        SCOPED_TRACE(testing::Message() << "entry " << static_cast<int>(id));
        const PayloadEntry entry = PayloadCatalogue::Get(id);
        const std::vector<std::byte> input = ReadWholeFile(InputPath(id));
        ASSERT_FALSE(input.empty());
        ASSERT_EQ(entry.bytes.size(), input.size());
        EXPECT_TRUE(std::equal(entry.bytes.begin(), entry.bytes.end(), input.begin()));
        EXPECT_GE(entry.bytes.data(), base);
        EXPECT_LE(entry.bytes.data() + entry.bytes.size(), end);
    }
}

// The CRC-32 the build embedded is the input's, as zlib computes it here from the input file.
TEST(PayloadCatalogue, EmbeddedCrcIsTheCrcOfEachInputFile) {
    for (PayloadId id : kAllPayloadIds) {
        SCOPED_TRACE(testing::Message() << "entry " << static_cast<int>(id));
        const std::vector<std::byte> input = ReadWholeFile(InputPath(id));
        ASSERT_FALSE(input.empty());
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(input.data()),
                                static_cast<uInt>(input.size()));
        EXPECT_EQ(PayloadCatalogue::ExpectedCrc32(id), static_cast<uint32_t>(crc));
    }
    EXPECT_TRUE(FirstDamagedEntry(kAllPayloadIds).ok());
}

// The entries each procedure checks before it starts are the ones it writes: a damaged one of
// them is found before anything changes, and none is checked that the procedure does not need.
TEST(PayloadCatalogue, EachProcedureChecksTheEntriesItWrites) {
    using P = PayloadId;
    EXPECT_EQ(PayloadsOf(Describe(Procedure::Install).table({})),
              (std::vector<P>{P::PictureArchive, P::TranslatedExecutable, P::TranslatedScene,
                              P::SupportLibrary, P::TranslatedConfig, P::SupportSettings}));
    EXPECT_EQ(PayloadsOf(Describe(Procedure::Uninstall).table({L"mirelo_chs.exe", L"patch.xp3"})),
              (std::vector<P>{P::StockScene, P::StockConfig, P::PictureArchive}));
}

TEST(PayloadCatalogue, SettingsEntryIsTheSingleLetterP) {
    const PayloadEntry settings = PayloadCatalogue::Get(PayloadId::SupportSettings);
    ASSERT_EQ(settings.bytes.size(), 1u);
    EXPECT_EQ(settings.bytes[0], std::byte{'P'});
}

}  // namespace
}  // namespace velmora
