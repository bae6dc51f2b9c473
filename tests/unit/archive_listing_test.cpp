// Listing the embedded picture archive from memory, as the checks before a change do.
#include "installer/archive_listing.h"

#include <gtest/gtest.h>

#include "payload/catalogue.h"

namespace velmora {
namespace {

TEST(ListArchive, ListsTheEmbeddedPicturesInStoredOrder) {
    const auto archive = PayloadCatalogue::Get(PayloadId::PictureArchive).bytes;
    const auto members = ListArchive(archive);
    ASSERT_TRUE(members.has_value());
    ASSERT_EQ(members->size(), 21u);
    EXPECT_EQ((*members)[0].name, L"CG_MY09_EX.g00");
    EXPECT_EQ((*members)[0].uncompressedSize, 2025387u);
    EXPECT_EQ((*members)[20].name, L"_mire_eyecatch.g00");
    uint64_t total = 0;
    for (const auto& m : *members) total += m.uncompressedSize;
    EXPECT_EQ(total, 6806488u);
}

TEST(ListArchive, RefusesWhatIsNotAWholeArchive) {
    const auto archive = PayloadCatalogue::Get(PayloadId::PictureArchive).bytes;
    const std::span<const std::byte> broken[] = {
        archive.first(archive.size() - 1),  // end record cut
        archive.first(archive.size() / 2),  // no end record
        archive.last(22),                   // end record without its directory
        {},
    };
    for (const auto& bytes : broken) EXPECT_FALSE(ListArchive(bytes).has_value()) << bytes.size();
}

}  // namespace
}  // namespace velmora
