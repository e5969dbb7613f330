/*
 * Shows the search state held in AgentState in a Qt window and registers itself as the view that
 * Form5.cpp notifies. The constructor copies the folder and files already found, so the window may
 * be created in the middle of a search. Layout is reckoned in twips and turned into pixels only
 * when it is handed to Qt. The AgentState is held by reference and must outlive the window.
 */
#include "agent/collectors/Form5Window.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMoveEvent>
#include <QScreen>

#include "platform/gdi/System.h"

namespace agent {

namespace {

using gdi::kTwipsPerPixel;
// The window's size and the frame's margins, in twips.
constexpr int kWidth = 6000;
constexpr int kHeight = 4200;
constexpr int kMargin = 120;
constexpr int kLabelHeight = 285;

// To the nearest pixel.
int Px(int twips) {
  return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

}  // namespace

Form5Window::Form5Window(AgentState& state, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state) {
  setWindowTitle(kForm5Caption);
  setFixedSize(Px(kWidth), Px(kHeight));
  frame_ = new QGroupBox(this);
  frame_->setGeometry(Px(kMargin), Px(kMargin), Px(kWidth - 2 * kMargin),
                      Px(kHeight - 2 * kMargin));
  const int inner = kWidth - 4 * kMargin;
  label_ = new QLabel(frame_);
  label_->setGeometry(Px(kMargin), Px(kMargin), Px(inner), Px(kLabelHeight));
  list_ = new QListWidget(frame_);
  // The list starts at 525 twips and is 3315 high, so it ends at 3840, one margin above the bottom
  // of the 3960 twip frame.
  list_->setGeometry(Px(kMargin), Px(2 * kMargin + kLabelHeight), Px(inner),
                     Px(kHeight - 5 * kMargin - kLabelHeight));
  Place();
  label_->setText(QString::fromStdString(state_.Form5.Label1));
  for (const std::string& f : state_.Form5.lstFoundFiles) list_->addItem(QString::fromStdString(f));
  state_.SoftInfo.Window = this;
}

// The window's outer size decides its place; until the window manager has framed it, that is
// the client's.
void Form5Window::Place() {
  const QScreen* screen = this->screen();
  if (!screen) return;
  const QRect s = screen->geometry();
  const QSize outer = frameGeometry().size();
  const Form5Place p =
      Form5Placement(s.width() * kTwipsPerPixel, s.height() * kTwipsPerPixel,
                     outer.width() * kTwipsPerPixel, outer.height() * kTwipsPerPixel);
  // Stored before move(), which can bring on a moveEvent. That handler compares this size with the
  // current frame and would otherwise call Place again.
  placedFrame_ = outer;
  // The screen's origin is added because the placement is relative to the screen, and a second
  // monitor need not start at 0, 0.
  move(s.x() + Px(p.left), s.y() + Px(p.top));
}

void Form5Window::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Framed since the last placing: placed again by its outer size.
  if (isVisible() && frameGeometry().size() != placedFrame_) Place();
}

Form5Window::~Form5Window() {
  // Cleared only if this window is still the registered one, so that a newer window keeps its
  // place.
  if (state_.SoftInfo.Window == this) state_.SoftInfo.Window = nullptr;
}

void Form5Window::ShowWindow() {
  show();
}

void Form5Window::HideWindow() {
  hide();
}

void Form5Window::SetFolder(const std::string& folder) {
  label_->setText(QString::fromStdString(folder));
}

void Form5Window::AddFile(const std::string& path) {
  list_->addItem(QString::fromStdString(path));
}

void Form5Window::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps Qt from closing the widget itself; the request below hides it by way
  // of HideWindow.
  event->ignore();
  Form5CloseRequest(state_);
}

}  // namespace agent
