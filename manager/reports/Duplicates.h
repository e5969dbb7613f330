#pragma once
// The duplicate check: units that share a computer name or a serial number with another unit,
// among the units that carry a serial number, as the root nodes of the result tree.

#include <string>
#include <vector>

namespace db {
struct DbState;
}
namespace jet {
class Recordset;
}

namespace reports {

struct ResultNode {
  std::string key;    // the unit's ID in decimal and "@dbID"
  std::string text;   // the computer name, or "(Snr:" serial ")"
  std::string image;  // the unit's own state icon key
};

// One pass over the units of rs from its current row: names and serials compared without
// regard to case, blanks at the ends counting; a unit whose serial is missing or blank, and a
// name that is Null or empty, take no part. Every unit stands once, under the reason it was
// first found by (its name when both).
std::vector<ResultNode> DuplicatesOf(jet::Recordset& rs);

// Reopens the shared rsUnits2 on the whole units table and scans it; nothing when it cannot
// be opened (rsUnits2 then keeps what it held).
std::vector<ResultNode> FindDuplicates(db::DbState& state);

}  // namespace reports
