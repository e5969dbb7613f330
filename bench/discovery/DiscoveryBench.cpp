// The discovery program's two costs beside a named peer in the same run:
//  - the echo of the lab's 10.77.0.1-254 one address after the other (a crowd namespace answers
//    most of them), as the run pings a range, beside a loop of fping -c 1 -t 1000 -H 255 over the
//    same addresses in the same namespace, wall time and the echo requests each put on the
//    lab's bridge (tshark);
//  - the write lock's hold per unit save (one transaction: find, row, messages, commit) into a
//    table of 2 000 and 20 000 units, beside the sqlite3 shell finding by MAC and upserting the
//    same rows, one transaction each, on the same file.
//
//   bench_discovery [saves]      default 200 saves a table size; the sweep needs root

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/discovery/DiscoverySave.h"
#include "common/units/CurrentUnitFields.h"
#include "discovery/m_ICMP.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "resources/schema/SchemaFile.h"
#include "tests/discovery/NetLab.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string Mac(int i) {
  char b[32];
  std::snprintf(b, sizeof b, "00:0C:29:%02X:%02X:%02X", (i >> 16) & 0xFF, (i >> 8) & 0xFF,
                i & 0xFF);
  return b;
}

void Sweep(const stdfs::path& work) {
  labtest::NetLab lab(work / "lab", true);
  if (!lab.ok()) {
    std::printf("sweep: skipped (%s)\n", lab.why().c_str());
    return;
  }
  lab.StartCapture();
  const int original = lab.EnterScanner();
  const auto t0 = Clock::now();
  int answered = 0;
  for (int n = 1; n <= 254; ++n)
    answered += ltxdiscovery::EchoIPAddress("10.77.0." + std::to_string(n), nullptr) == "Success";
  const double ours = Since(t0);
  labtest::NetLab::Leave(original);
  const auto ourCapture = lab.StopCapture();

  lab.StartCapture();
  const auto t1 = Clock::now();
  const int rc =
      std::system((lab.Exec() + "sh -c 'for n in $(seq 1 254); do fping -q -c 1 -t 1000 -H 255 "
                                "10.77.0.$n; done' >/dev/null 2>&1")
                      .c_str());
  const double theirs = Since(t1);
  const auto pingCapture = lab.StopCapture();
  (void)rc;

  std::printf("echo of 10.77.0.1-254 in turn: %.3f s, %d answered, %zu echoes on the bridge\n",
              ours, answered, ourCapture.echoes.size());
  std::printf("fping -c 1 in turn:           %.3f s, %zu echoes on the bridge\n", theirs,
              pingCapture.echoes.size());
  std::printf("ours / fping: %.2fx\n", ours / theirs);
}

bool MakeDatabase(const std::string& path, int units) {
  schema::Schema s;
  std::string error;
  const std::string file = (testsupport::SourceDir() / "resources/schema/Lumitax.schema").string();
  if (!schema::LoadSchema(file, &s, &error) || !schema::WriteDatabase(s, path, {}).ok()) {
    std::fprintf(stderr, "schema: %s\n", error.c_str());
    return false;
  }
  sqlite3* h = nullptr;
  if (sqlite3_open(path.c_str(), &h) != SQLITE_OK) return false;
  std::string sql = "BEGIN;";
  for (int i = 0; i < units; ++i) {
    sql +=
        "INSERT INTO \"Tabell1\" (\"MAC\",\"Datamaskinnavn\",\"IPAdr\",\"UpdateStat\","
        "\"DiscoveryStat\",\"uGUID\") VALUES ('" +
        Mac(i) + "','PC" + std::to_string(i) + "','10.2." + std::to_string(i / 250) + "." +
        std::to_string(i % 250) + "','NEW','0','{G" + std::to_string(i) + "}');";
  }
  sql += "COMMIT;";
  const bool ok = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(h);
  return ok;
}

// Seconds per save: every other one finds a stored unit by MAC, the rest are new.
double OurSaves(const std::string& path, int units, int saves) {
  jet::Workspace ws;
  std::unique_ptr<jet::Database> db;
  std::unique_ptr<jet::Recordset> u, m;
  if (!ws.OpenDatabase(path, &db).ok() ||
      !db->OpenRecordset("SELECT * FROM Tabell1", &u, jet::kOpenDynaset).ok() ||
      !db->OpenRecordset("SELECT * FROM Messages", &m, jet::kOpenDynaset).ok())
    return -1;
  dat::UnitRecord f;
  double held = 0;
  for (int i = 0; i < saves; ++i) {
    units::ClearUnitRecord(f);
    const int n = i % 2 ? (i * 7919) % units : units + i;
    f.PCMAC = dat::Variant(Mac(n));
    f.Datamaskinnavn = dat::Variant("PC" + std::to_string(n));
    f.ipAdr = dat::Variant("10.77.0." + std::to_string(i % 250));
    f.SNMPStat = dat::Variant("0");
    f.WBEMStat = dat::Variant("0");
    const auto t0 = Clock::now();
    const auto r = discovery::SaveDiscoveredUnit(*db, *u, *m, f, {}, {}, {});
    held += Since(t0);
    if (r.outcome != discovery::SaveOutcome::kSaved) return -1;
  }
  return held / saves;
}

double ShellSaves(const std::string& path, int units, int saves, const stdfs::path& work) {
  std::string sql;
  for (int i = 0; i < saves; ++i) {
    const int n = i % 2 ? (i * 7919 + 1) % units : units + saves + i;
    const std::string mac = Mac(n), ip = "10.77.0." + std::to_string(i % 250);
    sql += "BEGIN IMMEDIATE;SELECT rowid FROM \"Tabell1\" WHERE \"MAC\"='" + mac +
           "';UPDATE \"Tabell1\" SET \"IPAdr\"='" + ip + "',\"DiscoveryStat\"='1' WHERE \"MAC\"='" +
           mac +
           "';INSERT INTO \"Tabell1\" (\"MAC\",\"IPAdr\",\"UpdateStat\",\"DiscoveryStat\") "
           "SELECT '" +
           mac + "','" + ip +
           "','NEW','2' WHERE changes()=0;INSERT INTO \"Messages\" "
           "(\"Level\",\"Header\") SELECT 'Info','Ny' WHERE changes()>0;COMMIT;\n";
  }
  const stdfs::path script = work / "upsert.sql";
  std::ofstream(script) << sql;
  const auto t0 = Clock::now();
  const int rc =
      std::system(("sqlite3 '" + path + "' < '" + script.string() + "' >/dev/null").c_str());
  const double s = Since(t0);
  return rc == 0 ? s / saves : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int saves = argc > 1 ? std::atoi(argv[1]) : 200;
  testsupport::TempDir work;
  if (geteuid() == 0) {
    Sweep(work.path());
  } else {
    std::printf("sweep: skipped (needs root for the lab's namespaces)\n");
  }
  for (int units : {2000, 20000}) {
    const std::string path = (work / ("units" + std::to_string(units) + ".mdb")).string();
    if (!MakeDatabase(path, units)) return 1;
    const double ours = OurSaves(path, units, saves);
    const double shell = ShellSaves(path, units, saves, work.path());
    std::printf("%6d units: lock held %.3f ms a save, sqlite3 shell %.3f ms (%.2fx)\n", units,
                ours * 1000, shell * 1000, ours / shell);
  }
  return 0;
}
