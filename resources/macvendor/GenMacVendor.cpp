// Writes the vendor database from the IEEE list that Debian's ieee-data ships:
//   lt_genmacvendor <oui.csv or oui.txt> <output> [<copy> ...]
// The file is written under a temporary name and renamed, so a failed run leaves nothing half
// written; each copy is made the same way.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "resources/macvendor/VendorList.h"

namespace {

bool Place(const std::filesystem::path& from, const std::filesystem::path& to) {
  const std::filesystem::path temp = to.string() + ".new";
  std::error_code ec;
  std::filesystem::remove(temp, ec);
  std::filesystem::copy_file(from, temp, ec);
  if (!ec) std::filesystem::rename(temp, to, ec);
  if (ec) {
    std::fprintf(stderr, "%s: %s\n", to.c_str(), ec.message().c_str());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <oui.csv|oui.txt> <output> [<copy> ...]\n", argv[0]);
    return 2;
  }
  const std::string source = argv[1];
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read (install the ieee-data package)\n", source.c_str());
    return 1;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  const bool csv = source.size() >= 4 && source.compare(source.size() - 4, 4, ".csv") == 0;
  auto entries = csv ? vendorlist::ParseOuiCsv(text) : vendorlist::ParseOuiTxt(text);
  vendorlist::SortAndDedupe(&entries);
  if (entries.empty()) {
    std::fprintf(stderr, "%s: no vendor entries\n", source.c_str());
    return 1;
  }
  const std::filesystem::path out = argv[2];
  const std::filesystem::path temp = out.string() + ".new";
  std::error_code ec;
  std::filesystem::remove(temp, ec);
  const jet::Status st = vendorlist::WriteVendorDatabase(temp.string(), entries);
  if (!st.ok()) {
    std::fprintf(stderr, "%s: %d %s\n", temp.c_str(), st.Number(), st.Description().c_str());
    std::filesystem::remove(temp, ec);
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    if (!Place(temp, argv[i])) return 1;
  }
  std::filesystem::rename(temp, out, ec);
  if (ec) {
    std::fprintf(stderr, "%s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  return 0;
}
