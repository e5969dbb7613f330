#include "agent/collectors/NWGetFullName.h"

#include "agent/collectors/NetworkLogon.h"
#include "platform/netware/NetWareDirectory.h"
#include "tests/agent/collectors/CollectorFixture.h"
#include "tests/platform/netware/FakeDirectory.h"

namespace {

using collectortest::CollectorTest;

constexpr char kEmptyCaptions[] =
    ";First Name|;Last Name|;Title|;Description|;Location|;Department|;Telephone Number"
    "|;Fax Number|;Street|;Postal Office Box|;City|;State|;Postal (ZIP) Code|;E-Mail Addresses|";

class NetWareUser : public CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    netware::SetDirectoryBackend(fake);
  }
  void TearDown() override {
    netware::SetDirectoryBackend(nullptr);
    CollectorTest::TearDown();
  }
  std::shared_ptr<testsupport::FakeDirectory> fake = std::make_shared<testsupport::FakeDirectory>();
};

TEST_F(NetWareUser, FullNameValuesAreJoinedWithoutALeadingComma) {
  fake->attributes["Full Name"] = {"Kari Nordmann", "K. Nordmann"};
  const std::string info = agent::GetNetWareUserInfo(state);
  EXPECT_EQ(Slot(38), "Kari Nordmann,K. Nordmann");
  EXPECT_EQ(info, kEmptyCaptions);
  EXPECT_EQ(fake->openContexts, 0);  // every context freed
  EXPECT_EQ(fake->readObjects.front(), "CN=kari.OU=Oslo.O=Zenvolta");
}

TEST_F(NetWareUser, CaptionsKeepTheValuesLeadingComma) {
  fake->attributes["Surname"] = {"Nordmann"};
  fake->attributes["Internet EMail Address"] = {"kari@zenvolta.test", "kn@zenvolta.test"};
  // The fax number's text starts at its 13th character.
  fake->attributes["Facsimile Telephone Number"] = {
      "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c"
      "+47 22 00 00 03",
      "short"};
  const std::string info = agent::GetNetWareUserInfo(state);
  EXPECT_EQ(Slot(38), "");
  EXPECT_NE(info.find(";First Name|;Last Name|,Nordmann;"), std::string::npos) << info;
  EXPECT_NE(info.find(";Fax Number|,+47 22 00 00 03,;"), std::string::npos) << info;
  EXPECT_NE(info.find(";E-Mail Addresses|,kari@zenvolta.test,kn@zenvolta.test"), std::string::npos);
}

TEST_F(NetWareUser, ValuesEndAtTheirNulAndTheirBuffer) {
  fake->attributes["Title"] = {std::string("Chief\0rest", 10), std::string(2000, 'x')};
  std::int16_t start = 0;
  EXPECT_EQ(agent::ReadNdsAttribute("Title", start), ",Chief," + std::string(1024, 'x'));
  EXPECT_EQ(start, 1);  // 0 becomes 1 in the caller's variable
  start = 1025;
  EXPECT_EQ(agent::ReadNdsAttribute("Title", start), ",,");  // past the buffer's end
  fake->attributes["Title"] = {"Sjef for \xf8konomi"};       // the client's code page
  start = 1;
  EXPECT_EQ(agent::ReadNdsAttribute("Title", start), ",Sjef for \xc3\xb8konomi");
}

TEST_F(NetWareUser, UnauthenticatedOrWithoutUnicodeTablesGivesNothing) {
  fake->attributes["Full Name"] = {"Kari Nordmann"};
  std::int16_t start = 1;
  fake->unicodeTables = netware::kUnicodeTablesLoaded;
  EXPECT_EQ(agent::ReadNdsAttribute("Full Name", start), ",Kari Nordmann");
  fake->unicodeTables = -1;
  EXPECT_EQ(agent::ReadNdsAttribute("Full Name", start), "");
  fake->unicodeTables = 0;
  fake->statusFlags = 0;
  EXPECT_EQ(agent::ReadNdsAttribute("Full Name", start), "");
  EXPECT_EQ(fake->openContexts, 0);
}

TEST_F(CollectorTest, NetWareWithoutTheClientGivesEmptyCaptions) {
  netware::SetDirectoryBackend(nullptr);
  state.Form1.NetworkOS = "NW";
  state.Form1.OSFamily = "NT";
  state.Info[38] = dat::Variant("old");
  agent::NetWareLogonStep(state);
  EXPECT_EQ(Slot(38), "");
  EXPECT_EQ(Slot(42), kEmptyCaptions);
  EXPECT_EQ(Slot(7), "");
}

}  // namespace
