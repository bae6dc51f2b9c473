// What the main window's events do: start-up plugs in the probe and the procedures, tests plug in
// fakes. The window itself knows nothing about files.
#pragma once

#include "installer/procedure_description.h"
#include "installer/user_interface.h"

namespace velmora {

class WindowActions {
   public:
    virtual ~WindowActions() = default;
    // The created event: the window and its buttons exist, the window is hidden.
    virtual void Created(UserInterface& ui) = 0;
    // A procedure's button: 按钮3 the install, 按钮1 the uninstall.
    virtual void ProcedureClicked(Procedure procedure, UserInterface& ui) = 0;
    virtual void ForumClicked(UserInterface& ui) = 0;  // 按钮2
};

}  // namespace velmora
