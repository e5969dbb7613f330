/*
 * Places a window in the middle of the primary screen and builds the common dialog font, whose
 * family comes from the platform's font mapping.
 */
#include "agent/forms/Centre.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/gdi/System.h"

namespace agentforms {

void CentreOnScreen(QWidget* window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  // The frame's size is used, so title bar and borders count where known.
  const QSize outer = window->frameGeometry().size();
  window->move(area.width() / 2 - outer.width() / 2, area.height() / 2 - outer.height() / 2);
}

QFont DialogFont() {
  QFont font(QString::fromStdString(gdi::FontFamilyFor("MS Sans Serif")));
  gdi::SetScreenPoints(font, 8.25);
  return font;
}

}  // namespace agentforms
