/*
 * Checks three steps that each fill one slot: the roll-out name from an INI file (16), the
 * computer name (17) and the printer list with drivers (36). The roll-out tests write a
 * LUMITAX.INI beside the agent that names another file, a section and a line to read there. The
 * rest use a mounted system or registry values set by the test.
 */
#include "agent/collectors/RollOutNamePrinters.h"

#include "tests/agent/collectors/CollectorFixture.h"

namespace {

using collectortest::CollectorTest;
using collectortest::Put;

constexpr const char* kPrinters = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";

class RollOut : public CollectorTest {
 protected:
  // Replaces the whole file, so options from an earlier call don't linger.
  void Settings(const std::string& options) {
    Put(program / "LUMITAX.INI", "[Options]\r\n" + options);
  }
};

TEST_F(RollOut, LineFromTheNamedFile) {
  Settings("RollOutINIFile=rollout.ini\r\nRollOutSection=Image\r\nRollOutLine=Name\r\n");
  Put(program / "rollout.ini", "[Image]\r\nName=Win7-Std-2019\r\n");
  agent::RollOutStep(state);
  EXPECT_EQ(Slot(16), "Win7-Std-2019");

  // A bare file name is looked up beside the agent, as above, while a full path is used as it
  // stands. The 300-character value comes back cut to 254.
  const std::string absolute = (temp / "elsewhere.ini").string();
  Settings("RollOutINIFile=" + absolute + "\r\nRollOutSection=Image\r\nRollOutLine=Name\r\n");
  Put(absolute, "[Image]\r\nName=" + std::string(300, 'x') + "\r\n");
  agent::RollOutStep(state);
  EXPECT_EQ(Slot(16), std::string(254, 'x'));
}

TEST_F(RollOut, EmptySectionReadsNoLine) {
  // RollOutSection is left out, although the named file does hold a matching line.
  Settings("RollOutINIFile=rollout.ini\r\nRollOutLine=Name\r\n");
  Put(program / "rollout.ini", "[Image]\r\nName=x\r\n");
  // The old value shows that the step writes an empty text instead of leaving the slot alone.
  state.Info[16] = dat::Variant("old");
  agent::RollOutStep(state);
  EXPECT_TRUE(state.Info[16].IsText());
  EXPECT_EQ(Slot(16), "");
  std::filesystem::remove(program / "LUMITAX.INI");
  agent::RollOutStep(state);
  EXPECT_EQ(Slot(16), "");
}

TEST_F(RollOut, ComputerNameFromTheSystemHasNoNul) {
  MountSystem();
  state.Form1.OSFamily = "NT";
  agent::ComputerNameStep(state);
  EXPECT_EQ(Slot(17), "ws-042");
}

TEST_F(RollOut, ComputerNameMissingOrFamilyUnknown) {
  testsupport::TempDir empty;
  testsupport::ScopedEnv root("ZENVOLTA_SYSROOT", empty.path().c_str());
  MountSystem();
  agent::ComputerNameStep(state);  // no family: not written
  EXPECT_TRUE(state.Info[17].IsEmpty());
  state.Form1.OSFamily = "WIN98";
  agent::ComputerNameStep(state);
  // With a known family but no name to find, the slot gets this Norwegian "not available" text
  // instead of staying empty.
  EXPECT_EQ(Slot(17), "Ikke tilgjengelig");
}

TEST_F(RollOut, PrintersOfTheSystemWithTheirDrivers) {
  MountSystem();
  agent::PrintersStep(state);
  // In the order the system lists them; the queue without a driver is left out, names are
  // written unchanged.
  EXPECT_EQ(Slot(36),
            ";Office_Laser (Driver: HP LaserJet 4250 Postscript (recommended))"
            ";Label;Writer) (Driver: Zebra ZPL Label Printer)");
}

TEST_F(RollOut, PrinterWhoseDriverIsNoTextIsLeftOut) {
  SetText(std::string(kPrinters).append("\\Laser"), "Printer Driver", "PCL6");
  // Stored as a number, so this printer has no driver text and drops out without disturbing the
  // one before it.
  SetDword(std::string(kPrinters).append("\\Odd"), "Printer Driver", 7);
  agent::PrintersStep(state);
  EXPECT_EQ(Slot(36), ";Laser (Driver: PCL6)");
}

TEST_F(RollOut, NoPrintersKeyLeavesTheSlot) {
  agent::PrintersStep(state);
  // Without the key nothing is written, not even an empty text.
  EXPECT_TRUE(state.Info[36].IsEmpty());
}

}  // namespace
