// Runs of the popup on Qt's offscreen platform: keys and clicks are sent as Qt events while the
// modal loop runs, and the back image is read at the cells the drawing fixes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>

#include "manager/colorpicker/PickerPopup.h"
#include "manager/colorpicker/cColorPicker.h"
#include "platform/gdi/System.h"
#include "platform/screen/Screen.h"

namespace {

using colorpicker::cColorPicker;
using colorpicker::LongArray;
namespace cp = colorpicker;

// Covers a run of the picker from opening to result: how it ends and what it remembers, movement
// between pages and cells, the colour dialog, drawing, dragging and screen capture. A test usually
// hands its steps to Run, which hooks them to onShown. ShowPicker blocks until the popup is gone,
// so the steps see live widgets, while checks after Run see the result, the error and the personal
// palette. Hooks for the work area, pointer and dialog replace what the desktop would supply, and
// CaptureRun adds a painted screen. System colours are written as an index with the top bit set.
constexpr std::int32_t Sys(int index) {
  return static_cast<std::int32_t>(0x80000000u | static_cast<std::uint32_t>(index));
}

// A ColorRef has red in its low byte and QRgb has blue there, so the channels must be taken apart
// before comparing with image pixels.
QRgb ToRgb(gdi::ColorRef c) {
  return qRgb(gdi::RValue(c), gdi::GValue(c), gdi::BValue(c));
}

// sendEvent delivers the key before it returns, so the next line can check its effect. The text
// matters for the list's search by letter, which the key code alone may not feed.
void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
         const QString& text = {}) {
  QKeyEvent e(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &e);
}

// Sends the press and release together, straight to the widget. The point may lie outside it,
// which is how a click elsewhere on the screen is imitated while the popup has the mouse.
void Click(QWidget* w, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
  const QPointF local(p);
  const QPointF global(w->mapToGlobal(p));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// Holds an owner window and a picker whose work area and pointer are fixed, so placement does not
// depend on the machine. The picker outlives each Run, so its initial colour, palettes and flags
// carry over to the next Run in the same test.
class PickerRun : public testing::Test {
 protected:
  void SetUp() override {
    owner.resize(300, 200);
    owner.show();
    picker.workArea = [] { return QRect(0, 0, 1024, 738); };
    picker.cursorPos = [] { return QPoint(100, 100); };
  }
  // Runs the picker; steps run once the popup is up, and the popup is cancelled if they leave
  // it open.
  std::int32_t Run(std::int32_t options, std::function<void(cp::PickerPopup*)> steps,
                   int startTab = 0) {
    picker.onShown = [this, steps] {
      if (!picker.hPopup) return;
      steps(picker.hPopup);
      // uiState 1 means the popup is already closing, so no Escape is sent after a finished pick.
      // Steps that leave the magnifier open must send one Escape themselves, since the first one
      // then ends capture and not the run.
      if (picker.hPopup && picker.uiState != 1) Key(picker.hPopup, Qt::Key_Escape);
    };
    // With -1, -1 as the position the popup opens at cursorPos. The start page counts when
    // KeepStartTab is among the options; otherwise the initial colour may choose another.
    return picker.ShowPicker(&owner, startTab, options, -1, -1);
  }
  // Cells are 18 pixels wide, so 9 is the middle. The number is that of a visible cell, not a
  // palette entry: scrolled down two rows, cell 3 shows entry 19. The point is in client
  // coordinates, so with DialogFrame the inset must be added.
  QPoint CellCentre(int cell) {
    const gdi::Rect r = picker.CellRect(cell, false);
    return QPoint(r.left + 9, r.top + 9);
  }

  QWidget owner;
  cColorPicker picker;
};

// After Escape the initial colour is returned, with system colour 5 turned into its RGB value.
// With CancelError set it comes back untouched as Sys(5), and the personal palette stays as it
// was.
TEST_F(PickerRun, EscapeCancels) {
  picker.SetInitialColor(Sys(5));
  int openTab = -1;
  std::int32_t r = Run(cp::KeepStartTab, [&](cp::PickerPopup* p) {
    openTab = picker.currentTab;
    Key(p, Qt::Key_Escape);
  });
  EXPECT_EQ(openTab, 0);
  EXPECT_EQ(picker.LastErr(), static_cast<std::int32_t>(0x80040000u + 1962));
  EXPECT_EQ(picker.LastErrDescription(), "User Aborted Function");
  EXPECT_EQ(r, static_cast<std::int32_t>(gdi::GetSysColor(gdi::kColorWindow)));
  EXPECT_EQ(picker.PersonalPalette().lower, -1);
  EXPECT_EQ(picker.hPopup, nullptr);

  picker.SetCancelError(true);
  picker.SetPersonalPalette({0, {0x010203}});
  r = Run(cp::KeepStartTab, [&](cp::PickerPopup* p) { Key(p, Qt::Key_Escape); });
  EXPECT_EQ(r, Sys(5));
  EXPECT_EQ(picker.PersonalPalette().values, std::vector<std::int32_t>{0x010203});
}

TEST_F(PickerRun, ClickOutsideLosesFocus) {
  picker.SetInitialColor(0x123457);
  // The popup opens at (100, 100), so this point is (80, 80) on the screen, outside it.
  const std::int32_t r = Run(0, [&](cp::PickerPopup* p) { Click(p, QPoint(-20, -20)); });
  EXPECT_EQ(picker.LastErrDescription(), "Function Lost Focus");
  EXPECT_EQ(r, 0x123457);
  // Returned as a pick of the initial colour, it is remembered as one.
  EXPECT_EQ(picker.PersonalPalette().values, std::vector<std::int32_t>{0x123457});
}

// The result of a cancelled run is treated like a pick and may be remembered, unless CancelError
// is set. The table fixes which endings add to the personal palette; a system colour is stored as
// such if KeepSystemColors left it unconverted.
TEST_F(PickerRun, WhatACancelOrAPickLeavesInThePersonalPalette) {
  struct Case {
    const char* what;
    std::int32_t initial;
    std::int32_t options;
    bool cancelError;
    bool pickInitialCell;  // else Escape
    std::vector<std::int32_t> remembered;
  };
  const std::int32_t grey = 0x123457;
  const Case cases[] = {
      {"Escape, a colour outside the palette", grey, cp::KeepStartTab, false, false, {grey}},
      {"Escape with CancelError", grey, cp::KeepStartTab, true, false, {}},
      {"Escape, a system colour given back as RGB", Sys(5), cp::KeepStartTab, false, false, {}},
      {"the initial cell kept as a system colour",
       Sys(5),
       cp::KeepStartTab | cp::KeepSystemColors,
       false,
       true,
       {Sys(5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new picker for each case keeps colours remembered in one case out of the next.
    cColorPicker run;
    run.workArea = picker.workArea;
    run.cursorPos = picker.cursorPos;
    run.SetInitialColor(c.initial);
    run.SetCancelError(c.cancelError);
    run.onShown = [&] {
      if (c.pickInitialCell) {
        Key(run.hPopup, Qt::Key_Return);  // the initial cell is framed when the page opens
      } else {
        Key(run.hPopup, Qt::Key_Escape);
      }
    };
    run.ShowPicker(&owner, 0, c.options, -1, -1);
    const LongArray mine = run.PersonalPalette();
    // An unset palette still reads as one zero value, so the lower bound is what shows that
    // nothing was remembered.
    if (c.remembered.empty()) {
      EXPECT_EQ(mine.lower, -1);
    } else {
      EXPECT_EQ(mine.lower, 0);
      EXPECT_EQ(mine.values, c.remembered);
    }
  }
}

TEST_F(PickerRun, PaletteClickPicksAndOnlyOnce) {
  const std::int32_t r = Run(cp::KeepStartTab, [&](cp::PickerPopup* p) {
    Click(p, CellCentre(17));
    // A second pick while the popup closes changes nothing.
    Click(p, CellCentre(18));
    // The second click and this direct call arrive after the first pick has been accepted. The
    // result must still be cell 17, in row 2 and column 1.
    picker.FinishPick(0, 0, -1);
  });
  EXPECT_EQ(picker.LastErr(), 0);
  EXPECT_EQ(r, static_cast<std::int32_t>(gdi::FromHex(0xFF0000)));
  // A palette colour is not remembered.
  EXPECT_EQ(picker.PersonalPalette().lower, -1);
}

TEST_F(PickerRun, TabCycling) {
  std::vector<int> tabs;
  // With the Web page hidden, Tab and Shift+Tab both step between 0 and 2, wrapping at either end.
  // Qt reports Shift+Tab as Key_Backtab.
  Run(cp::NoWebTab, [&](cp::PickerPopup* p) {
    tabs.push_back(picker.currentTab);
    Key(p, Qt::Key_Tab);
    tabs.push_back(picker.currentTab);
    Key(p, Qt::Key_Tab);
    tabs.push_back(picker.currentTab);
    Key(p, Qt::Key_Backtab, Qt::ShiftModifier);
    tabs.push_back(picker.currentTab);
    Key(p, Qt::Key_Backtab, Qt::ShiftModifier);
    tabs.push_back(picker.currentTab);
  });
  EXPECT_EQ(tabs, (std::vector<int>{0, 2, 0, 2, 0}));
}

TEST_F(PickerRun, AllTabsHiddenStillShowsThePalette) {
  picker.SetInitialColor(static_cast<std::int32_t>(0x8000000F));
  // The starting values differ from what is expected, so steps that never ran cannot pass. -2 is
  // used because -1 is a value currentTab can really take.
  int tab = -2;
  bool lists = true;
  Run(cp::NoPaletteTab | cp::NoWebTab | cp::NoSystemTab, [&](cp::PickerPopup* p) {
    tab = picker.currentTab;
    lists = picker.hWebList || picker.hSystemList;
    Key(p, Qt::Key_Tab);  // no other tab to go to
    EXPECT_EQ(picker.currentTab, 0);
  });
  EXPECT_EQ(tab, 0);
  EXPECT_FALSE(lists);
  EXPECT_EQ(picker.LastErrDescription(), "User Aborted Function");
}

TEST_F(PickerRun, PaletteKeys) {
  Run(cp::KeepStartTab, [&](cp::PickerPopup* p) {
    // Cell 63 shows the initial colour and is framed when the page opens. Right from there wraps
    // to 0, and Left from 0 goes to 55, the end of the visible rows. Down from the bottom row
    // reaches the eyedropper, cell 61, and Left from it returns to 55.
    EXPECT_EQ(picker.hotCell, 63);
    Key(p, Qt::Key_Right);
    EXPECT_EQ(picker.hotCell, 0);
    Key(p, Qt::Key_Left);
    EXPECT_EQ(picker.hotCell, 55);  // from index 0 to the end of the visible rows
    Key(p, Qt::Key_Down);
    EXPECT_EQ(picker.hotCell, 61);  // past the last row
    // The tip belongs to cell 61 and is emptied on leaving it. Its wording for the keyboard
    // differs from the one shown when the pointer gets there, which BackImage checks.
    EXPECT_EQ(picker.TipText(), "Press ENTER for å velge en farge fra Window's palette");
    Key(p, Qt::Key_Left);
    EXPECT_EQ(picker.hotCell, 55);
    EXPECT_EQ(picker.TipText(), "");
    Key(p, Qt::Key_Up);
    EXPECT_EQ(picker.hotCell, 47);
  });
}

TEST_F(PickerRun, EndAndDownOnALongPalette) {
  std::vector<std::int32_t> custom(56, 0x00FF00);
  picker.SetCustomPalette({0, custom});
  Run(cp::KeepStartTab, [&](cp::PickerPopup* p) {
    // 48 defaults and 56 custom colours make 104 entries, or 13 rows. With 7 rows visible the last
    // scroll position is 13 - 7 = 6, and there cell 55 shows entry 6 * 8 + 55 = 103, the last one.
    ASSERT_EQ(picker.paletteColors.size(), 104u);
    EXPECT_TRUE(picker.hScrollBar->isVisible());
    Key(p, Qt::Key_End);
    EXPECT_EQ(picker.GetPaletteScrollPos(), 6);
    EXPECT_EQ(picker.hotCell, 55);
    Key(p, Qt::Key_Down);
    EXPECT_EQ(picker.hotCell, 61);
    Key(p, Qt::Key_Home);
    EXPECT_EQ(picker.GetPaletteScrollPos(), 0);
    EXPECT_EQ(picker.hotCell, 0);
    // From cell 0 the first Page Down moves the frame to the bottom visible row in the same
    // column, 6 * 8 = 48, and does not scroll yet.
    Key(p, Qt::Key_PageDown);
    EXPECT_EQ(picker.hotCell, 48);
    // A wheel turn towards the user leaves the position alone.
    QWheelEvent down(QPointF(10, 80), QPointF(10, 80), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(p, &down);
    EXPECT_EQ(picker.GetPaletteScrollPos(), 0);
    // Nor over the scroll bar itself; a turn away from the user there goes one row up.
    picker.SetPaletteScrollPos(3);
    // Qt reports one wheel notch as 120, positive when turned away from the user. The event goes
    // to the scroll bar itself, since a QScrollBar has wheel handling of its own that the picker's
    // rule must override.
    auto onBar = [&](int delta) {
      const QPoint at(picker.hScrollBar->width() / 2, 40);
      QWheelEvent e(QPointF(at), QPointF(picker.hScrollBar->mapToGlobal(at)), QPoint(),
                    QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(picker.hScrollBar, &e);
    };
    onBar(-120);
    EXPECT_EQ(picker.GetPaletteScrollPos(), 3);
    onBar(120);
    EXPECT_EQ(picker.GetPaletteScrollPos(), 2);
  });
}

TEST_F(PickerRun, WebListKeysAndPick) {
  picker.SetInitialColor(0x123457);
  const std::int32_t r = Run(
      cp::KeepStartTab,
      [&](cp::PickerPopup* p) {
        ASSERT_EQ(picker.currentTab, 1);
        QListWidget* list = picker.hWebList;
        ASSERT_TRUE(list->isVisible());
        // 0x123457 matches no named colour, so no row is selected at first. Page Down from there
        // lands on the last row that fits the view, rows - 1.
        EXPECT_EQ(list->currentRow(), -1);
        const int rows = list->viewport()->height() / picker.itemHeight;
        Key(p, Qt::Key_PageDown);
        EXPECT_EQ(list->currentRow(), rows - 1);
        // A letter searches onward from the current row, so pressing it again moves to the next
        // name with that letter and does not stay on Lavender.
        Key(p, Qt::Key_L, Qt::NoModifier, "l");
        EXPECT_EQ(list->currentItem()->text().toStdString(), "Lavender");
        Key(p, Qt::Key_L, Qt::NoModifier, "l");
        EXPECT_EQ(list->currentItem()->text().toStdString(), "Lavender Blush");
        Key(p, Qt::Key_Return);
      },
      1);
  EXPECT_EQ(picker.LastErr(), 0);
  EXPECT_EQ(r, static_cast<std::int32_t>(gdi::FromHex(0xFFF0F5)));
  // This colour is not on the palette page, so the pick is remembered, unlike the one in
  // PaletteClickPicksAndOnlyOnce.
  EXPECT_EQ(picker.PersonalPalette().values, std::vector<std::int32_t>{r});
}

// The list's scroll bar counts in items, so its value is the first visible row. One notch must
// move it by exactly 1 and a delta of 240 by 2, whatever number of lines per notch Qt is set to
// use.
TEST_F(PickerRun, AWheelNotchMovesTheListOneItemWhereThePointerIsOnIt) {
  picker.SetInitialColor(0x123457);
  auto wheel = [](QWidget* to, QPoint local, int delta) {
    QWheelEvent e(QPointF(local), QPointF(to->mapToGlobal(local)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(to, &e);
  };
  Run(
      cp::KeepStartTab,
      [&](cp::PickerPopup* p) {
        ASSERT_EQ(picker.currentTab, 1);
        QScrollBar* bar = picker.hWebList->verticalScrollBar();
        ASSERT_EQ(bar->value(), 0);
        wheel(picker.hWebList->viewport(), QPoint(20, 20), -120);  // towards the user
        EXPECT_EQ(bar->value(), 1);
        wheel(picker.hWebList->viewport(), QPoint(20, 20), -240);
        EXPECT_EQ(bar->value(), 3);
        wheel(picker.hWebList->viewport(), QPoint(20, 20), 120);
        EXPECT_EQ(bar->value(), 2);
        // Over the list's own scroll bar the same.
        QScrollBar* own = picker.hWebList->verticalScrollBar();
        wheel(own, QPoint(own->width() / 2, 30), -120);
        EXPECT_EQ(bar->value(), 3);
        wheel(own, QPoint(own->width() / 2, 30), 120);
        EXPECT_EQ(bar->value(), 2);
        // Over the tab strip the list stays where it is.
        wheel(p, QPoint(picker.clientRect.right / 2, 6), -120);
        EXPECT_EQ(bar->value(), 2);
        EXPECT_EQ(picker.currentTab, 1);
      },
      1);
}

TEST_F(PickerRun, SystemStartAndPickNotRemembered) {
  picker.SetInitialColor(static_cast<std::int32_t>(0x8000000F));
  // A system colour as the initial one opens the System list with its name already selected, so
  // Enter alone picks it. The second run repeats this with KeepSystemColors and gets the index
  // form back, not RGB.
  const std::int32_t r = Run(0, [&](cp::PickerPopup* p) {
    ASSERT_EQ(picker.currentTab, 2);
    ASSERT_TRUE(picker.hSystemList->currentItem());
    EXPECT_EQ(picker.hSystemList->currentItem()->text().toStdString(), "Button Face");
    Key(p, Qt::Key_Return);
  });
  EXPECT_EQ(r, static_cast<std::int32_t>(gdi::GetSysColor(gdi::kColorBtnFace)));
  EXPECT_EQ(picker.PersonalPalette().lower, -1);
  const std::int32_t kept =
      Run(cp::KeepSystemColors, [&](cp::PickerPopup* p) { Key(p, Qt::Key_Return); });
  EXPECT_EQ(kept, static_cast<std::int32_t>(0x8000000F));
}

TEST_F(PickerRun, FallbackDialog) {
  // The hook stands in for the colour dialog: it may write a colour through the reference, and its
  // return value says whether the dialog was accepted.
  picker.dialogHook = [](std::int32_t&) { return false; };
  picker.SetPersonalPalette({0, {1, 2, 3}});
  // Without an owner window no popup opens and the dialog is used instead. If that is cancelled,
  // the result is -1.
  EXPECT_EQ(picker.ShowPicker(nullptr, 0, 0, -1, -1), -1);
  EXPECT_EQ(picker.LastErrDescription(), "Failed to Initialize");
  EXPECT_EQ(picker.PersonalPalette().values, (std::vector<std::int32_t>{1, 2, 3}));
  // The dialog's 16 custom slots take the personal colours first, then greys in steps of 15 by
  // slot number. Slot 3 gets 15 * 4 = 60 and slot 14 gets 15 * 15 = 225.
  ASSERT_EQ(picker.dialogCustomColors.size(), 16u);
  EXPECT_EQ(picker.dialogCustomColors[2], 3);
  EXPECT_EQ(picker.dialogCustomColors[3], static_cast<std::int32_t>(gdi::Rgb(60, 60, 60)));
  EXPECT_EQ(picker.dialogCustomColors[14], static_cast<std::int32_t>(gdi::Rgb(225, 225, 225)));

  // Accepted, the dialog's colour is the result and is remembered like any pick.
  picker.dialogHook = [](std::int32_t& c) {
    c = 0x336699;
    return true;
  };
  EXPECT_EQ(picker.ShowPicker(nullptr, 0, 0, -1, -1), 0x336699);
  // The error stays set even though a colour was returned, so a nonzero LastErr does not mean that
  // there is no result.
  EXPECT_EQ(picker.LastErrDescription(), "Failed to Initialize");
  EXPECT_EQ(picker.PersonalPalette().values, (std::vector<std::int32_t>{1, 2, 3, 0x336699}));
  // With CancelError the initial colour comes back, accepted or not, and nothing is kept.
  picker.SetCancelError(true);
  picker.SetInitialColor(Sys(8));
  // The hook still accepts 0x336699 here, yet CancelError makes the initial colour the result, and
  // the palette keeps its four entries.
  EXPECT_EQ(picker.ShowPicker(nullptr, 0, 0, -1, -1), Sys(8));
  EXPECT_EQ(picker.PersonalPalette().values.size(), 4u);
}

TEST_F(PickerRun, DialogFromThePalette) {
  picker.SetInitialColor(Sys(5));
  std::vector<std::int32_t> custom(56, 0);
  for (int i = 0; i < 56; ++i) custom[static_cast<size_t>(i)] = 0x010000 * i;
  picker.SetCustomPalette({0, custom});
  bool shownDuring = true;
  picker.dialogHook = [&](std::int32_t&) {
    // The popup has to be hidden while the dialog is open. After a cancelled dialog it must be
    // visible and enabled again, so that the run can go on.
    shownDuring = picker.hPopup->isVisible();
    return false;
  };
  Run(cp::KeepStartTab, [&](cp::PickerPopup* p) {
    // Enter on the eyedropper cell starts from the converted initial colour.
    Key(p, Qt::Key_Left);
    Key(p, Qt::Key_Left);
    ASSERT_EQ(picker.hotCell, 61);
    Key(p, Qt::Key_Return);
    EXPECT_EQ(picker.dialogStartColor,
              static_cast<std::int32_t>(gdi::GetSysColor(gdi::kColorWindow)));
    EXPECT_FALSE(shownDuring);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->isEnabled());
    // The custom palette is set but the personal one is not, and slot 0 holds the first grey. The
    // dialog's slots are therefore filled from the personal palette alone.
    EXPECT_EQ(picker.dialogCustomColors[0], static_cast<std::int32_t>(gdi::Rgb(15, 15, 15)));
    // A right click on a cell with the palette scrolled two rows starts 16 entries on.
    picker.SetPaletteScrollPos(2);
    Click(p, CellCentre(3), Qt::RightButton);
    EXPECT_EQ(picker.dialogStartColor, picker.paletteColors[16 + 3]);
    // uiState 0 is the idle state: the popup is open and takes input again.
    EXPECT_EQ(picker.uiState, 0);
  });
  EXPECT_EQ(picker.LastErr(), static_cast<std::int32_t>(0x80040000u + 1962));

  picker.dialogHook = [](std::int32_t& c) {
    c = 0x224466;
    return true;
  };
  const std::int32_t r =
      Run(cp::KeepStartTab, [&](cp::PickerPopup* p) { Click(p, CellCentre(62), Qt::RightButton); });
  // An accepted dialog ends the run with its colour, which is added at the end of the personal
  // palette.
  EXPECT_EQ(r, 0x224466);
  EXPECT_EQ(picker.PersonalPalette().values.back(), 0x224466);
}

TEST_F(PickerRun, TheRealDialogGetsTheCustomColoursAndItsCancelKeepsThePopup) {
  picker.SetInitialColor(0x0000FF);
  picker.SetPersonalPalette({0, {0x010203, 0x040506, 0x070809}});
  std::vector<QColor> customs;
  QColor start;
  Run(cp::KeepStartTab, [&](cp::PickerPopup* p) {
    // The timer has to be started before the click, because Click does not return until the dialog
    // closes. It fires inside the dialog's own event loop, reads the dialog and rejects it.
    QTimer::singleShot(50, [&] {
      auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      start = dialog->currentColor();
      for (int k = 0; k < 16; ++k) customs.push_back(QColorDialog::customColor(k));
      dialog->reject();
    });
    Click(p, CellCentre(63), Qt::RightButton);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->isEnabled());
    EXPECT_EQ(picker.uiState, 0);
  });
  EXPECT_EQ(start, QColor(255, 0, 0));
  ASSERT_EQ(customs.size(), 16u);
  // 0x010203 has red in the low byte, so it reaches Qt as red 3, green 2, blue 1. Slot 15 holds
  // the initial colour, not the next grey.
  EXPECT_EQ(customs[0], QColor(3, 2, 1));
  EXPECT_EQ(customs[2], QColor(9, 8, 7));
  EXPECT_EQ(customs[3], QColor(60, 60, 60));
  EXPECT_EQ(customs[14], QColor(225, 225, 225));
  EXPECT_EQ(customs[15], QColor(255, 0, 0));
  // Neither the cancelled dialog nor the Escape that ends the run adds an entry: the initial red
  // that Escape returns is already on the palette page.
  EXPECT_EQ(picker.PersonalPalette().values.size(), 3u);
}

TEST_F(PickerRun, LayoutAndPlacement) {
  picker.cursorPos = [] { return QPoint(1023, 300); };
  Run(0, [&](cp::PickerPopup* p) {
    // QRect::right() is the last pixel inside, so one is added to get the edge. The pointer at x =
    // 1023 leaves no room, and the popup is moved left until it ends at 1024.
    EXPECT_EQ(p->geometry().right() + 1, 1024);
    EXPECT_EQ(p->width(), picker.clientRect.right + 2);
    EXPECT_GE(picker.clientRect.right, 177);
    // The list area is a whole number of items and the grid sits below the hint line.
    const int H = picker.clientRect.bottom;
    EXPECT_EQ((H - (picker.itemHeight + 17)) % picker.itemHeight, 0);
    // The hint line and grid are centred as one block, itemHeight + 152 high, in the space below
    // the tabs. With itemHeight 16 and H = 225, that space is 225 - 26 = 199, the block is 168,
    // half of the remaining 31 is 15, and gridTop is 26 + 15 + 16 = 57.
    EXPECT_EQ(picker.gridTop, picker.itemHeight + 10 +
                                  ((H - (picker.itemHeight + 10)) - (picker.itemHeight + 152)) / 2 +
                                  picker.itemHeight);
    EXPECT_EQ(picker.gridLeft, (picker.clientRect.right - 144) / 2);
  });
}

TEST_F(PickerRun, BackImage) {
  picker.SetInitialColor(0x0000FF);
  QImage shot;
  Run(cp::KeepStartTab, [&](cp::PickerPopup* p) {
    // The copy is made before the pointer moves, so the pixel checks below see the frame on cell
    // 63 and not on 61.
    shot = p->image().copy();
    const gdi::Rect r = picker.CellRect(61, false);
    QMouseEvent move(QEvent::MouseMove, QPointF(r.left + 5, r.top + 5),
                     p->mapToGlobal(QPointF(r.left + 5, r.top + 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(p, &move);
    EXPECT_EQ(picker.hotCell, 61);
    EXPECT_EQ(picker.TipText(), "Klikk for å velge en farge fra skjermen");
  });
  ASSERT_FALSE(shot.isNull());
  // A second picker with no palettes set composes the same defaults and so gives the expected
  // colours.
  cColorPicker ref;
  ref.ComposePalette();
  for (int c = 0; c < 56; ++c) {
    const gdi::Rect r = picker.CellRect(c, false);
    const QRgb want = ToRgb(static_cast<gdi::ColorRef>(ref.paletteColors[static_cast<size_t>(c)]));
    // A swatch fills the inner 16 by 16 pixels of its 18-pixel cell. The outermost ring belongs to
    // the frame and is left out.
    for (int y = r.top + 1; y < r.top + 17; ++y) {
      for (int x = r.left + 1; x < r.left + 17; ++x) ASSERT_EQ(shot.pixel(x, y), want) << c;
    }
  }
  const gdi::Rect hot = picker.CellRect(63, false);
  EXPECT_EQ(shot.pixel(hot.left, hot.top), ToRgb(gdi::GetSysColor(gdi::kColorBtnHighlight)));
  EXPECT_EQ(shot.pixel(hot.left + 8, hot.top + 8), ToRgb(gdi::FromHex(0xFF0000)));
  // The eyedropper, read back as a map: # black, t teal, w near white, g grey, . the page.
  const char* map[16] = {
      "............###.", "...........#w###", "..........######", "........########",
      ".........######.", "........#w####..", ".......#wwg##...", "......#wwg#.#...",
      ".....#wwg#......", "....#wwt#.......", "...#wwt#........", "..#wwt#.........",
      "..#tt#ttt.......", "tt###ttttt......", ".tttttttt.......", "................",
  };
  // Cell 61 starts at 5 * 18 = 90 and 7 * 18 = 126 from the grid's corner, so the glyph begins one
  // pixel inside it.
  const int ox = picker.gridLeft + 91, oy = picker.gridTop + 127;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const char m = map[y][x];
      const QRgb want = m == '#'   ? qRgb(0, 0, 0)
                        : m == 't' ? qRgb(0, 191, 191)
                        : m == 'w' ? qRgb(255, 255, 253)
                        : m == 'g' ? qRgb(128, 128, 128)
                                   : ToRgb(gdi::GetSysColor(gdi::kColorBtnShadow));
      EXPECT_EQ(shot.pixel(ox + x, oy + y), want) << x << "," << y;
    }
  }
  // The picture is saved to be looked at; the test result does not depend on it.
  if (const char* dir = std::getenv("LT_BINARY_DIR")) {
    shot.save(QString::fromStdString(std::string(dir) + "/picker-palette.png"));
  }
}

TEST_F(PickerRun, TheTipStaysInsideTheScreensWorkArea) {
  // At the screen's left edge the tip, which ends under the eyedropper cell, would start left
  // of it; the run finds the work area itself.
  picker.workArea = nullptr;
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  picker.cursorPos = [work] { return work.topLeft() + QPoint(0, 100); };
  QRect tip;
  Run(cp::KeepStartTab, [&](cp::PickerPopup* p) {
    EXPECT_EQ(p->geometry().left(), work.left());
    Key(p, Qt::Key_Left);
    Key(p, Qt::Key_Left);
    ASSERT_EQ(picker.hotCell, 61);
    ASSERT_TRUE(picker.hTip);
    tip = picker.hTip->geometry();
  });
  EXPECT_EQ(tip.left(), work.left());
  // A wide tip shows that it was moved to stay on the screen, and not that it was short enough to
  // fit.
  EXPECT_GT(tip.width(), 200);
}

TEST_F(PickerRun, NoScreenPickDropsGlyphAndHint) {
  QImage shot;
  Run(cp::KeepStartTab | cp::NoScreenPick, [&](cp::PickerPopup* p) { shot = p->image().copy(); });
  const QRgb page = ToRgb(gdi::GetSysColor(gdi::kColorBtnShadow));
  const int ox = picker.gridLeft + 91, oy = picker.gridTop + 127;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) ASSERT_EQ(shot.pixel(ox + x, oy + y), page) << x << "," << y;
  }
  // The hint line sits between the tab strip and the grid. With NoScreenPick that whole band, as
  // wide as the grid, must be plain page colour.
  for (int y = picker.itemHeight + 10; y < picker.gridTop; ++y) {
    for (int x = picker.gridLeft; x < picker.gridLeft + 144; ++x) {
      ASSERT_EQ(shot.pixel(x, y), page) << x << "," << y;
    }
  }
}

TEST_F(PickerRun, DialogFrameIsRaisedAndShiftsTheClientArea) {
  QImage shot;
  QRect webList;
  const std::int32_t r = Run(cp::KeepStartTab | cp::DialogFrame, [&](cp::PickerPopup* p) {
    EXPECT_EQ(p->inset(), 3);
    EXPECT_EQ(p->width(), picker.clientRect.right + 6);
    EXPECT_EQ(p->height(), picker.clientRect.bottom + 6);
    // QImage's equality takes the pixel format into account, so the grab is converted before it is
    // compared with the back image.
    shot = p->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot, p->image());
    // The list's geometry is read while the popup is up, since the widget goes away with it.
    if (auto* list = p->findChild<QListWidget*>("WebList")) webList = list->geometry();
    // Client (right - 2, bottom - 2) of cell 17; read unshifted it would be cell 26.
    const gdi::Rect cell = picker.CellRect(17, false);
    // The client point lies in cell 17, column 1 and row 2. Adding the inset of 3 puts the widget
    // point one pixel past its right and bottom edges, in column 2 and row 3, so code that forgot
    // the inset would pick 3 * 8 + 2 = 26.
    Click(p, QPoint(cell.right - 2 + 3, cell.bottom - 2 + 3));
  });
  EXPECT_EQ(picker.LastErr(), 0);
  EXPECT_EQ(r, static_cast<std::int32_t>(gdi::FromHex(0xFF0000)));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(webList.topLeft(), QPoint(3 + 4, 3 + picker.itemHeight + 10));

  const int w = shot.width(), h = shot.height();
  const QRgb light = ToRgb(gdi::GetSysColor(gdi::kColor3DLight));
  const QRgb dark = ToRgb(gdi::GetSysColor(gdi::kColor3DDkShadow));
  const QRgb highlight = ToRgb(gdi::GetSysColor(gdi::kColorBtnHighlight));
  const QRgb shadow = ToRgb(gdi::GetSysColor(gdi::kColorBtnShadow));
  const QRgb face = ToRgb(gdi::GetSysColor(gdi::kColorBtnFace));
  // Three rings from the outside in: light and dark, highlight and shadow, then plain face. In the
  // first two rings the corners at top right and bottom left take the darker colour, so the right
  // and bottom edges must win where the sides meet.
  struct {
    int x, y;
    QRgb want;
  } const frame[] = {
      {0, 0, light},        {w / 2, 0, light},      {0, h / 2, light},      {0, h - 1, dark},
      {w - 1, 0, dark},     {w - 1, h - 1, dark},   {w / 2, h - 1, dark},   {w - 1, h / 2, dark},
      {1, 1, highlight},    {w / 2, 1, highlight},  {1, h / 2, highlight},  {w - 2, 1, shadow},
      {1, h - 2, shadow},   {w - 2, h - 2, shadow}, {w / 2, h - 2, shadow}, {w - 2, h / 2, shadow},
      {2, 2, face},         {w / 2, 2, face},       {2, h / 2, face},       {w - 3, h - 3, face},
      {w / 2, h - 3, face},
  };
  for (const auto& f : frame) EXPECT_EQ(shot.pixel(f.x, f.y), f.want) << f.x << "," << f.y;

  // The page is drawn three pixels in: the swatches and the hot frame moved with it.
  cColorPicker ref;
  ref.ComposePalette();
  for (int c = 0; c < 56; ++c) {
    const gdi::Rect cell = picker.CellRect(c, false);
    const QRgb want = ToRgb(static_cast<gdi::ColorRef>(ref.paletteColors[static_cast<size_t>(c)]));
    ASSERT_EQ(shot.pixel(cell.left + 1 + 3, cell.top + 1 + 3), want) << c;
    ASSERT_EQ(shot.pixel(cell.left + 16 + 3, cell.top + 16 + 3), want) << c;
  }
  const gdi::Rect hot = picker.CellRect(63, false);
  EXPECT_EQ(shot.pixel(hot.left + 3, hot.top + 3), highlight);
  // With the frame, the page's left edge is in shadow.
  EXPECT_EQ(shot.pixel(2 + 3, picker.itemHeight + 20 + 3), shadow);
  // The eyedropper's head is filled where the glyph is, not across the page.
  const int ox = picker.gridLeft + 91 + 3, oy = picker.gridTop + 127 + 3;
  // These points are read from the glyph map in BackImage: row 1 column 12 is w, row 7 column 12
  // is black and row 13 column 0 is teal, each shifted by the inset.
  EXPECT_EQ(shot.pixel(ox + 12, oy + 1), qRgb(255, 255, 253));
  EXPECT_EQ(shot.pixel(ox + 12, oy + 7), qRgb(0, 0, 0));
  EXPECT_EQ(shot.pixel(ox + 0, oy + 13), qRgb(0, 191, 191));
  EXPECT_EQ(shot.pixel(ox + 15, oy + 15), shadow);
  EXPECT_EQ(shot.pixel(8 + 3, picker.itemHeight + 20 + 3), shadow);
  if (const char* dir = std::getenv("LT_BINARY_DIR")) {
    shot.save(QString::fromStdString(std::string(dir) + "/picker-dialogframe.png"));
  }
}

// A move with the left button held. The local point is worked out anew on each call because the
// window itself moves during a drag.
void MoveHeld(QWidget* w, QPoint global) {
  const QPointF local = w->mapFromGlobal(QPointF(global));
  QMouseEvent move(QEvent::MouseMove, local, QPointF(global), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}

// Sends one half of a click, so moves can come between press and release. The held buttons must
// match: left on the press, none after the release.
void Press(QWidget* w, QPoint local, QEvent::Type type) {
  const QPointF global(w->mapToGlobal(local));
  QMouseEvent e(type, QPointF(local), global, Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST_F(PickerRun, DragByTheTabStrip) {
  for (bool noDrag : {false, true}) {
    SCOPED_TRACE(noDrag ? "NoDrag" : "drag");
    Run(cp::KeepStartTab | (noDrag ? cp::NoDrag : 0), [&](cp::PickerPopup* p) {
      const QPoint start = p->pos();
      const QPoint grip(picker.clientRect.right / 2, 6);  // the Web tab
      const QImage before = p->image().copy();
      Press(p, grip, QEvent::MouseButtonPress);
      // Three pixels switch to the tab under the pointer and start the drag but do not move the
      // window. That is why the larger move afterwards ends at exactly start + (30, 20), not three
      // pixels further.
      MoveHeld(p, p->mapToGlobal(grip) + QPoint(3, 0));
      if (noDrag) {
        EXPECT_EQ(p->pos(), start);
        EXPECT_EQ(picker.uiState, 0);
        return;
      }
      EXPECT_TRUE(picker.dragging);
      EXPECT_EQ(picker.currentTab, 1);  // the tab under the pointer became current
      const QImage onTab = p->image().copy();
      MoveHeld(p, p->mapToGlobal(grip) + QPoint(30, 20));
      // Moving: half transparent, the picture kept for the erase requests.
      EXPECT_EQ(picker.uiState, 4);
      EXPECT_NEAR(p->windowOpacity(), 128 / 255.0, 0.01);
      EXPECT_EQ(picker.cpBMP, onTab);
      EXPECT_EQ(p->pos(), start + QPoint(30, 20));
      // While the popup moves, an erase request is answered with 1, meaning handled, so the
      // background is not cleared under the kept picture.
      EXPECT_EQ(p->Route(cp::msg::kEraseBkgnd, 0, 0), 1);
      Press(p, grip, QEvent::MouseButtonRelease);
      EXPECT_FALSE(picker.dragging);
      EXPECT_EQ(picker.uiState, 0);
      EXPECT_DOUBLE_EQ(p->windowOpacity(), 1.0);
      EXPECT_TRUE(picker.cpBMP.isNull());
      // Dropping the popup restores the picture it had when the drag began, which shows the Web
      // page and so differs from the first image.
      EXPECT_EQ(p->image(), onTab);
      EXPECT_NE(p->image(), before);
    });
    EXPECT_EQ(picker.LastErrDescription(), "User Aborted Function");  // ended with Escape
  }
}

TEST_F(PickerRun, ReleasedWhileOpen) {
  // The picker is on the heap because the hook deletes it while ShowPicker is still running. The
  // call must nevertheless return, here with 0, as no initial colour was set.
  auto* inner = new cColorPicker;
  inner->workArea = picker.workArea;
  inner->onShown = [inner] { delete inner; };
  // The popup goes as if it had lost the activation: the initial colour comes back.
  EXPECT_EQ(inner->ShowPicker(&owner, 0, 0, -1, -1), 0);
}

// A screen of our own: green, with a 4 x 4 pattern of single pixels around (600, 400).
class CaptureRun : public PickerRun {
 protected:
  void SetUp() override {
    PickerRun::SetUp();
    fake = QImage(1024, 768, QImage::Format_RGB32);
    fake.fill(qRgb(0, 255, 0));
    // A checkerboard over 580 to 619 by 380 to 419: red where x + y is odd, blue where it is even.
    // An error of one pixel along either axis swaps the colours. The largest area magnified, 24
    // pixels from 588 to 611, fits inside it.
    for (int y = 380; y < 420; ++y) {
      for (int x = 580; x < 620; ++x)
        fake.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    }
    screen::SetTestScreen(&fake);
    picker.capturePos = [this] { return pointer; };
  }
  // The test screen is a plain pointer to this fixture's image, so it has to be cleared before the
  // image is destroyed.
  void TearDown() override { screen::SetTestScreen(nullptr); }
  void StartCapture(cp::PickerPopup* p) {
    const gdi::Rect r = picker.CellRect(61, false);
    Click(p, QPoint(r.left + 5, r.top + 5));
  }
  void Move(cp::PickerPopup* p, QPoint global) {
    // The position is stored before the event is sent, because the picker asks capturePos while it
    // handles the move.
    pointer = global;
    const QPointF local = p->mapFromGlobal(QPointF(global));
    QMouseEvent move(QEvent::MouseMove, local, QPointF(global), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(p, &move);
  }
  void ClickAt(cp::PickerPopup* p, QPoint global, Qt::MouseButton b = Qt::LeftButton) {
    pointer = global;
    Click(p, p->mapFromGlobal(global), b);
  }
  QImage fake;
  QPoint pointer{500, 500};
};

TEST_F(CaptureRun, PixelPickAndPreview) {
  const std::int32_t r = Run(cp::KeepStartTab, [&](cp::PickerPopup* p) {
    StartCapture(p);
    ASSERT_TRUE(picker.capturing);
    const std::int32_t before = picker.previewColor;
    // Over the popup the preview must keep its colour; otherwise the picker would be sampling its
    // own window.
    Move(p, p->geometry().center());  // over the popup: nothing is read
    EXPECT_EQ(picker.previewColor, before);
    Move(p, QPoint(500, 500));
    EXPECT_EQ(picker.previewColor, 0x00FF00);
    // The preview bar lies in row 7, left of the eyedropper, and must already show the new colour
    // when the move returns.
    const QRgb bar = p->image().pixel(picker.gridLeft + 50, picker.gridTop + 135);
    EXPECT_EQ(bar, qRgb(0, 255, 0));
    ClickAt(p, QPoint(500, 500));
  });
  EXPECT_EQ(picker.LastErr(), 0);
  EXPECT_EQ(r, 0x0000FF00);
  EXPECT_FALSE(picker.capturing);
  // Green is a palette colour already, so it is not remembered.
  EXPECT_EQ(picker.PersonalPalette().lower, -1);
}

TEST_F(CaptureRun, ClickOnThePopupEndsCaptureOnly) {
  Run(cp::KeepStartTab, [&](cp::PickerPopup* p) {
    StartCapture(p);
    // The point lies in swatch 0, yet no colour is picked: this click goes into leaving capture
    // mode, and the popup stays open until Run sends Escape.
    ClickAt(p, p->mapToGlobal(QPoint(picker.gridLeft + 3, picker.gridTop + 3)));
    EXPECT_FALSE(picker.capturing);
    EXPECT_EQ(picker.uiState, 0);
  });
  EXPECT_EQ(picker.LastErrDescription(), "User Aborted Function");
}

TEST_F(CaptureRun, Magnifier) {
  // The 98-pixel window is held inside the screen: 1024 - 98 = 926 and 768 - 98 = 670. Near the
  // top left corner it stops at 0, 0.
  EXPECT_EQ(cColorPicker::MagnifierRect({1023, 767}, {1024, 768}), QRect(926, 670, 98, 98));
  EXPECT_EQ(cColorPicker::MagnifierRect({10, 10}, {1024, 768}), QRect(0, 0, 98, 98));
  // Each pair is a requested factor and the screen pixels shown per side: 96 / 4 = 24 and 96 / 8 =
  // 12. A factor of 5 is raised to 6, giving 16.
  for (auto [factor, pixels] : {std::pair{4, 24}, std::pair{8, 12}, std::pair{5, 16}}) {
    picker.SetMagFactor(factor);
    // C++17 does not let a lambda capture a structured binding by name, so pixels is copied with
    // an initialiser.
    Run(cp::KeepStartTab, [&, pixels = pixels](cp::PickerPopup* p) {
      StartCapture(p);
      Move(p, QPoint(600, 400));
      ClickAt(p, QPoint(600, 400), Qt::RightButton);
      ASSERT_TRUE(picker.hMagnifier);
      EXPECT_EQ(picker.hMagnifier->size(), QSize(98, 98));
      const QImage& m = picker.magnifierImage;
      ASSERT_EQ(m.size(), QSize(96, 96));
      const int block = 96 / pixels;
      for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
          // The clicked pixel starts at the middle of the image. With 24 pixels a block is 4 wide,
          // so x = 48 gives 600 - 12 + 12 = 600, and x = 0 gives 588.
          const QPoint src(600 - pixels / 2 + x / block, 400 - pixels / 2 + y / block);
          ASSERT_EQ(m.pixel(x, y), fake.pixel(src)) << x << "," << y;
        }
      }
      // Outside the magnifier nothing is read.
      const std::int32_t kept = picker.previewColor;
      Move(p, QPoint(100, 700));
      EXPECT_EQ(picker.previewColor, kept);
      // Escape with the magnifier open ends capture only; a second one aborts.
      Key(p, Qt::Key_Escape);
      EXPECT_FALSE(picker.capturing);
      EXPECT_FALSE(picker.hMagnifier);
      EXPECT_TRUE(picker.hPopup && picker.uiState == 0);
      Key(p, Qt::Key_Escape);
    });
    EXPECT_EQ(picker.LastErrDescription(), "User Aborted Function");
  }
}

TEST_F(CaptureRun, ThePopupGoingMidCaptureClosesTheMagnifier) {
  // Counts visible top-level labels through Qt and not through the picker, which some of the cases
  // have already deleted.
  auto magnifiers = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QLabel*>(w) && w->isVisible()) ++n;
    return n;
  };
  // With the magnifier open: the popup destroyed, deleted, its owner deleted, the picker
  // released; the same while a middle press leaves the picker busy, and while it is already
  // closing (a close posted, the popup not gone yet).
  for (int way = 0; way < 12; ++way) {
    SCOPED_TRACE(way);
    // The owner and picker are on the heap because some cases delete them from inside the running
    // popup.
    auto* ownerWindow = new QWidget;
    ownerWindow->resize(300, 200);
    ownerWindow->show();
    auto* inner = new cColorPicker;
    bool released = false;
    inner->workArea = picker.workArea;
    inner->cursorPos = picker.cursorPos;
    inner->capturePos = [this] { return pointer; };
    inner->onShown = [&, inner, ownerWindow] {
      cp::PickerPopup* p = inner->hPopup;
      const gdi::Rect r = inner->CellRect(61, false);
      Click(p, QPoint(r.left + 5, r.top + 5));
      ASSERT_TRUE(inner->capturing);
      pointer = QPoint(600, 400);
      Click(p, p->mapFromGlobal(QPoint(600, 400)), Qt::RightButton);
      ASSERT_TRUE(inner->hMagnifier);
      EXPECT_EQ(magnifiers(), 1);
      // The busy or closing state is set by hand, so the teardown can be tested in it without the
      // events that normally lead there.
      if (way >= 4) inner->uiState = way >= 8 ? 1 : 3;
      switch (way % 4) {
        case 0:
          p->Destroy();
          break;
        case 1:
          delete p;
          break;
        case 2:
          delete ownerWindow;
          break;
        default:
          released = true;
          delete inner;
          break;
      }
    };
    // This call has to return in all twelve cases, even when the picker it was called on is gone
    // by then.
    inner->ShowPicker(ownerWindow, 0, cp::KeepStartTab, -1, -1);
    // Pending events are run first, so that windows whose closing was posted are gone before the
    // count.
    QApplication::processEvents();
    EXPECT_EQ(magnifiers(), 0);
    // Capture holds the mouse for the popup. If the grab were left behind, later clicks in the
    // application would go to the wrong widget.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    if (!released) {
      EXPECT_FALSE(inner->hMagnifier);
      EXPECT_FALSE(inner->capturing);
      delete inner;
    }
    if (way % 4 != 2) delete ownerWindow;
  }
}

TEST_F(CaptureRun, LongPaletteBarHiddenDuringCapture) {
  // 48 + 20 = 68 entries are padded to 72, or nine rows, so the scroll bar is needed.
  picker.SetCustomPalette({0, std::vector<std::int32_t>(20, 0x112233)});
  Run(cp::KeepStartTab, [&](cp::PickerPopup* p) {
    ASSERT_TRUE(picker.hScrollBar->isVisible());
    StartCapture(p);
    EXPECT_TRUE(picker.popupDisabled);
    EXPECT_FALSE(picker.hScrollBar->isVisible());
    // Tab during capture ends the capture, enables the popup and brings the scroll bar back. It
    // leaves currentTab at -1, which names no page, and TabOutOfCaptureThenTabAgain goes on from
    // there.
    Key(p, Qt::Key_Tab);
    EXPECT_FALSE(picker.capturing);
    EXPECT_FALSE(picker.popupDisabled);
    EXPECT_TRUE(picker.hScrollBar->isVisible());
    EXPECT_EQ(picker.currentTab, -1);
  });
}

TEST_F(CaptureRun, TabOutOfCaptureThenTabAgain) {
  // Forward from the -1 that leaving capture mode by Tab leaves: the Palette page; backward:
  // the System list.
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "Shift+Tab" : "Tab");
    Run(cp::KeepStartTab, [&](cp::PickerPopup* p) {
      StartCapture(p);
      Key(p, Qt::Key_Tab);
      ASSERT_FALSE(picker.capturing);
      ASSERT_EQ(picker.currentTab, -1);
      if (shift) {
        Key(p, Qt::Key_Backtab, Qt::ShiftModifier);
      } else {
        Key(p, Qt::Key_Tab);
      }
      // Going back from -1 has to be a case of its own: wrapping -1 - 1 over three tabs would give
      // 1, but the System list, 2, is wanted. The further Tab then wraps from 2 to 0, or goes on
      // from 0 to 1.
      EXPECT_EQ(picker.currentTab, shift ? 2 : 0);
      Key(p, Qt::Key_Tab);
      EXPECT_EQ(picker.currentTab, shift ? 0 : 1);
    });
  }
}

TEST_F(CaptureRun, WithoutAScreenThePreviewStays) {
  // SetUp has installed the painted screen, so it is removed again here. With no screen to read, a
  // move must leave the last preview colour as it is and not replace it with a default.
  screen::SetTestScreen(nullptr);
  Run(cp::KeepStartTab, [&](cp::PickerPopup* p) {
    StartCapture(p);
    const std::int32_t kept = picker.previewColor;
    Move(p, QPoint(500, 500));
    EXPECT_EQ(picker.previewColor, kept);
  });
}

}  // namespace
