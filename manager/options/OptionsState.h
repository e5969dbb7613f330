#pragma once
// What the options dialog shows, as plain values: one member per box, list or check box, and
// the flags that mark the boxes whose text changed since the dialog opened.

#include <array>
#include <string>
#include <vector>

namespace options {

// Combo1's items, in order.
inline constexpr std::array<const char*, 3> kNetworkItems = {"Microsoft Active Directory",
                                                             "Microsoft NT", "Novell Netware NDS"};
inline constexpr int kNetworkAD = 0;
inline constexpr int kNetworkNT = 1;
inline constexpr int kNetworkNW = 2;
// Combo4's items.
inline constexpr std::array<const char*, 3> kLogLevels = {"0", "1", "2"};
// Text14's text until stored credentials replace it.
inline constexpr const char* kPasswordPlaceholder = "************";
inline constexpr const char* kDefaultCommunity = "public";
inline constexpr int kMaxSearches = 10;
inline constexpr int kCustomValues = 10;

// One custom search: the name shown in the list and its value text (the list item's key).
struct CustomSearch {
  std::string name;
  std::string value;
  bool operator==(const CustomSearch&) const = default;
};

struct OptionsState {
  bool checkImport = false;                            // Check1
  bool autoImport = false;                             // Check2
  bool hideSplash = false;                             // Check3
  bool disableSnmp = false;                            // Check4
  bool disableWmi = false;                             // Check5
  int network = -1;                                    // Combo1, -1 without a selection
  std::string domain;                                  // Text10
  std::string rollOutFile;                             // Text1
  std::string rollOutSection;                          // Text2
  std::string rollOutLine;                             // Text3
  std::string agentCommunity;                          // Text8
  std::string dbFile;                                  // Text9
  std::string startDelay;                              // Text11
  std::string discoveryCommunity = kDefaultCommunity;  // Text12
  std::string wmiUser;                                 // Text13
  std::string wmiPassword = kPasswordPlaceholder;      // Text14 as shown
  int logLevel = -1;                                   // Combo4, -1 without a selection
  std::vector<CustomSearch> searches;                  // ListView1 in list order
  std::array<std::string, kCustomValues> customNames;  // txtCustDef
};

// The modified flags of the boxes whose save depends on them.
struct OptionsEdits {
  bool agentCommunity = false;  // Text8
  bool dbFile = false;          // Text9
  bool logLevel = false;        // Combo4
  bool startDelay = false;      // Text11
  std::array<bool, kCustomValues> customNames{};
};

}  // namespace options
