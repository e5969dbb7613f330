/*
 * Runs unit criteria over Tabell1 and builds one row for each unit of a selected type.
 * RunUnitQuery first turns the criteria into WHERE text, then loads the custom values into a map
 * by upper-cased uGUID, and only then opens the units, so a custom value is looked up in memory
 * instead of by a query per unit. The open query sits in the shared rsUnits2 during the walk, and
 * a scope guard puts the whole table back on return. An error while opening or moving ends the run
 * through result.status.
 */
#include "manager/reports/UnitQueryRun.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "common/db/m_DB.h"
#include "common/units/FieldVocabulary.h"
#include "common/units/UnitTypeImageKey.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/jet/TableDef.h"
#include "platform/jet/TextCompare.h"

namespace reports {
namespace {

constexpr const char* kWholeUnits = "SELECT * FROM Tabell1";
constexpr const char* kWholeCustomValues = "SELECT * FROM CustomVal";

// The shown custom values of every unit by uGUID without case; the first row of a uGUID counts.
struct CustomValues {
  std::vector<std::string> tags;  // the shown columns' tags, in the order of the values
  std::unordered_map<std::string, std::vector<std::string>> rows;
};

// Names the recordset lacks are dropped, so the result can be shorter than names and must not be
// matched to them by position.
std::vector<int> FieldsOf(const jet::Recordset& rs, const std::vector<std::string>& names) {
  std::vector<int> fields;
  for (const std::string& n : names)
    if (const int i = rs.FieldIndex(n); i >= 0) fields.push_back(i);
  return fields;
}

// The caller fills out->tags first; each row then gets one value per tag in that order. The shared
// rsCustomVal is replaced only after a complete walk, so an error leaves it as it was.
jet::Status ReadCustomValues(db::DbState& state, CustomValues* out) {
  std::unique_ptr<jet::Recordset> rs;
  jet::Status s = state.DB->OpenRecordset(kWholeCustomValues, &rs, jet::kOpenDynaset);
  if (!s.ok()) return s;
  std::vector<int> wanted;
  // A tag without a column keeps its place as a negative index and later gives an empty text,
  // which keeps values and tags aligned.
  for (const std::string& tag : out->tags) wanted.push_back(rs->FieldIndex("CustomValue" + tag));
  // Only the key and the shown values are read of each row.
  std::vector<int> read = FieldsOf(*rs, {"uGUID"});
  for (int i : wanted)
    if (i >= 0) read.push_back(i);
  rs->SetReadFields(read);
  s = jet::Walk(*rs, [&] {
    const std::string guid = jet::UpperText(db::FieldValue(rs.get(), "uGUID").ToText());
    if (out->rows.contains(guid)) return;
    std::vector<std::string>& values = out->rows[guid];
    for (int i : wanted) {
      jet::Value v;
      values.push_back(i >= 0 && rs->GetValue(i, &v).ok() ? v.ToText() : std::string());
    }
  });
  rs->SetReadFields({});
  if (!s.ok()) return s;
  state.rsCustomVal = std::move(rs);
  return jet::Status();
}

// The tag picks the source: one holding "UserValue" is itself the name of a unit field, another
// non-empty tag is looked up among the custom values, and an empty tag leaves the caption to name
// the field. The guid must be upper-cased like the map's keys, and a unit without a custom row
// gets an empty cell.
std::string Cell(const jet::Recordset& unit, const QueryColumn& column, const CustomValues& custom,
                 const std::string& guid) {
  std::string v;
  if (column.tag.find("UserValue") != std::string::npos) {
    v = CustomSearchCell(db::FieldValue(&unit, column.tag).ToText());
  } else if (!column.tag.empty()) {
    if (const auto row = custom.rows.find(guid); row != custom.rows.end())
      for (std::size_t i = 0; i < custom.tags.size(); ++i)
        if (custom.tags[i] == column.tag) v = row->second[i];
  } else {
    v = db::FieldValue(&unit, units::FieldFromCaption(column.caption)).ToText();
  }
  // One leading separator is dropped: ";a;b" becomes "a;b".
  if (!v.empty() && v[0] == ';') v.erase(0, 1);
  return v;
}

}  // namespace

std::string CustomSearchCell(const std::string& stored) {
  const std::size_t bar = stored.find('|');
  // Exactly one bar is accepted: "Room|12" gives "12", while "Room" and "a|b|c" give an empty
  // cell.
  if (bar == std::string::npos || stored.find('|', bar + 1) != std::string::npos) return {};
  return stored.substr(bar + 1);
}

std::string TitleWithCount(const std::string& title, std::size_t count) {
  std::string base = title;
  if (base.size() >= 4 && base.back() == ')') {
    const std::size_t open = base.rfind(" (");
    // Requires at least one digit, and the first non-digit after " (" must be the closing bracket.
    // With a count of 5, "Units (12)" becomes "Units (5)", but "Units (old)" becomes "Units (old)
    // (5)".
    if (open != std::string::npos && open + 3 < base.size() &&
        base.find_first_not_of("0123456789", open + 2) == base.size() - 1)
      base.erase(open);
  }
  return base + " (" + std::to_string(count) + ")";
}

QueryResult RunUnitQuery(db::DbState& state, const UnitCriteria& criteria,
                         const std::vector<QueryColumn>& columns) {
  QueryResult result;
  if (state.DatabasePath.empty() || !state.DB) return result;
  jet::TableDef units;
  result.status = state.DB->GetTableDef("Tabell1", &units);
  if (!result.status.ok()) return result;
  // Built before the guard below exists, so a refused criterion returns with rsUnits2 untouched.
  const BuiltCriteria built = BuildUnitCriteria(criteria, units.Fields());
  if (!built.refused.empty()) {
    result.refused = built.refused;
    return result;
  }

  // Whatever happens below, rsUnits2 ends on the whole table.
  struct Restore {
    db::DbState& state;
    // Runs on each return from here on; if the whole table cannot be opened, rsUnits2 keeps the
    // recordset it holds.
    ~Restore() {
      std::unique_ptr<jet::Recordset> rs;
      if (state.DB->OpenRecordset(kWholeUnits, &rs, jet::kOpenDynaset).ok())
        state.rsUnits2 = std::move(rs);
    }
  } restore{state};

  CustomValues custom;
  for (std::size_t i = 1; i < columns.size(); ++i)
    if (!columns[i].tag.empty() && columns[i].tag.find("UserValue") == std::string::npos)
      custom.tags.push_back(columns[i].tag);
  if (!custom.tags.empty() && !(result.status = ReadCustomValues(state, &custom)).ok())
    return result;

  std::unique_ptr<jet::Recordset> rs;
  result.status = state.DB->OpenRecordset(
      std::string(kWholeUnits).append(" WHERE ").append(built.where), &rs, jet::kOpenDynaset);
  if (!result.status.ok()) return result;
  // The reference below points into the shared state, so nothing may replace rsUnits2 until the
  // loop has ended.
  state.rsUnits2 = std::move(rs);
  jet::Recordset& unit = *state.rsUnits2;
  // The moves read the fields the rows need, not the units' long lists.
  std::vector<std::string> names = {"ID",           "UnitType",       "ActiveState",
                                    "SystemStatus", "Datamaskinnavn", "uGUID"};
  for (std::size_t i = 1; i < columns.size(); ++i)
    names.push_back(columns[i].tag.find("UserValue") != std::string::npos
                        ? columns[i].tag
                        : units::FieldFromCaption(columns[i].caption));
  unit.SetReadFields(FieldsOf(unit, names));
  // The step also runs after a continue. A failed move is caught at the top of the body, and one
  // that leaves the recordset at its end still reaches the caller in result.status.
  for (; !unit.Eof(); result.status = unit.MoveNext()) {
    if (!result.status.ok()) return result;
    const jet::Value type = db::FieldValue(&unit, "UnitType");
    // The type is tested here on each row, so the WHERE text alone does not decide which units are
    // listed.
    if (!UnitTypeSelected(criteria, type)) continue;
    const jet::Value id = db::FieldValue(&unit, "ID");
    double active = 0;
    if (!db::FieldValue(&unit, "ActiveState").ToDouble(&active)) active = 0;
    QueryRow row;
    row.key = id.ToText() + "@dbID";
    row.text = db::FieldValue(&unit, "Datamaskinnavn").ToText();
    row.icon = units::UnitTypeImageKey(type.ToText(), db::FieldValue(&unit, "SystemStatus"),
                                       static_cast<long>(active));
    const std::string guid = jet::UpperText(db::FieldValue(&unit, "uGUID").ToText());
    for (std::size_t i = 1; i < columns.size(); ++i)
      row.cells.push_back(Cell(unit, columns[i], custom, guid));
    result.rows.push_back(std::move(row));
  }
  return result;
}

}  // namespace reports
