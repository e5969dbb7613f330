#pragma once
// A window whose list or tree shows units by their key, which the unit commands keep in step
// through the main window (units::UnitViews) while it is loaded.

#include "common/ui/KeyedTree.h"

namespace units {

class ShownUnitsForm {
 public:
  virtual ~ShownUnitsForm() = default;
  virtual ui::KeyedList* ShownList() { return nullptr; }
  virtual ui::KeyedTree* ShownTree() { return nullptr; }
};

}  // namespace units
