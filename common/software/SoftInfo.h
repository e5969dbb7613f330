#pragma once
// The program definitions file SOFTINFO.INI of the database folder, which the agents take with
// their settings, and the SoftInfo switch of LUMITAX.INI beside it.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace software {

inline constexpr char kSoftInfoFile[] = "SOFTINFO.INI";
inline constexpr char kAgentIniFile[] = "LUMITAX.INI";
// The agent reads this many definitions; the manager reads and keeps as many.
inline constexpr std::size_t kAgentProgramLimit = 1000;

struct ProgramDefinition {
  std::string title;
  std::string progName;
  std::string minVer;  // "a.b.c" or empty
  std::string maxVer;
};

struct SoftInfo {
  bool scanInstSW = true;  // a missing key reads as on, as the agents read it
  std::vector<ProgramDefinition> programs;
};

// Software1, Software2, ... up to the first missing or empty one, at most limit.
SoftInfo ReadSoftInfo(const std::filesystem::path& file, std::size_t limit = kAgentProgramLimit);

// The three parts joined by ".", an empty part given as "0".
std::string JoinVersion(const std::string& a, const std::string& b, const std::string& c);

// Empty, or why the title cannot be a section name ("]" or a line break in it).
std::string TitleProblem(const std::string& title);

// The whole file: [General] with ScanInstSW and the Software keys, then one section per
// program. Titles equal without case are one program (the later row's values, the first
// row's place), as the profile format would read them.
std::string SoftInfoText(const SoftInfo& info);

// Writes the file whole under a temporary name and renames it over the old one. False with
// the reason when a title is refused or the file cannot be written; the old file then stays.
bool WriteSoftInfo(const std::filesystem::path& file, const SoftInfo& info, std::string* error);

// SoftInfo of Options in LUMITAX.INI: "1" or "0"; a missing key reads as on.
bool ReadSoftInfoSwitch(const std::filesystem::path& agentIni);
bool WriteSoftInfoSwitch(const std::filesystem::path& agentIni, bool on);

}  // namespace software
