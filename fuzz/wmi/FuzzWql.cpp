// The WMI layer's parsers: WQL queries, "winmgmts:" monikers and object paths. A literal
// quoted by QuoteLiteral must read back as the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/wmi/Wql.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  wmi::Query q;
  if (wmi::ParseQuery(text, &q) == wmi::kOk) {
    // What parsed re-renders to a query that parses to the same.
    std::string again = "SELECT * FROM " + q.className;
    if (!q.whereProperty.empty()) {
      again += " WHERE " + q.whereProperty + " = " + wmi::QuoteLiteral(q.whereValue);
    }
    wmi::Query r;
    if (wmi::ParseQuery(again, &r) != wmi::kOk || r.className != q.className ||
        r.whereProperty != q.whereProperty || r.whereValue != q.whereValue) {
      std::abort();
    }
  }
  wmi::Query lit;
  if (wmi::ParseQuery("SELECT * FROM c WHERE p = " + wmi::QuoteLiteral(text), &lit) != wmi::kOk ||
      lit.whereValue != text) {
    std::abort();
  }
  wmi::Moniker m;
  wmi::ParseMoniker(text, &m);
  wmi::ParseMoniker("winmgmts:" + text, &m);
  wmi::ObjectPath p;
  if (wmi::ParsePath(text, &p) == wmi::kOk) {
    for (const auto& key : p.keys) {
      wmi::ObjectPath back;
      if (wmi::ParsePath("C.K=" + wmi::QuotePathValue(key.second), &back) != wmi::kOk ||
          back.keys.at(0).second != key.second) {
        std::abort();
      }
    }
  }
  return 0;
}
