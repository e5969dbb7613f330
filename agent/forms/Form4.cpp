/*
 * Builds a fixed-size modal About window from a twips layout and closes it on a press anywhere but
 * the link. The constructor puts the dialog's own event filter on the picture and the three
 * labels, so presses on them arrive in eventFilter, while presses on the bare background arrive in
 * mousePressEvent. A press on the link calls the stored opener; the other presses end in accept().
 */
#include "agent/forms/Form4.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QUrl>

#include "agent/core/TextReport.h"
#include "agent/forms/Centre.h"
#include "common/strings/StringTables.h"
#include "platform/gdi/System.h"

#ifndef LT_VERSION_PATCH
#define LT_VERSION_PATCH 0
#endif

namespace agentforms {

namespace {

QLabel* PlainLabel(QWidget* parent, const ctlhost::TwipsRect& rect) {
  auto* label = new QLabel(parent);
  // A QLabel otherwise guesses from the text whether it is rich text; plain text shows exactly as
  // given.
  label->setTextFormat(Qt::PlainText);
  ctlhost::SetTwipsGeometry(label, rect);
  return label;
}

}  // namespace

Form4Layout Form4Geometry() {
  return {{0, 0, 5550, 2640},
          {1800, 1560, 3615, 255},
          {1680, 1920, 3735, 255},
          {1680, 2160, 3735, 255}};
}

std::string VersionText(const std::string& versionWord, int major, int minor, int revision) {
  return versionWord + ": " + std::to_string(major) + "." + std::to_string(minor) +
         std::to_string(revision);
}

Form4::Form4(QWidget* owner, UrlOpener opener) : QDialog(owner), opener_(std::move(opener)) {
  // Calling an empty std::function throws, so the default goes in before a press can reach it.
  if (!opener_) opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  const Form4Layout layout = Form4Geometry();
  setFont(DialogFont());
  // Twips at 15 to the pixel: 5550 by 2640 gives 370 by 176 pixels.
  setFixedSize(layout.client.width / 15, layout.client.height / 15);
  setWindowTitle(QStringLiteral("Lumitax Agent"));
  setModal(true);
  // The About picture: the product's name on a light band.
  auto* picture = new QLabel(this);
  picture->setGeometry(0, 0, width(), 1440 / 15);
  picture->setStyleSheet(QStringLiteral("background: #A0BFF5; color: #204080;"));
  picture->setText(QStringLiteral("  Zenvolta Lumitax Agent"));
  QFont big("Arial");
  big.setPixelSize(24);
  big.setBold(true);
  picture->setFont(big);
  picture->installEventFilter(this);

  label2_ = PlainLabel(this, layout.label2);
  label2_->setText(QString::fromStdString(
      VersionText(strings::LoadResString(strings::kAgent, 306), agent::ProgramMajorVersion(),
                  agent::ProgramMinorVersion(), LT_VERSION_PATCH)));
  label3_ = PlainLabel(this, layout.label3);
  label3_->setText(QString::fromLatin1(kMakersNotice));
  label4_ = PlainLabel(this, layout.label4);
  label4_->setText(QString::fromLatin1(kMakersAddress));
  QFont link(QString::fromStdString(gdi::FontFamilyFor("MS Sans Serif")));
  gdi::SetScreenPoints(link, 8.25);
  link.setUnderline(true);
  label4_->setFont(link);
  QPalette palette = label4_->palette();
  palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xC0));
  label4_->setPalette(palette);
  label4_->setCursor(Qt::PointingHandCursor);
  for (QLabel* l : {label2_, label3_, label4_}) l->installEventFilter(this);
  CentreOnScreen(this);
}

bool Form4::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return QDialog::eventFilter(watched, event);
  if (watched == label4_) {
    opener_(QUrl(QString::fromLatin1(kMakersAddress)));  // a failure leaves the window open
  } else {
    accept();
  }
  // Returning true ends the press here. A QLabel would ignore it and Qt would hand it up to the
  // dialog, whose mousePressEvent would then close the window even for a press on the link.
  return true;
}

void Form4::mousePressEvent(QMouseEvent*) {
  accept();
}

}  // namespace agentforms
