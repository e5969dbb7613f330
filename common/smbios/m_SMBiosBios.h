#pragma once
// The SMBIOS decoder: reads a unit's stored SMBIOS text ("_SM_", the version digits, "|",
// the structure table as hexadecimal pairs), cuts the table into structures, decodes the
// known structure types into one field store and fills a keyed tree from it. The manager
// and the agent each keep one decoder object for the whole program.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {
class KeyedTree;
}

namespace smbios {

constexpr int kTableRecords = 33;           // records of each table type
constexpr int kPortConnectorRecords = 129;  // records of the port connector table
constexpr int kMaxStructures = 100;         // structures looked at per walk

struct ProcessorRecord {
  std::int16_t Count = 0;  // record 0 only: processors decoded so far
  std::string SocketDesign, Type, Family, Manufacturer, ProcessorID, Version, Voltage,
      ExternalClock, MaxSpeed, CurrentSpeed, ProcessorUpgrade;
};

struct MemoryControllerRecord {
  std::string ErrorDetectMethod, ErrorCorrectCapability, SupportedInterleave, CurrentInterleave,
      MaxMemoryModuleSize, SupportedSpeeds, SupportedMemoryTypes, MemoryModuleVoltage,
      NumberOfMemorySlots;
};

struct MemoryModuleRecord {
  std::int16_t Count = 0;
  std::string SocketDesign, BankConnections, CurrentSpeed, CurrentMemoryType, InstalledSize;
};

struct CacheRecord {
  std::int16_t Count = 0;
  std::string SocketDesign, CacheConfiguration, MaxCacheSize, InstalledSize, SupportedSRAMType,
      CurrentSRAMType, CacheSpeed, ErrorCorrectionType, SystemCacheType, Associativity;
};

struct PortConnectorRecord {
  std::int16_t Count = 0;
  std::string InternalReferenceDesignator, InternalConnectorType, ExternalReferenceDesignator,
      ExternalConnectorType, PortType;
};

struct SystemSlotRecord {
  std::int16_t Count = 0;
  std::string SlotDesign, SlotType, SlotDataBusWidth, CurrentUsage, SlotLength;
};

struct MemoryDeviceRecord {
  std::int16_t Count = 0;
  std::string TotalWidth, DataWidth, Size, FormFactor, DeviceSet, DeviceLocator, BankLocator,
      MemoryType, TypeDetail;
};

struct PointingDeviceRecord {
  std::int16_t Count = 0;
  std::string Type, Interface, Buttons;
};

struct PortableBatteryRecord {
  std::string Location, Manufacturer, ManufacturerDate, SerialNumber, DeviceName, DeviceChemistry,
      DesignCapacity, DesignVoltage;
};

// The decoder's state and procedures. Walk positions are 0-based character indexes into
// SMBiosTable, pointing at the first hexadecimal digit of a structure's type byte; they are
// not limited to 16 bits, so tables of any size are walked whole.
class SMBiosDecoder {
 public:
  // Clears the decoded fields, the type flags and the table counts (not the table text and
  // version: the next walk overwrites them).
  void ResetSMBiosFields();
  // Removes every LF and CR from text (in the caller's variable too), keeps the version and
  // the table text after the first "|", and decodes at most kMaxStructures structures.
  void ParseSMBiosText(std::string& text);
  // Adds the decoded structures to tree and sorts its top level. Returns 0, or the tree's
  // error number of the first node it refused; the fill ends there and the top level is not
  // sorted.
  int FillSMBiosTree(ui::KeyedTree& tree) const;

  // The decoders: pos points at the structure's type byte on entry, at the next structure
  // on return.
  void DecodeBios(std::size_t& pos);
  void DecodeSystemInfo(std::size_t& pos);
  void DecodeBaseBoard(std::size_t& pos);
  void DecodeSystemEnclosure(std::size_t& pos);
  void DecodeProcessor(std::size_t& pos);
  void DecodeMemoryController(std::size_t& pos);
  void DecodeMemoryModule(std::size_t& pos);
  void DecodeCache(std::size_t& pos);
  void DecodePortConnector(std::size_t& pos);
  void DecodeSystemSlot(std::size_t& pos);
  void DecodeMemoryDevice(std::size_t& pos);
  void DecodePointingDevice(std::size_t& pos);
  void DecodePortableBattery(std::size_t& pos);
  void SkipStructure(std::size_t& pos);

  // The decimal separator of the processor voltage; the program sets its language's.
  std::string decimalSeparator = ".";

  std::string SMBiosTable;         // the hexadecimal pairs after the first "|"
  std::int16_t SMBiosVersion = 0;  // version digits, 23 for version 2.3
  std::array<bool, 256> TypePresent{};

  // Single-instance structures (types 0 to 3).
  std::string BiosVendor, BiosVersion, BiosDate, BiosSize;
  std::string SystemManufacturer, SystemProductName, SystemVersion, SystemSerialNumber, SystemUUID,
      SystemWakeUpType;
  std::string BaseBoardManufacturer, BaseBoardProduct, BaseBoardVersion, BaseBoardSerialNumber,
      BaseBoardAssetTag;
  std::string SystemEnclosureManufacturer, SystemEnclosureType, SystemEnclosureVersion,
      SystemEnclosureSerialNumber, SystemEnclosureAssetTagNumber;

  MemoryControllerRecord MemoryController;
  PortableBatteryRecord PortableBattery;

  std::array<ProcessorRecord, kTableRecords> Processor;
  std::array<MemoryModuleRecord, kTableRecords> MemoryModule;
  std::array<CacheRecord, kTableRecords> Cache;
  std::array<PortConnectorRecord, kPortConnectorRecords> PortConnector;
  std::array<SystemSlotRecord, kTableRecords> SystemSlots;
  std::array<MemoryDeviceRecord, kTableRecords> MemoryDevice;
  std::array<PointingDeviceRecord, kTableRecords> PointingDevice;

 private:
  // Marks the structure's type as present. Returns false when a single-instance type was
  // already decoded in this walk: the first structure of such a type is the one kept.
  bool MarkPresent(std::size_t pos, bool singleInstance);
};

// Text helpers of the decoders.

// The 16 bits of value as "0"/"1" characters, bit 15 first.
std::string ValueToBits(std::int16_t value);
// The 4 bits of one hexadecimal digit (either case), or the empty text for any other text.
std::string HexDigitToBits(const std::string& digit);
// text prefixed with pad, again and again, until it is at least length characters long.
std::string PadLeft(const std::string& text, int length, const std::string& pad);
// Splits a structure's strings (hexadecimal pairs, each string ended by "00") into table:
// entry 0 holds string 1 as its pairs without the zero. Stops after entry 255.
void SplitSMBiosStrings(std::string_view strings, std::array<std::string, 256>& table);

}  // namespace smbios
