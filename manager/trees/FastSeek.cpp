/*
 * Turns Enter in a line edit into a prefix search of the units recordset and selects the unit
 * found. The event filter catches the key and calls FastSeek, which moves the shared rsUnits to
 * the match. Only the row's ID travels on to SelectUnitByDbID.
 */
#include "manager/trees/FastSeek.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/strings/StringTables.h"
#include "manager/shell/m_CueText.h"
#include "manager/trees/UnitTreeClicks.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace trees {

void FastSeek(UnitClickHost& host, const QLineEdit& box) {
  const std::string text = box.text().toStdString();
  if (text.empty() || manager::CueMarker(box) == -1) return;
  const db::RecordsetPtr rs = db::Db().rsUnits;
  if (rs == nullptr) return;
  // Where a search without a match leaves the recordset; the search reports its own error.
  (void)rs->MoveFirst();
  // The star goes inside the quoted literal: typed "PC1" becomes the pattern "PC1*", which finds
  // "PC10" as well.
  if (!rs->FindFirst("[Datamaskinnavn] Like " + jet::QuoteLiteral(text + "*")).ok()) return;
  if (rs->NoMatch()) return;
  const jet::Value id = db::FieldValue(rs, "ID");
  double n = 0;
  if (!id.ToDouble(&n)) return;
  SelectUnitByDbID(host, static_cast<long>(n));
}

// The box is also the QObject parent, so Qt deletes the filter with it and box_ stays valid.
FastSeekBox::FastSeekBox(UnitClickHost& host, QLineEdit& box)
    : QObject(&box), host_(host), box_(box) {
  manager::AttachCueText(box_);
  manager::ShowCueText(box_, strings::LoadResString("manager", 1430));
  box_.installEventFilter(this);
}

bool FastSeekBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &box_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      FastSeek(host_, box_);
      // True ends the event here; the box itself does not see Enter.
      return true;
    }
  }
  return false;
}

}  // namespace trees
