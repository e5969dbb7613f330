#pragma once
// The unit query's run without its window: the criteria text over Tabell1, the matching units
// with the cells of the shown columns, and the title with the count of the latest run.

#include <string>
#include <vector>

#include "common/reports/UnitCriteria.h"
#include "platform/jet/Status.h"

namespace db {
struct DbState;
}

namespace reports {

// A shown column: its caption and the Tag of its entry in the column list (empty: a unit
// field by caption; holding "UserValue": a custom search; else a custom value's number).
struct QueryColumn {
  std::string caption;
  std::string tag;
};

struct QueryRow {
  std::string key;                 // "17@dbID"
  std::string text;                // the computer name
  std::string icon;                // the state icon key
  std::vector<std::string> cells;  // one for each shown column after the first
};

struct QueryResult {
  std::vector<QueryRow> rows;  // as the database returns them
  std::string refused;         // a part of the criteria that cannot enter; nothing was opened
  jet::Status status;          // the error that ended the run; the rows read so far stay
};

// Runs the criteria over the open database (no database: nothing). The shared rsUnits2 holds
// the query while it runs and the whole units table afterwards, also after a failure; the
// custom values are read once, and rsCustomVal ends on the whole table.
QueryResult RunUnitQuery(db::DbState& state, const UnitCriteria& criteria,
                         const std::vector<QueryColumn>& columns);

// The cell of a custom search: the part after the one "|" of "name|value"; else empty.
std::string CustomSearchCell(const std::string& stored);

// The title without the count a former run appended (" (" digits ")" at its end), then the
// count of this one.
std::string TitleWithCount(const std::string& title, std::size_t count);

}  // namespace reports
