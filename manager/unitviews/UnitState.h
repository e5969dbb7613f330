#pragma once
// The unit window's state controls: Check1 stores ActiveState, Combo1 stores SystemStatus
// (its list index plus 1). Both write through WriteUnitColumn and refresh the state icons.

#include "common/ui/Prompt.h"
#include "manager/unitviews/UnitWindow.h"

namespace db {
struct DbState;
}

namespace unitviews {

void Check1_Click(UnitWindow& window, UnitViewsHost& host, db::DbState& db, ui::Prompt& prompt);
void Combo1_Click(UnitWindow& window, UnitViewsHost& host, db::DbState& db, ui::Prompt& prompt);

// Releasing a mouse button over the message list ListView1: the right one pops up mnu(8).
void ListView1_MouseUp(UnitViewsHost& host, int button);

}  // namespace unitviews
