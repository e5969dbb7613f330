#pragma once
// The save of a query window's criteria as a Reports row: the name asked for, an existing
// report of that name overwritten only on Yes (keeping its rGUID), the row stored, and a new
// report's navigation node added only once the row is in.

#include <functional>
#include <string>

#include "common/ui/Prompt.h"

namespace jet {
class Recordset;
}

namespace reports {

struct ReportSave {
  std::string parameters;  // the joined criteria
  std::string reportType;  // "" for the unit query, "Software" for the software query
  // The name typed (string 1703, title 1704); "" when cancelled or left empty.
  std::function<std::string()> askName;
  // Adds the node of a new report (rGUID, DisplayName) under "UnitShowItems".
  std::function<void(const std::string& rGUID, const std::string& name)> addNode;
  std::function<std::string()> newGuid;  // db::NewGUID when unset
};

enum class SaveOutcome { kCancelled, kStored, kFailed };

// Stores the row in rsReports. A failed store (a name too long for DisplayName, say) shows its
// error in a critical box and adds no node.
SaveOutcome SaveReport(jet::Recordset& rsReports, const ReportSave& save, ui::Prompt& prompt);

}  // namespace reports
