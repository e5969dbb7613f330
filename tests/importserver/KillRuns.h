#pragma once
// Runs of the import server stopped with SIGKILL at chosen steps of its commits and deletions
// (the kill shim preloaded), the run files they import, and the check that a database file is
// whole afterwards. Shared by the import server's kill test and the tests of the programs that
// write the same database beside it.

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/common/import/DatFixture.h"
#include "tests/support/TestSupport.h"

namespace importtest {

// The environment that preloads the shim: LT_KILL_AT_CALL=n kills at the n-th call of fsync,
// fdatasync, unlink, remove or renameat2; LT_FAIL_REMOVE=suffix fails the removal of such paths;
// LT_STOP_AT_DAT_OPEN=n and LT_STOP_AT_SLEEP=n stop the process (SIGSTOP) at the n-th open of a
// DAT file or the n-th sleep.
inline std::string KillShim() {
  return "LD_PRELOAD=" + (testsupport::BinaryDir() / "tools/liblt_killshim.so").string();
}

// A commit makes about five of the calls counted, then each file's deletion one or two: the
// points fall on each step of the first commits, later ones among the deletions, and again.
inline constexpr int kKillPoints[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 100, 250, 2, 4, 6, 8, 30};

// Runs run(env) with the shim set to kill at each point in turn while left() is not 0; after
// each run that did not end with 0, killed() is called. The number of such runs.
inline int RunKilledAtEachPoint(const std::function<int(const std::string& env)>& run,
                                const std::function<std::size_t()>& left,
                                const std::function<void()>& killed = {}) {
  int n = 0;
  for (int point : kKillPoints) {
    if (left() == 0) break;
    if (run(KillShim() + " LT_KILL_AT_CALL=" + std::to_string(point)) != 0) {
      ++n;
      if (killed) killed();
    }
  }
  return n;
}

// Run file i: MAC 00:AA:00:00:hh:ll, name PC<i>, address 10.0.1.(i mod 250).
inline Identity RunFileIdentity(int i) {
  char mac[32];
  std::snprintf(mac, sizeof mac, "00:AA:00:00:%02X:%02X", i >> 8, i & 0xFF);
  return {mac, "PC" + std::to_string(i), "10.0.1." + std::to_string(i % 250)};
}

// What PRAGMA integrity_check says of the file ("ok" when whole).
inline std::string IntegrityCheck(const std::string& path) {
  sqlite3* h = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open(path.c_str(), &h) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return result;
}

}  // namespace importtest
