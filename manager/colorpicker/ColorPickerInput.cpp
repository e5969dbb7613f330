// The popup's window procedure: tabs, palette keys and mouse, the two lists, and FinishPick,
// through which every pick and every cancel ends the run.

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>

#include <algorithm>

#include "manager/colorpicker/PickerPopup.h"
#include "manager/colorpicker/cColorPicker.h"

namespace colorpicker {

// Turns the popup's numbered window messages into actions. Clicks, keys and list commands all lead
// to FinishPick, which forms the result, sets uiState to 1 and posts the close; the destroy
// message that follows clears the window pointers and quits the modal loop. uiState decides what
// may end the run: 1 means closing, 2 that the dialog is open, and 5 that a drag has just begun. A
// currentTab of -1 is a passing value after Tab leaves capture mode. Without a popup nothing is
// handled, so messages arriving after destruction have no effect.
void cColorPicker::SubclassProcedure(bool before, bool& handled, long& returnValue, QWidget*,
                                     int message, long wParam, long lParam) {
  if (!hPopup) return;
  const int x = LoWord(static_cast<std::int32_t>(lParam));
  const int y = HiWord(static_cast<std::int32_t>(lParam));
  const bool overPopup = x >= 0 && y >= 0 && x < hPopup->width() && y < hPopup->height();
  switch (message) {
    case msg::kActivate:
      // A low word of zero is deactivation and cancels the run, but FinishPick ignores it in
      // states 1 to 3, so opening the colour dialog does not end the pick. Reactivation returns to
      // 0 except from 1, because a close under way must stay one.
      if (LoWord(static_cast<std::int32_t>(wParam)) == 0) {
        FinishPick(0, 0, -2);
      } else if (uiState != 1) {
        uiState = 0;
      }
      break;
    case msg::kDestroy:
      if (before) break;
      hPopup->before.clear();
      hPopup->after.clear();
      // Destroyed without a pick: state 2 or 3 would make FinishPick return early, so the state is
      // reset first and the run still gets its lost-focus result.
      if (uiState != 1) {
        uiState = 0;
        FinishPick(0, 0, -2);
      }
      // Going while already closing: the pointer and the magnifier go with the popup.
      if (capturing) SetCaptureMode(false, true);
      ShowTip(false, false);
      hPopup = nullptr;
      hWebList = hSystemList = nullptr;
      hScrollBar = nullptr;
      if (loop) loop->quit();
      break;
    case msg::kMoving:
      if (uiState == 5) SetMoveTranslucency(false, false);
      break;
    case msg::kEraseBkgnd:
      if (uiState == 4) {
        SetMoveTranslucency(true, false);
        handled = true;
        returnValue = 1;
        break;
      }
      if (currentTab == 0) {
        // TabHitTest sets painting while it draws, so an erase message raised by that drawing does
        // not start another redraw.
        if (!painting) TabHitTest(0, 0, true, false);
        handled = true;
        returnValue = 1;
      }
      break;
    case msg::kKeyDown:
      if (wParam == vk::kTab) {
        if (hMagnifier) break;
        if (capturing) {
          SetCaptureMode(false, true);
          currentTab = -1;
          break;
        }
        ShowTip(false, false);
        const bool shift = shiftHeld;
        // From -1 (capture mode left by Tab) a step forward reaches the Palette page.
        int tab = currentTab;
        // Shift steps backwards, so 0 wraps to 2. The loop stops only on a visible tab, so at
        // least one must be visible.
        do {
          tab = shift ? (tab <= 0 ? 2 : tab - 1) : (tab >= 2 ? 0 : tab + 1);
        } while (!IsTabVisible(tab));
        ShowTab(tab, false);
      } else if (wParam == vk::kEscape) {
        if (lParam == 0) {
          handled = true;
          break;
        }
        if (capturing) {
          // Read before capture mode ends, since leaving it may take the magnifier away. With the
          // magnifier open Escape only leaves capture mode; without it the same key press also
          // cancels the run.
          const bool magnifier = hMagnifier != nullptr;
          SetCaptureMode(false, true);
          if (magnifier) break;
        }
        FinishPick(0, 0, -1);
      } else {
        HandleKey(static_cast<int>(wParam));
      }
      break;
    case msg::kCommand: {
      const int id = LoWord(static_cast<std::int32_t>(wParam));
      // The ids 1 and 2 stand for the web and system lists. The item's data already holds the
      // colour value, so it goes to FinishPick with code -5 and needs no lookup.
      if ((id == 1 || id == 2) && HiWord(static_cast<std::int32_t>(wParam)) == 1) {
        QListWidget* list = id == 1 ? hWebList : hSystemList;
        if (!list) break;
        QListWidgetItem* item = list->currentItem();
        FinishPick(0, item ? item->data(Qt::UserRole).toInt() : -1, -5);
      }
      break;
    }
    case msg::kVScroll:
      if (!capturing)
        VScroll(LoWord(static_cast<std::int32_t>(wParam)),
                HiWord(static_cast<std::int32_t>(wParam)));
      break;
    case msg::kMouseMove:
      if (capturing) {
        CaptureScreenColor(false);
        break;
      }
      if (dragging) {
        // Our own move loop stands for the platform's: the popup follows the held pointer.
        if (uiState == 5) hPopup->Route(msg::kMoving, 0, 0);
        const QPoint global = hPopup->mapToGlobal(QPoint(x, y));
        hPopup->move(global - dragGrip);
        handled = true;
        break;
      }
      // The position must differ from the last one noted, so a press without movement stays a
      // click. TabHitTest also switches to the tab under the pointer while it tests for the strip.
      if ((wParam & 1) && !(options & NoDrag) && lParam != lastMousePos &&
          TabHitTest(x, y, false, false)) {
        uiState = 5;
        dragging = true;
        // Held where the button went down.
        dragGrip = QPoint(LoWord(lastMousePos), HiWord(lastMousePos));
        handled = true;
        break;
      }
      // A repeated message at an unchanged position is skipped, so a resting pointer does not take
      // the hot cell back from the keyboard.
      if (currentTab == 0 && lParam != lastMousePos) {
        HotTrackCell(x, y, false, false);
        lastMousePos = static_cast<std::int32_t>(lParam);
      }
      if (currentTab == -1) currentTab = 0;
      break;
    case msg::kLButtonDown:
      if (!overPopup) break;
      lastMousePos = static_cast<std::int32_t>(lParam);
      if (!TabHitTest(x, y, false, false)) {
        if (currentTab == 0 && !capturing) HotTrackCell(x, y, true, false);
      } else if (capturing) {
        SetCaptureMode(false, false);
      }
      break;
    case msg::kLButtonUp: {
      if (dragging) {
        dragging = false;
        SetMoveTranslucency(true, true);
        handled = true;
        break;
      }
      if (capturing) {
        handled = true;
        // In capture mode a release over the popup returns to normal use. Elsewhere it picks the
        // preview colour, except when the magnifier is open and the pointer is outside it: then
        // the magnifier closes and the colour is sampled again, and the run goes on.
        const QPoint global = capturePos ? capturePos() : hPopup->ClientToGlobal(QPoint(x, y));
        if (overPopup) {
          SetCaptureMode(false, false);
        } else if (hMagnifier && hMagnifier->geometry().contains(global)) {
          FinishPick(0, 0, -3);
        } else if (hMagnifier) {
          ToggleMagnifier(false);
          CaptureScreenColor(false);
        } else {
          FinishPick(0, 0, -3);
        }
        break;
      }
      if (currentTab != 0) {
        if (currentTab == -1) currentTab = 0;
        break;
      }
      if (!overPopup) break;
      // CellFromPoint changes its arguments into column and row, which is why copies are passed.
      // The eyedropper gives a negative cell but is still recognised by its place: row 7, column 5
      // is 7 * 8 + 5 = 61.
      int cx = x, cy = y;
      const int cell = CellFromPoint(cx, cy, false);
      if (cell >= 0) {
        FinishPick(cx, cy, -4);
      } else if (cy * 8 + cx == 61 && !(options & NoScreenPick) && !captureCursorSet) {
        SetCaptureMode(true, true);
      }
      break;
    }
    case msg::kRButtonUp:
      if (capturing) {
        // An open magnifier closes wherever the pointer is, but it opens only with the pointer
        // outside the popup.
        if (hMagnifier) {
          ToggleMagnifier(false);
        } else if (!overPopup) {
          ToggleMagnifier(true);
        }
        break;
      }
      if (currentTab != 0 || (options & NoScreenPick) || !overPopup || y <= itemHeight + 10 ||
          uiState != 0) {
        break;
      }
      if (ShowColorDialog(x, y, false, hPopup)) FinishPick(0, 0, -3);
      break;
    case msg::kMouseWheel: {
      // The division drops partial notches: 240 gives 2, 60 gives 0. The position is in screen
      // pixels for this message, hence the comparison with the list's global rectangle.
      const int notches = HiWord(static_cast<std::int32_t>(wParam)) / 120;
      if (currentTab == 1 || currentTab == 2) {
        QListWidget* list = currentTab == 1 ? hWebList : hSystemList;
        const bool onList =
            list && QRect(list->mapToGlobal(QPoint(0, 0)), list->size()).contains(QPoint(x, y));
        if (onList && notches != 0) {
          QScrollBar* bar = list->verticalScrollBar();
          bar->setValue(bar->value() - notches);
        }
      } else if (currentTab == 0 && paletteColors.size() > 56 && !capturing && notches >= 1) {
        SetPaletteScrollPos(GetPaletteScrollPos() - notches);
        TabHitTest(0, 0, true, false);
      }
      break;
    }
    case msg::kParentNotify:
      // State 3 makes FinishPick refuse picks and cancels. The second value lifts only that state
      // and leaves the others alone.
      if (wParam == 519) uiState = 3;
      if (wParam == 520 && uiState == 3) uiState = 0;
      break;
    default:
      break;
  }
}

void cColorPicker::VScroll(int code, int trackPos) {
  const int pos = GetPaletteScrollPos();
  // Seven rows are in view, so with scrollMax 9 the last position is 3, showing rows 3 to 9.
  const int bottom = std::max(0, scrollMax - 7 + 1);
  int next = pos;
  switch (code) {
    case 0:
      if (pos > 0) next = pos - 1;
      break;
    case 1:
      if (pos < bottom) next = pos + 1;
      break;
    case 2:
      // A page step is not limited here: from 2 it asks for -5, and the range is left to
      // SetPaletteScrollPos.
      if (pos > 0) next = pos - 7;
      break;
    case 3:
      if (pos < bottom) next = pos + 7;
      break;
    case 5:
      next = trackPos;
      break;
    case 6:
      next = 0;
      break;
    case 7:
      next = bottom;
      break;
    default:
      return;
  }
  if (next == pos) return;
  // Holds off the redraw on erase while the position changes; the forced TabHitTest below then
  // draws the page once.
  painting = true;
  SetPaletteScrollPos(next);
  painting = false;
  TabHitTest(0, 0, true, false);
}

// Has two uses. Forced, it redraws the current tab whatever the point; otherwise it tells whether
// the point lies in the tab strip and switches tab if another one was hit. A closing popup always
// gets false.
bool cColorPicker::TabHitTest(int x, int y, bool forced, bool frameOnPreview) {
  if (uiState == 1) return false;
  if (!forced && !(0 < x && x < clientRect.right && 2 < y && y < gridTop - itemHeight)) {
    return false;
  }
  painting = true;
  ShowTip(false, false);
  if (forced) {
    if (currentTab == -1) {
      currentTab = 0;
    } else {
      // ShowTab takes its tab by reference, so it is given a copy and not currentTab itself.
      int tab = currentTab;
      ShowTab(tab, frameOnPreview);
    }
  } else {
    // With a right edge of 184 each tab is 60 wide and they start at 4, 64 and 124, so x = 70 hits
    // tab 1. A point left of 4 still counts as the strip but changes no tab.
    const int w = (clientRect.right - 4) / 3;
    for (int i = 0; i < 3; ++i) {
      if (x >= 4 + i * w && x < 4 + (i + 1) * w) {
        if (i != currentTab) {
          int tab = i;
          ShowTab(tab, frameOnPreview);
        }
        break;
      }
    }
  }
  painting = false;
  return true;
}

void cColorPicker::HandleKey(int key, bool) {
  if (capturing || !hPopup) return;
  if (currentTab == 0) {
    const int last = static_cast<int>(paletteColors.size()) - 1;
    int s = GetPaletteScrollPos();
    const int c = hotCell;
    // Here a and t are palette indices, while c and v are cells in view: 0 to 55 the grid, 61 the
    // eyedropper, 62 the preview and 63 the initial colour. A case sets t when scrolling may be
    // needed, or v directly.
    const int a = s * 8 + c;
    int t = -1;
    int v = -1;
    const bool noPick = options & NoScreenPick;
    if (key == vk::kHome) {
      t = 0;
    } else if (key == vk::kEnd) {
      t = last;
    } else if (key == vk::kReturn) {
      if (c == 61) {
        if (ShowColorDialog(0, 0, false, hPopup)) {
          FinishPick(0, 0, -3);
          return;
        }
        t = 0;
      } else {
        FinishPick(c % 8, c / 8, -4);
        return;
      }
    } else if (c >= 61) {
      switch (key) {
        case vk::kPrior:
          v = c % 8;
          break;
        case vk::kLeft:
          v = c == 63 ? 62 : c == 62 ? (noPick ? 55 : 61) : 55;
          break;
        case vk::kUp:
          v = 48 + c % 8;
          break;
        case vk::kRight:
          v = c == 63 ? 0 : c + 1;
          break;
        default:
          t = 0;
      }
    } else {
      switch (key) {
        case vk::kPrior:
          // Six rows of eight, one less than the view holds.
          t = a - 48;
          break;
        case vk::kNext:
          t = a + 48;
          break;
        case vk::kLeft:
          t = a == 0 ? s * 8 + 55 : a - 1;
          break;
        case vk::kUp:
          // Up from the top row wraps to the last row in the same column: with last 63, index 3
          // goes to 59.
          t = a < 8 ? (last / 8) * 8 + a % 8 : a - 8;
          break;
        case vk::kRight:
          t = a + 1;
          break;
        case vk::kDown:
          t = a + 8;
          break;
        default:
          t = a;
      }
      if (t > last) {
        // Past the end, the last row leads down to the special cells, skipping 61 when screen
        // picking is off. Any other row stops in the last one: with last 63, page down from 20
        // gives 68, then 56 + 4 = 60.
        if (a / 8 == last / 8) {
          v = noPick ? 63 : 61;
          t = -1;
        } else {
          t = (last / 8) * 8 + t % 8;
        }
      } else if (t < 0) {
        t = s * 8 + a % 8;
      }
    }
    if (v < 0 && t >= 0) {
      if (t >= s * 8 && t <= s * 8 + 55) {
        v = t - s * 8;
      } else {
        // Brings the target's row to the bottom of the view: index 68 is in row 8, so the scroll
        // position becomes 2 and the cell 68 - 16 = 52. The position is read back afterwards, as
        // the cell depends on the one really taken.
        s = t >= 55 ? t / 8 - 6 : 0;
        painting = true;
        SetPaletteScrollPos(s);
        painting = false;
        TabHitTest(0, 0, true, false);
        s = GetPaletteScrollPos();
        v = t - s * 8;
      }
    }
    if (v < 0) return;
    // The cell goes back to a point so that keyboard and mouse share HotTrackCell.
    const gdi::Rect r = CellRect(v, true);
    HotTrackCell(r.left, r.top, false, true);
    return;
  }
  QListWidget* list = currentTab == 1 ? hWebList : currentTab == 2 ? hSystemList : nullptr;
  if (!list) return;
  const int i = list->currentRow();
  const int n = list->count();
  const int rows = list->viewport()->height() / std::max(1, itemHeight);
  int next = i;
  if (key == vk::kPrior) {
    next = i - rows + 1;
  } else if (key == vk::kNext) {
    // Moves one row less than a page. With no row selected i is -1, and the extra 1 makes a
    // ten-row page end on row 9.
    next = i + rows - 1 + (i < 0 ? 1 : 0);
  } else if (key == vk::kReturn) {
    if (i >= 0) {
      FinishPick(0, list->item(i)->data(Qt::UserRole).toInt(), -5);
      return;
    }
    next = 0;
  } else if (key >= 'A' && key <= 'Z') {
    for (int k = 1; k <= n; ++k) {
      // The search starts after the current row and wraps, testing that row last, so repeating a
      // letter steps through its matches. With ten rows and row 8 current the order is 9, 0, 1 and
      // so on.
      const int j = ((i < 0 ? -1 : i) + k + n) % n;
      if (list->item(j)->text().startsWith(QChar(key), Qt::CaseInsensitive)) {
        next = j;
        break;
      }
    }
  } else if (key == vk::kDown) {
    next = i + 1;
  } else if (key == vk::kUp) {
    next = i - 1;
  } else if (key == vk::kEnd) {
    next = n - 1;
  } else if (key == vk::kHome) {
    next = 0;
  }
  // Also turns -1 into 0, so a key that moves nothing selects the first row when none was
  // selected.
  next = std::clamp(next, 0, std::max(0, n - 1));
  if (next != i && n > 0) {
    // The list's signals stay blocked so that moving by key is not announced as a choice; Return
    // makes the pick.
    const QSignalBlocker quiet(list);
    list->setCurrentRow(next);
  }
}

// The code selects the source of the colour: -5 a ready value, -4 a cell given as column x and row
// valueOrRow, -3 the preview; -2 is lost focus and -1 a user cancel. The first call that gets
// through closes the popup, and later ones return at once, so the loss of activation during
// closing cannot replace the result.
void cColorPicker::FinishPick(int x, std::int32_t valueOrRow, int code) {
  if (uiState == 1 || uiState == 2 || uiState == 3) return;
  std::int32_t value = initialColor;
  bool error = false;
  switch (code) {
    case -5:
      value = valueOrRow;
      break;
    case -4: {
      const int cell = valueOrRow * 8 + x;
      if (cell == 62) {
        value = previewColor;
      } else if (cell == 63) {
        value = initialColor;
      } else {
        // The cell asked for; a click has made it the hot cell already.
        const size_t i = static_cast<size_t>(GetPaletteScrollPos() * 8 + cell);
        value = i < paletteColors.size() ? paletteColors[i] : 0;
      }
      break;
    }
    case -3:
      value = previewColor;
      break;
    case -2:
      lastError = 1963;
      value = -2;
      error = true;
      break;
    case -1:
      lastError = 1962;
      value = -1;
      error = true;
      break;
    default:
      break;
  }
  FormResult(value, error);
  if (hPopup) {
    // Set before capture mode ends and the close is posted, since either may bring further
    // messages that call back here.
    uiState = 1;
    if (capturing) SetCaptureMode(false, true);
    hPopup->PostClose();
  }
}

}  // namespace colorpicker
