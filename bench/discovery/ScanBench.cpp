// The scan of one SNMP host from the manager's discovery window beside the discovery program
// on the same host: snmpd on the loopback of a network namespace of our own, the window
// offscreen with the registered browser libraries, the program as a copy with its libraries
// beside it. Rounds alternate; the window's time runs from Start to the end of the scan, the
// program's is its whole run (start, database, scan, save).
//
//   bench_discovery_scan [rounds]      default 5; needs root (namespaces)

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/controls/m_zvControl.h"
#include "common/db/DbShell.h"
#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "manager/forms/frmDiscovery.h"
#include "platform/registry/Registry.h"
#include "tests/platform/sysinfo/NetNamespace.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Measures two ways of scanning the same local SNMP agent and prints the median of each with their
// ratio. main() prepares a temporary folder, registry values and two empty databases, starts snmpd
// in a network namespace and then enters that namespace itself. Each round clicks the window's
// start button in this process, then runs the discovery program as a child. Afterwards both
// databases are queried to show what was stored. A setup step that reports failure prints a skip
// line and returns 0, while a failed program run returns 1.
constexpr const char* kCommunity = "bench-ro";
constexpr const char* kServerKey = "Software\\Zenvolta\\Manager\\ImportServer";

// Takes a copy, so the caller's order stays. An even count gives the upper middle value: 1, 2, 3,
// 4 yields 3. An empty list yields 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The value is written only if the key could be created; the registry is closed either way.
bool SetMachineValue(const char* name, const std::string& value) {
  const bool ok =
      registry::CreateRegKey(kServerKey, reg::kHkeyLocalMachine) == 0 &&
      registry::SetRegValue(reg::kHkeyLocalMachine, kServerKey, name, value, reg::kRegSz) == 0;
  reg::CloseRegistry();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // At least one round runs: a text that is no number becomes 0 in atoi and is raised to 1.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (geteuid() != 0) {
    std::printf("scan of one SNMP host: skipped (needs root)\n");
    return 0;
  }
  testsupport::ScopedNetNamespace ns("scanbench");
  if (!ns.ok()) {
    std::printf("scan of one SNMP host: skipped (no network namespaces)\n");
    return 0;
  }
  testsupport::TempDir dir;
  const stdfs::path prog = dir.path() / "prog";
  stdfs::create_directories(prog);
  const stdfs::path dist = stdfs::path(LT_DIST_DIR) / "server";
  for (const char* f : {"discovery", "zvSNMPBrowser.ocx", "zvWMIBrowser.ocx", "MacVendor.mdb"})
    stdfs::copy_file(dist / f, prog / f);
  const stdfs::path empty = stdfs::path(LT_DIST_DIR) / "manager" / "Lumitax.mdb";
  const stdfs::path programDb = dir.path() / "program.mdb";
  const stdfs::path windowDb = dir.path() / "window.mdb";
  // Each side gets its own copy of the empty database, so neither finds the unit the other has
  // stored.
  stdfs::copy_file(empty, programDb);
  stdfs::copy_file(empty, windowDb);
  // Set before the first registry call, and inherited by the child from std::system, so both
  // processes see the same folders.
  setenv("ZENVOLTA_REGISTRY_DIR", (dir.path() / "registry").c_str(), 1);
  setenv("ZENVOLTA_EVENTLOG_FILE", (dir.path() / "events.log").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The job text names no database, so the program's file is given here; the window's is opened
  // directly further down.
  if (!SetMachineValue("DBFile", programDb.string())) {
    std::printf("scan of one SNMP host: skipped (registry)\n");
    return 0;
  }

  snmptest::SnmpdConfig config;
  config.community = kCommunity;
  config.sysName = "bench-host";
  config.address = "127.0.0.1";
  config.port = 161;
  config.netns = ns.name();
  snmptest::SnmpdPeer snmpd(dir.path() / "snmpd", config);
  std::string why;
  if (!snmpd.Start(&why)) {
    std::printf("scan of one SNMP host: skipped (%s)\n", why.c_str());
    return 0;
  }
  // A network namespace belongs to a thread and passes to threads it starts later, so this comes
  // before QApplication can start any.
  if (!ns.Enter()) {
    std::printf("scan of one SNMP host: skipped (namespace not entered)\n");
    return 0;
  }

  QApplication app(argc, argv);
  strings::SetLanguageOverride(strings::Language::kEnglish);
  if (controls::RegisterServer(LT_SNMP_LIBRARY, controls::kModeRegister) != controls::kRegistered ||
      controls::RegisterServer(LT_WMI_LIBRARY, controls::kModeRegister) != controls::kRegistered) {
    std::printf("scan of one SNMP host: skipped (libraries not registered)\n");
    return 0;
  }
  // Prompts without a scripted answer get OK, so none stops a timed round. The shell and the
  // window share this object, so it is declared before both.
  ui::ScriptedPrompt prompt;
  prompt.fallback = ui::kVbOk;
  db::HeadlessShell shell(prompt);
  std::string windowPath = windowDb.string();
  if (!db::OpenDatabase(windowPath, shell)) {
    std::printf("scan of one SNMP host: skipped (database not opened)\n");
    return 0;
  }
  manager::DiscoveryContext c;
  c.prompt = &prompt;
  c.serviceState = [](const std::string&) { return 4; };
  c.loadTreeView = [] {};
  manager::frmDiscovery window(c);
  const char* octets[] = {"127", "0", "0", "1"};
  for (int i = 0; i < 4; ++i) window.txtIPAdr[i]->setText(octets[i]);
  window.txtIPAdr[7]->setText("1");
  window.Text3->setText(kCommunity);
  window.show();
  // Handles the events of showing the window now, so they don't fall into the first round.
  QApplication::processEvents();

  // The single quotes belong to the text: without them the shell would read each | as a pipe
  // instead of passing one argument.
  const std::string job =
      std::string("'Bench|0|00:00|||") + kCommunity + "|0|0|127.0.0.1-127.0.0.1|0'";
  const std::string run = "ip netns exec " + ns.name() + " " + (prog / "discovery").string() + " " +
                          job + " >/dev/null 2>&1";
  std::vector<double> windowTimes, programTimes;
  // The databases are not reset between rounds, so from the second round on each side meets what
  // it stored before.
  for (int r = 0; r < rounds; ++r) {
    QElapsedTimer t;
    t.start();
    // click() runs the connected handler before it returns, so the time read next covers the
    // handler's work.
    window.Command1->click();
    windowTimes.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
    const auto t0 = Clock::now();
    if (std::system(run.c_str()) != 0) {
      std::printf("scan of one SNMP host: the program failed\n");
      return 1;
    }
    programTimes.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  // Both found the agent: the unit's SNMP state and the size of its stored tree.
  for (const stdfs::path& db : {windowDb, programDb}) {
    // In SQLite, joining with NULL gives NULL, so a unit without SNMP data prints an empty line,
    // just as a missing unit leaves the row empty.
    const std::string query = "sqlite3 '" + db.string() +
                              "' \"SELECT SNMPStat || ' ' || length(SNMPData) FROM Tabell1 "
                              "WHERE IPAdr = '127.0.0.1'\" 2>/dev/null";
    std::string row;
    if (FILE* p = popen(query.c_str(), "r")) {
      char buf[128];
      while (fgets(buf, sizeof buf, p)) row += buf;
      pclose(p);
    }
    while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
    std::printf("%s: SNMPStat and tree size %s\n", db == windowDb ? "window " : "program",
                row.c_str());
  }
  const double w = Median(windowTimes), p = Median(programTimes);
  std::printf(
      "scan of one SNMP host (snmpd, %d rounds): window %.3f s, discovery program %.3f s "
      "(%.2fx)\n",
      rounds, w, p, p > 0 ? w / p : 0.0);
  // The global state outlives main's locals, so the database is released here, while its temporary
  // folder still exists.
  db::Db().Release();
  return 0;
}
