// The logon chain of the user, MAC address and name slots for each network client setting and
// family, with a NetWare client of the test's own and recording full-name sources.

#include "agent/collectors/NetworkLogon.h"

#include "platform/netware/NetWare.h"
#include "platform/sysinfo/SystemFacts.h"
#include "tests/agent/collectors/CollectorFixture.h"

namespace {

using collectortest::CollectorTest;
using collectortest::Put;

// A NetWare client logged in as one user on a card with one node address.
class FakeClient : public netware::Backend {
 public:
  int Init() override { return 0; }
  int PrimaryConnectionId(std::uint32_t* handle) override {
    *handle = 7;
    return 0;
  }
  int ConnectionNumber(std::uint32_t handle, std::uint16_t* number) override {
    *number = handle == 7 ? 3 : 0;
    return 0;
  }
  int ConnectionInformation(std::uint32_t handle, std::uint16_t number,
                            std::array<char, netware::kObjectNameSize>* name) override {
    if (handle == 7 && number == 3) std::copy(login.begin(), login.end(), name->begin());
    return 0;
  }
  int InetAddr(std::uint32_t handle, std::uint16_t number,
               netware::InternetAddress* address) override {
    ++addressCalls;
    if (handle == 7 && number == 3) address->node = node;
    return 0;
  }
  std::string login = "KARI";
  std::array<std::uint8_t, 6> node{0x00, 0x0C, 0x29, 0x0A, 0x0B, 0xF1};
  int addressCalls = 0;
};

class LogonChain : public CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    saved = agent::UserSources();
    auto& s = agent::UserSources();
    s.GetNetWareUserInfo = [this](agent::AgentState& st) {
      asked += "netware,";
      st.Info[38] = dat::Variant(netwareFullName);
      return std::string(";NetWare attributes");
    };
    s.NetUserFullName = [this](agent::AgentState&) {
      asked += "account,";
      return accountFullName;
    };
    s.GetNtFullName = [this](agent::AgentState&) {
      asked += "companion,";
      return std::string("Companion Name");
    };
    s.GetDirectoryUserInfo = [this](agent::AgentState& st) {
      asked += "directory,";
      st.Info[38] = dat::Variant("Directory Name");
      return std::string(";Directory attributes");
    };
  }
  void TearDown() override {
    agent::UserSources() = saved;
    netware::SetBackend(nullptr);
    CollectorTest::TearDown();
  }
  void Run(const char* networkOs, const char* family, bool win2000) {
    state.Form1.NetworkOS = networkOs;
    state.Form1.OSFamily = family;
    state.Form1.IsWin2000OrLater = win2000;
    agent::NetWareLogonStep(state);
    agent::MacUserStep(state);
  }

  agent::UserInfoSources saved;
  std::string asked;
  std::string netwareFullName = "Kari Nordmann";
  std::string accountFullName = "Account Name";
  std::shared_ptr<FakeClient> client = std::make_shared<FakeClient>();
};

TEST_F(LogonChain, NetWareOnWindows98TakesTheConnection) {
  netware::SetBackend(client);
  Run("NW", "WIN98", false);
  EXPECT_EQ(Slot(7), "KARI");
  EXPECT_EQ(Slot(6), "00:0C:29:0A:0B:F1");
  EXPECT_EQ(Slot(38), "Kari Nordmann");
  EXPECT_EQ(Slot(42), ";NetWare attributes");
  EXPECT_EQ(asked, "netware,");
  EXPECT_EQ(state.Form1.Label2, "Getting MAC Information");
}

TEST_F(LogonChain, NetWareOnWindows2000ReadsNoNodeAddress) {
  netware::SetBackend(client);
  netwareFullName = "";
  Run("NW", "NT", true);
  EXPECT_EQ(client->addressCalls, 0);
  EXPECT_EQ(Slot(7), "KARI");
  EXPECT_EQ(Slot(6), "");  // from the NetBIOS adapters, of which this system has none
  // No full name from NetWare: the directory replaces the NetWare attributes.
  EXPECT_EQ(asked, "netware,directory,");
  EXPECT_EQ(Slot(38), "Directory Name");
  EXPECT_EQ(Slot(42), ";Directory attributes");
}

TEST_F(LogonChain, NetWareWithoutAClientFindsTheWindowsUser) {
  Run("NW", "WIN98", false);
  EXPECT_EQ(Slot(7), agent::Get_User_Name());
  EXPECT_FALSE(Slot(7).empty());
  EXPECT_EQ(Slot(6), "");  // the all-zero node address is replaced, here by nothing
  EXPECT_EQ(asked, "netware,");

  // Windows 95 and 98 keep the logon name in the registry, asked before the Windows name.
  SetText("Network\\Logon", "username", "ola");
  state.Info[7] = dat::Variant();
  Run("NW", "WIN98", false);
  EXPECT_EQ(Slot(7), "ola");
}

TEST_F(LogonChain, MicrosoftNetworkOnTheNtFamily) {
  struct Case {
    const char* name;
    bool win2000;
    const char* accountName;
    const char* asked;
    const char* fullName;
    const char* userInfo;
  };
  const Case cases[] = {
      {"Windows 2000, account with a full name", true, "Account Name", "account,", "Account Name",
       ""},
      {"Windows 2000, account without one", true, "", "account,directory,", "Directory Name",
       ";Directory attributes"},
      {"NT 4", false, "", "account,", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int slot : {6, 7, 38, 42}) state.Info[static_cast<std::size_t>(slot)] = dat::Variant();
    asked.clear();
    accountFullName = c.accountName;
    Run("NT", "NT", c.win2000);
    EXPECT_EQ(Slot(7), sysinfo::UserName());  // the network logon name
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(Slot(38), c.fullName);
    EXPECT_EQ(Slot(42), c.userInfo);
    EXPECT_EQ(Slot(6), "");
  }
}

TEST_F(LogonChain, MicrosoftNetworkOnWindows98AsksTheCompanionWhenItIsThere) {
  Run("NT", "WIN98", false);
  EXPECT_EQ(asked, "");
  EXPECT_EQ(Slot(38), "");
  // The companion beside the agent, under its Windows name and under its name here.
  Put(program / "SOVRAK.EXE", "MZ");
  Put(program / "sovrak", "#!/bin/sh\n");
  Run("NT", "WIN98", false);
  EXPECT_EQ(asked, "companion,");
  EXPECT_EQ(Slot(38), "Companion Name");
}

TEST_F(LogonChain, OtherSettingAsksNeitherClient) {
  netware::SetBackend(client);
  state.Info[6] = dat::Variant("11:22:33:44:55:66");
  Run("XX", "WIN98", false);
  EXPECT_EQ(asked, "");
  EXPECT_EQ(Slot(7), agent::Get_User_Name());
  EXPECT_EQ(Slot(6), "11:22:33:44:55:66");  // kept: neither empty, all zero nor the NT family
  Run("XX", "NT", true);
  EXPECT_EQ(Slot(6), "");
  EXPECT_EQ(asked, "directory,");  // Windows 2000 and no full name
}

TEST(MacToText, BytesAsUpperCaseHexPairs) {
  const std::pair<std::string, std::string> cases[] = {
      {std::string("\x0A\x0B\x0C\x00\xFF\x10", 6), "0A:0B:0C:00:FF:10"},
      {std::string(6, '\0'), "00:00:00:00:00:00"},
      {"", ""},
      {"\x7F", "7F"},
  };
  for (const auto& [bytes, expected] : cases) {
    std::string text = bytes;
    agent::MacToText(text);
    EXPECT_EQ(text, expected);
  }
}

}  // namespace
