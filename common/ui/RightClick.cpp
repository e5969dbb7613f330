/*
 * Turns off the context menu on a box and on the viewport where a scroll area takes its mouse
 * events.
 */
#include "common/ui/RightClick.h"

#include <QAbstractScrollArea>
#include <QWidget>

namespace ui {

void KeepRightClick(QWidget& box) {
  box.setContextMenuPolicy(Qt::PreventContextMenu);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(&box))
    area->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
}

}  // namespace ui
