#pragma once
// The display options, the HTML export of the shown unit, the documentation, the updater and
// the end of the program.

#include <string>

namespace commands {

struct Call;

void ToggleSplitUnits(Call& call);      // 1435
void ToggleShowValidItems(Call& call);  // 1410
void ToggleStateRefresh(Call& call);    // 1453
void ToggleSoftwareCache(Call& call);   // 1905
void ExportToFile(Call& call);          // 1459
void OpenHelp(Call& call);              // 1423
void StartUpdalink(Call& call);         // 1451
void ExitProgram(Call& call);           // 1404

// The documentation's address: REG_SZ HelpAddress of the machine's Software\Zenvolta\Manager.
inline constexpr const char* kHelpAddressValue = "HelpAddress";
inline constexpr const char* kDefaultHelpAddress = "https://zenvolta.example/lumitax/manager/";
// The opener the address is handed to, as one argument.
inline constexpr const char* kUrlOpener = "xdg-open";

}  // namespace commands
