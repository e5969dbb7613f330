#pragma once
// The builders of the local provider's classes, one per class.

#include <string>
#include <vector>

#include "platform/wmi/WbemObject.h"

namespace wmi::local {

// This machine's name as objects carry it: upper-cased, "LOCALHOST" when it has none.
std::string ThisServerName();

void ComputerSystem(std::vector<Object>* out);
void Bios(std::vector<Object>* out);
void Processor(std::vector<Object>* out);
void LogicalMemoryConfiguration(std::vector<Object>* out);
void PhysicalMemory(std::vector<Object>* out);
void DiskDrive(std::vector<Object>* out);
void IdeController(std::vector<Object>* out);
void ScsiController(std::vector<Object>* out);
void Keyboard(std::vector<Object>* out);
void PointingDevice(std::vector<Object>* out);
void DesktopMonitor(std::vector<Object>* out);
void OperatingSystem(std::vector<Object>* out);
void NetworkAdapter(std::vector<Object>* out);
void LogicalDisk(std::vector<Object>* out);
void SoundDevice(std::vector<Object>* out);
void UsbController(std::vector<Object>* out);
void VideoController(std::vector<Object>* out);
void CdromDrive(std::vector<Object>* out);
void Share(std::vector<Object>* out);
void SystemEnclosure(std::vector<Object>* out);
void TapeDrive(std::vector<Object>* out);
void Account(std::vector<Object>* out);
void LogonSession(std::vector<Object>* out);
void LoggedOnUser(std::vector<Object>* out);
void Product(std::vector<Object>* out);
void RawSmbiosTables(std::vector<Object>* out);
void ThermalZoneTemperature(std::vector<Object>* out);
void FailurePredictStatus(std::vector<Object>* out);
void BaseBoard(std::vector<Object>* out);
void Battery(std::vector<Object>* out);
void Bus(std::vector<Object>* out);
void CacheMemory(std::vector<Object>* out);
void ComputerSystemProduct(std::vector<Object>* out);
void DiskPartition(std::vector<Object>* out);
void Environment(std::vector<Object>* out);
void MappedLogicalDisk(std::vector<Object>* out);
void NetworkAdapterConfiguration(std::vector<Object>* out);
void OnBoardDevice(std::vector<Object>* out);
void PnPEntity(std::vector<Object>* out);
void PortableBattery(std::vector<Object>* out);
void Printer(std::vector<Object>* out);
void Process(std::vector<Object>* out);
void SerialPort(std::vector<Object>* out);
void SystemSlot(std::vector<Object>* out);

// Helpers shared by the builders.
// The first line of a file below the system root, or "" (null when `present` is wanted).
std::string SysText(const std::string& relative, bool* present = nullptr);
// A text property that is null when the text is empty.
Value TextOrNull(const std::string& text);
// The walk of a raw SMBIOS table: each structure's type, formatted bytes and strings.
struct SmbiosStructure {
  int type = 0;
  std::string formatted;
  std::vector<std::string> strings;
  std::string String(std::size_t offset) const;  // the string a byte at offset names
  unsigned Byte(std::size_t offset) const;
  unsigned Word(std::size_t offset) const;
  unsigned long DWord(std::size_t offset) const;
};
std::vector<SmbiosStructure> WalkSmbios(const std::string& table);
// The memory devices (type 17) of a table that hold a module.
void PhysicalMemoryOf(const std::string& table, std::vector<Object>* out);

}  // namespace wmi::local
