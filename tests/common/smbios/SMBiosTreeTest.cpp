// The tree of the decoded structures: keys, texts, units, icons and order.

#include <gtest/gtest.h>

#include "common/smbios/m_SMBiosBios.h"
#include "common/ui/KeyedTree.h"
#include "tests/common/smbios/Decode.h"
#include "tests/common/smbios/SMBiosFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using smbiosfixture::Decode;
using smbiosfixture::Table;

// A BIOS structure up to offset 11h: string numbers 1, 2 and 3 for vendor, version and date, the
// start segment E000h between them, then the ROM size byte and eight zero bytes. The ROM size
// counts 64 KB blocks less one, so 0 here means 64 KB.
const std::vector<std::uint8_t> kBios = {1, 2, 0x00, 0xE0, 3, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};

// The texts of a node's children in the order the tree returns them; "" as parent gives the top
// level. Find is dereferenced unchecked because the keys come from Children itself.
std::vector<std::string> Texts(const ui::MemoryTree& tree, const std::string& parent) {
  std::vector<std::string> out;
  for (const auto& key : tree.Children(parent)) out.push_back(tree.Find(key)->text);
  return out;
}

TEST(SMBiosTree, EmptyTextGivesAnEmptyTree) {
  auto d = smbiosfixture::DecodeText("");
  ui::MemoryTree tree;
  // Zero is the success result, also when there was nothing to add.
  EXPECT_EQ(d->FillSMBiosTree(tree), 0);
  EXPECT_EQ(tree.size(), 0u);
}

TEST(SMBiosTree, BiosNodeWithItsFourChildren) {
  Table t;
  t.Add(0x00, kBios, {"Acme", "1.02", "03/14/2005"});
  ui::MemoryTree tree;
  ASSERT_EQ(Decode(t)->FillSMBiosTree(tree), 0);
  ASSERT_EQ(tree.Children(""), std::vector<std::string>{"Bios"});
  EXPECT_EQ(tree.Find("Bios")->text, "Bios Information");
  EXPECT_EQ(tree.Find("Bios")->image, "bios");
  // A child's key is its parent's key with the field name appended, while the label in its text
  // leaves the parent's name out. The exact lists also fix the order of the children.
  EXPECT_EQ(tree.Children("Bios"),
            (std::vector<std::string>{"BiosVendor", "BiosVersion", "BiosDate", "BiosSize"}));
  EXPECT_EQ(Texts(tree, "Bios"), (std::vector<std::string>{"Vendor: Acme", "Version: 1.02",
                                                           "Date: 03/14/2005", "Size: 64 KB"}));
  for (const auto& key : tree.Children("Bios")) EXPECT_EQ(tree.Find(key)->image, "default");
  EXPECT_TRUE(tree.topLevelSorted());
}

TEST(SMBiosTree, EmptyFieldsShowTheirLabelAndUnit) {
  Table t;
  // The three string numbers are 0, so vendor, version and date are empty, and the structure stops
  // at offset 08h, one byte before the ROM size. The label and the unit are still written around
  // the empty value, which is why "Size:  KB" has two spaces.
  t.Add(0x00, {0, 0, 0, 0, 0});  // ends before the ROM size
  ui::MemoryTree tree;
  ASSERT_EQ(Decode(t)->FillSMBiosTree(tree), 0);
  EXPECT_EQ(Texts(tree, "Bios"),
            (std::vector<std::string>{"Vendor: ", "Version: ", "Date: ", "Size:  KB"}));
}

TEST(SMBiosTree, TableInstancesAreKeyedByTheirIndex) {
  Table t;
  t.Add(0x04, {1, 3}, {"CPU0"});
  t.Add(0x04, {1, 4}, {"CPU1"});
  ui::MemoryTree tree;
  ASSERT_EQ(Decode(t)->FillSMBiosTree(tree), 0);
  EXPECT_EQ(tree.Children(""), (std::vector<std::string>{"Processor0", "Processor1"}));
  EXPECT_EQ(tree.Find("Processor0")->text, "Processor: Central Processor");
  EXPECT_EQ(tree.Find("Processor1")->text, "Processor: Math Processor");
  // These names double as key suffixes, in the order the children must appear: "Processor1" and
  // "Voltage" give "Processor1Voltage".
  const char* members[] = {"SocketDesign", "Type",         "Family",          "Manufacturer",
                           "ProcessorID",  "Version",      "Voltage",         "ExternalClock",
                           "MaxSpeed",     "CurrentSpeed", "ProcessorUpgrade"};
  for (const char* top : {"Processor0", "Processor1"}) {
    std::vector<std::string> expected;
    for (const char* m : members) expected.push_back(std::string(top) + m);
    EXPECT_EQ(tree.Children(top), expected);
  }
  EXPECT_EQ(tree.Find("Processor1SocketDesign")->text, "SocketDesign: CPU1");
  // The voltage unit follows its value without a space and the speed unit with one, so an empty
  // voltage shows one space after the colon and an empty speed shows two.
  EXPECT_EQ(tree.Find("Processor1Voltage")->text, "Voltage: V");
  EXPECT_EQ(tree.Find("Processor1MaxSpeed")->text, "MaxSpeed:  MHz");
}

TEST(SMBiosTree, PortConnectorTextFallsBackToInternalDesignatorThenIndex) {
  Table t;
  // The first byte is the string number of the internal designator and the third that of the
  // external one. The three connectors hold neither, the internal one, and both, where the
  // external name wins.
  t.Add(0x08, {0, 0, 0, 0, 0});
  t.Add(0x08, {1, 0, 0, 0, 0}, {"J1"});
  t.Add(0x08, {1, 0, 2, 0, 0}, {"J2", "COM1"});
  ui::MemoryTree tree;
  ASSERT_EQ(Decode(t)->FillSMBiosTree(tree), 0);
  EXPECT_EQ(tree.Find("PortConnector0")->text, "PortConnector(0)");
  EXPECT_EQ(tree.Find("PortConnector1")->text, "PortConnector: J1");
  EXPECT_EQ(tree.Find("PortConnector2")->text, "PortConnector: COM1");
}

TEST(SMBiosTree, TopLevelIsSortedByText) {
  Table t;
  t.Add(0x00, kBios, {"Acme"});
  t.Add(0x01, {1}, {"Maker"});
  t.Add(0x02, {1}, {"Board"});
  t.Add(0x03, {1, 3}, {"Case"});
  t.Add(0x04, {1, 3}, {"CPU"});
  t.Add(0x07, {1}, {"L2 Cache"});
  ui::MemoryTree tree;
  ASSERT_EQ(Decode(t)->FillSMBiosTree(tree), 0);
  // The structures were added in type order, which is not the order expected here. The last two
  // entries tell sorting by text from sorting by key: the key "System" comes before
  // "SystemEnclosure", but the text "System Enclosure" comes before "System Information".
  EXPECT_EQ(Texts(tree, ""),
            (std::vector<std::string>{"Base Board Information", "Bios Information",
                                      "Cache: L2 Cache", "Processor: Central Processor",
                                      "System Enclosure", "System Information"}));
}

TEST(SMBiosTree, OnlyStoredRecordsAreShownAndTheFillGoesOn) {
  // 34 memory devices: the decoder is called directly, as one walk looks at 100
  // structures and the tree must cope with any count.
  smbios::SMBiosDecoder d;
  d.ResetSMBiosFields();
  Table one;
  // The size word at offset 0Ch is 0400h, and its clear top bit means megabytes, hence "Size: 1024
  // MB" below. The last byte is the string number of the device locator, "DIMM".
  one.Add(0x11, {0, 0, 0, 0, 0x40, 0, 0x40, 0, 0x00, 0x04, 0x09, 0, 1}, {"DIMM"});
  // The decode method works on the table's digits without the version prefix, so Hex(Bytes()) is
  // stored here and not StoredText().
  d.SMBiosTable = smbiosfixture::Hex(one.Bytes());
  for (int i = 0; i < 34; ++i) {
    // Starts again at the one structure in the table, so the same device is decoded 34 times.
    std::size_t pos = 0;
    d.DecodeMemoryDevice(pos);
  }
  Table rest;
  rest.Add(0x15, {3, 4, 2});
  rest.Add(0x16, {1, 0, 0, 0, 0, 6, 0x80, 0xBB, 0x5C, 0x2B}, {"Bay"});
  std::string text = rest.StoredText();
  smbios::SMBiosDecoder tail;
  tail.ResetSMBiosFields();
  tail.ParseSMBiosText(text);
  // d never walked a table with types 15h and 16h, so their flags are set by hand to go with the
  // records copied from tail.
  d.TypePresent[21] = d.TypePresent[22] = true;
  d.PointingDevice = tail.PointingDevice;
  d.PortableBattery = tail.PortableBattery;

  ui::MemoryTree tree;
  ASSERT_EQ(d.FillSMBiosTree(tree), 0);
  EXPECT_EQ(d.MemoryDevice[0].Count, 34);
  // Records 0 to 32 are shown. The 34th device raises Count but gets no node, and the fill still
  // goes on to the types after it.
  EXPECT_TRUE(tree.HasNode("MemoryDevice32"));
  EXPECT_FALSE(tree.HasNode("MemoryDevice33"));
  EXPECT_EQ(tree.Find("MemoryDevice32")->text, "MemoryDevice: DIMM");
  EXPECT_EQ(tree.Find("MemoryDevice32Size")->text, "Size: 1024 MB");
  EXPECT_EQ(tree.Find("PointingDevice0")->text, "PointingDevice: Mouse");
  EXPECT_EQ(Texts(tree, "PointingDevice0"),
            (std::vector<std::string>{"Interface: PS/2", "Type: Mouse", "Buttons: 2"}));
  EXPECT_EQ(tree.Find("PortableBattery")->text, "Portable Battery");
  // 33 memory devices, one pointing device and the battery.
  EXPECT_EQ(tree.Children("").size(), 35u);
}

TEST(SMBiosTree, EveryTypeOfAFullTable) {
  const auto file = testsupport::SourceDir() / "tests/common/smbios/fixtures/all-types-2.6.smb";
  auto d = Decode(smbiosfixture::LoadFixture(file));
  ui::MemoryTree tree;
  ASSERT_EQ(d->FillSMBiosTree(tree), 0);

  struct Top {
    const char* key;
    const char* text;
    const char* image;
    std::size_t children;
  };
  const Top tops[] = {
      {"Bios", "Bios Information", "bios", 4},
      {"System", "System Information", "workstation", 6},
      {"BaseBoard", "Base Board Information", "chip", 5},
      {"SystemEnclosure", "System Enclosure", "workstation", 5},
      {"Processor0", "Processor: Central Processor", "cpu", 11},
      {"Processor1", "Processor: Central Processor", "cpu", 11},
      {"MemoryController", "MemoryController", "chip", 9},
      {"MemoryModule0", "MemoryModule: SO-DIMM0", "ram", 5},
      {"Cache0", "Cache: L1", "chip", 10},
      {"Cache1", "Cache: L2", "chip", 10},
      {"PortConnector0", "PortConnector: USB 1", "chip", 5},
      {"PortConnector2", "PortConnector: J9", "chip", 5},
      {"SystemSlots1", "SystemSlots: PC Card", "chip", 5},
      {"MemoryDevice0", "MemoryDevice: DIMM_A", "ram", 9},
      {"MemoryDevice1", "MemoryDevice: DIMM_B", "ram", 9},
      {"PointingDevice0", "PointingDevice: Track Point", "mouse", 3},
      {"PortableBattery", "Portable Battery", "battery", 8},
  };
  // An empty parentKey marks a top-level node. ASSERT_NE leaves the test on a missing key, so n is
  // not null in the lines after it.
  for (const Top& t : tops) {
    const ui::TreeNode* n = tree.Find(t.key);
    ASSERT_NE(n, nullptr) << t.key;
    EXPECT_EQ(n->parentKey, "") << t.key;
    EXPECT_EQ(n->text, t.text) << t.key;
    EXPECT_EQ(n->image, t.image) << t.key;
    EXPECT_EQ(tree.Children(t.key).size(), t.children) << t.key;
  }
  // The 17 rows above and two nodes they leave out, PortConnector1 and SystemSlots0, whose
  // children are checked below.
  EXPECT_EQ(tree.Children("").size(), 19u);

  // One sample for each kind of formatting: values with units, decoded names, flag lists joined by
  // commas and an empty value. 16384 KB is 64 KB times 256, the most a one-byte ROM size can
  // express.
  const std::pair<const char*, const char*> children[] = {
      {"BiosSize", "Size: 16384 KB"},
      {"SystemUUID", "UUID: D4E3F2A1B6C5D7E889900A1B2C3D4E5F"},
      {"SystemWakeUpType", "WakeUpType: Power Switch"},
      {"BaseBoardAssetTag", "AssetTag: BT-72"},
      {"SystemEnclosureType", "Type: LapTop"},
      {"SystemEnclosureAssetTagNumber", "AssetTagNumber: TAG-7200"},
      {"Processor0Family", "Family: Intel(r) Xeon"},
      {"Processor0Voltage", "Voltage: 1.2V"},
      {"Processor0ExternalClock", "ExternalClock: 267 MHz"},
      {"Processor1Family", "Family: AMD Athlon 64 Processor Family"},
      {"Processor1ProcessorUpgrade", "ProcessorUpgrade: Socket 754"},
      {"MemoryControllerErrorDetectMethod", "ErrorDetectMethod: 32-bit ECC"},
      {"MemoryControllerNumberOfMemorySlots", "NumberOfMemorySlots: 2"},
      {"MemoryModule0InstalledSize", "InstalledSize: Not determinable"},
      {"Cache1MaxCacheSize", "MaxCacheSize: 4096 KB"},
      {"Cache1CacheSpeed", "CacheSpeed: 0 ns"},
      {"Cache1Associativity", "Associativity: 16-way Set-Associative"},
      {"PortConnector1ExternalConnectorType", "ExternalConnectorType: DB-15 pin female"},
      {"SystemSlots0SlotDataBusWidth", "SlotDataBusWidth: 32 bit"},
      {"MemoryDevice1Size", "Size: 512 KB"},
      {"MemoryDevice1TypeDetail", "TypeDetail: Unknown,Synchronous"},
      {"PointingDevice0Interface", "Interface: Bus mouse"},
      {"PortableBatteryDesignCapacity", "DesignCapacity: 7500 mWatt-hours"},
      {"PortableBatteryDesignVoltage", "DesignVoltage: 11100  mVolts"},
      {"PortableBatteryManufacturerDate", "ManufacturerDate: "},
  };
  for (const auto& [key, text] : children) {
    const ui::TreeNode* n = tree.Find(key);
    ASSERT_NE(n, nullptr) << key;
    EXPECT_EQ(n->text, text) << key;
    EXPECT_EQ(n->image, "default") << key;
  }
  EXPECT_EQ(tree.Children("PointingDevice0"),
            (std::vector<std::string>{"PointingDevice0Interface", "PointingDevice0Type",
                                      "PointingDevice0Buttons"}));
}

TEST(SMBiosTree, RefusedNodeEndsTheFillUnsorted) {
  Table t;
  t.Add(0x00, kBios, {"Acme"});
  t.Add(0x01, {1}, {"Maker"});
  t.Add(0x04, {1, 3}, {"CPU"});
  ui::MemoryTree tree;
  // Takes the key that the system information node needs, so the fill meets a duplicate after the
  // BIOS node is in.
  tree.AddNode("", "System", "already there", "x");
  EXPECT_EQ(Decode(t)->FillSMBiosTree(tree), ui::kErrKeyNotUnique);
  // The fill does not roll back: the BIOS nodes stay, while the system's children, the processor
  // and the final sort are not reached.
  EXPECT_TRUE(tree.HasNode("BiosSize"));
  EXPECT_FALSE(tree.HasNode("SystemManufacturer"));
  EXPECT_FALSE(tree.HasNode("Processor0"));
  EXPECT_FALSE(tree.topLevelSorted());
}

}  // namespace
