#pragma once
// The main window's commands on one unit: deleting it from the database and from every tree
// and list that shows it, and giving it another unit type. Both work on the row on which the
// units recordset stands and on the unit's key ("<ID>@dbID").

#include <memory>
#include <string>

#include "platform/jet/Status.h"

namespace jet {
class Database;
class Recordset;
}  // namespace jet

namespace software {
class clsSWCache;
}

namespace db {
struct DbState;
}

namespace units {

class UnitViews;

// The database and the global recordsets the commands use and replace.
struct UnitRecordsets {
  jet::Database* DB = nullptr;
  std::shared_ptr<jet::Recordset>* rsUnits = nullptr;
  std::shared_ptr<jet::Recordset>* rsMessages = nullptr;
  std::shared_ptr<jet::Recordset>* rsCustomVal = nullptr;
};

// The manager's: its open database and global recordsets.
UnitRecordsets RecordsetsOf(db::DbState& state);

// Deletes the unit's row, then its message and custom-value rows (none when its uGUID is Null
// or empty), in one transaction of the database's workspace; after the commit its software
// cache entry, nodes and list items go. When any of the rows cannot be deleted, nothing is,
// nothing leaves the views, rsUnits stays on the unit, and that failure is returned.
// rsMessages and rsCustomVal are left on the unit's (now empty) rows: the caller opens them
// again on their usual queries.
jet::Status DeleteCurrentUnit(const std::string& key, const UnitRecordsets& data,
                              software::clsSWCache& cache, UnitViews& views);

// Stores the unit type of a change-type caption (the strings of the Change unit to menu, in the
// current language), then moves the unit's node to that type's folder in the split unit tree
// and gives its node and list items the new image. When the type cannot be stored (another user
// holds the row) nothing moves and the failure is returned; an unknown caption changes nothing.
jet::Status ChangeUnitType(const std::string& caption, const std::string& key,
                           const UnitRecordsets& data, UnitViews& views);

}  // namespace units
