// The stored text, the structure walk and the text helpers.

#include <gtest/gtest.h>

#include "common/smbios/m_SMBiosBios.h"
#include "tests/common/smbios/Decode.h"
#include "tests/common/smbios/SMBiosFixture.h"

namespace {

using smbiosfixture::Decode;
using smbiosfixture::DecodeText;
using smbiosfixture::Hex;
using smbiosfixture::Table;

// Like a full BIOS structure up to offset 11h, with string numbers 1, 2 and 3 for vendor, version
// and date. A test that passes fewer strings leaves the later fields empty.
const std::vector<std::uint8_t> kBiosFields = {1, 2, 0x00, 0xE0, 3, 0x07, 0, 0, 0, 0, 0, 0, 0, 0};

// String numbers 1 to 4, the 16 UUID bytes 10h to 1Fh and the wake-up type: 21 bytes, so the
// structure is 25 bytes long with its header. Wake-up type 06h reads "Power Switch".
std::vector<std::uint8_t> SystemFields(std::uint8_t wake = 0x06) {
  std::vector<std::uint8_t> f = {1, 2, 3, 4};
  for (int i = 0; i < 16; ++i) f.push_back(static_cast<std::uint8_t>(0x10 + i));
  f.push_back(wake);
  return f;
}

Table BiosAndSystem() {
  Table t;
  t.Add(0x00, kBiosFields, {"Acme", "1.0", "01/02/2003"});
  t.Add(0x01, SystemFields(), {"Maker", "Model", "V1", "SN1"});
  return t;
}

TEST(SMBiosWalk, KeepsVersionAndTableAndMarksTheDecodedTypes) {
  Table t = BiosAndSystem();
  auto d = Decode(t);
  // Major and minor are read as one decimal number, so the default 2.3 becomes 23.
  EXPECT_EQ(d->SMBiosVersion, 23);
  EXPECT_EQ(d->SMBiosTable, Hex(t.Bytes()));
  EXPECT_TRUE(d->TypePresent[0]);
  EXPECT_TRUE(d->TypePresent[1]);
  // The table does end with a type 127 structure, but the walk stops there without marking it as
  // present.
  EXPECT_FALSE(d->TypePresent[127]);
  EXPECT_EQ(d->BiosVendor, "Acme");
  EXPECT_EQ(d->SystemSerialNumber, "SN1");
}

TEST(SMBiosWalk, LineBreaksAreRemovedAlsoFromTheCallersText) {
  const std::string plain = BiosAndSystem().StoredText();
  std::string broken;
  // Lines of 64 characters, each ended by CR and LF, so breaks also fall inside structures.
  for (std::size_t i = 0; i < plain.size(); i += 64) broken += plain.substr(i, 64) + "\r\n";
  smbios::SMBiosDecoder d;
  d.ResetSMBiosFields();
  d.ParseSMBiosText(broken);
  // ParseSMBiosText changes the string it is given: afterwards the caller's text has no line
  // breaks either. That is why the tests pass a variable of their own.
  EXPECT_EQ(broken, plain);
  EXPECT_EQ(d.SMBiosVersion, 23);
  EXPECT_EQ(d.SystemProductName, "Model");
  EXPECT_EQ(d.SMBiosTable, plain.substr(plain.find('|') + 1));
}

TEST(SMBiosWalk, VersionIsTheNumberInCharactersFiveAndSix) {
  // The "_SM_" prefix is not checked, as "XXXX21|" shows. A leading blank is skipped (" 4" gives
  // 4), reading stops at a non-digit ("2|" gives 2), a leading letter gives 0, and a third digit
  // is ignored ("210" gives 21).
  const std::pair<const char*, int> cases[] = {
      {"_SM_23|7F040000", 23}, {"_SM_26|", 26}, {"_SM_2|", 2},  {"_SM_", 0},  {"", 0},
      {"_SM_x3|", 0},          {"XXXX21|", 21}, {"_SM_ 4|", 4}, {"_SM_3", 3}, {"_SM_210|", 21},
  };
  for (const auto& [text, version] : cases) {
    auto d = DecodeText(text);
    EXPECT_EQ(d->SMBiosVersion, version) << text;
  }
}

TEST(SMBiosWalk, EmptyTablesDecodeNothing) {
  // No text at all, no table, only an end-of-table header, and a type code with nothing after it.
  for (const char* text : {"", "_SM_23|", "_SM_23|7F040000", "_SM_23|FF"}) {
    auto d = DecodeText(text);
    for (int type = 0; type < 256; ++type) EXPECT_FALSE(d->TypePresent[type]) << text;
  }
}

TEST(SMBiosWalk, TextWithoutSeparatorIsWalkedWholeFromItsFirstCharacter) {
  Table t;
  t.Add(0x00, kBiosFields, {"Acme"});
  const std::string hex = Hex(t.Bytes());
  auto d = DecodeText(hex);
  EXPECT_TRUE(d->TypePresent[0]);
  EXPECT_EQ(d->BiosVendor, "Acme");
  EXPECT_EQ(d->SMBiosTable, hex);
  EXPECT_EQ(d->SMBiosVersion, 0);  // characters 5 and 6 are "00"... of the BIOS header
}

TEST(SMBiosWalk, StringEndingInZeroDigitDoesNotShiftTheNextStructure) {
  // "P" is 50h: its last digit and the terminator make an unaligned "0000".
  Table t;
  // The digits at the end of the strings are "500000". A search for the first "0000" would match
  // from the second digit, one digit early, and the system structure would be read out of step.
  t.Add(0x00, kBiosFields, {"Acme", "1.0", "P"});
  t.Add(0x01, SystemFields(), {"Maker"});
  auto d = Decode(t);
  EXPECT_EQ(d->BiosDate, "P");
  EXPECT_EQ(d->SystemManufacturer, "Maker");

  // The same with a next string that begins with a low byte: only a "0000" on a pair
  // boundary ends the strings.
  Table u;
  // Here "P", its terminator and the byte 01h give "500001", which holds "0000" across the pair
  // boundaries in the middle of the string list.
  u.Add(0x00, kBiosFields, {"P", "\x01x", "Z"});
  u.Add(0x01, SystemFields(), {"Maker"});
  auto e = Decode(u);
  EXPECT_EQ(e->BiosVendor, "P");
  EXPECT_EQ(e->BiosVersion, "\x01x");
  EXPECT_EQ(e->BiosDate, "Z");
  EXPECT_EQ(e->SystemManufacturer, "Maker");
}

TEST(SMBiosWalk, StructureWithoutStringsEndsFourDigitsAfterItsFormattedArea) {
  Table t;
  // With no strings, the two closing zero bytes are the four digits the walk has to step over to
  // reach the system structure.
  t.Add(0x15, {0x07, 0x04, 0x02});  // pointing device, no strings
  t.Add(0x01, SystemFields(), {"Maker"});
  auto d = Decode(t);
  EXPECT_EQ(d->PointingDevice[0].Type, "Touch Pad");
  EXPECT_EQ(d->SystemManufacturer, "Maker");
}

TEST(SMBiosWalk, SecondBiosStructureEndsTheWalk) {
  Table t;
  t.Add(0x00, kBiosFields, {"First"});
  t.Add(0x00, kBiosFields, {"Second"});
  t.Add(0x01, SystemFields(), {"Maker"});
  auto d = Decode(t);
  EXPECT_EQ(d->BiosVendor, "First");
  // The system structure is well formed but comes after the second type 0, so it is not reached.
  EXPECT_FALSE(d->TypePresent[1]);
}

TEST(SMBiosWalk, LooksAtOneHundredStructuresAtMost) {
  // 99 leading structures put the system at the last position still looked at; 120 put it well
  // past that.
  for (int oem : {99, 120}) {
    Table t;
    for (int i = 0; i < oem; ++i) t.Add(0x80, {1, 2}, {"oem"});
    t.Add(0x01, SystemFields(), {"Maker"});
    auto d = Decode(t);
    EXPECT_EQ(d->TypePresent[1], oem == 99) << oem;  // the system is structure 100 or 121
  }
}

TEST(SMBiosWalk, LowerCaseTypeCodesAreSkipped) {
  Table t;
  t.Add(0x7F, {});  // an end-of-table structure, written "7f" below
  t.Add(0x04, {1});
  t.Add(0x01, SystemFields(), {"Maker"});
  std::string text = t.StoredText();
  const std::size_t bar = text.find('|');
  // bar + 1 is the "7" and bar + 2 the "F" of the first type code. As "7f" it no longer ends the
  // table, and the structures after it are decoded.
  text[bar + 2] = 'f';
  auto d = DecodeText(text);
  EXPECT_TRUE(d->TypePresent[4]);
  EXPECT_EQ(d->SystemManufacturer, "Maker");
}

TEST(SMBiosWalk, OddLengthTextEndsAtItsLastCharacter) {
  Table t;
  t.Add(0x80, {1, 2});
  std::string text = t.StoredText();
  // The end-of-table structure is six bytes, 7Fh, the length 04h, a two-byte handle and two zeros,
  // so it takes 12 digits.
  text.resize(text.size() - 12);  // drop the end-of-table structure
  text += "0";                    // a lone digit
  auto d = DecodeText(text);
  EXPECT_FALSE(d->TypePresent[0]);
}

TEST(SMBiosWalk, TableWithoutEndMarkerStopsAtTheEndOfTheText) {
  // A processor cut off inside its strings: it is decoded once with what it holds, and the
  // walk does not start again at the first character.
  Table t;
  t.Add(0x04, {1, 3, 0x0B, 2}, {"Socket 7", "Maker"});
  std::string text = t.StoredText();
  // The digits spell "Maker"; keeping four of them leaves "4D61", which is the "Ma" expected
  // below.
  text.resize(text.find("4D616B6572") + 4);  // inside "Maker"
  auto d = DecodeText(text);
  // A walk that wrapped round to the start of the text would count the processor again.
  EXPECT_EQ(d->Processor[0].Count, 1);
  EXPECT_EQ(d->Processor[0].SocketDesign, "Socket 7");
  EXPECT_EQ(d->Processor[0].Manufacturer, "Ma");
  EXPECT_EQ(d->Processor[0].Family, "Pentium(r) processor Family");
}

TEST(SMBiosWalk, LargeTablesAreWalkedToTheirEnd) {
  // 60 structures of 700 bytes: the system structure starts beyond character 32767.
  Table t;
  // Each structure takes 4 + 2 + 690 + 2 = 698 bytes, or 1396 digits, so the system structure
  // starts after 83760 digits, beyond the reach of a signed 16-bit position.
  for (int i = 0; i < 60; ++i) t.Add(0x80, {1, 2}, {std::string(690, 'x')});
  t.Add(0x01, SystemFields(), {"Maker"});
  const std::string text = t.StoredText();
  ASSERT_GT(text.size(), 80000u);
  auto d = DecodeText(text);
  EXPECT_EQ(d->SystemManufacturer, "Maker");
}

TEST(SMBiosWalk, ShortStructuresGiveOnlyTheFieldsTheyHold) {
  // A system structure of the 2.0 form (8 bytes) in a table marked 2.3: the UUID and the
  // wake-up type are not taken from the strings that follow it.
  Table t;
  // The long serial number puts more than 32 digits behind the formatted area, enough to be
  // mistaken for a UUID if the structure's length were ignored.
  t.Add(0x01, {1, 2, 3, 4}, {"Maker", "Model", "V1", "SN1-LONGER-THAN-UUID-DIGITS"});
  // A processor that ends after its version string number.
  t.Add(0x04, {1, 3, 0x11, 2, 0x72, 0x06, 0, 0, 0xFF, 0xF9, 0x83, 0x03, 3},
        {"Slot 1", "Maker", "P3"});
  // A memory device that ends in the middle of its size word.
  t.Add(0x11, {0x10, 0, 0xFE, 0xFF, 0x40, 0, 0x40, 0, 0x80});
  auto d = Decode(t);
  EXPECT_EQ(d->SystemSerialNumber, "SN1-LONGER-THAN-UUID-DIGITS");
  EXPECT_EQ(d->SystemUUID, "");
  EXPECT_EQ(d->SystemWakeUpType, "");
  const auto& p = d->Processor[0];
  EXPECT_EQ(p.Family, "Pentium(r) III processor");
  EXPECT_EQ(p.ProcessorID, "72060000FFF98303");
  EXPECT_EQ(p.Version, "P3");
  EXPECT_EQ(p.Voltage, "");
  EXPECT_EQ(p.MaxSpeed, "");
  EXPECT_EQ(p.ProcessorUpgrade, "");
  const auto& m = d->MemoryDevice[0];
  EXPECT_EQ(m.TotalWidth, "64");
  EXPECT_EQ(m.DataWidth, "64");
  EXPECT_EQ(m.Size, "");
  EXPECT_EQ(m.MemoryType, "");
}

TEST(SMBiosWalk, DamagedTextNeverReadsPastItsEnd) {
  // Every cut of a real table decodes without reading outside the text (the sanitizer
  // builds and the fuzz target check the reads; here the walk must end each time).
  const std::string text = BiosAndSystem().StoredText();
  // Both ends count: n = 0 is the empty text and n = text.size() the complete one.
  for (std::size_t n = 0; n <= text.size(); ++n) {
    auto d = DecodeText(text.substr(0, n));
    EXPECT_LE(d->SMBiosTable.size(), text.size());
  }
  // The type is marked as present from the header alone, although the claimed length runs far past
  // the text and the vendor's string number is not hexadecimal.
  auto d = DecodeText("_SM_23|00FF0000GG");  // length 255, bad digits, no end
  EXPECT_TRUE(d->TypePresent[0]);
  EXPECT_EQ(d->BiosVendor, "");
}

TEST(SMBiosWalk, TableTypesCountPastTheirLastRecord) {
  Table t;
  for (int i = 0; i < 35; ++i) t.Add(0x04, {1, 3}, {"P" + std::to_string(i)});
  auto d = Decode(t);
  // Count goes on to 35, but records are kept for indexes 0 to 32 only. Code that loops up to
  // Count must therefore stop at the last record.
  EXPECT_EQ(d->Processor[0].Count, 35);
  EXPECT_EQ(d->Processor[0].SocketDesign, "P0");
  EXPECT_EQ(d->Processor[32].SocketDesign, "P32");
  EXPECT_EQ(d->Processor[32].Type, "Central Processor");
}

TEST(SMBiosWalk, FirstOfSeveralSingleInstanceStructuresIsKept) {
  Table t;
  t.Add(0x01, SystemFields(0x06), {"First", "Model"});
  t.Add(0x01, SystemFields(0x05), {"Second", "Other"});
  t.Add(0x03, {1, 0x03}, {"Case 1"});
  t.Add(0x03, {1, 0x07}, {"Case 2"});
  // The capacity word is stored low byte first: 80h, BBh is BB80h, which is 48000.
  t.Add(0x16, {1, 0, 0, 0, 0, 0x06, 0x80, 0xBB}, {"Bay 1"});
  t.Add(0x16, {1, 0, 0, 0, 0, 0x03, 0x10, 0x00}, {"Bay 2"});
  // A later structure without any strings must not blank the fields that the first one filled.
  t.Add(0x01, SystemFields(), {});
  auto d = Decode(t);
  EXPECT_EQ(d->SystemManufacturer, "First");
  EXPECT_EQ(d->SystemProductName, "Model");
  EXPECT_EQ(d->SystemWakeUpType, "Power Switch");
  EXPECT_EQ(d->SystemEnclosureManufacturer, "Case 1");
  EXPECT_EQ(d->SystemEnclosureType, "Desktop");
  EXPECT_EQ(d->PortableBattery.Location, "Bay 1");
  EXPECT_EQ(d->PortableBattery.DeviceChemistry, "Lithium-ion");
  EXPECT_EQ(d->PortableBattery.DesignCapacity, "48000");
}

TEST(SMBiosWalk, ResetClearsFieldsAndFlagsButKeepsTableAndVersion) {
  Table t = BiosAndSystem();
  t.Add(0x04, {1, 3}, {"CPU"});
  t.Add(0x08, {1, 0x0B, 0, 0x0B, 0x1F}, {"LAN"});
  auto d = Decode(t);
  // A copy, since d itself is reset on the next line.
  const std::string table = d->SMBiosTable;
  d->ResetSMBiosFields();
  EXPECT_EQ(d->SMBiosTable, table);
  EXPECT_EQ(d->SMBiosVersion, 23);
  EXPECT_FALSE(d->TypePresent[0]);
  EXPECT_FALSE(d->TypePresent[4]);
  EXPECT_EQ(d->BiosVendor, "");
  EXPECT_EQ(d->SystemUUID, "");
  EXPECT_EQ(d->Processor[0].Count, 0);
  EXPECT_EQ(d->Processor[0].SocketDesign, "");
  EXPECT_EQ(d->PortConnector[0].PortType, "");
  // A second walk after the reset gives the same fields, not doubled ones.
  std::string text = t.StoredText();
  d->ParseSMBiosText(text);
  EXPECT_EQ(d->BiosVendor, "Acme");
  EXPECT_EQ(d->Processor[0].Count, 1);
}

TEST(SMBiosStrings, SplitsAtEachTerminator) {
  std::array<std::string, 256> table;
  // The strings stay in hexadecimal after the split: "00" on a pair boundary ends one, so
  // "41420043" gives "4142" and "43". Entries without a string are empty.
  smbios::SplitSMBiosStrings("41420043", table);
  EXPECT_EQ(table[0], "4142");
  EXPECT_EQ(table[1], "43");
  EXPECT_EQ(table[2], "");

  Table t;
  // The product's string number is 2. Numbers count from 1 while the split table counts from 0, so
  // this is "C" and not "AB".
  t.Add(0x02, {0, 2, 0, 0, 0}, {"AB", "C"});
  EXPECT_EQ(Decode(t)->BaseBoardProduct, "C");
}

TEST(SMBiosStrings, MoreThan256StringsKeepTheFirst256) {
  std::string strings;
  // The first string has no terminator before it; the other 299 bring one along, so the text does
  // not start with an empty string.
  for (int i = 0; i < 300; ++i) strings += i == 0 ? "41" : "0041";
  std::array<std::string, 256> table;
  smbios::SplitSMBiosStrings(strings, table);
  EXPECT_EQ(table[0], "41");
  EXPECT_EQ(table[255], "41");
}

TEST(SMBiosStrings, StringNumberZeroOrMissingLeavesTheFieldEmpty) {
  Table t;
  // The version has string number 0, meaning none, and the date has 9 where the structure holds
  // one string. Both give an empty field.
  t.Add(0x00, {1, 0, 0x00, 0xE0, 9, 0x07, 0, 0, 0, 0, 0, 0, 0, 0}, {"Acme"});
  auto d = Decode(t);
  EXPECT_EQ(d->BiosVendor, "Acme");
  EXPECT_EQ(d->BiosVersion, "");
  EXPECT_EQ(d->BiosDate, "");
}

TEST(SMBiosStrings, BytesAbove7FAreWindows1252Characters) {
  Table t;
  t.Add(0x01, SystemFields(),
        {"Bl\xE5"
         "b\xE6r",
         "\x80 99", "\x81"});
  auto d = Decode(t);
  EXPECT_EQ(d->SystemManufacturer, "Blåbær");
  EXPECT_EQ(d->SystemProductName, "€ 99");
  // Windows-1252 assigns no character to 81h. It becomes U+0081, which is C2h 81h in UTF-8.
  EXPECT_EQ(d->SystemVersion, "\xC2\x81");
}

TEST(SMBiosBits, ValueToBitsGivesSixteenCharactersBitFifteenFirst) {
  EXPECT_EQ(smbios::ValueToBits(0), "0000000000000000");
  // Negative values show their 16-bit two's complement form, so -1 has all bits set and -32768
  // just bit 15.
  EXPECT_EQ(smbios::ValueToBits(-1), "1111111111111111");
  EXPECT_EQ(smbios::ValueToBits(255), "0000000011111111");
  EXPECT_EQ(smbios::ValueToBits(26), "0000000000011010");
  EXPECT_EQ(smbios::ValueToBits(-32768), "1000000000000000");
}

TEST(SMBiosBits, HexDigitToBitsAndPadLeft) {
  EXPECT_EQ(smbios::HexDigitToBits("0"), "0000");
  EXPECT_EQ(smbios::HexDigitToBits("a"), "1010");
  EXPECT_EQ(smbios::HexDigitToBits("F"), "1111");
  EXPECT_EQ(smbios::HexDigitToBits("H"), "");
  EXPECT_EQ(smbios::HexDigitToBits(""), "");
  // The argument must be exactly one hexadecimal digit; a letter outside A to F, an empty text or
  // two digits give an empty result.
  EXPECT_EQ(smbios::HexDigitToBits("12"), "");
  EXPECT_EQ(smbios::PadLeft("1", 4, "0"), "0001");
  EXPECT_EQ(smbios::PadLeft("abcde", 4, "0"), "abcde");
  // The pad is added whole until the width is reached: "1", "ab1", "abab1". With a pad of several
  // characters the result can be longer than asked.
  EXPECT_EQ(smbios::PadLeft("1", 4, "ab"), "abab1");
}

}  // namespace

namespace {

TEST(SMBiosFixture, DescriptionGivesStoredTextAndDump) {
  Table t;
  std::string bad;
  ASSERT_TRUE(t.Parse("version 2.6\n# a comment\n15: 07 w0102 | \"A#\" \"\\x80\"\n", &bad));
  // Bytes 15 07 0000, then 07 and the word 0102h as 02 01, then "A#" as 41 23 00, 80 00 and the
  // closing 00. The length 07 is 4 + 3. The end structure follows with handle 1, stored as 0100.
  EXPECT_EQ(t.StoredText(), "_SM_26|15070000070201412300800000" "7F0401000000");
  const std::string dump = t.Dump();
  ASSERT_EQ(dump.size(), 0x20 + t.Bytes().size());
  EXPECT_EQ(dump.substr(0, 4), "_SM_");
  EXPECT_EQ(dump.substr(0x20), t.Bytes());
  // The first 1Fh bytes, the checksum at offset 04h included, must sum to 0 modulo 256.
  unsigned sum = 0;
  for (int i = 0; i < 0x1F; ++i) sum += static_cast<unsigned char>(dump[i]);
  EXPECT_EQ(sum % 256, 0u);

  Table u;
  // "zz" has the length of a byte field but is not hexadecimal. The line comes back in bad without
  // its line break.
  EXPECT_FALSE(u.Parse("4: 01 zz\n", &bad));
  EXPECT_EQ(bad, "4: 01 zz");
  EXPECT_FALSE(u.Parse("4: 01 | \"open\n", &bad));
}

}  // namespace
