#pragma once
// The unit's user information: entries ";" caption "|" value, a value's parts behind ",".

#include "common/ui/KeyedTree.h"
#include "manager/unitviews/UnitRow.h"

namespace unitviews {

// Rebuilds the list's two columns and fills it from the row's UserInfo.
void FillUserInfo(ui::KeyedList& list, const UnitRow& row, bool onlyWithData);

}  // namespace unitviews
