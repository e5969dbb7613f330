/*
 * Writes a shell and awk script that answers four fixed integer objects, and returns one snmpd
 * pass line for each of the four subtrees that lead to it.
 */
#include "tests/snmpbrowser/StatusPass.h"

#include <sys/stat.h>

#include "tests/support/TestSupport.h"

namespace snmptest {

// The script compares names number by number, so 9 sorts before 11 as a get-next needs, and prints
// nothing when no entry matches. The returned lines hold the script's path, so dir must stay in
// place as long as the snmpd that uses them runs.
std::string StatusPassLines(const std::filesystem::path& dir) {
  const auto script = dir / "status-pass.sh";
  // Entries in OID order; -g answers an exact name, -n the first entry after the name.
  testsupport::WriteFile(script, R"(#!/bin/sh
awk -v mode="$1" -v req="$2" '
function after(a, b,   x, y, n, m, i) {
  n = split(a, x, "."); m = split(b, y, ".")
  for (i = 2; i <= n && i <= m; i++) if (x[i] + 0 != y[i] + 0) return x[i] + 0 > y[i] + 0
  return n > m
}
BEGIN {
  e[1] = ".1.3.6.1.4.1.11.2.3.9.1.1.2.1"; v[1] = 5
  e[2] = ".1.3.6.1.4.1.232.11.2.10.1.0"; v[2] = 2
  e[3] = ".1.3.6.1.4.1.674.10892.1.200.10.1.2.1"; v[3] = 3
  e[4] = ".1.3.6.1.4.1.674.10893.1.1.110.1.0"; v[4] = 4
  for (i = 1; i <= 4; i++) {
    if ((mode == "-g" && e[i] == req) || (mode == "-n" && after(e[i], req))) {
      print e[i]; print "integer"; print v[i]; exit
    }
  }
}'
)");
  chmod(script.c_str(), 0755);
  std::string lines;
  for (const char* root : {".1.3.6.1.4.1.11.2.3.9", ".1.3.6.1.4.1.232.11.2.10",
                           ".1.3.6.1.4.1.674.10892.1.200", ".1.3.6.1.4.1.674.10893.1.1.110"}) {
    lines += std::string("pass ") + root + " /bin/sh " + script.string() + "\n";
  }
  return lines;
}

}  // namespace snmptest
