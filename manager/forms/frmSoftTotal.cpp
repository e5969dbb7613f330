/*
 * Counts and lists the units that have a chosen program, and prints that list. Load fills the
 * upper list from the program definitions in the database folder; a click on a program runs
 * HentData, which looks up the version limits by title, queries the units within the chosen group
 * and writes the count back to the program's row. HentData also keeps the title and count it
 * listed, and Utskrift prints those with the rows of the lower list. The swwin helpers at the top
 * do the twips geometry, string lookup and list reading that other windows use as well.
 */
#include "manager/forms/frmSoftTotal.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QResizeEvent>

#include <filesystem>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/software/SoftInfo.h"
#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmSoftTotalInst.h"
#include "manager/shell/m_ListView.h"
#include "manager/shell/m_Localize.h"
#include "manager/software/GroupList.h"
#include "manager/software/SoftTotal.h"
#include "uicontrols/zvButton.h"

namespace manager {

namespace swwin {

// Converts at 15 twips to the pixel, and adding 7 rounds to the nearest: 397 gives 404 / 15 = 26
// pixels, 50 gives 3. A negative width or height, as in a very small window, leaves the widget
// where it was.
void PlaceTwips(QWidget* w, int left, int top, int width, int height) {
  if (w == nullptr || width < 0 || height < 0) return;
  w->setGeometry((left + 7) / 15, (top + 7) / 15, (width + 7) / 15, (height + 7) / 15);
}
// The four readers return whole pixels times 15, so a value placed earlier comes back rounded: a
// top of 397 reads as 390. Layouts that build on a placed control carry this rounding along.
int LeftTwips(const QWidget* w) {
  return w->x() * 15;
}
int TopTwips(const QWidget* w) {
  return w->y() * 15;
}
int WidthTwips(const QWidget* w) {
  return w->width() * 15;
}
int HeightTwips(const QWidget* w) {
  return w->height() * 15;
}

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}
QString QRes(int id) {
  return QString::fromStdString(Res(id));
}

void FillGroupList(QComboBox* box) {
  box->clear();
  for (const std::string& name : software::GroupListEntries(db::Db().rsGroups.get())) {
    box->addItem(QString::fromStdString(name));
  }
}

// Takes the texts as the view holds them, in its present row order. Each row gets one cell per
// column, empty where the item has no text, so rows and captions have the same length.
reports::Table TableOf(const QTreeWidget* view) {
  reports::Table table;
  for (int c = 0; c < view->columnCount(); ++c)
    table.captions.push_back(view->headerItem()->text(c).toStdString());
  for (int r = 0; r < view->topLevelItemCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < view->columnCount(); ++c)
      row.push_back(view->topLevelItem(r)->text(c).toStdString());
    table.rows.push_back(std::move(row));
  }
  return table;
}

// The key is read from the first column's data under Qt::UserRole + 1, not from a visible text. It
// is "" when nothing is selected, also when an unselected item is still current.
std::string SelectedKey(const QTreeWidget* list) {
  const QTreeWidgetItem* item = list->currentItem();
  if (item == nullptr || !item->isSelected()) return {};
  return item->data(0, Qt::UserRole + 1).toString().toStdString();
}

void StyleFrame(QWidget& form, const QColor& back) {
  QPalette palette = form.palette();
  palette.setColor(QPalette::Window, back);
  form.setPalette(palette);
  // A child widget shows its parent's background unless it fills its own, so the palette colour
  // alone would have no effect in a hosted form.
  form.setAutoFillBackground(true);
}

}  // namespace swwin

namespace {

void SetSorted(QTreeWidget* view) {
  if (ReportList* list = forms::ListViewOf(*view->window(), view->objectName().toStdString())) {
    list->SetSortKey(0);
    list->SetOrder(SortOrder::kAscending);
    list->SetSorted(true);
  }
}

void SelectFirst(QTreeWidget* view) {
  // Selecting from code does not raise itemClicked, so no unit query runs when the window opens;
  // the counts stay blank until a program is clicked.
  if (view->topLevelItemCount() > 0) view->setCurrentItem(view->topLevelItem(0));
}

std::filesystem::path SoftInfoPath() {
  const std::string& folder = db::Db().DatabaseFolder;
  // Callers test for the empty path. Without this the file name alone would be looked up in the
  // process's current folder.
  if (folder.empty()) return {};
  return std::filesystem::path(folder) / software::kSoftInfoFile;
}

}  // namespace

frmSoftTotal::frmSoftTotal(SoftwareWindowContext context, QWidget* parent)
    : ctlhost::Form("frmSoftTotal", parent), context_(std::move(context)) {
  Load();
}

void frmSoftTotal::Load() {
  // Later code uses context_.prompt without a null test and relies on this fallback.
  if (context_.prompt == nullptr) context_.prompt = &ownPrompt_;
  forms::LoadForm(*this);
  swwin::StyleFrame(*this, context_.holderBackColor);
  LocalizeForm(*this, UIFontName());
  setWindowTitle(swwin::QRes(1414));
  zvButton1 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton1"));
  cboGroups = forms::ControlAs<QComboBox>(*this, "cboGroups");
  ListView1 = forms::ControlAs<QTreeWidget>(*this, "ListView1");
  ListView2 = forms::ControlAs<QTreeWidget>(*this, "ListView2");
  ListView1->setHeaderLabels({swwin::QRes(500), swwin::QRes(501), swwin::QRes(1300)});
  ListView2->setHeaderLabels({swwin::QRes(200), swwin::QRes(202), swwin::QRes(244)});
  programs_ = std::make_unique<ui::QtKeyedList>(ListView1, context_.images);
  units_ = std::make_unique<ui::QtKeyedList>(ListView2, context_.images);
  programs_->Clear();
  groupGUID_.clear();

  swwin::FillGroupList(cboGroups);
  cboGroups->setCurrentIndex(-1);
  const std::vector<std::string> entries = software::GroupListEntries(db::Db().rsGroups.get());
  if (const auto at = software::RememberedEntry(entries)) {
    cboGroups->setCurrentIndex(static_cast<int>(*at));
    // Called directly because setCurrentIndex does not raise activated. The index fits the combo
    // because both come from GroupListEntries in the same order.
    GroupChoice(static_cast<int>(*at));
  }

  if (const std::filesystem::path ini = SoftInfoPath(); !ini.empty()) {
    for (const software::ProgramDefinition& p :
         software::ReadSoftInfo(ini, software::kSoftTotalLimit).programs) {
      // The title is also the row's key, which lets HentData find the row again through
      // Item(title). The empty last cell is where it puts the count.
      programs_->AddRow({p.title, p.title, "software", {p.progName, ""}});
    }
  }
  SetSorted(ListView1);
  SelectFirst(ListView1);

  QObject::connect(cboGroups, &QComboBox::activated, this, [this](int i) { GroupChoice(i); });
  QObject::connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ProgramClick(); });
  for (QTreeWidget* view : {ListView1, ListView2}) {
    QObject::connect(view->header(), &QHeaderView::sectionClicked, this, [this, view](int column) {
      if (ReportList* list = forms::ListViewOf(*this, view->objectName().toStdString())) {
        SortListView(*list, column, "");
      }
    });
  }
  ListView2->viewport()->installEventFilter(this);
  Layout();
}

// Changes only the filter. The unit list keeps the previous group's units until the next click on
// a program, when HentData reads groupGUID_.
void frmSoftTotal::GroupChoice(int index) {
  const std::string text = cboGroups->itemText(index).toStdString();
  software::ChooseGroup(db::Db().rsGroups.get(), text, groupGUID_);
}

void frmSoftTotal::ProgramClick() {
  const QTreeWidgetItem* item = ListView1->currentItem();
  if (item == nullptr || !item->isSelected()) return;
  setCursor(Qt::WaitCursor);
  // The columns are swapped against the display: the name searched for is in column 1, the title
  // in column 0.
  HentData(item->text(1).toStdString(), item->text(0).toStdString());
  unsetCursor();
}

void frmSoftTotal::HentData(const std::string& progName, const std::string& title) {
  units_->Clear();
  std::string minVer, maxVer;
  // The limits belong to the title, not the program name, so two definitions of one program can
  // count different version ranges.
  HentFileVer(title, minVer, maxVer);
  const std::vector<ui::ListRow> rows =
      software::ProgramTotalUnits(db::Db(), progName, {minVer, maxVer}, groupGUID_);
  for (const ui::ListRow& row : rows) units_->AddRow(row);  // a unit is listed once
  // Counted from the list and not from rows, so a unit that occurs twice in the result counts
  // once.
  const std::string count = std::to_string(ListView2->topLevelItemCount());
  // The count goes to the program listed, wherever the selection has moved since.
  if (QTreeWidgetItem* item = programs_->Item(title)) {
    item->setText(2, QString::fromStdString(count));
  }
  if (ListView2->topLevelItemCount() > 0) {
    SetSorted(ListView2);
    SelectFirst(ListView2);
  }
  // A snapshot for Utskrift. The user may select another program before printing, and the heading
  // must still match the units in ListView2. It is set for an empty result too, so that a count of
  // 0 can be printed.
  listed_ = true;
  listedTitle_ = title;
  listedCount_ = count;
}

// Tests the current record of rsUnits2, so the caller must have positioned that recordset first.
bool frmSoftTotal::SjekkFileVer(const std::string& progName, const std::string& minVer,
                                const std::string& maxVer) const {
  return software::SjekkFileVer(db::FieldValue(db::Db().rsUnits2, "Software").ToText(), progName,
                                minVer, maxVer);
}

void frmSoftTotal::HentFileVer(const std::string& title, std::string& minVer,
                               std::string& maxVer) const {
  // Cleared first, so that with no database open the caller gets two empty limits and not its old
  // values.
  minVer.clear();
  maxVer.clear();
  const std::filesystem::path ini = SoftInfoPath();
  if (ini.empty()) return;
  // Reads with the largest size_t as limit, in effect none, whereas Load stops at kSoftTotalLimit.
  const software::VersionRange range =
      software::HentFileVer(software::ReadSoftInfo(ini, static_cast<std::size_t>(-1)), title);
  minVer = range.minVer;
  maxVer = range.maxVer;
}

int frmSoftTotal::Utskrift(printer::Printer& printer) {
  std::string title = listedTitle_;
  std::string count = listedCount_;
  // Before the first listing there is no snapshot, so the selected program is used, with whatever
  // its count cell holds. With nothing selected either, a message is shown and 0 returned;
  // otherwise the result is that of PrintSoftwareReport.
  if (!listed_) {
    const QTreeWidgetItem* item = ListView1->currentItem();
    if (item == nullptr || !item->isSelected()) {
      context_.prompt->MsgBox(swwin::Res(1301), ui::kVbInformation, "");
      return 0;
    }
    title = item->text(0).toStdString();
    count = item->text(2).toStdString();
  }
  std::vector<software::ReportUnit> units;
  for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = ListView2->topLevelItem(i);
    units.push_back({row->text(0).toStdString(), row->text(1).toStdString()});
  }
  return software::PrintSoftwareReport(printer, title, count, units);
}

void frmSoftTotal::SetPrinting(bool busy) {
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

void frmSoftTotal::UnitListMouseUp(Qt::MouseButton button) {
  if (button != Qt::RightButton || ListView2->topLevelItemCount() == 0) return;
  const std::string key = swwin::SelectedKey(ListView2);
  if (context_.showUnitMenu) context_.showUnitMenu(key);
}

bool frmSoftTotal::eventFilter(QObject* watched, QEvent* event) {
  // Only watches the release; the event still goes on to the base class.
  if (watched == ListView2->viewport() && event->type() == QEvent::MouseButtonRelease) {
    UnitListMouseUp(static_cast<QMouseEvent*>(event)->button());
  }
  return ctlhost::Form::eventFilter(watched, event);
}

// Stacks the two lists inside zvButton1, the lower one measured from the upper as placed. For a
// form 9000 twips high, h reads back as 8895 and ListView1 gets 8895 / 2 - 300 = 4147, which reads
// back as 4140. ListView2 then starts at 4560 and gets 8895 - 4140 - 390 - 50 = 4315.
void frmSoftTotal::Layout() {
  using namespace swwin;
  PlaceTwips(zvButton1, 0, 50, WidthTwips(this) - 200, HeightTwips(this) - 100);
  const int w = WidthTwips(zvButton1);
  const int h = HeightTwips(zvButton1);
  PlaceTwips(ListView1, 10, 397, w - 20, h / 2 - 300);
  PlaceTwips(ListView2, 10, HeightTwips(ListView1) + 420, w - 20,
             h - HeightTwips(ListView1) - TopTwips(ListView1) - 50);
  PlaceTwips(cboGroups, w - WidthTwips(cboGroups) - 30, TopTwips(cboGroups), WidthTwips(cboGroups),
             HeightTwips(cboGroups));
}

void frmSoftTotal::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  Layout();
}

void RegisterSoftTotalForms(ctlhost::FormRegistry& forms,
                            std::function<SoftwareWindowContext()> context) {
  // Both windows take their context from the same function, called anew for each window created.
  forms.Register("frmSoftTotal", [context] { return new frmSoftTotal(context()); });
  forms.Register("frmSoftTotalInst", [context] { return new frmSoftTotalInst(context()); });
}

}  // namespace manager
