// The skin's colours: those of its push buttons and of the progress strip, under a high-contrast
// theme too, its insets at each DPI, and the fills it draws with.
#pragma once

#include <windows.h>

namespace velmora {

// The colours of the skin.
struct SkinColours {
    COLORREF outline;
    COLORREF faceTop, faceBottom;        // normal face, a vertical gradient
    COLORREF hotTop, hotBottom;          // under the mouse
    COLORREF pressedTop, pressedBottom;  // held down
    COLORREF text;
    COLORREF disabledOutline, disabledFace, disabledText;
};

// The skin's own colours: blue faces under a blue-grey outline.
inline constexpr SkinColours kSkinColours = {
    RGB(112, 138, 170), RGB(236, 244, 252), RGB(198, 220, 244), RGB(222, 236, 252),
    RGB(170, 202, 238), RGB(168, 196, 230), RGB(204, 224, 246), RGB(24, 44, 76),
    RGB(176, 176, 176), RGB(240, 240, 240), RGB(160, 160, 160),
};

// The system colours that buttons follow under a high-contrast theme.
struct SystemButtonColours {
    COLORREF face;       // COLOR_BTNFACE
    COLORREF text;       // COLOR_BTNTEXT
    COLORREF highlight;  // COLOR_HIGHLIGHT
    COLORREF grayText;   // COLOR_GRAYTEXT
};
SystemButtonColours CurrentSystemButtonColours();

// What a skinned button is drawn with.
struct SkinDrawing {
    SkinColours colours;
    COLORREF focus = 0;       // the colour of a solid focus frame
    bool solidFocus = false;  // true: a solid frame, shown whenever the button has the focus;
                              // false: the dotted frame, hidden until the keyboard is used
};

// The scheme's own look; with high contrast on, the system's colours instead: a flat face, the
// outline and caption in the button text colour, and the focus as a solid highlight frame.
SkinDrawing ChooseSkinDrawing(const SkinColours& scheme, bool highContrast,
                              const SystemButtonColours& system);

// Whether a high-contrast theme is on (SPI_GETHIGHCONTRAST).
bool HighContrastIsOn();

// The colours of the main window's progress strip: the status line's face and text, the outline
// around it and the bar, the bar's empty and filled parts (each filled part a vertical gradient).
// `moving` is the band that moves along the bar during a pause.
struct ProgressStripColours {
    COLORREF faceTop, faceBottom, text, outline, empty, filledTop, filledBottom, moving;
};
// The scheme's own; with high contrast on, only the system's: the button face and text, the
// window colour for the empty part and the highlight colour for the filled part.
ProgressStripColours ChooseProgressStripColours(const SkinColours& scheme, bool highContrast);

// How far in from a skinned button's edge things are drawn, at one DPI: the outline's width,
// the caption's margins, the focus frame, and how far a pressed caption moves.
struct SkinInsets {
    int outline = 0;
    int textX = 0;
    int textY = 0;
    int focus = 0;
    int pressedShift = 0;
};
SkinInsets SkinInsetsForDpi(UINT dpi);

// A top-to-bottom gradient over `area`, with GradientFill when msimg32 can be loaded from the
// system folder, and a solid fill of the middle colour when not.
void FillVerticalGradient(HDC dc, const RECT& area, COLORREF top, COLORREF bottom);
// `area` in one colour.
void FillSolid(HDC dc, const RECT& area, COLORREF colour);
// A frame `width` thick just inside `area`, in one colour.
void FrameSolid(HDC dc, const RECT& area, int width, COLORREF colour);

}  // namespace velmora
