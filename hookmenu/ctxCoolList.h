/*
 * Declares the list control and the state that its drawing, scrolling and input share. The value
 * of scroll_ is the index of the first drawn item, so an item index minus TopIndex gives its slot
 * in rowRects_ and textRects_. Mouse and key handlers update selected_ and pass the new index to
 * SetListIndex, while a moved scroll position comes back through OnScrollChange, which redraws.
 * Colours are reported from colors_, but drawing reads rgb_. Layout has to run before rows can be
 * drawn, because it sets h_, rows_ and the rectangles.
 */
#pragma once
// The library's owner-drawn list box: text items with two image-list icons, a 16-bit value, a
// small picture and a separator mark, drawn row by row into the control's back image. Scrolls
// through a CLongScroll over its own scroll bar and sees the mouse wheel through a subclassing
// thunk before its own handling.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hookmenu/CLongScroll.h"
#include "hookmenu/cMemDC.h"
#include "hookmenu/cSubclassingThunk.h"
#include "platform/com/Value.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/ctlhost/PropertyBag.h"
#include "platform/ctlhost/StdPicture.h"

class QLineEdit;
class QScrollBar;

namespace zv {

// What the list needs of an image list: draw one image (false: none there), its height and the
// scale mode of its container (pixels 3, twips 1).
class ICoolImageList {
 public:
  virtual ~ICoolImageList() = default;
  // x and y are in the units of the list's container: DrawRow multiplies its pixel positions by 15
  // when the scale mode is 1.
  virtual bool Draw(int index, gdi::HDC dc, int x, int y, int style) = 0;
  virtual int ImageHeight() const = 0;
  virtual bool ParentScaleMode(int* mode) const = 0;
};

// Handlers can be entered again before they return: dragging outside the client runs a loop that
// processes events until the button is released or the pointer comes back.
class ctxCoolList : public ctlhost::DrawnControl {
 public:
  explicit ctxCoolList(QWidget* parent = nullptr);
  ~ctxCoolList() override;

  // Events.
  std::function<void()> Click, DblClick, ListIndexChange, Scroll, TopIndexChange;
  // KeyDown is raised after the list has already acted on the key, so a handler sees the new
  // ListIndex. The references point at locals that are not read again afterwards.
  std::function<void(int&, int&)> KeyDown, KeyUp;
  std::function<void(int&)> KeyPress;
  std::function<void(int&, int&, float&, float&)> MouseDown, MouseMove, MouseUp;

  // Items.
  com::Error AddItem(const std::string& text, std::int32_t icon = 0, std::int32_t iconSelected = 0,
                     std::int32_t itemData = 0, ctlhost::Picture pic = {});
  com::Error InsertItem(std::int32_t index, const std::string& text, std::int32_t icon = 0,
                        std::int32_t iconSelected = 0, std::int32_t itemData = 0,
                        ctlhost::Picture pic = {});
  com::Error RemoveItem(std::int32_t index);
  // An empty text keeps the text, a negative icon the icon.
  com::Error ModifyItem(std::int32_t index, const std::string& text, std::int32_t icon,
                        std::int32_t iconSelected);
  void Clear();
  com::Error ItemText(std::int32_t index, std::string* out) const;
  com::Error SetItemText(std::int32_t index, const std::string& text);
  com::Error ItemIcon(std::int32_t index, std::int16_t* out) const;
  com::Error SetItemIcon(std::int32_t index, std::int32_t value);
  com::Error ItemIconSelected(std::int32_t index, std::int16_t* out) const;
  com::Error SetItemIconSelected(std::int32_t index, std::int32_t value);
  // 0 beyond the items.
  std::int16_t ItemData(std::int32_t index) const;
  // The item keeps 16 bits, so a value outside -32768 to 32767 cannot be held as given.
  com::Error SetItemData(std::int32_t index, std::int32_t value);
  com::Error ItemSelected(std::int32_t index, bool* out) const;
  com::Error SetItemSelected(std::int32_t index, bool value);
  bool ItemSeperator(std::int32_t index) const;
  // items_ holds one spare element after the last item, hence the minus one: an empty list has
  // size 1 and count 0, and valid indexes run from 0 to ListCount() - 1.
  std::int32_t ListCount() const { return static_cast<std::int32_t>(items_.size()) - 1; }
  std::int32_t ListIndex() const { return listIndex_; }
  com::Error SetListIndex(std::int32_t value);
  std::int32_t TopIndex() const { return scroll_.Value(); }
  com::Error SetTopIndex(std::int32_t value);
  std::int32_t SelectedCount() const;
  com::Error FindFirst(const std::string& text, std::int32_t start, bool startWith,
                       std::int32_t* out) const;
  void Order();
  void SetImageList(std::shared_ptr<ICoolImageList> list);
  void SetTabs(const std::string& tabs);
  // An item text's parts between its tabs.
  static std::vector<std::string> TabParts(const std::string& text);
  // Left edges in client pixels for draw style 2: entry 0 places the text after an item's first
  // tab, entry 1 the text after its second.
  const std::vector<int>& Tabs() const { return tabs_; }
  void StartEdit();
  void EndEdit(bool modify);

  // Properties.
  std::uint32_t FontNormal() const { return colors_[kFontNormal]; }
  void SetFontNormal(std::uint32_t c) { SetColor(kFontNormal, c); }
  std::uint32_t FontSelected() const { return colors_[kFontSelected]; }
  void SetFontSelected(std::uint32_t c) { SetColor(kFontSelected, c); }
  std::uint32_t BackNormal() const { return colors_[kBackNormal]; }
  void SetBackNormal(std::uint32_t c) { SetColor(kBackNormal, c); }
  std::uint32_t BackSelected() const { return colors_[kBackSelected]; }
  void SetBackSelected(std::uint32_t c) { SetColor(kBackSelected, c); }
  std::uint32_t BackSelectedG1() const { return colors_[kBackG1]; }
  void SetBackSelectedG1(std::uint32_t c) { SetColor(kBackG1, c); }
  std::uint32_t BackSelectedG2() const { return colors_[kBackG2]; }
  void SetBackSelectedG2(std::uint32_t c) { SetColor(kBackG2, c); }
  std::uint32_t BoxBorder() const { return colors_[kBoxBorder]; }
  void SetBoxBorder(std::uint32_t c) { SetColor(kBoxBorder, c); }
  int BoxOffset() const { return boxOffset_; }
  void SetBoxOffset(int value);
  int BoxRadius() const { return boxRadius_; }
  void SetBoxRadius(int value);
  int Alignment() const { return alignment_; }
  void SetAlignment(int value);
  // Whether the current row may show a focus rectangle. Having the keyboard focus is a separate
  // state, kept in hasFocus_.
  bool Focus() const { return focus_; }
  void SetFocus(bool value);
  bool HoverSelection() const { return hover_; }
  void SetHoverSelection(bool value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int value);
  bool ItemHeightAuto() const { return itemHeightAuto_; }
  void SetItemHeightAuto(bool value);
  int ItemOffset() const { return itemOffset_; }
  void SetItemOffset(int value);
  int ItemTextLeft() const { return itemTextLeft_; }
  void SetItemTextLeft(int value);
  int OrderType() const { return orderType_; }
  // Stores the value without reordering the items or redrawing.
  void SetOrderType(int value) { orderType_ = value; }
  int SelectMode() const { return selectMode_; }
  void SetSelectMode(int value);
  int SelectModeStyle() const { return selectModeStyle_; }
  void SetSelectModeStyle(int value);
  int DrawStyle() const { return drawStyle_; }
  void SetDrawStyle(int value);
  ctlhost::Picture SelectionPicture() const { return selectionPicture_; }
  void SetSelectionPicture(ctlhost::Picture pic);
  const ctlhost::StdFont& Font() const { return DrawingFont(); }
  void SetFont(const ctlhost::StdFont& font);
  int Appearance() const { return appearance_; }
  void SetAppearance(int value) { appearance_ = value; }
  int BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int value) { borderStyle_ = value; }
  int MousePointer() const { return mousePointer_; }
  void SetMousePointer(int value) { mousePointer_ = value; }

  void InitProperties();
  com::Error ReadProperties(const ctlhost::PropertyBag& bag);
  void WriteProperties(ctlhost::PropertyBag& bag) const;

  // Layout values.
  int EffectiveItemHeight() const { return h_; }
  // Whole rows that fit the client; 0 when it is lower than one row.
  int RowsPerPage() const { return rows_; }
  CLongScroll& LongScroll() { return scroll_; }
  QScrollBar* ScrollBar() const { return sbScroll_; }
  QLineEdit* Editor() const { return txtEdit_; }
  bool Editing() const { return editing_; }
  void Refresh();

  // Milliseconds for the automatic scrolling; tests put a clock of their own in place. The
  // pump runs between its checks.
  std::function<std::int64_t()> clock;
  // Called on each pass of the automatic scrolling loops. It has to let mouse events through, or
  // otherwise change the state, for the loop to end; when empty, Qt's event queue is processed
  // instead.
  std::function<void()> pump;

 protected:
  void OnResized() override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Indexes both colors_ and rgb_, and the initial values of colors_ are listed in this order, so
  // a new slot needs its default at the same position.
  enum ColorSlot {
    kFontNormal,
    kFontSelected,
    kBackNormal,
    kBackSelected,
    kBackG1,
    kBackG2,
    kBoxBorder,
    kColorCount
  };
  struct Item {
    std::string text;
    std::int16_t icon = 0;
    std::int16_t iconSelected = 0;
    std::int16_t data = 0;
    ctlhost::Picture pic;
    bool separator = false;
  };
  // Client pixels, with right and bottom exclusive: with rows 20 high, row 0 ends at 20 and row 1
  // begins there.
  struct RowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  class WheelSink;
  friend class WheelSink;

  void SetColor(ColorSlot slot, std::uint32_t value);
  void RefreshColors();
  com::Error CheckIndex(std::int32_t index) const;
  static bool SeparatorOf(const std::string& text);

  // Layout, drawing and input.
  int TextHeightOfFont();
  void Layout();
  void LayoutRows();
  void SetRowRight(int barWidth);
  void UpdateScrollBar();
  void DrawVisibleItems();
  void DrawRow(std::int32_t index);
  void DrawFocus();
  void OnScrollChange();
  void MoveTo(std::int32_t index);
  void AutoScrollUp();
  void AutoScrollDown();
  void OnWheel(bool towardsUser);
  void RedrawUnlessScrolled(std::int32_t topBefore);
  void CloseEditor(bool store);
  int ClientWidth() const { return width(); }
  int ClientHeight() const { return height(); }
  std::int64_t Now() const;

  // Starts with the spare element alone, so that ListCount() is 0.
  std::vector<Item> items_{1};
  // Runs parallel to items_, one flag for each element, so both must grow, shrink and be reordered
  // together.
  std::vector<bool> selected_{false};
  std::int32_t listIndex_ = -1;
  // While this differs from listIndex_, OnScrollChange skips its own redraw.
  std::int32_t prevIndex_ = -1;
  bool suppressScroll_ = false;
  bool buttonDown_ = false;
  // The state that select mode 1 gives to rows the mouse is dragged over. A press sets it to the
  // pressed row's new state and a release puts it back to true.
  bool dragState_ = true;
  // Where the mouse last changed the current row; -1 after a scroll, which mouseMoveEvent treats
  // as row 0.
  int lastMouseY_ = -1;
  // Latest pointer height, written by mouseMoveEvent and read by the automatic scrolling loops,
  // even while an outer mouseMoveEvent is still waiting for such a loop.
  int autoY_ = 0;
  bool hasFocus_ = false;
  // Set while Layout adjusts the control's own height, so that the resulting resize does not start
  // another layout and rows are not drawn from half-built rectangles.
  bool resizing_ = false;
  // Scroll position last handled by OnScrollChange, which ignores a repeated notification of the
  // same value.
  std::int32_t lastTop_ = 0;
  bool editing_ = false;

  std::uint32_t colors_[kColorCount] = {0x80000008, 0x8000000E, 0x80000005, 0x8000000D,
                                        0x8000000D, 0x80000005, 0x8000000E};
  gdi::ColorRef rgb_[kColorCount] = {};
  int appearance_ = 1, borderStyle_ = 1, boxOffset_ = 1, boxRadius_ = 0, alignment_ = 0;
  bool focus_ = true, hover_ = false, wordWrap_ = true, itemHeightAuto_ = true;
  int itemHeight_ = 0, itemOffset_ = 0, itemTextLeft_ = 2, orderType_ = 0;
  int selectMode_ = 0, selectModeStyle_ = 0, drawStyle_ = 1, mousePointer_ = 0;
  ctlhost::Picture selectionPicture_;
  ctlhost::Picture mouseIcon_;

  // Row height in pixels, at least 1 because the mouse handlers and Layout divide by it. It can
  // exceed itemHeight_ when the font is taller.
  int h_ = 1;
  int rows_ = 0;
  std::vector<RowRect> rowRects_, textRects_;
  std::vector<int> tabs_;
  std::shared_ptr<ICoolImageList> images_;
  int scaleMode_ = 3;

  cMemDC dc_;
  QScrollBar* sbScroll_ = nullptr;
  QLineEdit* txtEdit_ = nullptr;
  CLongScroll scroll_;
  cSubclassingThunk subclass_;
  // Shared with the subclassing thunk. It holds a plain pointer back to the list, which the
  // destructor clears.
  std::shared_ptr<WheelSink> sink_;
};

}  // namespace zv
