#pragma once
// The unit and group windows in the main window: the unit list of a navigation node, adding
// and changing a unit, the group editor with its unit picker, the find pane, the group picker
// and the stale-unit window, registered by name with what they need of the main window.

#include <string>

#include "platform/ctlhost/Form.h"

namespace manager {

class MDIForm1;

// editGroupKey: the command dispatcher's EditGroupKey. Also wires the stale-unit list's menu
// (mnu(13)) to the stale-unit window's MenuExec.
void RegisterMainUnitWindows(ctlhost::FormRegistry& forms, MDIForm1& main,
                             std::string* editGroupKey);

}  // namespace manager
