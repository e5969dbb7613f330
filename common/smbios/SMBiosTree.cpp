// The two-level tree of the decoded structures: one top node per structure type (per
// instance for the table types), one child per field.

#include <algorithm>

#include "common/smbios/m_SMBiosBios.h"
#include "common/ui/KeyedTree.h"

namespace smbios {
namespace {

// Shared by the child nodes; the image argument of the helpers applies to the top node only.
constexpr const char* kChildImage = "default";

// Describes one child of a structure whose values lie directly in the decoder. The key is complete
// and the label already ends in a colon and a blank, unlike Member, where both are built from the
// name.
struct Field {
  const char* key;
  const char* label;
  // A pointer to a member, not to a string: it is joined with a decoder object in AddFields, so
  // the same list would work for any SMBiosDecoder.
  const std::string SMBiosDecoder::*value;
  const char* unit;
};

// Describes one child of a record. The name is used twice, as the end of the node's key and as the
// visible label, so renaming it changes both.
template <typename Record>
struct Member {
  const char* name;
  const std::string Record::*value;
  const char* unit;
};

// Adds one node; a refused node ends the fill with the tree's error number.
#define LT_ADD(parent, key, text, image)                                      \
  do {                                                                        \
    if (int err = tree.AddNode((parent), (key), (text), (image))) return err; \
  } while (0)

// Builds one top node and its children from members of the decoder itself. It returns 0 when each
// node was accepted, otherwise the tree's error number at the first refusal; nodes added before
// that are not taken back.
int AddFields(ui::KeyedTree& tree, const SMBiosDecoder& d, const std::string& top, const char* text,
              const char* image, std::initializer_list<Field> fields) {
  // An empty parent key puts the node at the top level. It has to be added before its children,
  // which name it as their parent.
  LT_ADD("", top, text, image);
  for (const Field& f : fields) {
    // Label, value and unit are simply joined, so a size of "1024" shows as "Size: 1024 KB". An
    // empty value still gets its node, showing the label and the unit alone.
    LT_ADD(top, f.key, f.label + d.*f.value + f.unit, kChildImage);
  }
  return 0;
}

// The counterpart of AddFields for values held in a record. The prefix goes in front of the child
// keys and the top key names the parent; they are separate parameters, though the calls here pass
// the same text for both.
template <typename Record>
int AddMembers(ui::KeyedTree& tree, const std::string& prefix, const std::string& top,
               const std::string& text, const char* image, const Record& record,
               std::initializer_list<Member<Record>> members) {
  LT_ADD("", top, text, image);
  for (const auto& m : members) {
    // With the prefix "Processor0" the member "MaxSpeed" gets the key "Processor0MaxSpeed" and a
    // text such as "MaxSpeed: 3000 MHz".
    LT_ADD(top, prefix + m.name, std::string(m.name) + ": " + record.*m.value + m.unit,
           kChildImage);
  }
  return 0;
}

// One top node per stored instance of a table type; topText gives the instance's text.
template <typename Record, std::size_t N, typename TopText>
int AddTable(ui::KeyedTree& tree, const char* prefix, const char* image,
             const std::array<Record, N>& table, TopText topText,
             std::initializer_list<Member<Record>> members) {
  // The count in record 0 includes structures that found no room in the table, so it must be
  // capped at N before it is used as an index. A count of 0 adds no nodes.
  const int shown = std::min<int>(table[0].Count, static_cast<int>(N));
  for (int i = 0; i < shown; ++i) {
    // The index makes the top key differ for each instance, and as the prefix below it does the
    // same for the child keys, which would otherwise repeat from one record to the next.
    const std::string top = prefix + std::to_string(i);
    if (int err = AddMembers(tree, top, top, topText(table[i], i), image, table[i], members))
      return err;
  }
  return 0;
}

#undef LT_ADD

}  // namespace

// Turns the decoded members into tree nodes without changing the decoder. Each block is guarded by
// the presence flag of its structure type, so a type that did not occur gets no heading at all.
// The first refused node ends the fill with its error number. The tree is not emptied here, so the
// new nodes join whatever it already holds.
int SMBiosDecoder::FillSMBiosTree(ui::KeyedTree& tree) const {
  using D = SMBiosDecoder;
  // The flags are indexed by the structure type number itself, which is why the tests below jump
  // from 9 to 17 and on to 21 and 22.
  if (TypePresent[0]) {
    if (int err = AddFields(tree, *this, "Bios", "Bios Information", "bios",
                            {{"BiosVendor", "Vendor: ", &D::BiosVendor, ""},
                             {"BiosVersion", "Version: ", &D::BiosVersion, ""},
                             {"BiosDate", "Date: ", &D::BiosDate, ""},
                             {"BiosSize", "Size: ", &D::BiosSize, " KB"}}))
      return err;
  }
  if (TypePresent[1]) {
    // The UUID and wake-up type nodes are added even when DecodeSystemInfo skipped them for an
    // older version; they then show just their labels.
    if (int err = AddFields(tree, *this, "System", "System Information", "workstation",
                            {{"SystemManufacturer", "Manufacturer: ", &D::SystemManufacturer, ""},
                             {"SystemProductName", "ProductName: ", &D::SystemProductName, ""},
                             {"SystemVersion", "Version: ", &D::SystemVersion, ""},
                             {"SystemSerialNumber", "SerialNumber: ", &D::SystemSerialNumber, ""},
                             {"SystemUUID", "UUID: ", &D::SystemUUID, ""},
                             {"SystemWakeUpType", "WakeUpType: ", &D::SystemWakeUpType, ""}}))
      return err;
  }
  if (TypePresent[2]) {
    if (int err =
            AddFields(tree, *this, "BaseBoard", "Base Board Information", "chip",
                      {{"BaseBoardManufacturer", "Manufacturer: ", &D::BaseBoardManufacturer, ""},
                       {"BaseBoardProduct", "Product: ", &D::BaseBoardProduct, ""},
                       {"BaseBoardVersion", "Version: ", &D::BaseBoardVersion, ""},
                       {"BaseBoardSerialNumber", "SerialNumber: ", &D::BaseBoardSerialNumber, ""},
                       {"BaseBoardAssetTag", "AssetTag: ", &D::BaseBoardAssetTag, ""}}))
      return err;
  }
  if (TypePresent[3]) {
    // The keys carry the structure's name because manufacturer, version and serial number also
    // occur under the system and the base board, and the children share one key space with them.
    if (int err = AddFields(
            tree, *this, "SystemEnclosure", "System Enclosure", "workstation",
            {{"SystemEnclosureManufacturer", "Manufacturer: ", &D::SystemEnclosureManufacturer, ""},
             {"SystemEnclosureType", "Type: ", &D::SystemEnclosureType, ""},
             {"SystemEnclosureVersion", "Version: ", &D::SystemEnclosureVersion, ""},
             {"SystemEnclosureSerialNumber", "SerialNumber: ", &D::SystemEnclosureSerialNumber, ""},
             {"SystemEnclosureAssetTagNumber",
              "AssetTagNumber: ", &D::SystemEnclosureAssetTagNumber, ""}}))
      return err;
  }

  using P = ProcessorRecord;
  if (TypePresent[4]) {
    // The lambda gives the heading of each instance from its own record, here "Processor: Central
    // Processor" for type code 03h. The units are added at this point because the decoder stores
    // bare numbers, so a voltage of "1.8" becomes "Voltage: 1.8V".
    if (int err = AddTable(tree, "Processor", "cpu", Processor,
                           [](const P& r, int) { return "Processor: " + r.Type; },
                           {{"SocketDesign", &P::SocketDesign, ""},
                            {"Type", &P::Type, ""},
                            {"Family", &P::Family, ""},
                            {"Manufacturer", &P::Manufacturer, ""},
                            {"ProcessorID", &P::ProcessorID, ""},
                            {"Version", &P::Version, ""},
                            {"Voltage", &P::Voltage, "V"},
                            {"ExternalClock", &P::ExternalClock, " MHz"},
                            {"MaxSpeed", &P::MaxSpeed, " MHz"},
                            {"CurrentSpeed", &P::CurrentSpeed, " MHz"},
                            {"ProcessorUpgrade", &P::ProcessorUpgrade, ""}}))
      return err;
  }

  using MC = MemoryControllerRecord;
  if (TypePresent[5]) {
    // There is a single controller record and not a table, so the key has no index: a child is
    // called "MemoryControllerCurrentInterleave", for example.
    if (int err = AddMembers(tree, "MemoryController", "MemoryController", "MemoryController",
                             "chip", MemoryController,
                             {{"ErrorDetectMethod", &MC::ErrorDetectMethod, ""},
                              {"ErrorCorrectCapability", &MC::ErrorCorrectCapability, ""},
                              {"SupportedInterleave", &MC::SupportedInterleave, ""},
                              {"CurrentInterleave", &MC::CurrentInterleave, ""},
                              {"MaxMemoryModuleSize", &MC::MaxMemoryModuleSize, ""},
                              {"SupportedSpeeds", &MC::SupportedSpeeds, ""},
                              {"SupportedMemoryTypes", &MC::SupportedMemoryTypes, ""},
                              {"MemoryModuleVoltage", &MC::MemoryModuleVoltage, ""},
                              {"NumberOfMemorySlots", &MC::NumberOfMemorySlots, ""}}))
      return err;
  }

  using MM = MemoryModuleRecord;
  if (TypePresent[6]) {
    // InstalledSize gets no unit here since the decoder has already written " MB" or a phrase such
    // as "Not installed" into the text.
    if (int err = AddTable(tree, "MemoryModule", "ram", MemoryModule,
                           [](const MM& r, int) { return "MemoryModule: " + r.SocketDesign; },
                           {{"SocketDesign", &MM::SocketDesign, ""},
                            {"BankConnections", &MM::BankConnections, ""},
                            {"CurrentSpeed", &MM::CurrentSpeed, ""},
                            {"CurrentMemoryType", &MM::CurrentMemoryType, ""},
                            {"InstalledSize", &MM::InstalledSize, ""}}))
      return err;
  }

  using C = CacheRecord;
  if (TypePresent[7]) {
    // Only the speed has a unit added; the other values appear as they stand in the record.
    if (int err = AddTable(tree, "Cache", "chip", Cache,
                           [](const C& r, int) { return "Cache: " + r.SocketDesign; },
                           {{"SocketDesign", &C::SocketDesign, ""},
                            {"CacheConfiguration", &C::CacheConfiguration, ""},
                            {"MaxCacheSize", &C::MaxCacheSize, ""},
                            {"InstalledSize", &C::InstalledSize, ""},
                            {"SupportedSRAMType", &C::SupportedSRAMType, ""},
                            {"CurrentSRAMType", &C::CurrentSRAMType, ""},
                            {"CacheSpeed", &C::CacheSpeed, " ns"},
                            {"ErrorCorrectionType", &C::ErrorCorrectionType, ""},
                            {"SystemCacheType", &C::SystemCacheType, ""},
                            {"Associativity", &C::Associativity, ""}}))
      return err;
  }

  using PC = PortConnectorRecord;
  if (TypePresent[8]) {
    if (int err = AddTable(tree, "PortConnector", "chip", PortConnector,
                           [](const PC& r, int i) {
                             // The external designator is preferred and the internal one is the
                             // fallback, as either string may be missing from the structure.
                             if (!r.ExternalReferenceDesignator.empty())
                               return "PortConnector: " + r.ExternalReferenceDesignator;
                             if (!r.InternalReferenceDesignator.empty())
                               return "PortConnector: " + r.InternalReferenceDesignator;
                             // With neither designator the position in the table identifies the
                             // port. It counts from 0, so the first one reads "PortConnector(0)",
                             // in step with its key "PortConnector0".
                             return "PortConnector(" + std::to_string(i) + ")";
                           },
                           {{"InternalReferenceDesignator", &PC::InternalReferenceDesignator, ""},
                            {"InternalConnectorType", &PC::InternalConnectorType, ""},
                            {"ExternalReferenceDesignator", &PC::ExternalReferenceDesignator, ""},
                            {"ExternalConnectorType", &PC::ExternalConnectorType, ""},
                            {"PortType", &PC::PortType, ""}}))
      return err;
  }

  using SS = SystemSlotRecord;
  if (TypePresent[9]) {
    // The heading uses the slot's designation; if the structure had no such string it ends after
    // the colon, and the key "SystemSlots0" still tells the slots apart.
    if (int err = AddTable(tree, "SystemSlots", "chip", SystemSlots,
                           [](const SS& r, int) { return "SystemSlots: " + r.SlotDesign; },
                           {{"SlotDesign", &SS::SlotDesign, ""},
                            {"SlotType", &SS::SlotType, ""},
                            {"SlotDataBusWidth", &SS::SlotDataBusWidth, ""},
                            {"CurrentUsage", &SS::CurrentUsage, ""},
                            {"SlotLength", &SS::SlotLength, ""}}))
      return err;
  }

  using MD = MemoryDeviceRecord;
  if (TypePresent[17]) {
    // DeviceLocator appears both in the heading and as a child, so the list of children is
    // complete without the heading.
    if (int err = AddTable(tree, "MemoryDevice", "ram", MemoryDevice,
                           [](const MD& r, int) { return "MemoryDevice: " + r.DeviceLocator; },
                           {{"TotalWidth", &MD::TotalWidth, ""},
                            {"DataWidth", &MD::DataWidth, ""},
                            {"Size", &MD::Size, ""},
                            {"FormFactor", &MD::FormFactor, ""},
                            {"DeviceSet", &MD::DeviceSet, ""},
                            {"DeviceLocator", &MD::DeviceLocator, ""},
                            {"BankLocator", &MD::BankLocator, ""},
                            {"MemoryType", &MD::MemoryType, ""},
                            {"TypeDetail", &MD::TypeDetail, ""}}))
      return err;
  }

  using PD = PointingDeviceRecord;
  if (TypePresent[21]) {
    // The heading shows the device's type, so two devices of one type look alike there and differ
    // by their keys.
    if (int err = AddTable(tree, "PointingDevice", "mouse", PointingDevice,
                           [](const PD& r, int) { return "PointingDevice: " + r.Type; },
                           {{"Interface", &PD::Interface, ""},
                            {"Type", &PD::Type, ""},
                            {"Buttons", &PD::Buttons, ""}}))
      return err;
  }

  using PB = PortableBatteryRecord;
  if (TypePresent[22]) {
    // Another single record. The heading is written with a blank while the key and prefix are not,
    // so code that looks up the node must use "PortableBattery".
    if (int err = AddMembers(tree, "PortableBattery", "PortableBattery", "Portable Battery",
                             "battery", PortableBattery,
                             {{"Location", &PB::Location, ""},
                              {"Manufacturer", &PB::Manufacturer, ""},
                              {"ManufacturerDate", &PB::ManufacturerDate, ""},
                              {"SerialNumber", &PB::SerialNumber, ""},
                              {"DeviceName", &PB::DeviceName, ""},
                              {"DeviceChemistry", &PB::DeviceChemistry, ""},
                              {"DesignCapacity", &PB::DesignCapacity, " mWatt-hours"},
                              {"DesignVoltage", &PB::DesignVoltage, "  mVolts"}}))
      return err;
  }

  // Reached only after the last node was accepted; a fill that stopped early returns without
  // making this call.
  tree.SetTopLevelSorted(true);
  return 0;
}

}  // namespace smbios
