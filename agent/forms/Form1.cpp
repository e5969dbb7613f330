#include "agent/forms/Form1.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

#include "agent/core/Form1.h"
#include "agent/forms/Centre.h"
#include "agent/forms/PictureBox.h"
#include "agent/state/AgentState.h"

namespace agentforms {

namespace {

// The window's picture: a band in the bar's blue with the product's name, which fits the part
// of the box that the window shows (the box reaches past the window's right edge).
void DrawPicture(PictureBox* box) {
  box->SetBackColor(kForm1BarBack);
  QImage& image = box->Surface()->BackImage();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRect(0, image.height() - 6, image.width(), 6), QColor(0xA0, 0xBF, 0xF5));
  const int shown = box->parentWidget() ? box->parentWidget()->width() - box->x() : box->width();
  const QRect room(0, 0, std::min(image.width(), shown) - kBannerMargin, image.height() - 8);
  const QString name = QString::fromLatin1(kBannerText);
  QFont font("Arial");
  font.setBold(true);
  int size = 20;
  do {
    font.setPixelSize(size);
  } while (QFontMetrics(font).horizontalAdvance(name) > room.width() && --size > 8);
  p.setFont(font);
  p.setPen(QColor(0x20, 0x40, 0x80));
  p.drawText(room, Qt::AlignRight | Qt::AlignVCenter, name);
}

}  // namespace

void Form1::DrawBackground() {
  QResizeEvent sized(size(), QSize());
  QCoreApplication::sendEvent(this, &sized);  // the background image takes the fixed size now
  QImage& image = BackgroundImage();
  QPainter p(&image);
  QLinearGradient shade(0, 0, 0, image.height());
  shade.setColorAt(0, Qt::white);
  shade.setColorAt(1, QColor(0xDC, 0xE6, 0xF8));
  p.fillRect(image.rect(), shade);
}

Form1Layout Form1Geometry() {
  return {{0, 0, 5490, 2745},
          {3000, 2040, 2535, 735},
          {2280, 1680, 3105, 255},
          {2280, 1440, 3135, 255}};
}

Form1::Form1(agent::AgentState& state)
    : ctlhost::Form("Form1"),
      state_(state),
      picture1_(new PictureBox(this)),
      picture2_(new PictureBox(this)),
      label2_(new QLabel(this)) {
  const Form1Layout layout = Form1Geometry();
  setWindowTitle(QStringLiteral("Lumitax"));
  setFixedSize(layout.client.width / 15, layout.client.height / 15);
  DrawBackground();
  ctlhost::SetTwipsGeometry(picture2_, layout.picture2);
  ctlhost::SetTwipsGeometry(picture1_, layout.picture1);
  ctlhost::SetTwipsGeometry(label2_, layout.label2);
  DrawPicture(picture2_);
  label2_->setTextFormat(Qt::PlainText);
  label2_->setFont(QFont("Arial", 8));

  agent::LoadForm1(state_);
  // The bar's one picture box and the maximum 19 cannot be refused, nor overflow its blocks.
  if (state_.Form1.ProgressMax > 0) {
    (void)bar_.SetCanvas(picture1_);
    (void)bar_.SetMax(state_.Form1.ProgressMax);
  }
  CentreOnScreen(this);
  (void)bar_.SetForeColor(kForm1BarFore);
  (void)bar_.SetBackColor(kForm1BarBack);
  state_.Form1.Changed = [this] { Sync(); };
  Sync();
}

Form1::~Form1() {
  state_.Form1.Changed = nullptr;
}

void Form1::Sync() {
  if (state_.Form1.Hidden && isVisible()) hide();
  label2_->setText(QString::fromStdString(state_.Form1.Label2));
  if (bar_.Canvas() != nullptr && bar_.Value() != state_.Form1.ProgressValue) {
    (void)bar_.SetValue(state_.Form1.ProgressValue);  // a value is clamped, never refused
  }
}

}  // namespace agentforms
