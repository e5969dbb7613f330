#pragma once
// The products the updater serves. Names keep the platform's ".exe"; the file on this system is
// the name without it.

#include <string>
#include <string_view>

namespace updater {

struct Product {
  int index;                 // 1 to 4
  const char* code;          // the update list's swid
  const char* questionName;  // in questions and messages
  const char* windowName;    // in the window
  const char* programFile;   // in the updater's folder
};

inline constexpr Product kProducts[] = {
    {1, "ltx30", "Lumitax", "Zenvolta Lumitax", "manager.exe"},
    {2, "tv32", "Tavmoril", "Zenvolta Tavmoril", "tavmoril.exe"},
    {3, "px20", "Pelmorax", "Zenvolta Pelmorax", "zvPelmorax.exe"},
    {4, "oskd", "Oskendry", "Zenvolta Oskendry", "Oskendry.exe"},
};

// The product of an index, nullptr for 0 or anything else.
const Product* ProductAt(int index);

// The file name on this system: "manager.exe" gives "manager".
std::string LinuxFileName(std::string_view programFile);

inline constexpr const char* kAgentProgram = "lumitax.exe";
inline constexpr const char* kSecondUpdater = "Updalink2.exe";
inline constexpr const char* kTitle = "Zenvolta Updalink";

}  // namespace updater
