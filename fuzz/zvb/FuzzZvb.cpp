// Tree texts into the browser's reader, in both forms, and back out: byte 0 picks the form
// ("root|" or "Host:" put in front, or neither) and the debug mark; the rest is the text as
// the file's Windows-1252 bytes. Whatever the reader builds must come back node for node
// from its own written text, where the keys allow it.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "base/text/Cp1252.h"
#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/control/TreeFile.h"

namespace {

// Keys that the written text keeps apart and whose nodes keep their parent.
bool RoundTrips(const snmpbrowser::BrowserTree& tree) {
  std::set<std::string> keys;
  for (const auto& n : tree.Nodes()) {
    const std::string key = snmpbrowser::SafeField(n->key);
    if (key.empty() || key == "root" || !keys.insert(key).second) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  std::string text =
      text::Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  if ((flags & 3) == 1) text = "root|" + text;
  if ((flags & 3) == 2) text = "Host:" + text;
  snmpbrowser::ResetSnmpState();
  snmpbrowser::BrowserTree firstTree;
  snmpbrowser::SnmpTree first(firstTree);
  first.LoadText(text, flags & 4);
  const std::string written = first.GetDataFile();
  if (!RoundTrips(firstTree)) return 0;

  snmpbrowser::BrowserTree secondTree;
  snmpbrowser::SnmpTree second(secondTree);
  second.LoadText(written, false);
  const auto& a = firstTree.Nodes();
  const auto& b = secondTree.Nodes();
  if (a.size() != b.size()) __builtin_trap();
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string parentA = a[i]->parent ? snmpbrowser::SafeField(a[i]->parent->key) : "";
    const std::string parentB = b[i]->parent ? b[i]->parent->key : "";
    const std::string textA = snmpbrowser::SafeField(a[i]->text) + (i == 0 ? " [Offline]" : "");
    if (b[i]->key != snmpbrowser::SafeField(a[i]->key) || parentB != parentA ||
        b[i]->text != textA || b[i]->image != a[i]->image) {
      __builtin_trap();
    }
  }
  return 0;
}
