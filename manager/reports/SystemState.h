#pragma once
// The system-state report without its window: the units of a group whose stored state matches
// the chosen one, as keyed rows, and the message history of one unit.

#include <string>
#include <vector>

#include "common/ui/KeyedTree.h"

namespace jet {
class Recordset;
class Value;
}  // namespace jet

namespace reports {

// The state number of a cboStatus entry (0-based; -1 no entry): 1-5, 6 for "Warning or
// Failure", 0 for "Unknown" and for no entry.
int StateNumberOfEntry(int index);
// The seven entry texts in list order (strings 2300-2304, 2307, 2305).
std::vector<std::string> StateEntries();

// Whether a unit of that SystemStatus is listed for state n: equal; n 0 also no value; n 6
// also 2 and 3.
bool StateListed(const jet::Value& systemStatus, int n);

// One pass over rs from its first row: the units of the group (groupGUID "" every unit) in
// state n, each keyed "ID@dbID" with " " + name, MaskinType, IPAdr and Serienummer.
std::vector<ui::ListRow> StateRows(jet::Recordset& rs, const std::string& groupGUID, int n);

struct StateHistory {
  std::string text;  // the messages, or the state's own line when there are none
  int icon = 0;      // ui::kVbExclamation, ui::kVbCritical or ui::kVbInformation
};

// The messages of the unit (uGUID) in the order of rsMessages, each "Date - Message" and two
// CR LF; none: "System Status: " and the state's text and "!" ("OK" for 1, the entry text of
// 2-5, "Unknown" otherwise).
StateHistory MessageHistory(jet::Recordset* rsMessages, const std::string& uGUID,
                            const jet::Value& systemStatus);

}  // namespace reports
