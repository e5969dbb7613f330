#include "manager/reports/SoftwareQuery.h"

#include <memory>
#include <unordered_map>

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
#include "platform/jet/Workspace.h"

namespace reports {
namespace {

constexpr const char* kWholeUnits = "SELECT * FROM Tabell1";

// Whatever happens in a scope, rsUnits2 ends on the whole units table.
struct RestoreUnits2 {
  db::DbState& state;
  ~RestoreUnits2() {
    std::unique_ptr<jet::Recordset> rs;
    if (state.DB && state.DB->OpenRecordset(kWholeUnits, &rs, jet::kOpenDynaset).ok())
      state.rsUnits2 = std::move(rs);
  }
};

// The program's test on RegSoftware, the one the installed-software window uses.
std::string ProgramCondition(const std::string& program) {
  static const std::string prefix = "Select * From Tabell1 Where ";
  const std::string sql = software::HentDataSql(program, "");
  return sql.substr(prefix.size());
}

}  // namespace

const std::array<OsFamily, 12>& OsFamilies() {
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
    if (!out.status.ok()) break;
    jet::Value os;
    if (!rs->GetValue(0, &os).ok() || os.IsNull()) continue;
    const std::string text = os.ToText();
    for (std::size_t i = 0; i < patterns.size(); ++i)
      if (patterns[i].Matches(text)) ++counts[i];
  }
  for (std::size_t i = 0; i < counts.size(); ++i) {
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
  const BuiltCriteria built = BuildUnitCriteria(query.units, units.Fields());
  if (!built.refused.empty()) {
    result.refused = built.refused;
    return result;
  }
  RestoreUnits2 restore{state};

  // The clause on its own first: a clause the engine refuses ends the run before any program.
  const std::string select =
      "SELECT ID, Datamaskinnavn, UnitType, SystemStatus, ActiveState FROM Tabell1 WHERE ";
  std::unique_ptr<jet::Recordset> rs;
  result.status = state.DB->OpenRecordset(select + built.where, &rs, jet::kOpenDynaset);
  if (!result.status.ok()) return result;
  state.rsUnits2 = std::move(rs);

  std::unordered_map<std::string, std::size_t> rowOf;
  for (std::size_t p = 0; p < query.programs.size(); ++p) {
    result.status = state.DB->OpenRecordset(
        select + built.where + " And " + ProgramCondition(query.programs[p]), &rs,
        jet::kOpenDynaset);
    if (!result.status.ok()) return result;
    state.rsUnits2 = std::move(rs);
    jet::Recordset& unit = *state.rsUnits2;
    for (; !unit.Eof(); result.status = unit.MoveNext()) {
      if (!result.status.ok()) return result;
      const jet::Value type = db::FieldValue(&unit, "UnitType");
      if (!UnitTypeSelected(query.units, type)) continue;
      const std::string key = db::FieldValue(&unit, "ID").ToText() + "@dbID";
      auto [at, added] = rowOf.emplace(key, result.rows.size());
      if (added) {
        // An empty or unreadable state counts as 0, as the unit tree shows it.
        double active = 0;
        if (!db::FieldValue(&unit, "ActiveState").ToDouble(&active)) active = 0;
        SoftwareRow row;
        row.key = key;
        row.text = db::FieldValue(&unit, "Datamaskinnavn").ToText();
        row.icon = units::UnitTypeImageKey(type.ToText(), db::FieldValue(&unit, "SystemStatus"),
                                           static_cast<long>(active));
        row.marks.assign(query.programs.size(), "");
        result.rows.push_back(std::move(row));
      }
      result.rows[at->second].marks[p] = "X";
    }
  }
  return result;
}

int ProgramColumnWidth(int listWidth, int columnCount) {
  if (columnCount <= 0) return 1500;
  const int w = listWidth / columnCount;
  return w > 1500 ? w : 1500;
}

std::string RunErrorText(const SoftwareResult& result) {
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
  for (int i = 1; i <= 10; ++i) names.push_back("UserValue" + std::to_string(i));
  return names;
}

std::string ConditionFromKey(const std::string& key) {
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
    if (rs != nullptr) rs->CancelUpdate();
    return std::nullopt;
  };
  for (;;) {
    const std::string name = env.askName ? env.askName() : std::string();
    if (name.empty()) return std::nullopt;
    if (rs == nullptr) return fail(jet::Status::Error(jet::kObjectInvalid));
    // A lookup that fails counts as not found: it never overwrites another report.
    const bool found =
        rs->FindFirst("[DisplayName] = " + jet::QuoteLiteral(name)).ok() && !rs->NoMatch();
    std::string guid;
    jet::Status s;
    if (found) {
      const int answer = env.prompt == nullptr
                             ? ui::kVbCancel
                             : env.prompt->MsgBox(
                                   "Det finnes en rapport med samme navn fra f\xC3\xB8r. Skal "
                                   "denne overskrives?",
                                   ui::kVbQuestion | ui::kVbYesNoCancel, "");
      if (answer == ui::kVbNo) continue;
      if (answer != ui::kVbYes) return std::nullopt;
      guid = db::FieldValue(rs, "rGUID").ToText();
      s = rs->Edit();
    } else {
      guid = env.newGuid ? env.newGuid() : db::NewGUID();
      s = rs->AddNew();
      if (s.ok()) s = rs->SetValue("rGUID", jet::Value(guid));
    }
    if (s.ok()) s = rs->SetValue("DisplayName", jet::Value(name));
    if (s.ok()) s = rs->SetValue("Parameters", jet::Value(parameters));
    if (s.ok()) s = rs->SetValue("ReportType", jet::Value(std::string("Software")));
    if (s.ok()) s = rs->Update();
    if (!s.ok()) return fail(s);
    if (!found && env.addNode) env.addNode(guid, name);
    return guid;
  }
}

}  // namespace reports
