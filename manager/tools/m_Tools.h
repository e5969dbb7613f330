#pragma once
// The tools page's own database work on the manager's open database (Db()): compaction of the
// file and the verification that deletes or mends rows without their keys.

#include <functional>

namespace db {
class DbShell;
}

namespace tools {

// Sets a mouse pointer: true the hourglass, false the default.
using BusyPointer = std::function<void(bool busy)>;

// Asks (string 608), closes every recordset and the database, compacts the file on Yes, and
// opens it again on either answer. With no database open it asks for one first. True when the
// file was compacted.
bool CompactOpenDatabase(db::DbShell& shell, const BusyPointer& mainPointer);

// Deletes the messages without text or unit and the custom values without unit, gives groups
// and units without their key a new one: each step in a transaction of its own, a failed one
// shown and rolled back, the others done. String 1465 only when every step passed.
bool VerifyOpenDatabase(db::DbShell& shell, const BusyPointer& pagePointer);

}  // namespace tools
