// A DAT record (and its SOI companion) through the whole import as the import server runs it:
// the reader, the search for the unit, the import rules, the writes of the unit, its messages
// and software, in a batch of its own, into a fresh database each time. Afterwards the file
// passes the engine's integrity check, holds at most one unit more, and the DAT file is gone
// exactly when it was imported or had nothing to match on.
// The input is the DAT record, or the DAT record and the SOI record split at "\n--SOI--\n".
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "common/dat/DatFile.h"
#include "common/import/UnitImport.h"
#include "common/import/UnitIndex.h"
#include "common/rules/ImportRules.h"
#include "fuzz/FuzzSupport.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace {

namespace fs = std::filesystem;

struct World {
  fs::path dir;
  std::string base;
};

World& TheWorld() {
  static World w;
  return w;
}

// Runs SQL on the file outside the layer; the first column of the first row, or "" .
std::string Query(const fs::path& file, const char* sql) {
  sqlite3* h = nullptr;
  std::string out;
  if (sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
        sqlite3_column_text(s, 0) != nullptr)
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close(h);
  return out;
}

// Units the record may be matched with (by name, serial number or MAC) and rules that put new
// and old units in groups.
constexpr const char* kFill =
    "INSERT INTO Tabell1 (uGUID, Datamaskinnavn, MAC, UnitType, SystemStatus, ActiveState) "
    "VALUES ('{U-1}', 'PC001', '00:11:22:33:44:55', 'PC', 1, 1), "
    "('{U-2}', 'SERVER', '', 'Server', 1, 1), ('{U-3}', '', '00-0C-29-AA-BB-CC', 'PC', 1, 1); "
    "INSERT INTO Groups (gGUID, Name) VALUES ('{G-1}', 'lab'), ('{G-2}', 'servers'); "
    "INSERT INTO ImportRules (rGUID, gGUID, Name, Rule, OnlyNewUnits, [Order]) VALUES "
    "('{R-1}', '{G-2}', 'servers', '1709' || char(164) || 'OS' || char(164) || 'server', 0, 1), "
    "('{R-2}', '{G-1}', 'lab', '1707' || char(164) || 'Datamaskinnavn' || char(164) || 'pc', 1, "
    "2);";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  World& w = TheWorld();
  w.dir = fuzzsupport::WorkDir("fuzz-datimport");
  const fs::path basePath = w.dir / "base.mdb";
  fuzzsupport::WriteSchemaDatabase(basePath);
  sqlite3* h = nullptr;
  char* message = nullptr;
  if (sqlite3_open(basePath.c_str(), &h) != SQLITE_OK ||
      sqlite3_exec(h, kFill, nullptr, nullptr, &message) != SQLITE_OK) {
    std::fprintf(stderr, "cannot fill the database: %s\n", message ? message : "");
    std::abort();
  }
  sqlite3_close(h);
  w.base = fuzzsupport::ReadAll(basePath);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = TheWorld();
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = all.find("\n--SOI--\n");
  const fs::path db = w.dir / "Lumitax.mdb";
  const fs::path datPath = w.dir / "00000001.DAT";
  const fs::path soiPath = w.dir / "00000001.SOI";
  fuzzsupport::RemoveDatabase(db);
  fs::remove(soiPath);
  fuzzsupport::WriteAll(db, w.base);
  // The agent writes whole records: the rest of the record is zero.
  std::string dat(all.substr(0, cut));
  if (dat.size() < dat::kDatRecordLength) dat.resize(dat::kDatRecordLength, '\0');
  fuzzsupport::WriteAll(datPath, dat);
  if (cut != std::string_view::npos) fuzzsupport::WriteAll(soiPath, all.substr(cut + 9));
  const long unitsBefore = std::atol(Query(db, "SELECT count(*) FROM Tabell1").c_str());

  import::ImportResult result;
  {
    jet::Workspace ws("", "admin", "");
    std::unique_ptr<jet::Database> database;
    if (!ws.OpenDatabase(db.string(), &database).ok()) __builtin_trap();
    std::unique_ptr<jet::Recordset> units, messages;
    if (!database->OpenRecordset("SELECT * FROM Tabell1", &units, jet::kOpenDynaset).ok() ||
        !database->OpenRecordset("SELECT * FROM Messages", &messages, jet::kOpenDynaset).ok())
      __builtin_trap();
    import::UnitIndex index;
    const std::int64_t version = database->ChangeCounter();
    if (!index.Build(*units).ok()) __builtin_trap();
    index.SetVersion(version);
    std::shared_ptr<jet::Recordset> rules;
    import::ImportHooks hooks;
    hooks.soiRecordLength = dat::kSoiRecordLengthServer;
    hooks.decryptSerial = true;
    hooks.progress = [](const std::string&) {};
    hooks.failure = [](int, const std::string&) {};
    hooks.vendorOf = [](const std::string& mac) { return mac.empty() ? "" : "Vendor"; };
    hooks.applyRules = [&](const jet::Recordset& u, bool newUnit) {
      return rules::ApplyImportRules(*database, rules, u, newUnit);
    };
    hooks.database = database.get();
    bool told = false;
    {
      import::ImportBatch batch(*units, *messages, &index, hooks,
                                [&](const import::ImportResult& r) {
                                  if (told) __builtin_trap();  // one outcome per file
      told = true;
      result = r;
    });
    batch.Add(datPath);
    batch.Finish();
  }
  if (!told) __builtin_trap();
  rules.reset();
  units.reset();
  messages.reset();
  (void)database->Close();
}
const std::string check = Query(db, "PRAGMA integrity_check");
if (check != "ok") {
  std::fprintf(stderr, "integrity check: %s\n", check.c_str());
  __builtin_trap();
}
const long unitsAfter = std::atol(Query(db, "SELECT count(*) FROM Tabell1").c_str());
if (unitsAfter < unitsBefore || unitsAfter > unitsBefore + 1) __builtin_trap();
if (result.outcome == import::ImportOutcome::kKept && unitsAfter != unitsBefore) __builtin_trap();
const bool gone = !fs::exists(datPath);
if (gone != (result.outcome != import::ImportOutcome::kKept)) __builtin_trap();
return 0;
}
