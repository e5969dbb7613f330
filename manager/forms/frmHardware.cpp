/*
 * Shows one stored unit in seven panes behind a row of tab buttons and saves what the user edits
 * in the status pane. The shown unit is known by the ID in shown_.tag; each pane filler reads its
 * Tabell1 row afresh through ShownRow, and the row's uGUID leads on to custom values, note and
 * messages. Change flags collect edits and drive the Save button, so code that fills the boxes
 * must clear the flags afterwards. SNMP and WMI data come from two browser controls that may be
 * absent. Fillers that call DoEvents can be re-entered, and the shown unit may change under them.
 * Hooks in services_, where set, take the place of the built-in action.
 */
#include "manager/forms/frmHardware.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

#include "common/controls/m_zvControl.h"
#include "common/db/DbState.h"
#include "common/printer/UnitSheet.h"
#include "common/smbios/m_SMBiosBios.h"
#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "common/ui/RichText.h"
#include "common/ui/RightClick.h"
#include "manager/colorpicker/cColorPicker.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmEdit.h"
#include "manager/forms/frmHardwareLayout.h"
#include "manager/forms/frmLicenseNotes.h"
#include "manager/nettools/m_ICMP.h"
#include "manager/shell/m_Common.h"
#include "manager/shell/m_Localize.h"
#include "manager/unitviews/FieldEdit.h"
#include "manager/unitviews/ShowUnit.h"
#include "manager/unitviews/UnitState.h"
#include "platform/com/ObjectFactory.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/ctlhost/StdPicture.h"
#include "platform/fs/Folders.h"
#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"
#include "snmpbrowser/Record.h"
#include "uicontrols/zvButton.h"

namespace manager {

namespace {

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

}  // namespace

// The order matters: LoadForm creates the controls, the lookups fill the pointers, and the signals
// are connected last, so that filling combos and setting up the toolbar do not count as the user's
// changes. The parameter is moved from, so the body reads services_.
frmHardware::frmHardware(HardwareServices services, QWidget* parent)
    : ctlhost::Form("frmHardware", parent), services_(std::move(services)), ownPrompt_(this) {
  forms::LoadForm(*this);
  auto button = [this](const std::string& key) {
    return dynamic_cast<zv::zvButton*>(forms::Control(*this, key));
  };
  zvButton1 = button("zvButton1");
  for (int i = 0; i < 7; ++i) zvButton2[i] = button("zvButton2(" + std::to_string(i) + ")");
  // Kept as the full size of the tabs: FitTabFonts starts from it at each resize, so a tab shrunk
  // in a narrow window can grow again.
  tabFont_ = zvButton2[0]->Font();
  lvwUnitDataView = forms::ControlAs<QTreeWidget>(*this, "lvwUnitData");
  lvwUnitSWView = forms::ControlAs<QTreeWidget>(*this, "lvwUnitSW");
  picStatus = forms::ControlAs<QLabel>(*this, "picStatus");
  picSNMP = forms::ControlAs<QLabel>(*this, "picSNMP");
  lvwUserInfoView = forms::ControlAs<QTreeWidget>(*this, "lvwUserInfo");
  picWMI = forms::ControlAs<QLabel>(*this, "picWMI");
  tvwSMBios = forms::ControlAs<QTreeWidget>(*this, "tvwSMBios");
  Combo1Box = forms::ControlAs<QComboBox>(*this, "Combo1");
  Check1Box = forms::ControlAs<QCheckBox>(*this, "Check1");
  for (int i = 0; i < 2; ++i) zvButtonLabel[i] = button("zvButtonLabel(" + std::to_string(i) + ")");
  zvButtonSave = button("zvButtonSave");
  for (int i = 0; i < 10; ++i) {
    lblCustom[i] = forms::ControlAs<QLabel>(*this, "lblCustom(" + std::to_string(i) + ")");
    txtCustom[i] = forms::ControlAs<QLineEdit>(*this, "txtCustom(" + std::to_string(i) + ")");
  }
  for (int i = 0; i < 5; ++i) zvButton8[i] = button("zvButton8(" + std::to_string(i) + ")");
  ComboFont = forms::ControlAs<QComboBox>(*this, "ComboFont");
  ComboFontSize = forms::ControlAs<QComboBox>(*this, "ComboFontSize");
  picFontColor = forms::ControlAs<QLabel>(*this, "picFontColor");
  RichTextBox1 = forms::ControlAs<QTextEdit>(*this, "RichTextBox1");
  ListView1 = forms::ControlAs<QTreeWidget>(*this, "ListView1");

  // These wrappers add keyed rows to views that the form owns. The message list takes the status
  // images, the others the 16-pixel ones.
  unitData_ = std::make_unique<ui::QtKeyedList>(lvwUnitDataView, services_.ilsZV16);
  unitSW_ = std::make_unique<ui::QtKeyedList>(lvwUnitSWView, services_.ilsZV16);
  userInfo_ = std::make_unique<ui::QtKeyedList>(lvwUserInfoView, services_.ilsZV16);
  messages_ = std::make_unique<ui::QtKeyedList>(ListView1, services_.ilsStatus);
  // The event list's Delete and Select All work on several rows, as on the home page.
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);

  // The holder's colour behind the window, the status pane and its check box.
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(picStatus),
                     static_cast<QWidget*>(Check1Box)}) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, services_.holderBackColor);
    w->setPalette(pal);
    // Without auto fill the label and the check box would not paint the Window colour set in their
    // palette.
    w->setAutoFillBackground(true);
  }
  notesEditMenu_ = std::make_unique<cEditMenu>();
  notesEditMenu_->SetObject(RichTextBox1);
  LocalizeForm(*this, UIFontName());

  NotesToolbarSettings toolbar;
  toolbar.flipElements = 5;
  toolbar.preferredFont = "Arial";
  toolbar.initialBar = Qt::black;
  toolbar.typedSize = true;
  if (services_.pickColor) {
    // The hook is captured by value, so the toolbar's callback does not depend on services_. The
    // toolbar also passes a list of colours, which this picker has no parameter for and drops.
    toolbar.pickColor = [pick = services_.pickColor](QWidget* owner, std::int32_t initial,
                                                     const std::vector<std::int32_t>&) {
      return pick(owner, initial);
    };
  }
  toolbar_ = std::make_unique<NotesToolbar>(RichTextBox1, ComboFont, ComboFontSize, zvButton8,
                                            picFontColor, std::move(toolbar));
  toolbar_->SetUp();
  // Six entries, list indexes 0 to 5. FillSnmp relies on this count: states 1 to 5 go to indexes 0
  // to 4 and everything else to index 5.
  for (int id = 2300; id <= 2305; ++id) Combo1Box->addItem(QString::fromStdString(Res(id)));

  // The names of the custom values; labels without a row keep "Custom0".
  if (jet::Database* db = services_.database ? services_.database() : nullptr) {
    // Each CustomDef row renames one label by its ID, so ID 3 sets lblCustom[3].
    std::unique_ptr<jet::Recordset> rs;
    if (db->OpenRecordset("SELECT * FROM CustomDef", &rs).ok()) {
      // No message: the walk ends at a row it cannot read, with the rows before it.
      (void)jet::WalkAll(*rs, [&] {
        const jet::Value id = rs->ValueOrNull("ID");
        const jet::Value name = rs->ValueOrNull("Value");
        if (id.kind() != jet::Value::Kind::kLong || name.IsNull()) return;
        // The range check protects the array of ten labels: a row with ID 10 or -1 is skipped and
        // the walk goes on.
        if (id.AsLong() >= 0 && id.AsLong() <= 9)
          lblCustom[id.AsLong()]->setText(QString::fromStdString(name.ToText()));
      });
    }
  }
  SaveOption(false);

  lvwUnitDataView->setHeaderLabels(
      {QString::fromStdString(Res(300)), QString::fromStdString(Res(301))});
  ListView1->setHeaderLabels({QString::fromStdString(Res(305)), QString::fromStdString(Res(1645))});
  lvwUnitSWView->setHeaderLabels(
      {QString::fromStdString(Res(303)), QString::fromStdString(Res(306)), "Path",
       QString::fromStdString(Res(307)), QString::fromStdString(Res(305)),
       QString::fromStdString(Res(304))});
  // Must come after the lookups, since the browser widgets are created inside picWMI and picSNMP.
  CreateBrowsers();

  for (int i = 0; i < 7; ++i) zvButton2[i]->Click = [this, i] { zvButton2_Click(i); };
  // textChanged fires for setText from code as well as for typing, so showing a unit's values also
  // raises these flags and enables Save. FillStatus therefore ends its filling with
  // ClearDataChange.
  for (int i = 0; i < 10; ++i)
    QObject::connect(txtCustom[i], &QLineEdit::textChanged, this, [this, i] {
      customChanged_[i] = true;
      SaveOption(true);
    });
  QObject::connect(RichTextBox1, &QTextEdit::textChanged, this, [this] {
    // LoadNote holds loadingNote_ while it replaces the document, so a loaded note does not count
    // as an edit.
    if (loadingNote_) return;
    SaveOption(true);
    noteChanged_ = true;
  });
  // Two signals with different reach: currentIndexChanged also fires when code sets the index,
  // activated only when the user picks an entry. Hence SetCombo1 raises the flag without running
  // the click action.
  QObject::connect(Combo1Box, &QComboBox::currentIndexChanged, this,
                   [this] { combo1Changed_ = true; });
  QObject::connect(Combo1Box, &QComboBox::activated, this, [this] {
    if (services_.combo1Click) {
      services_.combo1Click();
    } else if (services_.host) {
      unitviews::Combo1_Click(*this, *services_.host, db::Db(), Prompt());
    }
  });
  // The same split as for the combo: stateChanged follows code and user, clicked does not fire for
  // SetCheck1, so showing a unit does not run the click action.
  QObject::connect(Check1Box, &QCheckBox::stateChanged, this, [this] { check1Changed_ = true; });
  QObject::connect(Check1Box, &QCheckBox::clicked, this, [this] {
    if (services_.check1Click) {
      services_.check1Click();
    } else if (services_.host) {
      unitviews::Check1_Click(*this, *services_.host, db::Db(), Prompt());
    }
  });
  QObject::connect(lvwUnitDataView, &QTreeWidget::itemDoubleClicked, this,
                   [this] { lvwUnitData_DblClick(); });
  // A scrolling view gets its mouse events on the viewport, so the filter sits there and not on
  // the list itself.
  ListView1->viewport()->installEventFilter(this);
  zvButtonSave->Click = [this] { zvButtonSave_Click(); };
  for (int i = 0; i < 5; ++i) zvButton8[i]->Click = [this, i] { zvButton8_Click(i); };
  QObject::connect(ComboFont, &QComboBox::activated, this, [this] { ComboFont_Click(); });
  QObject::connect(ComboFontSize, &QComboBox::activated, this, [this] { ComboFontSize_Click(); });
  // The note box needs two filters: key events reach the edit itself, mouse events its viewport.
  RichTextBox1->installEventFilter(this);
  RichTextBox1->viewport()->installEventFilter(this);
  ui::KeepRightClick(*RichTextBox1);
  picStatus->installEventFilter(this);
  picSNMP->installEventFilter(this);
  picWMI->installEventFilter(this);
  zvButtonSave->SetPictureSize(zv::zvButton::size16x16);
  zvButtonSave->SetPicture(forms::ControlPicture("ok", ctlhost::StdPicture::kIcon));
  // Run once by hand, because the filter lays the status pane out only when picStatus is next
  // resized.
  LayoutStatus();
}

// The edit menu acts on RichTextBox1, so it goes first, while the box and the other members still
// exist.
frmHardware::~frmHardware() {
  notesEditMenu_.reset();
}

// --- the creation of the browser controls -------------------------------------------------

void frmHardware::CreateBrowsers() {
  // The lambda reports success by its result and passes the error number out through the pointer.
  // When creation fails wmi_ stays null, and FillWmi then shows an empty pane.
  controls::AddControl(
      "zvWMIBrowser.ocx",
      [this](long* error) {
        wmi_ = services_.createWmi
                   ? services_.createWmi(error)
                   : com::CreateControl<com::WMIBrowser>("zvWMIBrowser.WMIBrowser", error);
        return wmi_ != nullptr;
      },
      services_.install, services_.registerServer);
  if (wmi_) {
    wmi_->SetBorderStyle(0);
    wmiWidget_ = wmi_->Widget(picWMI);
    if (wmiWidget_) wmiWidget_->show();
  }
  // Same steps as for the WMI control; with snmp_ null, FillSnmp stops after showing its pane.
  controls::AddControl(
      "zvSNMPBrowser.ocx",
      [this](long* error) {
        snmp_ = services_.createSnmp
                    ? services_.createSnmp(error)
                    : com::CreateControl<com::SNMPBrowser>("zvSNMPBrowser.SNMPBrowser", error);
        return snmp_ != nullptr;
      },
      services_.install, services_.registerServer);
  if (snmp_) {
    snmp_->SetBorderStyle(0);
    snmpWidget_ = snmp_->Widget(picSNMP);
    if (snmpWidget_) snmpWidget_->show();
  }
}

// --- layout ---------------------------------------------------------------------------------

void frmHardware::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  const ctlhost::TwipsRect now = ctlhost::TwipsGeometry(zvButton1);
  // The layout is computed in twips, 15 to a pixel: a window 800 pixels wide is passed as 12000. A
  // part of the result that is not set leaves its controls where they are.
  const HardwareLayout l =
      LayoutHardware(width() * 15, height() * 15, {now.left, now.top, now.width, now.height});
  if (l.panel)
    ctlhost::SetTwipsGeometry(zvButton1,
                              {l.panel->left, l.panel->top, l.panel->width, l.panel->height});
  // All seven panes share one rectangle, hidden ones included, so switching tabs needs no new
  // layout. Resizing picStatus, picSNMP and picWMI here sets off eventFilter, which fits their
  // contents.
  if (l.pane)
    for (QWidget* w : {static_cast<QWidget*>(lvwUnitDataView), static_cast<QWidget*>(lvwUnitSWView),
                       static_cast<QWidget*>(picStatus), static_cast<QWidget*>(picSNMP),
                       static_cast<QWidget*>(lvwUserInfoView), static_cast<QWidget*>(picWMI),
                       static_cast<QWidget*>(tvwSMBios)})
      ctlhost::SetTwipsGeometry(w, {l.pane->left, l.pane->top, l.pane->width, l.pane->height});
  for (std::size_t i = 0; i < zvButton2.size(); ++i)
    if (zvButton2[i]) {
      const TwipsRect& t = l.tabs[i];
      ctlhost::SetTwipsGeometry(zvButton2[i], {t.left, t.top, t.width, t.height});
    }
  FitTabFonts();
}

void frmHardware::FitTabFonts() {
  // Each tab fits its own caption at its new width (a smaller size when it must); all then
  // take the smallest of those sizes.
  double size = tabFont_.Size();
  // The first pass puts every tab back to the full font and lets it fit its caption. If the
  // captions come out at 8, 7 and 6.5, size ends at 6.5 and the second pass gives that to all
  // tabs.
  for (zv::zvButton* b : zvButton2) {
    if (!b) continue;
    if (b->Font().SameAs(tabFont_))
      b->Refresh();
    else
      b->SetFont(tabFont_);
    size = std::min(size, b->captionFont().Size());
  }
  // No caption had to shrink, so the tabs keep the full font they were just given.
  if (size >= tabFont_.Size()) return;
  ctlhost::StdFont smaller = tabFont_;
  smaller.SetSize(size);
  for (zv::zvButton* b : zvButton2)
    if (b) b->SetFont(smaller);
}

// Measures the controls, has LayoutStatusPane compute the places, then moves the controls. Boxes 0
// to 4 form the left column and 5 to 9 the right, so the lefts of the first five are enough as
// input.
void frmHardware::LayoutStatus() {
  const ctlhost::TwipsRect pane = ctlhost::TwipsGeometry(picStatus);
  const ctlhost::TwipsRect bar = ctlhost::TwipsGeometry(zvButtonLabel[0]);
  const ctlhost::TwipsRect list = ctlhost::TwipsGeometry(ListView1);
  std::array<int, 5> lefts{};
  for (int i = 0; i < 5; ++i) lefts[i] = ctlhost::TwipsGeometry(txtCustom[i]).left;
  const StatusPaneLayout l = LayoutStatusPane(pane.width, pane.height, bar.width, list.top, lefts);
  // An unset value keeps the present width; left, top and height are kept in either case.
  auto width = [](QWidget* w, std::optional<int> v) {
    if (!v) return;
    ctlhost::TwipsRect r = ctlhost::TwipsGeometry(w);
    r.width = *v;
    ctlhost::SetTwipsGeometry(w, r);
  };
  width(zvButtonLabel[0], l.barWidth);
  width(zvButtonLabel[1], l.barWidth);
  if (l.saveLeft) {
    ctlhost::TwipsRect r = ctlhost::TwipsGeometry(zvButtonSave);
    r.left = *l.saveLeft;
    ctlhost::SetTwipsGeometry(zvButtonSave, r);
  }
  ctlhost::TwipsRect lr = list;
  if (l.listWidth) lr.width = *l.listWidth;
  if (l.listHeight) lr.height = *l.listHeight;
  ctlhost::SetTwipsGeometry(ListView1, lr);
  width(RichTextBox1, l.noteWidth);
  for (int i = 0; i < 10; ++i) width(txtCustom[i], l.boxWidth);
  for (int k = 0; k < 5; ++k) {
    // Read again here, after the loop above set the new widths; a rectangle measured earlier would
    // put the old width back.
    ctlhost::TwipsRect box = ctlhost::TwipsGeometry(txtCustom[5 + k]);
    box.left = l.rightBoxLeft[k];
    ctlhost::SetTwipsGeometry(txtCustom[5 + k], box);
    ctlhost::TwipsRect label = ctlhost::TwipsGeometry(lblCustom[5 + k]);
    label.left = l.rightLabelLeft[k];
    ctlhost::SetTwipsGeometry(lblCustom[5 + k], label);
  }
}

// Serves the status and browser panes, the message list and the note box. It swallows one event,
// the right button's release over the note, and hands the rest to the base class.
bool frmHardware::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (watched == picStatus) LayoutStatus();
    // The browser widgets are plain children without a layout, so they follow the size of their
    // pane only through this step.
    if (watched == picSNMP && snmpWidget_)
      snmpWidget_->setGeometry(0, 0, picSNMP->width(), picSNMP->height());
    if (watched == picWMI && wmiWidget_)
      wmiWidget_->setGeometry(0, 0, picWMI->width(), picWMI->height());
  }
  if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonRelease &&
      services_.host) {
    const Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
    // The button is passed on as a number: 2 for the right button, 1 for any other.
    unitviews::ListView1_MouseUp(*services_.host, b == Qt::RightButton ? 2 : 1);
  }
  if (watched == RichTextBox1 && event->type() == QEvent::KeyRelease) UpdateToolbar(true);
  if (watched == RichTextBox1->viewport() && event->type() == QEvent::MouseButtonRelease) {
    // A click may have moved the cursor into text of another format, so the toolbar is refreshed
    // before a menu opens.
    UpdateToolbar(false);
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() == Qt::RightButton) {
      if (services_.editMenu) {
        services_.editMenu(*notesEditMenu_, me->globalPosition().toPoint());
      } else {
        QMenu menu(this);
        // Each entry's enabled state is taken once, as the menu is built, from the selection and
        // clipboard of that moment.
        menu.addAction("Cut", [this] { notesEditMenu_->Cut(); })
            ->setEnabled(notesEditMenu_->CanCut());
        menu.addAction("Copy", [this] { notesEditMenu_->Copy(); })
            ->setEnabled(notesEditMenu_->CanCopy());
        menu.addAction("Paste", [this] { notesEditMenu_->Paste(); })
            ->setEnabled(notesEditMenu_->CanPaste());
        menu.addAction("Select All", [this] { notesEditMenu_->SelectAll(); });
        menu.exec(me->globalPosition().toPoint());
      }
      // The release has been used up by the menu; returning true keeps it from the text box.
      return true;
    }
  }
  return ctlhost::Form::eventFilter(watched, event);
}

// --- change tracking ------------------------------------------------------------------------

void frmHardware::SaveOption(bool enable) {
  zvButtonSave->SetEnabled(enable);
}

// Clears the flags after the texts, because setText and clear fire textChanged, which raises the
// flags and enables Save again. With clearText false the shown texts stay and become the new
// unedited state.
void frmHardware::ClearDataChange(bool clearText) {
  for (int i = 0; i < 10; ++i) {
    if (clearText) txtCustom[i]->setText({});
    customChanged_[i] = false;
  }
  if (clearText) {
    RichTextBox1->clear();
    RichTextBox1->setReadOnly(false);
    noteReadOnly_ = false;
  }
  noteChanged_ = false;
  combo1Changed_ = false;
  SaveOption(false);
}

// Tells whether a custom value or the note has unsaved edits. The combo and the check box do not
// count here, as their own click actions handle them.
bool frmHardware::CheckDataChange() const {
  for (bool c : customChanged_)
    if (c) return true;
  return noteChanged_;
}

// --- the shown unit -------------------------------------------------------------------------

std::optional<frmHardware::Row> frmHardware::ShownRow() const {
  // Gives the shown unit's row as it is in the database now, or nothing when no unit is shown, no
  // database is open, the tag is not a number or the row is gone. Callers treat all four alike.
  if (shown_.tag.empty()) return std::nullopt;
  jet::Database* db = services_.database ? services_.database() : nullptr;
  if (db == nullptr) return std::nullopt;
  char* end = nullptr;
  const long id = std::strtol(shown_.tag.c_str(), &end, 10);
  // The whole tag must be a number: "12" passes, "12x" and "x" do not. This keeps other text out
  // of the query and lets FillSnmp use stoi on the tag.
  if (end == shown_.tag.c_str() || *end != '\0') return std::nullopt;
  std::unique_ptr<jet::Recordset> rs;
  if (!db->OpenRecordset("SELECT * FROM Tabell1 WHERE [ID] = " + std::to_string(id), &rs).ok() ||
      rs->Eof())
    return std::nullopt;
  Row row;
  for (int i = 0; i < rs->FieldCount(); ++i) {
    jet::Value v;
    // A field that cannot be read (a damaged page under it) shows empty; the others show.
    if (!rs->GetValue(i, &v).ok()) v = jet::Value();
    row[rs->FieldInfo(i).Name()] = v;
  }
  return row;
}

// Compares names without regard to case, so a plain key lookup would not do. A column the row
// lacks gives a default value, the same as a field that could not be read.
jet::Value frmHardware::Field(const Row& row, const char* column) const {
  for (const auto& [name, value] : row)
    if (QString::fromStdString(name).compare(column, Qt::CaseInsensitive) == 0) return value;
  return {};
}

std::string frmHardware::Text(const Row& row, const char* column) const {
  return Field(row, column).ToText();
}

// --- panes ----------------------------------------------------------------------------------

void frmHardware::zvButton2_Click(int index) {
  if (index < 0 || index > 6) return;
  // A click on the open tab does nothing, so its pane is not read again; a refill needs the tab to
  // be unchecked first.
  if (zvButton2[index]->Checked()) return;
  for (auto* b : zvButton2) b->SetChecked(false);
  zvButton2[index]->SetChecked(true);
  for (QWidget* w : {static_cast<QWidget*>(lvwUnitDataView), static_cast<QWidget*>(lvwUnitSWView),
                     static_cast<QWidget*>(picStatus), static_cast<QWidget*>(picSNMP),
                     static_cast<QWidget*>(lvwUserInfoView), static_cast<QWidget*>(picWMI),
                     static_cast<QWidget*>(tvwSMBios)})
    w->hide();
  // Cases 0, 1 and 4 just show lists filled elsewhere. The other four read the unit at this
  // moment, so their cost falls due when the tab is opened.
  switch (index) {
    case 0:
      lvwUnitDataView->show();
      break;
    case 1:
      lvwUnitSWView->show();
      break;
    case 2:
      FillStatus();
      break;
    case 3:
      FillSnmp();
      break;
    case 4:
      lvwUserInfoView->show();
      break;
    case 5:
      FillWmi();
      break;
    case 6:
      FillSmbios();
      break;
  }
  SetPointer(0);
}

void frmHardware::LoadNote(const std::string& rtf) {
  // SetRtf changes the document at once and textChanged fires inside the call, so the flag has to
  // be up before it and down after it.
  loadingNote_ = true;
  const ui::RichTextLoad load = ui::SetRtf(*RichTextBox1->document(), rtf);
  loadingNote_ = false;
  // A note with pictures, objects or damage would lose them in a save: shown, never written.
  noteReadOnly_ = load.ReadOnly();
  RichTextBox1->setReadOnly(noteReadOnly_);
}

void frmHardware::ShowValues(const CustomValues& values) {
  // A column without a value leaves its box, and a note without one the note, as shown.
  for (int i = 0; i < 10; ++i)
    if (values.values[i]) txtCustom[i]->setText(QString::fromStdString(*values.values[i]));
  if (values.note) LoadNote(*values.note);
}

void frmHardware::FillStatus() {
  picStatus->show();
  const std::optional<Row> row = ShownRow();
  // Emptied before the row is tested, so that a missing unit does not leave the former one's
  // messages in the list.
  messages_->Clear();
  if (!row) {
    ClearDataChange(false);
    return;
  }
  const std::string uGUID = Text(*row, "uGUID");
  // No test of the hook is needed: ShownRow found a row, which it can do only through
  // services_.database.
  if (jet::Database* db = services_.database()) {
    CustomValues values;
    if (LoadCustomValues(*db, uGUID, &values).ok()) ShowValues(values);
  }
  // Showing the values has just raised the change flags; this drops them, so Save stays off until
  // the user edits.
  ClearDataChange(false);
  FillMessages(uGUID);
}

void frmHardware::FillMessages(const std::string& uGUID) {
  jet::Database* db = services_.database();
  std::unique_ptr<jet::Recordset> rs;
  // The unit's rows of the shared messages recordset, in its order (newest first once the
  // home page has refreshed it), without a pass over every unit's messages.
  std::string order = services_.messagesOrder ? services_.messagesOrder() : db::Db().messagesOrder;
  // The sort clause comes from the hook or the shared state; when that is empty the default stands
  // in, so the rows still come in a set order.
  if (order.empty()) order = db::kMessagesOrder;
  if (db == nullptr ||
      !db->OpenRecordset(
              "SELECT * FROM Messages WHERE [uGUID] = " + jet::QuoteLiteral(uGUID) + " " + order,
              &rs)
           .ok())
    return;
  // No message: the walk ends at a row it cannot read, with the rows before it.
  (void)jet::Walk(*rs, [&] {
    const std::string id = rs->ValueOrNull("ID").ToText();
    const std::string date = rs->ValueOrNull("Date").ToText();
    // A row needs an ID for its key and a date for its first column; one without either is left
    // out.
    if (id.empty() || date.empty()) return;
    std::string level = rs->ValueOrNull("Level").ToText();
    if (level.empty()) level = "Info";
    // A level without an icon lists its row without one.
    if (!services_.ilsStatus || !services_.ilsStatus->Has(level)) level.clear();
    // The key carries the database ID: message 17 is listed as "17@dbID". An empty level was
    // already taken as "Info".
    messages_->AddRow({id + "@dbID", " " + date, level, {rs->ValueOrNull("Header").ToText()}});
  });
}

// Sends all ten texts along with a flag for each, so SaveCustomValues can tell edited boxes from
// untouched ones. Without a shown row or a database nothing happens and the edits stay.
void frmHardware::zvButtonSave_Click() {
  const std::optional<Row> row = ShownRow();
  jet::Database* db = services_.database ? services_.database() : nullptr;
  if (!row || db == nullptr) return;
  CustomEdits edits;
  for (int i = 0; i < 10; ++i) {
    edits.changed[i] = customChanged_[i];
    edits.values[i] = txtCustom[i]->text().toStdString();
  }
  // Every save writes the note, except one the box could not hold whole.
  if (!noteReadOnly_) edits.note = ui::GetRtf(*RichTextBox1->document());
  if (const jet::Status status = SaveCustomValues(*db, Text(*row, "uGUID"), edits); !status) {
    // Nothing stored; the edits, their flags and Save stay for another try.
    MsgBox(status.Description(), ui::kVbCritical);
    return;
  }
  ClearDataChange(false);
}

// Asks the unit's address over SNMP. If it answers, the new tree and state are stored in its row;
// if not, the tree stored earlier is shown.
void frmHardware::FillSnmp() {
  picSNMP->show();
  if (!snmp_) return;
  if (snmpWidget_) snmpWidget_->show();
  const std::optional<Row> row = ShownRow();
  if (!row) return;
  // The unit is fixed here: the walk lets other events run, which may show another unit.
  const std::int32_t id = std::stoi(shown_.tag);
  std::string address = Text(*row, "IPAdr");
  // The control loads an address once, whichever unit asked for it.
  if (snmpTag_ == address) return;
  snmp_->Clear();
  SetPointer(11);
  DoEvents();
  bool answered = false;
  // The check works on a copy, so address goes to the tag and the control exactly as the row holds
  // it.
  std::string probe = address;
  if (!address.empty() && IsValidIPv4(probe)) {
    // Set before the host is asked, so the same address is not walked again even if it gives no
    // answer.
    snmpTag_ = address;
    snmp_->AddHost(address, Text(*row, "SNMPCommunity"), answered);
  }
  // Reached for an empty address, one that is not IPv4 and a host that stays silent, since
  // answered starts false and only AddHost can set it.
  if (!answered) {
    snmp_->Clear();
    // No stored tree leaves the control empty; an empty one makes it ask for a file.
    if (const jet::Value stored = Field(*row, "SNMPData"); !stored.IsNull()) {
      std::string data = stored.ToText();
      snmp_->OpenFile(data);
    }
    SetPointer(0);
    return;
  }
  const snmpbrowser::Record rec = snmp_->GetSNMPRecord();
  const std::string data = snmp_->GetDataFile();
  jet::Status written;
  if (jet::Database* db = services_.database()) {
    // written carries the first error through the chain, each step running only if the ones before
    // it succeeded, and Commit comes last. A unit deleted during the walk finds Eof: nothing is
    // written and no error is reported.
    jet::Transaction tx(*db);
    std::unique_ptr<jet::Recordset> rs;
    written = tx.Started();
    if (written.ok())
      written = db->OpenRecordset("SELECT * FROM Tabell1 WHERE [ID] = " + std::to_string(id), &rs);
    if (written.ok() && !rs->Eof()) {
      written = rs->Edit();
      if (written.ok()) written = rs->SetValue("SNMPData", jet::Value::Text(data));
      if (written.ok()) written = rs->SetValue("SystemStatus", jet::Value::Long(rec.SystemStatus));
      if (written.ok()) written = rs->SetValue("SNMPClient", jet::Value::Long(rec.SNMPClient));
      if (written.ok()) written = rs->Update();
      // The failed step's error is the one reported.
      if (!written.ok() && rs->EditMode() != jet::kEditNone) (void)rs->CancelUpdate();
      // The recordset is closed before the commit, so no open cursor is left on the row when the
      // transaction ends.
      rs.reset();
      if (written.ok()) written = tx.Commit();
    }
  }
  // The row was written by the fixed id, but the combo belongs to whichever unit is shown now, so
  // it is set only if that is still the same one.
  if (shown_.tag == std::to_string(id)) {
    // States count from 1 and the list from 0: state 1 gives index 0, state 5 gives 4, and 0 or 9
    // gives 5, the last entry.
    const int state = rec.SystemStatus >= 1 && rec.SystemStatus <= 5 ? rec.SystemStatus - 1 : 5;
    SetCombo1(state);
    // SetCombo1 raises the flag; this state is already stored, so it does not count as a change.
    combo1Changed_ = false;
  }
  SetPointer(0);
  std::string errors;
  rec.ErrorMessage.ToText(&errors);
  if (errors.size() > 1) {
    std::string text;
    // The first character is dropped, entries end at ';' and the third '|' field is the message:
    // ";1|2|Timeout" shows "Timeout". Entries with fewer than three fields, such as the empty one
    // after a final ';', are skipped.
    for (const QString& entry : QString::fromStdString(errors.substr(1)).split(';')) {
      const QStringList fields = entry.split('|');
      if (fields.size() >= 3) text += fields[2].toStdString() + "\r\n";
    }
    if (!text.empty()) MsgBox(text, ui::kVbCritical | ui::kVbOkOnly);
  }
  if (!written.ok()) MsgBox(written.Description(), ui::kVbCritical);
  if (services_.host) services_.host->RefreshIcons();
}

void frmHardware::FillWmi() {
  picWMI->show();
  if (!wmi_) return;
  const std::optional<Row> row = ShownRow();
  const std::string address = row ? Text(*row, "IPAdr") : std::string();
  // A unit without an address leaves the control as it is.
  if (address.empty()) return;
  // The control already holds this host, so reopening the tab keeps its tree and does not connect
  // again.
  if (wmi_->host() == address) return;
  DoEvents();
  wmi_->Clear();
  const std::int32_t status =
      services_.ping ? services_.ping(address) : nettools::PingHost(address).Status;
  // Status 0 means the host replied. For anything else the pane stays cleared and no connection is
  // tried, which could otherwise wait long on a dead address.
  if (status != 0) return;
  wmi_->SetHost(address);
  SetPointer(11);
  DoEvents();
  wmi_->Connect();
  SetPointer(0);
}

void frmHardware::FillSmbios() {
  tvwSMBios->show();
  // Cleared before the row is read, so without a unit the tree is empty and does not show the last
  // one.
  ClearSMBiosTree();
  SetPointer(11);
  const std::optional<Row> row = ShownRow();
  if (row) {
    smbios::SMBiosDecoder decoder;
    // Order matters: reset the fields, parse the row's text into them, then build the tree from
    // the parsed fields.
    decoder.ResetSMBiosFields();
    std::string text = Text(*row, "SMBios");
    decoder.ParseSMBiosText(text);
    ui::QtKeyedTree tree(tvwSMBios, services_.ilsZV16);
    decoder.FillSMBiosTree(tree);
  }
  SetPointer(0);
}

void frmHardware::ClearSMBiosTree() {
  // Painting is held back during the clear, so the tree is redrawn once.
  tvwSMBios->setUpdatesEnabled(false);
  tvwSMBios->clear();
  tvwSMBios->setUpdatesEnabled(true);
}

// --- the note editor ------------------------------------------------------------------------

void frmHardware::zvButton8_Click(int index) {
  toolbar_->ButtonClick(index);
}

// afterKey tells the toolbar what moved the cursor: true from a key release, false from a mouse
// release.
void frmHardware::UpdateToolbar(bool afterKey) {
  toolbar_->Refresh(afterKey);
}

void frmHardware::ComboFont_Click() {
  toolbar_->FontChosen();
}

void frmHardware::ComboFontSize_Click() {
  toolbar_->SizeChosen(ComboFontSize->currentIndex());
}

// --- printing -------------------------------------------------------------------------------

void frmHardware::Utskrift() {
  std::unique_ptr<printer::Printer> p =
      services_.printer ? services_.printer() : std::make_unique<printer::QtPrinter>();
  // Any result but 0 is a failure, and the printer object holds its text, so it must outlive the
  // message.
  if (Utskrift(*p) != 0) MsgBox(p->ErrorText(), ui::kVbCritical);
}

int frmHardware::Utskrift(printer::Printer& printer) {
  if (!ShownRow()) {
    MsgBox(Res(402), ui::kVbInformation);
    // The user has been told there is no unit; 0 keeps the caller from adding a printer error.
    return 0;
  }
  std::vector<printer::SheetRow> rows;
  // Prints the rows as the list shows them now, caption and value, without going back to the
  // database.
  for (int i = 0; i < lvwUnitDataView->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = lvwUnitDataView->topLevelItem(i);
    rows.push_back({item->text(0).toStdString(), item->text(1).toStdString()});
  }
  return printer::PrintUnitSheet(
      printer, Res(400),
      printer::SheetFooter(Res(401), services_.versionMajor, services_.versionMinor), rows);
}

void frmHardware::SetPrinting(bool busy) {
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

// --- the unit window's interface ------------------------------------------------------------

void frmHardware::SetCheck1(int value) {
  // Three states are allowed only while the box is grayed; otherwise a user's click would step
  // through the gray state as well.
  Check1Box->setTristate(value == unitviews::kGrayed);
  Check1Box->setCheckState(value == unitviews::kChecked  ? Qt::Checked
                           : value == unitviews::kGrayed ? Qt::PartiallyChecked
                                                         : Qt::Unchecked);
  // Raised even when the state stays the same, a case in which stateChanged does not fire.
  // SetCombo1 does likewise.
  check1Changed_ = true;
}

int frmHardware::Check1() const {
  switch (Check1Box->checkState()) {
    case Qt::Checked:
      return unitviews::kChecked;
    case Qt::PartiallyChecked:
      return unitviews::kGrayed;
    default:
      return unitviews::kUnchecked;
  }
}

void frmHardware::SetCheck1Enabled(bool enabled) {
  Check1Box->setEnabled(enabled);
}

void frmHardware::SetCombo1(int listIndex) {
  Combo1Box->setCurrentIndex(listIndex);
  combo1Changed_ = true;
}

int frmHardware::Combo1() const {
  return Combo1Box->currentIndex();
}

void frmHardware::SetPaneButtonEnabled(int index, bool enabled) {
  if (index >= 0 && index < 7) zvButton2[index]->SetEnabled(enabled);
}

void frmHardware::SetzvButton1Caption(const std::string& caption) {
  zvButton1->SetCaption(caption);
}

void frmHardware::AutoSizeSoftwareColumns() {
  for (int c = 0; c < lvwUnitSWView->columnCount(); ++c) lvwUnitSWView->resizeColumnToContents(c);
}

void frmHardware::Show() {
  ctlhost::Form::Show();
}

void frmHardware::ShowUnitHardware(std::int32_t id, bool noRecent, bool refill) {
  // The hook comes first, then the host; with neither set the call does nothing.
  if (services_.showUnit) {
    services_.showUnit(id, noRecent, refill);
  } else if (services_.host) {
    unitviews::ShowUnitHardware(*services_.host, *this, db::Db(), id, noRecent, refill);
  }
}

void frmHardware::lvwUnitData_DblClick() {
  if (lvwUnitDataView->currentItem() == nullptr) return;
  if (services_.editField) {
    services_.editField();
    return;
  }
  // The editor's modal wait lets other events run: the window may go meanwhile.
  frmEdit* editor = new frmEdit(*this, db::Db(), Prompt(), services_.ilsZV16);
  // The guard turns null if the editor is destroyed during the wait, so Unload is not called on a
  // dead window.
  QPointer<frmEdit> guard(editor);
  unitviews::lvwUnitData_DblClick(*this, db::Db(), *editor, unitviews::WMIBrowserEdidReporter());
  if (guard) guard->Unload();
}

ui::Prompt& frmHardware::Prompt() {
  return services_.prompt ? *services_.prompt : ownPrompt_;
}

int frmHardware::MsgBox(const std::string& text, int style) {
  return Prompt().MsgBox(text, style, services_.programTitle);
}

// 11 is the hourglass and any other value restores the normal pointer. The host and this window
// are both set, as a cursor set here covers this window alone.
void frmHardware::SetPointer(int pointer) {
  if (services_.host) services_.host->SetMousePointer(pointer);
  if (pointer == 11) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

// Events handled here may show another unit or start another click. A caller must fix what it
// needs beforehand, as FillSnmp does with the unit's ID.
void frmHardware::DoEvents() {
  if (services_.host) {
    services_.host->DoEvents();
  } else {
    QApplication::processEvents();
  }
}

void RegisterHardwareForm(ctlhost::FormRegistry& forms, HardwareServices services) {
  // The lambda keeps its own copy of services, so each form built later starts from the same hooks
  // whatever happens to the caller's object.
  forms.Register("frmHardware", [services] { return new frmHardware(services); });
}

}  // namespace manager
