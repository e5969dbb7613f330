// The database layer beside plain prepared SQLite statements doing the same work on a units
// table of 20 000 rows: opening a dynaset (the keys of all rows and the first row), 1 000
// finds by MAC address (the row found is read), 10 000 added rows (also in one transaction of
// the layer), a scan reading every field of every row, and a copy of the table by
// INSERT INTO ... SELECT.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/JetChecks.h"
#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"

namespace {

// Measures pairs of cases, one through the jet classes and one through raw SQLite calls, on one
// shared database file. Db builds and fills that file at its first use, and LayerOpen and
// PlainOpen both go through it, so any case can run first or alone. The add cases leave their rows
// in the table, which ties the cases together: the opens, finds and scans are registered ahead of
// them, each add case takes its own range of MAC numbers, and the scans limit ID to the rows of
// the fixture.
constexpr int kUnits = 20000;

// The fixture's insert fills nine of these 39 columns; the other 30 keep their default, yet a scan
// still has to read them in each row.
const char* kBaseColumns[] = {
    "User",          "MAC",        "IPHost",      "IPAdr",       "CPU",          "MEM",
    "Disk",          "OS",         "Pixel",       "Datoversjon", "CDROM",        "Lydkort",
    "Nettverkskort", "Display",    "BiosVer",     "BiosDato",    "RollOutImage", "Datamaskinnavn",
    "Tastatur",      "Mus",        "VGAChip",     "VGAMem",      "HDC",          "HardDisk",
    "BackupEnhet",   "MaskinType", "Serienummer", "Ports",       "Monitor",      "USB",
    "ISDN",          "NTService",  "Modem",       "PCMCIA",      "Infrared",     "System",
    "Printer",       "IPMask",     "FulltNavn"};

// Spreads i over the last three bytes, so numbers below 2^24 give distinct addresses: 20000 is
// 0x4E20 and becomes 00:0C:29:00:4E:20.
std::string Mac(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "00:0C:29:%02X:%02X:%02X", (i >> 16) & 255, (i >> 8) & 255,
                i & 255);
  return buf;
}

// One database for the whole run, filled with plain SQLite.
struct Fixture {
  std::filesystem::path dir;
  std::string path;
  Fixture() {
    // The process id keeps two runs at the same time out of each other's folder, which the
    // destructor removes whole.
    dir = std::filesystem::temp_directory_path() / ("bench_jet_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    path = (dir / "Lumitax.mdb").string();
    // The layer creates the table, so that the file has the form the layer itself gives it; the
    // database is closed again before SQLite opens the same file to fill it.
    jet::Workspace ws;
    std::unique_ptr<jet::Database> db;
    if (!ws.CreateDatabase(path, &db).ok()) std::abort();
    jet::TableDef td = db->CreateTableDef("Tabell1");
    for (const char* c : kBaseColumns) {
      jet::Field f(c, jet::kText, 255);
      f.SetAllowZeroLength(true);
      benchjet::Must(td.AppendField(f));
    }
    for (int i = 1; i <= 10; ++i)
      benchjet::Must(td.AppendField(jet::Field("UserValue" + std::to_string(i), jet::kText)));
    for (const char* c : {"SNMPStat", "UpdateStat", "UnitType", "Shares", "uGUID", "gGUID"}) {
      benchjet::Must(td.AppendField(jet::Field(c, jet::kText)));
    }
    for (const char* c : {"Software", "RegSoftware", "SMBios"})
      benchjet::Must(td.AppendField(jet::Field(c, jet::kMemo)));
    // The insert below names no ID, so the rows get their numbers from the engine. The scans rely
    // on these being 1 to 20000.
    jet::Field id("ID", jet::kLong);
    id.SetAttributes(jet::kFixedField | jet::kAutoIncrField);
    benchjet::Must(td.AppendField(id));
    jet::Field status("SystemStatus", jet::kLong);
    status.SetDefaultValue("0");
    benchjet::Must(td.AppendField(status));
    if (!db->AppendTableDef(td).ok()) std::abort();
    benchjet::Must(db->Close());

    sqlite3* h = nullptr;
    sqlite3_open(path.c_str(), &h);
    // One transaction around all the inserts; without it each row would be a commit of its own and
    // the set-up would take far longer.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(
        h,
        "INSERT INTO Tabell1 (\"User\", MAC, IPAdr, CPU, MEM, OS, Datoversjon, "
        "Datamaskinnavn, Serienummer, UnitType, uGUID, RegSoftware, SystemStatus) "
        "VALUES (?1, ?2, ?3, 'Intel(R) Core(TM)2 CPU 6600 @ 2.40GHz', '2048 MB', "
        "'Microsoft Windows XP Professional', '12/31/2008', ?4, ?5, 'PC', ?6, ?7, 1)",
        -1, &s, nullptr);
    for (int i = 0; i < kUnits; ++i) {
      const std::string
          user = "user" + std::to_string(i),
          mac = Mac(i), ip = "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250),
          name = "PC-" + std::to_string(i), serial = "SN" + std::to_string(i * 7),
          guid = "{" + std::to_string(100000000 + i) + "-0000-0000-0000-000000000000}",
          soft = ";Office|11.0|C:\\Program Files|Vendor||;Reader|9.0|C:\\Reader|Vendor||";
      // The order must follow the numbered parameters of the statement: v[0] is bound to ?1 and
      // v[6] to ?7.
      const std::string* v[] = {&user, &mac, &ip, &name, &serial, &guid, &soft};
      // SQLITE_TRANSIENT makes SQLite copy the text, since these strings end with the round.
      for (int k = 0; k < 7; ++k) sqlite3_bind_text(s, k + 1, v[k]->c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(s);
      // A statement that has been stepped must be reset before it takes new bindings.
      sqlite3_reset(s);
    }
    // Finalized ahead of sqlite3_close, which refuses to close a connection that still has
    // statements.
    sqlite3_finalize(s);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

// The static is built at the first call and destroyed at normal exit. The cases open their
// database ahead of their timing loop, so the filling is not measured in whichever runs first.
Fixture& Db() {
  static Fixture f;
  return f;
}

// Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database. The
// caller closes the handle.
sqlite3* PlainOpen() {
  sqlite3* h = nullptr;
  sqlite3_open_v2(Db().path.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
  return h;
}

// The workspace ends with this function while the database lives on in the caller, so a case that
// needs transactions has to keep a workspace of its own.
std::unique_ptr<jet::Database> LayerOpen() {
  jet::Workspace ws;
  std::unique_ptr<jet::Database> db;
  if (!ws.OpenDatabase(Db().path, &db).ok()) std::abort();
  return db;
}

// Reads every column of the statement's row as the program would keep it.
void ReadRow(sqlite3_stmt* s, std::vector<std::string>* texts, std::vector<long long>* numbers) {
  // Both vectors are indexed by column and never grown here, so they must hold at least n entries.
  // The callers pass 80, and the fixture appends 60 fields: 39 + 10 + 6 + 3 + 2.
  const int n = sqlite3_column_count(s);
  for (int i = 0; i < n; ++i) {
    // Integers go to numbers and a null empties the text; other types are read as text. The
    // strings are reused from row to row, so their storage is mostly allocated only once.
    switch (sqlite3_column_type(s, i)) {
      case SQLITE_INTEGER:
        (*numbers)[i] = sqlite3_column_int64(s, i);
        break;
      case SQLITE_NULL:
        (*texts)[i].clear();
        break;
      default:
        (*texts)[i].assign(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                           sqlite3_column_bytes(s, i));
    }
  }
}

void BM_OpenDynaset_Layer(benchmark::State& state) {
  auto db = LayerOpen();
  for (auto _ : state) {
    // Declared inside the loop, so each iteration pays for opening the recordset and for
    // destroying it.
    std::unique_ptr<jet::Recordset> rs;
    if (!db->OpenRecordset("SELECT * FROM Tabell1", &rs).ok()) state.SkipWithError("open");
    benchmark::DoNotOptimize(rs->RecordCount());
  }
}

void BM_OpenDynaset_Plain(benchmark::State& state) {
  sqlite3* h = PlainOpen();
  std::vector<std::string> texts(80);
  std::vector<long long> numbers(80);
  for (auto _ : state) {
    sqlite3_stmt* keys = nullptr;
    // Both statements are prepared inside the loop, as the layer is also handed its SQL text anew
    // for each open.
    sqlite3_prepare_v2(h, "SELECT rowid FROM Tabell1 ORDER BY rowid", -1, &keys, nullptr);
    std::vector<long long> k;
    while (sqlite3_step(keys) == SQLITE_ROW) k.push_back(sqlite3_column_int64(keys, 0));
    sqlite3_finalize(keys);
    sqlite3_stmt* first = nullptr;
    sqlite3_prepare_v2(h, "SELECT * FROM Tabell1 WHERE rowid = ?1", -1, &first, nullptr);
    // k[0] exists because the fixture has put 20000 rows into the table.
    sqlite3_bind_int64(first, 1, k[0]);
    if (sqlite3_step(first) == SQLITE_ROW) ReadRow(first, &texts, &numbers);
    sqlite3_finalize(first);
    benchmark::DoNotOptimize(k.size());
  }
  sqlite3_close(h);
}

void BM_FindFirst1000_Layer(benchmark::State& state) {
  auto db = LayerOpen();
  std::unique_ptr<jet::Recordset> rs;
  benchjet::Check(state, db->OpenRecordset("SELECT * FROM Tabell1", &rs));
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      // 7919 shares no factor with 20000, so the 1000 finds hit 1000 different rows in jumps
      // across the table: 0, 7919, 15838, 3757 and so on. The largest product, 999 * 7919, fits an
      // int.
      const std::string mac = Mac((i * 7919) % kUnits);
      benchjet::Check(state, rs->FindFirst("[MAC] = '" + mac + "'"));
      // A find that matches nothing is reported apart from a failed call, so both are checked.
      if (rs->NoMatch()) state.SkipWithError("no match");
    }
  }
}

void BM_FindFirst1000_Plain(benchmark::State& state) {
  sqlite3* h = PlainOpen();
  sqlite3_stmt* find = nullptr;
  // Ordering by rowid with LIMIT 1 yields the first match in key order, whatever the case of the
  // letters.
  sqlite3_prepare_v2(
      h, "SELECT rowid FROM Tabell1 WHERE MAC = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1", -1,
      &find, nullptr);
  sqlite3_stmt* row = nullptr;
  sqlite3_prepare_v2(h, "SELECT * FROM Tabell1 WHERE rowid = ?1", -1, &row, nullptr);
  std::vector<std::string> texts(80);
  std::vector<long long> numbers(80);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const std::string mac = Mac((i * 7919) % kUnits);
      sqlite3_bind_text(find, 1, mac.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(find) != SQLITE_ROW) state.SkipWithError("no match");
      // The rowid has to be taken before find is reset, since a reset statement no longer has a
      // current row.
      sqlite3_bind_int64(row, 1, sqlite3_column_int64(find, 0));
      sqlite3_reset(find);
      if (sqlite3_step(row) == SQLITE_ROW) ReadRow(row, &texts, &numbers);
      sqlite3_reset(row);
    }
  }
  sqlite3_finalize(find);
  sqlite3_finalize(row);
  sqlite3_close(h);
}

// 10 000 rows; JET_BENCH_ADDS gives another count for quick runs.
const int kAdds = [] {
  // atoi gives 0 for text that is not a number, so an unset, unreadable, zero or negative value
  // leaves the 10000.
  const char* e = std::getenv("JET_BENCH_ADDS");
  return e != nullptr && std::atoi(e) > 0 ? std::atoi(e) : 10000;
}();

void BM_AddNew10000_Layer(benchmark::State& state) {
  auto db = LayerOpen();
  std::unique_ptr<jet::Recordset> rs;
  benchjet::Check(state, db->OpenRecordset("SELECT * FROM Tabell1", &rs));
  for (auto _ : state) {
    for (int i = 0; i < kAdds; ++i) {
      benchjet::Check(state, rs->AddNew());
      // The add cases start at 20000, 40000 and 60000, clear of the fixture's 0 to 19999. The
      // ranges stay apart as long as kAdds is at most 20000.
      benchjet::Check(state, rs->SetValue("MAC", Mac(kUnits + i)));
      benchjet::Check(state, rs->SetValue("Datamaskinnavn", "NEW-" + std::to_string(i)));
      benchjet::Check(state, rs->SetValue("IPAdr", "10.1.0.1"));
      benchjet::Check(state, rs->SetValue("UnitType", "PC"));
      benchjet::Check(state, rs->SetValue("UpdateStat", "NEW"));
      benchjet::Check(state, rs->SetValue("SystemStatus", 1));
      if (!rs->Update().ok()) state.SkipWithError("update");
    }
  }
}

// The same rows in one transaction of the workspace: one commit instead of one per row.
void BM_AddNew10000_LayerOneTransaction(benchmark::State& state) {
  // Not LayerOpen: the transaction is begun and committed on this workspace, so it has to stay
  // alive beside the database.
  jet::Workspace ws;
  std::unique_ptr<jet::Database> db;
  if (!ws.OpenDatabase(Db().path, &db).ok()) std::abort();
  std::unique_ptr<jet::Recordset> rs;
  benchjet::Check(state, db->OpenRecordset("SELECT * FROM Tabell1", &rs));
  for (auto _ : state) {
    if (!ws.BeginTrans().ok()) state.SkipWithError("begin");
    for (int i = 0; i < kAdds; ++i) {
      benchjet::Check(state, rs->AddNew());
      benchjet::Check(state, rs->SetValue("MAC", Mac(3 * kUnits + i)));
      benchjet::Check(state, rs->SetValue("Datamaskinnavn", "NEW-" + std::to_string(i)));
      benchjet::Check(state, rs->SetValue("IPAdr", "10.1.0.1"));
      benchjet::Check(state, rs->SetValue("UnitType", "PC"));
      benchjet::Check(state, rs->SetValue("UpdateStat", "NEW"));
      benchjet::Check(state, rs->SetValue("SystemStatus", 1));
      if (!rs->Update().ok()) state.SkipWithError("update");
    }
    if (!ws.CommitTrans().ok()) state.SkipWithError("commit");
  }
}

// Every unit copied into a new table in one statement, as a column's retype copies them.
void BM_CopyTableInsertSelect_Layer(benchmark::State& state) {
  auto db = LayerOpen();
  for (auto _ : state) {
    // Dropping the old copy and creating the empty table stay out of the timing, which covers the
    // INSERT alone.
    state.PauseTiming();
    (void)db->DeleteTableDef("Copy");  // the copy of the last run, none at the first
    jet::TableDef td = db->CreateTableDef("Copy");
    jet::TableDef units;
    benchjet::Check(state, db->GetTableDef("Tabell1", &units));
    std::string columns;
    for (const jet::Field& f : units.Fields()) {
      benchjet::Check(state, td.AppendField(f));
      // Two fields A and B give "[A], [B]". The same list serves both sides of the statement, so
      // each value lands in the column of its own name.
      columns += (columns.empty() ? "[" : ", [") + f.Name() + "]";
    }
    if (!db->AppendTableDef(td).ok()) state.SkipWithError("table");
    state.ResumeTiming();
    long n = 0;
    if (!db->Execute("INSERT INTO Copy (" + columns + ") SELECT " + columns + " FROM Tabell1", &n)
             .ok()) {
      state.SkipWithError("copy");
    }
    benchmark::DoNotOptimize(n);
  }
}

void BM_AddNew10000_Plain(benchmark::State& state) {
  sqlite3* h = PlainOpen();
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(h,
                     "INSERT INTO Tabell1 (MAC, Datamaskinnavn, IPAdr, UnitType, UpdateStat, "
                     "SystemStatus) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                     -1, &ins, nullptr);
  // No BEGIN here: SQLite commits each step by itself, which matches the layer's case without a
  // transaction.
  for (auto _ : state) {
    for (int i = 0; i < kAdds; ++i) {
      const std::string mac = Mac(2 * kUnits + i), name = "NEW-" + std::to_string(i);
      sqlite3_bind_text(ins, 1, mac.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      // SQLITE_STATIC spares the copy, as a literal outlives the statement; mac and name end with
      // the round and need SQLITE_TRANSIENT.
      sqlite3_bind_text(ins, 3, "10.1.0.1", -1, SQLITE_STATIC);
      sqlite3_bind_text(ins, 4, "PC", -1, SQLITE_STATIC);
      sqlite3_bind_text(ins, 5, "NEW", -1, SQLITE_STATIC);
      sqlite3_bind_int(ins, 6, 1);
      if (sqlite3_step(ins) != SQLITE_DONE) state.SkipWithError("insert");
      sqlite3_reset(ins);
    }
  }
  sqlite3_finalize(ins);
  sqlite3_close(h);
}

void BM_ScanAllFields_Layer(benchmark::State& state) {
  auto db = LayerOpen();
  std::unique_ptr<jet::Recordset> rs;
  // The limit on ID keeps the count at 20000 even if an add case has run before, for instance
  // under another order of the cases.
  benchjet::Check(state, db->OpenRecordset("SELECT * FROM Tabell1 Where ID <= 20000", &rs));
  const int n = rs->FieldCount();
  jet::Value v;
  for (auto _ : state) {
    long rows = 0;
    // The callback reads through rs, which stands on the current row during the walk; v is reused
    // for all the fields.
    benchjet::Check(state, jet::WalkAll(*rs, [&] {
                      for (int i = 0; i < n; ++i) benchjet::Check(state, rs->GetValue(i, &v));
                      ++rows;
                    }));
    // A wrong count marks the case as failed, so that no time is reported for a different amount
    // of work.
    if (rows != kUnits) state.SkipWithError("rows");
  }
}

void BM_ScanAllFields_Plain(benchmark::State& state) {
  sqlite3* h = PlainOpen();
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(h, "SELECT * FROM Tabell1 WHERE ID <= 20000 ORDER BY rowid", -1, &s, nullptr);
  std::vector<std::string> texts(80);
  std::vector<long long> numbers(80);
  for (auto _ : state) {
    long rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      ReadRow(s, &texts, &numbers);
      ++rows;
    }
    // Rewinds the statement so the next iteration steps from the first row again without preparing
    // it anew.
    sqlite3_reset(s);
    if (rows != kUnits) state.SkipWithError("rows");
  }
  sqlite3_finalize(s);
  sqlite3_close(h);
}

BENCHMARK(BM_OpenDynaset_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDynaset_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFirst1000_Layer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindFirst1000_Plain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanAllFields_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanAllFields_Plain)->Unit(benchmark::kMillisecond);
// One fixed iteration, because each pass leaves kAdds rows behind and a second would add the same
// MAC addresses again. Left to itself, the library would choose the number of passes by their
// duration.
BENCHMARK(BM_AddNew10000_Layer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddNew10000_Plain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddNew10000_LayerOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(1);
// Registered after the adds, so in a full run it copies their rows as well: 20000 + 3 * 10000 =
// 50000 with the default count.
BENCHMARK(BM_CopyTableInsertSelect_Layer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
