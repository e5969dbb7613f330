/*
 * Merges the tables of a chosen database into the open one, with a check box for each merge step.
 * Load comes first: it asks for the path, opens source_, keeps the result in openError_ and
 * unticks the boxes whose table is absent. Import then passes the ticked steps to ImportDatabase
 * with hooks that move the bar, give the time and log what was left out. The progress hook lets
 * window messages in during the merge, so merging_ bars a second merge and any closing until it
 * ends, and closed_ bars Import once the window is done with.
 */
#include "manager/forms/frmDBImport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStyle>

#include <chrono>
#include <filesystem>

#include "common/db/DbShell.h"
#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "common/ui/Prompt.h"
#include "common/ui/zv3DLine.h"
#include "manager/errorlog/ErrorLog.h"
#include "manager/shell/m_Localize.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace manager {
namespace {

// The dialog's and the failure box's title: a fixed text.
constexpr const char* kTitle = "Import Lumitax Database";

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

// Serves both the lines of the error log and the merge's own clock hook, so the two carry the same
// date form.
std::string NowText() {
  return text::FormatDate(text::Now(), text::DateForm::kGeneralDate,
                          strings::CurrentLocale(strings::kManager));
}

// What the merge left out, told once it has ended; the lines in the error log name each.
std::string SkippedText(const MergeResult& r, const std::filesystem::path& log) {
  // Only 1 takes the singular: 1 gives "1 value", while 0 and 2 give "0 values" and "2 values".
  const auto count = [](long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  if (strings::CurrentLanguage() == strings::Language::kNorwegian) {
    return "Databasen er importert, men " + count(r.skippedValues, "verdi", "verdier") + " og " +
           count(r.skippedRows, "rad", "rader") + " ble ikke tatt med. Sjekk " + log.string();
  }
  return "The database was imported, but " + count(r.skippedValues, "value", "values") +
         " and " + count(r.skippedRows, "row", "rows") + " were left out. Check " + log.string();
}

}  // namespace

// The captions set here are digits, in the manner of the numbers Res takes; Load runs LocalizeForm
// over the finished form, so every control has to exist by the end of the constructor.
frmDBImport::frmDBImport(const ImportFormsContext& context, QWidget* parent)
    : ctlhost::Form("frmDBImport", parent), context_(context) {
  setFixedSize(420, 330);
  Picture2 = new QWidget(this);
  Picture2->setGeometry(0, 0, 420, 64);
  Picture2->setAutoFillBackground(true);
  QPalette white = Picture2->palette();
  white.setColor(QPalette::Window, Qt::white);
  Picture2->setPalette(white);
  Picture3 = new QLabel(Picture2);
  Picture3->setGeometry(370, 12, 40, 40);
  Picture3->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
  Label4 = new QLabel("2504", Picture2);
  Label4->setGeometry(12, 8, 350, 18);
  QFont bold = Label4->font();
  bold.setBold(true);
  Label4->setFont(bold);
  Label5 = new QLabel("2505", Picture2);
  Label5->setGeometry(24, 28, 340, 32);
  Label5->setWordWrap(true);
  zv3DLine2 = new ui::zv3DLine(this);
  zv3DLine2->setGeometry(0, 62, 420, 4);

  // The index sets the place: box i stands at y = 78 + 26 * i, so Check1 is at 78 and Check5 at
  // 182, ending at 204, just above the bar at 216.
  QCheckBox** boxes[] = {&Check1, &Check2, &Check3, &Check4, &Check5};
  const char* captions[] = {"2501", "2502", "2503", "2506", "2507"};
  for (int i = 0; i < 5; ++i) {
    *boxes[i] = new QCheckBox(captions[i], this);
    (*boxes[i])->setGeometry(24, 78 + i * 26, 370, 22);
    (*boxes[i])->setChecked(true);
  }
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(12, 216, 396, 18);
  ProgressBar1->setTextVisible(false);

  Picture1 = new QWidget(this);
  Picture1->setGeometry(0, 250, 420, 80);
  zv3DLine1 = new ui::zv3DLine(Picture1);
  zv3DLine1->setGeometry(0, 0, 420, 4);
  Command1 = new QPushButton("800", Picture1);
  Command1->setGeometry(240, 24, 81, 25);
  Command1->setDefault(true);
  Command2 = new QPushButton("801", Picture1);
  Command2->setGeometry(327, 24, 81, 25);
  connect(Command1, &QPushButton::clicked, this, [this] { Import(); });
  connect(Command2, &QPushButton::clicked, this, [this] { CloseWindow(); });
}

bool frmDBImport::Load() {
  PlaceImportWindow(*this);
  // Without a shell there is no dialog to ask with, and the empty path ends the window as a
  // cancelled choice does.
  sourcePath_ = context_.shell ? context_.shell->OpenDatabaseDialog(kTitle) : std::string();
  if (sourcePath_.empty()) {
    CloseWindow();
    return false;
  }
  setWindowTitle(Q(Res(2500)));
  LocalizeForm(*this, context_.uiFontName);
  db::DbState& s = db::Db();
  if (!s.DB || !s.DB->IsOpen()) {
    CloseWindow();
    return false;
  }
  // A failed open is not reported here. The window still comes up, and Import shows the kept error
  // when Command1 is pressed.
  openError_ = source_.Open(sourcePath_, s.DatabasePath);
  // The two arrays run in parallel: groups go with Check2, custom values with Check3, messages
  // with Check4, reports with Check5. Check1 has no probe and stays ticked whatever the source
  // holds.
  const MergeStep probed[] = {MergeStep::kGroups, MergeStep::kCustomValues, MergeStep::kMessages,
                              MergeStep::kReports};
  QCheckBox* boxes[] = {Check2, Check3, Check4, Check5};
  for (int i = 0; i < 4; ++i) {
    if (!source_.HasTable(probed[i])) {
      boxes[i]->setChecked(false);
      boxes[i]->setEnabled(false);
    }
  }
  return true;
}

void frmDBImport::Failure(const std::string& text) {
  if (context_.shell) context_.shell->Prompt().MsgBox(text, ui::kVbCritical, kTitle);
}

void frmDBImport::Import() {
  if (merging_ || closed_) return;
  db::DbState& s = db::Db();
  if (!openError_.ok() || !s.DB) {
    // A failed open of the source is told first; with a good source but no target database the box
    // shows kObjectInvalid instead.
    const jet::Status e = !openError_.ok() ? openError_ : jet::Status::Error(jet::kObjectInvalid);
    Failure(sourcePath_ + ": " + std::to_string(e.Number()) + " " + e.Description());
    return;
  }
  // Set before the first DoEvents, so that a second click on Command1 delivered there returns at
  // the guard above.
  merging_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (context_.shell) context_.shell->DoEvents();
  setEnabled(false);
  // Each table is merged in the steps' order; the boxes stand in the order of their captions.
  const std::array<bool, kMergeSteps> steps = {Check2->isChecked(), Check1->isChecked(),
                                               Check3->isChecked(), Check4->isChecked(),
                                               Check5->isChecked()};
  MergeHooks hooks;
  // The bar and the window's messages every few milliseconds, not every row (the clock is
  // read every few rows).
  auto last = std::chrono::steady_clock::now();
  // Rows 1 and last are always drawn. Of 100 rows, 32, 64 and 96 also read the clock but are drawn
  // only when 15 ms have passed since the last drawing. Row 1 sets the range anew because each
  // step has its own row count. The hook holds a reference to the local variable last, so it must
  // not be kept beyond this call.
  hooks.progress = [this, &last](MergeStep, long row, long rows) {
    if (row != 1 && row != rows && row % 32 != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (row == 1) ProgressBar1->setRange(0, static_cast<int>(rows));
    if (row != 1 && row != rows && now - last < std::chrono::milliseconds(15)) return;
    last = now;
    ProgressBar1->setValue(static_cast<int>(row));
    if (context_.shell) context_.shell->DoEvents();
  };
  hooks.now = NowText;
  hooks.unitSkipped = [this](long row) {
    WriteErrorLogIn(context_.programFolder,
                    NowText() + " Import-error: Tabell1, row " + std::to_string(row) +
                        ": a unit without MAC, name, IP address, host or user, not merged",
                    0, "");
  };
  // An empty field name means that the whole row was left out; otherwise only that one value was.
  hooks.skipped = [this](const MergeSkip& skip) {
    WriteErrorLogIn(context_.programFolder,
                    NowText() + " Import-error: " + skip.Text() +
                        (skip.field.empty() ? ", row not merged" : ", value not merged"),
                    0, "");
  };
  const MergeResult r = ImportDatabase(source_, *s.DB, steps, hooks);
  // Undone before the result is looked at, so that both outcomes leave a usable window.
  // CloseWindow below would return at once if merging_ were still set.
  setEnabled(true);
  QApplication::restoreOverrideCursor();
  merging_ = false;
  // The source stays open on this path, so Command1 can run the merge again, with other boxes
  // ticked if need be.
  if (!r.ok) {
    Failure(r.failure.Text());
    return;
  }
  source_.Close();
  if (context_.executeCommand) context_.executeCommand(Res(1409));
  if (context_.shell) context_.shell->DoEvents();
  if ((r.skippedValues > 0 || r.skippedRows > 0) && context_.shell) {
    context_.shell->Prompt().MsgBox(
        SkippedText(r, std::filesystem::path(context_.programFolder) / kErrorLogFile),
        ui::kVbExclamation, kTitle);
  }
  CloseWindow();
}

void frmDBImport::closeEvent(QCloseEvent* event) {
  // The merge runs to its end first; the window is disabled meanwhile.
  if (merging_) {
    event->ignore();
    return;
  }
  closed_ = true;
  QWidget::closeEvent(event);
}

// Load calls this before source_ was opened and Import after it was closed, so source_.Close has
// to accept both. The window is hidden, not destroyed, and its owner can still read Closed and
// SourcePath.
void frmDBImport::CloseWindow() {
  if (merging_) return;
  closed_ = true;
  source_.Close();
  hide();
}

}  // namespace manager
