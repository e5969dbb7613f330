// An ImportRules table of any rows matched against any unit, as the import does it: while the
// unit row is being added (a new unit) and once it is stored. The input's first line is the
// unit, "column=value" parts split by tabs; each further line a rule: order, only-new flag,
// rule text and group, split by tabs. The group found is one of the rules' groups or "".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/rules/ImportRules.h"
#include "fuzz/FuzzSupport.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Value.h"
#include "platform/jet/Workspace.h"

namespace {

struct World {
  jet::Workspace ws;
  std::unique_ptr<jet::Database> db;
};

World& TheWorld() {
  static World w;
  return w;
}

std::vector<std::string_view> Split(std::string_view s, char c) {
  std::vector<std::string_view> out;
  for (std::size_t at = 0;;) {
    const std::size_t end = s.find(c, at);
    out.push_back(s.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return out;
    at = end + 1;
  }
}

// A number of the text, or 0 (what a user could type into the rule editor).
std::int32_t Number(std::string_view s) {
  std::int32_t n = 0;
  for (char c : s.substr(0, 9))
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  return !s.empty() && s[0] == '-' ? -n : n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string path = (fuzzsupport::WorkDir("fuzz-rules") / "Lumitax.mdb").string();
  fuzzsupport::WriteSchemaDatabase(path);
  if (!TheWorld().ws.OpenDatabase(path, &TheWorld().db).ok()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  jet::Database& db = *TheWorld().db;
  const std::vector<std::string_view> lines =
      Split(std::string_view(reinterpret_cast<const char*>(data), size), '\n');
  if (!db.Execute("DELETE FROM ImportRules").ok() || !db.Execute("DELETE FROM Tabell1").ok())
    __builtin_trap();
  std::set<std::string> groups{""};
  {
    std::unique_ptr<jet::Recordset> rs;
    if (!db.OpenRecordset("SELECT * FROM ImportRules", &rs).ok()) __builtin_trap();
    for (std::size_t i = 1; i < lines.size() && i < 64; ++i) {
      const std::vector<std::string_view> f = Split(lines[i], '\t');
      if (!rs->AddNew().ok()) __builtin_trap();
      (void)rs->SetValue("Order", jet::Value::Long(Number(f[0])));
      if (f.size() > 1) (void)rs->SetValue("OnlyNewUnits", jet::Value::Long(Number(f[1])));
      if (f.size() > 2) (void)rs->SetValue("Rule", jet::Value::Text(std::string(f[2])));
      if (f.size() > 3 && rs->SetValue("gGUID", jet::Value::Text(std::string(f[3]))).ok()) {
        jet::Value stored;
        (void)rs->GetValue("gGUID", &stored);
        groups.insert(stored.ToText());
      }
      if (!rs->Update().ok()) (void)rs->CancelUpdate();
    }
  }
  std::unique_ptr<jet::Recordset> units;
  if (!db.OpenRecordset("SELECT * FROM Tabell1", &units, jet::kOpenDynaset).ok()) __builtin_trap();
  if (!units->AddNew().ok()) __builtin_trap();
  (void)units->SetValue("uGUID", jet::Value::Text("{U-1}"));
  for (std::string_view part : Split(lines[0], '\t')) {
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) continue;
    (void)units->SetValue(part.substr(0, eq), jet::Value::Text(std::string(part.substr(eq + 1))));
  }
  std::shared_ptr<jet::Recordset> rules;
  const std::string whileAdded = rules::ApplyImportRules(db, rules, *units, true);
  if (!groups.contains(whileAdded)) __builtin_trap();
  if (units->Update().ok()) {
    if (!units->MoveFirst().ok()) __builtin_trap();
    const std::string stored = rules::ApplyImportRules(db, rules, *units, false);
    if (!groups.contains(stored)) __builtin_trap();
  } else {
    (void)units->CancelUpdate();
  }
  return 0;
}
