// The installer's own look for push buttons, in force for the whole user-interface thread.
#pragma once

#include <windows.h>

namespace velmora {

// The colours of one skin scheme.
struct SkinColours {
    COLORREF outline;
    COLORREF faceTop, faceBottom;        // normal face, a vertical gradient
    COLORREF hotTop, hotBottom;          // under the mouse
    COLORREF pressedTop, pressedBottom;  // held down
    COLORREF text;
    COLORREF disabledOutline, disabledFace, disabledText;
};

// Scheme 1 blue, 2 olive green, 3 silver; null for any other number.
const SkinColours* SkinScheme(int scheme);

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
struct ProgressStripColours {
    COLORREF faceTop, faceBottom, text, outline, empty, filledTop, filledBottom;
};
// The scheme's own; with high contrast on, only the system's: the button face and text, the
// window colour for the empty part and the highlight colour for the filled part.
ProgressStripColours ChooseProgressStripColours(const SkinColours& scheme, bool highContrast);

// Takes in the high-contrast setting, as read again after WM_SETTINGCHANGE or WM_THEMECHANGED:
// every skinned button of the thread, message boxes' included, is repainted at once.
void SetSkinHighContrast(bool highContrast);
// The setting last taken in (by ApplyControlSkin or SetSkinHighContrast), which the window's own
// drawing follows as the buttons do.
bool SkinHighContrast();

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

// For 1, 2 or 3: takes off any skin in force, then draws every push button of this thread in
// that scheme, the ones that exist now and the ones created later (message box buttons
// included). Any other number only takes the skin off. True when a skin is in force afterwards.
bool ApplyControlSkin(int scheme);

// A top-to-bottom gradient over `area`, with GradientFill when msimg32 can be loaded from the
// system folder, and a solid fill of the middle colour when not.
void FillVerticalGradient(HDC dc, const RECT& area, COLORREF top, COLORREF bottom);

}  // namespace velmora
