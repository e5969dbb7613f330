// lt_wmi: prints the instances of WMI classes as this system's provider answers them.
//   lt_wmi [-n namespace] [-q "SELECT ..."] [-g path] [class ...]
// One block per instance: "[namespace:Class]", then "Name = value" lines (arrays joined by
// "|", null as "<null>"), then an empty line. Exit code 1 when a call fails.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/wmi/Services.h"

namespace {

void Print(const wmi::Object& o) {
  std::printf("[%s:%s]\n", o.nameSpace().c_str(), o.className().c_str());
  for (const wmi::Property& p : o.Properties_()) {
    std::printf("%s = %s\n", p.Name.c_str(),
                p.value.IsNull() ? "<null>" : p.value.ToText().c_str());
  }
  std::printf("\n");
}

int Fail(const wmi::Error& e) {
  std::fprintf(stderr, "lt_wmi: 0x%08X %s\n", static_cast<unsigned>(e.number),
               e.description.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string nameSpace = "root\\cimv2";
  std::vector<std::pair<char, std::string>> calls;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "-n" || a == "-q" || a == "-g") && i + 1 < argc) {
      if (a == "-n") {
        nameSpace = argv[++i];
      } else {
        calls.emplace_back(a[1], argv[++i]);
      }
    } else {
      calls.emplace_back('c', a);
    }
  }
  if (calls.empty()) {
    std::fprintf(stderr, "usage: lt_wmi [-n namespace] [-q wql] [-g path] [class ...]\n");
    return 2;
  }
  wmi::Connection c;
  wmi::Error e = wmi::GetObject("winmgmts:\\\\.\\" + nameSpace, &c);
  if (!e.ok()) return Fail(e);
  int rc = 0;
  for (const auto& [kind, arg] : calls) {
    std::vector<wmi::Object> found;
    if (kind == 'g') {
      wmi::Object o;
      e = c.services->Get(arg, &o);
      if (e.ok()) found.push_back(o);
    } else if (kind == 'q') {
      e = c.services->ExecQuery(arg, &found);
    } else {
      e = c.services->InstancesOf(arg, &found);
    }
    if (!e.ok()) {
      rc = Fail(e);
      continue;
    }
    for (const wmi::Object& o : found) Print(o);
  }
  return rc;
}
