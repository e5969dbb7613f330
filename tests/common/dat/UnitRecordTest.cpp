/*
 * Tests how dat::BuildUnitRecord fills a unit record from a table of information elements and a
 * few separate sources, and how a Variant turns into text. Each record test fills a Sources,
 * builds from its src and reads the members back. Together they pin which element feeds which
 * member, which members are cut to 248 characters, and what Empty and Null values become.
 */
#include "common/dat/UnitRecord.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/dat/DatFile.h"

namespace {

using dat::UnitRecord;
using dat::Variant;

// The elements start Empty, so a test sets just those it needs. They are set in info after the
// constructor has run, and the build reads them through src.
struct Sources {
  std::vector<Variant> info = std::vector<Variant>(256);
  dat::UnitSources src;
  Sources() { src.info = info; }
};

TEST(UnitRecord, SeventySixMembersInFileOrder) {
  EXPECT_STREQ(dat::UnitMemberName(0), "User");
  EXPECT_STREQ(dat::UnitMemberName(21), "MAC");
  EXPECT_STREQ(dat::UnitMemberName(72), "ErrorMessage");
  EXPECT_STREQ(dat::UnitMemberName(73), "SystemStatus");
  EXPECT_STREQ(dat::UnitMemberName(74), "SNMPClient");
  EXPECT_STREQ(dat::UnitMemberName(75), "MonitorEDID");
  EXPECT_EQ(dat::UnitMemberName(76), nullptr);
  UnitRecord r;
  // SystemStatus and SNMPClient are plain numbers in the record, so they have a name but no
  // Variant to point to.
  EXPECT_EQ(dat::UnitVariantMember(r, 73), nullptr);
  EXPECT_EQ(dat::UnitVariantMember(r, 74), nullptr);
  EXPECT_EQ(dat::UnitVariantMember(r, 75), &r.MonitorEDID);
  EXPECT_EQ(dat::UnitVariantMember(r, 1), &r.PCMAC);
}

TEST(UnitRecord, MembersComeFromTheirInformationElements) {
  Sources s;
  // Each element's text carries its own index, so a member fed from the wrong element shows which
  // one it got.
  for (int i = 0; i < 256; ++i) s.info[static_cast<std::size_t>(i)] = "I" + std::to_string(i);
  s.src.software = ";files";
  s.src.regSoftware = ";installed";
  s.src.mibContact = "admin";
  s.src.errorMessage = ";d|Error|x";
  s.src.systemStatus = 3;
  s.src.snmpClient = -1;
  s.src.now = 46000.5;
  s.src.monitorEdid = "edid";
  UnitRecord r;
  std::string error;
  ASSERT_TRUE(dat::BuildUnitRecord(s.src, &r, &error)) << error;
  const struct {
    const Variant& member;
    const char* value;
  } expected[] = {
      {r.User, "I7"},          {r.PCMAC, "I6"},
      {r.IPHost, "I8"},        {r.ipAdr, "I11"},
      {r.CPU, "I1"},           {r.Nettverkskort, "I15"},
      {r.Display, "I12"},      {r.HDC, "I22"},
      {r.Ports, "I28"},        {r.USB, "I27"},
      {r.UnitType, "I40"},     {r.UserInfo, "I42"},
      {r.UserValue1, "I43"},   {r.UserValue10, "I52"},
      {r.CPUSpeed, "I53"},     {r.ImageDevice, "I60"},
      {r.SoftWare, ";files"},  {r.RegSoftWare, ";installed"},
      {r.MIBContact, "admin"}, {r.ErrorMessage, ";d|Error|x"},
      {r.MonitorEDID, "edid"},
  };
  for (const auto& e : expected) EXPECT_EQ(e.member.text(), e.value);
  // All 256 elements hold text here, so these members are Empty because no element feeds them, not
  // because their element was blank.
  EXPECT_TRUE(r.MAC.IsEmpty());
  EXPECT_TRUE(r.MacVendor.IsEmpty());
  EXPECT_TRUE(r.SMBios.IsEmpty());
  EXPECT_TRUE(r.MIBLocation.IsEmpty());
  EXPECT_EQ(r.Datoversjon.type(), dat::VarType::kDate);
  EXPECT_EQ(r.Datoversjon.real(), 46000.5);
  EXPECT_EQ(r.SystemStatus, 3);
  EXPECT_EQ(r.SNMPClient, -1);
}

TEST(UnitRecord, CutMembersAreTextsOfAtMost248Characters) {
  Sources s;
  s.info[12] = std::string(300, 'd');        // Display: cut
  s.info[22] = std::string(300, 'h');        // HDC: whole
  s.info[17] = std::string(250, 'n').append("ø");  // cut counts characters
  s.info[56] = Variant::Long(42);            // AssetTag: converted to text
  s.info[25] = Variant::Long(7);             // MaskinType: copied as it is
  UnitRecord r;
  ASSERT_TRUE(dat::BuildUnitRecord(s.src, &r, nullptr));
  EXPECT_EQ(r.Display.text(), std::string(248, 'd'));
  EXPECT_EQ(r.HDC.text().size(), 300u);
  EXPECT_EQ(r.Datamaskinnavn.text(), std::string(248, 'n'));
  EXPECT_EQ(r.AssetTag.text(), "42");
  EXPECT_EQ(r.MaskinType.type(), dat::VarType::kLong);
  // An Empty element under a cut member is the empty text, written 08 00 00 00.
  EXPECT_TRUE(r.BiosVer.IsText());
  EXPECT_TRUE(r.BiosVer.text().empty());
  // A member that is not cut keeps an Empty element Empty, unlike BiosVer above.
  EXPECT_TRUE(r.CDROM.IsEmpty());

  // Null has no text, so a cut member cannot take it: the build fails and the error is the
  // member's name.
  s.info[13] = Variant::Null();
  std::string error;
  EXPECT_FALSE(dat::BuildUnitRecord(s.src, &r, &error));
  EXPECT_EQ(error, "BiosVer");
}

// The text joins _SM_, the version, a bar and the table's hex digits. Without a table the member
// stays Empty, as in the test of the information elements.
TEST(UnitRecord, SmbiosMemberOnlyWithATable) {
  Sources s;
  s.src.smbiosHex = "0018ABCD";
  s.src.smbiosVersion = 24;
  UnitRecord r;
  ASSERT_TRUE(dat::BuildUnitRecord(s.src, &r, nullptr));
  EXPECT_EQ(r.SMBios.text(), "_SM_24|0018ABCD");
}

}  // namespace

namespace {

// Currency counts ten-thousandths, so 12345678 reads 1234.5678 and 20000 reads 2, without trailing
// zeros. The sum 0.1 + 0.2 is not exactly 0.3 in binary, yet its text is rounded to that. A date's
// fraction is the part of the day: 0.75 is 18 hours, or 6:00:00 PM.
TEST(Variant, TextOfEachKindAsWhenJoinedToAText) {
  struct Case {
    dat::Variant v;
    const char* text;
  } cases[] = {
      {dat::Variant(), ""},
      {dat::Variant::Integer(-3), "-3"},
      {dat::Variant::Long(524288), "524288"},
      {dat::Variant::Single(1.5f), "1.5"},
      {dat::Variant::Double(0.1 + 0.2), "0.3"},
      {dat::Variant::Currency(12345678), "1234.5678"},
      {dat::Variant::Currency(20000), "2"},
      {dat::Variant::Boolean(true), "True"},
      {dat::Variant::Byte(200), "200"},
      {dat::Variant::Date(46372.75), "12/16/2026 6:00:00 PM"},
      {dat::Variant("ø"), "ø"},
  };
  for (const Case& c : cases) {
    std::string s;
    ASSERT_TRUE(c.v.ToText(&s)) << c.text;
    EXPECT_EQ(s, c.text);
  }
  std::string s;
  // Empty gives an empty text and succeeds, while Null makes the conversion fail, so callers must
  // check the result.
  EXPECT_FALSE(dat::Variant::Null().ToText(&s));
}

}  // namespace
