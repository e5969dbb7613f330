/*
 * Shows the start page: unit counts by type, the message list with its level filters, and a search
 * over the units whose hits open the unit. Showing the page, or coming back to the main window
 * from another of the program's windows, queues Activate, which recounts the units and refills the
 * messages. Clicks reach the handlers through the event filter and signals, and they pass
 * navigation on to the host. Handlers that may process events hold a Busy, so the page outlives
 * them even when it is unloaded meanwhile. Resizing updates a layout kept in twips and then places
 * the controls in pixels.
 */
#include "manager/forms/frmHomePage.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/text/VbStrings.h"
#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "common/ui/ImageList.h"
#include "common/ui/QtKeyedViews.h"
#include "common/units/FieldVocabulary.h"
#include "manager/commands/Call.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_ListView.h"
#include "manager/shell/m_Localize.h"
#include "manager/trees/NavigationTree.h"
#include "manager/trees/UnitTree.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/jet/TextCompare.h"
#include "platform/jet/Workspace.h"
#include "uicontrols/zvButton.h"

namespace manager {
namespace {

constexpr int kTwips = 15;
// Parallel to kCountedTypes and to the label rows: index i names the menu node opened by the row
// that counts type i. The spellings differ on purpose of use, as row 1 opens "Workstation" but
// counts "PC"; row 9 takes whatever no type matched.
constexpr const char* kNavKeys[10] = {"Server",  "Workstation", "Portable", "ThinClient",
                                      "Printer", "Network",     "VM",       "IP-Phone",
                                      "PDA",     "Unknown"};
constexpr const char* kCountedTypes[9] = {"Server",  "PC", "Portable", "ThinClient", "Printer",
                                          "Network", "VM", "IP-Phone", "PDA"};
// String table numbers of the searchable fields' captions. SearchUnits turns the chosen caption
// back into a column name, so an entry here needs a caption that units::FieldFromCaption knows.
constexpr int kLookIn[8] = {200, 202, 204, 212, 214, 215, 244, 246};
constexpr const char* kSqlCountPass = "SELECT UnitType, Datoversjon FROM Tabell1";
constexpr const char* kNewestFirst = "Order by cvdate(Date) DESC";

std::string Res(int id) {
  return strings::LoadResString("manager", id);
}
text::Locale TablesLocale() {
  return text::LocaleFromCode(Res(100));
}

// The row of the count panel that counts a UnitType (case counts; Null and others: 9).
int CountRow(const jet::Value& type) {
  if (!type.IsNull())
    for (int i = 0; i < 9; ++i)
      if (type.ToText() == kCountedTypes[i]) return i;
  return 9;
}

// The image of a result: the six types of the unit tree's own images, else "unknown".
std::string ResultImage(const jet::Value& type) {
  static const std::pair<const char*, const char*> kImages[] = {
      {"Server", "server"},         {"PC", "workstation"},  {"Portable", "portable"},
      {"ThinClient", "thinclient"}, {"Printer", "printer"}, {"Network", "network"}};
  if (!type.IsNull())
    for (const auto& [t, image] : kImages)
      if (type.ToText() == t) return image;
  return "unknown";
}

// A date text as the page reads it: its day and month in the tables' order, the time dropped.
std::optional<double> DayOf(std::string text) {
  db::LocalDateText(text);
  text::VbDate d = 0;
  if (!text::ParseDate(text, TablesLocale(), &d)) return std::nullopt;
  return std::floor(d);
}

void Place(QWidget* w, const TwipsBox& b) {
  if (w == nullptr) return;
  // Twips become pixels at 15 to 1, each number rounded by itself: a top of 397 is 26.47 and lands
  // on pixel 26.
  const auto px = [](double t) { return static_cast<int>(std::lround(t / kTwips)); };
  w->setGeometry(px(b.left), px(b.top), px(b.width), px(b.height));
}

// One resize step: the place is taken only when its size is not negative.
void Set(TwipsBox& box, const TwipsBox& to) {
  if (to.width < 0 || to.height < 0) return;
  box = to;
}

}  // namespace

HomePageLayout HomePageDesign() {
  HomePageLayout l;
  l.zvButton1 = {0, 0, 11655, 8655};
  l.zvbfr3 = {0, 360, 11475, 8175};
  l.picHome = {0, 0, 5535, 975};
  l.zvButtonLabel = {TwipsBox{120, 1080, 2655, 375}, TwipsBox{7920, 1080, 2655, 375},
                     TwipsBox{120, 5640, 7575, 375}, TwipsBox{3000, 1080, 2655, 375}};
  l.Picture1 = {120, 1560, 3735, 3975};
  l.Picture2 = {3960, 1560, 3615, 3975};
  l.txtSearchName = {7680, 1560, 3555, 315};
  l.cboLookIn = {7680, 1920, 3555, 315};
  l.TreeView2 = {7680, 2280, 3495, 3255};
  l.ListView1 = {120, 6120, 7575, 1935};
  l.Label2Left.fill(3000);
  return l;
}

// The order matters, since each step reads boxes set before it. With W = 12220 the panel is 12020
// wide and zvbfr3 12000, so a column is 12000 / 3 - 160 = 3840 wide; the columns then start at
// 120, 4040 and 7960. The boxes in l are input as well as output: their tops, some lefts and
// heights, and the result of a refused step come from the previous call.
void LayoutHomePage(double W, double H, HomePageLayout& l) {
  auto& b1 = l.zvButton1;
  auto& f3 = l.zvbfr3;
  auto& lbl = l.zvButtonLabel;
  Set(b1, {0, 50, W - 200, H - 100});
  Set(f3, {10, 397, b1.width - 20, b1.height - 410});
  Set(l.picHome, {10, 0, f3.width - 20, l.picHome.height});
  Set(lbl[0], {lbl[0].left, lbl[0].top, b1.width / 2 - 200, lbl[0].height});
  Set(lbl[1], {lbl[0].width + 200, lbl[1].top, b1.width / 2 - 200, lbl[1].height});
  Set(lbl[2], {lbl[2].left, lbl[2].top, b1.width - 320, lbl[2].height});
  Set(l.Picture1, {l.Picture1.left, l.Picture1.top, f3.width / 3 - 160, l.Picture1.height});
  const auto& p1 = l.Picture1;
  Set(l.Picture2, {p1.left + p1.width + 80, l.Picture2.top, p1.width, l.Picture2.height});
  const auto& p2 = l.Picture2;
  for (TwipsBox* b : {&l.txtSearchName, &l.cboLookIn, &l.TreeView2})
    Set(*b, {p2.left + p2.width + 80, b->top, p1.width, b->height});
  // These replace the half-panel widths given to the first two captions above, lining them up with
  // their columns. The earlier values remain only if the column width is negative and the step is
  // refused.
  Set(lbl[0], {p1.left, lbl[0].top, p1.width, lbl[0].height});
  Set(lbl[1], {l.txtSearchName.left, lbl[1].top, p1.width, lbl[1].height});
  Set(lbl[3], {p2.left, lbl[3].top, p2.width, lbl[3].height});
  // The list takes the height left below its top: with the top at 6120, a panel 8655 high gives
  // 2035. A panel lower than 6620 would make it negative, and the list keeps its former box.
  Set(l.ListView1,
      {l.ListView1.left, l.ListView1.top, b1.width - 320, b1.height - l.ListView1.top - 500});
  // The figures follow the column width directly, without the size check: a column of 3840 puts
  // them at 3105.
  for (double& left : l.Label2Left) left = p1.width - 735;
}

// Holds the page for the length of a handler: an unload meanwhile takes effect afterwards.
class frmHomePage::Busy {
 public:
  explicit Busy(frmHomePage& page) : page_(page) { ++page_.busy_; }
  ~Busy() {
    // Only the outermost Busy deletes the page, so a handler called from another handler can
    // return to its caller with the page still alive. Nothing may touch page_ after this
    // destructor has asked for the deletion.
    if (--page_.busy_ > 0 || !page_.unloaded_) return;
    page_.deleteLater();
    // A deferred delete is normally carried out by a running event loop. At loop level 0 there is
    // none, so the posted event is delivered here at once.
    if (QThread::currentThread()->loopLevel() == 0)
      QCoreApplication::sendPostedEvents(&page_, QEvent::DeferredDelete);
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  frmHomePage& page_;
};

frmHomePage::frmHomePage(HomePageHost& host, QWidget* parent)
    : ctlhost::Form("frmHomePage", parent), host_(host), layout_(HomePageDesign()) {
  setObjectName("frmHomePage");
  forms::LoadForm(*this);
  const auto label = [this](const char* name, int i) {
    return forms::ControlAs<QLabel>(*this, std::string(name) + "(" + std::to_string(i) + ")");
  };
  // Controls are looked up by their names in the loaded form, so LoadForm must have run. A lookup
  // can leave a null pointer, which is why the code below and the handlers test the controls
  // before using them.
  zvButton1 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton1"));
  zvbfr3 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvbfr3"));
  for (int i = 0; i < 4; ++i)
    zvButtonLabel[i] = dynamic_cast<zv::zvButton*>(
        forms::Control(*this, "zvButtonLabel(" + std::to_string(i) + ")"));
  picHome = forms::ControlAs<QLabel>(*this, "picHome");
  Picture1 = forms::ControlAs<QLabel>(*this, "Picture1");
  Picture2 = forms::ControlAs<QLabel>(*this, "Picture2");
  for (int i = 0; i < 10; ++i) {
    Label1[i] = label("Label1", i);
    Label2[i] = label("Label2", i);
  }
  // Label1 has a gap: 0 to 9 are the count rows and 17 to 19 the message levels. The slots between
  // are not filled here, so loops over the array must skip null entries.
  for (int i = 17; i <= 19; ++i) Label1[i] = label("Label1", i);
  for (int i = 0; i < 3; ++i) Image1[i] = label("Image1", i);
  txtSearchName = forms::ControlAs<QLineEdit>(*this, "txtSearchName");
  cboLookIn = forms::ControlAs<QComboBox>(*this, "cboLookIn");
  TreeView2 = forms::ControlAs<QTreeWidget>(*this, "TreeView2");
  ListView1 = forms::ControlAs<QTreeWidget>(*this, "ListView1");
  for (QLabel* l : Label1)
    if (l) {
      l->setCursor(Qt::PointingHandCursor);
      l->installEventFilter(this);
    }
  for (QLabel* i : Image1)
    if (i) {
      i->setCursor(Qt::PointingHandCursor);
      i->installEventFilter(this);
    }
  for (QLabel* p : {picHome, Picture1, Picture2})
    if (p) p->setScaledContents(false);
  if (txtSearchName) txtSearchName->installEventFilter(this);
  if (ListView1) {
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // An item view receives its mouse events on its viewport, so a filter on the list itself would
    // miss the releases.
    ListView1->viewport()->installEventFilter(this);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListView1_ColumnClick(column); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1_DblClick(); });
  }
  if (TreeView2)
    connect(TreeView2, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView2_DblClick(); });
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
    // Back from another window of the manager, never from another program (no focus window
    // between the two).
    QWidget* main = host_.MainWidget();
    // Queued rather than called, so the refresh runs after the focus change has been handled; with
    // the page as context, the timer is dropped if the page is destroyed first.
    if (now && main && now == main->windowHandle() && lastFocus_ && lastFocus_ != now)
      QTimer::singleShot(0, this, [this] { Activate(); });
    // Also stored when null. Switching to another program sets it to null, and that is what keeps
    // the return from there from refreshing the page.
    lastFocus_ = now;
  });
  Load();
}

frmHomePage::~frmHomePage() = default;

void frmHomePage::Load() {
  std::uint32_t rgb = 0;
  if (host_.HolderBackColor(&rgb)) {
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgb(rgb));
    setPalette(p);
    setAutoFillBackground(true);
  }
  // The keyed wrappers exist only when their widgets do, so later code that has tested messages_
  // or results_ may use ListView1 or TreeView2 without another test.
  if (ListView1) messages_ = std::make_unique<ui::QtKeyedList>(ListView1, host_.StatusImages());
  if (TreeView2) results_ = std::make_unique<ui::QtKeyedTree>(TreeView2, host_.UnitImages());
  LocalizeForm(*this, {});
  if (cboLookIn) {
    std::vector<std::string> entries;
    for (int id : kLookIn) entries.push_back(Res(id));
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const std::string& a, const std::string& b) { return jet::CompareText(a, b) < 0; });
    cboLookIn->clear();
    for (const std::string& e : entries) cboLookIn->addItem(QString::fromStdString(e));
    // The captions were sorted in the local language, so the default entry has no fixed index and
    // is chosen by its text.
    cboLookIn->setCurrentText(QString::fromStdString(Res(200)));
  }
  if (ListView1) {
    ListView1->clear();
    ListView1->setHeaderLabels(
        {QString::fromStdString(Res(305)), QString::fromStdString(Res(1645))});
    ListView1->setColumnWidth(0, 2000 / kTwips);
    ListView1->setColumnWidth(1, 8000 / kTwips);
  }
}

// Returns false when the page was unloaded while events ran, and the caller must then stop. Call
// it only under a Busy; without one a deletion arriving here would not be held back, and unloaded_
// would be read from a destroyed page.
bool frmHomePage::DoEvents() {
  QApplication::processEvents();
  return !unloaded_;
}

void frmHomePage::Activate() {
  Busy busy(*this);
  if (!DoEvents()) return;
  RefreshInfo("");
}

// Returns false, leaving outdated unset, when there is no unit recordset. Otherwise it writes the
// ten figures and gives the number of outdated units, which RefreshInfo turns into a warning row.
bool frmHomePage::RefreshCounts(std::int32_t* outdated) {
  db::RequeryRecordsets();
  jet::Recordset* units = db::Db().rsUnits.get();
  if (units == nullptr) return false;
  std::array<long, 10> counts{};
  *outdated = 0;
  // Today's date goes through the same text form and parser as the stored dates, so both sides of
  // the comparison are read alike.
  const std::optional<double> today =
      DayOf(text::FormatDate(text::Now(), text::DateForm::kGeneralDate, TablesLocale()));
  // The pass reads the two columns through a narrow query of the same rows, taken right after
  // the requery; rsUnits is then left after its last row, as a pass over it would leave it.
  std::unique_ptr<jet::Recordset> narrow;
  // If the narrow query cannot be opened, the count walks rsUnits itself, which then ends after
  // its last row without the extra move below.
  jet::Recordset* pass = units;
  if (db::Db().DB && db::Db().DB->OpenRecordset(kSqlCountPass, &narrow).ok()) pass = narrow.get();
  // No message: a row that cannot be read ends the count there, with the rows before it.
  (void)jet::WalkAll(*pass, [&] {
    ++counts[CountRow(pass->ValueOrNull("UnitType"))];
    const jet::Value updated = pass->ValueOrNull("Datoversjon");
    const std::optional<double> day = updated.IsNull() ? std::nullopt : DayOf(updated.ToText());
    // A unit is outdated when its date lies more than 90 days back: 90 days gives -90 + 90 = 0 and
    // is not counted, 91 gives -1 and is. A missing or unreadable date counts as outdated.
    if (!day || !today || *day - *today + 90 < 0) ++*outdated;
  });
  if (pass != units && !units->Eof()) {
    // Only the position is wanted: a row that cannot be read leaves it at the end as well.
    if (units->MoveLast().ok()) (void)units->MoveNext();
  }
  for (int i = 0; i < 10; ++i)
    if (Label2[i]) Label2[i]->setText(QString::number(counts[i]));
  FitCountRows();
  return true;
}

// Uses one font size for all ten rows, the largest that fits from the original size down to 8
// pixels. It must run again whenever a figure's text or the column's place changes, as
// RefreshCounts and ApplyLayout do.
void frmHomePage::FitCountRows() {
  for (int i = 0; i < 10; ++i)
    if (!Label1[i] || !Label2[i]) return;
  // The original size is remembered once. Reading it from the label on each call would start from
  // an already reduced font, and the text could not grow again on a wider page. A font set in
  // points reports -1 here, and the rows are then left alone.
  if (rowPixels_ == 0) rowPixels_ = Label1[0]->font().pixelSize();
  if (rowPixels_ <= 0) return;
  // A row fits when its label's text ends before its right-aligned figure begins.
  const auto fits = [this](int pixels) {
    for (int i = 0; i < 10; ++i) {
      QFont font = Label1[i]->font();
      font.setPixelSize(pixels);
      const QFontMetrics m(font);
      const int textEnd = Label1[i]->x() + m.horizontalAdvance(Label1[i]->text());
      // QRect's right() is the last pixel inside, hence the + 1. A label ending at 110 needs a
      // figure starting at 114 or later, so a right edge of 140 leaves 26 pixels for the digits.
      const int figureStart = Label2[i]->geometry().right() + 1 -
                              m.horizontalAdvance(Label2[i]->text());
      if (textEnd + 4 > figureStart) return false;
    }
    return true;
  };
  constexpr int kSmallest = 8;
  int pixels = rowPixels_;
  while (pixels > kSmallest && !fits(pixels)) --pixels;
  for (int i = 0; i < 10; ++i)
    for (QLabel* l : {Label1[i], Label2[i]})
      if (l->font().pixelSize() != pixels) {
        QFont font = l->font();
        font.setPixelSize(pixels);
        l->setFont(font);
      }
}

// An empty msgLevel lists all messages and renews the three level captions; a level name lists
// only that level and leaves the captions as they were. The unit figures are recounted either way.
void frmHomePage::RefreshInfo(const std::string& msgLevel) {
  // Declared first and so destroyed last: the paint guard and the recordsets below are released
  // before the page can be deleted.
  Busy busy(*this);
  std::int32_t outdated = 0;
  if (!RefreshCounts(&outdated)) return;
  db::DbState& s = db::Db();
  const std::string now =
      text::FormatDate(text::Now(), text::DateForm::kGeneralDate, TablesLocale());
  if (messages_) messages_->Clear();
  if (s.rsMessages == nullptr || !messages_) return;
  {
    trees::UpdateGuard paint(*ListView1);
    // rsMessages stays the all-levels list, newest first; a level's list is the page's own.
    std::unique_ptr<jet::Recordset> all;
    std::string allSql = "SELECT * FROM Messages ";
    allSql += kNewestFirst;
    if (s.DB && s.DB->OpenRecordset(allSql, &all, jet::kOpenDynaset).ok()) {
      // The shared recordset is replaced only once the new one has opened; after a failure the
      // former one goes on serving as the source.
      s.rsMessages = std::move(all);
      s.messagesOrder = kNewestFirst;
    }
    jet::Recordset* source = s.rsMessages.get();
    levelMessages_.reset();
    if (!msgLevel.empty()) {
      std::unique_ptr<jet::Recordset> level;
      const std::string sql = "SELECT * FROM Messages Where level=" + jet::QuoteLiteral(msgLevel) +
                              " " + kNewestFirst;
      if (s.DB && s.DB->OpenRecordset(sql, &level, jet::kOpenDynaset).ok()) {
        levelMessages_ = std::move(level);
        source = levelMessages_.get();
      }
    }
    long info = 0, warning = 0, error = 0;
    // This row is made up from the count, not stored in Messages, so it is added for the full list
    // and for the warnings only. Its key has two parts, which makes ListView1_DblClick ignore it.
    if ((msgLevel.empty() || msgLevel == "Warning") && outdated >= 1) {
      messages_->AddRow(
          {"OutDate@dbID", " " + now, "Warning", {std::to_string(outdated) + " " + Res(1644)}});
      ++warning;
    }
    // No message: a message row that cannot be read ends the list there.
    (void)jet::WalkAll(*source, [&] {
      std::string level = source->ValueOrNull("Level").ToText();
      if (level.empty()) level = "Info";
      // An empty level counts as Info. Any other unknown level is still listed, but without an
      // image and without adding to a counter.
      const bool known = level == "Info" || level == "Warning" || level == "Error";
      (level == "Info" ? info : level == "Warning" ? warning : error) += known ? 1 : 0;
      const std::string guid = source->ValueOrNull("uGUID").ToText();
      std::string key = source->ValueOrNull("ID").ToText() + "@dbID";
      // A message about a unit gets a third key part, such as 17@dbID@ followed by the uGUID, and
      // a double-click finds the unit by it.
      if (!guid.empty()) key += "@" + guid;
      messages_->AddRow({key,
                         " " + source->ValueOrNull("Date").ToText(),
                         known ? level : std::string(),
                         {source->ValueOrNull("Header").ToText()}});
    });
    // Only the full list yields all three counts. The made-up row is included: three stored
    // warnings plus outdated units show as (4).
    if (msgLevel.empty()) {
      // A level counter starts without a value: one never counted shows "()".
      const auto set = [this](int index, int text, long n) {
        if (Label1[index])
          Label1[index]->setText(QString::fromStdString(
              Res(text) + " (" + (n > 0 ? std::to_string(n) : std::string()) + ")"));
      };
      set(19, 2300, info);
      set(18, 2301, warning);
      set(17, 2302, error);
    }
    if (!DoEvents()) return;
  }
  DoEvents();
}

void frmHomePage::Label1_Click(int index) {
  Busy busy(*this);
  if (index >= 0 && index <= 9) {
    // The mouse-up handler works on the menu's selection, so it is called only after the node was
    // found and selected, as if it had been clicked with the left button.
    if (host_.SelectMenuNode(kNavKeys[index])) host_.tvwMenu2_MouseUp(1, 0, 0, 0);
  } else if (index >= 17 && index <= 19) {
    RefreshInfo(index == 17 ? "Error" : index == 18 ? "Warning" : "Info");
  }
}

void frmHomePage::Image1_Click(int index) {
  // The images run from Info to Error, the opposite of labels 17 to 19, where 17 is Error.
  static const char* const kLevels[3] = {"Info", "Warning", "Error"};
  Busy busy(*this);
  if (index >= 0 && index <= 2) RefreshInfo(kLevels[index]);
}

void frmHomePage::ListView1_ColumnClick(int column) {
  if (ReportList* list = forms::ListViewOf(*this, "ListView1")) SortListView(*list, column, "");
}

void frmHomePage::ListView1_DblClick() {
  if (!ListView1 || ListView1->topLevelItemCount() == 0) return;
  const std::vector<std::string> parts = text::Split(trees::NodeKey(ListView1->currentItem()), "@");
  if (parts.size() < 3 || parts[2].empty()) return;
  jet::Recordset* units = db::Db().rsUnits.get();
  if (units == nullptr) return;
  // Where a search without a match leaves the recordset; the search reports its own error.
  (void)units->MoveFirst();
  if (!units->FindFirst("[uGUID] = " + jet::QuoteLiteral(parts[2])).ok() || units->NoMatch())
    return;
  std::int32_t id = 0;
  if (commands::UnitIdOfKey(units->ValueOrNull("ID").ToText(), &id)) host_.SelectUnitByDbID(id);
}

void frmHomePage::ListView1_MouseUp(int button) {
  if (button == 2) host_.PopupEventMenu();
}

void frmHomePage::SearchUnits() {
  Busy busy(*this);
  if (!txtSearchName || !cboLookIn || !results_) return;
  if (txtSearchName->text().isEmpty()) return;
  results_->Clear();
  jet::Recordset* rs = db::Db().rsUnits.get();
  if (rs == nullptr) return;
  // Built again for each step from the box and the list as they stand, and column is renewed with
  // it. Typing srv matches every value that contains srv, as the stars allow other text on both
  // sides.
  const auto criterion = [this](std::string* column) {
    *column = units::FieldFromCaption(cboLookIn->currentText().toStdString());
    return "[" + *column + "] Like " +
           jet::QuoteLiteral("*" + txtSearchName->text().toStdString() + "*");
  };
  std::string column;
  // Where a search without a match leaves the recordset; the search reports its own error.
  (void)rs->MoveFirst();
  jet::Status found = rs->FindFirst(criterion(&column));
  // A failing search ends the loop just as a missing match does, and the hits found so far stay in
  // the tree.
  while (found.ok() && !rs->NoMatch()) {
    const std::string id = rs->ValueOrNull("ID").ToText();
    results_->AddNode("", id + "@dbID",
                      rs->ValueOrNull("Datamaskinnavn").ToText() + "    (" +
                          text::Trim(rs->ValueOrNull(column).ToText()) + ")",
                      ResultImage(rs->ValueOrNull("UnitType")));
    found = rs->FindNext(criterion(&column));
  }
  trees::SortChildren(*TreeView2, nullptr);
}

void frmHomePage::TreeView2_DblClick() {
  if (!TreeView2 || TreeView2->topLevelItemCount() == 0) return;
  std::int32_t id = 0;
  // An ID of 0 is refused here even though the key could be read.
  if (!commands::UnitIdOfKey(trees::NodeKey(TreeView2->currentItem()), &id) || id == 0) return;
  host_.SelectUnitByDbID(id);
}

void frmHomePage::ApplyLayout() {
  const HomePageLayout& l = layout_;
  Place(zvButton1, l.zvButton1);
  Place(zvbfr3, l.zvbfr3);
  Place(picHome, l.picHome);
  for (int i = 0; i < 4; ++i) Place(zvButtonLabel[i], l.zvButtonLabel[i]);
  Place(Picture1, l.Picture1);
  Place(Picture2, l.Picture2);
  Place(txtSearchName, l.txtSearchName);
  Place(cboLookIn, l.cboLookIn);
  Place(TreeView2, l.TreeView2);
  Place(ListView1, l.ListView1);
  for (int i = 0; i < 10; ++i)
    if (Label2[i])
      Label2[i]->move(static_cast<int>(std::lround(l.Label2Left[i] / kTwips)), Label2[i]->y());
  FitCountRows();
}

void frmHomePage::resizeEvent(QResizeEvent* e) {
  ctlhost::Form::resizeEvent(e);
  // layout_ carries over from one resize to the next, so a step refused on a very small window
  // keeps the last box that was accepted.
  LayoutHomePage(width() * kTwips, height() * kTwips, layout_);
  ApplyLayout();
}

void frmHomePage::showEvent(QShowEvent* e) {
  ctlhost::Form::showEvent(e);
  // Queued so that the refresh, which processes events itself, starts after the show event has
  // been handled.
  QTimer::singleShot(0, this, [this] { Activate(); });
}

bool frmHomePage::event(QEvent* e) {
  // Qt destroys an object when its base class handles this event. Keeping the event from the base
  // while a handler runs leaves the page alive, and the last Busy posts a new one.
  if (e->type() == QEvent::DeferredDelete && busy_ > 0) {
    unloaded_ = true;  // Busy deletes the page once its handler is done
    return true;
  }
  return ctlhost::Form::event(e);
}

bool frmHomePage::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(e);
    if (ListView1 && watched == ListView1->viewport()) {
      // The buttons are passed on as 1 for left, 2 for right and 4 for others; only 2 opens the
      // menu. Returning false lets the list process the release too.
      ListView1_MouseUp(m->button() == Qt::LeftButton ? 1 : m->button() == Qt::RightButton ? 2 : 4);
      return false;
    }
    if (m->button() != Qt::LeftButton) return false;
    for (int i = 0; i < 20; ++i)
      if (Label1[i] && watched == Label1[i]) {
        Label1_Click(i);
        return true;
      }
    for (int i = 0; i < 3; ++i)
      if (watched == Image1[i]) {
        Image1_Click(i);
        return true;
      }
  }
  if (watched == txtSearchName && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      SearchUnits();
      return true;
    }
  }
  return ctlhost::Form::eventFilter(watched, e);
}

const com::DispatchTable& frmHomePage::Table() const {
  // The table is built once, on the first call, and shared by all pages. The entry therefore takes
  // its page from the Dispatch argument instead of capturing this, which would tie it to the first
  // page.
  static const com::DispatchTable table = [this] {
    com::DispatchTable t = ctlhost::Form::Table();
    t.Add("RefreshInfo", 0x60030000, com::DispKind::kMethod,
          [](com::Dispatch& d, com::DispArgs& a, com::Value*) {
            auto& page = static_cast<frmHomePage&>(d);
            // A call without an argument means the empty level, hence the full list.
            page.RefreshInfo(a.empty() ? std::string() : a[0].ToString());
            return com::Error{};
          });
    return t;
  }();
  return table;
}

void RegisterHomePage(ctlhost::FormRegistry& forms, HomePageHost& host) {
  // The host is captured by reference and used whenever a page is created, so it must outlive the
  // registration and the pages.
  forms.Register("frmHomePage", [&host] { return new frmHomePage(host); });
}

}  // namespace manager
