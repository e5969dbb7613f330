/*
 * Keeps the licence agreements of the recordset rsLicense in a list and edits one of them in a
 * panel of boxes and formatted notes. The list and the editor share that recordset's position:
 * Find walks it to a row by lGUID, and loading, saving and deleting then act on the row where it
 * stopped. Every edit sets a mark for its box and enables Save; SaveAgreement writes the marked
 * boxes and puts the row back into the list. Filling the boxes from code sets the same marks, so
 * ClearDataChange has to run after a fill.
 */
#include "manager/forms/frmLicense.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/ui/RichText.h"
#include "common/ui/RightClick.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_ListView.h"
#include "manager/shell/m_Localize.h"
#include "manager/software/GroupList.h"
#include "platform/ctlhost/StdPicture.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "uicontrols/zvButton.h"

namespace manager {

namespace {

// The columns of the boxes that hold data; 3, 4, 8 and 9 only take part in the layout.
constexpr std::array<const char*, 10> kColumns = {
    "DisplayName", "Number",    "LicenseKeys",    nullptr, nullptr,
    "Vendor",      "VendorWeb", "ExpirationDate", nullptr, nullptr};
// Applies to the one-line boxes only; the QTextEdit boxes get no limit.
constexpr int kTextLimit = 255;

// Cuts at the first CR LF, so a vendor stored as "Acme\r\nMain Street" takes one line in the list
// as "Acme". A lone "\n" does not end the line.
std::string FirstLine(const std::string& text) {
  const std::size_t end = text.find("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

// The boxes show lines ended by "\n"; the table keeps CR LF.
std::string ToStored(const QString& text) {
  // Expects bare "\n", as toPlainText gives it: text that already held CR LF would come out as CR
  // CR LF.
  return QString(text).replace(u'\n', QStringLiteral("\r\n")).toStdString();
}
// The reverse of ToStored: "a\r\nb" is shown as "a\nb". Without it a stored break would bring its
// CR into the box.
QString FromStored(const std::string& text) {
  return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

// Binds the controls of the loaded form to the members, connects their signals, then fills the
// groups and the list. The order matters: LoadForm has to come before any control lookup, and the
// toolbar is built only once its combo boxes and buttons are bound.
frmLicense::frmLicense(SoftwareWindowContext context, NotesToolbarSettings notes, QWidget* parent)
    : ctlhost::Form("frmLicense", parent), context_(std::move(context)) {
  // ownPrompt_ is a member, so the pointer stays valid as long as the form does.
  if (context_.prompt == nullptr) context_.prompt = &ownPrompt_;
  forms::LoadForm(*this);
  swwin::StyleFrame(*this, context_.holderBackColor);
  LocalizeForm(*this, UIFontName());
  zvButton1 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton1"));
  cboGroups = forms::ControlAs<QComboBox>(*this, "cboGroups");
  ListView1 = forms::ControlAs<QTreeWidget>(*this, "ListView1");
  picValues = qobject_cast<QWidget*>(forms::Control(*this, "picValues"));
  swwin::StyleFrame(*picValues, context_.holderBackColor);
  for (int i = 0; i < 2; ++i) {
    zvButtonMenu[static_cast<std::size_t>(i)] = dynamic_cast<zv::zvButton*>(
        forms::Control(*this, "zvButtonMenu(" + std::to_string(i) + ")"));
  }
  zvButtonMenu[0]->SetPicture(forms::ControlPicture("new"));
  zvButtonMenu[1]->SetPicture(forms::ControlPicture("disk"));
  for (std::size_t i = 0; i < 10; ++i) {
    const std::string n = "(" + std::to_string(i) + ")";
    txtCustom[i] = qobject_cast<QWidget*>(forms::Control(*this, "txtCustom" + n));
    lblCustom[i] = forms::ControlAs<QLabel>(*this, "lblCustom" + n);
    // Both kinds of box set their own mark and enable Save. Each lambda captures i by value, so a
    // box keeps its own index after the loop has moved on.
    if (auto* line = qobject_cast<QLineEdit*>(txtCustom[i])) {
      line->setMaxLength(kTextLimit);
      QObject::connect(line, &QLineEdit::textChanged, this, [this, i] {
        marks_[i] = true;
        SaveOption(true);
      });
    } else if (auto* edit = qobject_cast<QTextEdit*>(txtCustom[i])) {
      QObject::connect(edit, &QTextEdit::textChanged, this, [this, i] {
        marks_[i] = true;
        SaveOption(true);
      });
    }
  }
  RichTextBox1 = forms::ControlAs<QTextEdit>(*this, "RichTextBox1");
  RichTextBox1->setAcceptRichText(false);  // pasted text keeps the box's format
  QObject::connect(RichTextBox1, &QTextEdit::textChanged, this, [this] {
    notesMark_ = true;
    SaveOption(true);
  });

  // The formatting strip: only its elements 0 to 3 act.
  for (std::size_t i = 0; i < zvButton8.size(); ++i) {
    zvButton8[i] =
        dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton8(" + std::to_string(i) + ")"));
    // toolbar_ is still null here. The lambda reads it at the time of the click, when the
    // constructor has set it.
    zvButton8[i]->Click = [this, i] { toolbar_->ButtonClick(static_cast<int>(i)); };
  }
  ComboFont = forms::ControlAs<QComboBox>(*this, "ComboFont");
  ComboFontSize = forms::ControlAs<QComboBox>(*this, "ComboFontSize");
  ComboFontSize->setInsertPolicy(QComboBox::NoInsert);
  picFontColor = forms::ControlAs<QLabel>(*this, "picFontColor");
  toolbar_ = std::make_unique<NotesToolbar>(RichTextBox1, ComboFont, ComboFontSize, zvButton8,
                                            picFontColor, std::move(notes));
  // A format change made through the toolbar counts as a change of the notes, just as typed text
  // does.
  toolbar_->formatted = [this] {
    notesMark_ = true;
    SaveOption(true);
  };
  toolbar_->SetUp();
  // The change signals are connected already, so whatever SetUp altered in the notes must not
  // count as an edit by the user.
  ClearDataChange(false);
  QObject::connect(ComboFont, &QComboBox::activated, this, [this] { toolbar_->FontChosen(); });
  QObject::connect(ComboFontSize, &QComboBox::activated, this, [this](int index) {
    // The flag is dropped after one report, so the next size picked from the list is applied
    // again.
    if (!typedSize_) toolbar_->SizeChosen(index);
    typedSize_ = false;
  });
  if (ComboFontSize->lineEdit() != nullptr) ComboFontSize->lineEdit()->installEventFilter(this);
  RichTextBox1->installEventFilter(this);
  RichTextBox1->viewport()->installEventFilter(this);
  ui::KeepRightClick(*RichTextBox1);
  // The fields as they are read, left column then right, then the notes, the list, the groups.
  QWidget* const order[] = {txtCustom[0], txtCustom[1], txtCustom[2], txtCustom[5],
                            txtCustom[6], txtCustom[7], ComboFont,    ComboFontSize,
                            RichTextBox1, ListView1,    cboGroups};
  // Chains each control to the one before it, which makes the array above the whole tab order:
  // moving an entry there moves its stop.
  for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  // Tab leaves a box of several lines as it leaves a one-line box.
  for (QWidget* box : {txtCustom[2], txtCustom[5], static_cast<QWidget*>(RichTextBox1)})
    if (auto* edit = qobject_cast<QTextEdit*>(box)) edit->setTabChangesFocus(true);

  // Columns: the captions without their ":".
  QStringList headers;
  // Four captions, in the order in which RowOfRecord fills a row: name, number, vendor, expiration
  // date. A column added to one has to be added to the other.
  for (int id : {2802, 2803, 2804, 2807}) headers << swwin::QRes(id).remove(u':');
  ListView1->setHeaderLabels(headers);
  list_ = std::make_unique<ui::QtKeyedList>(ListView1, context_.images);
  list_->Clear();

  cboGroups->addItem(QString());
  cboGroups->setCurrentIndex(0);
  QObject::connect(cboGroups, &QComboBox::activated, this, [this](int i) { GroupChoice(i); });
  // The list key of a row is kept in the item's data at Qt::UserRole + 1; LoadAgreement takes the
  // lGUID out of it.
  QObject::connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    LoadAgreement(item->data(0, Qt::UserRole + 1).toString().toStdString());
  });
  QObject::connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (ReportList* list = forms::ListViewOf(*this, "ListView1")) SortListView(*list, column, "");
  });
  zvButtonMenu[0]->Click = [this] { NewAgreement(); };
  zvButtonMenu[1]->Click = [this] { SaveAgreement(); };
  ListView1->viewport()->installEventFilter(this);
  picValues->installEventFilter(this);
  // Nothing has been edited yet, so Save starts disabled, also when there is no groups recordset
  // and the block below is skipped.
  SaveOption(false);

  if (db::Db().rsGroups) {
    swwin::FillGroupList(cboGroups);
    const std::vector<std::string> entries = software::GroupListEntries(db::Db().rsGroups.get());
    if (const auto at = software::RememberedEntry(entries)) {
      cboGroups->setCurrentIndex(static_cast<int>(*at));
      // setCurrentIndex does not emit activated, which reports choices by the user only, so the
      // remembered group has to be passed on by hand.
      GroupChoice(static_cast<int>(*at));
    }
    if (ReportList* list = forms::ListViewOf(*this, "ListView1")) {
      list->SetSortKey(0);
      list->SetOrder(SortOrder::kAscending);
      list->SetSorted(true);
    }
    HentData();
    SaveOption(false);
    ClearDataChange(false);
  }
  Layout();
}

// Gives the box's content in the form the table keeps: multi-line text with CR LF, one-line text
// as it is. An element that is neither kind of box gives an empty string.
std::string frmLicense::Text(int index) const {
  QWidget* box = Box(index);
  if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text().toStdString();
  if (auto* edit = qobject_cast<QTextEdit*>(box)) return ToStored(edit->toPlainText());
  return {};
}

// A text that differs from the old one fires textChanged, which marks the box as changed and
// enables Save. Callers that load data clear the marks afterwards.
void frmLicense::SetText(int index, const std::string& text) {
  QWidget* box = Box(index);
  if (auto* line = qobject_cast<QLineEdit*>(box)) {
    line->setText(QString::fromStdString(text));
  } else if (auto* edit = qobject_cast<QTextEdit*>(box)) {
    edit->setPlainText(FromStored(text));
  }
}

// Switches the button only. SaveAgreement does not look at this state, and the marks are kept
// apart from it.
void frmLicense::SaveOption(bool enabled) {
  zvButtonMenu[1]->SetEnabled(enabled);
}

bool frmLicense::CheckDataChange() const {
  for (bool mark : marks_) {
    if (mark) return true;
  }
  return notesMark_;
}

// With clearFields the editor is emptied and the notes can be edited again; without it the texts
// stay and just the marks go.
void frmLicense::ClearDataChange(bool clearFields) {
  if (clearFields) {
    for (int i = 0; i < 10; ++i) SetText(i, "");
    RichTextBox1->clear();
    notesReadOnly_ = false;
    RichTextBox1->setReadOnly(false);
  }
  // Has to follow the clearing above: emptying a filled box fires its change signal, which would
  // set the mark and enable Save again.
  marks_.fill(false);
  notesMark_ = false;
  SaveOption(false);
}

// Reads the row on which rsLicense stands, so the caller must have positioned it. The key is
// "@guid" and the lGUID, which LoadAgreement takes apart again and SaveAgreement uses to find the
// item.
ui::ListRow frmLicense::RowOfRecord() const {
  const db::RecordsetPtr& rs = db::Db().rsLicense;
  return {"@guid" + db::FieldValue(rs, "lGUID").ToText(),
          db::FieldValue(rs, "DisplayName").ToText(),
          "license",
          {db::FieldValue(rs, "Number").ToText(), FirstLine(db::FieldValue(rs, "Vendor").ToText()),
           db::FieldValue(rs, "ExpirationDate").ToText()}};
}

// Rebuilds the list from the table. The texts in the editor stay, but their marks are cleared and
// no agreement is current, so DeleteRecord refuses until one is loaded or saved.
void frmLicense::HentData() {
  list_->Clear();
  const db::RecordsetPtr& rs = db::Db().rsLicense;
  if (rs) {
    // No message: the list shows the agreements read before a row that cannot be read.
    (void)jet::WalkAll(*rs, [&] { list_->AddRow(RowOfRecord()); });
  }
  ClearDataChange(false);
  ListView1->setCurrentItem(nullptr);
  ListView1->clearSelection();
  current_.reset();
}

// Walks the table comparing lGUID. The callback returns false on a match, which stops the walk
// there and leaves the recordset on that row for the caller to read, edit or delete. This moves
// the shared position although the method is const.
bool frmLicense::Find(const std::string& guid) const {
  const db::RecordsetPtr& rs = db::Db().rsLicense;
  if (!rs) return false;
  bool found = false;
  // A row that cannot be read ends the search, as not found.
  (void)jet::WalkAll(*rs, [&] { return !(found = db::FieldValue(rs, "lGUID").ToText() == guid); });
  return found;
}

// Takes a list key such as "@guid{A}", drops its five-character prefix and looks for "{A}". A key
// without the prefix, or an agreement no longer in the table, leaves the editor as it was.
void frmLicense::LoadAgreement(const std::string& key) {
  if (key.rfind("@guid", 0) != 0) return;
  const std::string guid = key.substr(5);
  if (!Find(guid)) return;
  // Comes before the fill because null columns are skipped below; without it they would go on
  // showing the values of the agreement loaded before.
  ClearDataChange(true);
  existingRecord_ = true;
  const db::RecordsetPtr& rs = db::Db().rsLicense;
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    if (kColumns[i] == nullptr) continue;
    const jet::Value v = db::FieldValue(rs, kColumns[i]);
    if (!v.IsNull()) SetText(static_cast<int>(i), v.ToText());
  }
  if (const jet::Value notes = db::FieldValue(rs, "MoreInfo"); !notes.IsNull()) {
    // Notes that the box cannot hold in full are shown but locked, and SaveAgreement leaves their
    // stored text alone.
    notesReadOnly_ = ui::SetRtf(*RichTextBox1->document(), notes.ToText()).ReadOnly();
    RichTextBox1->setReadOnly(notesReadOnly_);
  }
  SaveOption(false);
  // Filling the boxes has marked them; without this, the next save would write every filled box
  // back and CheckDataChange would report edits nobody made.
  ClearDataChange(false);
  current_ = guid;
}

// Empties the editor only. The table gets no row until SaveAgreement, which sees existingRecord_
// as false and adds one.
void frmLicense::NewAgreement() {
  ClearDataChange(true);
  existingRecord_ = false;
}

// Adds or edits one row, carried by a single status: after the first failure the remaining steps
// are skipped and that error reaches the message. Returns true only once Update has succeeded.
bool frmLicense::SaveAgreement() {
  const db::RecordsetPtr& rs = db::Db().rsLicense;
  if (!rs) return false;
  std::string guid;
  jet::Status status;
  if (!existingRecord_) {
    guid = db::NewGUID();
    status = rs->AddNew();
    if (status.ok()) status = rs->SetValue("lGUID", jet::Value(guid));
  } else {
    guid = current_.value_or("");
    // An agreement that is gone from the table becomes a failed status, so it is reported like a
    // failed write and no other row gets edited.
    status = Find(guid) ? rs->Edit() : jet::Status::Error(3021);
  }
  for (std::size_t i = 0; i < kColumns.size() && status.ok(); ++i) {
    // Unmarked columns are left out, so an edit of the number alone does not rewrite the vendor.
    if (kColumns[i] != nullptr && marks_[i]) {
      status = rs->SetValue(kColumns[i], jet::Value(Text(static_cast<int>(i))));
    }
  }
  if (status.ok() && notesMark_ && !notesReadOnly_) {
    status = rs->SetValue("MoreInfo", jet::Value(ui::GetRtf(*RichTextBox1->document())));
  }
  if (status.ok()) status = rs->Update();
  if (!status.ok()) {
    // The stored row stays as it was; the marks and Save stay for another try.
    // The failed step's error is the one reported.
    if (rs->EditMode() != jet::kEditNone) (void)rs->CancelUpdate();
    context_.prompt->MsgBox(status.Description(), ui::kVbCritical, swwin::Res(2800));
    return false;
  }
  SaveOption(false);
  // Puts the recordset on the row just saved, which matters most after AddNew, because RowOfRecord
  // below reads whatever row is current.
  Find(guid);
  current_ = guid;
  const ui::ListRow row = RowOfRecord();
  if (existingRecord_) {
    if (QTreeWidgetItem* item = list_->Item(row.key)) {
      item->setText(0, QString::fromStdString(row.text));
      for (std::size_t c = 0; c < row.subItems.size(); ++c) {
        // Column 0 holds the row's text, so sub-items are shifted by one: subItems[0], the number,
        // goes to column 1.
        item->setText(static_cast<int>(c) + 1, QString::fromStdString(row.subItems[c]));
      }
    }
  } else {
    list_->AddRow(row);
    // From here on the agreement exists, so a second Save edits this row instead of adding
    // another.
    existingRecord_ = true;
    // Selecting from code does not emit itemClicked, so the agreement is not loaded again over the
    // editor.
    if (QTreeWidgetItem* item = list_->Item(row.key)) ListView1->setCurrentItem(item);
  }
  return true;
}

// Find comes first because Delete removes the row the recordset stands on. With no current
// agreement, or one no longer in the table, it returns false without a message.
bool frmLicense::DeleteRecord() {
  if (!current_) return false;
  const db::RecordsetPtr& rs = db::Db().rsLicense;
  if (!rs || !Find(*current_)) return false;
  if (const jet::Status status = rs->Delete(); !status.ok()) {
    context_.prompt->MsgBox(status.Description(), ui::kVbCritical, swwin::Res(2800));
    return false;
  }
  // Also resets current_, so a second delete cannot aim at the row just removed.
  HentData();
  SaveOption(false);
  ClearDataChange(true);
  existingRecord_ = false;
  return true;
}

// Left clicks are served by itemClicked. A right click beside the rows still opens the menu and
// keeps the current agreement; an empty list shows no menu.
void frmLicense::ListMouseUp(Qt::MouseButton button, const QPoint& at) {
  if (button != Qt::RightButton || ListView1->topLevelItemCount() == 0) return;
  // The row clicked is the one the menu's Delete removes.
  if (QTreeWidgetItem* item = ListView1->itemAt(at)) {
    ListView1->setCurrentItem(item);
    LoadAgreement(item->data(0, Qt::UserRole + 1).toString().toStdString());
  }
  if (context_.showLicenseMenu) context_.showLicenseMenu();
}

void frmLicense::GroupChoice(int index) {
  std::string ignored;
  software::ChooseGroup(db::Db().rsGroups.get(), cboGroups->itemText(index).toStdString(), ignored);
}

// Sizes the frame to the window, then the list to a third of the frame's height and the panel to
// the rest. Before any rounding, h = 6000 gives a list from 397 to 2397 and a panel from 2420 to
// 5973.
void frmLicense::Layout() {
  using namespace swwin;
  PlaceTwips(zvButton1, 0, 50, WidthTwips(this) - 200, HeightTwips(this) - 100);
  const int w = WidthTwips(zvButton1);
  const int h = HeightTwips(zvButton1);
  PlaceTwips(ListView1, 10, 397, w - 20, h / 3);
  PlaceTwips(picValues, 10, HeightTwips(ListView1) + 420, w - 20,
             h - HeightTwips(ListView1) - TopTwips(ListView1) - 50);
  PlaceTwips(cboGroups, w - WidthTwips(cboGroups) - 30, TopTwips(cboGroups), WidthTwips(cboGroups),
             HeightTwips(cboGroups));
  PanelLayout();
}

// Sets the widths inside picValues from its own width p. Runs from Layout and also whenever the
// panel itself is resized.
void frmLicense::PanelLayout() {
  using namespace swwin;
  const int p = WidthTwips(picValues);
  if (auto* strip = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButtonLabel(0)"))) {
    PlaceTwips(strip, LeftTwips(strip), TopTwips(strip), p - 250, HeightTwips(strip));
  }
  PlaceTwips(RichTextBox1, LeftTwips(RichTextBox1), TopTwips(RichTextBox1), p - 250,
             HeightTwips(picValues) - TopTwips(RichTextBox1) - 100);
  // All boxes get a quarter of the panel's width first, because the loop below works out the right
  // column from these widths.
  for (QWidget* box : txtCustom) {
    if (box != nullptr) PlaceTwips(box, LeftTwips(box), TopTwips(box), p / 4, HeightTwips(box));
  }
  // Box i of the right column sits beside box i - 5 of the left one, so 5 pairs with 0.
  for (std::size_t i = 5; i < 10; ++i) {
    QWidget* box = txtCustom[i];
    QWidget* left = txtCustom[i - 5];
    QLabel* label = lblCustom[i];
    if (box == nullptr || left == nullptr || label == nullptr) continue;
    const int boxLeft = p - WidthTwips(box) - 500;
    PlaceTwips(box, boxLeft, TopTwips(box), WidthTwips(box), HeightTwips(box));
    int labelLeft = boxLeft - 1460;
    const int leftEdge = LeftTwips(left) + WidthTwips(left);
    // Keeps the label off the left box. With p = 6000 a box is 1500 wide, boxLeft is 4000 and the
    // label would start at 2540; a left box ending at 3000 moves it to 3200.
    if (leftEdge > labelLeft) labelLeft = leftEdge + 200;
    PlaceTwips(label, labelLeft, TopTwips(label), WidthTwips(label), HeightTwips(label));
  }
}

void frmLicense::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  Layout();
}

// Watches without consuming: each event goes on to the base class, so the controls still handle it
// themselves. Mouse events are taken from the viewports, where scrolling widgets receive them, and
// the list position is therefore in the coordinates itemAt expects.
bool frmLicense::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    ListMouseUp(mouse->button(), mouse->position().toPoint());
  } else if (watched == picValues && event->type() == QEvent::Resize) {
    PanelLayout();
  } else if (watched == RichTextBox1 && event->type() == QEvent::KeyRelease) {
    toolbar_->Refresh(true);
  } else if (watched == RichTextBox1->viewport() && event->type() == QEvent::MouseButtonRelease) {
    toolbar_->Refresh(false);
    if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && context_.showEditMenu) {
      context_.showEditMenu(RichTextBox1);
    }
  } else if (watched == ComboFontSize->lineEdit() &&
             (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    // The combo box reports its choice while the key is down.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Set on the press, before the edit line handles the key and the combo box reports; the
      // release clears it, in case no report came.
      typedSize_ = event->type() == QEvent::KeyPress;
    }
  }
  return ctlhost::Form::eventFilter(watched, event);
}

void RegisterLicenseForm(ctlhost::FormRegistry& forms,
                         std::function<SoftwareWindowContext()> context) {
  // The context function is called each time a window is created, not at registration, so each
  // window gets the context valid at that moment.
  forms.Register("frmLicense", [context] { return new frmLicense(context()); });
}

}  // namespace manager
