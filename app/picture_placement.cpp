// PlacePicture: centring and shrinking in whole pixels, with every halving truncated.
#include "app/picture_placement.h"

#include <algorithm>

namespace velmora {

PictureRect PlacePicture(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight) {
    PictureRect place;
    int availableWidth = pictureWidth;
    int availableHeight = pictureHeight;
    if (pictureWidth <= clientWidth) {
        place.x = (clientWidth - pictureWidth) / 2;
    } else {
        availableWidth = clientWidth;
    }
    if (pictureHeight <= clientHeight) {
        place.y = (clientHeight - pictureHeight) / 2;
    } else {
        availableHeight = clientHeight;
    }
    place.width = pictureWidth;
    place.height = pictureHeight;
    if (pictureWidth > clientWidth || pictureHeight > clientHeight) {
        // One scale for both sides keeps the proportions; the smaller one makes both fit.
        const double scale = std::min(static_cast<double>(availableWidth) / pictureWidth,
                                      static_cast<double>(availableHeight) / pictureHeight);
        place.width = static_cast<int>(pictureWidth * scale);
        place.height = static_cast<int>(pictureHeight * scale);
        place.x += (availableWidth - place.width) / 2;
        place.y += (availableHeight - place.height) / 2;
    }
    return place;
}

}  // namespace velmora
