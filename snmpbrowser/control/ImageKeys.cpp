/*
 * Builds the fixed list of image keys once and derives the numbers from it, a key's number being
 * its position counted from 1. The order must stay as it is, since a node added by number stores
 * that number as its image.
 */
#include "snmpbrowser/control/ImageKeys.h"

#include <map>

namespace snmpbrowser {
namespace {

std::vector<std::string> MakeKeys() {
  std::vector<std::string> keys = {
      "computer", "default", "card",     "user",          "service",    "share",
      "router",   "green",   "red",      "netware",       "windows",    "printer",
      "3com1",    "3com",    "hp",       "software",      "processor",  "ram",
      "pcmcia",   "folder",  "cpu",      "chip",          "keyboard",   "monitor",
      "disk",     "ide",     "cdrom",    "process",       "tape",       "sun",
      "linux",    "volume",  "ok",       "warning",       "fail",       "cisco",
      "redhat",   "canon",   "statusok", "statuswarning", "statusfail", "switch",
      "scsi",     "vmware",  "suspended"};
  // Three marks for each of five bases follow the 45 stored keys: "card-ok" is 46, "disk-ok" 49
  // and "switch-fail" 60.
  for (const char* base : {"card", "disk", "volume", "computer", "switch"}) {
    for (const char* mark : {"ok", "warning", "fail"}) {
      keys.push_back(std::string(base) + "-" + mark);
    }
  }
  return keys;
}

}  // namespace

const std::vector<std::string>& ImageKeys() {
  static const std::vector<std::string> keys = MakeKeys();
  return keys;
}

int ImageNumber(const std::string& key) {
  static const std::map<std::string, int> numbers = [] {
    std::map<std::string, int> m;
    int n = 0;
    for (const std::string& k : ImageKeys()) m.emplace(k, ++n);
    return m;
  }();
  auto it = numbers.find(key);
  return it == numbers.end() ? 0 : it->second;
}

bool SplitCompositeKey(const std::string& key, std::string* base, std::string* mark) {
  const int n = ImageNumber(key);
  // An unknown key has number 0, so this test turns it away together with the stored ones; base
  // and mark then stay untouched.
  if (n <= kStoredImageCount) return false;
  const std::size_t dash = key.find('-');
  *base = key.substr(0, dash);
  *mark = key.substr(dash + 1);
  return true;
}

}  // namespace snmpbrowser
