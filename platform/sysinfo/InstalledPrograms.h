#pragma once
// The programs a user installed, from dpkg's status file and apt's record of automatic
// installs, and the Uninstall key where the programs look for them.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"

namespace sysinfo {

inline constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

struct InstalledProgram {
  std::string name;       // dpkg's binary:Package: the name, ":" and the architecture when
                          // the package is co-installable (Multi-Arch: same) or foreign
  std::string version;    // Version
  std::string publisher;  // the Maintainer's name, without its address
};

// The packages that are installed (want install or hold, state installed), not installed
// automatically, and whose priority is neither required nor important, in the status file's
// order, from the texts of var/lib/dpkg/status and var/lib/apt/extended_states.
std::vector<InstalledProgram> ParseInstalledPrograms(std::string_view status,
                                                     std::string_view extendedStates);

// The same from the files below the system root; empty when the status file is missing.
std::vector<InstalledProgram> ReadInstalledPrograms();

// One subkey per program (named by its name, listed in name order) with DisplayName, DisplayVersion
// and Publisher. The files are read at the first look and kept for the process's life.
std::shared_ptr<reg::RegistryProvider> UninstallProvider();

}  // namespace sysinfo
