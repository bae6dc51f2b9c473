// Where the background picture goes in the client area: centred, shrunk to fit, never enlarged.
#pragma once

namespace velmora {

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The rectangle for a picture of pictureWidth x pictureHeight in a client area of
// clientWidth x clientHeight. A picture that fits is drawn at its own size in the middle; one
// that is wider or taller is shrunk by one scale for both sides, so its proportions stay.
PictureRect PlacePicture(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight);

}  // namespace velmora
