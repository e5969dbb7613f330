#pragma once
// The unit data list of the Hardware pane, its state controls and pane buttons, filled from
// the row that ShowUnitHardware read.

#include <span>

#include "manager/unitviews/UnitWindow.h"

namespace unitviews {

// One fixed row of the data list: its caption (a string number, or a fixed text when 0), the
// Tabell1 column it shows and its icon key ("" for the unit's own image key).
struct UnitDataField {
  int caption;
  const char* fixedCaption;
  const char* column;
  const char* icon;
};

// The fixed rows after the name row, in their order.
std::span<const UnitDataField> UnitDataFields();

// Combo1's list index for a SystemStatus: 0..4 for 1..5, else 5 ("Unknown").
int SystemStatusIndex(const jet::Value& systemStatus);
// The state's text ("OK" .. "Unknown", strings 2300..2305) for a SystemStatus.
std::string SystemStatusText(const jet::Value& systemStatus);

// Fills the window from window.Shown().row; writes nothing to the database.
void FillUnitData(UnitWindow& window, UnitViewsHost& host);

}  // namespace unitviews
