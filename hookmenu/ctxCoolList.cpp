/*
 * Keeps a list control's rows, selection and look, and brings the scroll bar and the painted rows
 * into step after a change. items_ and selected_ run in parallel and both end in one spare entry
 * behind the last row, so they must grow and shrink together. Edits to one row check the index,
 * store the value and repaint that row, while changes of geometry go through the layout methods
 * before Refresh. Moves of the current row go through SetListIndex, which also handles selection,
 * scrolling and the change event. The property methods at the end load and save the look, not the
 * rows.
 */
#include "hookmenu/ctxCoolList.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QString>

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/System.h"
#include "platform/winmsg/WinMsg.h"

namespace zv {

using com::Error;
using com::Value;

namespace {

constexpr const char* kSource = "ctxCoolList";

// Icons and item data are stored as 16-bit values. Testing first turns 40000 into an overflow
// error, where the bare cast would store -25536.
bool Fits16(std::int32_t v) {
  return v >= -32768 && v <= 32767;
}

std::string Lower(std::string s) {
  bool ascii = true;
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  }
  // Letters such as Æ, Ø and Å need the full case table.
  return ascii ? s : QString::fromStdString(s).toLower().toStdString();
}

}  // namespace

// Empty parts are kept and there is always at least one part: "a\t\tb" gives "a", "" and "b", and
// an empty text gives one empty part.
std::vector<std::string> ctxCoolList::TabParts(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = text.find('\t', start);
    parts.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

// The mark is a second column of exactly "-". "x\t-" is a separator, while "-" alone has only one
// column and is an ordinary row.
bool ctxCoolList::SeparatorOf(const std::string& text) {
  const std::vector<std::string> parts = TabParts(text);
  return parts.size() >= 2 && parts[1] == "-";
}

// The two ends fail differently: a negative index is a subscript error, one past the last row is
// error 381. On an empty list index 0 therefore gives 381.
Error ctxCoolList::CheckIndex(std::int32_t index) const {
  if (index < 0) return com::MakeError(com::kErrSubscript, kSource);
  if (index > ListCount() - 1) return com::MakeError(381, kSource);
  return {};
}

Error ctxCoolList::AddItem(const std::string& text, std::int32_t icon, std::int32_t iconSelected,
                           std::int32_t itemData, ctlhost::Picture pic) {
  // Tested before anything is stored, so a refused item leaves the list as it was.
  if (!Fits16(icon) || !Fits16(iconSelected) || !Fits16(itemData))
    return com::MakeError(com::kErrOverflow, kSource);
  // The new row is written into the spare entry, and a new spare is appended behind it. The
  // reference must not be used after emplace_back, which may move the storage.
  Item& spare = items_.back();
  spare.text = text;
  spare.icon = static_cast<std::int16_t>(icon);
  spare.iconSelected = static_cast<std::int16_t>(iconSelected);
  spare.data = static_cast<std::int16_t>(itemData);
  spare.pic = std::move(pic);
  spare.separator = SeparatorOf(text);
  items_.emplace_back();
  selected_.back() = false;
  selected_.push_back(false);
  UpdateScrollBar();
  // Painted only while the list still fits the view: with rows_ at 10 the tenth row is drawn here,
  // the eleventh is not.
  if (ListCount() <= rows_) DrawRow(ListCount() - 1);
  return {};
}

Error ctxCoolList::InsertItem(std::int32_t index, const std::string& text, std::int32_t icon,
                              std::int32_t iconSelected, std::int32_t itemData,
                              ctlhost::Picture pic) {
  if (index < 0) return com::MakeError(com::kErrSubscript, kSource);
  // An index equal to the count appends, but an empty list refuses even index 0, so the first row
  // has to come from AddItem.
  if (ListCount() == 0 || index > ListCount()) return com::MakeError(381, kSource);
  if (!Fits16(icon) || !Fits16(iconSelected) || !Fits16(itemData))
    return com::MakeError(com::kErrOverflow, kSource);
  Item item;
  item.text = text;
  item.icon = static_cast<std::int16_t>(icon);
  item.iconSelected = static_cast<std::int16_t>(iconSelected);
  item.data = static_cast<std::int16_t>(itemData);
  item.pic = std::move(pic);
  item.separator = SeparatorOf(text);
  items_.insert(items_.begin() + index, std::move(item));
  selected_.insert(selected_.begin() + index, false);
  UpdateScrollBar();
  suppressScroll_ = true;
  // The selection follows its item: still inside the list.
  if (listIndex_ >= index && listIndex_ >= 0) (void)SetListIndex(listIndex_ + 1);
  Refresh();
  return {};
}

Error ctxCoolList::RemoveItem(std::int32_t index) {
  if (index < 0) return com::MakeError(com::kErrSubscript, kSource);
  if (ListCount() == 0 || index > ListCount() - 1) return com::MakeError(381, kSource);
  items_.erase(items_.begin() + index);
  selected_.erase(selected_.begin() + index);
  UpdateScrollBar();
  suppressScroll_ = true;
  // Rows behind the removed one move up by one, so the index follows its item; if the current item
  // itself goes, nothing stays current.
  if (index < listIndex_)
    (void)SetListIndex(listIndex_ - 1);
  else if (index == listIndex_)
    (void)SetListIndex(-1);
  if (ListCount() < rows_) Cls();
  Refresh();
  return {};
}

// Empty text and negative icons mean "leave as is". To blank a text or store a negative icon, use
// SetItemText, SetItemIcon or SetItemIconSelected, which take such values literally.
Error ctxCoolList::ModifyItem(std::int32_t index, const std::string& text, std::int32_t icon,
                              std::int32_t iconSelected) {
  if (Error e = CheckIndex(index)) return e;
  if (!Fits16(icon) || !Fits16(iconSelected)) return com::MakeError(com::kErrOverflow, kSource);
  Item& item = items_[index];
  if (!text.empty()) {
    item.text = text;
    item.separator = SeparatorOf(text);
  }
  if (icon >= 0) item.icon = static_cast<std::int16_t>(icon);
  if (iconSelected >= 0) item.iconSelected = static_cast<std::int16_t>(iconSelected);
  DrawRow(index);
  DrawFocus();
  return {};
}

void ctxCoolList::Clear() {
  CloseEditor(false);
  sbScroll_->hide();
  // The list's own bar is always bound and takes any range.
  (void)scroll_.SetMax(0);
  (void)scroll_.SetValue(scroll_.Value());
  Cls();
  SetRowRight(0);
  // One blank entry has to remain, since AddItem writes into items_.back() and SelectedCount steps
  // back from the end. The index is reset directly below, so ListIndexChange is not fired from
  // here.
  items_.assign(1, Item{});
  selected_.assign(1, false);
  prevIndex_ = -1;
  listIndex_ = -1;
  lastMouseY_ = -1;
  update();
}

Error ctxCoolList::ItemText(std::int32_t index, std::string* out) const {
  if (Error e = CheckIndex(index)) return e;
  *out = items_[index].text;
  return {};
}

Error ctxCoolList::SetItemText(std::int32_t index, const std::string& text) {
  if (Error e = CheckIndex(index)) return e;
  items_[index].text = text;
  // The separator flag is derived from the text and has to be worked out again wherever the text
  // changes.
  items_[index].separator = SeparatorOf(text);
  DrawRow(index);
  DrawFocus();
  return {};
}

Error ctxCoolList::ItemIcon(std::int32_t index, std::int16_t* out) const {
  if (Error e = CheckIndex(index)) return e;
  *out = items_[index].icon;
  return {};
}

Error ctxCoolList::SetItemIcon(std::int32_t index, std::int32_t value) {
  if (Error e = CheckIndex(index)) return e;
  if (!Fits16(value)) return com::MakeError(com::kErrOverflow, kSource);
  items_[index].icon = static_cast<std::int16_t>(value);
  DrawRow(index);
  DrawFocus();
  return {};
}

Error ctxCoolList::ItemIconSelected(std::int32_t index, std::int16_t* out) const {
  if (Error e = CheckIndex(index)) return e;
  *out = items_[index].iconSelected;
  return {};
}

Error ctxCoolList::SetItemIconSelected(std::int32_t index, std::int32_t value) {
  if (Error e = CheckIndex(index)) return e;
  if (!Fits16(value)) return com::MakeError(com::kErrOverflow, kSource);
  items_[index].iconSelected = static_cast<std::int16_t>(value);
  DrawRow(index);
  DrawFocus();
  return {};
}

std::int16_t ctxCoolList::ItemData(std::int32_t index) const {
  // A bad index reads as 0 here, not as an error, so the caller cannot tell it from a stored 0.
  if (index < 0 || index > ListCount() - 1) return 0;
  return items_[index].data;
}

Error ctxCoolList::SetItemData(std::int32_t index, std::int32_t value) {
  if (Error e = CheckIndex(index)) return e;
  if (!Fits16(value)) return com::MakeError(com::kErrOverflow, kSource);
  items_[index].data = static_cast<std::int16_t>(value);
  DrawRow(index);
  DrawFocus();
  return {};
}

Error ctxCoolList::ItemSelected(std::int32_t index, bool* out) const {
  if (Error e = CheckIndex(index)) return e;
  *out = selected_[index];
  return {};
}

// In mode 0 the selection is the current row: selecting moves the index, and deselecting is
// ignored without an error, so clearing it takes SetListIndex(-1). In the other modes the flag
// changes alone and the index stays.
Error ctxCoolList::SetItemSelected(std::int32_t index, bool value) {
  if (Error e = CheckIndex(index)) return e;
  if (value) {
    if (selectMode_ == 0) return SetListIndex(index);
    selected_[index] = true;
  } else {
    if (selectMode_ == 0) return {};
    selected_[index] = false;
  }
  DrawRow(index);
  if (index == listIndex_) DrawFocus();
  return {};
}

bool ctxCoolList::ItemSeperator(std::int32_t index) const {
  if (index < 0 || index > ListCount() - 1) return false;
  return items_[index].separator;
}

// Takes -1 for no current row. The flags move first, then the old and new rows are repainted, then
// the view scrolls, and the event comes last so that a handler sees the finished state. The event
// also fires when the value is unchanged.
Error ctxCoolList::SetListIndex(std::int32_t value) {
  if (value < -1 || value > ListCount() - 1)
    return com::MakeError(com::kErrInvalidProperty, kSource);
  CloseEditor(false);
  listIndex_ = value;
  if (value == -1) lastMouseY_ = -1;
  if (selectMode_ == 0) {
    // After a removal prevIndex_ can lie behind the last row: with five rows, removing current row
    // 4 leaves four, and index 4 is now the spare entry.
    if (prevIndex_ >= 0 && prevIndex_ < ListCount()) selected_[prevIndex_] = false;
    if (value >= 0) selected_[value] = true;
  }
  if (prevIndex_ >= 0) DrawRow(prevIndex_);
  DrawRow(value);
  prevIndex_ = value;
  DrawFocus();
  update();
  // Into view, unless an insert or remove asked to keep the top this once.
  const bool keepTop = suppressScroll_;
  suppressScroll_ = false;
  // Scrolls no further than needed. With top 5 and ten visible rows, 5 to 14 are in view: value 3
  // makes the top 3, and value 20 makes it 11, which puts row 20 on the last line.
  if (value >= 0 && !keepTop && rows_ > 0) {
    const std::int32_t top = scroll_.Value();
    if (value < top)
      // Inside the bar's range, which the list keeps in step.
      (void)scroll_.SetValue(value);
    else if (value > top + rows_ - 1)
      (void)scroll_.SetValue(value - rows_ + 1);
  }
  if (ListIndexChange) ListIndexChange();
  return {};
}

Error ctxCoolList::SetTopIndex(std::int32_t value) {
  // With 30 rows and 10 visible, the highest top is 20. A list shorter than the view refuses every
  // value, even 0, because the upper limit is then negative.
  if (value < 0 || value > ListCount() - rows_)
    return com::MakeError(com::kErrInvalidProperty, kSource);
  (void)scroll_.SetValue(value);
  if (TopIndexChange) TopIndexChange();
  return {};
}

std::int32_t ctxCoolList::SelectedCount() const {
  // Stops one short of the end to leave out the spare entry's flag.
  return static_cast<std::int32_t>(std::count(selected_.begin(), selected_.end() - 1, true));
}

// Ignores case by lowering both sides. An empty list is an error, while a search without a match
// succeeds with -1. A negative start counts as 0, and the search does not wrap round to rows
// before start.
Error ctxCoolList::FindFirst(const std::string& text, std::int32_t start, bool startWith,
                             std::int32_t* out) const {
  if (ListCount() == 0) return com::MakeError(381, kSource);
  const std::string needle = Lower(text);
  for (std::int32_t i = std::max(start, 0); i < ListCount(); ++i) {
    const std::string hay = Lower(items_[i].text);
    const std::size_t at = hay.find(needle);
    if (startWith ? at == 0 : at != std::string::npos) {
      *out = i;
      return {};
    }
  }
  *out = -1;
  return {};
}

// A Shell sort on the item texts. They are compared byte by byte, so "B" comes before "a", and
// equal texts may change places. Fewer than two rows return early with the selection intact.
void ctxCoolList::Order() {
  const std::int32_t n = ListCount();
  if (n < 2) return;
  if (selectMode_ == 0 && listIndex_ >= 0) selected_[listIndex_] = false;
  std::int32_t gap = 1;
  while (gap * 3 + 1 <= n) gap = gap * 3 + 1;
  const bool descending = orderType_ == 1;
  // The gaps run 1, 4, 13, 40 and so on: 20 rows start at 13, and integer division then gives 4, 1
  // and finally 0, which ends the loop.
  for (; gap >= 1; gap /= 3) {
    for (std::int32_t i = gap; i < n; ++i) {
      Item taken = std::move(items_[i]);
      std::int32_t j = i;
      while (j >= gap && (descending ? items_[j - gap].text <= taken.text
                                     : items_[j - gap].text > taken.text)) {
        items_[j] = std::move(items_[j - gap]);
        j -= gap;
      }
      items_[j] = std::move(taken);
    }
  }
  // The old index no longer names the same item, so it is forgotten before SetListIndex could
  // unmark or repaint it. Only items_ was sorted, which is why the selection flags are all cleared
  // below.
  prevIndex_ = -1;
  // An empty list: -1 and 0 are always in range.
  (void)SetListIndex(-1);
  (void)scroll_.SetValue(0);
  std::fill(selected_.begin(), selected_.end(), false);
  Refresh();
}

void ctxCoolList::SetImageList(std::shared_ptr<ICoolImageList> list) {
  images_ = std::move(list);
  int mode = 0;
  // When the new image list reports no scale mode, or there is no list, the former mode stays.
  if (images_ && images_->ParentScaleMode(&mode)) scaleMode_ = mode;
  Refresh();
}

// The added comma yields one empty part at the end: "10,20" splits into "10", "20" and "", giving
// tabs 10, 20, 0. A single number makes only two parts and leaves both tabs at 0. Text that does
// not start with a number also counts as 0.
void ctxCoolList::SetTabs(const std::string& tabs) {
  std::vector<std::string> parts;
  const std::string text = tabs + ",";
  std::size_t start = 0;
  for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    parts.push_back(text.substr(start, comma - start));
  parts.push_back(text.substr(start));
  tabs_.assign(parts.size(), 0);
  if (parts.size() < 3) return;
  for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
    char* end = nullptr;
    const long v = std::strtol(parts[k].c_str(), &end, 10);
    if (end != parts[k].c_str()) tabs_[k] = static_cast<int>(v);
  }
}

void ctxCoolList::RefreshColors() {
  // colors_ keeps the values as they were set, system colours included, and those are what gets
  // saved. rgb_ is the resolved 24-bit copy and goes stale unless this runs after each change to
  // colors_.
  for (int i = 0; i < kColorCount; ++i) rgb_[i] = gdi::ResolveOleColor(colors_[i]) & 0xFFFFFF;
}

void ctxCoolList::SetColor(ColorSlot slot, std::uint32_t value) {
  colors_[slot] = value;
  RefreshColors();
  if (slot == kFontNormal) SetSurfaceTextColor(value);
  if (slot == kBackNormal) {
    SetSurfaceColor(value);
    Cls();
  }
  Refresh();
}

void ctxCoolList::SetBoxOffset(int value) {
  // A value beyond half of h_ is dropped without an error: with h_ at 41, 20 is taken and 21 is
  // not.
  if (value > h_ / 2) return;
  boxOffset_ = value;
  Refresh();
}

void ctxCoolList::SetBoxRadius(int value) {
  boxRadius_ = value;
  Refresh();
}

void ctxCoolList::SetAlignment(int value) {
  alignment_ = value;
  Refresh();
}

// Sets the stored Focus property and repaints the current row; it does not move the keyboard
// focus.
void ctxCoolList::SetFocus(bool value) {
  if (hasFocus_) DrawFocus();
  focus_ = value;
  if (listIndex_ >= 0) DrawRow(listIndex_);
  DrawFocus();
  update();
}

void ctxCoolList::SetHoverSelection(bool value) {
  hover_ = value;
  if (listIndex_ >= 0) DrawRow(listIndex_);
  DrawFocus();
  update();
}

void ctxCoolList::SetWordWrap(bool value) {
  wordWrap_ = value;
  Refresh();
}

void ctxCoolList::SetItemHeight(int value) {
  itemHeight_ = value;
  Layout();
  Refresh();
}

void ctxCoolList::SetItemHeightAuto(bool value) {
  itemHeightAuto_ = value;
  Layout();
  Refresh();
}

void ctxCoolList::SetItemOffset(int value) {
  if (value > h_) return;
  itemOffset_ = value;
  LayoutRows();
  // The rows end before the scroll bar, so its width is handed over while it shows and 0 when it
  // is hidden.
  SetRowRight(sbScroll_->isVisible() ? sbScroll_->width() : 0);
  Refresh();
}

void ctxCoolList::SetItemTextLeft(int value) {
  itemTextLeft_ = value;
  LayoutRows();
  SetRowRight(sbScroll_->isVisible() ? sbScroll_->width() : 0);
  Refresh();
}

void ctxCoolList::SetSelectMode(int value) {
  selectMode_ = value;
  // Going back to mode 0 at run time reduces a multiple selection to the current row, the one
  // state that mode allows.
  if (ambient().UserMode && value == 0 && listIndex_ >= 0) {
    std::fill(selected_.begin(), selected_.end(), false);
    selected_[listIndex_] = true;
    DrawRow(listIndex_);
    DrawFocus();
  }
  UpdateScrollBar();
  Refresh();
}

void ctxCoolList::SetSelectModeStyle(int value) {
  selectModeStyle_ = value;
  Refresh();
}

void ctxCoolList::SetDrawStyle(int value) {
  drawStyle_ = value;
  PropertyChanged("DrawStyle");
}

void ctxCoolList::SetSelectionPicture(ctlhost::Picture pic) {
  selectionPicture_ = std::move(pic);
  Refresh();
}

void ctxCoolList::SetFont(const ctlhost::StdFont& font) {
  SetDrawingFont(font);
  // The inline editor may not exist yet; if it does, it has to match the rows' font.
  if (txtEdit_) txtEdit_->setFont(font.ToQFont());
  Layout();
  Refresh();
}

// The defaults here are repeated in ReadProperties and WriteProperties. Change one in all three
// places, or a control loaded without a saved value will differ from a new one.
void ctxCoolList::InitProperties() {
  appearance_ = 1;
  borderStyle_ = 1;
  SetDrawingFont(ambient().Font);
  colors_[kFontNormal] = 0x80000008;
  colors_[kFontSelected] = 0x8000000E;
  colors_[kBackNormal] = 0x80000005;
  colors_[kBackSelected] = 0x8000000D;
  colors_[kBackG1] = 0x8000000D;
  colors_[kBackG2] = 0x80000005;
  colors_[kBoxBorder] = 0x8000000E;
  boxOffset_ = 1;
  boxRadius_ = 0;
  alignment_ = 0;
  focus_ = true;
  hover_ = false;
  wordWrap_ = true;
  // Measured with the font set above, so the font has to come first.
  itemHeight_ = TextHeightOfFont();
  itemHeightAuto_ = true;
  itemOffset_ = 0;
  itemTextLeft_ = 2;
  orderType_ = 0;
  selectionPicture_.reset();
  selectMode_ = 0;
  selectModeStyle_ = 0;
  mousePointer_ = 0;
  listIndex_ = -1;
  RefreshColors();
  SetSurfaceColor(colors_[kBackNormal]);
  SetSurfaceTextColor(colors_[kFontNormal]);
  Cls();
  drawStyle_ = 1;
  Layout();
}

Error ctxCoolList::ReadProperties(const ctlhost::PropertyBag& bag) {
  long e = 0;
  // A value that cannot be converted falls back to the default, so bad data does not stop loading.
  // The error variable is shared by the helpers and is therefore reset on each call.
  auto num = [&](const char* key, std::int32_t def) {
    e = 0;
    const std::int32_t v = bag.ReadProperty(key, Value(def)).ToLong(&e);
    return e ? def : v;
  };
  auto flag = [&](const char* key, bool def) {
    e = 0;
    const bool v = bag.ReadProperty(key, Value(def)).ToBool(&e);
    return e ? def : v;
  };
  // Colours travel as signed 32-bit numbers: 0x80000008 is stored as -2147483640, and the cast
  // back restores the same bits.
  auto colour = [&](const char* key, std::uint32_t def) {
    return static_cast<std::uint32_t>(num(key, static_cast<std::int32_t>(def)));
  };
  appearance_ = num("Appearance", 1);
  borderStyle_ = num("BorderStyle", 1);
  setEnabled(flag("Enabled", true));
  SetDrawingFont(bag.ReadFont("Font", ambient().Font));
  colors_[kFontNormal] = colour("FontNormal", 0x80000008);
  colors_[kFontSelected] = colour("FontSelected", 0x8000000E);
  colors_[kBackNormal] = colour("BackNormal", 0x80000005);
  colors_[kBackSelected] = colour("BackSelected", 0x8000000D);
  colors_[kBackG1] = colour("BackSelectedG1", 0x8000000D);
  colors_[kBackG2] = colour("BackSelectedG2", 0x80000005);
  colors_[kBoxBorder] = colour("BoxBorder", 0x8000000E);
  boxOffset_ = num("BoxOffset", 1);
  boxRadius_ = num("BoxRadius", 0);
  alignment_ = num("Alignment", 0);
  focus_ = flag("Focus", true);
  hover_ = flag("HoverSelection", false);
  wordWrap_ = flag("WordWrap", true);
  const int textHeight = TextHeightOfFont();
  // Rows are never loaded lower than the text: a saved 10 with a text height of 16 becomes 16.
  // This needs the font that was read further up.
  itemHeight_ = std::max(num("ItemHeight", textHeight), textHeight);
  itemHeightAuto_ = flag("ItemHeightAuto", true);
  itemOffset_ = num("ItemOffset", 0);
  itemTextLeft_ = num("ItemTextLeft", 2);
  orderType_ = num("OrderType", 0);
  selectionPicture_ = bag.ReadPicture("SelectionPicture");
  selectMode_ = num("SelectMode", 0);
  selectModeStyle_ = num("SelectModeStyle", 0);
  mousePointer_ = num("MousePointer", 0);
  mouseIcon_ = bag.ReadPicture("MouseIcon");
  listIndex_ = -1;
  RefreshColors();
  SetSurfaceColor(colors_[kBackNormal]);
  SetSurfaceTextColor(colors_[kFontNormal]);
  Cls();
  drawStyle_ = num("DrawStyle", 1);
  Layout();
  return {};
}

void ctxCoolList::WriteProperties(ctlhost::PropertyBag& bag) const {
  auto num = [&](const char* key, std::int32_t v, std::int32_t def) {
    bag.WriteProperty(key, Value(v), Value(def));
  };
  auto flag = [&](const char* key, bool v, bool def) {
    bag.WriteProperty(key, Value(v), Value(def));
  };
  auto colour = [&](const char* key, std::uint32_t v, std::uint32_t def) {
    num(key, static_cast<std::int32_t>(v), static_cast<std::int32_t>(def));
  };
  num("Appearance", appearance_, 1);
  num("BorderStyle", borderStyle_, 1);
  flag("Enabled", isEnabled(), true);
  bag.WriteFont("Font", DrawingFont(), ambient().Font);
  colour("FontNormal", colors_[kFontNormal], 0x80000008);
  colour("FontSelected", colors_[kFontSelected], 0x8000000E);
  colour("BackNormal", colors_[kBackNormal], 0x80000005);
  colour("BackSelected", colors_[kBackSelected], 0x8000000D);
  colour("BackSelectedG1", colors_[kBackG1], 0x8000000D);
  colour("BackSelectedG2", colors_[kBackG2], 0x80000005);
  colour("BoxBorder", colors_[kBoxBorder], 0x8000000E);
  num("BoxOffset", boxOffset_, 1);
  num("BoxRadius", boxRadius_, 0);
  num("Alignment", alignment_, 0);
  flag("Focus", focus_, true);
  flag("HoverSelection", hover_, false);
  flag("WordWrap", wordWrap_, true);
  // The fallback on reading is the font's text height, which is not a fixed number, so 0 is passed
  // as the default here.
  num("ItemHeight", itemHeight_, 0);
  flag("ItemHeightAuto", itemHeightAuto_, true);
  num("ItemOffset", itemOffset_, 0);
  num("ItemTextLeft", itemTextLeft_, 2);
  num("OrderType", orderType_, 0);
  bag.WritePicture("SelectionPicture", selectionPicture_);
  num("SelectMode", selectMode_, 0);
  num("SelectModeStyle", selectModeStyle_, 0);
  num("MousePointer", mousePointer_, 0);
  bag.WritePicture("MouseIcon", mouseIcon_);
  num("DrawStyle", drawStyle_, 1);
}

}  // namespace zv
