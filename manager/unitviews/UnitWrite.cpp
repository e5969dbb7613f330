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

// Finds the unit and reads its row as the file holds it now, in edit mode; NoMatch() tells
// a missing unit.
jet::Status ReadFresh(jet::Recordset& rs, std::int32_t id, UnitRow* row) {
  jet::Status st = rs.FindFirst(IdCriteria(id));
  if (!st.ok() || rs.NoMatch()) return st;
  st = rs.Edit();
  if (st.ok()) *row = ReadUnitRow(rs);
  return st;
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
  // The stored value the user lets this write replace: what the control was filled from, or
  // what the question named.
  jet::Value agreed = write.shown;
  for (;;) {
    // Compared, and asked about, before the lock: the import server and discovery must not
    // wait on a question the user leaves open.
    r.status = ReadFresh(*rs, id, &r.stored);
    if (!r.status.ok() || rs->NoMatch()) {
      if (r.status.ok()) r.outcome = WriteOutcome::kNoUnit;
      return r;
    }
    (void)rs->CancelUpdate();  // only read
    const jet::Value before = Column(r.stored, write.column);
    if (before != agreed) {
      const std::string shownNow = write.describe ? write.describe(before) : before.ToText();
      std::string text = strings::LoadResString(strings::kManager, kChangedByOthers);
      text = Replace(Replace(text, "%1", write.caption), "%2", shownNow);
      if (prompt.MsgBox(text, ui::kVbYesNo | ui::kVbExclamation | ui::kVbDefaultButton2, "") !=
          ui::kVbYes) {
        r.outcome = WriteOutcome::kDeclined;
        return r;
      }
      agreed = before;
    }
    jet::Transaction tx(*db.DB);
    if (!tx.Started().ok()) {
      r.status = tx.Started();
      return r;
    }
    r.status = ReadFresh(*rs, id, &r.stored);
    if (!r.status.ok() || rs->NoMatch()) {
      if (r.status.ok()) r.outcome = WriteOutcome::kNoUnit;
      return r;
    }
    if (Column(r.stored, write.column) != agreed) {
      (void)rs->CancelUpdate();  // changed again while the question was open: ask anew
      continue;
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
}

}  // namespace unitviews
