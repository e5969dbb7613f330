#pragma once
// Read-only views of the machine root that answer from this system's own facts, in the keys
// and values where the programs look for them: the computer name, the processors and the
// print queues. Values are read afresh at every look, from the files below the system root.

#include <memory>

#include "platform/registry/Registry.h"

namespace sysinfo {

// The mount points, below the machine root.
inline constexpr const char* kComputerNameKey = "SYSTEM\\CurrentControlSet\\Control\\ComputerName";
inline constexpr const char* kCentralProcessorKey =
    "HARDWARE\\DESCRIPTION\\System\\CentralProcessor";
inline constexpr const char* kPrintersKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";

// ComputerName and ActiveComputerName, each with the value ComputerName (the host name).
std::shared_ptr<reg::RegistryProvider> ComputerNameProvider();
// One subkey per logical processor ("0", "1", ...) with ~MHz and ProcessorNameString.
std::shared_ptr<reg::RegistryProvider> CentralProcessorProvider();
// One subkey per print queue with its Printer Driver; no subkeys when the queues cannot be read.
std::shared_ptr<reg::RegistryProvider> PrintersProvider();

// Mounts the three views and the device views; 0, or the status of the first mount that failed.
long MountSystemRegistry();

}  // namespace sysinfo
