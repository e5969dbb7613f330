#pragma once
// The commands that decide what the main window shows: the home page, the section views, the
// find and duplicates panes, opening another database, the refresh and printing.

namespace commands {

struct Call;

void ShowHomePage(Call& call);            // "Homepage"
void ShowUnitReport(Call& call);          // 413
void ToggleFindPane(Call& call);          // 1407
void ShowDuplicates(Call& call);          // 1468
void ShowInstalledSoftware(Call& call);   // 1415
void ShowRegisteredSoftware(Call& call);  // 1414
void OpenOtherDatabase(Call& call);       // 1401
void RefreshAll(Call& call);              // 1409
void PrintViews(Call& call);              // 1402

}  // namespace commands
