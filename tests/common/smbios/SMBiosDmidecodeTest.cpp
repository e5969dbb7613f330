// The decoder against an independent decoder of the same bytes: every fixture table is
// written as a dump, read by `dmidecode --from-dump`, and each field that both show must
// agree. Where the two word an enumeration differently, the table of texts below names the
// pair; every other text must match up to case, blanks and hyphens.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>

#include "common/smbios/m_SMBiosBios.h"
#include "tests/common/smbios/Decode.h"
#include "tests/common/smbios/SMBiosFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using smbios::SMBiosDecoder;

// One block of the other decoder's output, opened by its "Handle 0x" line. Fields are keyed by the
// label as printed, so the keys passed to Agreement must match that text exactly, blanks and case
// included.
struct DmiRecord {
  int type = -1;
  std::map<std::string, std::string> fields;  // a list's items joined by ","
};

// Walks the output line by line and lets the indentation decide: a handle line opens a record, one
// tab starts a field, two tabs add an item to the field last started. A title line or a blank line
// matches no branch and is dropped. Records keep the order of the output, which the test relies on
// to pair them with our arrays.
std::vector<DmiRecord> ParseDmidecode(const std::string& out) {
  std::vector<DmiRecord> records;
  std::string listKey;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    // A last line without a newline still counts: it runs to the end of the text, and start then
    // lands past the end and stops the loop.
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    start = end + 1;
    if (line.rfind("Handle 0x", 0) == 0) {
      const auto t = line.find("DMI type ");
      // "DMI type " is 9 characters long, and atoi stops at the first character that is no digit,
      // so "DMI type 17, 27 bytes" gives 17.
      records.push_back(DmiRecord{std::atoi(line.c_str() + t + 9), {}});
      // Without this, an item in the new record could be filed under the last label of the record
      // before it.
      listKey.clear();
    } else if (records.empty()) {
      // Anything ahead of the first handle line is preamble. The branches below call
      // records.back(), which needs at least one record.
      continue;
    } else if (line.rfind("\t\t", 0) == 0) {
      // The two-tab test has to come before the one-tab test, since a line with two tabs also
      // starts with one.
      std::string& v = records.back().fields[listKey];
      // Items follow whatever the field's own line held: a value of "4" with the items "a" and "b"
      // becomes "4,a,b", and a field with nothing behind its colon becomes "a,b".
      if (!v.empty()) v += ",";
      v += line.substr(2);
    } else if (line.rfind("\t", 0) == 0) {
      const auto colon = line.find(':');
      // A line without a colon leaves listKey alone, so items after it still go to the earlier
      // field.
      if (colon == std::string::npos) continue;
      listKey = line.substr(1, colon - 1);
      // Skips the colon and the blank behind it. When the colon ends the line, colon + 2 is one
      // past the size and substr would throw, hence the test.
      std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
      // Stored even when empty, so that a label without a value still counts as present. A label
      // repeated within one record replaces the earlier value.
      records.back().fields[listKey] = value;
    }
  }
  return records;
}

// Our texts that the other decoder words differently for the same code.
const std::map<std::string, std::string> kOtherWording = {
    {"AC Power Restore", "AC Power Restored"},
    {"Unkown", "Unknown"},
    {"Space-saving\"", "Space-saving"},
    {"SubChassis", "Sub Chassis"},
    {"Multi-system Chassis", "Multi-system"},
    {"Pentium(r) III processor", "Pentium III"},
    {"Pentium(r) 4 Processor", "Pentium 4"},
    {"Intel(r) Xeon", "Xeon"},
    {"AMD Athlon 64 Processor Family", "Athlon 64"},
    {"One Way Interleave", "One-way Interleave"},
    {"Two Way Interleave", "Two-way Interleave"},
    {"Four Way Interleave", "Four-way Interleave"},
    {"Single Bit Error Correcting", "Single-bit Error Correcting"},
    {"Fast Page Mode", "FPM"},
    {"DB-9 pin male", "DB-9 male"},
    {"DB-15 pin female", "DB-15 female"},
    {"Mini-jack (headphones)", "Mini Jack (headphones)"},
    {"PCI - 66MHz Capable", "PCI-66"},
    {"Short Length", "Short"},
    {"Long Length", "Long"},
    {"5V", "5.0 V"},
    {"3.3V", "3.3 V"},
    {"2.9V", "2.9 V"},
    {"70ns", "70 ns"},
    {"60ns", "60 ns"},
    {"50ns", "50 ns"},
};

// Lower case, and blanks, hyphens and commas as one blank.
std::string Loose(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '-' || c == ',') {
      // A run of separators becomes one blank and a leading one is dropped, so "Other, Unknown"
      // and "Other,Unknown" both end as "other unknown".
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      // tolower is undefined for negative values, which a plain char above 127 can have; the cast
      // avoids that.
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Each item of a comma list in the other decoder's wording.
std::string Reworded(const std::string& ours) {
  std::string out;
  std::size_t start = 0;
  // With <= an empty text still makes one pass and returns empty. After the last item start is
  // size + 1, which ends the loop.
  while (start <= ours.size()) {
    std::size_t end = ours.find(',', start);
    if (end == std::string::npos) end = ours.size();
    std::string item = ours.substr(start, end - start);
    // The whole item must equal a key of the table, case and blanks included; an item not listed
    // passes through unchanged.
    if (auto it = kOtherWording.find(item); it != kOtherWording.end()) item = it->second;
    if (!out.empty()) out += ",";
    out += item;
    start = end + 1;
  }
  return out;
}

// "512 kB", "4 MB", "1 GB" and our "512 KB", "128 MB" in kilobytes; -1 when not a size.
long long Kilobytes(const std::string& s) {
  char* end = nullptr;
  const long long n = std::strtoll(s.c_str(), &end, 10);
  // strtoll leaves end at the start when it finds no digits, so a text such as "Unknown" is told
  // apart from a real 0.
  if (end == s.c_str()) return -1;
  // The unit keeps its leading blank and must be all that is left: "4 MB" gives 4096, while "4 MB
  // (x)" gives -1.
  const std::string unit = end;
  if (unit == " kB" || unit == " KB") return n;
  if (unit == " MB") return n * 1024;
  if (unit == " GB") return n * 1024 * 1024;
  return -1;
}

// The other decoder's UUID text in table byte order, as we keep it.
std::string TableOrderUuid(const std::string& shown, int version) {
  std::string hex;
  for (char c : shown) {
    if (c != '-') hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // A text that is not 32 digits long is no UUID and is returned without its hyphens in upper
  // case. From version 2.6 on, the first three fields are shown with their bytes reversed against
  // the table; before that the shown order is the table's.
  if (hex.size() != 32 || version < 26) return hex;
  // Reverses the byte pairs of one field, where at counts hex digits and bytes counts bytes. The
  // copy in part is needed because hex is overwritten while it is being read.
  auto swap = [&hex](std::size_t at, std::size_t bytes) {
    std::string part = hex.substr(at, 2 * bytes);
    for (std::size_t i = 0; i < bytes; ++i)
      hex.replace(at + 2 * i, 2, part.substr(2 * (bytes - 1 - i), 2));
  };
  // The fields of 4, 2 and 2 bytes start at digits 0, 8 and 12; the last 8 bytes stay.
  // "00112233-4455-6677-8899-AABBCCDDEEFF" becomes "33221100554477668899AABBCCDDEEFF".
  swap(0, 4);
  swap(8, 2);
  swap(12, 2);
  return hex;
}

// Compares our fields with one record of the other decoder. The checks are EXPECTs, so one
// mismatch does not hide the next, and where_ names the fixture, type and index in their messages.
// The record is held by reference and must outlive the object.
class Agreement {
 public:
  Agreement(const DmiRecord& r, std::string where) : r_(r), where_(std::move(where)) {}

  // A string field: our empty text is the other's "Not Specified" or no line at all.
  void String(const char* key, const std::string& ours) const {
    auto it = r_.fields.find(key);
    if (it == r_.fields.end() || it->second == "Not Specified") {
      EXPECT_EQ(ours, "") << where_ << " " << key;
    } else {
      EXPECT_EQ(ours, it->second) << where_ << " " << key;
    }
  }
  // An enumeration or list text.
  void Text(const char* key, const std::string& ours) const {
    // Reworded must run first because it splits at commas, which Loose turns into blanks.
    // "3.3V,5V" becomes "3.3 V,5.0 V" and then "3.3 v 5.0 v".
    EXPECT_EQ(Loose(Reworded(ours)), Loose(Other(key))) << where_ << " " << key;
  }
  // A size in kilobytes.
  void Size(const char* key, long long oursKb) const {
    EXPECT_EQ(oursKb, Kilobytes(Other(key))) << where_ << " " << key << " " << Other(key);
  }
  // A number with the other's unit behind it; its "Unknown" stands for ours of 0.
  void Number(const char* key, const std::string& ours, const char* unit = "") const {
    const std::string other = Other(key);
    if (other == "Unknown") {
      EXPECT_EQ(ours, "0") << where_ << " " << key;
    } else {
      // The unit is appended to ours as is, so it needs its leading blank: "100" with " MHz" is
      // compared with "100 MHz".
      EXPECT_EQ(ours + unit, other) << where_ << " " << key;
    }
  }
  // A missing label is reported as a failure here, unlike in String, and the empty result lets the
  // remaining checks run.
  std::string Other(const char* key) const {
    auto it = r_.fields.find(key);
    EXPECT_NE(it, r_.fields.end()) << where_ << " has no " << key;
    return it == r_.fields.end() ? "" : it->second;
  }
  bool Has(const char* key) const { return r_.fields.count(key) != 0; }

 private:
  const DmiRecord& r_;
  std::string where_;
};

long long OurKb(const std::string& s) {
  return Kilobytes(s);
}

// The parameter is the file name of a fixture.
class SMBiosAgreement : public ::testing::TestWithParam<const char*> {};

// Sends one table down two paths, through a dump file and dmidecode into records, and through our
// decoder into d. It then walks the records and compares each with our entry of the same type and
// index, and at the end compares the counts.
TEST_P(SMBiosAgreement, FieldsAgreeWithTheOtherDecoder) {
  const std::string name = GetParam();
  const auto table =
      smbiosfixture::LoadFixture(testsupport::SourceDir() / "tests/common/smbios/fixtures" / name);
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "table.bin", table.Dump());
  int status = -1;
  // Standard error goes to a file of its own, which keeps warnings out of the text to be parsed
  // and lets them be checked below. The quotes allow for blanks in the paths.
  const std::string out =
      testsupport::RunCommand("dmidecode --from-dump '" + (dir / "table.bin").string() + "' 2>'" +
                                  (dir / "stderr.txt").string() + "'",
                              &status);
  // 127 is the shell's exit code for a command it cannot find. This has to come before the check
  // for 0, or a machine without the tool would fail instead of skipping.
  if (status == 127) GTEST_SKIP() << "dmidecode is not installed";
  ASSERT_EQ(status, 0);
  // A warning would mean the dump itself is wrong.
  EXPECT_EQ(testsupport::ReadFile(dir / "stderr.txt"), "");
  const auto dmi = ParseDmidecode(out);

  const auto d = smbiosfixture::Decode(table);
  // Major times ten plus minor, so 2.6 is 26, the form TableOrderUuid expects.
  const int version = d->SMBiosVersion;
  ASSERT_EQ(version, table.major() * 10 + table.minor());

  std::map<int, int> seen;
  for (const DmiRecord& r : dmi) {
    // The value before the increment is this record's index among those of its type, 0 for the
    // first. After the loop seen holds the totals. The pairing needs our arrays to be filled in
    // table order.
    const int i = seen[r.type]++;
    const Agreement a(r, name + " type " + std::to_string(r.type) + " #" + std::to_string(i));
    switch (r.type) {
      case 0:
        a.String("Vendor", d->BiosVendor);
        a.String("Version", d->BiosVersion);
        a.String("Release Date", d->BiosDate);
        // BiosSize is read as a bare count of kilobytes, so it does not go through Kilobytes as
        // the cache sizes do.
        a.Size("ROM Size", std::atoll(d->BiosSize.c_str()));
        break;
      case 1:
        a.String("Manufacturer", d->SystemManufacturer);
        a.String("Product Name", d->SystemProductName);
        a.String("Version", d->SystemVersion);
        a.String("Serial Number", d->SystemSerialNumber);
        EXPECT_EQ(d->SystemUUID, TableOrderUuid(a.Other("UUID"), version)) << name;
        a.Text("Wake-up Type", d->SystemWakeUpType);
        break;
      case 2:
        a.String("Manufacturer", d->BaseBoardManufacturer);
        a.String("Product Name", d->BaseBoardProduct);
        a.String("Version", d->BaseBoardVersion);
        a.String("Serial Number", d->BaseBoardSerialNumber);
        a.String("Asset Tag", d->BaseBoardAssetTag);
        break;
      case 3:
        a.String("Manufacturer", d->SystemEnclosureManufacturer);
        a.Text("Type", d->SystemEnclosureType);
        a.String("Version", d->SystemEnclosureVersion);
        a.String("Serial Number", d->SystemEnclosureSerialNumber);
        a.String("Asset Tag", d->SystemEnclosureAssetTagNumber);
        break;
      case 4: {
        const auto& p = d->Processor[i];
        a.String("Socket Designation", p.SocketDesign);
        a.Text("Type", p.Type);
        a.Text("Family", p.Family);
        a.String("Manufacturer", p.Manufacturer);
        std::string id = a.Other("ID");
        // The other decoder puts blanks between the bytes of the ID; ours has none.
        std::erase(id, ' ');
        EXPECT_EQ(p.ProcessorID, id) << name;
        a.String("Version", p.Version);
        // Compared as numbers, since atof stops at the unit and ignores trailing zeros: "3.3 V"
        // and "3.30" are equal.
        EXPECT_EQ(std::atof(p.Voltage.c_str()), std::atof(a.Other("Voltage").c_str())) << name;
        a.Number("External Clock", p.ExternalClock, " MHz");
        a.Number("Max Speed", p.MaxSpeed, " MHz");
        a.Number("Current Speed", p.CurrentSpeed, " MHz");
        a.Text("Upgrade", p.ProcessorUpgrade);
        break;
      }
      case 5: {
        // There is one controller object rather than an array, so i is not used.
        const auto& m = d->MemoryController;
        a.Text("Error Detecting Method", m.ErrorDetectMethod);
        if (!m.ErrorCorrectCapability.empty())
          a.Text("Error Correcting Capabilities", m.ErrorCorrectCapability);
        a.Text("Supported Interleave", m.SupportedInterleave);
        a.Text("Current Interleave", m.CurrentInterleave);
        // Ours is the exponent n of a size of 2^n MB. For "5" the shift gives 1024 << 5 = 32768
        // kilobytes, which is 32 MB.
        a.Size("Maximum Memory Module Size", 1024LL << std::atoi(m.MaxMemoryModuleSize.c_str()));
        a.Text("Supported Speeds", m.SupportedSpeeds);
        a.Text("Supported Memory Types", m.SupportedMemoryTypes);
        a.Text("Memory Module Voltage", m.MemoryModuleVoltage);
        const std::string slots = a.Other("Associated Memory Slots");
        // The parser puts the slot count first and the listed items behind it, so the text up to
        // the first comma is the count. Without a comma find returns npos and the whole text is
        // taken.
        EXPECT_EQ(m.NumberOfMemorySlots, slots.substr(0, slots.find(','))) << name;
        break;
      }
      case 6: {
        const auto& m = d->MemoryModule[i];
        a.String("Socket Designation", m.SocketDesign);
        const std::string banks = a.Other("Bank Connections");
        // No bank at all is "F,F" in ours and "None" in the other. Otherwise the character between
        // two one-digit banks is replaced, so "0 1" becomes "0,1".
        EXPECT_EQ(m.BankConnections, banks == "None" ? "F,F" : Reworded(banks).replace(1, 1, ","))
            << name;
        // Number takes the other's "Unknown" to mean our "0", so our own "Unknown" is turned into
        // "0" first. The widths of type 17 do the same.
        a.Number("Current Speed", m.CurrentSpeed == "Unknown" ? "0" : m.CurrentSpeed, " ns");
        a.Text("Type", m.CurrentMemoryType);
        const std::string size = a.Other("Installed Size");
        // Anything the other decoder adds in parentheses behind the size is cut off before
        // comparing.
        EXPECT_EQ(Loose(m.InstalledSize), Loose(size.substr(0, size.find(" ("))))
            << name << " Installed Size";
        break;
      }
      case 7: {
        const auto& c = d->Cache[i];
        a.String("Socket Designation", c.SocketDesign);
        // Both sides are brought to kilobytes, so "1024 KB" agrees with "1 MB".
        a.Size("Maximum Size", OurKb(c.MaxCacheSize));
        a.Size("Installed Size", OurKb(c.InstalledSize));
        a.Text("Supported SRAM Types", c.SupportedSRAMType);
        a.Text("Installed SRAM Type", c.CurrentSRAMType);
        a.Number("Speed", c.CacheSpeed, " ns");
        a.Text("Error Correction Type", c.ErrorCorrectionType);
        a.Text("System Type", c.SystemCacheType);
        a.Text("Associativity", c.Associativity);
        break;
      }
      case 8: {
        const auto& p = d->PortConnector[i];
        a.String("Internal Reference Designator", p.InternalReferenceDesignator);
        a.Text("Internal Connector Type", p.InternalConnectorType);
        a.String("External Reference Designator", p.ExternalReferenceDesignator);
        a.Text("External Connector Type", p.ExternalConnectorType);
        a.Text("Port Type", p.PortType);
        break;
      }
      case 9: {
        const auto& s = d->SystemSlots[i];
        a.String("Designation", s.SlotDesign);
        // The other decoder shows the width in front of the type: "32-bit PCI".
        EXPECT_EQ(Loose(s.SlotDataBusWidth + " " + Reworded(s.SlotType)), Loose(a.Other("Type")))
            << name << " slot " << i;
        a.Text("Current Usage", s.CurrentUsage);
        a.Text("Length", s.SlotLength);
        break;
      }
      case 17: {
        const auto& m = d->MemoryDevice[i];
        a.Number("Total Width", m.TotalWidth == "Unknown" ? "0" : m.TotalWidth, " bits");
        a.Number("Data Width", m.DataWidth == "Unknown" ? "0" : m.DataWidth, " bits");
        // An empty socket is a phrase in the other decoder, which Kilobytes would turn into -1
        // rather than 0, so it needs its own check.
        if (m.Size == "0 MB") {
          EXPECT_EQ(a.Other("Size"), "No Module Installed") << name;
        } else {
          a.Size("Size", OurKb(m.Size));
        }
        a.Text("Form Factor", m.FormFactor);
        // Set 0 means that the device belongs to no set, which the other decoder words as "None".
        a.Text("Set", m.DeviceSet == "0" ? "None" : m.DeviceSet);
        a.String("Locator", m.DeviceLocator);
        a.String("Bank Locator", m.BankLocator);
        a.Text("Type", m.MemoryType);
        a.Text("Type Detail", m.TypeDetail);
        break;
      }
      case 21: {
        const auto& p = d->PointingDevice[i];
        a.Text("Type", p.Type);
        a.Text("Interface", p.Interface);
        EXPECT_EQ(p.Buttons, a.Other("Buttons")) << name;
        break;
      }
      case 22: {
        const auto& b = d->PortableBattery;
        a.String("Location", b.Location);
        a.String("Manufacturer", b.Manufacturer);
        a.String("Manufacture Date", b.ManufacturerDate);
        a.String("Serial Number", b.SerialNumber);
        a.String("Name", b.DeviceName);
        a.Text("Chemistry", b.DeviceChemistry);
        a.Number("Design Capacity", b.DesignCapacity, " mWh");
        a.Number("Design Voltage", b.DesignVoltage, " mV");
        break;
      }
      // Types without a case, 127 among them, have already been counted in seen above.
      default:
        break;
    }
  }

  // Both saw the same structures.
  EXPECT_EQ(seen[127], 1);
  // These types have a single object each in our result, so only their presence can be compared,
  // not a count.
  for (int type : {0, 1, 2, 3, 5, 22}) EXPECT_EQ(d->TypePresent[type], seen[type] > 0) << type;
  // Element 0 carries the count for its whole array, here and in the lines below.
  EXPECT_EQ(d->Processor[0].Count, seen[4]);
  EXPECT_EQ(d->MemoryModule[0].Count, seen[6]);
  EXPECT_EQ(d->Cache[0].Count, seen[7]);
  EXPECT_EQ(d->PortConnector[0].Count, seen[8]);
  EXPECT_EQ(d->SystemSlots[0].Count, seen[9]);
  EXPECT_EQ(d->MemoryDevice[0].Count, seen[17]);
  EXPECT_EQ(d->PointingDevice[0].Count, seen[21]);
  // Guards against an empty pass: a type that never appeared would have had none of its fields
  // compared. Every fixture must therefore hold at least one structure of each of these types.
  for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 21, 22}) EXPECT_GT(seen[type], 0) << type;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SMBiosAgreement,
                         ::testing::Values("all-types-2.1.smb", "all-types-2.3.smb",
                                           "all-types-2.6.smb"),
                         [](const auto& info) {
                           std::string n = info.param;
                           // The suffix has to go before the dots are replaced, or ".smb" would no
                           // longer be found.
                           n = n.substr(0, n.find(".smb"));
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter name: "all-types-2.1.smb" becomes "all_types_2_1". The
                           // names must also stay distinct between fixtures.
                           for (char& c : n) {
                             if (c == '-' || c == '.') c = '_';
                           }
                           return n;
                         });

}  // namespace
