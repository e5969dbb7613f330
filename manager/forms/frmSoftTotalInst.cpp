/*
 * Fills two lists that depend on each other: the distinct programs of the units in the chosen
 * group, and the units that have the program picked from them. A group choice goes through
 * GroupChoice to ListSoftware, which empties both lists and refills the first; a click or Enter
 * goes through ProgramChoice to HentData, which fills the second. HentData also records the
 * program and its count, and the printout and the unit export take their headings from that
 * record, not from the current selection. The buttons follow the same state: Command4 needs
 * programs, Command1 and Command3 need listed units.
 */
#include "manager/forms/frmSoftTotalInst.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include "base/text/Cp1252.h"
#include "common/db/DbState.h"
#include "common/reports/Reports.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_ComDlg32.h"
#include "manager/shell/m_ListView.h"
#include "manager/shell/m_Localize.h"
#include "manager/software/GroupList.h"
#include "manager/software/UnitQueries.h"
#include "uicontrols/zvButton.h"

namespace manager {

// printout_ is given its prompt here, before the body replaces a null context_.prompt, so the
// fallback to ownPrompt_ has to be made in both places. It reads the member context_, since the
// parameter has been moved from; that works because context_ is declared before printout_.
frmSoftTotalInst::frmSoftTotalInst(SoftwareWindowContext context, QWidget* parent)
    : ctlhost::Form("frmSoftTotalInst", parent),
      context_(std::move(context)),
      printout_(context_.prompt != nullptr ? *context_.prompt : ownPrompt_) {
  if (context_.prompt == nullptr) context_.prompt = &ownPrompt_;
  forms::LoadForm(*this);
  swwin::StyleFrame(*this, context_.holderBackColor);
  LocalizeForm(*this, UIFontName());
  zvButton1 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton1"));
  zvButton2 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton2"));
  zvButton3 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton3"));
  cboGroups = forms::ControlAs<QComboBox>(*this, "cboGroups");
  ListView1 = forms::ControlAs<QTreeWidget>(*this, "ListView1");
  ListView2 = forms::ControlAs<QTreeWidget>(*this, "ListView2");
  Command1 = forms::ControlAs<QPushButton>(*this, "Command1");
  Command3 = forms::ControlAs<QPushButton>(*this, "Command3");
  Command4 = forms::ControlAs<QPushButton>(*this, "Command4");
  ListView1->setHeaderLabels({swwin::QRes(500), swwin::QRes(1300)});
  ListView2->setHeaderLabels({swwin::QRes(200), swwin::QRes(202), swwin::QRes(246)});
  // The keyed wrappers sit on top of the tree views and must exist before the first GroupChoice or
  // ListSoftware below, which clear and fill the lists through them.
  programs_ = std::make_unique<ui::QtKeyedList>(ListView1, context_.images);
  units_ = std::make_unique<ui::QtKeyedList>(ListView2, context_.images);
  // ListSoftware dereferences both pointers without a test, so they must be set before the first
  // fill. The window's own objects live as long as the window does.
  if (context_.catalogue == nullptr) context_.catalogue = &ownCatalogue_;
  if (context_.filter == nullptr) context_.filter = &ownFilter_;
  Command4->setEnabled(true);
  Command1->setEnabled(false);
  Command3->setEnabled(false);
  groupGUID_.clear();

  swwin::FillGroupList(cboGroups);
  cboGroups->setCurrentIndex(0);
  if (db::Db().rsGroups) {
    const std::vector<std::string> entries = software::GroupListEntries(db::Db().rsGroups.get());
    if (const auto at = software::RememberedEntry(entries)) {
      cboGroups->setCurrentIndex(static_cast<int>(*at));
      // setCurrentIndex does not emit activated, which comes only from a user's choice, so the
      // remembered group has to be applied by a direct call.
      GroupChoice(static_cast<int>(*at));
    }
    ListSoftware();
  }

  QObject::connect(cboGroups, &QComboBox::activated, this, [this](int i) { GroupChoice(i); });
  QObject::connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ProgramChoice(); });
  QObject::connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { OpenUnit(); });
  QObject::connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (ReportList* list = forms::ListViewOf(*this, "ListView1")) {
      SortListView(*list, column,
                   ListView1->headerItem()->data(column, Qt::UserRole).toString().toStdString());
    }
  });
  QObject::connect(ListView2->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (ReportList* list = forms::ListViewOf(*this, "ListView2")) SortListView(*list, column, "");
  });
  QObject::connect(Command4, &QPushButton::clicked, this, [this] { ExportPrograms(); });
  QObject::connect(Command3, &QPushButton::clicked, this, [this] { ExportUnits(); });
  QObject::connect(Command1, &QPushButton::clicked, this, [this] {
    if (context_.printWithDialog) context_.printWithDialog(*this);
  });
  // Key presses reach the list widget itself, but mouse events of an item view are delivered to
  // its viewport; hence the two different targets for the filter.
  ListView1->installEventFilter(this);
  ListView2->viewport()->installEventFilter(this);
  Layout();
}

void frmSoftTotalInst::GroupChoice(int index) {
  const std::string text = cboGroups->itemText(index).toStdString();
  // The call works on groupGUID_ itself, which both the program fill and the unit query read
  // afterwards. It must therefore come before ListSoftware.
  software::ChooseGroup(db::Db().rsGroups.get(), text, groupGUID_);
  ListSoftware();
}

void frmSoftTotalInst::ListSoftware() {
  programs_->Clear();
  units_->Clear();
  // The unit list is now empty, so the recorded program no longer counts: Utskrift falls back to
  // the selected program until HentData runs again.
  listed_ = false;
  Command1->setEnabled(false);
  Command3->setEnabled(false);
  const std::vector<software::UnitSoftware> units =
      context_.units ? context_.units() : software::ReadUnitSoftware(db::Db());
  software::CatalogueEnv env;
  env.doEvents = context_.doEvents;
  env.setBusy = context_.setBusy;
  // The fill is handed doEvents, so a user's choice can start another ListSoftware while this one
  // is still running. A superseded run leaves at once, so that sorting, selection and Command4 are
  // left to the newer one.
  if (context_.catalogue->FillDistinctSoftwareList(*programs_, false, groupGUID_, units,
                                                   *context_.filter,
                                                   env) == software::FillResult::kSuperseded) {
    return;
  }
  if (ListView1->topLevelItemCount() > 0) {
    // SortListView turns the order over: from descending it sorts ascending by name, and it
    // sizes the columns to the names.
    if (ReportList* list = forms::ListViewOf(*this, "ListView1")) {
      list->SetOrder(SortOrder::kDescending);
      SortListView(*list, 0, "");
    }
    // This comes after the sort, which decides which row is first. setCurrentItem emits no
    // itemClicked, so no units are read yet, and Command1 and Command3 stay disabled until a
    // program is clicked or Enter is pressed.
    ListView1->setCurrentItem(ListView1->topLevelItem(0));
  }
  Command4->setEnabled(ListView1->topLevelItemCount() > 0);
}

void frmSoftTotalInst::ProgramChoice() {
  if (ListView1->topLevelItemCount() == 0) {
    Command1->setEnabled(false);
    Command3->setEnabled(false);
    return;
  }
  const QTreeWidgetItem* item = ListView1->currentItem();
  // A row can be current without being selected, so both are checked. The units listed before then
  // stay as they are, with their buttons.
  if (item == nullptr || !item->isSelected()) return;
  setCursor(Qt::WaitCursor);
  HentData(item->text(0).toStdString());
  unsetCursor();
}

void frmSoftTotalInst::HentData(const std::string& program) {
  units_->Clear();
  for (const ui::ListRow& row : software::InstalledUnits(db::Db(), program, groupGUID_)) {
    units_->AddRow(row);
  }
  // Counted from the view after the fill, so the figure matches the rows shown. Three units give
  // "3" in the program's second column and enable both buttons; none gives "0" and disables them,
  // though listed_ is still true.
  const int count = ListView2->topLevelItemCount();
  listed_ = true;
  listedProgram_ = program;
  listedCount_ = std::to_string(count);
  // The program's name doubles as its key in programs_; the lookup may find no row, and then only
  // the recorded count is kept.
  if (QTreeWidgetItem* item = programs_->Item(program)) {
    item->setText(1, QString::fromStdString(listedCount_));
  }
  Command1->setEnabled(count > 0);
  Command3->setEnabled(count > 0);
}

int frmSoftTotalInst::Utskrift(printer::Printer& printer) {
  if (!listed_) {
    // Nothing listed yet: the selected program with its catalogue count and no units.
    const QTreeWidgetItem* item = ListView1->currentItem();
    if (item == nullptr || !item->isSelected()) {
      printout_.Clear();
    } else {
      printout_.Set(item->text(0).toStdString(), item->text(1).toStdString(), {});
    }
  } else {
    std::vector<software::ReportUnit> units;
    // The rows are taken in their present order, so the report follows the sorting the user chose.
    // Only the first two of the three columns are passed on.
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* row = ListView2->topLevelItem(i);
      units.push_back({row->text(0).toStdString(), row->text(1).toStdString()});
    }
    // The arrow keys can move the selection without listing anything; the recorded program is the
    // one these units belong to.
    printout_.Set(listedProgram_, listedCount_, std::move(units));
  }
  return printout_.Utskrift(printer);
}

void frmSoftTotalInst::SetPrinting(bool busy) {
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

void frmSoftTotalInst::UnitListMouseUp(Qt::MouseButton button) {
  if (button != Qt::RightButton || ListView2->topLevelItemCount() == 0) return;
  if (context_.showUnitMenu) context_.showUnitMenu(swwin::SelectedKey(ListView2));
}

void frmSoftTotalInst::OpenUnit() {
  if (ListView2->topLevelItemCount() == 0) return;
  const std::optional<std::int32_t> id = software::UnitIdFromKey(swwin::SelectedKey(ListView2));
  // A key that yields no unit id, as when no row is selected, opens nothing.
  if (id && context_.selectUnit) context_.selectUnit(*id);
}

void frmSoftTotalInst::Export(QTreeWidget* view, const std::vector<std::string>& titleLines) {
  ReportList* list = forms::ListViewOf(*this, view->objectName().toStdString());
  if (list == nullptr) return;
  std::string title;
  // The separator goes only between lines: three lines a, b and c become "a<br>b<br>c". The title
  // is passed to the dialog alone; the text written below is built from the view.
  for (const std::string& line : titleLines) title += (title.empty() ? "" : "<br>") + line;
  const std::string path = SaveExportDialog(this, *list, title);
  if (path.empty()) return;
  // The file is 8-bit text in the code page, as spreadsheets read a ";" list.
  reports::WriteExportFile(path,
                           text::Utf8ToCp1252(reports::DelimitedText(swwin::TableOf(view), ';')),
                           *context_.prompt, "");
}

void frmSoftTotalInst::ExportPrograms() {
  Export(ListView1, {zvButton1->Caption()});
}

void frmSoftTotalInst::ExportUnits() {
  // Command3 is enabled only after HentData has found units, so the program and count in these
  // title lines are those of the rows exported.
  Export(ListView2, {zvButton1->Caption(), listedProgram_, swwin::Res(1300) + ": " + listedCount_});
}

bool frmSoftTotalInst::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView2->viewport() && event->type() == QEvent::MouseButtonRelease) {
    // The event is only observed: it goes on to the base class afterwards, so the list still
    // handles it as usual.
    UnitListMouseUp(static_cast<QMouseEvent*>(event)->button());
  } else if (watched == ListView1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) ProgramChoice();
  }
  return ctlhost::Form::eventFilter(watched, event);
}

void frmSoftTotalInst::Layout() {
  using namespace swwin;
  // Each placement reads back sizes set by the ones before it, so the order matters. Apart from
  // rounding, a form height of 6100 gives h = 6000: the program list is 2700 high from 397, and
  // zvButton3 starts at 3120. With both button bars 300 high, the unit list runs from 3420 to 5673
  // and zvButton2 ends at 5973, just inside h.
  PlaceTwips(zvButton1, 0, 50, WidthTwips(this) - 200, HeightTwips(this) - 100);
  const int w = WidthTwips(zvButton1);
  const int h = HeightTwips(zvButton1);
  // Below h = 600 this height turns negative, which PlaceTwips ignores, so the list keeps its last
  // height.
  PlaceTwips(ListView1, 10, 397, w - 40, h / 2 - 300);
  PlaceTwips(zvButton3, 10, HeightTwips(ListView1) + 420, w - 40, HeightTwips(zvButton3));
  PlaceTwips(ListView2, 10, TopTwips(zvButton3) + HeightTwips(zvButton3), w - 40,
             h - HeightTwips(ListView1) - TopTwips(ListView1) - HeightTwips(zvButton2) -
                 HeightTwips(zvButton3) - 50);
  PlaceTwips(zvButton2, 10, TopTwips(ListView2) + HeightTwips(ListView2), w - 40,
             HeightTwips(zvButton2));
  // Keeps its size and height position and moves only sideways, its right edge staying 30 twips
  // short of the width.
  PlaceTwips(cboGroups, w - WidthTwips(cboGroups) - 30, TopTwips(cboGroups), WidthTwips(cboGroups),
             HeightTwips(cboGroups));
}

void frmSoftTotalInst::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  Layout();
}

}  // namespace manager
