// The home page on 20 000 units (the unit-tree bench's rows, with last-inventory dates over
// 200 days) and 100 000 messages: the counts (requery, one pass, the labels) beside one sqlite3
// shell script of plain SQL doing the same counts, the numbers compared; RefreshInfo for all
// levels and for "Error" with the list's fill; SearchUnits "a" beside LIKE '%a%' in sqlite3.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/manager/UnitRows.h"
#include "bench/support/JetChecks.h"
#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "common/ui/ImageList.h"
#include "manager/forms/frmHomePage.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace {

constexpr int kUnits = 20000;
// Messages are dated one minute apart going back from now, so 100 000 of them reach about 69 days
// into the past.
constexpr int kMessages = 100000;

// MakeDatabase, the page and both sqlite3 peers use this one path, so they read the same rows. The
// file is an SQLite database in spite of its extension.
std::string Path() {
  return (std::filesystem::temp_directory_path() / "bench_homepage.mdb").string();
}

void MakeDatabase() {
  benchrows::WriteUnitRows(Path(), kUnits, 200);
  sqlite3* db = nullptr;
  sqlite3_open(Path().c_str(), &db);
  // One transaction around both statements, so SQLite commits once rather than after each of them.
  benchrows::Exec(db, "BEGIN");
  // ID 251 gets a date 51 days back (251 % 200), while ID 250 gets NULL (250 % 50 = 0). In each
  // run of 200 IDs, the remainders 91 to 199 and the four NULLs count as outdated under the 90-day
  // limit, 111 in all. The month/day/year text is the form ShellCounts takes apart again.
  benchrows::Exec(db,
                  "UPDATE Tabell1 SET Datoversjon = CASE WHEN ID % 50 = 0 THEN NULL ELSE "
                  "strftime('%m/%d/%Y', 'now', '-' || (ID % 200) || ' days') END");
  // The levels take turns, so a quarter of the messages are 'Error' and a quarter have an empty
  // level: i = 2 is an 'Error' for unit {U-2}, i = 3 has no level. The 20000 in the key is written
  // out and has to follow kUnits if that changes.
  benchrows::Exec(db,
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
                      std::to_string(kMessages) +
                      ") INSERT INTO Messages (Date, Level, Header, uGUID) SELECT "
                      "strftime('%m/%d/%Y %H:%M:%S', 'now', '-' || i || ' minutes'), "
                      "CASE i % 4 WHEN 0 THEN 'Info' WHEN 1 THEN 'Warning' WHEN 2 THEN 'Error' "
                      "ELSE '' END, 'Message number ' || i, '{U-' || (i % 20000) || '}' FROM n");
  benchrows::Exec(db, "COMMIT");
  sqlite3_close(db);
}

// Host with callbacks that do nothing, so the timings hold the page's own work and no reaction of
// a main window. HolderBackColor returns false without writing its output, MainWidget is null, and
// both image getters hand out the same list, which must outlive the page.
class Host : public manager::HomePageHost {
 public:
  const ui::ImageList* StatusImages() const override { return &images; }
  const ui::ImageList* UnitImages() const override { return &images; }
  bool HolderBackColor(std::uint32_t*) const override { return false; }
  bool SelectMenuNode(const std::string&) override { return false; }
  void tvwMenu2_MouseUp(int, int, float, float) override {}
  void SelectUnitByDbID(std::int32_t) override {}
  void PopupEventMenu() override {}
  QWidget* MainWidget() override { return nullptr; }
  ui::ImageList images;
};

void OpenDb() {
  benchrows::OpenDb(Path());
  db::DbState& s = db::Db();
  std::unique_ptr<jet::Recordset> r;
  benchjet::Must(s.DB->OpenRecordset(db::kSqlMessages, &r, jet::kOpenDynaset));
  // The global state takes ownership of the recordset; the local pointer is empty afterwards.
  s.rsMessages = std::move(r);
}

// The first call opens the database and builds the page, so it must come after QApplication exists
// and MakeDatabase has run. Later calls return the same page, and its lists keep what the previous
// benchmark put there. The host is declared first because the page is given a reference to it. The
// page is not deleted, which keeps widget destruction out of static teardown, when QApplication is
// already gone.
manager::frmHomePage& Page() {
  static Host host;
  static manager::frmHomePage* page = [] {
    OpenDb();
    return new manager::frmHomePage(host);
  }();
  return *page;
}

// The counts of the page as one text: the ten labels and the outdated number.
std::string PageCounts(manager::frmHomePage& page, std::int32_t outdated) {
  std::string out;
  for (QLabel* l : page.Label2) out += l->text().toStdString() + " ";
  // The number comes last without a trailing space, which gives exactly the line ShellCounts
  // returns: eleven numbers with single spaces between them. The order of Label2 has to match the
  // order of the sums there.
  return out + std::to_string(outdated);
}

// The same counts in plain SQL through the sqlite3 shell: one line of eleven numbers.
std::string ShellCounts() {
  // Each sum adds up comparisons that are 0 or 1. IS is used because = would give NULL for a unit
  // without a type. The tenth sum takes units with no type or one outside the nine names. For the
  // last, '12/17/2026' is rearranged to '2026-12-17' so it can be compared as text; a missing
  // date, or one date() can't read, counts as outdated.
  const std::string script =
      "SELECT "
      "sum(UnitType IS 'Server'), sum(UnitType IS 'PC'), sum(UnitType IS 'Portable'), "
      "sum(UnitType IS 'ThinClient'), sum(UnitType IS 'Printer'), sum(UnitType IS 'Network'), "
      "sum(UnitType IS 'VM'), sum(UnitType IS 'IP-Phone'), sum(UnitType IS 'PDA'), "
      "sum(UnitType IS NULL OR UnitType NOT IN ('Server','PC','Portable','ThinClient','Printer',"
      "'Network','VM','IP-Phone','PDA')), "
      "sum(Datoversjon IS NULL OR date(substr(Datoversjon,7,4)||'-'||substr(Datoversjon,1,2)||'-'"
      "||substr(Datoversjon,4,2)) IS NULL OR date(substr(Datoversjon,7,4)||'-'||"
      "substr(Datoversjon,1,2)||'-'||substr(Datoversjon,4,2)) < date('now','localtime','-90 days'))"
      " FROM Tabell1;";
  // The script stands in double quotes for the command shell, so it may hold single quotes but no
  // double quote, dollar sign or backtick.
  const std::string cmd = "sqlite3 -separator ' ' '" + Path() + "' \"" + script + "\"";
  std::string out;
  // If the command can't be started, the text stays empty and BM_Sqlite3ShellCounts reports it as
  // a difference.
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void BM_HomePageCounts(benchmark::State& state) {
  // Fetched before the loop, so opening the database and building the page are not timed.
  manager::frmHomePage& page = Page();
  std::int32_t outdated = 0;
  for (auto _ : state) page.RefreshCounts(&outdated);
  state.SetLabel(PageCounts(page, outdated));
}
BENCHMARK(BM_HomePageCounts)->Unit(benchmark::kMillisecond);

void BM_Sqlite3ShellCounts(benchmark::State& state) {
  std::string counts;
  // Each pass starts a new sqlite3 process, so its start and the opening of the file are part of
  // the time. The page's own counts are refreshed after the loop, outside the timing.
  for (auto _ : state) counts = ShellCounts();
  manager::frmHomePage& page = Page();
  std::int32_t outdated = 0;
  page.RefreshCounts(&outdated);
  if (counts != PageCounts(page, outdated))
    state.SkipWithError(("counts differ: " + counts + " / " + PageCounts(page, outdated)).c_str());
  state.SetLabel(counts);
}
BENCHMARK(BM_Sqlite3ShellCounts)->Unit(benchmark::kMillisecond);

void BM_RefreshInfo(benchmark::State& state) {
  manager::frmHomePage& page = Page();
  const std::string level = state.range(0) == 0 ? "" : "Error";
  for (auto _ : state) page.RefreshInfo(level);
  state.SetLabel((level.empty() ? "all, rows " : "Error, rows ") +
                 std::to_string(page.ListView1->topLevelItemCount()));
}
BENCHMARK(BM_RefreshInfo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// "a" (no name holds it: the scan alone) and "-1" (about a tenth of the units).
const char* const kSearches[] = {"a", "-1"};

void BM_SearchUnits(benchmark::State& state) {
  manager::frmHomePage& page = Page();
  // SearchUnits takes no argument; the term goes in through the search box, once, before the
  // timing. The index is the one BM_Sqlite3Like uses, so equal arguments search for the same text.
  page.txtSearchName->setText(kSearches[state.range(0)]);
  for (auto _ : state) page.SearchUnits();
  state.SetLabel("nodes " + std::to_string(page.TreeView2->topLevelItemCount()));
}
BENCHMARK(BM_SearchUnits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Runs in this process, but opens and closes the database in every pass, unlike the page, which
// keeps its connection. Rows are stepped through and counted without reading their columns. The
// count restarts in each pass, so the label shows one search and not the sum of them.
void BM_Sqlite3Like(benchmark::State& state) {
  long rows = 0;
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    const std::string sql =
        std::string(
            "SELECT ID, UnitType, Datamaskinnavn FROM Tabell1 WHERE Datamaskinnavn LIKE '%") +
        kSearches[state.range(0)] + "%' ORDER BY Datamaskinnavn";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++rows;
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  state.SetLabel("rows " + std::to_string(rows));
}
BENCHMARK(BM_Sqlite3Like)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this has to come first;
  // with "offscreen" no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  strings::SetLanguageOverride(strings::Language::kEnglish);
  MakeDatabase();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
