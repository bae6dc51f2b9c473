// The main window's buttons, one row each: the window makes them and runs their clicks from this
// table, the layout places them by it, and its order is the Tab order.
#pragma once

#include <windows.h>

#include <optional>
#include <span>

#include "installer/procedure_description.h"

namespace velmora {

struct MainButton {
    int id;  // the control id (control_ids.h)
    const wchar_t* caption;
    int left, top;  // in the client area at 96 DPI; every button is kMainButtonSize
    // The procedure a click runs, which keeps the buttons busy (disabled) until it returns; none
    // for the forum's button.
    std::optional<Procedure> procedure;
};

inline constexpr SIZE kMainButtonSize = {100, 30};

// In the order they are made, which is the order Tab follows: 按钮1, 按钮2, 按钮3 and round.
std::span<const MainButton> MainButtons();
// The row of that control id; null for any other id.
const MainButton* FindMainButton(int id);

}  // namespace velmora
