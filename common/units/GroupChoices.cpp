/*
 * Builds the group list from a recordset, loads it into a combo box and translates between the
 * selection and a gGUID. Index 0 is the empty entry: GroupChoices puts it there and
 * SelectGroupGuid counts on it.
 */
#include "common/units/GroupChoices.h"

#include <QComboBox>

#include <algorithm>

#include "common/db/m_DB.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/TextCompare.h"
#include "platform/jet/Walk.h"

namespace units {

std::vector<GroupChoice> GroupChoices(jet::Recordset* rs, bool sorted) {
  std::vector<GroupChoice> out;
  if (rs != nullptr) {
    // A choice list offers the groups it could read; a damaged row is reported where the
    // tree reads the same rows.
    (void)jet::WalkAll(*rs, [&] {
      out.push_back({db::FieldValue(rs, "Name").ToText(), db::FieldValue(rs, "gGUID").ToText()});
    });
  }
  if (sorted) {
    std::stable_sort(out.begin(), out.end(), [](const GroupChoice& a, const GroupChoice& b) {
      return jet::CompareText(a.name, b.name) < 0;
    });
  }
  // Inserted after the sort, so that it stays first.
  out.insert(out.begin(), GroupChoice{});
  return out;
}

void FillGroupCombo(QComboBox* box, jet::Recordset* rsGroups) {
  if (box == nullptr) return;
  box->clear();
  for (const GroupChoice& g : GroupChoices(rsGroups))
    box->addItem(QString::fromStdString(g.name), QString::fromStdString(g.gGUID));
}

std::string ChosenGroupGuid(const QComboBox* box) {
  if (box == nullptr || box->currentIndex() < 0) return {};
  return box->currentData().toString().toStdString();
}

bool SelectGroupGuid(QComboBox* box, const std::string& gGUID) {
  if (box == nullptr) return false;
  // An empty gGUID is not searched for, as it stands for no group.
  const int at = gGUID.empty() ? -1 : box->findData(QString::fromStdString(gGUID));
  // A match at 2 selects 2 and returns true; no match selects 0, or -1 in a box without items.
  box->setCurrentIndex(at > 0 ? at : (box->count() > 0 ? 0 : -1));
  return at > 0;
}

}  // namespace units
