/*
 * Answers class enumerations from one constant table that pairs a namespace and class name with
 * the function that builds its objects. A request passes the namespace check first, then a search
 * of the table, and the matching builder appends its objects to the caller's vector. The class
 * listing walks the same table, so what can be enumerated and what is listed stay in step. The
 * provider itself holds no state: the builders run anew on each request, and the registry views
 * they may need are mounted once per process elsewhere.
 */
#include "platform/wmi/LocalProvider.h"

#include "platform/wmi/LocalClasses.h"
#include "platform/wmi/LocalSources.h"
#include "platform/wmi/Wql.h"

namespace wmi {
namespace {

using Builder = void (*)(std::vector<Object>*);

// One row of the table. The namespace and name together form the lookup key, and the association
// flag is passed on to class listings without affecting enumeration.
struct LocalClass {
  const char* nameSpace;
  const char* name;
  // May be null: the class is then known and listed but has no instances.
  Builder build;
  bool association;
};

// The first row that matches wins in an enumeration, while a listing shows every row of the
// namespace, so a pair must appear once. A row under a new namespace also needs an entry in
// kNamespaces, or both lookups turn the request away before they reach it.
const LocalClass kClasses[] = {
    {"root\\cimv2", "Win32_ComputerSystem", local::ComputerSystem, false},
    {"root\\cimv2", "Win32_BIOS", local::Bios, false},
    {"root\\cimv2", "Win32_Processor", local::Processor, false},
    {"root\\cimv2", "Win32_LogicalMemoryConfiguration", local::LogicalMemoryConfiguration, false},
    {"root\\cimv2", "Win32_PhysicalMemory", local::PhysicalMemory, false},
    {"root\\cimv2", "Win32_DiskDrive", local::DiskDrive, false},
    {"root\\cimv2", "Win32_IDEController", local::IdeController, false},
    {"root\\cimv2", "Win32_SCSIController", local::ScsiController, false},
    {"root\\cimv2", "Win32_Keyboard", local::Keyboard, false},
    {"root\\cimv2", "Win32_PointingDevice", local::PointingDevice, false},
    {"root\\cimv2", "Win32_DesktopMonitor", local::DesktopMonitor, false},
    {"root\\cimv2", "Win32_OperatingSystem", local::OperatingSystem, false},
    {"root\\cimv2", "Win32_NetworkAdapter", local::NetworkAdapter, false},
    {"root\\cimv2", "Win32_LogicalDisk", local::LogicalDisk, false},
    {"root\\cimv2", "Win32_SoundDevice", local::SoundDevice, false},
    {"root\\cimv2", "Win32_USBController", local::UsbController, false},
    {"root\\cimv2", "Win32_VideoController", local::VideoController, false},
    {"root\\cimv2", "Win32_CDROMDrive", local::CdromDrive, false},
    {"root\\cimv2", "Win32_Share", local::Share, false},
    {"root\\cimv2", "Win32_SystemEnclosure", local::SystemEnclosure, false},
    {"root\\cimv2", "Win32_TapeDrive", local::TapeDrive, false},
    {"root\\cimv2", "Win32_Account", local::Account, false},
    {"root\\cimv2", "Win32_LogonSession", local::LogonSession, false},
    {"root\\cimv2", "Win32_LoggedOnUser", local::LoggedOnUser, true},
    {"root\\cimv2", "Win32_Product", local::Product, false},
    // The further categories of a class browser; those Linux has no facts for list nothing.
    {"root\\cimv2", "Win32_BaseBoard", local::BaseBoard, false},
    {"root\\cimv2", "Win32_Battery", local::Battery, false},
    {"root\\cimv2", "Win32_Bus", local::Bus, false},
    {"root\\cimv2", "Win32_CacheMemory", local::CacheMemory, false},
    {"root\\cimv2", "Win32_ComputerSystemProduct", local::ComputerSystemProduct, false},
    {"root\\cimv2", "Win32_DiskPartition", local::DiskPartition, false},
    {"root\\cimv2", "Win32_Environment", local::Environment, false},
    {"root\\cimv2", "Win32_IDEControllerDevice", nullptr, true},
    {"root\\cimv2", "Win32_InfraredDevice", nullptr, false},
    {"root\\cimv2", "Win32_MappedLogicalDisk", local::MappedLogicalDisk, false},
    {"root\\cimv2", "Win32_NetworkAdapterConfiguration", local::NetworkAdapterConfiguration, false},
    {"root\\cimv2", "Win32_OnBoardDevice", local::OnBoardDevice, false},
    {"root\\cimv2", "Win32_ParallelPort", nullptr, false},
    {"root\\cimv2", "Win32_PnPEntity", local::PnPEntity, false},
    {"root\\cimv2", "Win32_PortableBattery", local::PortableBattery, false},
    {"root\\cimv2", "Win32_Printer", local::Printer, false},
    {"root\\cimv2", "Win32_Process", local::Process, false},
    {"root\\cimv2", "Win32_SCSIControllerDevice", nullptr, true},
    {"root\\cimv2", "Win32_SerialPort", local::SerialPort, false},
    {"root\\cimv2", "Win32_Service", nullptr, false},
    {"root\\cimv2", "Win32_SystemSlot", local::SystemSlot, false},
    {"root\\cimv2", "Win32_UninterruptiblePowerSupply", nullptr, false},
    {"root\\WMI", "MSSmBios_RawSMBiosTables", local::RawSmbiosTables, false},
    {"root\\WMI", "MSAcpi_ThermalZoneTemperature", local::ThermalZoneTemperature, false},
    {"root\\WMI", "MSStorageDriver_FailurePredictStatus", local::FailurePredictStatus, false},
    {"root\\default", "StdRegProv", nullptr, false},
};

const char* const kNamespaces[] = {"root\\cimv2", "root\\WMI", "root\\default"};

// Lets callers tell an unknown namespace from a known one that lacks the class asked for.
bool KnownNamespace(const std::string& ns) {
  for (const char* n : kNamespaces) {
    if (SameName(n, ns)) return true;
  }
  return false;
}

}  // namespace

HResult LocalProvider::Instances(const std::string& nameSpace, const std::string& className,
                                 std::vector<Object>* out) {
  // Cleared before any check, so a failed call leaves an empty vector and not the results of an
  // earlier one.
  out->clear();
  if (!KnownNamespace(nameSpace)) return kInvalidNamespace;
  for (const LocalClass& c : kClasses) {
    if (!SameName(c.nameSpace, nameSpace) || !SameName(c.name, className)) continue;
    // A null builder still ends in kOk: Win32_Service gives success with no objects, whereas a
    // name without a row falls through to kInvalidClass.
    if (c.build) c.build(out);
    return kOk;
  }
  return kInvalidClass;
}

bool LocalProvider::Classes(const std::string& nameSpace, std::vector<ClassInfo>* out) {
  out->clear();
  if (!KnownNamespace(nameSpace)) return false;
  for (const LocalClass& c : kClasses) {
    if (SameName(c.nameSpace, nameSpace)) out->push_back(ClassInfo{c.name, "", c.association});
  }
  return true;
}

// Both mounts are guarded to run once per process, so repeated calls, or a product enumeration
// that came first, do no harm.
void LocalProvider::OpenRegistry() {
  MountUninstallView();
  MountEnumView();
}

}  // namespace wmi
