// The monitor module: its tables, the decoder's fields and report, agreement with edid-decode
// on the same blocks, and the collection over the display entries of the device tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "platform/registry/Registry.h"
#include "platform/sysinfo/DeviceRegistry.h"
#include "platform/wmi/StdRegProv.h"
#include "tests/wmibrowser/EdidBlocks.h"
#include "tests/wmibrowser/WmiFixture.h"
#include "wmibrowser/EDID.h"
#include "wmibrowser/WMIBrowserCore.h"

namespace {

using edidtest::Hex;
using wmibrowser::DecodeEDID;

// Mode 1 of DecodeEDID returns the full report. All three arguments are named variables of this
// function, so nothing the decoder does to them can reach the caller's texts.
std::string Report(std::string monitor, std::string hex) {
  std::int32_t mode = 1;
  return DecodeEDID(monitor, hex, mode);
}

// Mode 0 returns the one-line monitor name. A specific description comes back unchanged. A generic
// one is replaced by the model text, so the tests pass "Plug and Play Monitor" when they want the
// name built from the block.
std::string Name(std::string monitor, std::string hex) {
  std::int32_t mode = 0;
  return DecodeEDID(monitor, hex, mode);
}

// The value of a report line by its label ("Serial Number"); "" when the line is missing.
std::string Field(const std::string& report, const std::string& label) {
  // The final line has no CR LF, so the end is then taken as the report's size. That sets start to
  // size + 2 and ends the loop. An empty report takes one pass and falls through to "".
  std::size_t start = 0;
  while (start <= report.size()) {
    auto end = report.find("\r\n", start);
    if (end == std::string::npos) end = report.size();
    const std::string line = report.substr(start, end - start);
    // A report line is one leading character, 28 characters of label padded with dots or blanks,
    // then the value from index 29. Shorter lines are skipped because substr(29) would throw on
    // them. A line of exactly 29 characters gives an empty value, which callers can't tell from a
    // missing line.
    if (line.size() >= 29) {
      std::string key = line.substr(1, 28);
      while (!key.empty() && (key.back() == '.' || key.back() == ' ')) key.pop_back();
      if (key == label) {
        // Further lines of the value stand indented under it.
        std::string value = line.substr(29);
        // The appended part keeps its CR LF and its 29 blanks, so a two-line value comes back just
        // as it stands in the report. EdidDecode joins its info texts the same way, which lets the
        // two be compared directly.
        const std::string more = "\r\n" + std::string(29, ' ');
        while (report.compare(end, more.size(), more) == 0) {
          // After the last line find gives npos, and the clamp to the size keeps the next compare
          // in range. At that position compare sees an empty rest, differs from the pattern and
          // ends the loop.
          const auto next = std::min(report.find("\r\n", end + 2), report.size());
          value += report.substr(end, next - end);
          end = next;
        }
        return value;
      }
    }
    start = end + 2;
  }
  return {};
}

// 128 zero bytes with some set, as hex text.
std::string Bytes(std::initializer_list<std::pair<int, int>> set) {
  // Only the listed bytes are set, so the block lacks the fixed header that edidtest::Build
  // writes. The field cases therefore also show that the decoder reads a block without insisting
  // on that header.
  std::string b(128, '\0');
  for (auto [i, v] : set) b[static_cast<std::size_t>(i)] = static_cast<char>(v);
  return Hex(b);
}

TEST(EdidTablesTest, SizesNamesAndLookups) {
  // The two sizes are pinned, so adding or dropping a table row means changing these numbers too.
  // The model count is an ASSERT because the loop below reads every row by index.
  EXPECT_EQ(wmibrowser::PnpMakerCount(), 54u);
  ASSERT_EQ(wmibrowser::PnpModelCount(), 547u);
  std::set<std::string> ids;
  std::map<std::string, int> perMaker;
  std::set<std::string> makersOfModels;
  for (std::size_t i = 0; i < wmibrowser::PnpModelCount(); ++i) {
    const auto [id, name] = wmibrowser::PnpModelRow(i);
    ASSERT_TRUE(std::regex_match(id, std::regex("[A-Z]{3}[0-9A-F]{4}"))) << id;
    ids.insert(id);
    ++perMaker[id.substr(0, 3)];
    makersOfModels.insert(id.substr(0, 3));
    EXPECT_FALSE(name.empty()) << id;
  }
  // There are 547 rows but 546 distinct ids, so exactly one id stands in the table twice. The set
  // drops the repeat, while perMaker counts both rows.
  EXPECT_EQ(ids.size(), 546u);
  EXPECT_EQ(perMaker["CPQ"], 91);
  // Every maker of the model table is in the maker table.
  const std::set<std::string> sameName = {"AOC", "AST", "CTX", "IBM", "MAG", "NEC"};
  // A maker lookup that finds nothing returns the code itself, so a result different from the code
  // proves an entry. The codes in sameName are left out because this comparison would prove
  // nothing for a maker whose name is its own code.
  for (const std::string& m : makersOfModels) {
    if (!sameName.count(m)) {
      EXPECT_NE(wmibrowser::PnpMakerName(m), m) << m;
    }
  }

  // Lookups must match the whole id exactly: lower case or a trailing blank finds nothing. Unlike
  // the maker lookup, a miss gives "" and not the text that was asked for. Several ids may share
  // one name, as CPQ0016 and CPQ0147 do.
  const std::pair<const char*, const char*> models[] = {
      {"AOCA566", "AOC SPECTRUM 5Nlr"},
      {"AOCD350", "AOC SPECTRUM 4V, 4VA, 4Vlr, 4VlrA"},
      {"API0037", "AcerView 55"},
      {"APP0352", "AppleVision 850"},
      {"CPL096B", "ALFA TH-450"},
      {"CPQ0016", "COMPAQ 1024"},
      {"CPQ0147", "COMPAQ 1024"},
      {"CPQ0021", "COMPAQ PRB"},
      {"CPQ0949", "COMPAQ PRB"},
      {"CPQ002C", "COMPAQ PRB"},
      {"CPQ0022", "COMPAQ 0022"},
      {"DEC06FA", "Digital 21\" Color (FR-PCXAV-WZ)"},
      {"DEL139C", "Dell Ultrascan 14XE"},
      {"DEL2210", "Dell 2210"},
      {"HTCAB6F", "CM-1711M"},
      {"HTCABE0", "Hitachi, Ltd CM802"},
      {"MAG5620", "DX1595"},
      {"MEL2040", "Mitsubishi Diamond Scan 20H (FR-8905)"},
      {"MIR0721", "PROOFSCREEN miroC21107"},
      {"TAT1F65", "Intelliscan TM651x series 15"},
      {"VSC4439", "ViewSonic 15GS-2"},
      {"VSC4637", "ViewSonic 1769DC"},
      {"GSM4E21", "LG 4E21"},
      {"cpq0021", ""},
      {"CPQ0021 ", ""},
      {"XYZ0001", ""},
  };
  for (const auto& [id, name] : models) EXPECT_EQ(wmibrowser::PnpModelName(id), name) << id;
  int compaqPrb = 0;
  for (std::size_t i = 0; i < wmibrowser::PnpModelCount(); ++i)
    compaqPrb += wmibrowser::PnpModelRow(i).second == "COMPAQ PRB";
  EXPECT_EQ(compaqPrb, 16);

  // Codes are compared with case, so "dEL" misses and comes back as it went in, as do "@@@" and
  // the empty text. Two codes may lead to one name, as HIT and HTC do.
  const std::pair<const char*, const char*> makers[] = {
      {"DEL", "Dell"},         {"dEL", "dEL"},          {"HIT", "Hitachi"},   {"HTC", "Hitachi"},
      {"PBE", "Packard Bell"}, {"PBN", "Packard Bell"}, {"FUJ", "Fujitsu\""}, {"___", "Targa"},
      {"@@@", "@@@"},          {"LGP", "LG-Phillips"},  {"ZCM", "Zenith"},    {"", ""},
  };
  for (const auto& [code, name] : makers) EXPECT_EQ(wmibrowser::PnpMakerName(code), name) << code;
}

// Each case sets only the bytes its field needs. The maker is three 5-bit letters counted from 64,
// high byte first: 16 and 172 form 0x10AC, which splits into 4, 5 and 12, so D, E and L. Product
// and serial number are stored low byte first: 165 and 160 give A0A5, and 128 in byte 15 alone
// gives 2147483648, so the serial number must be unsigned.
TEST(EdidDecodeTest, FieldsOfTheBlock) {
  const std::string dev = "Plug and Play Monitor";
  // Expected values come from simple sums. The year is 1990 + 15 = 2005 and gamma is (120 + 100) /
  // 100 = 2.20. A size of 47 x 30 cm has a diagonal of about 55.76 cm, or 22.0 inches. In the
  // malformed case "1G" counts as 1 and "ZZ" as 0, so the word 0x0100 holds the letters 0, 8 and
  // 0: "@H@".
  struct Case {
    std::string hex;
    const char* label;
    const char* value;  // "" : the line is missing
  } cases[] = {
      {Bytes({{8, 16}, {9, 172}}), "Manufacturer", "Dell"},
      {Bytes({{8, 16}, {9, 172}, {10, 165}, {11, 160}}), "Device ID", "DELA0A5"},
      {Bytes({{12, 1}, {13, 1}, {14, 1}, {15, 1}}), "Serial Number", "16843009"},
      {Bytes({{15, 128}}), "Serial Number", "2147483648"},
      {Bytes({}), "Serial Number", ""},
      {Bytes({{17, 15}}), "Manufacture Date", "2005"},
      {Bytes({{16, 12}, {17, 15}}), "Manufacture Date", "2005, ISO week 12"},
      {Bytes({{18, 1}, {19, 3}}), "EDID Version", "1.3"},
      {Bytes({{18, 207}, {19, 3}}), "EDID Version", "N/A"},
      {Bytes({{20, 0x80}}), "Display type and signal", "Digital"},
      {Bytes({{20, 0x80}}), "Sync input support", ""},
      {Bytes({{20, 0x0E}}), "Display type and signal", "Analog 0.700V/0.300V (1.00 Vp-p)"},
      {Bytes({{20, 0x0E}}), "Sync input support", "Separate sync, Composite sync, Sync on green"},
      {Bytes({{20, 0x20}}), "Display type and signal", "Analog 0.714V/0.286V"},
      {Bytes({{20, 0x40}}), "Display type and signal", "Analog 0.100V/0.400V"},
      {Bytes({{20, 0x60}}), "Display type and signal", "Analog"},
      {Bytes({{20, 0x60}}), "Sync input support", ""},
      {Bytes({{21, 47}, {22, 30}}), "Screen size", "470 x 300 mm (~22.0\")"},
      {Bytes({{23, 120}}), "Display gamma", "2.20"},
      {Bytes({{24, 0xE8}}), "Power management", "Standby, Suspend, Active Off/Sleep"},
      {Bytes({{24, 0xE8}}), "Display type", "RGB color"},
      {Bytes({}), "Power management", ""},
      {Bytes({}), "Display type", "non-RGB multicolor"},
      // A name ended by a line feed, and one that fills all 13 bytes.
      {Hex(edidtest::Build({.descriptors = {{0xFC, "DELL 1905FP"}}})), "Model Name", "DELL 1905FP"},
      {Hex(edidtest::Build({.descriptors = {{0xFC, "ABCDEFGHIJKLM"}}})), "Model Name",
       "ABCDEFGHIJKLM"},
      // A serial text replaces the number, the last of two names counts.
      {Hex(edidtest::Build({.serial = 7, .descriptors = {{0xFF, "X1"}}})), "Serial Number", "X1"},
      {Hex(edidtest::Build({.descriptors = {{0xFC, "ONE"}, {0xFC, "TWO"}}})), "Model Name", "TWO"},
      // Malformed pairs count as 0; a pair's leading hex digit counts alone.
      {std::string(16, '0') + "1GZZ", "Manufacturer", "@H@"},
  };
  // Field returns "" for a missing line, which is how the cases with an empty value check that the
  // report leaves the line out, for example the serial number when all four bytes are 0.
  for (const Case& c : cases) EXPECT_EQ(Field(Report(dev, c.hex), c.label), c.value) << c.label;

  // Model texts without a table entry: the maker with the diagonal, or with the name.
  EXPECT_EQ(Name(dev, Bytes({{8, 0x46}, {9, 0x53}, {21, 47}, {22, 30}})), "QRS 22.0\"");
  // Bytes 0x46 and 0x53 give the letters 17, 18 and 19, so QRS, which has no maker entry and
  // stands as its code. A serial number that isn't 0 is added in brackets; without one the
  // brackets are left out too.
  EXPECT_EQ(Name(dev, Bytes({{8, 0x46}, {9, 0x53}, {12, 5}})), "QRS 0.0\" (snr.: 5)");
  // The block's name already starts with the maker's name, here in lower case, so the maker isn't
  // put in front of it again. The next case has a name without the maker and does get the prefix.
  EXPECT_EQ(Name(dev, Hex(edidtest::Build(
                          {.maker = "SAM", .product = 1, .descriptors = {{0xFC, "samsung 710"}}}))),
            "samsung 710");
  EXPECT_EQ(Name(dev, Hex(edidtest::Build(
                          {.maker = "SAM", .product = 1, .descriptors = {{0xFC, "SyncMaster"}}}))),
            "Samsung SyncMaster");
  // Name mode takes the model text only for a generic description.
  const std::string dell = Hex(edidtest::Dell());
  for (const char* generic : {"Default Monitor", "Standardskjerm", "Vanlig fjernsyn",
                              "Plug and Play Monitor", "Generisk PnP-skjerm", "@x.inf,%m%;Y"})
    EXPECT_EQ(Name(generic, dell), "Dell Ultrascan 14XE (snr.: CN0J257)") << generic;
  // A specific description wins over the block, even though this block could supply a model name
  // and a serial number.
  EXPECT_EQ(Name("Acme 17", dell), "Acme 17");
  // The generic phrases are matched with case: the lower-case text counts as specific and is
  // returned as it is.
  EXPECT_EQ(Name("plug and play", dell), "plug and play");
  std::string m = "Plug and Play", e = dell;
  // Any mode but 0 and 1 must give an empty text. The two checks after it make sure that the call
  // leaves its input texts alone as well.
  std::int32_t other = 2;
  EXPECT_EQ(DecodeEDID(m, e, other), "");
  EXPECT_EQ(m, "Plug and Play");
  EXPECT_EQ(e, dell);

  // No block at all: letters of code 64, no device line, 1990, 0.0 and 0 x 0 mm.
  const std::string empty = Report("X", "");
  // Bytes beyond the end of the text are read as 0. Three letters of value 0 are "@@@", and a year
  // byte of 0 is 1990.
  EXPECT_EQ(Field(empty, "Manufacturer"), "@@@");
  EXPECT_EQ(Field(empty, "Device ID"), "");
  EXPECT_EQ(Field(empty, "Manufacture Date"), "1990");
  EXPECT_EQ(Field(empty, "EDID Version"), "0.0");
  EXPECT_EQ(Field(empty, "Screen size"), "0 x 0 mm (~0.0\")");

  // The argument is a decimal number as text, and the result always has eight digits: 232 = 128 +
  // 64 + 32 + 8 gives 11101000. The value 256, one past a byte, gives eight zeros.
  EXPECT_EQ(wmibrowser::ByteToBinaryText("5"), "00000101");
  EXPECT_EQ(wmibrowser::ByteToBinaryText("232"), "11101000");
  EXPECT_EQ(wmibrowser::ByteToBinaryText("256"), "00000000");
}

TEST(EdidDecodeTest, NorwegianSeparatorInDiagonalAndGamma) {
  // The override is process-wide state and has no guard object here. It is taken back right after
  // the report is made, so the checks and later tests don't run in Norwegian. Gamma byte 125
  // stands for 2.25.
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  const std::string r = Report("X", Bytes({{21, 47}, {22, 30}, {23, 125}}));
  strings::SetLanguageOverride(std::nullopt);
  EXPECT_EQ(Field(r, "Screen size"), "470 x 300 mm (~22,0\")");
  EXPECT_EQ(Field(r, "Display gamma"), "2,25");
}

// Each block's report equals its golden file byte for byte.
TEST(EdidDecodeTest, ReportsEqualTheirGoldenFiles) {
  // The golden files hold English text, so the language is fixed for the whole loop and doesn't
  // depend on the machine's setting. It is released after the last block.
  strings::SetLanguageOverride(strings::Language::kEnglish);
  const auto dir = testsupport::SourceDir() / "tests/wmibrowser/fixtures/edid";
  for (const auto& [stem, block] : edidtest::GoldenBlocks()) {
    const std::string report = Report("Plug and Play Monitor", Hex(block));
    const auto file = dir / (stem + ".report");
    // With this variable set, the run writes the report as the new golden file and then compares
    // it with itself. The comparison can't fail in such a run, so the rewritten files need to be
    // looked over by hand; the layout checks below still count.
    if (std::getenv("ZENVOLTA_WRITE_GOLDEN")) testsupport::WriteFile(file, report);
    EXPECT_EQ(report, testsupport::ReadFile(file)) << stem;
    // Every line ends with CR LF but the last; labels are 29 characters.
    EXPECT_EQ(report.find("\n"), report.find("\r\n") + 1);
    // A closing line break would show up as an extra empty row wherever the report is split at CR
    // LF.
    EXPECT_NE(report.back(), '\n');
    // The em dash takes several bytes, so the rule is built by appending it 27 times; the count
    // constructor of std::string repeats a single char only. With the leading blank the rule is 28
    // characters wide.
    std::string dashes = " ";
    for (int i = 0; i < 27; ++i) dashes += "\u2014";
    EXPECT_NE(report.find("\r\n" + dashes + "\r\n"), std::string::npos);
  }
  strings::SetLanguageOverride(std::nullopt);
}

// What edid-decode reads from the same bytes, in the decoder's words.
struct Facts {
  // EdidDecode fills every key for every block, with "" where the tool printed nothing. The
  // comparison reads with at(), which throws on a key that was never set, so a new check needs its
  // key filled there first.
  std::map<std::string, std::string> f;
};

// The tool reads a file, so the bytes are written to block.bin first, and each call overwrites the
// file of the call before. Every fact is then picked from the printed text by pattern and reshaped
// into the words of our report, so both sides compare as plain strings.
Facts EdidDecode(const std::string& bytes, const testsupport::TempDir& dir) {
  const auto file = dir / "block.bin";
  testsupport::WriteFile(file, bytes);
  const std::string out = testsupport::RunCommand("edid-decode -s '" + file.string() + "'");
  Facts facts;
  std::smatch m;
  // Gives the first group of the first match, or "". The match object m is shared with the
  // searches below, so the group is copied out as a string before another search overwrites it.
  auto find = [&](const char* re) {
    return std::regex_search(out, m, std::regex(re)) ? m[1].str() : std::string();
  };
  facts.f["maker"] = find("Manufacturer: (\\S+)");
  facts.f["product"] = find("Model: (\\d+)");
  // Digits must follow the colon directly, so the quoted serial text of a descriptor can't match
  // here. When that text exists it replaces the number, the same precedence that the decoder
  // follows.
  std::string serial = find("Serial Number: (\\d+)");
  if (std::regex_search(out, m, std::regex("Display Product Serial Number: '([^']*)'")))
    serial = m[1];
  facts.f["serial"] = serial;
  // The week is the first group and the year the second, but the report puts the year first: "week
  // 12 of 2005" becomes "2005, ISO week 12". Without a week only the year is taken.
  if (std::regex_search(out, m, std::regex("Made in: week (\\d+) of (\\d+)")))
    facts.f["date"] = m[2].str() + ", ISO week " + m[1].str();
  else
    facts.f["date"] = find("Made in: (\\d+)");
  facts.f["version"] = find("EDID Structure Version & Revision: (\\S+)");
  const bool analog = out.find("Analog display") != std::string::npos;
  // Translates the tool's signal levels into the report's wording. The last entry is empty because
  // the report then says just "Analog". at() throws for a level that isn't listed, so unexpected
  // output stops the test and can't pass as an empty text.
  const std::map<std::string, std::string> levels = {
      {"0.700 : 0.300 : 1.000", " 0.700V/0.300V (1.00 Vp-p)"},
      {"0.714 : 0.286 : 1.000", " 0.714V/0.286V"},
      {"1.000 : 0.400 : 1.400", " 0.100V/0.400V"},
      {"0.700 : 0.000 : 0.700", ""}};
  facts.f["signal"] =
      analog ? "Analog" + levels.at(find("Signal Level Standard: ([0-9.: ]+) V")) : "Digital";
  std::string sync;
  if (analog) {
    // The words are looked up in a fixed order, not in the order of the tool's line, so the joined
    // list comes out in the order the report uses.
    const std::string line = find("Sync: ([^\\n]*)");
    for (auto [word, text] :
         {std::pair{"Separate", "Separate sync"}, std::pair{"Composite", "Composite sync"},
          std::pair{"SyncOnGreen", "Sync on green"}})
      if (line.find(word) != std::string::npos)
        sync += (sync.empty() ? "" : ", ") + std::string(text);
  }
  facts.f["sync"] = sync;
  // The tool prints centimetres and the report millimetres, so a "0" is appended to each number:
  // 47 x 30 becomes 470 x 300. Output without a size line counts as 0 x 0 mm.
  if (std::regex_search(out, m, std::regex("Maximum image size: (\\d+) cm x (\\d+) cm")))
    facts.f["size"] = m[1].str() + "0 x " + m[2].str() + "0 mm";
  else
    facts.f["size"] = "0 x 0 mm";
  facts.f["gamma"] = find("Gamma: (\\S+)");
  std::string power;
  const std::string dpms = find("DPMS levels: ([^\\n]*)");
  for (auto [word, text] : {std::pair{"Standby", "Standby"}, std::pair{"Suspend", "Suspend"},
                            std::pair{"Off", "Active Off/Sleep"}})
    if (dpms.find(word) != std::string::npos)
      power += (power.empty() ? "" : ", ") + std::string(text);
  facts.f["power"] = power;
  // Both searches are needed: the text "Non-RGB color display" also contains "RGB color display",
  // so the first search alone would take it for RGB. Whatever fails either test counts as non-RGB
  // multicolor.
  facts.f["colour"] =
      out.find("RGB color display") != std::string::npos && out.find("Non-RGB") == std::string::npos
          ? "RGB color"
          : "non-RGB multicolor";
  facts.f["name"] = find("Display Product Name: '([^']*)'");
  std::string info;
  const std::regex alnum("Alphanumeric Data String: '([^']*)'");
  // A block may hold several info texts. They are joined with CR LF and 29 blanks, the form in
  // which Field returns a value of several lines.
  for (std::sregex_iterator it(out.begin(), out.end(), alnum), end; it != end; ++it)
    info += (info.empty() ? "" : "\r\n" + std::string(29, ' ')) + (*it)[1].str();
  facts.f["info"] = info;
  return facts;
}

TEST(EdidDecodeTest, AgreesWithEdidDecode) {
  strings::SetLanguageOverride(strings::Language::kEnglish);
  testsupport::TempDir dir;
  for (const auto& [stem, block] : edidtest::GoldenBlocks()) {
    SCOPED_TRACE(stem);
    const Facts peer = EdidDecode(block, dir);
    const std::string r = Report("M", Hex(block));
    const auto& f = peer.f;
    // The tool prints the three-letter code and the report the maker's name, so the code goes
    // through the module's own table first. The code itself is compared through the Device ID
    // below.
    EXPECT_EQ(Field(r, "Manufacturer"), wmibrowser::PnpMakerName(f.at("maker")));
    const std::string id = Field(r, "Device ID");
    // Three letters and four hex digits. The check is an ASSERT because the substr and stoul calls
    // after it would throw on a shorter text.
    ASSERT_EQ(id.size(), 7u);
    EXPECT_EQ(id.substr(0, 3), f.at("maker"));
    // The report gives the product in hex and the tool in decimal, so both are compared as
    // numbers: 139A equals 5018.
    EXPECT_EQ(std::stoul(id.substr(3), nullptr, 16), std::stoul(f.at("product")));
    EXPECT_EQ(Field(r, "Serial Number"), f.at("serial"));
    EXPECT_EQ(Field(r, "Manufacture Date"), f.at("date"));
    EXPECT_EQ(Field(r, "EDID Version"), f.at("version"));
    EXPECT_EQ(Field(r, "Display type and signal"), f.at("signal"));
    EXPECT_EQ(Field(r, "Sync input support"), f.at("sync"));
    // Only the millimetres are compared. The diagonal that follows them in the report is not among
    // the collected facts.
    EXPECT_EQ(Field(r, "Screen size").substr(0, f.at("size").size()), f.at("size"));
    EXPECT_EQ(Field(r, "Display gamma"), f.at("gamma"));
    EXPECT_EQ(Field(r, "Power management"), f.at("power"));
    EXPECT_EQ(Field(r, "Display type"), f.at("colour"));
    EXPECT_EQ(Field(r, "Model Name"), f.at("name"));
    EXPECT_EQ(Field(r, "Info"), f.at("info"));
  }
  strings::SetLanguageOverride(std::nullopt);
}

// The collection over the display entries that a private registry holds.
class MonitorEDIDTest : public wmitest::WmiTest {
 protected:
  // Writes one monitor entry as the device tree holds it. An entry without the Control key counts
  // as absent, and an empty block leaves the EDID value out altogether instead of storing an empty
  // one.
  void Monitor(const std::string& model, const std::string& instance,
               const std::vector<std::string>& ids, bool present, const std::string& block,
               const std::string& description = "Plug and Play Monitor") {
    const std::string path = "SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\" + model + "\\" + instance;
    std::string multi;
    // A multi-string value is a run of texts, each ended by a zero byte, with one more zero byte
    // to end the list.
    for (const auto& id : ids) multi += id + std::string(1, '\0');
    SetRegValue(path, "HardwareID", reg::kRegMultiSz, multi + std::string(1, '\0'));
    SetRegValue(path, "DeviceDesc", reg::kRegSz, description + std::string(1, '\0'));
    if (present) SetRegValue(path + "\\Control", "ActiveService", reg::kRegSz, "monitor");
    if (!block.empty()) SetRegValue(path + "\\Device Parameters", "EDID", reg::kRegBinary, block);
  }
  // Runs the collection with the summary's monitor text set before.
  void Collect() {
    // The results land in the module's shared record, so the monitor text is set again before each
    // run. Otherwise a run that finds nothing would show the list of the run before.
    auto& m = wmibrowser::Module();
    m.RegProvider = std::make_shared<wmi::StdRegProv>();
    m.HostInfo.Monitor = wmi::Value(";Generic PnP Monitor");
    EXPECT_EQ(wmibrowser::ReadMonitorEDID(), "");
  }
  std::string MonitorText() { return wmibrowser::Module().HostInfo.Monitor.ToText(); }
  std::string EdidText() { return wmibrowser::Module().HostInfo.MonitorEDID.ToText(); }
};

TEST_F(MonitorEDIDTest, RegistryWalk) {
  // Nothing under the display key: Monitor keeps the summary's text.
  Collect();
  // A walk without a usable monitor leaves the block list empty and doesn't touch the monitor
  // text.
  EXPECT_EQ(EdidText(), "");
  EXPECT_EQ(MonitorText(), ";Generic PnP Monitor");

  // Present and with a valid block, yet the entry must be skipped because its model is
  // Default_Monitor. The entry after it is skipped for lack of a Control key.
  Monitor("Default_Monitor", "1", {"MONITOR\\Default_Monitor"}, true, edidtest::Dell());
  Monitor("QRS0102", "4", {"Monitor\\QRS0102"}, false, edidtest::Unlisted());  // absent
  Collect();
  EXPECT_EQ(EdidText(), "");
  EXPECT_EQ(MonitorText(), ";Generic PnP Monitor");

  Monitor("DEL139A", "5", {"MONITOR\\DEL139A", "*PNP09FF"}, true, edidtest::Dell());
  // Only the part after the last semicolon of a description is used, here "Acme 19". The block has
  // 256 bytes, of which the list keeps the first 128.
  Monitor("DEL139B", "6", {"Monitor\\DEL139B"}, true, edidtest::WithExtension(), "x;y;Acme 19");
  // Semicolon and bar separate entries and fields in the list, so they may not survive in a name:
  // "AB;CD|EF" is reduced to "CD EF".
  Monitor("SAM7777", "7", {"MONITOR\\SAM7777"}, true, edidtest::Separators());
  Monitor("SAM7778", "8", {"MONITOR\\SAM7778"}, true, "");  // no block
  // Each of its hardware ids that names a monitor counts.
  Monitor("SAM7779", "9", {"MONITOR\\A", "PCI\\C", "monitor\\B"}, true, edidtest::Unlisted(), "");
  Collect();
  std::string dell = Hex(edidtest::Dell());
  const std::string ext = Hex(edidtest::WithExtension()).substr(0, 256);
  const std::string unlisted = Hex(edidtest::Unlisted());
  // Each entry is a semicolon, the name, a bar and the hex text. The present monitor without a
  // block shows the name made from zeros and nothing after the bar. The last entry has an empty
  // description, which doesn't count as generic, so its two monitor ids give two nameless entries;
  // the PCI id gives none.
  EXPECT_EQ(EdidText(), ";Dell Ultrascan 14XE (snr.: CN0J257)|" + dell + ";Acme 19|" + ext +
                            ";CD EF|" + Hex(edidtest::Separators()) + ";@@@ 0.0\"|;|" + unlisted +
                            ";|" + unlisted);
  EXPECT_EQ(MonitorText(), ";Dell Ultrascan 14XE (snr.: CN0J257);Acme 19;CD EF;@@@ 0.0\";;");
  // The report of the first monitor, as the unit view asks for it.
  wmibrowser::WMIBrowserCore core;
  std::string name = "Dell", none;
  EXPECT_EQ(core.GetEDIDData(name, dell), Report("Dell", dell));
  EXPECT_EQ(core.GetEDIDData(name, none), "");
}

// The device tree's monitors from the DRM connectors below the system root, through the whole
// host summary of this machine.
TEST_F(MonitorEDIDTest, ConnectorsOfTheSystemRoot) {
  testsupport::TempDir root;
  // Lays out one connector the way the kernel shows it: a directory with a status line and the raw
  // block in edid. A second call with the same name overwrites both files.
  auto connector = [&](const std::string& name, const char* status, const std::string& edid) {
    const auto d = root / "sys/class/drm" / name;
    std::filesystem::create_directories(d);
    testsupport::WriteFile(d / "status", std::string(status) + "\n");
    testsupport::WriteFile(d / "edid", edid);
  };
  connector("card0-DP-1", "connected", edidtest::Dell());
  connector("card0-HDMI-A-1", "connected", edidtest::KernelBlock("1920x1080"));
  connector("card0-VGA-1", "disconnected", "");
  connector("card1-DP-2", "connected", edidtest::WithExtension());
  connector("card1-DP-3", "disconnected", edidtest::Unlisted());  // known once, absent now
  // Declared after root, so it is destroyed before the directory it points to is removed.
  testsupport::ScopedEnv sysroot("ZENVOLTA_SYSROOT", root.path().c_str());
  wmibrowser::WMIBrowserCore core;
  std::string password;
  bool res = false;
  com::WMIInfo h = core.GetHostWMIInfo("", "", password, res);
  ASSERT_TRUE(res);
  const std::string dell = Hex(edidtest::Dell());
  const std::string fhd = Hex(edidtest::KernelBlock("1920x1080"));
  // A list entry holds the base block only: 128 bytes are 256 hex digits, and the extension is cut
  // off.
  const std::string ext = Hex(edidtest::WithExtension()).substr(0, 256);
  // Model keys in the order of the connectors that first show them.
  EXPECT_EQ(h.MonitorEDID.ToText(), ";Dell Ultrascan 14XE (snr.: CN0J257)|" + dell +
                                        ";LNX Linux FHD (snr.: Linux #0)|" + fhd +
                                        ";Dell Ultrascan 14XE|" + ext);
  EXPECT_EQ(
      h.Monitor.ToText(),
      ";Dell Ultrascan 14XE (snr.: CN0J257);LNX Linux FHD (snr.: Linux #0);Dell Ultrascan 14XE");

  // An empty edid file: an entry without bytes; no connector: the desktop monitors' text.
  std::filesystem::remove_all(root / "sys/class/drm");
  connector("card0-DP-1", "connected", "");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the view's reading is kept 1 s
  h = core.GetHostWMIInfo("", "", password, res);
  // The connector still counts as a monitor, and the missing bytes read as zeros, as for the
  // registry entry without a block.
  EXPECT_EQ(h.MonitorEDID.ToText(), ";@@@ 0.0\"|");
  std::filesystem::remove_all(root / "sys/class/drm");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  h = core.GetHostWMIInfo("", "", password, res);
  EXPECT_EQ(h.MonitorEDID.ToText(), "");
  EXPECT_EQ(h.Monitor.ToText(), "");
}

}  // namespace
