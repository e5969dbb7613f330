#pragma once
// How the unit window writes a unit's row: the row found again by ID and read fresh, and the
// column compared with the value its control was filled from. On a difference the user is
// asked before anything is written (No leaves the stored row as it is), and before the write
// lock is taken, so an import never waits on an open question. The write itself is one
// transaction (whose begin takes the lock) that compares again and asks anew when the column
// changed once more while the question was open.

#include <cstdint>
#include <functional>
#include <string>

#include "common/ui/Prompt.h"
#include "manager/unitviews/UnitRow.h"
#include "platform/jet/Status.h"

namespace db {
struct DbState;
}

namespace unitviews {

struct ColumnWrite {
  std::string column;
  std::string caption;  // the field as the box names it
  jet::Value shown;     // what the control was filled from
  jet::Value wanted;
  // The stored value as the box shows it; ToText() when unset.
  std::function<std::string(const jet::Value&)> describe;
};

enum class WriteOutcome {
  kStored,
  kDeclined,  // another writer changed the column and the user kept its value
  kNoUnit,    // no row has the ID
  kFailed,    // not stored (a lock, a refused value); status says why
};

struct WriteResult {
  WriteOutcome outcome = WriteOutcome::kFailed;
  jet::Status status;
  UnitRow stored;  // the row as read in the transaction (with the written value when stored)
};

// Writes one column of the unit id. markEdited turns a DiscoveryStat of "2" into "1".
WriteResult WriteUnitColumn(db::DbState& db, std::int32_t id, const ColumnWrite& write,
                            ui::Prompt& prompt, bool markEdited);

}  // namespace unitviews
