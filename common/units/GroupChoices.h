#pragma once
// The group lists of the unit windows hold each group's gGUID beside its name, so that two
// groups of one name can both be chosen and a stored gGUID finds its own group again.

#include <string>
#include <vector>

class QComboBox;

namespace jet {
class Recordset;
}

namespace units {

struct GroupChoice {
  std::string name;
  std::string gGUID;
};

// The empty entry first, then every row of rsGroups, sorted by name without regard to case
// (rows of one name in their stored order) unless asked for the stored order; the empty entry
// alone when rsGroups is null.
std::vector<GroupChoice> GroupChoices(jet::Recordset* rsGroups, bool sorted = true);

// Fills the box with the entries, each gGUID as the item's data.
void FillGroupCombo(QComboBox* box, jet::Recordset* rsGroups);
// The gGUID of the chosen entry; "" for the empty entry or none.
std::string ChosenGroupGuid(const QComboBox* box);
// Chooses the entry of that gGUID; the empty entry (false) when there is none.
bool SelectGroupGuid(QComboBox* box, const std::string& gGUID);

}  // namespace units
