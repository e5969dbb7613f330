// Prints the members of a DAT file's unit record, one line each: the member's name, a tab and
// its text. Control characters and backslashes are written as \xNN and \\, so that a NUL or a
// line end inside a value shows. Null values print as (Null).

#include <cstdio>
#include <string>

#include "common/dat/DatFile.h"
#include "common/dat/UnitRecord.h"

namespace {

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, c == '\\' ? "\\\\" : "\\x%02X", b);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lt_datdump FILE.DAT\n");
    return 2;
  }
  dat::UnitRecord record;
  const dat::DatStatus st = dat::ReadDatFile(argv[1], &record);
  if (!st.ok()) {
    std::fprintf(stderr, "lt_datdump: %s: cannot read the unit record: %s\n", argv[1],
                 st.message.c_str());
    return 1;
  }
  for (int i = 0; i < dat::kUnitMemberCount; ++i) {
    std::string text;
    if (i == dat::kSystemStatusMember) {
      text = std::to_string(record.SystemStatus);
    } else if (i == dat::kSNMPClientMember) {
      text = std::to_string(record.SNMPClient);
    } else if (!dat::UnitVariantMember(record, i)->ToText(&text)) {
      text = "(Null)";
    } else {
      text = Escaped(text);
    }
    std::printf("%s\t%s\n", dat::UnitMemberName(i), text.c_str());
  }
  return 0;
}
