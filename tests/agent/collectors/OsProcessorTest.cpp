/*
 * Checks how a Windows version and a few registry values become the system text (slot 2), the
 * family and Windows 2000 flags, and the processor text and speed (slots 1 and 53). Most tests
 * hand OperatingSystemStep a made-up version over stored registry values; the last two mount a
 * system root and use this system's own branch. Where a processor text from SNMP matters,
 * ProcessorStep runs first, because the system step may add the speed to what slot 1 already
 * holds.
 */
#include "agent/collectors/OsProcessor.h"

#include "tests/agent/collectors/CollectorFixture.h"

namespace {

using collectortest::CollectorTest;

constexpr const char* kNtVersion = "Software\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* kWinVersion = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kOptions = "System\\CurrentControlSet\\Control\\ProductOptions";
constexpr const char* kCpu0 = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

sysinfo::VersionInfo Windows(std::uint32_t major, std::uint32_t minor, std::uint32_t platform,
                             std::uint32_t build) {
  sysinfo::VersionInfo v;
  v.major = major;
  v.minor = minor;
  v.platformId = platform;
  v.build = build;
  return v;
}

class OsStep : public CollectorTest {
 protected:
  // The two product IDs differ on purpose: the expected texts show that the NT family takes its ID
  // from the Windows NT key and Windows 95 and 98 from the other.
  void SetUp() override {
    CollectorTest::SetUp();
    SetText(kNtVersion, "CSDVersion", "Service Pack 2");
    SetText(kNtVersion, "ProductID", "55274-OEM-0011903");
    SetText(kWinVersion, "ProductID", "12345-OEM-98");
    SetDword(kCpu0, "~MHz", 2394);
  }
};

// The build is the low 16 bits, read as a signed number: 0x040A08AE gives 0x08AE = 2222, and
// 0x8001 gives 32769 - 65536 = -32767. Versions the step doesn't know (platform 3, 6.2 and 3.51)
// get no family, no service pack and no speed, just the build after a dot.
TEST_F(OsStep, WindowsVersionsAsTheRunNamesThem) {
  struct Case {
    sysinfo::VersionInfo version;
    const char* productType;  // nullptr: none stored
    const char* os;
    const char* family;
    bool win2000;
    const char* cpu;  // slot 1 afterwards
  } cases[] = {
      {Windows(4, 0, 2, 1381), "WinNT",
       "Windows NT WS 4.0.1381 - Service Pack 2 (55274-OEM-0011903)", "NT", false, ", 2394 MHz"},
      {Windows(5, 0, 2, 2195), "ServerNT",
       "Windows 2000 Server 5.0.2195 - Service Pack 2 (55274-OEM-0011903)", "NT", true,
       ", 2394 MHz"},
      {Windows(5, 0, 2, 2195), "WinNT",
       "Windows 2000 Professional 5.0.2195 - Service Pack 2 (55274-OEM-0011903)", "NT", true,
       ", 2394 MHz"},
      {Windows(5, 1, 2, 2600), "WinNT", "Windows XP 5.1.2600 - Service Pack 2 (55274-OEM-0011903)",
       "NT", true, ", 2394 MHz"},
      {Windows(6, 0, 2, 6002), nullptr,
       "Windows Vista 6.0.6002 - Service Pack 2 (55274-OEM-0011903)", "NT", true, ", 2394 MHz"},
      {Windows(4, 10, 1, 0x040A08AE), nullptr, "Windows 98 4.10.2222 (12345-OEM-98)", "WIN98",
       false, ""},
      {Windows(4, 90, 1, 3000), nullptr, "Windows 95 4.90.3000 (12345-OEM-98)", "WIN95", false, ""},
      {Windows(4, 0, 3, 950), nullptr, ".950", "", false, ""},
      {Windows(6, 2, 2, 9200), nullptr, "Windows version.9200", "", false, ""},
      {Windows(3, 51, 2, 1057), nullptr, "Windows version.1057", "", false, ""},
      {Windows(5, 1, 2, 0x8001), nullptr,
       "Windows XP 5.1.-32767 - Service Pack 2 (55274-OEM-0011903)", "NT", true, ", 2394 MHz"},
  };
  for (const auto& c : cases) {
    // A state of its own for each case, so that no family, flag or slot carries over.
    // ProcessorStep is not run, which is why the expected processor text starts with the comma.
    agent::AgentState s;
    s.ProgramFolder = program.path();
    if (c.productType) SetText(kOptions, "ProductType", c.productType);
    agent::OperatingSystemStep(s, c.version);
    std::string os, cpu;
    s.Info[2].ToText(&os);
    s.Info[1].ToText(&cpu);
    EXPECT_EQ(os, c.os);
    EXPECT_EQ(s.Form1.OSFamily, c.family) << c.os;
    EXPECT_EQ(s.Form1.IsWin2000OrLater, c.win2000) << c.os;
    EXPECT_EQ(cpu, c.cpu) << c.os;
    // The registry is shared by the cases, so the product type has to go before the next one; a
    // case with nullptr would otherwise find the type of an earlier case.
    reg::HKey h = 0;
    if (reg::RegOpenKey(reg::kHkeyLocalMachine, kOptions, &h) == 0) {
      (void)reg::RegDeleteValue(h, "ProductType");  // absent already is as good
      reg::RegCloseKey(h);
    }
  }
}

TEST_F(OsStep, SnmpProcessorTextKeepsTheSpeedOffOnLaterSystems) {
  state.AgentFields.CPU = dat::Variant("Intel Pentium III");
  agent::ProcessorStep(state);
  // On Windows XP the SNMP text stays as it is and the speed goes to slot 53 alone; on NT 4 below
  // it is also appended to the text.
  agent::OperatingSystemStep(state, Windows(5, 1, 2, 2600));
  EXPECT_EQ(Slot(1), "Intel Pentium III");
  EXPECT_EQ(Slot(53), "2394");

  agent::AgentState nt4;
  nt4.AgentFields.CPU = dat::Variant("Intel Pentium Pro");
  agent::ProcessorStep(nt4);
  agent::OperatingSystemStep(nt4, Windows(4, 0, 2, 1381));
  std::string cpu;
  nt4.Info[1].ToText(&cpu);
  EXPECT_EQ(cpu, "Intel Pentium Pro, 2394 MHz");
}

TEST_F(OsStep, FailedNetWareStartLeavesNoBuildSuffix) {
  // A result other than zero drops the build from the version: "5.1" where the same system
  // otherwise gives "5.1.2600".
  state.Form1.ApiResult = 0x8801;
  agent::OperatingSystemStep(state, Windows(5, 1, 2, 2600));
  EXPECT_EQ(Slot(2), "Windows XP 5.1 - Service Pack 2 (55274-OEM-0011903)");
}

// This system: the modern NT branch, its own name and kernel release, the processor as the
// system names it, with its speed.
TEST_F(OsStep, ThisSystemIsAModernNtFamilySystem) {
  MountSystem();
  sysinfo::VersionInfo v;
  ASSERT_TRUE(sysinfo::GetVersionEx(&v));
  agent::OperatingSystemStep(state, v);
  EXPECT_EQ(state.Form1.OSFamily, "NT");
  EXPECT_TRUE(state.Form1.IsWin2000OrLater);
  EXPECT_EQ(Slot(2), "Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64");
  EXPECT_EQ(Slot(1), "Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz, 3000 MHz");
  EXPECT_EQ(Slot(53), "3000");

  // An SNMP text is kept without the speed here as well, as on Windows XP.
  agent::AgentState withSnmp;
  withSnmp.AgentFields.CPU = dat::Variant("Reported by SNMP");
  agent::ProcessorStep(withSnmp);
  agent::OperatingSystemStep(withSnmp, v);
  std::string cpu;
  withSnmp.Info[1].ToText(&cpu);
  EXPECT_EQ(cpu, "Reported by SNMP");
}

TEST_F(OsStep, ThisSystemWithoutProcessorFacts) {
  testsupport::TempDir empty;
  // Must be set before MountSystem, so that the system is mounted from an empty folder with no
  // name or processor to find.
  testsupport::ScopedEnv root("ZENVOLTA_SYSROOT", empty.path().c_str());
  MountSystem();
  sysinfo::VersionInfo v;
  v.platformId = sysinfo::kVerPlatformLinux;
  agent::OperatingSystemStep(state, v);
  EXPECT_EQ(Slot(2), "Linux");
  // The slots are left unwritten, which is not the same as holding an empty text.
  EXPECT_TRUE(state.Info[1].IsEmpty());
  EXPECT_TRUE(state.Info[53].IsEmpty());
}

}  // namespace
