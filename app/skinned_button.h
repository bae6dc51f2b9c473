// A push button in the skin: how it is drawn, and the subclass that has it drawn so.
#pragma once

#include <windows.h>

#include "app/skin_colours.h"

namespace velmora {

// Push buttons are the controls the skin draws: BS_PUSHBUTTON or BS_DEFPUSHBUTTON of the
// Button class (also as a side-by-side class "<version>!Button").
bool IsPushButtonType(LONG_PTR style);
bool IsButtonClass(HWND window);

// The button as the skin draws it, into `target`: face, outline, caption in the button's own
// font, the focus frame; off-screen first and copied in one go.
void PaintSkinnedButton(HWND button, HDC target, const SkinDrawing& drawing);

// What a skinned button is drawn in (ControlSkin is one): its drawing, and the high-contrast
// setting read again after a theme change.
class ButtonSkin {
   public:
    virtual ~ButtonSkin() = default;
    virtual SkinDrawing Drawing() const = 0;
    virtual void SetHighContrast(bool highContrast) = 0;
};

// The skin's subclass on a button: the button is drawn by PaintSkinnedButton in `skin`, which the
// button keeps (skinned again, it takes the new one) until UnskinButton; the skin takes itself off
// every button before it goes. UnskinButton takes the subclass off too where nobody subclassed on
// top of it; where somebody did, it stays in the chain and only passes things on.
void SkinButton(HWND button, ButtonSkin& skin);
void UnskinButton(HWND button);
bool IsSkinnedButton(HWND button);

// Painted again at once, when it is shown.
void RepaintNow(HWND button);

}  // namespace velmora
