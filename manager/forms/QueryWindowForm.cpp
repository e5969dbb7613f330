/*
 * Carries out the operations common to the query windows on controls looked up by name. A derived
 * window must call FindControls once its form is loaded, since most methods use the control
 * pointers untested, and must supply the keyed lists for results and conditions before those are
 * cleared. Hiding the criteria, resizing and loading all lead to the same layout routine, which
 * works in twips and chooses its arrangement by the hidden flag. Mouse releases on the result list
 * and the check box label come in through the event filter.
 */
#include "manager/forms/QueryWindowForm.h"

#include <QEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include "manager/forms/FormLoader.h"
#include "manager/forms/frmSoftTotal.h"
#include "manager/reports/UnitQueryRun.h"
#include "manager/shell/m_ListView.h"
#include "uicontrols/zvButton.h"

namespace manager {

using swwin::HeightTwips;
using swwin::PlaceTwips;
using swwin::TopTwips;
using swwin::WidthTwips;

// The casts leave a button pointer null when the named control is of another type; zvButton1 and
// the zvBmnu buttons are tested for that before use. The text boxes, Check1 and the result list
// are not, so the form must contain them.
void QueryWindowForm::FindControls() {
  zvButton1 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton1"));
  zvButton2 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton2"));
  zvBmnu[0] = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvBmnu(0)"));
  zvBmnu[2] = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvBmnu(2)"));
  // The export button of the hidden criteria is a picture alone: without one it cannot be seen.
  if (zvBmnu[0]) zvBmnu[0]->SetPicture(forms::ControlPicture("disk"));
  ListView1 = forms::ControlAs<QTreeWidget>(*this, "ListView1");
  ListView2 = forms::ControlAs<QTreeWidget>(*this, "ListView2");
  ListView3 = forms::ControlAs<QTreeWidget>(*this, "ListView3");
  ListView4 = forms::ControlAs<QTreeWidget>(*this, "ListView4");
  for (int i = 0; i < 2; ++i)
    Combo[i] = forms::ControlAs<QComboBox>(*this, "Combo(" + std::to_string(i) + ")");
  for (int i = 0; i < 3; ++i)
    txtValue[i] = forms::ControlAs<QLineEdit>(*this, "txtValue(" + std::to_string(i) + ")");
  Combo1 = forms::ControlAs<QComboBox>(*this, "Combo1");
  Combo2 = forms::ControlAs<QComboBox>(*this, "Combo2");
  Combo3 = forms::ControlAs<QComboBox>(*this, "Combo3");
  Combo4 = forms::ControlAs<QComboBox>(*this, "Combo4");
  Combo5 = forms::ControlAs<QComboBox>(*this, "Combo5");
  Check1 = forms::ControlAs<QCheckBox>(*this, "Check1");
  Label4 = forms::Control(*this, "Label4");
  Command1 = forms::ControlAs<QPushButton>(*this, "Command1");
  Command2 = forms::ControlAs<QPushButton>(*this, "Command2");
  Command3 = forms::ControlAs<QPushButton>(*this, "Command3");
  Command4 = forms::ControlAs<QPushButton>(*this, "Command4");
  Command5 = forms::ControlAs<QPushButton>(*this, "Command5");
}

// Names are matched exactly: "Combo(1)" is an element of the Combo array, while "Combo1" is a
// separate control. An unknown name gives null.
QComboBox* QueryWindowForm::ComboNamed(const std::string& name) const {
  if (name == "Combo(0)") return Combo[0];
  if (name == "Combo(1)") return Combo[1];
  if (name == "Combo1") return Combo1;
  if (name == "Combo2") return Combo2;
  if (name == "Combo3") return Combo3;
  if (name == "Combo4") return Combo4;
  if (name == "Combo5") return Combo5;
  return nullptr;
}

// Numbers outside 1 to 4 give null, which the callers here treat as nothing to do or a count of 0.
QTreeWidget* QueryWindowForm::List(int listView) const {
  switch (listView) {
    case 1:
      return ListView1;
    case 2:
      return ListView2;
    case 3:
      return ListView3;
    case 4:
      return ListView4;
    default:
      return nullptr;
  }
}

// Compares the key stored on column 0 of the top-level rows. With rows keyed a, b, a, the key a
// checks the first and third rows, or just the first when checkFirstOnly_ is set. A key without a
// match changes nothing.
void QueryWindowForm::CheckItem(int listView, const std::string& key) {
  QTreeWidget* list = List(listView);
  if (list == nullptr) return;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->data(0, ui::kKeyRole).toString().toStdString() == key) {
      list->topLevelItem(i)->setCheckState(0, Qt::Checked);
      if (checkFirstOnly_) return;
    }
}

void QueryWindowForm::UncheckAll(int listView) {
  if (QTreeWidget* list = List(listView))
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      list->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

void QueryWindowForm::ClearList(int listView) {
  // Lists 3 and 4 are cleared through their keyed wrappers, which must exist by then. List 3 also
  // gives up its columns, which clearing the rows of a tree widget does not remove.
  if (listView == 3) {
    results_->Clear();
    ListView3->setColumnCount(0);
  } else if (listView == 4) {
    conditions_->Clear();
  } else if (QTreeWidget* list = List(listView)) {
    list->clear();
  }
}

int QueryWindowForm::ItemCount(int listView) const {
  const QTreeWidget* list = List(listView);
  return list ? list->topLevelItemCount() : 0;
}

void QueryWindowForm::SetValueText(int index, const std::string& text) {
  if (index >= 0 && index < 3) txtValue[index]->setText(QString::fromStdString(text));
}

// 1 is checked and 2 is grey; 0 and any other number leave the box empty.
void QueryWindowForm::SetCheck1(int value) {
  Check1->setCheckState(value == 1   ? Qt::Checked
                        : value == 2 ? Qt::PartiallyChecked
                                     : Qt::Unchecked);
}

void QueryWindowForm::ToggleCheck1() {
  // A grey box turns checked like an empty one.
  SetCheck1(Check1->checkState() == Qt::Checked ? 0 : 1);
}

void QueryWindowForm::SetTitle(const std::string& caption) {
  if (zvButton1) zvButton1->SetCaption(caption);
}

std::string QueryWindowForm::Title() const {
  return zvButton1 ? zvButton1->Caption() : std::string();
}

void QueryWindowForm::LockDrawing(bool lock) {
  // This is a flag and not a counter: one unlock ends the lock however many times it was set.
  setUpdatesEnabled(!lock);
}

// The menu button is 90 twips wider while the criteria are hidden. The width changes only when the
// state does, so repeated calls do not add up: from 1200, hiding gives 1290, hiding again keeps
// 1290 and showing returns to 1200.
void QueryWindowForm::HideProperties(bool hide) {
  zv::zvButton* menu = zvBmnu[2];
  if (menu == nullptr) return;
  int w = WidthTwips(menu);
  if (!hide && propertiesHidden_) w -= 90;
  if (hide && !propertiesHidden_) w += 90;
  propertiesHidden_ = hide;
  ListView1->setVisible(!hide);
  ListView2->setVisible(!hide);
  if (zvButton2) zvButton2->setVisible(!hide);
  if (zvBmnu[0]) zvBmnu[0]->setVisible(hide);
  menu->SetMenuSeperator(hide);
  menu->SetCaption(swwin::Res(hide ? 1701 : 1702));
  PlaceTwips(menu, swwin::LeftTwips(menu), TopTwips(menu), w, HeightTwips(menu));
  // Must come last: Layout reads propertiesHidden_ to choose the arrangement and aligns the menu
  // button to the right by the width just set.
  Layout();
}

// Works from the outside in, as the lists are sized from zvButton1. Leaving rounding aside, a form
// of 10000 by 8000 twips gives zvButton1 9800 by 7900. With the criteria hidden, the result list
// takes 9780 by 7500 at top 397.
void QueryWindowForm::Layout() {
  if (!zvButton1) return;
  PlaceTwips(zvButton1, 0, 50, WidthTwips(this) - 200, HeightTwips(this) - 100);
  const int bw = WidthTwips(zvButton1), bh = HeightTwips(zvButton1);
  if (zv::zvButton* menu = zvBmnu[2]) {
    // The menu button is placed before the disk button, whose position is taken from the menu's
    // new left edge.
    PlaceTwips(menu, bw - WidthTwips(menu) - 30, TopTwips(menu), WidthTwips(menu),
               HeightTwips(menu));
    if (zv::zvButton* disk = zvBmnu[0])
      PlaceTwips(disk, swwin::LeftTwips(menu) - WidthTwips(disk), TopTwips(disk), WidthTwips(disk),
                 HeightTwips(disk));
  }
  if (propertiesHidden_) {
    PlaceTwips(ListView3, 10, 397, bw - 20, bh - 400);
    return;
  }
  const int paneW = WidthTwips(zvButton2), paneH = HeightTwips(zvButton2);
  PlaceTwips(ListView1, 10, 397, paneW, static_cast<int>(bh / 4.5));
  // Read back from the widget, so the neighbours line up with the size it really has. With bh 7900
  // the first list is 1755 high; with a paneH of 2000 the second is 3755 high and ends at 4152,
  // leaving 3748 for the results.
  const int lv1W = WidthTwips(ListView1), lv1H = HeightTwips(ListView1);
  PlaceTwips(zvButton2, 20, lv1H + 400, paneW, paneH);
  PlaceTwips(ListView2, paneW + 50, 397, bw - lv1W - 50, paneH + lv1H);
  const int bottom = TopTwips(ListView2) + HeightTwips(ListView2);
  PlaceTwips(ListView3, 10, bottom, bw - 20, bh - bottom);
}

void QueryWindowForm::SortResults() {
  // Without a list view of that name the sort is skipped, but the title still gets the row count.
  if (ReportList* list = forms::ListViewOf(*this, "ListView3")) {
    list->SetOrder(SortOrder::kDescending);
    SortListView(*list, 0, "");
  }
  SetTitle(
      reports::TitleWithCount(Title(), static_cast<std::size_t>(ListView3->topLevelItemCount())));
}

void QueryWindowForm::ResultMouseUp(Qt::MouseButton button) {
  if (button != Qt::RightButton || ListView3->topLevelItemCount() == 0) return;
  // Without a selected row there is no unit for the menu to act on.
  const std::string key = swwin::SelectedKey(ListView3);
  if (!key.empty() && showUnitMenu_) showUnitMenu_(key);
}

void QueryWindowForm::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  // A resize can arrive before FindControls has run; Layout then returns at once because zvButton1
  // is still null.
  Layout();
}

// Works only for objects this filter has been installed on. An item view receives its mouse events
// on the viewport, hence the comparison with that and not with ListView3. The events are only
// observed here; the base class decides whether they go further.
bool QueryWindowForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == ListView3->viewport())
      ResultMouseUp(static_cast<QMouseEvent*>(event)->button());
    else if (Label4 != nullptr && watched == Label4) {
      // A click: the left button, let go over the label.
      const auto* me = static_cast<QMouseEvent*>(event);
      // Qt sends the release to the widget that was pressed even when the pointer has left it, so
      // the position is checked. A Label4 that is not a widget has no rectangle and skips this
      // check.
      const auto* label = qobject_cast<const QWidget*>(Label4);
      if (me->button() == Qt::LeftButton &&
          (label == nullptr || label->rect().contains(me->position().toPoint())))
        ToggleCheck1();
    }
  }
  return ctlhost::Form::eventFilter(watched, event);
}

}  // namespace manager
