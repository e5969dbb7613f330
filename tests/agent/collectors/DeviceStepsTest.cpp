// The registry-driven device steps on hives of the NT 4, Windows 2000 and Windows 95 families,
// which this system never has: each case writes its keys into the test's registry.

#include <map>

#include "agent/collectors/DeviceClasses.h"
#include "agent/collectors/DeviceEnumeration.h"
#include "agent/collectors/NetworkKeyboardMouse.h"
#include "agent/collectors/RegistryReaders.h"
#include "agent/collectors/SoundDevices.h"
#include "agent/collectors/VideoSerialScsi.h"
#include "tests/agent/collectors/CollectorFixture.h"

namespace {

using collectortest::CollectorTest;
using collectortest::Put;
using collectortest::SysinfoFixture;

constexpr const char* kDrivers32 = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32";
constexpr const char* kDesc = "Software\\Microsoft\\Windows NT\\CurrentVersion\\drivers.desc";
constexpr const char* kClass = "SYSTEM\\CurrentControlSet\\Control\\Class";
constexpr const char* kScsi = "HARDWARE\\DEVICEMAP\\Scsi";

class DeviceSteps : public CollectorTest {
 protected:
  // The steps choose their registry layout by these two fields, which is how one test program can
  // play an NT 4, a Windows 2000 and a Windows 98 machine.
  void Family(const char* family, bool win2000) {
    state.Form1.OSFamily = family;
    state.Form1.IsWin2000OrLater = win2000;
  }
  void Nt4() { Family("NT", false); }
  void Win2000() { Family("NT", true); }
  void Win98() { Family("WIN98", false); }
  // Wave-output devices come from the tree's sound cards.
  testsupport::ScopedEnv qemuRoot{"ZENVOLTA_SYSROOT", SysinfoFixture("qemu-pc").c_str()};
};

// --- Sound devices -----------------------------------------------------------------------

struct SoundCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> drivers32;  // value name, driver
  std::vector<std::pair<std::string, std::string>> desc;       // driver, description
  const char* expected;
};

TEST_F(DeviceSteps, SoundOnNt) {
  // The names tried are Wave and its numbered forms up to Wave3, so in the second case Wave4 is
  // left out though its driver has a description. A missing or empty name is passed over, but a
  // driver without a description ends the search. An empty description still counts as an entry
  // and leaves a bare semicolon. The same driver under two names is listed twice, and the value
  // names match in lower case too.
  const std::vector<SoundCase> cases = {
      {"same driver twice", {{"wave", "d.drv"}, {"wave1", "d.drv"}}, {{"d.drv", "D"}}, ";D;D"},
      {"Wave3 only",
       {{"Wave3", "c.drv"}, {"Wave4", "d.drv"}},
       {{"c.drv", "C"}, {"d.drv", "D"}},
       ";C"},
      {"Wave1 without a description stops",
       {{"Wave1", "x.drv"}, {"Wave2", "d.drv"}},
       {{"d.drv", "D"}},
       ""},
      {"empty description", {{"Wave", "e.drv"}}, {{"e.drv", ""}}, ";"},
      {"empty numbered values are passed over",
       {{"Wave1", ""}, {"Wave2", "d.drv"}},
       {{"d.drv", "D"}},
       ";D"},
      {"nothing found", {}, {}, ""},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The registry is closed before its file is removed, so the next write begins an empty one and
    // no case sees the keys of the case before.
    reg::CloseRegistry();
    std::filesystem::remove_all(registryDir.path() / "machine.db");
    SetText("SOFTWARE\\Zenvolta", "x", "x");  // the root exists even for "nothing found"
    for (const auto& [name, driver] : c.drivers32) SetText(kDrivers32, name, driver);
    for (const auto& [driver, text] : c.desc) SetText(kDesc, driver, text);
    Win2000();
    state.Info[10] = dat::Variant();
    // A leftover text, to show that the step clears this field even when it finds nothing.
    state.Form1.RegValueText = "left";
    agent::SoundStep(state);
    EXPECT_EQ(Slot(10), c.expected);
    EXPECT_EQ(state.Form1.RegValueText, "");
  }
}

TEST_F(DeviceSteps, SoundWithoutDevicesIsNeiOnEveryFamily) {
  testsupport::TempDir empty;
  // An empty system root has no sound cards. The driver and its description are written all the
  // same, to show that they do not count without a device.
  testsupport::ScopedEnv root("ZENVOLTA_SYSROOT", empty.path().c_str());
  SetText(kDrivers32, "Wave", "d.drv");
  SetText(kDesc, "d.drv", "D");
  for (const char* family : {"NT", "WIN95", "WIN98", ""}) {
    Family(family, false);
    agent::SoundStep(state);
    EXPECT_EQ(Slot(10), "Nei") << family;
  }
}

TEST_F(DeviceSteps, SoundOnWin98ListsEveryMediaResource) {
  // Each resource names a second key through SOFTWAREKEY, and the text comes from there: "a" leads
  // to Drv\a, whose DriverDesc is "Card a".
  const std::string media = "System\\CurrentControlSet\\Control\\MediaResources\\Wave";
  for (const char* n : {"a", "b", "c"}) {
    SetText(media + "\\" + n, "SOFTWAREKEY", std::string("Drv\\") + n);
    SetText(std::string("Drv\\") + n, "DriverDesc", std::string("Card ") + n);
  }
  SetText(media + "\\d", "Other", "x");  // no SOFTWAREKEY: nothing
  Win98();
  agent::SoundStep(state);
  EXPECT_EQ(Slot(10), ";Card a;Card b;Card c");
}

// A test whose value holds no NUL (a number) cannot be taken; it counts as false, so the
// statements it guards do not run.
TEST_F(DeviceSteps, FailedTestsCountAsFalse) {
  SetDword(kDrivers32, "Wave", 5);
  // A description is laid out for "5", so the step would list "Five" if it took the number for a
  // driver name.
  SetText(kDesc, "5", "Five");
  Win2000();
  agent::SoundStep(state);
  EXPECT_EQ(Slot(10), "");

  // A Null display compares as neither empty nor not: the fallback does not run.
  state.Info[12] = dat::Variant::Null();
  agent::DisplayFallbackStep(state);
  EXPECT_TRUE(state.Info[12].IsNull());
}

// --- Network card, keyboard and mouse ----------------------------------------------------

TEST_F(DeviceSteps, Nt4NetworkCardIsTheFirstVisibleOne) {
  const std::string cards = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\";
  // A card marked Hidden is passed over although it has a description; the search then ends at the
  // first card that is not.
  SetDword(cards + "1", "Hidden", 1);
  SetText(cards + "1", "Description", "Hidden card");
  SetText(cards + "2", "Description", "Card 2");
  SetText(cards + "3", "Description", "Card 3");
  // In text order 11 would sort before 2, so "Card 2" also shows that the step does not simply
  // take the next name in that order.
  SetText(cards + "11", "Description", "Card 11");
  Nt4();
  agent::NetworkCardStep(state);
  EXPECT_EQ(Slot(15), ";Card 2");
  // The same keys give nothing on Windows 2000, and the slot is not even set to an empty text.
  Win2000();
  state.Info[15] = dat::Variant();
  agent::NetworkCardStep(state);
  EXPECT_TRUE(state.Info[15].IsEmpty());
}

TEST_F(DeviceSteps, Nt4KeyboardAndMouseFromEnumRoot) {
  const std::string root = "SYSTEM\\CurrentControlSet\\Enum\\Root\\";
  SetText(root + "*PNP0303\\0000", "Class", "keyboard");  // case differs: no match
  SetText(root + "*PNP0303\\0000", "DeviceDesc", "lower case");
  // The class is compared with its capitals, so this is the first match, and the second keyboard
  // further down is not looked at.
  SetText(root + "*PNP0303\\0001", "Class", "Keyboard");
  SetText(root + "*PNP0303\\0001", "DeviceDesc", "First keyboard");
  SetText(root + "*PNP0303\\0002", "Class", "Keyboard");
  SetText(root + "*PNP0303\\0002", "DeviceDesc", "Second keyboard");
  SetText(root + "*PNP0F03\\0000", "Class", "Mouse");  // no DeviceDesc: stays, search ends
  SetText(root + "*PNP0F13\\0000", "Class", "Mouse");
  SetText(root + "*PNP0F13\\0000", "DeviceDesc", "Later mouse");
  Nt4();
  // The marker stays because the first mouse ends the search without a text, even though a later
  // mouse has one.
  state.Info[19] = dat::Variant("before");
  agent::KeyboardStep(state);
  agent::MouseStep(state);
  EXPECT_EQ(Slot(18), "First keyboard");
  EXPECT_EQ(Slot(19), "before");
}

TEST_F(DeviceSteps, Win98KeyboardAndMouse) {
  const std::string cls = "System\\CurrentControlSet\\Services\\Class\\";
  // Only the keyboard gets a key, so one run checks both the text found and the replacement for a
  // missing mouse.
  SetText(cls + "Keyboard\\0001", "DriverDesc", "Standard 101/102-Key");
  Win98();
  agent::KeyboardStep(state);
  agent::MouseStep(state);
  EXPECT_EQ(Slot(18), "Standard 101/102-Key");  // no NUL kept
  EXPECT_EQ(Slot(19), "Not availible");
  reg::CloseRegistry();
  // Removes the keyboard's key as well, so both slots now need the replacement text, this time in
  // Norwegian.
  std::filesystem::remove_all(registryDir.path() / "machine.db");
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  agent::KeyboardStep(state);
  agent::MouseStep(state);
  EXPECT_EQ(Slot(18), "Ikke tilgjengelig");
  EXPECT_EQ(Slot(19), "Ikke tilgjengelig");
  // On Windows 2000 this step leaves the slot alone; DeviceClassesStep fills it there from the
  // Keyboard class.
  Win2000();
  state.Info[18] = dat::Variant();
  agent::KeyboardStep(state);
  EXPECT_TRUE(state.Info[18].IsEmpty());
}

// --- Video, serial ports, SCSI -----------------------------------------------------------

TEST_F(DeviceSteps, VideoFromTheDeviceMap) {
  const std::string key = "SYSTEM\\CurrentControlSet\\Services\\vga\\Device0";
  // The value points to the driver's key by its full kernel path. The part up to "Machine\" has to
  // come off before the rest can be opened under the machine root.
  SetText("HARDWARE\\DEVICEMAP\\VIDEO", "\\Device\\Video0", "\\REGISTRY\\Machine\\" + key);
  SetText(key, "Device Description", "Standard VGA");
  // The adapter and chip names are stored as 16-bit characters in a binary value: four letters and
  // a terminator make 10 bytes. "Chip" comes out without the zero bytes between the letters. The
  // adapter string is not used for slot 12 here, which gets the device description.
  SetValue(key, "HardwareInformation.AdapterString", reg::kRegBinary,
           std::string("A\0d\0a\0p\0\0\0", 10));
  SetValue(key, "HardwareInformation.ChipType", reg::kRegBinary,
           std::string("C\0h\0i\0p\0\0\0", 10));
  // Read with the lowest byte first, 00 00 40 00 is 0x400000, or 4194304 bytes, which is 4 MB.
  SetValue(key, "HardwareInformation.MemorySize", reg::kRegBinary, std::string("\0\0\x40\0", 4));
  Win2000();
  agent::VideoStep(state);
  EXPECT_EQ(Slot(12), "Standard VGA");
  EXPECT_EQ(Slot(20), "Chip");
  EXPECT_EQ(Slot(21), "4MB");
  SetDword(key, "HardwareInformation.MemorySize", 4194304);
  agent::VideoStep(state);
  EXPECT_EQ(Slot(21), "4194304MB");
}

TEST_F(DeviceSteps, VideoBiosVersionWhenNoVideoMap) {
  // The value holds two strings, "ab" and "cd", each with its terminator, and one more zero ends
  // the list: 7 bytes. The strings are joined with nothing between them. Chip and memory have no
  // source on this path, so their slots are never set.
  SetValue("HARDWARE\\DESCRIPTION\\System", "VideoBiosVersion", reg::kRegMultiSz,
           std::string("ab\0cd\0\0", 7));
  Nt4();
  agent::VideoStep(state);
  EXPECT_EQ(Slot(12), "abcd");
  EXPECT_TRUE(state.Info[20].IsEmpty());
  EXPECT_TRUE(state.Info[21].IsEmpty());
}

TEST_F(DeviceSteps, SerialPorts) {
  struct Case {
    bool win2000;
    std::vector<std::pair<const char*, const char*>> values;
    const char* expected;
  };
  // NT 4 writes a semicolon first and puts ", " between the ports, so no ports still leave ";".
  // Windows 2000 writes ", " before each port and nothing when there is none. In the last case
  // neither value has a name that is looked up: Serial8 is beyond the numbers tried, and the other
  // begins with a device path.
  const std::vector<Case> cases = {
      {false, {{"Serial0", "COM1"}, {"Serial1", "COM2"}}, ";COM1, COM2"},
      {false, {{"Serial1", "COM2"}}, ";COM2"},
      {false, {}, ";"},
      {true, {{"Serial0", "COM1"}}, ", COM1"},
      {true, {{"Serial8", "COM9"}, {"\\Device\\Serial0", "COM1"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    reg::CloseRegistry();
    std::filesystem::remove_all(registryDir.path() / "machine.db");
    SetText("SOFTWARE\\Zenvolta", "x", "x");
    for (const auto& [name, port] : c.values)
      SetText("HARDWARE\\DEVICEMAP\\SERIALCOMM", name, port);
    Family("NT", c.win2000);
    // The slot is emptied for each case, so that no text is carried over from the one before.
    state.Info[28] = dat::Variant();
    agent::SerialPortStep(state);
    EXPECT_EQ(Slot(28), c.expected);
  }
}

TEST_F(DeviceSteps, ScsiDevicesOfBusZero) {
  // The adapter's name takes three lookups: the port names the driver aic78xx, the driver's Enum
  // key names the device PCI\VEN_9004\1, and that device's DeviceDesc is "Adaptec 2940".
  const std::string port = std::string(kScsi) + "\\Scsi Port 0";
  SetText(port, "Driver", "aic78xx");
  SetText("SYSTEM\\CurrentControlSet\\Services\\aic78xx\\Enum", "0", "PCI\\VEN_9004\\1");
  SetText("SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_9004\\1", "DeviceDesc", "Adaptec 2940");
  const std::string bus = port + "\\Scsi Bus 0\\";
  SetText(bus + "Initiator Id 7\\Logical Unit Id 0", "Type",
          "DiskPeripheral");  // first: passed over
  // Writes one device as logical unit 0 of the given target, with the type that decides its slot
  // and the name that is shown.
  auto unit = [&](const std::string& target, const char* type, const char* id) {
    SetText(bus + target + "\\Logical Unit Id 0", "Type", type);
    SetText(bus + target + "\\Logical Unit Id 0", "Identifier", id);
  };
  unit("Target Id 0", "DiskPeripheral", "Disk A");
  unit("Target Id 1", "DiskPeripheral", "Disk B");
  unit("Target Id 2", "CdRomPeripheral", "CD one");
  // Disks are added one after another, but the CD slot holds a single text, so this later drive
  // replaces "CD one".
  unit("Target Id 3", "CdRomPeripheral", "CD two");
  // The outer blanks are trimmed from the name, while the one inside "DAT 72" stays.
  unit("Target Id 4", "TapePeripheral", "  DAT 72  ");
  unit("Target Id 5", "DiskPeripheral", "Disk C");
  // Neither disk, CD nor tape: the device appears in none of the slots checked.
  unit("Target Id 6", "OtherPeripheral", "Scanner");
  SetText(bus + "Target Id 6\\Logical Unit Id 1", "Type", "DiskPeripheral");
  SetText(port + "\\Scsi Bus 1\\Target Id 0\\Logical Unit Id 0", "Type", "DiskPeripheral");
  // A port whose bus has a single subkey examines no unit.
  SetText(std::string(kScsi) + "\\Scsi Port 1\\Scsi Bus 0\\Target Id 0\\Logical Unit Id 0", "Type",
          "DiskPeripheral");
  SetText(std::string(kScsi) + "\\Scsi Port 1\\Scsi Bus 0\\Target Id 0\\Logical Unit Id 0",
          "Identifier", "Lonely");
  Win2000();
  // Stands for the value left by an earlier step; a CD drive that is found replaces it.
  state.Info[9] = dat::Variant("No");
  agent::ScsiStep(state);
  EXPECT_EQ(Slot(22), ";Adaptec 2940");
  EXPECT_EQ(Slot(23), ";Disk A;Disk B;Disk C");
  EXPECT_EQ(Slot(9), "CD two");
  EXPECT_EQ(Slot(24), ";DAT 72");
}

// --- EnumReg and the device classes -------------------------------------------------------

TEST_F(DeviceSteps, EnumRegForms) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, const char*>> subkeys;  // name, DriverDesc (null: none)
    const char* expected;
  };
  // A single description comes back bare, as "Modem X", while several each get a semicolon in
  // front. A description of one character keeps its semicolon even when it is alone. A subkey
  // without DriverDesc is passed over, but an empty DriverDesc counts as an entry, which gives
  // ";;B".
  const std::vector<Case> cases = {
      {"one subkey", {{"0000", "Modem X"}}, "Modem X"},
      {"two subkeys", {{"0000", "A"}, {"0001", "B"}}, ";A;B"},
      {"single character", {{"0000", "A"}}, ";A"},
      {"no DriverDesc", {{"0000", "A"}, {"0001", nullptr}, {"0002", "C"}}, ";A;C"},
      {"empty DriverDesc", {{"0000", ""}, {"0001", "B"}}, ";;B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's name doubles as its key name, which lets a check after the loop use the key "one
    // subkey" again.
    const std::string key = std::string(kClass) + "\\" + c.name;
    for (const auto& [sub, desc] : c.subkeys) {
      if (desc)
        SetText(key + "\\" + sub, "DriverDesc", desc);
      else
        SetText(key + "\\" + sub, "Other", "x");
    }
    // EnumReg looks at this field before it reads the key. The tests end the text with a zero
    // byte, as texts in the registry do.
    state.Form1.RegValueText = std::string("Modem") + '\0';
    EXPECT_EQ(agent::EnumReg(state, reg::kHkeyLocalMachine, key), c.expected);
  }
  // With the field empty the result is empty too, though the same key gave "Modem X" in the loop.
  state.Form1.RegValueText = "";
  EXPECT_EQ(agent::EnumReg(state, reg::kHkeyLocalMachine, std::string(kClass) + "\\one subkey"),
            "");
  // The field has to be filled again; left empty, the call would give an empty text as above and
  // the missing key would go unnoticed.
  state.Form1.RegValueText = std::string("x") + '\0';
  EXPECT_THROW(agent::EnumReg(state, reg::kHkeyLocalMachine, "No\\Such\\Key"), std::runtime_error);
  // A DriverDesc that is not a text fails the whole list.
  SetDword(std::string(kClass) + "\\number\\0000", "DriverDesc", 7);
  state.Form1.RegValueText = std::string("x") + '\0';
  EXPECT_THROW(agent::EnumReg(state, reg::kHkeyLocalMachine, std::string(kClass) + "\\number"),
               std::runtime_error);
}

TEST_F(DeviceSteps, EnumRegWalksKeysOverTheOldTableSize) {
  const std::string key = std::string(kClass) + "\\many";
  std::string expected;
  // The names are padded to four digits, so text order and number order agree and the expected
  // list can be built in the same loop.
  for (int i = 0; i < 300; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "%04d", i);
    SetText(key + "\\" + name, "DriverDesc", "D" + std::to_string(i));
    expected += ";D" + std::to_string(i);
  }
  state.Form1.RegValueText = std::string("Net") + '\0';
  EXPECT_EQ(agent::EnumReg(state, reg::kHkeyLocalMachine, key), expected);
}

class DeviceClasses : public DeviceSteps {
 protected:
  void SetUp() override {
    DeviceSteps::SetUp();
    // Makes one class key with its class name and a numbered subkey per device. The fixed "000" in
    // front keeps the names at four digits for up to ten devices.
    auto cls = [&](const std::string& guid, const char* name, std::vector<const char*> devices) {
      SetText(std::string(kClass) + "\\" + guid, "Class", name);
      for (std::size_t i = 0; i < devices.size(); ++i)
        SetText(std::string(kClass) + "\\" + guid + "\\000" + std::to_string(i), "DriverDesc",
                devices[i]);
    };
    // The leading digit in each name sets the listing order, on which the expected texts depend:
    // IDE devices come before SCSI ones.
    cls("{1-hdc}", "hdc", {"IDE A", "IDE B"});
    cls("{2-kbd}", "Keyboard", {"PS/2 Keyboard"});
    cls("{3-kbd}", "keyboard", {"lower case"});
    cls("{4-modem}", "Modem", {"Modem 1", "Modem 2"});
    cls("{5-scsi}", "SCSIAdapter", {"SCSI A", "SCSI B"});
    cls("{6-ports}", "Ports", {"Communications Port (COM1)"});
    // A class without devices and, next, a key without a class name: neither may add a text or
    // stop the walk.
    cls("{7-empty}", "Net", {});
    SetText(std::string(kClass) + "\\{8-noclass}\\0000", "DriverDesc", "x");
  }
};

TEST_F(DeviceClasses, Win2000WalkFillsTheRowsInListingOrder) {
  Win2000();
  // Both slots start with what earlier steps would have left, to show that the walk adds to them
  // and does not replace them.
  state.Info[22] = dat::Variant(";from SCSI step");
  state.Info[28] = dat::Variant(", COM1");
  agent::DeviceClassesStep(state);
  // The hdc and SCSIAdapter classes share this slot, so their lists follow each other after the
  // text already there.
  EXPECT_EQ(Slot(22), ";from SCSI step;IDE A;IDE B;SCSI A;SCSI B");
  // The class "keyboard" in lower case is not matched, otherwise its device would show here.
  EXPECT_EQ(Slot(18), "PS/2 Keyboard");
  EXPECT_EQ(Slot(32), ";Modem 1;Modem 2");
  // A class with one device gives its text without a semicolon, so it joins the earlier ", COM1"
  // directly.
  EXPECT_EQ(Slot(28), ", COM1Communications Port (COM1)");
  EXPECT_EQ(Slot(15), "");
}

TEST_F(DeviceClasses, Nt4WalksModemsOnlyAndWin98Nothing) {
  Nt4();
  agent::DeviceClassesStep(state);
  EXPECT_EQ(Slot(32), ";Modem 1;Modem 2");
  // The slots are still unset, not just empty texts, so NT 4 passes over these classes without
  // writing.
  EXPECT_TRUE(state.Info[18].IsEmpty());
  EXPECT_TRUE(state.Info[22].IsEmpty());
  state.Info[32] = dat::Variant();
  Win98();
  agent::DeviceClassesStep(state);
  EXPECT_TRUE(state.Info[32].IsEmpty());
}

// --- The Windows 98 device walk and the display fallback ----------------------------------

// The dynamic registry of a Windows 98 PC: Config Manager\Enum with one key per device.
class DynData : public reg::RegistryProvider {
 public:
  // Takes one hardware key per device to list. A key may appear twice, since each place in the
  // vector becomes a subkey of its own.
  explicit DynData(std::vector<std::string> hardwareKeys) : keys_(std::move(hardwareKeys)) {}
  std::vector<std::string> SubKeys(std::string_view path) const override {
    std::vector<std::string> names;
    // Paths are relative to the mount point, so the empty path is Config Manager itself.
    if (path.empty()) return {"Enum"};
    if (path != "Enum") return names;
    // Numbering from 10 gives names of equal length for up to 90 devices: C10, C11 and so on.
    // Values() must build the same names to find the device again.
    for (std::size_t i = 0; i < keys_.size(); ++i) names.push_back("C" + std::to_string(i + 10));
    return names;
  }
  std::vector<Value> Values(std::string_view path) const override {
    for (std::size_t i = 0; i < keys_.size(); ++i)
      if (path == "Enum\\C" + std::to_string(i + 10))
        return {{"HardWareKey", reg::kRegSz, keys_[i] + std::string(1, '\0')}};
    return {};
  }

 private:
  std::vector<std::string> keys_;
};

class DeviceWalk : public DeviceSteps {
 protected:
  void TearDown() override {
    // A null provider takes the mount away. The base class does not know of this one, so without
    // the call the devices would still be listed in the next test.
    EXPECT_EQ(reg::MountProvider(reg::kHkeyDynData, "Config Manager", nullptr), 0);
    DeviceSteps::TearDown();
  }
  void Devices(std::vector<std::string> keys) {
    ASSERT_EQ(reg::MountProvider(reg::kHkeyDynData, "Config Manager",
                                 std::make_shared<DynData>(std::move(keys))),
              0);
  }
  // Describes the hardware that a listed key points to, under Enum in the machine root. A null
  // description leaves the value out, which is not the same as an empty one.
  void Device(const std::string& hw, const char* cls, const char* desc) {
    SetText("Enum\\" + hw, "Class", cls);
    if (desc) SetText("Enum\\" + hw, "DeviceDesc", desc);
  }
};

TEST_F(DeviceWalk, Win98HiveFilesEachClass) {
  // Each row holds a class, a description and the slot where it should land; hdc and SCSIAdapter
  // share slot 22.
  const std::vector<std::tuple<std::string, const char*, int>> rows = {
      {"DiskDrive", "Disk", 23}, {"hdc", "IDE", 22},     {"SCSIAdapter", "SCSI", 22},
      {"USB", "USB hub", 27},    {"Ports", "COM1", 28},  {"Monitor", "Plug and Play", 29},
      {"ISDN", "ISDN", 30},      {"Net", "NE2000", 15},  {"Modem", "Modem", 32},
      {"Infrared", "IrDA", 34},  {"PCMCIA", "Card", 33}, {"System", "PCI bus", 35},
  };
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string hw = "ROOT\\DEV" + std::to_string(i);
    Device(hw, std::get<0>(rows[i]).c_str(), std::get<1>(rows[i]));
    keys.push_back(hw);
  }
  Device("ROOT\\NET2", "Net", "NE2000");  // listed twice by the Configuration Manager
  // Added twice on purpose. With the Net device from the table that makes three entries of the
  // same text, and the walk keeps all three.
  keys.push_back("ROOT\\NET2");
  keys.push_back("ROOT\\NET2");
  // The CD slot holds one text, so the second drive replaces the first. The third has no
  // description and changes nothing, and the class in lower case is not matched. ROOT\NONE, listed
  // below, has no key at all and is passed over.
  Device("ROOT\\CD1", "CDROM", "First CD");
  Device("ROOT\\CD2", "CDROM", "Last CD");
  Device("ROOT\\CD3", "CDROM", nullptr);
  Device("ROOT\\LOWER", "cdrom", "lower case");
  for (const char* k : {"ROOT\\CD1", "ROOT\\CD2", "ROOT\\CD3", "ROOT\\LOWER", "ROOT\\NONE"})
    keys.push_back(k);
  Devices(keys);
  Win98();
  state.Info[9] = dat::Variant("No");
  agent::DeviceWalkStep(state);
  EXPECT_EQ(Slot(9), "Last CD");
  EXPECT_EQ(Slot(22), ";IDE;SCSI");
  EXPECT_EQ(Slot(15), ";NE2000;NE2000;NE2000");
  for (const auto& [cls, desc, slot] : rows) {
    // These two slots collect several devices and were compared in full above.
    if (slot == 22 || slot == 15) continue;
    EXPECT_EQ(Slot(slot), std::string(";") + desc) << cls;
  }
}

TEST_F(DeviceWalk, DisplayAdapterAndTheFallbacks) {
  const std::string drv = "System\\CurrentControlSet\\Services\\Class\\DISPLAY\\0000";
  // The display device has no description of its own; its Driver value leads to the class key, and
  // the INFO key below that holds chip, revision and memory.
  Device("PCI\\VGA", "Display", nullptr);
  SetText("Enum\\PCI\\VGA", "Driver", "DISPLAY\\0000");
  SetText(drv + "\\INFO", "Revision", "3");
  SetDword(drv + "\\INFO", "VideoMemory", 33554432);
  Devices({"PCI\\VGA"});
  Win98();
  agent::DeviceWalkStep(state);
  // No chip type is stored yet, so the text begins with the blank that would have followed it.
  // Once "S3 764" is added further down, the result is "S3 764 Rev. 3".
  EXPECT_EQ(Slot(20), " Rev. 3");
  // The memory is counted in millions of bytes: 33554432 gives 33, not 32.
  EXPECT_EQ(Slot(21), "33MB");
  EXPECT_EQ(Slot(12), "");  // no DriverDesc
  // The walk left no display name and there is no system.ini yet, so the fallback ends at its
  // fixed text.
  agent::DisplayFallbackStep(state);
  EXPECT_EQ(Slot(12), "Not availible");

  // Cleared so that the fallback runs again, this time with a system.ini to read the name from.
  state.Info[12] = dat::Variant();
  Put(program / "system.ini", "[boot.description]\r\ndisplay.drv=Standard VGA\r\n");
  agent::DisplayFallbackStep(state);
  EXPECT_EQ(Slot(12), "Standard VGA");

  SetText(drv, "DriverDesc", "S3 Trio64");
  SetText(drv + "\\INFO", "ChipType", "S3 764");
  SetDword(drv + "\\INFO", "VideoMemory", 262144);
  // With DriverDesc present the walk fills the slot itself and replaces the name taken from
  // system.ini.
  agent::DeviceWalkStep(state);
  EXPECT_EQ(Slot(12), "S3 Trio64");
  EXPECT_EQ(Slot(20), "S3 764 Rev. 3");
  EXPECT_EQ(Slot(21), "MB");
}

TEST_F(DeviceWalk, NothingOnOtherFamiliesOrWithoutTheDynamicRegistry) {
  Device("ROOT\\N", "Net", "NE2000");
  Win98();
  agent::DeviceWalkStep(state);  // nothing mounted: the walk lists nothing
  EXPECT_TRUE(state.Info[15].IsEmpty());
  Devices({"ROOT\\N"});
  // The device is mounted now and would be listed on Windows 98, so the family alone is what stops
  // the walk.
  Win2000();
  agent::DeviceWalkStep(state);
  EXPECT_TRUE(state.Info[15].IsEmpty());
}

}  // namespace
