#pragma once
// The inventory database procedures: the schema upgrade, opening the manager's database with
// its global recordsets (DbState.h), and the small procedures that every reader and writer of
// rows uses.

#include <string>
#include <string_view>

#include "common/db/DbShell.h"
#include "common/db/DbState.h"
#include "platform/jet/Value.h"

namespace jet {
class Recordset;
}

namespace db {

// The schema version that the upgrade brings a file to.
inline constexpr int kCurrentVersion = 305;

// The manager's per-user key, under which OpenDatabase stores LastFile.
inline constexpr const char* kManagerKey = "SOFTWARE\\Zenvolta\\manager";

enum class UpgradeResult {
  kCompleted,  // every due step ran; the file holds the version reached
  kStopped,    // an error ended it with a message; the file keeps the version it had
  kRefused,    // the user said No to the upgrade or the repair; shell.EndProgram() was called
};

// Brings the file at path to the current schema in a workspace of its own, asking through
// shell before it converts a file older than 256, and closes it again. Needs no window: the
// database check runs it over a HeadlessShell. Steps that ran before an interrupted call can
// run again without harm. path may be replaced by compaction (the same name).
UpgradeResult UpgradeDatabase(std::string& path, DbShell& shell);

// Makes the file the manager's open database (Db()): an empty path asks through the open
// dialog and writes the choice back; the file is upgraded, then opened with its nine
// recordsets, LastFile is written, and the main window's trees are rebuilt. When the file is
// missing or cannot be opened, Db() stays as it was. True when the file was opened.
bool OpenDatabase(std::string& path, DbShell& shell);

// The folder of a database path: up to and including its last "/" ("" when it has none).
std::string FolderOf(const std::string& path);

// Opens rsUnits, rsUnits2 and rsMessages of Db() again; one that fails keeps its old object.
void RequeryRecordsets();

// A new identity text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case digits.
std::string NewGUID();

// Reorders a date text into the day-and-month order of the running language (string 100, "us"
// or "no"), after dropping what follows its first blank; the text is rewritten and returned.
std::string LocalDateText(std::string& text);

// The column's value in the current row with its own type; Null when the value is Null, the
// column or the current row is missing or the recordset is unset (the neutral value: it reads
// as "" through ToText()).
jet::Value FieldValue(const jet::Recordset* rs, std::string_view name);
inline jet::Value FieldValue(const RecordsetPtr& rs, std::string_view name) {
  return FieldValue(rs.get(), name);
}

// Whether the recordset has a column of that name, without regard to case.
bool FieldExists(const jet::Recordset* rs, std::string_view name);
inline bool FieldExists(const RecordsetPtr& rs, std::string_view name) {
  return FieldExists(rs.get(), name);
}

}  // namespace db
