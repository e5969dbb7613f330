#pragma once
// The commands that change records: deleting units, changing their type, moving a unit into a
// group, deleting an empty group and a saved report.

namespace commands {

struct Call;

void DeleteRecord(Call& call);       // 1406
void ChangeUnitTypeCmd(Call& call);  // 1434, 1433, 1440, 1436, 1437, 1438, 1447, 1455-1457
void MoveToGroup(Call& call);        // 1463
void DeleteGroup(Call& call);        // 1450
void DeleteReport(Call& call);       // 1705

}  // namespace commands
