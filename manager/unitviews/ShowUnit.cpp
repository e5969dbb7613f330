#include "manager/unitviews/ShowUnit.h"

#include "common/db/DbState.h"
#include "manager/unitviews/SoftwareList.h"
#include "manager/unitviews/UnitData.h"
#include "manager/unitviews/UserInfo.h"
#include "platform/jet/Recordset.h"

namespace unitviews {

void ShowUnitHardware(UnitViewsHost& host, UnitWindow& window, db::DbState& db, std::int32_t id,
                      bool keepOutOfRecent, bool fillAgain) {
  jet::Recordset* rs = db.rsUnits.get();
  if (rs == nullptr) return;
  // Nothing is reported here: a first row that cannot be read still lets the search run.
  (void)rs->MoveFirst();
  if (rs->RecordCount() == 0 || rs->Eof()) return;
  const std::optional<std::int32_t> shownId = ParseUnitId(window.Shown().tag);
  if (!fillAgain && shownId == id) return;
  host.SetMousePointer(11);
  host.SetMainEnabled(false);
  if (rs->FindFirst(IdCriteria(id)).ok() && !rs->NoMatch()) {
    if (!keepOutOfRecent) host.AddRecentUnit(id, true);
    ShownUnit& shown = window.Shown();
    // Read once: the fills yield to the event loop, which may move rsUnits.
    shown.row = ReadUnitRow(*rs);
    shown.id = id;
    window.SetzvButton1Caption(Column(shown.row, "Datamaskinnavn").ToText());
    FillUnitData(window, host);
    window.zvButton2_Click(kPaneHardware);
    FillSoftwareList(window.lvwUnitSW(), shown.row, db.DatabaseFolder);
    window.AutoSizeSoftwareColumns();
    FillUserInfo(window.lvwUserInfo(), shown.row, host.ShowOnlyUnitsWithData());
    window.Show();
    shown.tag = std::to_string(id);
  }
  host.SetMainEnabled(true);
  host.SetMousePointer(0);
}

}  // namespace unitviews
