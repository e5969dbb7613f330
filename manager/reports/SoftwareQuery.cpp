/*
 * Answers two questions about the units table, how many units run each operating-system family and
 * which units have which of the chosen programs, and saves a software report's parameters.
 * RunSoftwareQuery puts its narrowed rows into the shared rsUnits2 while it works; RestoreUnits2
 * reopens the whole table when either query leaves its scope. Errors travel in the result's
 * status, or in refused for a condition that was turned down, and RunErrorText makes one line of
 * either.
 */
#include "manager/reports/SoftwareQuery.h"

#include <memory>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "common/units/UnitTypeImageKey.h"
#include "manager/software/m_Software.h"
#include "platform/jet/Database.h"
#include "platform/jet/Like.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/TableDef.h"
#include "platform/jet/TextCompare.h"
#include "platform/jet/Workspace.h"

namespace reports {
namespace {

constexpr const char* kWholeUnits = "SELECT * FROM Tabell1";

// Whatever happens in a scope, rsUnits2 ends on the whole units table.
struct RestoreUnits2 {
  db::DbState& state;
  ~RestoreUnits2() {
    // If the reopening fails, rsUnits2 keeps the recordset it held.
    std::unique_ptr<jet::Recordset> rs;
    if (state.DB && state.DB->OpenRecordset(kWholeUnits, &rs, jet::kOpenDynaset).ok())
      state.rsUnits2 = std::move(rs);
  }
};

}  // namespace

const std::array<OsFamily, 12>& OsFamilies() {
  // The order counts: an entry's position is also its index in the patterns and counts of
  // CountOsFamilies, and sets the order of the bars.
  static const std::array<OsFamily, 12> kFamilies = {{
      {"Windows CE", "Windows CE", "WCE"},
      {"Windows 95", "Windows 95", "W95"},
      {"Windows 98", "Windows 98", "W98"},
      {"Windows NT", "Windows NT", "NT"},
      {"Windows 2000", "Windows 2000", "W2000"},
      {"Windows XP", "Windows XP", "XP"},
      {"Server 2003", "Windows Server 2003", "W2003"},
      {"Vista", "Windows Vista", "Vista"},
      {"2008", "Windows Server 2008", "W2008"},
      {"Windows 7", "Windows 7", "Win7"},
      {"Netware", "Netware", "Netware"},
      {"Linux", "Linux", "Linux"},
  }};
  return kFamilies;
}

OsCounts CountOsFamilies(db::DbState& state, const std::string& groupGuid) {
  OsCounts out;
  if (!state.DB) return out;
  RestoreUnits2 restore{state};
  std::string sql = "SELECT OS FROM Tabell1";
  // The GUID is escaped first and the "*" added after it, so only that last star is a wildcard:
  // units whose gGUID begins with the group's are counted.
  if (!groupGuid.empty())
    sql += " WHERE [gGUID] Like " + jet::QuoteLiteral(software::LikeEscape(groupGuid) + "*");
  std::unique_ptr<jet::Recordset> rs;
  out.status = state.DB->OpenRecordset(sql, &rs, jet::kOpenDynaset);
  if (!out.status.ok()) return out;

  static const std::vector<jet::LikePattern> patterns = [] {
    std::vector<jet::LikePattern> p;
    for (const OsFamily& f : OsFamilies()) p.emplace_back("*" + std::string(f.contains) + "*");
    return p;
  }();
  std::array<long, 12> counts{};
  for (; !rs->Eof(); out.status = rs->MoveNext()) {
    // A failed move ends the count but not the function: bars are still made from the rows read so
    // far, and status carries the error.
    if (!out.status.ok()) break;
    jet::Value os;
    if (!rs->GetValue(0, &os).ok() || os.IsNull()) continue;
    const std::string text = os.ToText();
    // There is no break after a hit, so a text that contains the words of two families counts for
    // both.
    for (std::size_t i = 0; i < patterns.size(); ++i)
      if (patterns[i].Matches(text)) ++counts[i];
  }
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // Empty families are left out and the bars numbered without gaps. With 5 units on Windows 95,
    // 2 on Windows NT and no others, the bars are "1" with 5 and "2" with 2, and maxY is 5.
    if (counts[i] == 0) continue;
    const OsFamily& f = OsFamilies()[i];
    out.bars.push_back({std::to_string(out.bars.size() + 1), f.description, f.label,
                        static_cast<double>(counts[i])});
    if (counts[i] > out.maxY) out.maxY = static_cast<double>(counts[i]);
  }
  return out;
}

SoftwareResult RunSoftwareQuery(db::DbState& state, const SoftwareQuery& query) {
  SoftwareResult result;
  if (state.DatabasePath.empty() || !state.DB) return result;
  jet::TableDef units;
  result.status = state.DB->GetTableDef("Tabell1", &units);
  if (!result.status.ok()) return result;
  // The conditions are checked against the table's real fields, and a refusal returns before any
  // rows are opened or rsUnits2 is touched.
  const BuiltCriteria built = BuildUnitCriteria(query.units, units.Fields());
  if (!built.refused.empty()) {
    result.refused = built.refused;
    return result;
  }
  RestoreUnits2 restore{state};

  // One pass over the units of the clause; each program is looked for in the text as the
  // installed-software window's query does (an entry of the name alone followed by another, the
  // display name of an entry, or the last entry), letters without regard to case.
  std::unique_ptr<jet::Recordset> rs;
  result.status = state.DB->OpenRecordset(
      "SELECT ID, Datamaskinnavn, UnitType, SystemStatus, ActiveState, RegSoftware FROM Tabell1 "
      "WHERE " +
          built.where,
      &rs, jet::kOpenDynaset);
  if (!result.status.ok()) return result;
  state.rsUnits2 = std::move(rs);
  std::vector<std::string> names;
  // The leading ";" ties a match to the start of an entry, so the first entry of RegSoftware needs
  // one too. Both sides are upper-cased, as the search itself compares exactly.
  for (const std::string& p : query.programs) names.push_back(";" + jet::UpperText(p));
  const auto has = [](const std::string& text, const std::string& name) {
    // A hit counts only when the name ends there, otherwise the search goes on. In
    // ";EDITOR|1;EDIT|2", ";EDIT" is first met before an "O" and passed over, then met at 9 before
    // "|" and accepted.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
      const std::size_t end = at + name.size();
      if (end == text.size() || text[end] == ';' || text[end] == '|') return true;
    }
    return false;
  };
  jet::Recordset& unit = *state.rsUnits2;
  for (; !unit.Eof(); result.status = unit.MoveNext()) {
    // A failed move returns the rows found so far together with the error.
    if (!result.status.ok()) return result;
    // Without programs there is nothing to mark: the result has no rows, but an error in opening
    // the clause has already been reported.
    if (names.empty()) break;
    const jet::Value type = db::FieldValue(&unit, "UnitType");
    if (!UnitTypeSelected(query.units, type)) continue;
    const std::string text = jet::UpperText(db::FieldValue(&unit, "RegSoftware").ToText());
    SoftwareRow row;
    // One mark for each program, in the order of query.programs: a unit with only the second of
    // three gets "", "X", "". A unit without a mark gives no row.
    row.marks.assign(names.size(), "");
    bool any = false;
    for (std::size_t p = 0; p < names.size(); ++p)
      if (has(text, names[p])) row.marks[p] = "X", any = true;
    if (!any) continue;
    // An empty or unreadable state counts as 0, as the unit tree shows it.
    double active = 0;
    if (!db::FieldValue(&unit, "ActiveState").ToDouble(&active)) active = 0;
    row.key = db::FieldValue(&unit, "ID").ToText() + "@dbID";
    row.text = db::FieldValue(&unit, "Datamaskinnavn").ToText();
    row.icon = units::UnitTypeImageKey(type.ToText(), db::FieldValue(&unit, "SystemStatus"),
                                       static_cast<long>(active));
    result.rows.push_back(std::move(row));
  }
  return result;
}

int ProgramColumnWidth(int listWidth, int columnCount) {
  // Keeps the division below from a zero count. Otherwise the columns share the width but never go
  // under 1500: 9000 over 4 columns gives 2250, over 8 it would give 1125 and so becomes 1500.
  if (columnCount <= 0) return 1500;
  const int w = listWidth / columnCount;
  return w > 1500 ? w : 1500;
}

std::string RunErrorText(const SoftwareResult& result) {
  // Tested first, because a refused condition leaves status at the success of the table lookup.
  if (!result.refused.empty()) {
    const jet::Status s = jet::Status::Error(jet::kSyntaxInWhere);
    return std::to_string(s.Number()) + ": " + s.Description() + " (" + result.refused + ")";
  }
  return std::to_string(result.status.Number()) + ": " + result.status.Description();
}

const std::vector<int>& AttributeCaptionIds() {
  // The unit fields of the string tables that stand for a units-table column.
  static const std::vector<int> kIds = {
      201, 202, 204, 206, 208, 209, 210, 211, 212, 213, 214, 215, 216, 218, 220, 222, 224,
      226, 228, 230, 231, 232, 233, 234, 235, 236, 238, 240, 242, 243, 244, 245, 246, 247,
      248, 250, 251, 252, 254, 256, 258, 259, 260, 261, 262, 263, 264, 276, 278, 280, 200};
  return kIds;
}

std::vector<std::string> AttributeColumnNames() {
  std::vector<std::string> names = {"RegSoftware", "UserInfo", "Shares"};
  // Adds UserValue1 to UserValue10, which makes 13 names with the three above.
  for (int i = 1; i <= 10; ++i) names.push_back("UserValue" + std::to_string(i));
  return names;
}

std::string ConditionFromKey(const std::string& key) {
  // Cuts at the last '@', so one inside the condition survives: "a@b@7" gives "a@b". A key without
  // '@' comes back whole.
  const std::size_t at = key.rfind('@');
  return at == std::string::npos ? key : key.substr(0, at);
}

std::optional<std::string> SaveSoftwareReport(db::DbState& state, const std::string& parameters,
                                              SaveReportEnv& env) {
  jet::Recordset* rs = state.rsReports.get();
  const auto fail = [&](const jet::Status& s) -> std::optional<std::string> {
    if (env.prompt != nullptr)
      env.prompt->MsgBox(std::to_string(s.Number()) + ": " + s.Description(), ui::kVbCritical,
                         strings::LoadResString("manager", 1704));
    // Drops the half-made edit or new record, so the shared recordset is not left in the middle of
    // a change.
    if (rs != nullptr) (void)rs->CancelUpdate();  // the failed step's error is the one reported
    return std::nullopt;
  };
  for (;;) {
    const std::string name = env.askName ? env.askName() : std::string();
    if (name.empty()) return std::nullopt;
    // Tested only after a name was given, so a user who cancels the name sees no error.
    if (rs == nullptr) return fail(jet::Status::Error(jet::kObjectInvalid));
    // A lookup that fails counts as not found: it never overwrites another report.
    const bool found =
        rs->FindFirst("[DisplayName] = " + jet::QuoteLiteral(name)).ok() && !rs->NoMatch();
    std::string guid;
    jet::Status s;
    if (found) {
      // With no prompt to ask, the answer is cancel, and an existing report is not overwritten.
      const int answer = env.prompt == nullptr
                             ? ui::kVbCancel
                             : env.prompt->MsgBox(
                                   "Det finnes en rapport med samme navn fra f\xC3\xB8r. Skal "
                                   "denne overskrives?",
                                   ui::kVbQuestion | ui::kVbYesNoCancel, "");
      // No goes back to ask for another name; nothing has been changed yet, as Edit comes later.
      if (answer == ui::kVbNo) continue;
      if (answer != ui::kVbYes) return std::nullopt;
      // An overwritten report keeps its rGUID, and that is the one returned.
      guid = db::FieldValue(rs, "rGUID").ToText();
      s = rs->Edit();
    } else {
      guid = env.newGuid ? env.newGuid() : db::NewGUID();
      s = rs->AddNew();
      if (s.ok()) s = rs->SetValue("rGUID", jet::Value(guid));
    }
    // Each step runs only if those before it succeeded, so s holds the first error when fail
    // reports it.
    if (s.ok()) s = rs->SetValue("DisplayName", jet::Value(name));
    if (s.ok()) s = rs->SetValue("Parameters", jet::Value(parameters));
    if (s.ok()) s = rs->SetValue("ReportType", jet::Value(std::string("Software")));
    if (s.ok()) s = rs->Update();
    if (!s.ok()) return fail(s);
    // Only a new report gets a node, and only after Update has stored it.
    if (!found && env.addNode) env.addNode(guid, name);
    return guid;
  }
}

}  // namespace reports
