#include "manager/units/FindUnits.h"

#include <algorithm>
#include <memory>

#include "base/text/VbStrings.h"
#include "common/db/m_DB.h"
#include "common/units/UnitTypeImageKey.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/jet/TextCompare.h"
#include "platform/jet/Workspace.h"

namespace units {

const std::vector<int>& FindFieldCaptions() {
  static const std::vector<int> captions = {200, 202, 204, 212, 214, 215, 244, 246};
  return captions;
}

std::string FindQuery(const std::string& column, const std::string& text,
                      const std::string& groupGUID) {
  std::string where;
  if (!groupGUID.empty()) where = "[gGUID] = " + jet::QuoteLiteral(groupGUID) + " And ";
  where += "[" + column + "] Like " + jet::QuoteLiteral("*" + text + "*");
  return "SELECT * FROM Tabell1 WHERE " + where;
}

std::vector<ui::TreeNode> FindHits(jet::Database& db, const std::string& column,
                                   const std::string& text, const std::string& groupGUID,
                                   jet::Status* status) {
  std::vector<ui::TreeNode> hits;
  // A column name is one of the list's, never typed: no bracket can close it early.
  if (column.empty() || column.find(']') != std::string::npos) {
    if (status != nullptr) *status = jet::Status::Error(jet::kInvalidArgument);
    return hits;
  }
  std::unique_ptr<jet::Recordset> rs;
  const jet::Status s =
      db.OpenRecordset(FindQuery(column, text, groupGUID), &rs, jet::kOpenDynaset);
  if (status != nullptr) *status = s;
  if (!s.ok() || rs == nullptr) return hits;
  // The hits found before a row that cannot be read are kept; the error is the caller's.
  const jet::Status walked = jet::Walk(*rs, [&] {
    const auto textOf = [&](const char* field) { return db::FieldValue(rs.get(), field).ToText(); };
    double active = 0;
    if (!rs->ValueOrNull("ActiveState").ToDouble(&active)) active = 0;
    ui::TreeNode hit;
    hit.key = textOf("ID") + "@dbID";
    hit.text = textOf("Datamaskinnavn") + "    (" +
               text::Trim(db::FieldValue(rs.get(), column).ToText()) + ")";
    hit.image = UnitTypeImageKey(textOf("UnitType"), rs->ValueOrNull("SystemStatus"),
                                 static_cast<long>(active));
    hits.push_back(std::move(hit));
  });
  if (status != nullptr) *status = walked;
  // By the node texts as the unit tree sorts: without case, ties in the order found.
  std::stable_sort(hits.begin(), hits.end(), [](const ui::TreeNode& a, const ui::TreeNode& b) {
    return jet::CompareText(a.text, b.text) < 0;
  });
  return hits;
}

}  // namespace units
