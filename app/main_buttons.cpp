// The table of the main window's buttons.
#include "app/main_buttons.h"

#include "app/control_ids.h"
#include "app/window_actions.h"
#include "app/window_texts.h"
#include "installer/texts.h"

namespace velmora {

namespace {

// The column near the right edge reads install, uninstall, forum from the top; Tab goes
// uninstall, forum, install.
constexpr MainButton kButtons[] = {
    {IDC_BUTTON1_UNINSTALL, text::kUninstallButton, 672, 315,
     [](WindowActions& actions, UserInterface& ui) { actions.UninstallClicked(ui); }, true},
    {IDC_BUTTON2_FORUM, text::kForumButton, 672, 384,
     [](WindowActions& actions, UserInterface& ui) { actions.ForumClicked(ui); }, false},
    {IDC_BUTTON3_INSTALL, text::kInstallButton, 672, 247,
     [](WindowActions& actions, UserInterface& ui) { actions.InstallClicked(ui); }, true},
};

}  // namespace

std::span<const MainButton> MainButtons() { return kButtons; }

const MainButton* FindMainButton(int id) {
    for (const MainButton& button : kButtons)
        if (button.id == id) return &button;
    return nullptr;
}

}  // namespace velmora
