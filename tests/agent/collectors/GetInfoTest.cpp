#include "agent/collectors/GetInfo.h"

#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "tests/agent/collectors/CollectorFixture.h"
#include "tests/platform/sysinfo/NetNamespace.h"
#include "tests/support/ProcessWorld.h"

namespace {

using collectortest::CollectorTest;
using collectortest::Put;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

class GetInfo : public CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    MountSystem();
  }
};

// The links and the host name are the test's own: in a network namespace of its own one link
// carries the default route, and in the program's own host-name namespace the host name
// resolves to the loopback.
TEST_F(GetInfo, FillsTheSlotsOfThisSystem) {
  testsupport::ScopedNetNamespace ns("getinfo");
  const bool ownNetwork = testsupport::InOwnProcessWorld() && ns.ok();
  char machineName[256] = {};
  if (ownNetwork) {
    ASSERT_TRUE(ns.AddDummy("lt0", "02:11:22:33:44:56", "10.78.0.5/24"));
    ASSERT_TRUE(ns.Ip("route add default dev lt0"));
    ASSERT_EQ(gethostname(machineName, sizeof machineName - 1), 0);
    ASSERT_EQ(sethostname("localhost", 9), 0);
    ASSERT_TRUE(ns.Enter());
  }
  // The steps' own texts; with the WMI part on, the closing merge puts the WMI values over them.
  Put(program / "LUMITAX.INI", "[Options]\r\nWMIAgent=0\r\n");
  state.CommandLine = "/tmp/share";
  agent::GetInfo(state);
  if (ownNetwork) {
    ns.Leave();
    sethostname(machineName, std::strlen(machineName));
  }
  EXPECT_TRUE(state.CollectorErrors.empty());
  EXPECT_EQ(state.Form1.OSFamily, "NT");
  EXPECT_EQ(Slot(2), "Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64");
  EXPECT_EQ(Slot(1), "Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz, 3000 MHz");
  EXPECT_EQ(Slot(17), "ws-042");
  EXPECT_FALSE(Slot(7).empty());  // the user the test runs as
  if (ownNetwork) {
    EXPECT_EQ(Slot(8), "localhost");
    EXPECT_EQ(Slot(11), "10.78.0.5");
    EXPECT_EQ(Slot(37), "255.255.255.0");
    EXPECT_EQ(Slot(6), "02:11:22:33:44:56");
  } else {
    EXPECT_FALSE(Slot(8).empty());  // the machine's host name and links
    EXPECT_FALSE(Slot(11).empty());
  }
  EXPECT_TRUE(state.Info[31].IsEmpty());
  // The bar moves 17 times on the NT family, whatever the progress display's state.
  EXPECT_EQ(state.Form1.ProgressValue, 17);
}

TEST_F(GetInfo, DebugLogFollowsTheProgressTexts) {
  agent::DebugOption = "1";
  Put(program / "LUMITAX.INI", "[Options]\r\nWMIAgent=0\r\nSNMPAgent=0\r\n");
  agent::GetInfo(state);
  const std::vector<std::string> expected = {
      "Getting SNMP Information",       "Getting Prosessor Information",
      "Getting OS Information",         "Getting Video Information",
      "Getting Memory Information",     "Getting CD-ROM Information",
      "Getting Disk Information",       "Getting User Information",
      "Getting MAC Information",        "Getting TCP/IP Address",
      "Getting Sound Card Information", "Getting SCSI, Disk, Tape nformation",
      "Getting BIOS Information",       "Getting Shares Information",
      "Getting Shares Information"};
  EXPECT_EQ(Lines(Log()), expected);
  EXPECT_EQ(state.Form1.Label2, "Getting Shares Information");
}

TEST_F(GetInfo, WmiTextWhenTheWmiPartRuns) {
  agent::DebugOption = "1";
  agent::GetInfo(state);
  const auto lines = Lines(Log());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Getting WMI Information"), lines.end());
}

TEST_F(GetInfo, NoBarWithoutProgressDisplay) {
  state.CommandLine = "/tmp/share";
  state.Form1.ShowLogo = "0";
  agent::GetInfo(state);
  EXPECT_EQ(state.Form1.ProgressValue, 0);
  EXPECT_EQ(state.Form1.Label2, "Getting Shares Information");
}

TEST_F(GetInfo, ClosingCollapsesDoubleSpacesOfThreeSlotsOnly) {
  testsupport::TempDir tree;
  Put(tree / "proc/cpuinfo", "processor\t: 0\nmodel name\t: Intel  Xeon   Gold\n");
  testsupport::ScopedEnv root("ZENVOLTA_SYSROOT", tree.path().c_str());
  // The BIOS step takes these two from the local SNMP agent's values.
  state.AgentFields.BiosVer = dat::Variant("BIOS  1.0");
  state.AgentFields.MaskinType = dat::Variant("Model  X");
  state.Info[12] = dat::Variant("Display  Y");
  Put(program / "LUMITAX.INI", "[Options]\r\nWMIAgent=0\r\n");
  agent::GetInfo(state);
  EXPECT_EQ(Slot(1), "Intel Xeon Gold");
  EXPECT_EQ(Slot(13), "BIOS 1.0");
  EXPECT_EQ(Slot(25), "Model X");
  EXPECT_EQ(Slot(12), "Display  Y");
}

TEST_F(GetInfo, FailingStepIsRecordedAndTheRunGoesOn) {
  agent::GuardedStep(state, "Broken", [](agent::AgentState&) { throw std::out_of_range("index"); });
  agent::GuardedStep(state, "Fine", [](agent::AgentState& s) { s.Info[3] = dat::Variant("ok"); });
  EXPECT_EQ(state.CollectorErrors, (std::vector<std::string>{"Broken: index"}));
  EXPECT_EQ(Slot(3), "ok");
}

}  // namespace
