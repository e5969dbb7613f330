/*
 * Implements the property page that assigns icons to the items of a menu control. Selecting a
 * control copies its icon entries into icons_; the user edits that copy, and OnApplyChanges writes
 * it back. A click on a list row first stores the entry being edited through StoreEntry, then
 * loads the entry of the new row. current_ and the list's item data both hold an entry's position
 * in icons_ counted from 1, with 0 for none, so the list must be refilled when entries are added
 * or removed. filling_ is raised while code fills the widgets, to keep that from counting as a
 * user's edit.
 */
#include "hookmenu/pagBitmaps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "common/ui/MessageBoxPrompt.h"
#include "hookmenu/cMemDC.h"
#include "hookmenu/ctxCoolList.h"
#include "platform/ctlhost/DrawnControl.h"

namespace zv {

namespace {

using ctlhost::SetTwipsGeometry;

// Compares without regard to case. The cast is needed because tolower is undefined for negative
// char values.
bool SameKey(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Keeps the low 32 bits, so -1 gives FFFFFFFF, at most eight digits. There are no leading zeros:
// 255 gives FF.
std::string Hex(std::int64_t value) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(value & 0xFFFFFFFF));
  return buf;
}

// A width of 0 takes the text's own width, turned into twips at 15 to the pixel: 40 pixels become
// 600.
QLabel* Label(QWidget* parent, const char* text, int left, int top, int width = 0) {
  auto* label = new QLabel(text, parent);
  label->adjustSize();
  SetTwipsGeometry(label, {left, top, width ? width : label->width() * 15, 270});
  return label;
}

QGroupBox* Frame(QWidget* parent, const char* caption, ctlhost::TwipsRect at, bool small) {
  auto* frame = new QGroupBox(caption, parent);
  if (small) {
    QFont f = ctlhost::StdFont("Arial", 7.5, true).ToQFont();
    frame->setFont(f);
  }
  SetTwipsGeometry(frame, at);
  return frame;
}

QComboBox* Combo(QWidget* parent, bool editable, ctlhost::TwipsRect at) {
  auto* box = new QComboBox(parent);
  box->setEditable(editable);
  SetTwipsGeometry(box, at);
  return box;
}

QToolButton* PictureButton(QWidget* parent, QStyle::StandardPixmap pixmap, const char* tip,
                           ctlhost::TwipsRect at) {
  auto* button = new QToolButton(parent);
  button->setIcon(parent->style()->standardIcon(pixmap));
  button->setToolTip(tip);
  SetTwipsGeometry(button, at);
  return button;
}

// A check box whose caption wraps inside its box instead of running past its edge; the whole
// box takes the click.
class WrappingCheckBox : public QCheckBox {
 public:
  // The caption goes to the inner label and not to the base class, which would draw it on one
  // line. The label lets mouse events through, so clicks on it reach the check box.
  WrappingCheckBox(const char* caption, QWidget* parent) : QCheckBox(parent) {
    label_ = new QLabel(caption, this);
    label_->setWordWrap(true);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  void resizeEvent(QResizeEvent* event) override {
    QCheckBox::resizeEvent(event);
    QStyleOptionButton option;
    initStyleOption(&option);
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1 before the style's
    // spacing.
    const int left = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this).right() +
                     1 + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    label_->setGeometry(left, 0, std::max(1, width() - left), height());
  }

 private:
  QLabel* label_;
};

}  // namespace

// Exposes the page's Modified property to late-bound callers. The page owns this object through
// dispatch_, so the reference back to it stays valid. The table is built on first use and shared
// by all instances.
class pagBitmaps::Dispatcher : public com::Dispatch {
 public:
  explicit Dispatcher(pagBitmaps& page) : page_(page) {}
  const com::DispatchTable& Table() const override {
    static const com::DispatchTable table = [] {
      using D = Dispatcher;
      com::DispatchTable t;
      t.Add("Modified", 1, com::DispKind::kGet,
            com::PropGet<D>([](D& d) { return d.page_.Modified(); }));
      t.Add("Modified", 1, com::DispKind::kLet,
            com::PropLet<D, bool>([](D& d, bool v) { d.page_.SetModified(v); }, "pagBitmaps"));
      return t;
    }();
    return table;
  }

 private:
  pagBitmaps& page_;
};

// Positions and sizes are in twips. The change signals are connected last, so building the widgets
// does not mark the page as modified.
pagBitmaps::pagBitmaps(QWidget* parent)
    : PropertyPage("Menu Icons", parent), dispatch_(std::make_unique<Dispatcher>(*this)) {
  SetTwipsGeometry(this, {0, 0, 7185, 5025});
  setFont(ctlhost::StdFont("MS Sans Serif", 8.25).ToQFont());
  Frame1 = Frame(this, "", {120, 0, 4815, 4260}, false);
  labMenu = Label(Frame1, "Menu items:", 120, 240, 885);
  labNum = Label(Frame1, "", 1080, 240, 1650);
  cmdAdd = PictureButton(Frame1, QStyle::SP_FileDialogNewFolder, "Add", {3240, 240, 300, 285});
  cmdRemove = PictureButton(Frame1, QStyle::SP_TrashIcon, "Remove", {3600, 240, 300, 285});
  cmdClear = new QPushButton(style()->standardIcon(QStyle::SP_DialogResetButton), "Clear", Frame1);
  SetTwipsGeometry(cmdClear, {3960, 240, 720, 288});
  lstMenu = new ctxCoolList(Frame1);
  SetTwipsGeometry(lstMenu, {120, 600, 4575, 3360});
  lstMenu->SetFont(ctlhost::StdFont("MS Sans Serif", 8.25));
  lstMenu->SetFontSelected(0x0040C0);
  lstMenu->SetBackSelected(0xFF8080);
  lstMenu->SetBoxBorder(0x800000);
  lstMenu->SetFocus(false);
  lstMenu->SetItemHeightAuto(false);
  lstMenu->SetItemHeight(20);
  lstMenu->SetItemOffset(2);
  // Style 4 draws the selected row as a box in the selected colour with a border, and draw style 2
  // below splits the row text at its tabs, as FillList writes it.
  lstMenu->SetSelectModeStyle(4);
  lstMenu->SetDrawStyle(2);

  fraControls = Frame(this, "Menu Icon", {5075, 0, 2040, 2415}, true);
  Label(fraControls, "Menu Item:", 240, 240);
  cobMenus = Combo(fraControls, true, {240, 480, 1620, 315});
  Label(fraControls, "Bitmap:", 240, 960);
  picBmp = new QLabel(fraControls);
  picBmp->setFrameShape(QFrame::Panel);
  picBmp->setFrameShadow(QFrame::Sunken);
  SetTwipsGeometry(picBmp, {840, 960, 1035, 645});
  // A child of picBmp, so the picture is clipped to the frame and can be dragged about inside it.
  imgBmp = new QLabel(picBmp);
  SetTwipsGeometry(imgBmp, {360, 120, 345, 345});
  imgBmp->setCursor(Qt::SizeAllCursor);
  imgBmp->installEventFilter(this);
  cmdOpen = PictureButton(fraControls, QStyle::SP_DialogOpenButton, "Open", {360, 1200, 300, 285});
  Label(fraControls, "Mask Color:", 240, 1680);
  cobMaskColor = Combo(fraControls, true, {240, 1920, 1620, 315});
  fraControls->hide();

  fraCommon = Frame(this, "Common", {5075, 2450, 2025, 1815}, true);
  chkDisabled = new WrappingCheckBox("Select disabled menu items", fraCommon);
  SetTwipsGeometry(chkDisabled, {240, 240, 1692, 432});
  chkSystemFont = new WrappingCheckBox("Use system font", fraCommon);
  SetTwipsGeometry(chkSystemFont, {240, 720, 1692, 345});
  Label(fraCommon, "Bitmap size:", 240, 1080);
  cobSize = Combo(fraCommon, true, {168, 1320, 1356, 315});
  Label(fraCommon, "px", 1680, 1320);

  fraCustom = Frame(this, " Custom", {120, 4250, 6975, 735}, false);
  Label(fraCustom, "Menu Draw Style", 120, 300);
  cboMenuStyle = Combo(fraCustom, false, {1440, 240, 1356, 315});
  Label(fraCustom, " Draw Style", 2805, 300);
  cboDraw = Combo(fraCustom, false, {3720, 240, 1356, 315});
  Label(fraCustom, "AutoColumns", 5160, 300);
  cboAutoColumn = Combo(fraCustom, false, {6120, 240, 735, 315});

  lstMenu->Click = [this] { ListClick(); };
  lstMenu->DblClick = [this] { ListDblClick(); };
  connect(cmdAdd, &QToolButton::clicked, this, [this] { AddClicked(); });
  connect(cmdRemove, &QToolButton::clicked, this, [this] { RemoveClicked(); });
  connect(cmdClear, &QPushButton::clicked, this, [this] { ClearClicked(); });
  connect(cmdOpen, &QToolButton::clicked, this, [this] { OpenClicked(); });
  for (QCheckBox* box : {chkSystemFont, chkDisabled})
    connect(box, &QCheckBox::toggled, this, [this] { Touched(); });
  for (QComboBox* box : {cboMenuStyle, cboDraw, cboAutoColumn, cobSize, cobMaskColor, cobMenus}) {
    connect(box, &QComboBox::currentIndexChanged, this, [this] { Touched(); });
    // Typing in an editable box changes its text without changing the index, so both signals are
    // needed.
    if (box->isEditable()) connect(box, &QComboBox::editTextChanged, this, [this] { Touched(); });
  }
}

// The list is a child widget that Qt deletes after this destructor has run; its handlers capture
// the page and are removed first.
pagBitmaps::~pagBitmaps() {
  if (lstMenu) {
    lstMenu->Click = nullptr;
    lstMenu->DblClick = nullptr;
  }
}

com::Dispatch& pagBitmaps::Object() {
  return *dispatch_;
}

// modified_ covers edits not yet stored and can be cleared again. changedSinceLoad_ stays set
// until another control is loaded, so storing an entry does not make the page look unchanged.
void pagBitmaps::SetModified(bool value) {
  modified_ = value;
  changedSinceLoad_ = changedSinceLoad_ || value;
  SetChanged(changedSinceLoad_);
}

void pagBitmaps::Touched() {
  if (!filling_) SetModified(true);
}

void pagBitmaps::OnInitialize() {
  filling_ = true;
  for (int i = 0; i <= 999; ++i) cboAutoColumn->addItem(QString::number(i));
  cobMaskColor->addItems({"#FF00FF - Magenta", "#C0C0C0 - Grey"});
  cobSize->addItems({"16", "20", "24", "28", "32"});
  cboMenuStyle->addItems({"Default", "Xp Style"});
  cboDraw->addItems({"Default", "Custom"});
  filling_ = false;
  lstMenu->SetTabs("30, 150");
}

// If the same control is selected again, the working copy with its edits is kept. Otherwise
// current_ is reset before the refill, so that the previous control's entry is not stored into the
// new collection. FillList must come before ListClick, which writes the option widgets back to the
// control.
void pagBitmaps::OnSelectionChanged() {
  auto first = std::dynamic_pointer_cast<zvMenuControl>(FirstSelected());
  if (first && first == control_) {
    SetChanged(changedSinceLoad_);
    return;
  }
  changedSinceLoad_ = false;
  current_ = 0;
  control_ = first;
  icons_ = control_ ? control_->GetBitmapCollection() : std::vector<zvMenuControl::IconEntry>{};
  FillList();
  ListClick();
}

// Returns the position counted from 1, so that 0 can mean not found and the result can be tested
// directly.
int pagBitmaps::FindEntry(const std::string& key) const {
  for (std::size_t i = 0; i < icons_.size(); ++i)
    if (SameKey(icons_[i].key, key)) return static_cast<int>(i) + 1;
  return 0;
}

// Rebuilds the rows and reloads the option widgets from the control, keeping the current row and
// the scroll position where they still exist. A row is mark, tab, caption, tab, menu key, where
// the mark is a plus sign if the item has an icon entry.
void pagBitmaps::FillList() {
  filling_ = true;
  const std::int32_t index = lstMenu->ListIndex();
  const std::int32_t top = lstMenu->TopIndex();
  lstMenu->Clear();
  const std::vector<menu::MenuControl*> menus =
      control_ ? control_->GetMenuControls() : std::vector<menu::MenuControl*>{};
  for (const menu::MenuControl* m : menus) {
    const std::string key = m->MenuKey();
    const int entry = FindEntry("#" + key);
    std::string caption;
    // A tab inside the caption, as before a shortcut text, would split off another column and
    // shift the key out of the third, where ItemKey reads it. It is written as a backslash and a
    // t.
    for (char c : m->Caption()) caption += c == '\t' ? std::string("\\t") : std::string(1, c);
    // The page's own list takes every row it is given.
    (void)lstMenu->AddItem((entry ? "+" : "") + std::string("\t") + caption + "\t" + key, 0, 0,
                           entry,
                           entry ? icons_[static_cast<std::size_t>(entry - 1)].picture : nullptr);
  }
  lstMenu->show();
  if (index >= 0)
    // Indexes inside the list just filled; a top it no longer reaches keeps its place.
    (void)lstMenu->SetListIndex(index < lstMenu->ListCount() ? index : lstMenu->ListCount() - 1);
  (void)lstMenu->SetTopIndex(top);
  cobMenus->clear();
  // Captions beginning with a dash are left out. An offered text has the form mnuOpen (Open);
  // StoreEntry cuts it at the first blank to get the key back.
  for (const menu::MenuControl* m : menus)
    if (m->Caption().rfind("-", 0) != 0)
      cobMenus->addItem(QString::fromStdString(m->MenuKey() + " (" + m->Caption() + ")"));
  if (control_) {
    chkDisabled->setChecked(control_->SelectDisabled());
    chkSystemFont->setChecked(control_->UseSystemFont());
    cobSize->setEditText(QString::number(control_->BitmapSize()));
    cobSize->setCurrentIndex(cobSize->findText(QString::number(control_->BitmapSize())));
    // The box counts from 0 and the control from 1; StoreEntry adds the 1 again.
    cboDraw->setCurrentIndex(control_->DrawStyle() == zvMenuControl::MS_Custom ? 1 : 0);
    cboMenuStyle->setCurrentIndex(control_->MenuDrawStyle() == 1 ? 0 : 1);
    cboAutoColumn->setCurrentIndex(
        cboAutoColumn->findText(QString::number(control_->AutoColumn())));
  }
  filling_ = false;
  labNum->setText(QString::number(icons_.size()) + " icon(s)");
}

// Reads up to eight hex digits after optional blanks and an optional # or &H, and stops at the
// first other character: "#FF00FF - Magenta" gives 0xFF00FF. Without a digit there is no value,
// and the caller keeps the old mask.
std::optional<std::int64_t> pagBitmaps::ParseMask(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '#') {
    ++i;
  } else if (i + 1 < text.size() && text[i] == '&' && (text[i + 1] == 'H' || text[i + 1] == 'h')) {
    i += 2;
  }
  std::int64_t value = 0;
  std::size_t digits = 0;
  for (; i < text.size() && digits < 8 && std::isxdigit(static_cast<unsigned char>(text[i]));
       ++i, ++digits)
    value = value * 16 + std::stoi(std::string(1, text[i]), nullptr, 16);
  if (!digits) return std::nullopt;
  return value;
}

// Writes the edited entry to icons_, then the options straight to the control, without waiting for
// OnApplyChanges. The entry is written only if something was modified; the options are written
// whenever a control is loaded.
void pagBitmaps::StoreEntry() {
  if (current_ > 0 && current_ <= static_cast<int>(icons_.size()) && modified_) {
    zvMenuControl::IconEntry& e = icons_[static_cast<std::size_t>(current_ - 1)];
    const std::string menuText = cobMenus->currentText().toStdString();
    const std::string key = "#" + menuText.substr(0, menuText.find(' '));
    // A key another entry has already: the entry stays under its own.
    const int other = FindEntry(key);
    // Finding the entry itself is allowed, so that a change of case alone is accepted.
    if (!other || other == current_) e.key = key;
    e.picture = preview_;
    if (auto mask = ParseMask(cobMaskColor->currentText().toStdString())) e.mask = *mask;
  }
  if (control_) {
    const bool wasFilling = filling_;
    filling_ = true;
    control_->SetSelectDisabled(chkDisabled->isChecked());
    control_->SetUseSystemFont(chkSystemFont->isChecked());
    bool ok = false;
    const int size = cobSize->currentText().toInt(&ok);
    // Text that is not a whole number leaves the control's size as it was.
    if (ok) control_->SetBitmapSize(size);
    control_->SetDrawStyle(cboDraw->currentIndex() + 1);
    control_->SetMenuDrawStyle(cboMenuStyle->currentIndex() + 1);
    const int columns = cboAutoColumn->currentText().toInt(&ok);
    if (ok) control_->SetAutoColumn(columns);
    filling_ = wasFilling;
  }
  if (modified_) {
    // Has to follow the writes above, because it reloads the option widgets from the control and
    // would otherwise bring the old values back.
    FillList();
    SetModified(false);
  }
}

std::string pagBitmaps::ItemKey() const {
  std::string text;
  // ItemText yields an error that tests true on failure, in which case the key is empty.
  if (lstMenu->ItemText(lstMenu->ListIndex(), &text)) return {};
  const std::vector<std::string> parts = ctxCoolList::TabParts(text);
  return parts.size() >= 3 ? parts[2] : std::string();
}

bool pagBitmaps::ItemHasEntry() const {
  std::string text;
  if (lstMenu->ItemText(lstMenu->ListIndex(), &text)) return false;
  return !ctxCoolList::TabParts(text)[0].empty();
}

// Ignored while the widgets are being filled. The row and its entry number are read after
// StoreEntry, since that may rebuild the list.
void pagBitmaps::ListClick() {
  if (filling_) return;
  StoreEntry();
  const std::int32_t index = lstMenu->ListIndex();
  current_ = index >= 0 ? lstMenu->ItemData(index) : 0;
  if (current_ <= 0 || current_ > static_cast<int>(icons_.size())) {
    current_ = 0;
    cmdAdd->setEnabled(true);
    cmdRemove->setEnabled(false);
    fraControls->hide();
  } else {
    const zvMenuControl::IconEntry& e = icons_[static_cast<std::size_t>(current_ - 1)];
    filling_ = true;
    // The key alone, as typed; no offered item reads exactly so.
    const std::string key = e.key.substr(e.key.rfind('#', 0) == 0 ? 1 : 0);
    cobMenus->setCurrentIndex(-1);
    cobMenus->setEditText(QString::fromStdString(key));
    ShowPreview(nullptr);
    ShowPreview(e.picture);
    cobMaskColor->setEditText(QString::fromStdString("#" + Hex(e.mask)));
    filling_ = false;
    fraControls->show();
    cmdAdd->setEnabled(false);
    cmdRemove->setEnabled(true);
  }
  // Overrides the choice above: a separator row can neither be given an icon nor have one removed.
  if (index >= 0 && lstMenu->ItemSeperator(index)) {
    cmdAdd->setEnabled(false);
    cmdRemove->setEnabled(false);
  }
}

void pagBitmaps::ListDblClick() {
  const std::int32_t index = lstMenu->ListIndex();
  if (index >= 0 && !lstMenu->ItemSeperator(index)) AddClicked();
}

// Adds an entry without a picture for the current row, unless the row has one. FillList then gives
// the row its entry number, which ListClick needs to open the new entry.
void pagBitmaps::AddClicked() {
  const std::int32_t index = lstMenu->ListIndex();
  if (index >= 0 && !ItemHasEntry()) {
    StoreEntry();
    icons_.push_back({nullptr, zvMenuControl::kDefaultMask, "#" + ItemKey()});
    FillList();
    // Indexes inside the list just filled.
    (void)lstMenu->SetListIndex(index);
    ListClick();
    // Set after ListClick, because StoreEntry inside it would clear the mark.
    SetModified(true);
  }
  (void)lstMenu->SetListIndex(index);
}

// Removes the row's entry but leaves the menu item in the list. Later entries move down by one, so
// entry 3 becomes 2 once entry 2 is gone, and FillList has to renumber the rows.
void pagBitmaps::RemoveClicked() {
  const std::int32_t index = lstMenu->ListIndex();
  if (index < 0) return;
  if (ItemHasEntry()) {
    if (const int at = FindEntry("#" + ItemKey())) icons_.erase(icons_.begin() + (at - 1));
    // The old number could now name a different entry, which StoreEntry would overwrite with the
    // widgets' contents.
    current_ = 0;
  }
  FillList();
  current_ = 0;
  (void)lstMenu->SetListIndex(index < lstMenu->ListCount() ? index : lstMenu->ListCount() - 1);
  ListClick();
  SetModified(true);
}

void pagBitmaps::ClearClicked() {
  ui::MessageBoxPrompt box(this);
  // A prompt set from outside takes the place of the message box, so the question can be answered
  // without a window.
  ui::Prompt& ask = prompt ? *prompt : box;
  if (ask.MsgBox("Are you sure you want to remove all Icons?", ui::kVbQuestion | ui::kVbYesNo,
                 "Clear") != ui::kVbYes)
    return;
  icons_.clear();
  current_ = 0;
  FillList();
  ListClick();
  SetModified(true);
}

// Loads a picture into the preview and suggests a mask colour. icons_ itself changes at the next
// StoreEntry, which Touched at the end prepares by marking the page modified. An unreadable file
// changes nothing.
void pagBitmaps::OpenClicked() {
  std::optional<std::string> file;
  if (chooseFile) {
    file = chooseFile(kFilter);
  } else {
    const QString name = QFileDialog::getOpenFileName(
        this, QString(), QString(), "Icons And Graphics (*.ico *.bmp *.gif *.jpg);;All files (*)");
    if (!name.isEmpty()) file = name.toStdString();
  }
  // A cancelled dialog ends the handler before anything changes.
  if (!file) return;
  const QImage image(QString::fromStdString(*file));
  if (image.isNull()) return;
  const bool icon = QString::fromStdString(*file).endsWith(".ico", Qt::CaseInsensitive);
  ShowPreview(nullptr);
  ShowPreview(ctlhost::StdPicture::FromImage(
      image, icon ? ctlhost::StdPicture::kIcon : ctlhost::StdPicture::kBitmap));
  cMemDC dc;
  if (dc.Init(image.width(), image.height())) {
    dc.PaintPicture(preview_);
    const bool wasFilling = filling_;
    filling_ = true;
    cobMaskColor->setEditText(
        QString::fromStdString("#" + Hex(dc.GetPixel(0, image.height() - 1))));
    filling_ = wasFilling;
  }
  CentrePreview();
  Touched();
}

// Sets preview_, which StoreEntry copies into the entry, as well as the visible label. With no
// picture the label shrinks to nothing, leaving nothing to drag.
void pagBitmaps::ShowPreview(ctlhost::Picture picture) {
  preview_ = std::move(picture);
  if (!preview_ || preview_->Image().isNull()) {
    imgBmp->setPixmap(QPixmap());
    imgBmp->resize(0, 0);
    return;
  }
  imgBmp->setPixmap(QPixmap::fromImage(preview_->Image()));
  imgBmp->resize(preview_->PixelWidth(), preview_->PixelHeight());
  CentrePreview();
}

// For an inner width of 60, a picture 32 wide starts 14 pixels in; one 100 wide starts at -20 and
// is cut equally on both sides.
void pagBitmaps::CentrePreview() {
  const QRect inner = picBmp->contentsRect();
  imgBmp->move(inner.left() + (inner.width() - imgBmp->width()) / 2,
               inner.top() + (inner.height() - imgBmp->height()) / 2);
}

void pagBitmaps::DragStart(QPoint at) {
  dragging_ = true;
  dragStart_ = at;
}

void pagBitmaps::DragMove(QPoint at) {
  if (!dragging_) return;
  imgBmp->move(imgBmp->pos() + (at - dragStart_));
  // Moves the reference point along, so the next call adds just the distance covered since this
  // one.
  dragStart_ = at;
}

// Lets go of the picture and brings it to a valid place. Dragging changes the view alone; the
// stored picture is not touched.
void pagBitmaps::DragEnd(QPoint at) {
  if (!dragging_) return;
  DragMove(at);
  const QRect inner = picBmp->contentsRect();
  const auto settle = [](int pos, int size, int room, int origin) {
    // A picture smaller than the frame goes back to the centre. A larger one is kept covering it:
    // with size 100, room 60 and origin 0, a position of -70 becomes -40 and one of 10 becomes 0.
    if (size < room) return origin + (room - size) / 2;
    // Larger: it still covers the frame, no empty strip at either side.
    if (pos + size < origin + room) pos = origin + room - size;
    if (pos > origin) pos = origin;
    return pos;
  };
  imgBmp->move(settle(imgBmp->x(), imgBmp->width(), inner.width(), inner.left()),
               settle(imgBmp->y(), imgBmp->height(), inner.height(), inner.top()));
  dragging_ = false;
}

bool pagBitmaps::eventFilter(QObject* watched, QEvent* event) {
  if (watched == imgBmp) {
    const auto at = [&](QEvent* e) {
      // Converted to the frame's coordinates, because the label moves under the pointer during the
      // drag and positions relative to it would shift with each step.
      return imgBmp->mapTo(picBmp, static_cast<QMouseEvent*>(e)->position().toPoint());
    };
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        DragStart(at(event));
        return true;
      case QEvent::MouseMove:
        DragMove(at(event));
        return true;
      case QEvent::MouseButtonRelease:
        DragEnd(at(event));
        return true;
      default:
        break;
    }
  }
  return PropertyPage::eventFilter(watched, event);
}

// Stores the pending entry first so that the collection handed over includes it. Dropping control_
// makes the next selection change load the control afresh. SetChanged comes last, since StoreEntry
// may have reported the page as changed.
void pagBitmaps::OnApplyChanges() {
  StoreEntry();
  if (control_) control_->SetBitmapCollection(icons_);
  control_.reset();
  SetChanged(false);
}

}  // namespace zv
