/*
 * Tests the step that fills the numbered Info slots from the decoded SMBIOS table.
 * FormatCollectedValues reads and writes the same state: SMBios holds the table, while values in
 * AgentFields and LocalWMIInfo keep the table's value out of the slot concerned. A test therefore
 * fills the sources and any earlier slot values first, makes one call for each state and then
 * reads the slots.
 */
#include "agent/collectors/ValueFormatting.h"

#include "tests/agent/collectors/CollectorFixture.h"

namespace {

using collectortest::CollectorTest;

class ValueFormatting : public CollectorTest {
 protected:
  // A decoded table: one processor, two memory devices, an enclosure and a system.
  void DecodedTable() {
    auto& sm = state.SMBios;
    sm.Processor[0].Count = 1;
    sm.Processor[0].Manufacturer = "Intel";
    sm.Processor[0].Family = "Core i5";
    sm.Processor[0].CurrentSpeed = "3000";
    // The Count in element 0 stands for the whole array. The second device has "0 MB", an empty
    // socket that must not show up in slot 4.
    sm.MemoryDevice[0].Count = 2;
    sm.MemoryDevice[0].Size = "8192 MB";
    sm.MemoryDevice[0].DeviceLocator = "DIMM A";
    sm.MemoryDevice[1].Size = "0 MB";
    sm.MemoryDevice[1].DeviceLocator = "DIMM B";
    sm.SystemEnclosureType = "Notebook";
    // The spaces around this and other values are there to be trimmed; the one inside the BIOS
    // version must stay.
    sm.SystemEnclosureAssetTagNumber = "  AT-77  ";
    sm.SystemManufacturer = " LENOVO ";
    sm.SystemProductName = "20L5";
    sm.SystemSerialNumber = " PF1ABCDE ";
    sm.BiosVersion = "N24ET56W (1.31 )";
    sm.BiosDate = "05/14/2019";
  }
};

TEST_F(ValueFormatting, SlotsFromTheDecodedTable) {
  DecodedTable();
  agent::FormatCollectedValues(state);
  // Count, maker, family and speed make up the text, with MHz added here; slot 53 gets the bare
  // number.
  EXPECT_EQ(Slot(1), "1 x Intel Core i5 3000MHz");
  EXPECT_EQ(Slot(4), ";8192 MB Memory Chip - DIMM A");
  EXPECT_EQ(Slot(53), "3000");
  EXPECT_EQ(Slot(57), "Notebook");
  // Derived from the enclosure type "Notebook", which slot 57 shows as it is.
  EXPECT_EQ(Slot(40), "Portable");
  EXPECT_EQ(Slot(56), "AT-77");
  EXPECT_EQ(Slot(25), "LENOVO 20L5");
  EXPECT_EQ(Slot(26), "PF1ABCDE");
  EXPECT_EQ(Slot(13), "N24ET56W (1.31 )");
  EXPECT_EQ(Slot(14), "05/14/2019");
}

// Without SNMP, WMI or a table, what the system itself reported stays: an empty table wipes
// nothing and writes no "0 x" processor.
TEST_F(ValueFormatting, NoTableKeepsEarlierValues) {
  state.Info[1] = dat::Variant("AMD EPYC, 2096 MHz");
  state.Info[53] = dat::Variant("2096");
  state.Info[13] = dat::Variant("from the registry");
  state.Info[4] = dat::Variant(";4096 MB");
  agent::FormatCollectedValues(state);
  EXPECT_EQ(Slot(1), "AMD EPYC, 2096 MHz");
  EXPECT_EQ(Slot(53), "2096");
  EXPECT_EQ(Slot(13), "from the registry");
  EXPECT_EQ(Slot(4), ";4096 MB");
  // These slots must stay unset, which IsEmpty tells apart from a slot that was given an empty
  // text.
  for (int slot : {14, 25, 26, 40, 56, 57}) EXPECT_TRUE(state.Info[slot].IsEmpty()) << slot;
}

TEST_F(ValueFormatting, SnmpAndWmiValuesWin) {
  DecodedTable();
  state.Info[1] = dat::Variant("WMI processor");
  state.AgentFields.CPU = dat::Variant("x");  // any source that named the processor
  state.LocalWMIInfo.Memory = dat::Variant("4096");
  state.LocalWMIInfo.ChassisType = dat::Variant("Desktop");
  state.Info[57] = dat::Variant("Desktop");
  state.LocalWMIInfo.ComputerType = dat::Variant("WMI model");
  state.AgentFields.BiosDato = dat::Variant("01/01/2001");
  agent::FormatCollectedValues(state);
  EXPECT_EQ(Slot(1), "WMI processor");
  // Slots 4, 25 and 14 stay empty although the table has values for them: another source has the
  // value, and this step doesn't copy it into the slot.
  EXPECT_TRUE(state.Info[4].IsEmpty());
  EXPECT_EQ(Slot(57), "Desktop");
  EXPECT_TRUE(state.Info[40].IsEmpty());
  EXPECT_TRUE(state.Info[25].IsEmpty());
  EXPECT_TRUE(state.Info[14].IsEmpty());
  EXPECT_EQ(Slot(26), "PF1ABCDE");  // neither SNMP nor WMI gave a serial number
}

// The model is the maker, one space and the product, also when one of them is missing.
TEST_F(ValueFormatting, ModelIsMakerSpaceProduct) {
  // The parts are trimmed but the joined text is not, so " LENOVO " with no product gives "LENOVO
  // " and "20L5 " with no maker gives " 20L5".
  const struct {
    const char* maker;
    const char* product;
    const char* model;
  } cases[] = {{" LENOVO ", "", "LENOVO "},
               {"", "20L5 ", " 20L5"},
               {"Dell Inc.", "OptiPlex", "Dell Inc. OptiPlex"}};
  for (const auto& c : cases) {
    // A fresh state per case, since an earlier case's model would otherwise still be in slot 25.
    agent::AgentState s;
    s.SMBios.SystemManufacturer = c.maker;
    s.SMBios.SystemProductName = c.product;
    agent::FormatCollectedValues(s);
    std::string model;
    s.Info[25].ToText(&model);
    EXPECT_EQ(model, c.model) << c.maker << "|" << c.product;
  }
}

// The only device has "0 MB", so the list falls back to the modules. Of the three, the one marked
// "Not installed" is left out, and the others are written as size and socket without the words
// "Memory Chip".
TEST_F(ValueFormatting, ModulesWhenNoDeviceIsInstalled) {
  auto& sm = state.SMBios;
  sm.MemoryDevice[0].Count = 1;
  sm.MemoryDevice[0].Size = "0 MB";
  sm.MemoryModule[0].Count = 3;
  sm.MemoryModule[0].InstalledSize = "64 MB";
  sm.MemoryModule[0].SocketDesign = "SIMM1";
  sm.MemoryModule[1].InstalledSize = "Not installed";
  sm.MemoryModule[2].InstalledSize = "32 MB";
  sm.MemoryModule[2].SocketDesign = "SIMM3";
  agent::FormatCollectedValues(state);
  EXPECT_EQ(Slot(4), ";64 MB SIMM1;32 MB SIMM3");
}

TEST_F(ValueFormatting, PortableWordsAreCaseSensitive) {
  struct Case {
    const char* chassis;
    bool portable;
  } cases[] = {{"Notebook", true},        {"notebook", false},         {"Laptop", true},
               {"Docking Station", true}, {"Expansion Chassis", true}, {"Tower", false}};
  for (const auto& c : cases) {
    agent::AgentState s;
    s.SMBios.SystemEnclosureType = c.chassis;
    agent::FormatCollectedValues(s);
    std::string type;
    s.Info[40].ToText(&type);
    // Only equality with "Portable" is tested, so a tower may leave the slot unset.
    EXPECT_EQ(type == "Portable", c.portable) << c.chassis;
  }
}

}  // namespace
