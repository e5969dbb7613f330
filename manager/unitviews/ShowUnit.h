#pragma once
// The one entry into the unit window: finds the unit's row, reads it once, fills the window's
// lists from that copy, shows the window and remembers which unit it shows.

#include <cstdint>

#include "manager/unitviews/UnitWindow.h"

namespace db {
struct DbState;
}

namespace unitviews {

// keepOutOfRecent keeps the unit out of the recent-units list; fillAgain refills a window that
// shows the unit already. An ID that no row has fills nothing.
void ShowUnitHardware(UnitViewsHost& host, UnitWindow& window, db::DbState& db, std::int32_t id,
                      bool keepOutOfRecent, bool fillAgain);

}  // namespace unitviews
