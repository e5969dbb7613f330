/*
 * Finds units sharing a name or serial number in one pass, by keeping the first unit met under
 * each upper-cased name and serial. That first unit is listed only once a second one matches it,
 * so the result follows the order of discovery, not of the rows.
 */
#include "manager/reports/Duplicates.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "common/db/m_DB.h"
#include "common/units/UnitTypeImageKey.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/TextCompare.h"
#include "platform/jet/Walk.h"

namespace reports {
namespace {

// What is needed to list a unit later, when the walk has already left its row.
struct FirstUnit {
  std::string key;
  std::string image;
};

bool Blank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

std::vector<ResultNode> DuplicatesOf(jet::Recordset& rs) {
  std::unordered_map<std::string, FirstUnit> names;
  std::unordered_map<std::string, FirstUnit> serials;
  std::unordered_set<std::string> shown;
  std::vector<ResultNode> out;
  const auto add = [&](const std::string& key, const std::string& text, const std::string& image) {
    // The first text a unit is listed under stays; later matches of the same key add nothing.
    if (shown.insert(key).second) out.push_back(ResultNode{key, text, image});
  };
  // No message: the walk ends at a row it cannot read, with the rows before it.
  (void)jet::Walk(rs, [&] {
    const jet::Value serialValue = db::FieldValue(&rs, "Serienummer");
    const std::string serial = serialValue.ToText();
    if (serialValue.IsNull() || Blank(serial)) return;
    const jet::Value id = db::FieldValue(&rs, "ID");
    if (id.IsNull()) return;
    const std::string key = id.ToText() + "@dbID";
    double active = 0;
    if (!db::FieldValue(&rs, "ActiveState").ToDouble(&active)) active = 0;
    const std::string image =
        units::UnitTypeImageKey(db::FieldValue(&rs, "UnitType").ToText(),
                                db::FieldValue(&rs, "SystemStatus"), static_cast<long>(active));
    const FirstUnit self{key, image};

    const std::string name = db::FieldValue(&rs, "Datamaskinnavn").ToText();
    const FirstUnit* firstByName = nullptr;
    if (!name.empty()) {
      const auto [at, added] = names.try_emplace(jet::UpperText(name), self);
      if (!added) firstByName = &at->second;
    }
    // The serial is stored even when the name already matched, so later rows can meet it. Units 1
    // (A, S1), 2 (A, S2) and 3 (B, S2) give 1 and 2 under "A", then 3 under "(Snr:S2)".
    const auto [serialAt, serialAdded] = serials.try_emplace(jet::UpperText(serial), self);
    if (firstByName != nullptr) {
      // Both nodes take this row's spelling of the name, not the first unit's.
      add(firstByName->key, name, firstByName->image);
      add(key, name, image);
    }
    if (!serialAdded) {
      const std::string text = "(Snr:" + serial + ")";
      add(serialAt->second.key, text, serialAt->second.image);
      add(key, text, image);
    }
  });
  return out;
}

std::vector<ResultNode> FindDuplicates(db::DbState& state) {
  if (!state.DB) return {};
  std::unique_ptr<jet::Recordset> rs;
  if (!state.DB->OpenRecordset("SELECT * FROM Tabell1", &rs, jet::kOpenDynaset).ok()) return {};
  state.rsUnits2 = std::move(rs);
  return DuplicatesOf(*state.rsUnits2);
}

}  // namespace reports
