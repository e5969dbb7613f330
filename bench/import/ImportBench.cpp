// Imports DAT files into a database that already holds many units, as the import server does
// (batches of files in one transaction each, a savepoint a file), beside the sqlite3 shell
// inserting the same rows in one transaction and rm deleting as many such files, written with
// them to the same folder. Reports files per second for each size of the units table, so that
// a time per file that grows with the table shows (ms/file leaves out the opening of the
// database and its index, made once a run), the fraction of the shell's rate, and the
// import's time over the shell's and rm's. That ratio is taken within each run, where the
// import and its peers meet the same disk one right after the other, in turns of which goes
// first; its median over the runs counts, since a shared disk slows one side now and then. With -w
// another process writes a row every 20 ms through its own workspace meanwhile: its longest and
// 95th-percentile waits show how long a batch keeps the others out (and what the import loses by
// letting it in).
//
//   bench_import [-w] [-f files-a-batch] [-t ms-a-batch] [-r repeats] [files] [units ...]
//       defaults: the engine's bounds; 1 run; 5000 files; 2000 and 20000 units. With repeats,
//       each program's best time counts for the rates, the median run for the ratio, and the
//       other writer's longest wait.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/JetChecks.h"
#include "common/dat/DatFile.h"
#include "common/import/UnitImport.h"
#include "common/import/UnitIndex.h"
#include "common/macvendor/GetMac.h"
#include "common/rules/ImportRules.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "resources/schema/SchemaFile.h"
#include "tests/support/OtherWriter.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Mac(int i, int prefix) {
  char b[32];
  std::snprintf(b, sizeof b, "00:0C:%02X:%02X:%02X:%02X", prefix, (i >> 16) & 0xFF, (i >> 8) & 0xFF,
                i & 0xFF);
  return b;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

bool Exec(sqlite3* h, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
    sqlite3_free(err);
    return false;
  }
  return true;
}

dat::UnitRecord Record(int i) {
  dat::UnitRecord r;
  r.PCMAC = dat::Variant(Mac(i, 0xAA));
  r.Datamaskinnavn = dat::Variant("NEWPC" + std::to_string(i));
  r.ipAdr = dat::Variant("10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250));
  r.User = dat::Variant("user" + std::to_string(i));
  r.OS = dat::Variant("Debian GNU/Linux 12");
  r.CPU = dat::Variant("Intel(R) Core(TM) i5");
  r.UnitType = dat::Variant("PC");
  r.Serienummer = dat::Variant("SN" + std::to_string(i));
  r.RegSoftWare = dat::Variant(";bash|5.2|/usr/bin|GNU||;coreutils|9.1|/usr/bin|GNU||");
  r.ErrorMessage = dat::Variant(";12/16/2026|Warning|Disk almost full;");
  r.SystemStatus = 1;
  return r;
}

// The rows the import writes for record i, as one INSERT of the shell.
std::string InsertSql(int i) {
  const dat::UnitRecord r = Record(i);
  return "INSERT INTO \"Tabell1\" (\"User\",\"MAC\",\"IPAdr\",\"Datamaskinnavn\",\"OS\",\"CPU\","
         "\"UnitType\",\"Serienummer\",\"RegSoftware\",\"UpdateStat\",\"DiscoveryStat\","
         "\"SystemStatus\",\"ActiveState\",\"uGUID\") VALUES (" +
         Quote(r.User.text()) + "," + Quote(r.PCMAC.text()) + "," + Quote(r.ipAdr.text()) + "," +
         Quote(r.Datamaskinnavn.text()) + "," + Quote(r.OS.text()) + "," + Quote(r.CPU.text()) +
         ",'PC'," + Quote(r.Serienummer.text()) + "," + Quote(r.RegSoftWare.text()) +
         ",'NEW','0',1,1,'{00000000-0000-0000-0000-" + std::to_string(100000000000 + i) +
         "}');\n"
         "INSERT INTO \"Messages\" (\"Date\",\"Level\",\"Header\",\"Message\",\"uGUID\") VALUES "
         "('12/16/2026','Warning','Disk almost full','Disk almost full','x');\n";
}

bool MakeDatabase(const std::string& schemaFile, const std::string& path, int units) {
  schema::Schema s;
  std::string error;
  if (!schema::LoadSchema(schemaFile, &s, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  if (!schema::WriteDatabase(s, path, schema::WriteOptions()).ok()) return false;
  sqlite3* h = nullptr;
  if (sqlite3_open(path.c_str(), &h) != SQLITE_OK) return false;
  bool ok = Exec(h, "BEGIN");
  for (int i = 0; ok && i < units; ++i) {
    ok = Exec(h,
              "INSERT INTO \"Tabell1\" (\"MAC\",\"Datamaskinnavn\",\"IPAdr\",\"Serienummer\","
              "\"UpdateStat\",\"uGUID\") VALUES (" +
                  Quote(Mac(i, 0xBB)) + ",'OLDPC" + std::to_string(i) + "','10.2.0." +
                  std::to_string(i % 250) + "','S" + std::to_string(i) + "','NEW','{G" +
                  std::to_string(i) + "}')");
  }
  ok = ok && Exec(h, "COMMIT");
  sqlite3_close(h);
  return ok;
}

struct Result {
  double ratio = 0;  // importSeconds over shellSeconds + rmSeconds of the one run
  double importSeconds = 0;
  double openSeconds = 0;  // of importSeconds: the database, its recordsets and the index
  double shellSeconds = 0;
  double rmSeconds = 0;
  int imported = 0;
  int kept = 0;
  double waitMaxMs = 0;
  double waitP95Ms = 0;
  int waits = 0;
  int waitsFailed = 0;
};

// The peers: the shell inserts the same rows into its copy of the database, rm deletes the
// spare files.
bool RunPeers(const stdfs::path& folder, const std::string& shellPath, const stdfs::path& spare,
              Result* out) {
  const auto t1 = Clock::now();
  const std::string cmd = "sqlite3 " + shellPath + " < " + (folder / "insert.sql").string();
  if (std::system(cmd.c_str()) != 0) return false;
  out->shellSeconds = std::chrono::duration<double>(Clock::now() - t1).count();
  const auto t2 = Clock::now();
  if (std::system(("rm -r " + spare.string()).c_str()) != 0) return false;
  out->rmSeconds = std::chrono::duration<double>(Clock::now() - t2).count();
  return true;
}

// One run; peersFirst: the peers take their turn before the import.
bool RunOne(const std::string& schemaFile, const stdfs::path& work, int files, int units,
            const std::string& vendorFolder, const import::BatchBounds& bounds, bool withWriter,
            bool peersFirst, Result* out) {
  const stdfs::path folder = work / ("units" + std::to_string(units));
  stdfs::remove_all(folder);
  stdfs::create_directories(folder);
  const std::string dbPath = (folder / "Lumitax.mdb").string();
  const std::string shellPath = (folder / "Shell.mdb").string();
  if (!MakeDatabase(schemaFile, dbPath, units)) return false;
  stdfs::copy_file(dbPath, shellPath);
  // The share's files and as many spare ones for rm, the same bytes side by side in one
  // folder tree. Written plainly and then put on the disk at once: a file apiece flushed
  // on its own would make the set-up take minutes on a busy disk, and both sets are alike
  // (allocated and clean) when the timing starts.
  std::vector<stdfs::path> dats;
  std::string sql = "BEGIN;\n";
  const stdfs::path spare = folder / "spare";
  stdfs::create_directories(spare);
  for (int i = 0; i < files; ++i) {
    const std::string name = std::to_string(i) + ".DAT";
    std::string bytes;
    if (!dat::EncodeUnitRecord(Record(i), &bytes).ok()) return false;
    for (const stdfs::path& p : {folder / name, spare / name}) {
      std::ofstream f(p, std::ios::binary);
      if (!f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    }
    dats.push_back(folder / name);
    sql += InsertSql(i);
  }
  sql += "COMMIT;\n";
  std::ofstream(folder / "insert.sql") << sql;
  {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || syncfs(fd) != 0) return false;
    close(fd);
  }

  if (peersFirst && !RunPeers(folder, shellPath, spare, out)) return false;

  std::unique_ptr<testsupport::OtherWriter> waiter;
  if (withWriter) {
    waiter = std::make_unique<testsupport::OtherWriter>(dbPath, "Waiter");
    waiter->Begin();
  }
  const auto t0 = Clock::now();
  jet::Workspace ws;
  std::unique_ptr<jet::Database> db;
  if (!ws.OpenDatabase(dbPath, &db).ok()) return false;
  std::unique_ptr<jet::Recordset> u, m;
  if (!db->OpenRecordset("SELECT * FROM Tabell1", &u, jet::kOpenDynaset).ok()) return false;
  if (!db->OpenRecordset("SELECT * FROM Messages", &m, jet::kOpenDynaset).ok()) return false;
  import::UnitIndex index;
  if (!index.Build(*u).ok()) return false;
  std::shared_ptr<jet::Recordset> rules;
  import::ImportHooks hooks;
  hooks.soiRecordLength = dat::kSoiRecordLengthServer;
  hooks.decryptSerial = true;
  hooks.vendorOf = [&](const std::string& mac) {
    return macvendor::LookupMacVendorIn(vendorFolder, mac);
  };
  hooks.applyRules = [&](const jet::Recordset& units, bool isNew) {
    return rules::ApplyImportRules(*db, rules, units, isNew);
  };
  const import::CompanionIndex companions(folder);
  hooks.companionOf = [&](const stdfs::path& p) { return companions.Find(p); };
  hooks.database = db.get();
  out->openSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  auto counted = [&](const import::ImportResult& r) {
    if (r.outcome == import::ImportOutcome::kImported) ++out->imported;
    if (r.outcome == import::ImportOutcome::kKept && ++out->kept == 1) {
      std::fprintf(stderr, "kept %s: %d %s\n", r.file.c_str(), r.number, r.description.c_str());
    }
  };
  {
    import::ImportBatch batch(*u, *m, &index, hooks, counted, bounds);
    for (const stdfs::path& p : dats) batch.Add(p);
  }
  u.reset();
  m.reset();
  rules.reset();
  benchjet::Must(db->Close());
  out->importSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  const testsupport::OtherWriter::Report waits =
      waiter ? waiter->Stop() : testsupport::OtherWriter::Report();
  out->waitMaxMs = waits.maxMs;
  out->waitP95Ms = waits.p95Ms;
  out->waits = waits.writes;
  out->waitsFailed = waits.failed;

  if (!peersFirst && !RunPeers(folder, shellPath, spare, out)) return false;
  out->ratio = out->importSeconds / (out->shellSeconds + out->rmSeconds);
  stdfs::remove_all(folder);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  import::BatchBounds bounds;
  int repeats = 1;
  bool withWriter = false;
  int arg = 1;
  if (arg < argc && std::string(argv[arg]) == "-w") {
    withWriter = true;
    ++arg;
  }
  for (; arg + 1 < argc; arg += 2) {
    const std::string flag = argv[arg];
    if (flag == "-f") {
      bounds.files = static_cast<std::size_t>(std::atoi(argv[arg + 1]));
    } else if (flag == "-t") {
      bounds.time = std::chrono::milliseconds(std::atoi(argv[arg + 1]));
    } else if (flag == "-r") {
      repeats = std::max(1, std::atoi(argv[arg + 1]));
    } else {
      break;
    }
  }
  const int files = arg < argc ? std::atoi(argv[arg++]) : 5000;
  std::vector<int> sizes;
  for (; arg < argc; ++arg) sizes.push_back(std::atoi(argv[arg]));
  if (sizes.empty()) sizes = {2000, 20000};
  const std::string schemaFile = std::string(LT_SOURCE_DIR) + "/resources/schema/Lumitax.schema";
  const std::string vendorFolder = std::string(LT_BINARY_DIR) + "/dist/importserver";
  // Beside the build, on the disk a share would be on (the temporary folder may be in memory).
  const stdfs::path work =
      stdfs::path(LT_BINARY_DIR) / ("bench-import-work-" + std::to_string(getpid()));
  stdfs::create_directories(work);
  std::printf("batches of at most %zu files or %lld ms\n", bounds.files,
              static_cast<long long>(bounds.time.count()));
  std::printf("%-6s %-5s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n", "units", "files", "import s",
              "open s", "files/s", "ms/file", "shell s", "shell/s", "fraction", "rm s", "wait max",
              "wait p95");
  // Each size in turn, repeats times; the best time of each program counts, since the
  // others on a shared machine only ever add time.
  std::vector<Result> best(sizes.size());
  std::vector<std::vector<Result>> runs(sizes.size());
  for (int rep = 0; rep < repeats; ++rep) {
    for (size_t i = 0; i < sizes.size(); ++i) {
      Result r;
      if (!RunOne(schemaFile, work, files, sizes[i], vendorFolder, bounds, withWriter, rep % 2 == 1,
                  &r)) {
        std::fprintf(stderr, "run with %d units failed\n", sizes[i]);
        return 1;
      }
      runs[i].push_back(r);
      Result& b = best[i];
      if (rep == 0 || r.importSeconds < b.importSeconds) {
        b.importSeconds = r.importSeconds;
        b.openSeconds = r.openSeconds;
        b.imported = r.imported;
      }
      if (rep == 0 || r.shellSeconds < b.shellSeconds) b.shellSeconds = r.shellSeconds;
      if (rep == 0 || r.rmSeconds < b.rmSeconds) b.rmSeconds = r.rmSeconds;
      b.waitMaxMs = std::max(b.waitMaxMs, r.waitMaxMs);
      b.waitP95Ms = std::max(b.waitP95Ms, r.waitP95Ms);
      b.waits += r.waits;
      b.waitsFailed += r.waitsFailed;
    }
  }
  for (size_t i = 0; i < sizes.size(); ++i) {
    const Result& r = best[i];
    const double rate = r.imported / r.importSeconds;
    const double shellRate = files / r.shellSeconds;
    std::printf("%-6d %-5d %8.2f %8.2f %8.0f %8.3f %8.3f %8.0f %8.2f %8.2f %6.0fms %6.0fms\n",
                sizes[i], r.imported, r.importSeconds, r.openSeconds, rate,
                1000.0 * (r.importSeconds - r.openSeconds) / files, r.shellSeconds, shellRate,
                rate / shellRate, r.rmSeconds, r.waitMaxMs, r.waitP95Ms);
    // The real limit of the work: the same rows inserted by the shell and as many files removed
    // by rm on the same disk; the run of the median ratio (the lower middle one of an even
    // count), and the ratios' range.
    std::vector<Result> byRatio = runs[i];
    std::sort(byRatio.begin(), byRatio.end(),
              [](const Result& a, const Result& b) { return a.ratio < b.ratio; });
    const Result& m = byRatio[(byRatio.size() - 1) / 2];
    std::printf(
        "       %d units: import %.2f s beside sqlite3 insert %.2f s + rm %.2f s: %.2fx"
        " (median of %zu runs, %.2fx to %.2fx)\n",
        sizes[i], m.importSeconds, m.shellSeconds, m.rmSeconds, m.ratio, byRatio.size(),
        byRatio.front().ratio, byRatio.back().ratio);
    if (r.waitsFailed > 0) {
      std::printf("       the other writer gave up %d of %d times\n", r.waitsFailed, r.waits);
    }
  }
  stdfs::remove_all(work);
  return 0;
}
