// The structure decoders: each field's offset, enumeration texts, lists and number forms.

#include <gtest/gtest.h>

#include "common/smbios/m_SMBiosBios.h"
#include "tests/common/smbios/Decode.h"
#include "tests/common/smbios/SMBiosFixture.h"

namespace {

using smbios::SMBiosDecoder;
using smbiosfixture::Decode;
using smbiosfixture::Table;

// Puts value at offset as width bytes, lowest byte first. The offset counts from the start of the
// structure, so the first byte after the four-byte header is offset 4.
struct Poke {
  unsigned offset;
  unsigned value;
  unsigned width = 1;
};

// One structure of the given length, zero apart from the pokes, in a table of version.
Table One(std::uint8_t type, unsigned length, const std::vector<Poke>& pokes,
          std::vector<std::string> strings = {}, int minor = 3) {
  // The length includes the header, which is not part of the fields. A structure of 0x12 bytes
  // thus has 14 field bytes, and index 0 is offset 4.
  std::vector<std::uint8_t> fields(length - 4, 0);
  for (const Poke& p : pokes) {
    // The value 0x0184 with width 2 at 0x0B becomes 0x84 at 0x0B and 0x01 at 0x0C. A poke past the
    // end makes at() throw instead of quietly growing the structure.
    for (unsigned i = 0; i < p.width; ++i)
      fields.at(p.offset - 4 + i) = static_cast<std::uint8_t>(p.value >> (8 * i));
  }
  Table t;
  t.Version(2, minor).Add(type, fields, std::move(strings));
  return t;
}

using Getter = std::string (*)(const SMBiosDecoder&);

// One set of pokes and the text that a getter must then return; bytes that are not poked stay
// zero.
struct Case {
  std::vector<Poke> pokes;
  std::string expected;
};

// Each case builds and decodes a table of its own, so nothing carries over between them. The
// getter is a plain function pointer, so the lambdas passed in cannot capture anything.
void Check(std::uint8_t type, unsigned length, Getter get, const std::vector<Case>& cases,
           int minor = 3) {
  for (const Case& c : cases) {
    auto d = Decode(One(type, length, c.pokes, {}, minor));
    std::string where;
    // The pokes are spelled out in decimal in the failure message, since many cases share this one
    // check.
    for (const Poke& p : c.pokes)
      where += " @" + std::to_string(p.offset) + "=" + std::to_string(p.value);
    EXPECT_EQ(get(*d), c.expected) << "type " << int(type) << where;
  }
}

TEST(SMBiosBios, StringsAndRomSize) {
  auto d = Decode(One(0x00, 0x12, {{4, 1}, {5, 2}, {8, 3}, {9, 0x0F}}, {"A", "B", "C"}));
  EXPECT_EQ(d->BiosVendor, "A");
  EXPECT_EQ(d->BiosVersion, "B");
  EXPECT_EQ(d->BiosDate, "C");
  EXPECT_EQ(d->BiosSize, "1024");
  // The size is the byte plus one, times 64: 0x00 gives 64, 0x0F gives 16 * 64 = 1024 and 0xFF
  // gives 256 * 64 = 16384.
  Check(0x00, 0x12, [](const SMBiosDecoder& d) { return d.BiosSize; },
        {{{{9, 0x00}}, "64"}, {{{9, 0x0F}}, "1024"}, {{{9, 0xFF}}, "16384"}});

  // String number 0 means no string, even when the structure has strings. The date is then empty,
  // and the version is still found as string 2.
  auto noDate = Decode(One(0x00, 0x12, {{4, 1}, {5, 2}, {8, 0}}, {"A", "B", "C"}));
  EXPECT_EQ(noDate->BiosDate, "");
  EXPECT_EQ(noDate->BiosVersion, "B");
}

TEST(SMBiosBios, LongerStructureOfLaterVersionsIsReadTheSame) {
  // The structure is six bytes longer than the one above. The added byte at 0x14 must not change
  // the size, 8 * 64 = 512, and the following structure must be found from the length given in the
  // header, not from an assumed one.
  Table t = One(0x00, 0x18, {{4, 1}, {5, 2}, {8, 3}, {9, 0x07}, {0x14, 0x0F}}, {"A", "B", "C"});
  t.Add(0x01, {1}, {"Next"});
  auto d = Decode(t);
  EXPECT_EQ(d->BiosSize, "512");
  EXPECT_EQ(d->BiosDate, "C");
  EXPECT_EQ(d->SystemManufacturer, "Next");
}

TEST(SMBiosSystem, UuidAndWakeUpTypeFromVersion21On) {
  // The four-byte poke lands as 00 11 22 33. The identifier is expected in that stored order,
  // without swapping: 4 bytes, then 11 zero bytes as 22 digits, then FF from offset 0x17.
  const std::vector<Poke> pokes = {{8, 0x33221100, 4}, {0x17, 0xFF}, {0x18, 0x06}};
  // With version 2.0 both fields stay empty although the structure is long enough to hold them, so
  // the table version decides and not the length.
  auto old = Decode(One(0x01, 0x19, pokes, {}, 0));
  EXPECT_EQ(old->SystemUUID, "");
  EXPECT_EQ(old->SystemWakeUpType, "");
  auto d = Decode(One(0x01, 0x19, pokes, {}, 1));
  EXPECT_EQ(d->SystemUUID, "00112233" + std::string(22, '0') + "FF");
  EXPECT_EQ(d->SystemWakeUpType, "Power Switch");

  Check(0x01, 0x19, [](const SMBiosDecoder& d) { return d.SystemWakeUpType; },
        {{{{0x18, 0x00}}, "Reserved"},
         {{{0x18, 0x03}}, "APM Timer"},
         {{{0x18, 0x07}}, "PCI PME#"},
         {{{0x18, 0x08}}, "AC Power Restore"},
         {{{0x18, 0x09}}, ""}});
}

TEST(SMBiosSystem, StringsOfSystemAndBaseBoard) {
  // A different letter for each string makes any swapped offset show up in the joined text.
  auto d = Decode(One(0x01, 0x08, {{4, 1}, {5, 2}, {6, 3}, {7, 4}}, {"M", "P", "V", "S"}));
  EXPECT_EQ(d->SystemManufacturer + d->SystemProductName + d->SystemVersion + d->SystemSerialNumber,
            "MPVS");
  auto b = Decode(One(0x02, 0x09, {{4, 1}, {5, 2}, {6, 3}, {7, 4}, {8, 0}}, {"M", "P", "V", "S"}));
  EXPECT_EQ(b->BaseBoardManufacturer, "M");
  EXPECT_EQ(b->BaseBoardProduct, "P");
  EXPECT_EQ(b->BaseBoardVersion, "V");
  EXPECT_EQ(b->BaseBoardSerialNumber, "S");
  EXPECT_EQ(b->BaseBoardAssetTag, "");
  auto tag = Decode(One(0x02, 0x09, {{8, 1}}, {"T"}));
  EXPECT_EQ(tag->BaseBoardAssetTag, "T");
}

TEST(SMBiosSystem, EnclosureTypeWithAndWithoutLock) {
  // The top bit marks a lock and is taken off before the lookup: 0x83 becomes 3, a desktop as
  // without the lock, and 0x80 becomes 0, which has no text. 0x1A lies past the last entry. The
  // texts are compared character for character, odd spellings included.
  Check(0x03, 0x09, [](const SMBiosDecoder& d) { return d.SystemEnclosureType; },
        {{{{5, 0x83}}, "Desktop"},
         {{{5, 0x03}}, "Desktop"},
         {{{5, 0x02}}, "Unkown"},
         {{{5, 0x09}}, "LapTop"},
         {{{5, 0x19}}, "Multi-system Chassis"},
         {{{5, 0x80}}, ""},
         {{{5, 0x00}}, ""},
         {{{5, 0x1A}}, ""},
         {{{5, 0x8F}}, "Space-saving\""}});
  auto d =
      Decode(One(0x03, 0x09, {{4, 1}, {5, 0x8F}, {6, 2}, {7, 3}, {8, 4}}, {"M", "V", "S", "A"}));
  // Twelve characters and the closing quote mark, which is part of the stored text.
  EXPECT_EQ(d->SystemEnclosureType.size(), 13u);
  EXPECT_EQ(d->SystemEnclosureManufacturer + d->SystemEnclosureVersion +
                d->SystemEnclosureSerialNumber + d->SystemEnclosureAssetTagNumber,
            "MVSA");
}

// The first structure of text with the pair at offset replaced by pair.
std::string WithPair(std::string text, unsigned offset, const char* pair) {
  // A byte is two hex digits in the stored text, and the structure starts right after the first
  // "|". Offset 8 therefore begins 16 characters after that mark.
  text.replace(text.find('|') + 1 + 2 * offset, 2, pair);
  return text;
}

struct PairCase {
  unsigned offset;
  const char* pair;
  Getter get;
  std::string expected;
};

// WithPair works on a copy, so each case changes one pair of the same original text and the
// replacements do not add up.
void CheckPairs(const std::string& text, const std::vector<PairCase>& cases) {
  for (const PairCase& c : cases) {
    auto d = smbiosfixture::DecodeText(WithPair(text, c.offset, c.pair));
    EXPECT_EQ(c.get(*d), c.expected) << "pair " << c.pair << " at " << c.offset;
  }
}

// The BIOS structure reads a pair's digits from the left up to the first other character.
TEST(SMBiosBios, PairReadsItsLeadingDigits) {
  // "1Z" reads as 1 and gives 2 * 64 = 128, while "Z1" has no leading digit, reads as 0 and gives
  // 64. As a string number "1Z" is likewise 1 and still finds the vendor. The other structures
  // treat such a pair as 0, as the tests below show.
  const std::string text = One(0x00, 0x12, {{4, 1}, {9, 0x0F}}, {"Acme"}).StoredText();
  auto size = [](const SMBiosDecoder& d) { return d.BiosSize; };
  auto vendor = [](const SMBiosDecoder& d) { return d.BiosVendor; };
  CheckPairs(text, {{9, "0f", size, "1024"},
                    {9, "1Z", size, "128"},
                    {9, "Z1", size, "64"},
                    {4, "1Z", vendor, "Acme"}});
}

// Unlike in the BIOS structure, one bad character spoils the whole pair. "1Z" is string number 0
// and gives no manufacturer, and "6Z" is wake-up code 0, "Reserved".
TEST(SMBiosSystem, PairThatIsNotHexadecimalReadsAsZero) {
  std::vector<std::uint8_t> system(0x19 - 4, 0);
  // The index is the structure offset minus the four header bytes.
  system[0] = 1;         // manufacturer, string 1
  system[0x18 - 4] = 6;  // wake-up type
  Table t;
  t.Version(2, 3).Add(0x01, system, {"Maker"});
  const std::string sys = t.StoredText();
  auto maker = [](const SMBiosDecoder& d) { return d.SystemManufacturer; };
  auto wake = [](const SMBiosDecoder& d) { return d.SystemWakeUpType; };
  CheckPairs(sys, {{4, "01", maker, "Maker"},
                   {4, "1Z", maker, ""},
                   {0x18, "06", wake, "Power Switch"},
                   {0x18, "6Z", wake, "Reserved"}});
  const std::string board = One(0x02, 0x0F, {{8, 1}}, {"Tag"}).StoredText();
  CheckPairs(board, {{8, "1Z", [](const SMBiosDecoder& d) { return d.BaseBoardAssetTag; }, ""}});
  const std::string box = One(0x03, 0x0D, {{5, 0x08}}).StoredText();
  auto type = [](const SMBiosDecoder& d) { return d.SystemEnclosureType; };
  // "8Z" reads as 0 and has no enclosure text; a reading by leading digits would have given
  // "Portable".
  CheckPairs(box, {{5, "08", type, "Portable"}, {5, "8Z", type, ""}, {5, "83", type, "Desktop"}});
}

TEST(SMBiosProcessor, FieldsOfOneProcessor) {
  // The identifier is the eight bytes from 8 to 0x0F in stored order, here 0F 06, five zero bytes
  // and BF. The version string number at 0x10 is 0, so "Unused" must not turn up. The clock and
  // both speeds are words with the low byte first.
  auto d = Decode(One(0x04, 0x1A,
                      {{4, 1},
                       {5, 3},
                       {6, 0xB2},
                       {7, 2},
                       {8, 0x0F},
                       {9, 0x06},
                       {0x0F, 0xBF},
                       {0x10, 0},
                       {0x11, 0x92},
                       {0x12, 100, 2},
                       {0x14, 0xFFFF, 2},
                       {0x16, 2500, 2},
                       {0x19, 0x0F}},
                      {"Socket 478", "Maker", "Unused"}));
  const auto& p = d->Processor[0];
  // The number of processors is kept in the first record, not beside the array.
  EXPECT_EQ(d->Processor[0].Count, 1);
  EXPECT_EQ(p.SocketDesign, "Socket 478");
  EXPECT_EQ(p.Type, "Central Processor");
  EXPECT_EQ(p.Family, "Pentium(r) 4 Processor");
  EXPECT_EQ(p.Manufacturer, "Maker");
  EXPECT_EQ(p.ProcessorID, "0F060000000000BF");
  EXPECT_EQ(p.Version, "");
  EXPECT_EQ(p.Voltage, "1.8");
  EXPECT_EQ(p.ExternalClock, "100");
  EXPECT_EQ(p.MaxSpeed, "65535");
  EXPECT_EQ(p.CurrentSpeed, "2500");
  EXPECT_EQ(p.ProcessorUpgrade, "Socket 478");
}

TEST(SMBiosProcessor, EnumerationsAndVoltage) {
  // With the top bit set, the other seven bits are tenths of a volt: 0x92 is 18, or 1.8, and 0x8A
  // is 10, written "1" without a decimal. Without the top bit the result is "0", whatever the
  // lower bits hold.
  Check(0x04, 0x1A, [](const SMBiosDecoder& d) { return d.Processor[0].Voltage; },
        {{{{0x11, 0x92}}, "1.8"},
         {{{0x11, 0x8C}}, "1.2"},
         {{{0x11, 0xA1}}, "3.3"},
         {{{0x11, 0x8A}}, "1"},
         {{{0x11, 0x80}}, "0"},
         {{{0x11, 0x01}}, "0"},
         {{{0x11, 0x02}}, "0"},
         {{{0x11, 0x04}}, "0"}});
  // A code that falls in a gap of the family list, such as 0x14, gives an empty text, just as 0x00
  // and 0xFE do.
  Check(0x04, 0x1A, [](const SMBiosDecoder& d) { return d.Processor[0].Family; },
        {{{{6, 0x0B}}, "Pentium(r) processor Family"},
         {{{6, 0x1A}}, "K6 Familt"},
         {{{6, 0x84}}, "AMD Opterom Processor Family"},
         {{{6, 0xFB}}, "i960"},
         {{{6, 0x14}}, ""},
         {{{6, 0xFE}}, ""},
         {{{6, 0x00}}, ""}});
  Check(0x04, 0x1A, [](const SMBiosDecoder& d) { return d.Processor[0].Type; },
        {{{{5, 0x03}}, "Central Processor"}, {{{5, 0x06}}, "Video Processor"}, {{{5, 0x07}}, ""}});
  Check(0x04, 0x1A, [](const SMBiosDecoder& d) { return d.Processor[0].ProcessorUpgrade; },
        {{{{0x19, 0x0A}}, "370-pin socket"}, {{{0x19, 0x11}}, "Socket 940"}, {{{0x19, 0x12}}, ""}});
  // The speeds have no special values: 0 stays "0" and 0xFFFF stays "65535".
  Check(0x04, 0x1A, [](const SMBiosDecoder& d) { return d.Processor[0].CurrentSpeed; },
        {{{{0x16, 0}}, "0"}, {{{0x16, 0xFFFF, 2}}, "65535"}});
}

TEST(SMBiosProcessor, VoltageUsesTheProgramsDecimalSeparator) {
  std::string text = One(0x04, 0x1A, {{0x11, 0x92}}).StoredText();
  // The decoder is set up by hand because the separator must be in place before the walk: the
  // voltage text is formed during decoding.
  SMBiosDecoder d;
  d.decimalSeparator = ",";
  d.ResetSMBiosFields();
  d.ParseSMBiosText(text);
  EXPECT_EQ(d.Processor[0].Voltage, "1,8");
}

TEST(SMBiosProcessor, CodesComparedAsTextMatchOnlyUpperCaseDigits) {
  std::string text = One(0x04, 0x1A, {{5, 0x0A}, {6, 0x0B}, {0x12, 0xAB}}).StoredText();
  // The loop starts after the "|" so that the text before it is left alone. Adding 32 turns an
  // ASCII capital into its small letter.
  for (std::size_t i = text.find('|') + 1; i < text.size(); ++i) {
    if (text[i] == 'A' || text[i] == 'B') text[i] = static_cast<char>(text[i] + 32);
  }
  auto d = smbiosfixture::DecodeText(text);
  // The family is looked up by the pair as text, so "0b" does not find the entry for "0B". The
  // clock is computed as a number, and "ab" is still 171.
  EXPECT_EQ(d->Processor[0].Family, "");
  EXPECT_EQ(d->Processor[0].ExternalClock, "171");  // numbers read either case
}

// A pair that is not two hexadecimal digits reads as 0, also when its first digit is one;
// a whole pair reads in either case.
TEST(SMBiosProcessor, PairThatIsNotHexadecimalReadsAsZero) {
  // The clock 100 is stored as 64 00 and the maximum speed 2500, or 0x09C4, as C4 09. The cases
  // below change one byte of such a word at a time.
  const std::string text =
      One(0x04, 0x1A, {{4, 1}, {7, 2}, {0x12, 100, 2}, {0x14, 2500, 2}}, {"CPU0", "Maker"})
          .StoredText();
  auto socket = [](const SMBiosDecoder& d) { return d.Processor[0].SocketDesign; };
  auto maker = [](const SMBiosDecoder& d) { return d.Processor[0].Manufacturer; };
  auto clock = [](const SMBiosDecoder& d) { return d.Processor[0].ExternalClock; };
  auto max = [](const SMBiosDecoder& d) { return d.Processor[0].MaxSpeed; };
  // Each byte of a word is judged by itself. A bad low byte of 2500 leaves 9 * 256 = 2304, and a
  // bad high byte leaves 0xC4 = 196. "01" as the high byte of the clock gives 256 + 100 = 356,
  // while "1G" there leaves 100.
  CheckPairs(text, {{4, "01", socket, "CPU0"},
                    {4, "1Z", socket, ""},
                    {4, "Z1", socket, ""},
                    {7, "2G", maker, ""},
                    {7, "02", maker, "Maker"},
                    {0x12, "6Z", clock, "0"},
                    {0x13, "1G", clock, "100"},
                    {0x13, "01", clock, "356"},
                    {0x14, "c4", max, "2500"},
                    {0x14, "C ", max, "2304"},
                    {0x15, "9x", max, "196"},
                    {0x15, "ZZ", max, "196"}});
}

TEST(SMBiosProcessor, TwoProcessorsFillTwoRecords) {
  Table t = One(0x04, 0x1A, {{4, 1}, {5, 3}}, {"CPU0"});
  // The second structure has just a socket string and a type, six bytes with its header, and must
  // still be decoded into the next record.
  t.Add(0x04, {1, 4}, {"CPU1"});
  auto d = Decode(t);
  EXPECT_EQ(d->Processor[0].Count, 2);
  EXPECT_EQ(d->Processor[0].SocketDesign, "CPU0");
  EXPECT_EQ(d->Processor[1].SocketDesign, "CPU1");
  EXPECT_EQ(d->Processor[1].Type, "Math Processor");
  // The total stands in record 0; the Count of later records stays 0 even when they are filled.
  EXPECT_EQ(d->Processor[1].Count, 0);
}

TEST(SMBiosMemoryController, ListsAndNumbers) {
  using D = SMBiosDecoder;
  const unsigned len = 0x0F;
  // The byte is a set of flags: 0x1C has bits 2, 3 and 4, giving three speeds joined by commas.
  // The Unknown bit takes the place of Other, so 0x03 gives "Unknown" alone.
  Check(5, len, [](const D& d) { return d.MemoryController.SupportedSpeeds; },
        {{{{9, 0x1C}}, "70ns,60ns,50ns"},
         {{{9, 0x01}}, "Other"},
         {{{9, 0x05}}, "Other,70ns"},
         {{{9, 0x03}}, "Unknown"},
         {{{9, 0x00}}, ""}});
  // 0x0184 has bits 2, 7 and 8. As with the speeds, Unknown displaces Other. Bits 11 to 15 have no
  // text, so 0xF800 gives an empty list.
  Check(5, len, [](const D& d) { return d.MemoryController.SupportedMemoryTypes; },
        {{{{0x0B, 0x0184, 2}}, "Standard,SIMM,DIMM"},
         {{{0x0B, 0x0002, 2}}, "Unknown"},
         {{{0x0B, 0x0003, 2}}, "Unknown"},
         {{{0x0B, 0x0601, 2}}, "Other,Burst EDO,SDRAM"},
         {{{0x0B, 0xF800, 2}}, ""}});
  Check(5, len, [](const D& d) { return d.MemoryController.MemoryModuleVoltage; },
        {{{{0x0D, 0x07}}, "5V,3.3V,2.9V"}, {{{0x0D, 0x02}}, "3.3V"}, {{{0x0D, 0x08}}, ""}});
  // The byte is reported as the plain number it holds and is not turned into a size.
  Check(5, len, [](const D& d) { return d.MemoryController.MaxMemoryModuleSize; },
        {{{{8, 0x0B}}, "11"}});
  Check(5, len, [](const D& d) { return d.MemoryController.NumberOfMemorySlots; },
        {{{{0x0E, 0x04}}, "4"}});
  // Detection is a single code, so 0x08 is one entry of a table and 0x09 has none.
  Check(5, len, [](const D& d) { return d.MemoryController.ErrorDetectMethod; },
        {{{{4, 0x04}}, "8-bit Parity"}, {{{4, 0x08}}, "CRC"}, {{{4, 0x09}}, ""}});
  // Correction is a set of flags: 0x18 is bits 3 and 4 and gives two texts, unlike the single code
  // for detection.
  Check(5, len, [](const D& d) { return d.MemoryController.ErrorCorrectCapability; },
        {{{{5, 0x04}}, "None"},
         {{{5, 0x20}}, "Error Scrubbing"},
         {{{5, 0x18}}, "Single Bit Error Correcting,Double Bit Error Correcting"},
         {{{5, 0x40}}, ""}});
  Check(5, len, [](const D& d) { return d.MemoryController.CurrentInterleave; },
        {{{{7, 0x07}}, "Sixteen Way Interleave"}, {{{7, 0x08}}, ""}});
  Check(5, len, [](const D& d) { return d.MemoryController.SupportedInterleave; },
        {{{{6, 0x03}}, "One Way Interleave"}});
}

TEST(SMBiosMemoryModule, SizesSpeedsAndBanks) {
  using D = SMBiosDecoder;
  // The low seven bits are a power of two in MB: 7 gives 128, and 0x87 gives the same because the
  // top bit is ignored. 0x7D to 0x7F are special values, tested on those seven bits, so 0xFF
  // counts as 0x7F. 0x32 is 2^50, which is written with 15 significant digits and an exponent.
  Check(6, 0x0C, [](const D& d) { return d.MemoryModule[0].InstalledSize; },
        {{{{9, 0x07}}, "128 MB"},
         {{{9, 0x87}}, "128 MB"},
         {{{9, 0x0B}}, "2048 MB"},
         {{{9, 0x8A}}, "1024 MB"},
         {{{9, 0x00}}, "1 MB"},
         {{{9, 0x7D}}, "Not determinable"},
         {{{9, 0x7E}}, "Installed but not enabled"},
         {{{9, 0x7F}}, "Not installed"},
         {{{9, 0xFF}}, "Not installed"},
         {{{9, 0x32}}, "1.12589990684262E+15 MB"}});
  // The byte is the speed as a number, 0x46 being 70. Zero stands for unknown rather than a speed
  // of 0.
  Check(6, 0x0C, [](const D& d) { return d.MemoryModule[0].CurrentSpeed; },
        {{{{6, 0x00}}, "Unknown"}, {{{6, 0x46}}, "70"}, {{{6, 0x3C}}, "60"}});
  // The two hex digits of the byte are the two banks, shown as they stand. F is not treated as an
  // empty bank.
  Check(6, 0x0C, [](const D& d) { return d.MemoryModule[0].BankConnections; },
        {{{{5, 0xFF}}, "F,F"}, {{{5, 0x12}}, "1,2"}, {{{5, 0xF1}}, "F,1"}});
  Check(6, 0x0C, [](const D& d) { return d.MemoryModule[0].CurrentMemoryType; },
        {{{{7, 0x0184, 2}}, "Standard,SIMM,DIMM"}});
}

TEST(SMBiosMemory, PairThatIsNotHexadecimalReadsAsZero) {
  const std::string controller =
      One(5, 0x0F, {{4, 0x05}, {8, 0x1F}, {9, 0x04}, {0x0E, 0x04}}).StoredText();
  auto method = [](const SMBiosDecoder& d) { return d.MemoryController.ErrorDetectMethod; };
  auto maxSize = [](const SMBiosDecoder& d) { return d.MemoryController.MaxMemoryModuleSize; };
  auto speeds = [](const SMBiosDecoder& d) { return d.MemoryController.SupportedSpeeds; };
  auto slots = [](const SMBiosDecoder& d) { return d.MemoryController.NumberOfMemorySlots; };
  // For flag lists and numbers alike, a bad second character makes the byte 0: "4x" loses the 70ns
  // flag, and "1G" gives "0" instead of 1.
  CheckPairs(controller, {{4, "05", method, "32-bit ECC"},
                          {4, "5Z", method, ""},
                          {8, "1F", maxSize, "31"},
                          {8, "1G", maxSize, "0"},
                          {9, "4x", speeds, ""},
                          {0x0E, "4 ", slots, "0"}});
  const std::string module = One(6, 0x0C, {{4, 1}, {6, 0x3C}, {9, 0x07}}, {"A0"}).StoredText();
  auto socket = [](const SMBiosDecoder& d) { return d.MemoryModule[0].SocketDesign; };
  auto speed = [](const SMBiosDecoder& d) { return d.MemoryModule[0].CurrentSpeed; };
  auto size = [](const SMBiosDecoder& d) { return d.MemoryModule[0].InstalledSize; };
  auto banks = [](const SMBiosDecoder& d) { return d.MemoryModule[0].BankConnections; };
  // A size byte read as 0 means 2^0, so "7Z" gives "1 MB" and not an empty text. The banks are
  // taken as characters without conversion, which is why "1Z" comes out as "1,Z".
  CheckPairs(module, {{4, "01", socket, "A0"},
                      {4, "1Z", socket, ""},
                      {6, "3Z", speed, "Unknown"},
                      {9, "7Z", size, "1 MB"},
                      {5, "1Z", banks, "1,Z"}});
}

TEST(SMBiosMemoryModule, ModulesBeyondTheTableOnlyCount) {
  Table t;
  // The field bytes run from offset 4 to 9: socket string, banks, speed, a two-byte type, and the
  // size exponent 7, which is 128 MB.
  for (int i = 0; i < 34; ++i) t.Add(6, {1, 0x01, 0x3C, 0, 0, 0x07}, {"M" + std::to_string(i)});
  auto d = Decode(t);
  // Count goes on to 34 for all the structures, while the last record checked is number 32.
  EXPECT_EQ(d->MemoryModule[0].Count, 34);
  EXPECT_EQ(d->MemoryModule[1].SocketDesign, "M1");
  EXPECT_EQ(d->MemoryModule[32].SocketDesign, "M32");
  EXPECT_EQ(d->MemoryModule[32].InstalledSize, "128 MB");
}

TEST(SMBiosCache, SizesAndSramTypes) {
  using D = SMBiosDecoder;
  // The two size words have the same form. The top bit sets the unit, 64 KB when set and 1 KB when
  // clear, and the other 15 bits are the number of units: 0x8008 is 8 * 64 = 512 and 0xFFFF is
  // 32767 * 64 = 2097088.
  for (unsigned offset : {7u, 9u}) {
    // The two lambdas have different types, so each is converted to Getter to give the conditional
    // expression one common type.
    Getter get = offset == 7 ? Getter([](const D& d) { return d.Cache[0].MaxCacheSize; })
                             : Getter([](const D& d) { return d.Cache[0].InstalledSize; });
    Check(7, 0x13, get,
          {{{{offset, 0x0200, 2}}, "512 KB"},
           {{{offset, 0x8008, 2}}, "512 KB"},
           {{{offset, 0x8000, 2}}, "0 KB"},
           {{{offset, 0x80C0, 2}}, "12288 KB"},
           {{{offset, 0xFFFF, 2}}, "2097088 KB"}});
  }
  // Both SRAM words are flag lists. Unknown, bit 1, removes Other, but the flags after it are
  // still added: 0x0022 has bits 1 and 5 and gives "Unknown,Synchronous". Bit 7 has no text.
  for (unsigned offset : {0x0Bu, 0x0Du}) {
    Getter get = offset == 0x0B ? Getter([](const D& d) { return d.Cache[0].SupportedSRAMType; })
                                : Getter([](const D& d) { return d.Cache[0].CurrentSRAMType; });
    Check(7, 0x13, get,
          {{{{offset, 0x0003, 2}}, "Unknown"},
           {{{offset, 0x0022, 2}}, "Unknown,Synchronous"},
           {{{offset, 0x0024, 2}}, "Non-Burst,Synchronous"},
           {{{offset, 0x0058, 2}}, "Burst,Pipeline Burst,Asynchronous"},
           {{{offset, 0x0000, 2}}, ""},
           {{{offset, 0x0080, 2}}, ""}});
  }
}

TEST(SMBiosCache, SpeedAndTypesFromVersion21On) {
  const std::vector<Poke> pokes = {{4, 2}, {0x0F, 0}, {0x10, 5}, {0x11, 3}, {0x12, 8}};
  // The structure holds the bytes from 0x0F on in both versions, yet version 2.0 leaves the four
  // fields empty. The socket string is read in either case.
  auto old = Decode(One(7, 0x13, pokes, {"L1", "L2"}, 0));
  EXPECT_EQ(old->Cache[0].SocketDesign, "L2");
  EXPECT_EQ(old->Cache[0].CacheSpeed + old->Cache[0].ErrorCorrectionType +
                old->Cache[0].SystemCacheType + old->Cache[0].Associativity,
            "");
  auto d = Decode(One(7, 0x13, pokes, {"L1", "L2"}, 1));
  const auto& c = d->Cache[0];
  // A cache speed of 0 is written as "0", unlike a memory module speed, where 0 reads "Unknown".
  EXPECT_EQ(c.CacheSpeed, "0");
  EXPECT_EQ(c.ErrorCorrectionType, "Single-bit ECC");
  EXPECT_EQ(c.SystemCacheType, "Instruction");
  EXPECT_EQ(c.Associativity, "16-way Set-Associative");
  EXPECT_EQ(c.CacheConfiguration, "");

  using D = SMBiosDecoder;
  Check(7, 0x13, [](const D& d) { return d.Cache[0].ErrorCorrectionType; },
        {{{{0x10, 0x06}}, "Multi-bit ECC"}, {{{0x10, 0x07}}, ""}});
  Check(7, 0x13, [](const D& d) { return d.Cache[0].Associativity; },
        {{{{0x12, 0x06}}, "Fully Associative"}, {{{0x12, 0x09}}, ""}});
  Check(7, 0x13, [](const D& d) { return d.Cache[0].SystemCacheType; },
        {{{{0x11, 0x05}}, "Unified"}, {{{0x11, 0x06}}, ""}});
}

TEST(SMBiosCache, TwoCachesAndNoSocketString) {
  Table t = One(7, 0x13, {{4, 0}, {7, 16, 2}});
  // From offset 4 these are string number 1, the word 0x0180 at offset 5 and the size word 0x0200,
  // or 512 KB. The structure ends there, so the rest of the record has no data of its own.
  t.Add(7, {1, 0x80, 0x01, 0x00, 0x02}, {"L2"});
  auto d = Decode(t);
  EXPECT_EQ(d->Cache[0].Count, 2);
  EXPECT_EQ(d->Cache[0].SocketDesign, "");
  EXPECT_EQ(d->Cache[0].MaxCacheSize, "16 KB");
  EXPECT_EQ(d->Cache[1].SocketDesign, "L2");
  EXPECT_EQ(d->Cache[1].MaxCacheSize, "512 KB");
  EXPECT_EQ(d->Cache[1].CacheConfiguration, "");
}

TEST(SMBiosPorts, ConnectorAndPortTypes) {
  using D = SMBiosDecoder;
  // The codes lie in separate ranges with a gap between them: 0x22 has no text, while 0xA4 has
  // one.
  Check(8, 9, [](const D& d) { return d.PortConnector[0].InternalConnectorType; },
        {{{{5, 0x00}}, "None"},
         {{{5, 0x19}}, "25 Pin Dual Inline (pin 16 cut)"},
         {{{5, 0xA4}}, "PC-98Full"},
         {{{5, 0x22}}, ""}});
  // The external connector uses the same kind of code, with 0xFF as "Other" and 0xA5 already past
  // the upper range.
  Check(8, 9, [](const D& d) { return d.PortConnector[0].ExternalConnectorType; },
        {{{{7, 0xFF}}, "Other"}, {{{7, 0x21}}, "1394"}, {{{7, 0xA5}}, ""}});
  Check(8, 9, [](const D& d) { return d.PortConnector[0].PortType; },
        {{{{8, 0x1F}}, "Network Port"},
         {{{8, 0x0C}}, "Joy Stick Port"},
         {{{8, 0xA1}}, "8251 FIFO Compatible"},
         {{{8, 0x20}}, ""}});
  auto d = Decode(One(8, 9, {{4, 1}, {6, 0}}, {"J1"}));
  EXPECT_EQ(d->PortConnector[0].InternalReferenceDesignator, "J1");
  EXPECT_EQ(d->PortConnector[0].ExternalReferenceDesignator, "");
}

TEST(SMBiosPorts, PortConnectorTableHolds129Records) {
  // More structures than one walk looks at: the decoder is called directly.
  SMBiosDecoder d;
  d.ResetSMBiosFields();
  // The decoder works on hex digits, so the bytes are turned into text before they are stored.
  d.SMBiosTable = smbiosfixture::Hex(One(8, 9, {{8, 0x10}}).Bytes());
  for (int i = 0; i < 130; ++i) {
    // The position is reset each round, so the same structure is decoded 130 times into successive
    // records. It counts hex digits: 9 bytes and 2 zero bytes are 11 bytes, or 22 digits.
    std::size_t pos = 0;
    d.DecodePortConnector(pos);
    ASSERT_EQ(pos, 22u);  // 9 bytes and the double zero
  }
  // The count takes in all 130 calls, one more than the records, and index 128 is the last record.
  EXPECT_EQ(d.PortConnector[0].Count, 130);
  EXPECT_EQ(d.PortConnector[128].PortType, "USB");
  EXPECT_TRUE(d.TypePresent[8]);
}

TEST(SMBiosSlots, SlotTexts) {
  using D = SMBiosDecoder;
  // Slot types have a low range and one in the 0xA0s; a code just past the low range, such as
  // 0x14, gives an empty text.
  Check(9, 0x0C, [](const D& d) { return d.SystemSlots[0].SlotType; },
        {{{{5, 0xA4}}, "PC-98/Card"},
         {{{5, 0x0E}}, "PCI - 66MHz Capable"},
         {{{5, 0x13}}, "AGP 8X"},
         {{{5, 0x14}}, ""}});
  Check(9, 0x0C, [](const D& d) { return d.SystemSlots[0].SlotDataBusWidth; },
        {{{{6, 0x07}}, "128 bit"}, {{{6, 0x08}}, ""}});
  // The structure has no strings and string number 0, so the slot design must stay empty while the
  // coded fields are filled.
  auto d = Decode(One(9, 0x0C, {{5, 0x06}, {6, 0x05}, {7, 0x03}, {8, 0x04}}));
  const auto& s = d->SystemSlots[0];
  EXPECT_EQ(s.SlotType, "PCI");
  EXPECT_EQ(s.SlotDataBusWidth, "32 bit");
  EXPECT_EQ(s.CurrentUsage, "Available");
  EXPECT_EQ(s.SlotLength, "Long Length");
  EXPECT_EQ(s.SlotDesign, "");
  Check(9, 0x0C, [](const D& d) { return d.SystemSlots[0].CurrentUsage; },
        {{{{7, 0x04}}, "In use"}, {{{7, 0x05}}, ""}});
  Check(9, 0x0C, [](const D& d) { return d.SystemSlots[0].SlotLength; },
        {{{{8, 0x03}}, "Short Length"}, {{{8, 0x05}}, ""}});
}

TEST(SMBiosMemoryDevice, SizesWidthsAndSets) {
  using D = SMBiosDecoder;
  const unsigned len = 0x15;
  // The top bit selects KB instead of MB, and the remaining bits are the amount: 0x8200 is 0x200,
  // or 512 KB. 0xFFFF has to be recognised before that rule, or it would come out as 32767 KB.
  // 0x7FFF has no special meaning here.
  Check(0x11, len, [](const D& d) { return d.MemoryDevice[0].Size; },
        {{{{0x0C, 0x0400, 2}}, "1024 MB"},
         {{{0x0C, 0x8200, 2}}, "512 KB"},
         {{{0x0C, 0x8000, 2}}, "0 KB"},
         {{{0x0C, 0xFFFF, 2}}, "Unknown"},
         {{{0x0C, 0x0000, 2}}, "0 MB"},
         {{{0x0C, 0x7FFF, 2}}, "32767 MB"}});
  // A width word of 0xFFFF means unknown; other values are shown in decimal, 0x0048 being 72.
  Check(0x11, len, [](const D& d) { return d.MemoryDevice[0].TotalWidth; },
        {{{{8, 0x0048, 2}}, "72"}, {{{8, 0xFFFF, 2}}, "Unknown"}});
  Check(0x11, len, [](const D& d) { return d.MemoryDevice[0].DataWidth; },
        {{{{0x0A, 0x0040, 2}}, "64"}, {{{0x0A, 0xFFFF, 2}}, "Unknown"}});
  // 0 and 0xFF are kept apart: 0 is written as a number, and 0xFF is "Unknown".
  Check(0x11, len, [](const D& d) { return d.MemoryDevice[0].DeviceSet; },
        {{{{0x0F, 0x00}}, "0"}, {{{0x0F, 0x01}}, "1"}, {{{0x0F, 0xFF}}, "Unknown"}});
  // The flags start at bit 0 with Reserved, and Unknown is bit 2. 0x0006 drops what bit 1 would
  // give, and 0x0084 keeps the later bit 7. 0x1208 has bits 3, 9 and 12, listed from the lowest
  // up. Bits 13 to 15 have no text.
  Check(0x11, len, [](const D& d) { return d.MemoryDevice[0].TypeDetail; },
        {{{{0x13, 0x0080, 2}}, "Synchronous"},
         {{{0x13, 0x0084, 2}}, "Unknown,Synchronous"},
         {{{0x13, 0x0006, 2}}, "Unknown"},
         {{{0x13, 0x0001, 2}}, "Reserved"},
         {{{0x13, 0x1208, 2}}, "Fast-paged,EDO,Non-volatile"},
         {{{0x13, 0x0000, 2}}, ""},
         {{{0x13, 0xE000, 2}}, ""}});
  Check(0x11, len, [](const D& d) { return d.MemoryDevice[0].MemoryType; },
        {{{{0x12, 0x12}}, "DDR"}, {{{0x12, 0x0E}}, "3DRAM"}, {{{0x12, 0x13}}, ""}});
  Check(0x11, len, [](const D& d) { return d.MemoryDevice[0].FormFactor; },
        {{{{0x0E, 0x0D}}, "SODIMM"}, {{{0x0E, 0x0B}}, "Row of Chips"}, {{{0x0E, 0x0F}}, ""}});
}

TEST(SMBiosMemoryDevice, Locators) {
  // The device locator comes from the string number at 0x10 and the bank locator from 0x11. The
  // second table has the same strings with number 0 at 0x11, so the bank must be empty even though
  // a string is there.
  auto d = Decode(One(0x11, 0x15, {{0x10, 1}, {0x11, 2}}, {"DIMM 1", "BANK 0"}));
  EXPECT_EQ(d->MemoryDevice[0].DeviceLocator, "DIMM 1");
  EXPECT_EQ(d->MemoryDevice[0].BankLocator, "BANK 0");
  auto e = Decode(One(0x11, 0x15, {{0x10, 1}, {0x11, 0}}, {"DIMM 1", "BANK 0"}));
  EXPECT_EQ(e->MemoryDevice[0].BankLocator, "");
}

TEST(SMBiosPointingDevice, TypeInterfaceButtons) {
  auto d = Decode(One(0x15, 7, {{4, 0x07}, {5, 0x04}, {6, 0x02}}));
  EXPECT_EQ(d->PointingDevice[0].Type, "Touch Pad");
  EXPECT_EQ(d->PointingDevice[0].Interface, "PS/2");
  EXPECT_EQ(d->PointingDevice[0].Buttons, "2");
  using D = SMBiosDecoder;
  // The interface codes also have an upper range, in the 0xA0s; 0xA2 is beyond its texts and gives
  // an empty result.
  Check(0x15, 7, [](const D& d) { return d.PointingDevice[0].Interface; },
        {{{{5, 0x08}}, "ADB (Apple Desktop Bus)"}, {{{5, 0xA2}}, ""}});
  Check(0x15, 7, [](const D& d) { return d.PointingDevice[0].Type; },
        {{{{4, 0x06}}, "Glide Point"}, {{{4, 0x08}}, ""}});
}

TEST(SMBiosBattery, StringsNumbersChemistry) {
  // 0xBB80 is 48000, above 32767, so the capacity word has to be read as unsigned. The voltage
  // word 0x2B5C is 11100. The five strings carry different letters so that a mixed-up offset
  // shows.
  auto d = Decode(
      One(0x16, 0x10,
          {{4, 1}, {5, 2}, {6, 3}, {7, 4}, {8, 5}, {9, 6}, {0x0A, 0xBB80, 2}, {0x0C, 0x2B5C, 2}},
          {"L", "M", "D", "S", "N"}));
  const auto& b = d->PortableBattery;
  EXPECT_EQ(b.Location + b.Manufacturer + b.ManufacturerDate + b.SerialNumber + b.DeviceName,
            "LMDSN");
  EXPECT_EQ(b.DeviceChemistry, "Lithium-ion");
  EXPECT_EQ(b.DesignCapacity, "48000");
  EXPECT_EQ(b.DesignVoltage, "11100");
  using D = SMBiosDecoder;
  Check(
      0x16, 0x10, [](const D& d) { return d.PortableBattery.DeviceChemistry; },
      {{{{9, 0x05}}, "Nickel metal hydride"}, {{{9, 0x08}}, "Lithium Polymer"}, {{{9, 0x09}}, ""}});
  // A capacity of 0 is written as "0" and not as unknown or empty.
  Check(0x16, 0x10, [](const D& d) { return d.PortableBattery.DesignCapacity; },
        {{{{0x0A, 0}}, "0"}});
}

}  // namespace
