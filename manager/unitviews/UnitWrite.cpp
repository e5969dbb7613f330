#include "manager/unitviews/UnitWrite.h"

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace unitviews {
namespace {

constexpr int kChangedByOthers = 2310;

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  const std::size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

}  // namespace

WriteResult WriteUnitColumn(db::DbState& db, std::int32_t id, const ColumnWrite& write,
                            ui::Prompt& prompt, bool markEdited) {
  WriteResult r;
  jet::Recordset* rs = db.rsUnits.get();
  if (rs == nullptr || db.DB == nullptr) {
    r.status = jet::Status::Error(3420);
    return r;
  }
  jet::Transaction tx(*db.DB);
  if (!tx.Started().ok()) {
    r.status = tx.Started();
    return r;
  }
  r.status = rs->FindFirst(IdCriteria(id));
  if (!r.status.ok()) return r;
  if (rs->NoMatch()) {
    r.outcome = WriteOutcome::kNoUnit;
    return r;
  }
  // Edit reads the row as the file holds it now.
  r.status = rs->Edit();
  if (!r.status.ok()) return r;
  r.stored = ReadUnitRow(*rs);
  const jet::Value now = Column(r.stored, write.column);
  if (now != write.shown) {
    const std::string shownNow = write.describe ? write.describe(now) : now.ToText();
    std::string text = strings::LoadResString(strings::kManager, kChangedByOthers);
    text = Replace(Replace(text, "%1", write.caption), "%2", shownNow);
    if (prompt.MsgBox(text, ui::kVbYesNo | ui::kVbExclamation | ui::kVbDefaultButton2, "") !=
        ui::kVbYes) {
      (void)rs->CancelUpdate();  // the failed step's error is the one reported
      r.outcome = WriteOutcome::kDeclined;
      return r;
    }
  }
  r.status = rs->SetValue(write.column, write.wanted);
  const bool edited = markEdited && Column(r.stored, "DiscoveryStat").ToText() == "2";
  if (r.status.ok() && edited) r.status = rs->SetValue("DiscoveryStat", jet::Value("1"));
  if (r.status.ok()) r.status = rs->Update();
  if (r.status.ok()) r.status = tx.Commit();
  if (!r.status.ok()) {
    (void)rs->CancelUpdate();  // the failed step's error is the one reported
    return r;
  }
  r.outcome = WriteOutcome::kStored;
  r.stored[write.column] = write.wanted;
  if (edited) r.stored["DiscoveryStat"] = jet::Value("1");
  return r;
}

}  // namespace unitviews
