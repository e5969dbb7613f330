/*
 * Loads the user colours of the first selected menu control into boxes, lets clicks change them,
 * and writes them back on apply. OnSelectionChanged fills colours_ from the control, BoxClicked
 * alters only that copy and flags the page as changed, and OnApplyChanges stores the copy through
 * SetUserProperty. One box number indexes the fact table, the frames, the labels and colours_, so
 * all four must keep the same order. Mouse events on the frames and labels reach the page through
 * its event filter.
 */
#include "hookmenu/pagColors.h"

#include <QColorDialog>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

#include "platform/ctlhost/DrawnControl.h"
#include "platform/gdi/System.h"

namespace zv {

namespace {

struct BoxFacts {
  const char* caption;
  const char* property;
};
// The position is the box number. The constructor treats 3 and 12 specially, BoxClicked treats 1
// specially, and kFollowingBox is 2, so a row moved here needs those numbers changed too.
constexpr BoxFacts kFacts[pagColors::kBoxes] = {
    {"Selected Menu Border Colour", "UserSelectedMenuBorderColour"},
    {"Top Menu Back Colour", "UserTopMenuBackColour"},
    {"Top Menu Selected Colour", nullptr},
    {"Expanded Top Menu Selected Back Colour", "UserTopMenuSelectedColour"},
    {"Top Menu Hot Colour", "UserTopMenuHotColour"},
    {"Top Menu Hot Border", "UserTopMenuHotBorderColour"},
    {"Menu Border Colour", "UserMenuBorderColour"},
    {"SideBar Colour", "UserSideBarColour"},
    {"Check Box Colour", "UserCheckBackColour"},
    {"Check Box Border Colour", "UserCheckBorderColour"},
    {"First Gradient Colour", "UserGradientOne"},
    {"Second Gradient Colour", "UserGradientTwo"},
    {"Selected Item Fore Colour", "UserSelectedItemForeColour"},
    {"Selected Item BackColour", "UserSelectedMenuBackColour"},
};

// A resolved colour holds red in the low byte and blue in the third, so 0x0000FF gives pure red.
// System colours such as 0x80000005 are looked up first.
QColor ToQColor(std::uint32_t ole) {
  const gdi::ColorRef c = gdi::ResolveOleColor(ole);
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

const char* pagColors::PropertyOf(int box) {
  return box >= 0 && box < kBoxes ? kFacts[box].property : nullptr;
}

const char* pagColors::CaptionOf(int box) {
  return box >= 0 && box < kBoxes ? kFacts[box].caption : "";
}

pagColors::pagColors(QWidget* parent) : PropertyPage("Custom (Other)", parent) {
  ctlhost::SetTwipsGeometry(this, {0, 0, 7185, 5025});
  setFont(ctlhost::StdFont("MS Sans Serif", 8.25).ToQFont());
  setMouseTracking(true);
  for (int i = 0; i < kBoxes; ++i) {
    // Boxes 0 to 11 fill the left column and 12 and 13 the right one, 360 twips apart: box 11 sits
    // at 240 + 3960 = 4200, box 13 at 240 + 360 = 600.
    const bool right = i >= 12;
    const int y = right ? 240 + 360 * (i - 12) : 240 + 360 * i;
    auto* box = new QFrame(this);
    box->setFrameShape(QFrame::Box);
    box->setAutoFillBackground(true);
    box->setCursor(Qt::PointingHandCursor);
    ctlhost::SetTwipsGeometry(box, {right ? 4080 : 120, y, 375, 255});
    auto* label = new QLabel(kFacts[i].caption, this);
    label->setCursor(Qt::PointingHandCursor);
    label->setMouseTracking(true);
    ctlhost::SetTwipsGeometry(label, {right ? 4560 : 600, y + 30, i == 3 ? 3375 : 2775, 255});
    box->installEventFilter(this);
    label->installEventFilter(this);
    // Stored before SetBox runs, because SetBox reaches the frame through this array.
    picCustomColor[i] = box;
    lblCustomColor[i] = label;
    SetBox(i, 0x80000005);  // the window background until a control is loaded
  }
  picCustomColor[kFollowingBox]->setEnabled(false);
  lblCustomColor[kFollowingBox]->setEnabled(false);
  Line1 = new QFrame(this);
  Line1->setAutoFillBackground(true);
  Line1->setPalette(QPalette(QColor(0x80, 0x80, 0x80)));
  ctlhost::SetTwipsGeometry(Line1, {3840, 240, 30, 4200});
  Line2 = new QFrame(this);
  Line2->setAutoFillBackground(true);
  Line2->setPalette(QPalette(QColor(0xE0, 0xE0, 0xE0)));
  ctlhost::SetTwipsGeometry(Line2, {3870, 240, 15, 4200});
}

void pagColors::SetBox(int box, std::uint32_t colour) {
  colours_[box] = colour;
  QPalette p = picCustomColor[box]->palette();
  p.setColor(QPalette::Window, ToQColor(colour));
  picCustomColor[box]->setPalette(p);
}

void pagColors::OnSelectionChanged() {
  // A selection that is not a zvMenuControl gives null here, and the boxes then keep the colours
  // they had.
  auto first = std::dynamic_pointer_cast<zvMenuControl>(FirstSelected());
  // The same control again keeps the unsaved colours; reading it afresh would throw the user's
  // edits away.
  if (first && first == control_) {
    SetChanged(changed_);
    return;
  }
  changed_ = false;
  control_ = first;
  if (!control_) return;
  for (int i = 0; i < kBoxes; ++i) {
    // Box 2 has no property of its own, so it reads the one box 1 edits.
    const char* name = kFacts[i].property ? kFacts[i].property : "UserTopMenuBackColour";
    SetBox(i, static_cast<std::uint32_t>(control_->UserProperty(name).ToLong()));
  }
}

void pagColors::BoxClicked(int box) {
  if (box < 0 || box >= kBoxes || box == kFollowingBox) return;
  std::optional<std::uint32_t> chosen;
  if (chooseColour) {
    chosen = chooseColour(colours_[box]);
  } else {
    const QColor c = QColorDialog::getColor(ToQColor(colours_[box]), this);
    if (c.isValid())
      chosen = static_cast<std::uint32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
  }
  // The comparison is on raw values: picking white for a box that holds 0x80000005 counts as a
  // change even if the window background is white.
  if (!chosen || *chosen == colours_[box]) return;
  SetBox(box, *chosen);
  if (box == 1) SetBox(kFollowingBox, *chosen);
  changed_ = true;
  SetChanged(true);
}

void pagColors::PointerOverLabel(int box) {
  // Returns early while the pointer stays on one label, so the fonts and style sheets are not set
  // again for each move.
  if (box == marked_) return;
  for (int i = 0; i < kBoxes; ++i) {
    QFont f = lblCustomColor[i]->font();
    f.setUnderline(i == box);
    lblCustomColor[i]->setFont(f);
    lblCustomColor[i]->setStyleSheet(i == box ? "color: #0000FF" : "color: #000000");
  }
  marked_ = box;
}

void pagColors::PointerOverPage() {
  for (int i = 0; i < kBoxes; ++i) {
    QFont f = lblCustomColor[i]->font();
    f.setUnderline(false);
    lblCustomColor[i]->setFont(f);
    lblCustomColor[i]->setStyleSheet("color: #000000");
  }
  marked_ = 99;
}

bool pagColors::eventFilter(QObject* watched, QEvent* event) {
  for (int i = 0; i < kBoxes; ++i) {
    if (watched != picCustomColor[i] && watched != lblCustomColor[i]) continue;
    if (event->type() == QEvent::MouseButtonRelease) {
      BoxClicked(i);
      return true;
    }
    if (event->type() == QEvent::MouseMove && watched == lblCustomColor[i]) PointerOverLabel(i);
  }
  return PropertyPage::eventFilter(watched, event);
}

void pagColors::mouseMoveEvent(QMouseEvent*) {
  PointerOverPage();
}

void pagColors::OnApplyChanges() {
  // Box 2 is passed over, having no property. The cast keeps all 32 bits, so a system colour goes
  // out as a negative number: 0x80000005 becomes -2147483643.
  if (control_)
    for (int i = 0; i < kBoxes; ++i)
      if (kFacts[i].property)
        control_->SetUserProperty(kFacts[i].property,
                                  com::Value(static_cast<std::int32_t>(colours_[i])));
  // With the control let go, the next OnSelectionChanged sees it as new and reads its colours
  // again.
  control_.reset();
  SetChanged(false);
}

}  // namespace zv
