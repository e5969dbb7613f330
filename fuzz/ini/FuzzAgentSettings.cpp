// Any settings file read as the agent reads its own (section Options and the custom searches)
// and its installed-programs settings (SOFTINFO.INI), every key, through the file and through its
// bytes; then one key written and read back, the rest of the file unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/ini/Profile.h"

namespace {

std::filesystem::path& Dir() {
  static std::filesystem::path d;
  return d;
}

// Every section and key the agent reads, with its default.
std::vector<std::pair<std::string, std::string>> Keys() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* k : {"Debug", "StartDelay", "PreWMIAgent", "WMIAgent", "SNMPAgent",
                        "SNMPCommunity", "RollOutINIFile", "RollOutSection", "RollOutLine"})
    out.push_back({"Options", k});
  out.push_back({"Options", "Logo"});
  out.push_back({"Options", "NetworkOS"});
  out.push_back({"Options", "SoftInfo"});
  for (int n = 1; n <= 10; ++n) {
    out.push_back({"CustomSearch" + std::to_string(n), "Name"});
    out.push_back({"CustomSearch" + std::to_string(n), "Value"});
  }
  out.push_back({"General", "ScanInstSW"});
  return out;
}

// The length in the file's code page: one byte for each character of the UTF-8 text.
std::size_t Encoded(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Dir() = fuzzsupport::WorkDir("fuzz-ini");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto keys = Keys();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Written in capitals, looked for in small letters, as the share holds it.
  const std::filesystem::path file = Dir() / "LUMITAX.INI";
  fuzzsupport::WriteAll(file, bytes);
  const std::filesystem::path asked = Dir() / "lumitax.ini";
  for (const auto& [section, key] : keys) {
    const std::string fromFile = ini::GetPrivateProfileString(section, key, "dflt", asked);
    if (Encoded(fromFile) > ini::kDefaultBufferSize - 1) __builtin_trap();
    if (fromFile != ini::GetProfileStringOfText(section, key, "dflt", bytes)) __builtin_trap();
    // A smaller buffer cuts the same value, never reads past it.
    const std::string small = ini::GetProfileStringOfText(section, key, "dflt", bytes, 8);
    if (Encoded(small) > 7) __builtin_trap();
  }
  // The installed-programs settings name their own sections: General's SoftwareN, each with
  // a ProgName, until the first missing one.
  for (int n = 1; n <= 64; ++n) {
    const std::string section =
        ini::GetPrivateProfileString("General", "Software" + std::to_string(n), "", asked);
    if (section.empty() || ini::GetPrivateProfileString(section, "ProgName", "", asked).empty())
      break;
  }
  // A value written stands where it is read, and the other keys keep theirs.
  const std::string value = std::to_string(size);
  if (ini::WritePrivateProfileString("Options", "StartDelay", value, asked)) {
    if (ini::GetPrivateProfileString("Options", "StartDelay", "", asked) != value) __builtin_trap();
    const std::string after = fuzzsupport::ReadAll(file);
    for (const auto& [section, key] : keys) {
      if (section == "Options" && key == "StartDelay") continue;
      if (ini::GetProfileStringOfText(section, key, "dflt", after) !=
          ini::GetProfileStringOfText(section, key, "dflt", bytes))
        __builtin_trap();
    }
  }
  return 0;
}
