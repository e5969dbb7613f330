#pragma once
// The software query and the operating-system chart without windows: the units that have the
// checked programs among those that meet the criteria, one column per program; the units per
// operating-system family; the software report's saved criteria and its Reports row.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/reports/Parameters.h"
#include "common/reports/UnitCriteria.h"
#include "platform/jet/Status.h"

namespace db {
struct DbState;
}
namespace ui {
class Prompt;
}

namespace reports {

// --- Operating-system chart ---

struct OsFamily {
  const char* contains;     // the OS text holds this, without regard to case
  const char* description;  // the bar's description
  const char* label;        // the bar's short label
};
const std::array<OsFamily, 12>& OsFamilies();

struct OsBar {
  std::string itemId;  // "1" for the first bar with units, "2" for the next ...
  std::string description;
  std::string label;
  double value = 0;
};

struct OsCounts {
  std::vector<OsBar> bars;  // the families with units, in table order
  double maxY = 0;          // the largest count, 0 when none
  jet::Status status;
};

// One pass over the units (with a group: those whose gGUID begins with it, the text taken as
// it stands); a unit counts under every family its OS names. rsUnits2 ends on the whole units
// table. No database: no bars.
OsCounts CountOsFamilies(db::DbState& state, const std::string& groupGuid);

// --- Software query ---

struct SoftwareQuery {
  UnitCriteria units;
  std::vector<std::string> programs;  // the checked programs, in list order
};

struct SoftwareRow {
  std::string key;   // "17@dbID"
  std::string text;  // the computer name, "" when Null
  std::string icon;
  std::vector<std::string> marks;  // one per program: "X" or ""
};

struct SoftwareResult {
  std::vector<SoftwareRow> rows;  // in the order first met
  std::string refused;            // a part of the criteria that cannot enter; nothing was opened
  jet::Status status;             // the error that ended the run; the rows read so far stay
};

// One pass over the units of the criteria; a unit with several programs is one row, and a
// program matches only itself. rsUnits2 holds the query while it runs and the whole units
// table afterwards, on every road.
SoftwareResult RunSoftwareQuery(db::DbState& state, const SoftwareQuery& query);

// The width of each program column: the list's width over the number of columns when that
// exceeds 1500, else 1500 (twips).
int ProgramColumnWidth(int listWidth, int columnCount);

// The text that ends a run in its box: "3145: ..." for refused criteria, else the error.
std::string RunErrorText(const SoftwareResult& result);

// The captions of the attribute list, by their string numbers: the unit fields that stand for
// a units-table column, then 200.
const std::vector<int>& AttributeCaptionIds();
// The raw column names offered after the captions.
std::vector<std::string> AttributeColumnNames();

// --- Saved software reports ---

// What a save needs of the window and the main window.
struct SaveReportEnv {
  ui::Prompt* prompt = nullptr;
  // Asks for the name (string 1703, title 1704); "" for an empty answer or Cancel.
  std::function<std::string()> askName;
  // Adds the navigation-tree node of a new report.
  std::function<void(const std::string& guid, const std::string& name)> addNode;
  std::function<std::string()> newGuid;  // db::NewGUID when unset
};

// Stores the text as a "Software" Reports row under the name asked for: an existing name asks
// to overwrite (Yes), to give another name (No) or to stop (Cancel). A new row's node is added
// only after the row is stored; a failed store shows the engine's text. The rGUID stored, or
// nothing when nothing was stored.
std::optional<std::string> SaveSoftwareReport(db::DbState& state, const std::string& parameters,
                                              SaveReportEnv& env);

// The condition as saved from its row key: the key up to its last "@".
std::string ConditionFromKey(const std::string& key);

}  // namespace reports
