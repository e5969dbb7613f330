/*
 * Runs a command by comparing its localised text with a fixed table and calling the function of
 * the first match. Before the lookup, the key is used to move rsUnits to the named unit, and the
 * outcome is kept in the Call that the bodies receive. Bodies that need a unit test HasCurrentUnit
 * themselves; the others run even when the key names a missing one.
 */
#include "manager/commands/Commands.h"

#include <string_view>

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "manager/commands/Call.h"
#include "manager/commands/Forms.h"
#include "manager/commands/NetworkCommands.h"
#include "manager/commands/OptionCommands.h"
#include "manager/commands/PaneCommands.h"
#include "manager/commands/RecordCommands.h"
#include "platform/com/ObjectFactory.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "platform/jet/Recordset.h"

namespace commands {
namespace {

// Shows the form modally; the command ends when it closes.
void ShowModalForm(Call& call, const char* name, bool mainOwner = false) {
  if (ctlhost::Form* form = call.LoadForm(name)) call.main().ShowModal(*form, mainOwner);
}

// Wraps a form name in a function of the type that the command table stores, so a plain dialog
// needs no body of its own.
template <const char* Name, bool Owner = false>
void Modal(Call& call) {
  ShowModalForm(call, Name, Owner);
}

// Named arrays, because a string literal cannot be a template argument.
constexpr char kDBTools[] = "frmDBTools";
constexpr char kOptions[] = "frmOptions";
constexpr char kAbout[] = "frmAbout";
constexpr char kDiscovery[] = "frmDiscovery";
constexpr char kUpdateInfo[] = "frmUpdateInfo";
constexpr char kDBImport[] = "frmDBImport";
constexpr char kImport[] = "frmImport";
constexpr char kSoftSetup[] = "frmSoftSetup";
constexpr char kSoftFilter[] = "frmSoftFilter";
constexpr char kMultiPing[] = "frmMultiPing";

void SendMessage(Call& call) {
  if (!call.HasCurrentUnit()) return;
  auto* form = call.FormAs<MessageForm>("frmMessage");
  if (form == nullptr) return;
  // Set before the form is shown, since ShowModal returns only once it has closed.
  form->SetRecipient(call.Field("Datamaskinnavn"));
  // MessageForm is not derived from ctlhost::Form, hence the cast across. It finds the form again
  // because FormAs got this pointer from one.
  call.main().ShowModal(*dynamic_cast<ctlhost::Form*>(form), false);
}

void EditGroup(Call& call) {
  ctlhost::Form* form = call.LoadForm("frmEditGroup");
  if (form == nullptr) return;
  // Stored only after the form has loaded, so a failed load leaves the global as it was, and
  // before the modal call, which blocks.
  if (call.env.editGroupKey != nullptr) *call.env.editGroupKey = call.key;
  call.main().ShowModal(*form, false);
}

// Serves both adding and changing. Only a change needs a current unit; a new unit gets an empty
// uGUID, so it works on an empty recordset too.
void AddUnit(Call& call, bool change) {
  if (change && !call.HasCurrentUnit()) return;
  auto* form = call.FormAs<AddUnitForm>("frmAddUnit");
  if (form == nullptr) return;
  form->SetChangeMode(change);
  form->SetUnitGUID(change ? call.Field("uGUID") : std::string());
  call.main().ShowModal(*dynamic_cast<ctlhost::Form*>(form), true);
}

void NewUnit(Call& call) {
  AddUnit(call, false);
}
void AddValues(Call& call) {
  AddUnit(call, true);
}

// The literal of the home command; never localised.
constexpr int kHomepage = 0;

struct Entry {
  int string;  // kHomepage for the literal "Homepage"
  void (*run)(Call&);
};

// In the order in which texts are compared: the first match runs.
constexpr Entry kCommands[] = {
    {413, ShowUnitReport},
    {1407, ToggleFindPane},
    {1468, ShowDuplicates},
    {1409, RefreshAll},
    {1401, OpenOtherDatabase},
    {1402, PrintViews},
    {1404, ExitProgram},
    {2102, Modal<kDBTools>},
    {1420, Modal<kOptions>},
    {1425, Modal<kAbout>},
    {1439, Modal<kDiscovery>},
    {1454, Modal<kUpdateInfo>},
    {1458, Modal<kDBImport>},
    {kHomepage, ShowHomePage},
    {1406, DeleteRecord},
    {1446, PerformanceMonitor},
    {1705, DeleteReport},
    {1802, SendMessage},
    {904, PingHostCmd},
    {905, SendWakeOnLan},
    {1434, ChangeUnitTypeCmd},
    {1433, ChangeUnitTypeCmd},
    {1440, ChangeUnitTypeCmd},
    {1436, ChangeUnitTypeCmd},
    {1437, ChangeUnitTypeCmd},
    {1438, ChangeUnitTypeCmd},
    {1447, ChangeUnitTypeCmd},
    {1455, ChangeUnitTypeCmd},
    {1456, ChangeUnitTypeCmd},
    {1457, ChangeUnitTypeCmd},
    {1435, ToggleSplitUnits},
    {1410, ToggleShowValidItems},
    {1453, ToggleStateRefresh},
    {1639, Modal<kImport>},
    {1448, EditGroup},
    {1449, EditGroup},
    {1450, DeleteGroup},
    {1451, StartUpdalink},
    {1415, ShowInstalledSoftware},
    {1414, ShowRegisteredSoftware},
    {1413, Modal<kSoftSetup>},
    {1900, Modal<kSoftFilter>},
    {1905, ToggleSoftwareCache},
    {1423, OpenHelp},
    {1459, ExportToFile},
    {1463, MoveToGroup},
    {2600, Modal<kMultiPing, true>},
    {2700, NewUnit},
    {2706, AddValues},
};

bool Matches(const Entry& e, const std::string& text) {
  if (e.string == kHomepage) return text == "Homepage";
  // The ID is looked up first, so an ID absent from the string table matches no text.
  return strings::HasResString(strings::kManager, e.string) &&
         strings::LoadResString(strings::kManager, e.string) == text;
}

// Makes the unit of a unit key current. False when the command must end at once (a unit key
// on an empty units table).
bool PositionOnKey(Call& call) {
  const std::string& key = call.key;
  const std::size_t at = key.find('@');
  // These keys name no unit, so rsUnits stays put and the state stays kUntouched: "0@5" ends here,
  // while "@5" goes on and ends as missing.
  if (key.empty() || at == std::string::npos || key.compare(0, at, "0") == 0) return true;
  jet::Recordset* rs = call.units();
  if (rs == nullptr) {
    // With no database open the command still runs, as many commands need no unit.
    call.unit = KeyUnit::kMissing;
    return true;
  }
  // Where the recordset stood, so that a failed find leaves it there.
  jet::Bookmark before = 0;
  // Stays false when the bookmark cannot be read, so the restore below never uses an unset one.
  const bool hadRecord = !rs->Eof() && !rs->Bof() && rs->GetBookmark(&before).ok();
  // Only the empty set is told apart here: the find below reports a row it cannot read.
  (void)rs->MoveFirst();
  // This comes before the command is looked up, so even one that needs no unit does not run.
  if (rs->Eof() && rs->Bof()) return false;
  std::int32_t id = 0;
  // The ID is parsed first, so only a number reaches the criteria: "17@x" searches for "[ID] =
  // 17", and "abc@x" skips the search.
  if (UnitIdOfKey(key, &id) && rs->FindFirst("[ID] = " + std::to_string(id)).ok() &&
      !rs->NoMatch()) {
    call.unit = KeyUnit::kFound;
    return true;
  }
  call.unit = KeyUnit::kMissing;
  // Back where it stood; a row gone meanwhile leaves it where the find left it.
  if (hadRecord) (void)rs->SetBookmark(before);
  return true;
}

}  // namespace

std::unique_ptr<com::SNMPBrowser> CreateSnmpBrowser() {
  return com::CreateObject<com::SNMPBrowser>(kSnmpBrowserProgId);
}

std::unique_ptr<com::WMIBrowser> CreateWmiBrowser() {
  return com::CreateObject<com::WMIBrowser>(kWmiBrowserProgId);
}

// Call holds references to commandText and key, so what a body writes to call.key reaches the
// caller. A text that matches no entry runs nothing and logs nothing, though rsUnits may already
// have moved to the key's unit.
void ExecuteCommand(CommandEnv& env, const std::string& commandText, std::string& second,
                    std::string& key) {
  (void)second;
  // Call::main() dereferences this pointer without a test of its own.
  if (env.main == nullptr) return;
  Call call{env, commandText, key};
  if (!PositionOnKey(call)) return;
  for (const Entry& e : kCommands) {
    if (Matches(e, commandText)) {
      e.run(call);
      return;
    }
  }
}

}  // namespace commands
