// The table of the main window's buttons.
#include "app/main_buttons.h"

#include "app/control_ids.h"
#include "app/window_texts.h"

namespace velmora {

namespace {

// The column near the right edge reads install, uninstall, forum from the top; Tab goes
// uninstall, forum, install. A procedure's button bears its description's caption.
const MainButton kButtons[] = {
    {IDC_BUTTON1_UNINSTALL, Describe(Procedure::Uninstall).button, 672, 315, Procedure::Uninstall},
    {IDC_BUTTON2_FORUM, text::kForumButton, 672, 384, std::nullopt},
    {IDC_BUTTON3_INSTALL, Describe(Procedure::Install).button, 672, 247, Procedure::Install},
};

}  // namespace

std::span<const MainButton> MainButtons() { return kButtons; }

const MainButton* FindMainButton(int id) {
    for (const MainButton& button : kButtons)
        if (button.id == id) return &button;
    return nullptr;
}

}  // namespace velmora
