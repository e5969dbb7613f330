#pragma once
// The stores behind the options dialog: LUMITAX.INI in the database folder (the agent's
// settings and the custom searches), the manager's key and the discovery defaults of the
// current user, the import server's key of the machine and the table CustomDef. Loading fills
// an OptionsState; saving writes it back in one pass, each step on its own, and names every
// store that refused.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/crypto/StoredCredentials.h"
#include "manager/options/OptionsState.h"

namespace jet {
class Recordset;
}

namespace options {

inline constexpr const char* kSettingsFileName = "LUMITAX.INI";
inline constexpr const char* kOptionsSection = "Options";

struct OptionsPlaces {
  std::filesystem::path settingsFile;   // LUMITAX.INI of the database folder
  std::string managerKey;               // current user: CheckImport, AutoImport
  std::string discoveryKey;             // current user: DefaultSNMPCommunity, DefaultWMISecurity
  jet::Recordset* customDef = nullptr;  // rsCustomDef
  // Tests put a failing cipher in place; empty: the stored-credentials cipher.
  std::function<bool(const cipher::StoredCredentials&, std::string*)> encrypt;
  // RestartServies: the names of the services not running after it.
  std::function<std::vector<std::string>()> restartServices;
};

// The places of a database: the settings file in its folder (found without regard to case)
// and the keys of the program name.
OptionsPlaces PlacesOf(const std::string& databasePath, const std::string& programName);

struct LoadedOptions {
  OptionsState state;
  OptionsEdits edits;
  // Whether CustomDef has the row of each box; a box without one is not saved.
  std::array<bool, kCustomValues> customRows{};
};

LoadedOptions LoadOptions(const OptionsPlaces& places);

struct SaveReport {
  // "<store> <name>: <why>" for every store or key that refused.
  std::vector<std::string> failures;
  bool restarted = false;
};

// SaveOptions; clears the flags of what it wrote.
SaveReport SaveOptions(const OptionsState& state, OptionsEdits& edits, const LoadedOptions& loaded,
                       const OptionsPlaces& places);

}  // namespace options
