#pragma once
// The state icons of every unit the main window shows: the unit tree, the recent-units tree and
// the unit list of the hosted window, brought up to date from the second units recordset.

#include <functional>

class QTreeWidget;

namespace units {
class UnitViews;
}

namespace trees {

// One pass over Db().rsUnits2 (rsUnits does not move); an image is written only where it
// differs. unitTree's drawing is suspended meanwhile (null: nothing to suspend). When
// frmReport3 is loaded, listUnitsOfReport3 runs once afterwards.
void RefreshIcons(units::UnitViews& views, QTreeWidget* unitTree,
                  const std::function<void()>& listUnitsOfReport3);

}  // namespace trees
