/*
 * Builds the about window from its form definition, fills in the version line and the product
 * address, and makes a plain label behave as a link. The constructor gives the label its link look
 * and an event filter; a left-button release on it then runs Label5_Click, which passes the
 * address to OpenWebAddress for checking and opening.
 */
#include "manager/forms/frmAbout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>

#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmSplash.h"
#include "manager/shell/mURLDetect.h"
#include "manager/shell/m_Localize.h"

#ifndef LT_PRODUCT_URL
#define LT_PRODUCT_URL "https://www.zenvolta.example/"
#endif

namespace manager {

std::string ProductWebAddress() {
  return LT_PRODUCT_URL;
}

bool OpenWebAddress(const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty())
    return false;
  return OpenLink(url.toString());
}

frmAbout::frmAbout(QWidget* parent) : ctlhost::Form("frmAbout", parent) {
  forms::LoadForm(*this);
  Version = forms::ControlAs<QLabel>(*this, "Version");
  Label5 = forms::ControlAs<QLabel>(*this, "Label5");
  Command1 = forms::ControlAs<QPushButton>(*this, "Command1");
  LocalizeForm(*this, UIFontName());
  setWindowTitle(
      QString::fromStdString(strings::LoadResString(strings::kManager, 1425)).remove('&'));
  // Centred by sizes: a screen 1920 pixels wide and a window of 400 give x = 960 - 200 = 760.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    move(s.width() / 2 - width() / 2, s.height() / 2 - height() / 2);
  }
  Version->setText(QString::fromStdString(SplashVersionLine()));
  Label5->setText(QString::fromStdString(ProductWebAddress()));
  QPalette p = Label5->palette();
  p.setColor(QPalette::WindowText, QColor(0, 0, 255));
  Label5->setPalette(p);
  QFont f = Label5->font();
  f.setUnderline(true);
  Label5->setFont(f);
  Label5->setCursor(Qt::PointingHandCursor);
  Label5->installEventFilter(this);
  QObject::connect(Command1, &QPushButton::clicked, this, [this] { Unload(); });
}

void frmAbout::Label5_Click() {
  OpenWebAddress(ProductWebAddress());  // failures ignored
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
  // The type is tested before the cast, because only a mouse event may be read as a QMouseEvent.
  if (watched == Label5 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    Label5_Click();
  return ctlhost::Form::eventFilter(watched, event);
}

}  // namespace manager
