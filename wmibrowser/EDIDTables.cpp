// The maker and model tables of the monitor module. The model table is written as the ids of
// each maker (ranges in hexadecimal, both ends included); the ids the table names have their
// names below, the others are named by their maker and product digits.

#include <cstdio>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "wmibrowser/EDID.h"

namespace wmibrowser {
namespace {

// One maker: the three-character code, compared exactly and by case, and the name shown for it.
// Both point to string literals, so they stay valid for the whole run.
struct MakerRow {
  const char* code;
  const char* name;
};

// The rows are scanned from the top, so their order need not be alphabetical, but a code entered
// twice would only ever give its first name. Different codes may share a name, as HIT and HTC do.
// DecodeEDID also looks for these names inside the monitor's own name, so changing one can change
// how a model is put together.
constexpr MakerRow kMakers[] = {
    {"AOC", "AOC"},
    {"API", "Acer"},
    {"APP", "Apple Computer"},
    {"AST", "AST"},
    {"CPL", "ALFA"},
    {"CPQ", "COMPAQ"},
    {"CTX", "CTX"},
    {"DEC", "Digital Equipment Corporation"},
    {"DEL", "Dell"},
    {"DPC", "Delta Electronics"},
    {"DWE", "Daewoo"},
    {"ECS", "ELITEGROUP Computer Systems"},
    {"EIZ", "EIZO"},
    {"FUJ", "Fujitsu\""},
    {"GSM", "LG"},
    {"HEI", "Hyundai Electronics Industries Co."},
    {"HIT", "Hitachi"},
    {"HSL", "Hansol Electronics"},
    {"HTC", "Hitachi"},
    {"HWP", "Hewlett Packard"},
    {"IBM", "IBM"},
    {"ICL", "Fujitsu ICL"},
    {"LGP", "LG-Phillips"},
    {"IVM", "Idek Iiyama North America"},
    {"LKM", "AZALEA"},
    {"LNK", "LINK Technologies"},
    {"MAG", "MAG"},
    {"MAX", "Maxdata"},
    {"MEI", "Panasonic"},
    {"MEL", "Mitsubishi"},
    {"MIR", "Miro"},
    {"MTC", "MITAC"},
    {"NAN", "NANAO"},
    {"NEC", "NEC"},
    {"NOK", "Nokia"},
    {"OLI", "Olivetti"},
    {"OQI", "OPTIQUEST"},
    {"PBE", "Packard Bell"},
    {"PBN", "Packard Bell"},
    {"PGS", "Princeton Graphic"},
    {"PHL", "Philips"},
    {"PTS", "ProView"},
    {"REL", "Relisys"},
    {"SAM", "Samsung"},
    {"SDI", "Samtron"},
    {"SEC", "Seiko Epson"},
    {"SNI", "Siemens Nixdorf"},
    {"SNY", "Sony"},
    {"TAT", "Tatung"},
    {"TRL", "Royal Information Company"},
    {"UNM", "Unisys"},
    {"VSC", "ViewSonic"},
    {"___", "Targa"},
    {"ZCM", "Zenith"},
};

// Each maker's ids in table order; "a-b" is a range.
constexpr std::pair<const char*, const char*> kModelIds[] = {
    {"AOC", "A566 A782 D350 D566 E570 E750"},
    {"API",
     "0037 424C 440B 4421 4522 4536 4538 454C 454E 4938 494C 494E 4962 4C21 4C22 4C37 4C38 "
     "4E4C 5321 5322 5336 5338 534C 5422"},
    {"APP", "0352"},
    {"AST", "8001 8002 8003 8004 8005 8006 8007 8008 8009 800A"},
    {"CPL", "096B"},
    {"CPQ",
     "0011-0019 001A 0020-0029 002A-002F 0030-0033 0040-0049 0100 0146 0147 0346-0349 034A "
     "034B 0546-0549 0746 0747 0846-0849 084A-084D 0946-0949 0A46-0A49 0A4A-0A4D 0D46-0D49 "
     "0D4A-0D4D 0F46-0F49 0F4A-0F4D"},
    {"CTX", "1451 1551 1562 1565 1569 1765 1785 2085 2185"},
    {"DEC", "06FA 073A BA08 DA08"},
    {"DEL", "139A 139B 139C 139D 2210-2217 3024-3027 4273"},
    {"DPC", "0456 1565 1765"},
    {"DWE", "1423 1427 1502 1505 1507 1703 5133 7044"},
    {"ECS", "0001-0009"},
    {"EIZ",
     "0200 0201 0202 0203 0204 0206 0300 0302 0303 0305 0306 0307 0308 0309 030A 030C 030D "
     "030F 0310 0311 0312 0313 0314 038C"},
    {"HEI", "0B42 12F0 16D8 16E8 16EE 1E02 1EB8 1EBE 5864 B81E"},
    {"HIT", "1717 1727 1827 2147 2149 4020 4021 4711 4810 4811 4820 4821 4830 4911 6421 6811 6821"},
    {"HSL", "0579 057A 05DD A605"},
    {"HTC", "AB6F ABC2 ABC7 ABCC ABE0 ABE2 ABE3 ABEA ABF4 AFC8 AFD2 AFD7"},
    {"HWP", "0AF0 0AF6 0AF8 0AFF 0F11 0F12"},
    {"IBM",
     "198E 198F 1990 1991 1999 199A 199B 1BB7 1BB9 2112 2113 2114 2115 2117 2215 2238 2248 "
     "2264 2535 26AC 27AD 6312 6314 6315 6317 6319 6321 6322 6324 6325 6327 8504 8511 8512 "
     "8513 8514 8515 8517 8518 9504 9515 9517 9518 9521 9524 9525 9527"},
    {"ICL", "0100 0200 0400 0700 0800 0A00 0B00 0D00 0F00 1400 1600 1900 1A00 1C00 1D00 2200 2400"},
    {"IVM", "1700"},
    {"GSM",
     "36B4 36B9 3AA0 3AA2 3AAF 3AB0 3AB6 426C 426D 426E 4273 4274 4277 4278 427E 427F 4280 "
     "4281 4284 42CF 4E21"},
    {"MAG", "5620 5624 5626"},
    {"MEL", "0040 2040 2040 6140 8040 4040 408F 40C0"},
    {"MIR", "0721 6815 6817 6917 8217 8520 8521 9321"},
    {"NAN",
     "0000 0400-0406 0502 0503 0506-0509 050A-050F 0510-0514 0580 0800 0802 0805 0882 0900 "
     "0902 0906 0907 090A 090B 090C 090F 0910-0914 098A 098C 098F 0991 0993"},
    {"NEC", "37FA 37FB 3A66 3C00 3C0A 3C14 3C1E 3D5E 3D68 3E4E 43A8 43B2 43BC 4416 533E 53B6"},
    {"NOK", "008D 0098 00A3 00A9 00AB 00AD 00B7 00B8 00BB 00BC 00D2"},
    {"OQI", "3138 3141 3232 3233 3234 3332 3333 3432 3832 4637"},
    {"PGS", "003B 003D"},
    {"PHL", "0200 0500 0700 0800 1200 1800 2000 2600 2800 3800 5600 700B 8000"},
    {"MEI", "1604 1610"},
    {"SAM", "0000 0100 1530 4610 4690 4D50 4D51 4D52 4D70-4D74 5450 6D20"},
    {"SDI", "1428 1528 1529 1530 4690 4D70 4D71 5451"},
    {"TAT", "1F65 1F67 2F44 2F45 434D 4855"},
    {"TRL", "061C 0622"},
    {"VSC",
     "0C00 0C0F 0C1F 1600 2601 2600 3141 3142 3143 3145 3252 3253 334B 334C 3351 344B 344C "
     "3451 354D 354E 3550 3644 3646 3648 364A 364B 364C 3744 3746 3748 374B 374C 3844 3846 "
     "3848 384A 384B 384C 3944 3946 3948 394A 394B 394C 424A 424B 424C 434A 434B 434C 4439 "
     "444A 4637"},
};

// The ids the table gives a name of its own (written like the ids above, with their maker).
constexpr std::pair<const char*, const char*> kModelNames[] = {
    {"AOCA566", "AOC SPECTRUM 5Nlr"},
    {"AOCD350", "AOC SPECTRUM 4V, 4VA, 4Vlr, 4VlrA"},
    {"API0037", "AcerView 55"},
    {"APP0352", "AppleVision 850"},
    {"CPL096B", "ALFA TH-450"},
    {"CPQ0011-0016 CPQ0100 CPQ0146 CPQ0147", "COMPAQ 1024"},
    {"CPQ0017-0019 CPQ001A CPQ0020 CPQ0021 CPQ0029 CPQ002A-002C CPQ0746 CPQ0747 CPQ0946-0949",
     "COMPAQ PRB"},
    {"DEC06FA", "Digital 21\" Color (FR-PCXAV-WZ)"},
    {"DEL139A-139D", "Dell Ultrascan 14XE"},
    {"HTCAB6F", "CM-1711M"},
    {"HTCABE0", "Hitachi, Ltd CM802"},
    {"MAG5620", "DX1595"},
    {"MEL2040", "Mitsubishi Diamond Scan 20H (FR-8905)"},
    {"MIR0721", "PROOFSCREEN miroC21107"},
    {"TAT1F65", "Intelliscan TM651x series 15"},
    {"VSC2600 VSC3944 VSC3946 VSC3948 VSC4439", "ViewSonic 15GS-2"},
    {"VSC4637", "ViewSonic 1769DC"},
};

// Four uppercase digits with leading zeros, the same form in which DecodeEDID builds a product
// code: 26 gives "001A". The mask keeps the result at four digits, which the buffer holds with
// room for the end mark.
std::string Hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  return buf;
}

// "0011-0013 001A" gives 0011, 0012, 0013, 001A.
std::vector<std::string> Expand(const std::string& list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  // Reading with >> splits at any run of blanks, so the string literals of a long list may be
  // joined with single or double blanks. An empty list gives no ids.
  for (std::string item; in >> item;) {
    const auto dash = item.find('-');
    if (dash == std::string::npos) {
      // An item without a dash is taken as written, with its maker if it has one, and its digits
      // are not checked.
      out.push_back(item);
      continue;
    }
    const std::string first = item.substr(0, dash);
    // The last four characters of the lower end are its number and whatever stands before them is
    // the maker, repeated for each id. "CPQ0011-0016" splits into "CPQ" and 0011 and gives CPQ0011
    // to CPQ0016; "0011-0019" has an empty prefix. The lower end therefore needs all four digits,
    // since with fewer the number part would be empty and std::stoul would throw.
    const std::string prefix = first.substr(0, first.size() - 4);
    const unsigned from = std::stoul(first.substr(prefix.size()), nullptr, 16);
    // The upper end must be written without the maker, because everything after the dash is read
    // as the number.
    const unsigned to = std::stoul(item.substr(dash + 1), nullptr, 16);
    // A range whose upper end is below the lower one adds nothing.
    for (unsigned v = from; v <= to; ++v) out.push_back(prefix + Hex4(v));
  }
  return out;
}

// The full model table as pairs of id and name, shared by the three model functions. It is built
// on the first call and kept until the program ends, so the reference stays valid. The
// initialisation of a local static is thread-safe, and the rows are const afterwards.
const std::vector<std::pair<std::string, std::string>>& Models() {
  static const auto rows = [] {
    // Names by full id, gathered first so that each row below can look its name up. With emplace
    // the first name stays if an id is named twice.
    std::map<std::string, std::string> named;
    for (const auto& [ids, name] : kModelNames)
      for (const std::string& id : Expand(ids)) named.emplace(id, name);
    std::vector<std::pair<std::string, std::string>> out;
    // Rows come from the id list alone. A name whose id is missing from that list is never used,
    // so a new named model has to be entered in both tables.
    for (const auto& [maker, ids] : kModelIds) {
      const std::string makerName = PnpMakerName(maker);
      // An id listed twice gives two rows with the same name, as MEL 2040 does. A lookup takes the
      // first of them, but the row count includes both.
      for (const std::string& digits : Expand(ids)) {
        const std::string id = maker + digits;
        auto it = named.find(id);
        // DEL139A has a name of its own and becomes "Dell Ultrascan 14XE"; DEL2210 has none and
        // becomes "Dell 2210".
        out.emplace_back(id, it != named.end() ? it->second : makerName + " " + digits);
      }
    }
    return out;
  }();
  return rows;
}

}  // namespace

std::string PnpMakerName(const std::string& code) {
  for (const MakerRow& row : kMakers)
    if (code == row.code) return row.name;
  // Handing the code back keeps the maker part filled when DecodeEDID builds a model from maker
  // and monitor name.
  return code;
}

std::string PnpModelName(const std::string& id) {
  // The whole id must match, by case, so a maker code without its product digits finds nothing.
  // The scan runs over all rows in the worst case, which suits a table of this size looked up once
  // per decoded block.
  for (const auto& [key, name] : Models())
    if (id == key) return name;
  // DecodeEDID takes the empty result as the sign to name the monitor from its block instead.
  return {};
}

std::size_t PnpMakerCount() {
  return std::size(kMakers);
}

std::size_t PnpModelCount() {
  // Counts the expanded rows, not the entries of the source table, and builds the table if this is
  // the first use.
  return Models().size();
}

std::pair<std::string, std::string> PnpModelRow(std::size_t i) {
  // The index runs from 0 to PnpModelCount() - 1, and at() throws std::out_of_range beyond that.
  // Row 0 is "AOCA566" with "AOC SPECTRUM 5Nlr". The caller gets a copy.
  return Models().at(i);
}

}  // namespace wmibrowser
