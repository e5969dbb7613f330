/*
 * Fills the main window's middle and side holders with the form a command asks for, and opens,
 * requeries or prints the data behind the views. The window comes from the Call; a form is loaded
 * by name and attached to a holder, and a null form is not attached. The home page, find and
 * duplicates commands change the layout inside an UpdateLock whose block closes before events are
 * processed or content is loaded. Find and duplicates share the side holder, so the Find button's
 * check mark has to follow it.
 */
#include "manager/commands/PaneCommands.h"

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/strings/StringTables.h"
#include "manager/commands/Call.h"
#include "manager/commands/Forms.h"

namespace commands {
namespace {

// Hosts the form of that name in the holder; false after a logged failure.
bool Host(Call& call, Holder holder, const char* name) {
  ctlhost::Form* form = call.LoadForm(name);
  if (form == nullptr) return false;
  call.main().Attach(holder, *form);
  return true;
}

void RefreshHomePage(Call& call) {
  if (auto* home = call.LoadedAs<HomePageForm>("frmHomePage")) home->RefreshInfo("");
}

// The toolbar's "Find" button, found by its caption.
int FindButton(Call& call) {
  return call.main().ToolbarIndexByCaption(strings::LoadResString(strings::kManager, 1407));
}

}  // namespace

void ShowHomePage(Call& call) {
  MainWindow& main = call.main();
  ctlhost::Form* home = call.LoadForm("frmHomePage");
  if (home == nullptr) return;
  for (int i = 1; i <= 4; ++i) main.SetSectionChecked(i, false);
  main.SetSectionChecked(0, true);
  {
    UpdateLock lock(main);
    main.SetSplitterVisible(Splitter::kUnits, true);
    main.Attach(Holder::kMiddle, *home);
    main.SetHolderVisible(Holder::kSide, false);
    main.LayoutMainWindow();
  }
  RefreshHomePage(call);
  main.LoadtvwMenu("Hardware");
}

void ShowUnitReport(Call& call) {
  MainWindow& main = call.main();
  // The section first: loading the query window before it would leave the switch with
  // nothing to do (the unit explorer shown, the navigation tree of the section before).
  main.zvBNav_Click(2);
  // The section click may already have put frmReport in the middle holder; it is then not loaded
  // again.
  if (main.ChildFormName(Holder::kMiddle) != "frmReport") Host(call, Holder::kMiddle, "frmReport");
}

void ToggleFindPane(Call& call) {
  MainWindow& main = call.main();
  if (main.IsFormLoaded("frmHomePage")) return;
  ctlhost::Form* find = call.LoadForm("frmFind");
  if (find == nullptr) return;
  const int button = FindButton(call);
  // The check mark is the pane's state: its opposite becomes both the new mark and the holder's
  // visibility, so a checked button hides the pane.
  const bool checked = !main.ToolbarChecked(button);
  main.SetToolbarChecked(button, checked);
  main.Attach(Holder::kSide, *find);
  {
    UpdateLock lock(main);
    main.SetHolderVisible(Holder::kSide, checked);
    main.LayoutMainWindow();
  }
  main.DoEvents();
  main.SetThemeBackgroundChild(Holder::kSide, true);
}

void ShowDuplicates(Call& call) {
  MainWindow& main = call.main();
  auto* duplicates = call.FormAs<DuplicateForm>("frmDuplicate");
  if (duplicates == nullptr) return;
  main.Attach(Holder::kSide, *dynamic_cast<ctlhost::Form*>(duplicates));
  // The duplicates take the holder from the find pane; with its button unchecked, the next
  // ToggleFindPane shows find instead of hiding the holder.
  main.SetToolbarChecked(FindButton(call), false);
  {
    UpdateLock lock(main);
    main.SetHolderVisible(Holder::kSide, true);
    main.LayoutMainWindow();
  }
  main.DoEvents();
  main.SetThemeBackgroundChild(Holder::kSide, true);
  duplicates->Command1_Click();
}

void ShowInstalledSoftware(Call& call) {
  // The section click comes after the load, so a failed load does not switch the section.
  if (Host(call, Holder::kMiddle, "frmSoftTotalInst")) call.main().zvBNav_Click(1);
}

void ShowRegisteredSoftware(Call& call) {
  if (Host(call, Holder::kMiddle, "frmSoftTotal")) call.main().zvBNav_Click(1);
}

void OpenOtherDatabase(Call& call) {
  MainWindow& main = call.main();
  ctlhost::Form* home = call.LoadForm("frmHomePage");
  if (home == nullptr) return;
  main.DoEvents();
  main.SetMousePointer(kPointerHourglass);
  std::string path;
  db::OpenDatabase(path, main);  // cancelled: the open database stays
  // The open shows the hardware section, which closes the home page: loaded again.
  home = call.LoadForm("frmHomePage");
  if (home == nullptr) {
    // The hourglass is already set at this exit, so the pointer is put back here too.
    main.SetMousePointer(kPointerDefault);
    return;
  }
  main.Attach(Holder::kMiddle, *home);
  main.SetSplitterVisible(Splitter::kUnits, true);
  main.LayoutMainWindow();
  RefreshHomePage(call);
  main.SetMousePointer(kPointerDefault);
}

void RefreshAll(Call& call) {
  MainWindow& main = call.main();
  main.SetMousePointer(kPointerHourglass);
  main.DoEvents();
  // Requeried first, so that whatever the tree and home page read from these recordsets is
  // current.
  db::RequeryRecordsets();
  main.LoadTreeView();
  RefreshHomePage(call);
  main.SetMousePointer(kPointerDefault);
}

void PrintViews(Call& call) {
  for (const char* name : {"frmSoftTotal", "frmSoftTotalInst", "frmHardware"}) {
    if (!call.main().IsFormLoaded(name)) continue;
    // A null reports object counts as a failed print, and a failure does not stop the loop: with
    // two views loaded and no object, two failures are logged.
    if (call.env.reports == nullptr || !call.env.reports->PrintWithDialog(name)) {
      call.Fail(0, std::string("PrintWithDialog ") + name);
    }
  }
}

}  // namespace commands
