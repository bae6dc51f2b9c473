// PlacePicture: the background picture centred, shrunk by one scale, never enlarged.
#include "app/picture_placement.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct PlacementCase {
    const char* name;
    int clientWidth, clientHeight;
    int pictureWidth, pictureHeight;
    PictureRect expected;
};

TEST(PlacePicture, TableOfClientSizes) {
    const PlacementCase cases[] = {
        // The window's own client area: 788/1280 is the smaller scale; 720 * 0.615625 = 443.25.
        {"main window", 788, 444, 1280, 720, {0, 0, 788, 443}},
        {"larger client: native size, centred", 1400, 800, 1280, 720, {60, 40, 1280, 720}},
        {"exact fit", 1280, 720, 1280, 720, {0, 0, 1280, 720}},
        {"odd margins truncate", 1283, 723, 1280, 720, {1, 1, 1280, 720}},
        {"one pixel to spare truncates to no margin", 1281, 721, 1280, 720, {0, 0, 1280, 720}},
        // Taller only: centred in its own width first, then shrunk to half and centred again.
        {"only taller", 1300, 360, 1280, 720, {330, 0, 640, 360}},
        {"only wider", 640, 800, 1280, 720, {0, 220, 640, 360}},
        {"tiny client", 1, 1, 1280, 720, {0, 0, 1, 0}},
        {"no client area", 0, 0, 1280, 720, {0, 0, 0, 0}},
        {"small picture is not enlarged", 788, 444, 100, 50, {344, 197, 100, 50}},
        // The window's client area at 150 % and 200 %: the same rule in the larger pixels.
        // 1182/1280 = 0.9234375 is the smaller scale; 720 * 0.9234375 = 664.875.
        {"main window at 150 %", 1182, 666, 1280, 720, {0, 1, 1182, 664}},
        {"main window at 200 %: room for the whole picture", 1576, 888, 1280, 720, {148, 84, 1280, 720}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureRect place =
            PlacePicture(c.clientWidth, c.clientHeight, c.pictureWidth, c.pictureHeight);
        EXPECT_EQ(place.x, c.expected.x);
        EXPECT_EQ(place.y, c.expected.y);
        EXPECT_EQ(place.width, c.expected.width);
        EXPECT_EQ(place.height, c.expected.height);
    }
}

}  // namespace
}  // namespace velmora
