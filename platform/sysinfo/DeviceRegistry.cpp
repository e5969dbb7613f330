/*
 * Each provider here describes a builder that turns hardware facts into a tree of nodes, and one
 * shared view class answers registry lookups from that tree. A lookup asks the cache for the tree,
 * which runs the builder only when the copy is too old or the system root has changed, then walks
 * the path through the nodes. Mounting attaches the fixed views first and then one Enum view for
 * each storage driver, recording those extra keys so that unmounting can remove exactly them.
 */
#include "platform/sysinfo/DeviceRegistry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "platform/sysinfo/HardwareFacts.h"
#include "platform/sysinfo/RegistryValues.h"
#include "platform/sysinfo/SysRoot.h"

namespace sysinfo {

namespace {

using Value = reg::RegistryProvider::Value;

// A key of a view: its subkeys in the order they are listed, and its values.
struct Node {
  std::string name;
  std::vector<Node> keys;  // a vector of the type being defined is allowed; a pair of it is not
  std::vector<Value> values;

  // Finds the subkey or appends it, so repeated calls with one name build a single key. The match
  // is exact, unlike the lookup in TreeView. The returned reference points into the vector: adding
  // another subkey to the same node may move its elements, so finish with one child before asking
  // for its next sibling.
  Node& Key(const std::string& subkey) {
    for (auto& node : keys)
      if (node.name == subkey) return node;
    keys.push_back(Node{subkey, {}, {}});
    return keys.back();
  }
};

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter because tolower is undefined for negative values, which a plain char
           // above 127 can be.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A view whose whole tree is built from the machine's facts at every look.
class TreeView : public reg::RegistryProvider {
 public:
  explicit TreeView(std::function<Node()> build) : build_(std::move(build)) {}

  std::vector<std::string> SubKeys(std::string_view path) const override {
    std::vector<std::string> names;
    const Node tree = build_();
    if (const Node* n = Find(tree, path))
      for (const auto& k : n->keys) names.push_back(k.name);
    return names;
  }
  std::vector<Value> Values(std::string_view path) const override {
    const Node tree = build_();
    const Node* n = Find(tree, path);
    return n ? n->values : std::vector<Value>{};
  }

 private:
  // Goes down one level for each part of the path and gives null as soon as a part has no match;
  // an empty path is the root itself. For "Scsi Port 0\Scsi Bus 0" the first pass finds the port,
  // and the second has no separator left, so it takes the rest and ends the loop. The result
  // points into the given tree, so callers keep that tree in a local while they use it.
  static const Node* Find(const Node& root, std::string_view path) {
    const Node* n = &root;
    while (!path.empty()) {
      const auto sep = path.find('\\');
      const std::string_view part = path.substr(0, sep);
      const Node* next = nullptr;
      for (const auto& k : n->keys)
        if (SameName(k.name, part)) next = &k;
      if (!next) return nullptr;
      n = next;
      path = sep == std::string_view::npos ? std::string_view() : path.substr(sep + 1);
    }
    return n;
  }

  std::function<Node()> build_;
};

// One collector step opens, reads and lists the keys of a view many times over; a tree is
// kept for a second, so that those looks share one reading of the files instead of walking
// sysfs at each of them. Another root builds afresh.
std::function<Node()> Kept(std::function<Node()> build) {
  struct Cache {
    std::mutex mutex;
    std::optional<Node> tree;
    std::string root;
    std::chrono::steady_clock::time_point built;
  };
  // Shared because std::function copies its callable and a mutex can't be copied; every copy of
  // the returned function then uses the same tree and lock.
  auto cache = std::make_shared<Cache>();
  return [build = std::move(build), cache] {
    const auto now = std::chrono::steady_clock::now();
    const std::string root = SysRoot().string();
    // Held through the build and the copy out, so looks from several threads wait for one reading
    // and can't see a half-replaced tree. Each caller gets a copy of its own.
    std::lock_guard<std::mutex> lock(cache->mutex);
    if (!cache->tree || root != cache->root || now - cache->built > std::chrono::seconds(1)) {
      cache->tree = build();
      cache->root = root;
      cache->built = now;
    }
    return *cache->tree;
  };
}

std::shared_ptr<reg::RegistryProvider> View(std::function<Node()> build) {
  return std::make_shared<TreeView>(Kept(std::move(build)));
}

std::string WaveName(std::size_t i) {
  return i == 0 ? "Wave" : "Wave" + std::to_string(i);
}

// Pads to at least four digits: 7 gives "0007", while 10000 keeps its five.
std::string Number4(std::size_t i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04zu", i);
  return buf;
}

const char* ScsiTypeName(ScsiType t) {
  switch (t) {
    case ScsiType::kDisk:
      return "DiskPeripheral";
    case ScsiType::kCdRom:
      return "CdRomPeripheral";
    case ScsiType::kTape:
      return "TapePeripheral";
    default:
      return "OtherPeripheral";
  }
}

// The standard device setup classes, by the PCI class that puts a device in them.
struct SetupClass {
  const char* guid;
  const char* name;
};
constexpr SetupClass kUsb{"{36FC9E60-C465-11CF-8056-444553540000}", "USB"};
constexpr SetupClass kHdc{"{4D36E96A-E325-11CE-BFC1-08002BE10318}", "hdc"};
constexpr SetupClass kKeyboard{"{4D36E96B-E325-11CE-BFC1-08002BE10318}", "Keyboard"};
constexpr SetupClass kModem{"{4D36E96D-E325-11CE-BFC1-08002BE10318}", "Modem"};
constexpr SetupClass kMonitor{"{4D36E96E-E325-11CE-BFC1-08002BE10318}", "Monitor"};
constexpr SetupClass kMouse{"{4D36E96F-E325-11CE-BFC1-08002BE10318}", "Mouse"};
constexpr SetupClass kNet{"{4D36E972-E325-11CE-BFC1-08002BE10318}", "Net"};
constexpr SetupClass kPcmcia{"{4D36E977-E325-11CE-BFC1-08002BE10318}", "PCMCIA"};
constexpr SetupClass kPorts{"{4D36E978-E325-11CE-BFC1-08002BE10318}", "Ports"};
constexpr SetupClass kScsiAdapter{"{4D36E97B-E325-11CE-BFC1-08002BE10318}", "SCSIAdapter"};
constexpr SetupClass kSystem{"{4D36E97D-E325-11CE-BFC1-08002BE10318}", "System"};
constexpr SetupClass kSmartCard{"{50DD5230-BA8A-11D1-BF5D-0000F805F530}", "SmartCardReader"};
constexpr SetupClass kImage{"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}", "Image"};

// Takes a 24-bit class code, with the base class in the top byte and the subclass below it. The
// exact pairs must be tested before the whole class they belong to: 0x010601 has sub 0x0106 and
// becomes hdc, where the test for cls 0x01 alone would make it SCSIAdapter. Null leaves the device
// out of the class tree. The pointers refer to constants, so ClassTree can keep them.
const SetupClass* PciSetupClass(std::uint32_t classCode) {
  const std::uint32_t cls = classCode >> 16;
  const std::uint32_t sub = (classCode >> 8) & 0xFFFF;
  if (sub == 0x0101 || sub == 0x0106) return &kHdc;
  if (cls == 0x01) return &kScsiAdapter;
  if (sub == 0x0C03) return &kUsb;
  if (sub == 0x0607) return &kPcmcia;
  if (sub == 0x0703) return &kModem;
  if (cls == 0x05 || cls == 0x06 || cls == 0x08) return &kSystem;
  return nullptr;
}

Node ClassTree() {
  // Keyed by GUID, so devices from different sources gather under one class, and the order in
  // which they are added decides their numbers.
  std::map<std::string, std::pair<const SetupClass*, std::vector<std::string>>> classes;
  auto add = [&](const SetupClass& c, const std::string& desc) {
    auto& entry = classes[c.guid];
    entry.first = &c;
    entry.second.push_back(desc);
  };
  for (const PciDevice& d : PciDevices())
    if (const SetupClass* c = PciSetupClass(d.classCode)) add(*c, PciDeviceId(d).description);
  // PciSetupClass gives null for PCI network devices, so a card isn't listed a second time here.
  for (const NetworkCard& n : NetworkCards()) add(kNet, n.device.description);
  for (const InputDevice& i : InputDevices()) {
    // Two separate tests, because a device that is both keyboard and mouse belongs in both
    // classes.
    if (i.keyboard) add(kKeyboard, i.name);
    if (i.mouse) add(kMouse, i.name);
  }
  for (const std::string& port : SerialPorts()) add(kPorts, "Communications Port (" + port + ")");
  for (const std::string& m : MonitorNames()) add(kMonitor, m);
  for (const DeviceId& d : UsbFunctions(0x0B)) add(kSmartCard, d.description);
  for (const DeviceId& d : UsbFunctions(0x06)) add(kImage, d.description);

  Node root;
  for (const auto& [guid, entry] : classes) {  // GUIDs in order, as the registry lists them
    Node& key = root.Key(guid);
    key.values.push_back(TextValue("Class", entry.first->name));
    for (std::size_t i = 0; i < entry.second.size(); ++i)
      key.Key(Number4(i)).values.push_back(TextValue("DriverDesc", entry.second[i]));
  }
  return root;
}

// Numbers come from list positions, not from hardware addresses: the second unit of the first
// controller lands at "Scsi Port 0\Scsi Bus 0\Target Id 1\Logical Unit Id 0". A controller without
// units still gets its port, bus and initiator keys.
Node ScsiTree() {
  Node root;
  const auto controllers = StorageControllers();
  for (std::size_t p = 0; p < controllers.size(); ++p) {
    const StorageController& c = controllers[p];
    Node& port = root.Key("Scsi Port " + std::to_string(p));
    port.values.push_back(TextValue("Driver", c.driver));
    Node& bus = port.Key("Scsi Bus 0");
    bus.Key("Initiator Id 255");
    for (std::size_t t = 0; t < c.units.size(); ++t) {
      Node& lun = bus.Key("Target Id " + std::to_string(t)).Key("Logical Unit Id 0");
      lun.values.push_back(TextValue("Identifier", c.units[t].identifier));
      lun.values.push_back(TextValue("Type", ScsiTypeName(c.units[t].type)));
    }
  }
  return root;
}

// Adds a device path ("PCI\VEN_..\slot") with its description to an Enum tree.
void AddEnum(Node* root, const DeviceId& id) {
  Node* n = root;
  std::string_view path = id.enumPath;
  while (!path.empty()) {
    const auto sep = path.find('\\');
    n = &n->Key(std::string(path.substr(0, sep)));
    path = sep == std::string_view::npos ? std::string_view() : path.substr(sep + 1);
  }
  // Only the first description is kept, so a device reached through more than one list, say as a
  // PCI device and as a storage controller, doesn't get the value twice. An empty path would leave
  // n at the root and describe that instead.
  if (n->values.empty()) n->values.push_back(TextValue("DeviceDesc", id.description));
}

// DISPLAY\<PNP id>\<connector>: a monitor of each connector that has an EDID or a
// connected monitor; Control marks the present ones.
void AddDisplays(Node* root) {
  for (const DrmConnector& c : DrmConnectors()) {
    // A disconnected connector still counts while it has an EDID; a connected one counts even
    // without, and then its EDID value is empty.
    if (!c.connected && c.edid.empty()) continue;
    const std::string id = EdidPnpId(c.edid);
    Node& n = root->Key("DISPLAY").Key(id).Key(c.name);
    n.values.push_back(TextValue("DeviceDesc", "Plug and Play Monitor"));
    n.values.push_back(MultiTextValue("HardwareID", {"MONITOR\\" + id}));
    if (c.connected) n.Key("Control");
    n.Key("Device Parameters").values.push_back(BinaryValue("EDID", c.edid));
  }
}

}  // namespace

std::shared_ptr<reg::RegistryProvider> Drivers32Provider() {
  return View([] {
    Node root;
    const auto cards = PlaybackCards();
    for (std::size_t i = 0; i < cards.size(); ++i)
      root.values.push_back(TextValue(WaveName(i), cards[i].id));
    return root;
  });
}

std::shared_ptr<reg::RegistryProvider> DriversDescProvider() {
  return View([] {
    Node root;
    // The value name is the card id that Drivers32Provider stores as data, which lets a reader go
    // from a wave entry to the card's name.
    for (const SoundCard& c : PlaybackCards()) root.values.push_back(TextValue(c.id, c.name));
    return root;
  });
}

std::shared_ptr<reg::RegistryProvider> VideoMapProvider() {
  return View([] {
    Node root;
    VideoAdapter a;
    // The data is the full path of the key that VideoProvider builds for the same adapter, so the
    // card name and "0000" must stay the same in both. Without a boot adapter the view has no
    // values.
    if (BootVideoAdapter(&a))
      root.values.push_back(
          TextValue("\\Device\\Video0",
                    "\\REGISTRY\\Machine\\" + std::string(kVideoKey) + "\\" + a.card + "\\0000"));
    return root;
  });
}

std::shared_ptr<reg::RegistryProvider> VideoProvider() {
  return View([] {
    Node root;
    VideoAdapter a;
    if (!BootVideoAdapter(&a)) return root;
    Node& key = root.Key(a.card).Key("0000");
    key.values.push_back(TextValue("Device Description", a.description));
    key.values.push_back(TextValue("HardwareInformation.ChipType", a.chip));
    // The size is stored in whole megabytes, since the shift divides by 1048576: 268435456 bytes
    // become 256. The value is left out when the size isn't known.
    if (a.vramBytes)
      key.values.push_back(DwordValue("HardwareInformation.MemorySize",
                                      static_cast<std::uint32_t>(*a.vramBytes >> 20)));
    return root;
  });
}

std::shared_ptr<reg::RegistryProvider> ScsiMapProvider() {
  return View(ScsiTree);
}

std::shared_ptr<reg::RegistryProvider> EnumProvider() {
  return View([] {
    Node root;
    for (const PciDevice& d : PciDevices()) AddEnum(&root, PciDeviceId(d));
    for (const StorageController& c : StorageControllers())
      if (!c.controller.enumPath.empty()) AddEnum(&root, c.controller);
    for (const NetworkCard& n : NetworkCards()) AddEnum(&root, n.device);
    AddDisplays(&root);
    return root;
  });
}

std::shared_ptr<reg::RegistryProvider> ServiceEnumProvider(std::string driver) {
  // The driver name is captured by value because the view outlives this call.
  return View([driver] {
    Node root;
    std::uint32_t count = 0;
    for (const StorageController& c : StorageControllers()) {
      if (c.driver != driver || c.controller.enumPath.empty()) continue;
      // The number rises only for a controller that is listed, so names run from "0" without gaps:
      // two matches give "0", "1" and a Count of 2. With no match Count is still there, as 0.
      root.values.push_back(TextValue(std::to_string(count++), c.controller.enumPath));
    }
    root.values.push_back(DwordValue("Count", count));
    return root;
  });
}

std::shared_ptr<reg::RegistryProvider> ClassProvider() {
  return View(ClassTree);
}

// Names each driver once, in order of first appearance, so several controllers on one driver lead
// to a single mounted key.
std::vector<std::string> StorageDrivers() {
  std::vector<std::string> drivers;
  for (const StorageController& c : StorageControllers())
    if (std::find(drivers.begin(), drivers.end(), c.driver) == drivers.end())
      drivers.push_back(c.driver);
  return drivers;
}

// Must name the same keys as the table in MountDeviceRegistry; a view added only there would stay
// mounted after UnmountDeviceRegistry.
constexpr const char* kViewKeys[] = {kDrivers32Key, kDriversDescKey, kVideoMapKey, kVideoKey,
                                     kScsiMapKey,   kEnumKey,        kClassKey};

// The service keys mounted so far, shared by mounting and unmounting. The list has no lock of its
// own.
std::vector<std::string>& ServiceMounts() {
  static std::vector<std::string> mounts;
  return mounts;
}

// Stops at the first failure and returns its status, leaving the views mounted before it in place;
// UnmountDeviceRegistry clears those too. The drivers are read once here, so one that appears
// later has no Enum key until the next mount.
long MountDeviceRegistry() {
  const std::pair<const char*, std::shared_ptr<reg::RegistryProvider>> views[] = {
      {kDrivers32Key, Drivers32Provider()}, {kDriversDescKey, DriversDescProvider()},
      {kVideoMapKey, VideoMapProvider()},   {kVideoKey, VideoProvider()},
      {kScsiMapKey, ScsiMapProvider()},     {kEnumKey, EnumProvider()},
      {kClassKey, ClassProvider()},
  };
  for (const auto& [key, view] : views) {
    const long st = reg::MountProvider(key, view);
    if (st != reg::kErrorSuccess) return st;
  }
  // A driver's key holds other values on Windows; only its Enum key is answered here.
  for (const std::string& driver : StorageDrivers()) {
    // A backslash in the name would split it into two key levels and mount the view at the wrong
    // depth.
    if (driver.find('\\') != std::string::npos) continue;
    const std::string key = std::string(kServicesKey).append("\\").append(driver).append("\\Enum");
    const long st = reg::MountProvider(key, ServiceEnumProvider(driver));
    if (st != reg::kErrorSuccess) return st;
    // Recorded only after the mount succeeded, so the list holds no key that was refused.
    ServiceMounts().push_back(key);
  }
  return reg::kErrorSuccess;
}

void UnmountDeviceRegistry() {
  // A removal fails only for a root other than the machine's, which these keys never name.
  for (const char* key : kViewKeys) (void)reg::MountProvider(key, nullptr);
  // Uses the recorded keys instead of asking StorageDrivers again, whose answer may have changed
  // since the mount. The list is cleared afterwards so that a later mount starts empty.
  for (const std::string& key : ServiceMounts()) (void)reg::MountProvider(key, nullptr);
  ServiceMounts().clear();
}

}  // namespace sysinfo
