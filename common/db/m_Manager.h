#pragma once
// Changing the type of one column by rebuilding its table, and compacting a database file in
// place. Both serve the schema upgrade.

#include <functional>
#include <string>
#include <string_view>

#include "common/db/DbShell.h"
#include "platform/jet/Status.h"

namespace jet {
class Database;
}

namespace db {

// The work table of ChangeFieldType; a table of that name is removed at every call.
inline constexpr const char* kTempTable = "TempTable";

// Gives the column (found without regard to case) of the table the new type (the engine's
// number: 4 long, 10 text, 12 memo) by building a copy of the table under kTempTable, copying
// every row with all its values (the counter ID included) and putting the copy in the old
// table's place, all in one transaction of the database's workspace: on any failure it is
// rolled back and the old table stands whole. Failures are shown through shell with the fixed
// English texts; false when the table was not replaced.
bool ChangeFieldType(const std::string& table, const std::string& column, int newType,
                     jet::Database& db, DbShell& shell);

// For tests: called at the steps "copy", "delete" and "rename" of the rebuild; a failure it
// returns stands for a failure of that step. An empty function ends it.
void SetRebuildFaultForTesting(std::function<jet::Status(std::string_view step)> fault);

// The file the compaction writes: the path with its last character replaced by "2".
std::string CompactTarget(const std::string& path);

// Compacts the closed file at path into CompactTarget(path), checks that the copy opens and
// renames it over the file. The file is never removed first. Refused (3356) while any
// connection, of this process or another, holds the file; 3204 when the target exists.
jet::Status CompactDatabaseFile(const std::string& path);

}  // namespace db
