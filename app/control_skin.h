// The installer's own look for push buttons, in force for the whole user-interface thread: the
// hook that finds every button and message box the thread makes.
#pragma once

#include <windows.h>

#include "app/readable_font.h"
#include "app/skin_colours.h"
#include "app/skinned_button.h"
#include "base/owners.h"

namespace velmora {

// The skin of the user-interface thread for as long as this object lives: every push button of
// the thread is drawn in its scheme (skinned_button.h), the ones that exist when it is made and
// the ones created later (message box buttons included), and every message box is laid out
// for a font that draws its text (message_box_layout.h). The destructor takes the skin off again
// and gives every button back its own look. One skin is in force at a time: a new one takes the
// place of the one before, which then owns nothing. Neither copied nor moved, since the thread's
// hook and its buttons find it by its address; keep it in a std::optional to put it on and take it off.
class ControlSkin final : public ButtonSkin {
   public:
    ControlSkin();
    ~ControlSkin();
    ControlSkin(const ControlSkin&) = delete;
    ControlSkin& operator=(const ControlSkin&) = delete;

    // False when the hook could not be set, or a later skin took this one's place: then no
    // button is drawn in this one's scheme.
    bool InForce() const;

    bool HighContrast() const { return highContrast_; }
    // See SetSkinHighContrast.
    void SetHighContrast(bool highContrast) override;
    // What its buttons are drawn in now: its colours, or the system's in high contrast.
    SkinDrawing Drawing() const override;
    // The readable fonts of the boxes, kept while the skin lives, so that they outlast the boxes.
    ReadableFonts& Fonts() { return fonts_; }

   private:
    void TakeOff();

    const SkinColours& colours_;
    bool highContrast_ = false;
    UniqueHook hook_;
    ReadableFonts fonts_;
};

// Hands the high-contrast setting, as read again after WM_SETTINGCHANGE or WM_THEMECHANGED, to
// the skin in force, if any: every skinned button of the thread, message boxes' included, is
// repainted at once.
void SetSkinHighContrast(bool highContrast);
// The high-contrast setting of the skin in force (false when none is), which the window's own
// drawing follows as the buttons do.
bool SkinHighContrast();

}  // namespace velmora
