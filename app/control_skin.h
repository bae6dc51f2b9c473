// The installer's own look for push buttons, in force for the whole user-interface thread.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "base/owners.h"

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

// The skin's colour schemes.
enum class SkinScheme { Blue, OliveGreen, Silver };
const SkinColours& SchemeColours(SkinScheme scheme);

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

// Hands the high-contrast setting, as read again after WM_SETTINGCHANGE or WM_THEMECHANGED, to
// the skin in force, if any: every skinned button of the thread, message boxes' included, is
// repainted at once.
void SetSkinHighContrast(bool highContrast);
// The high-contrast setting of the skin in force (false when none is), which the window's own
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

// The skin of the user-interface thread for as long as this object lives: every push button of
// the thread is drawn in its scheme, the ones that exist when it is made and the ones created
// later (message box buttons included). A message box whose font cannot draw its text or its
// buttons' captions gets a font that can, and room for the text in it (see ReadableFontFor).
// The destructor takes the skin off again and gives every button back its own look. One skin is in force at a
// time: a new one takes the place of the one before, which then owns nothing. Neither copied nor moved, since
// the thread's hook finds it by its address; keep it in a std::optional to put it on and take it off.
class ControlSkin {
   public:
    explicit ControlSkin(SkinScheme scheme);
    ~ControlSkin();
    ControlSkin(const ControlSkin&) = delete;
    ControlSkin& operator=(const ControlSkin&) = delete;

    // False when the hook could not be set, or a later skin took this one's place: then no
    // button is drawn in this one's scheme.
    bool InForce() const;

    const SkinColours& Colours() const { return colours_; }
    bool HighContrast() const { return highContrast_; }
    // See SetSkinHighContrast.
    void SetHighContrast(bool highContrast);
    // ReadableFontFor(base, text), made once for each look of `base` and kept while the skin
    // lives, so that it outlasts the boxes that use it; null when `base` draws the text.
    HFONT ReadableFont(HFONT base, std::wstring_view text);

   private:
    void TakeOff();

    const SkinColours& colours_;
    bool highContrast_ = false;
    UniqueHook hook_;
    struct KeptFont {
        LOGFONTW base;
        UniqueFont font;
    };
    std::vector<KeptFont> readableFonts_;
};

// A top-to-bottom gradient over `area`, with GradientFill when msimg32 can be loaded from the
// system folder, and a solid fill of the middle colour when not.
void FillVerticalGradient(HDC dc, const RECT& area, COLORREF top, COLORREF bottom);
// `area` in one colour.
void FillSolid(HDC dc, const RECT& area, COLORREF colour);

}  // namespace velmora
