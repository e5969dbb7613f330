// Showing one unit with 600 installed programs in the unit window's three lists (real list
// views offscreen), beside Qt's SQL driver reading the same row and filling a QTreeWidget with
// the same rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/JetChecks.h"
#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "common/ui/QtKeyedViews.h"
#include "manager/unitviews/ShowUnit.h"
#include "manager/unitviews/UnitData.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "resources/schema/SchemaFile.h"

namespace {

// RegSoftware gets this many entries, and the check after the ShowUnitHardware loop wants one
// software row more, 601.
constexpr int kPrograms = 600;
// ID of the row MakeDatabase inserts; both benchmarks look it up, so the value must stay shared.
constexpr int kId = 40000;

std::filesystem::path Folder() {
  return std::filesystem::temp_directory_path() / "bench_unitviews";
}
std::string Path() {
  return (Folder() / "Lumitax.mdb").string();
}

// Builds the database and the INI both benchmarks rely on, so it has to run before them. A failed
// schema or insert ends the process, as there would be nothing to measure.
void MakeDatabase() {
  // Emptying the folder first keeps the rows of an earlier run out of the new database.
  std::filesystem::remove_all(Folder());
  std::filesystem::create_directories(Folder());
  schema::Schema s;
  std::string error;
  if (!schema::LoadSchema(std::string(LT_SOURCE_DIR) + "/resources/schema/Lumitax.schema", &s,
                          &error) ||
      !schema::WriteDatabase(s, Path(), schema::WriteOptions()).ok()) {
    std::fprintf(stderr, "schema: %s\n", error.c_str());
    std::exit(1);
  }
  std::string reg;
  for (int i = 0; i < kPrograms; ++i) {
    // For i = 41 this appends ";Program 41|1.41|/opt/p41|Maker 1||". The leading ";" makes the
    // first part of a split empty, which the readers have to drop.
    reg += ";Program " + std::to_string(i) + "|1." + std::to_string(i) + "|/opt/p" +
           std::to_string(i) + "|Maker " + std::to_string(i % 40) + "||";
  }
  sqlite3* db = nullptr;
  // The .mdb file is an SQLite database, so the row can be inserted straight through the C API.
  sqlite3_open(Path().c_str(), &db);
  sqlite3_stmt* st = nullptr;
  // The literals mix lists that start with ";" (MAC, Disk) and lists that don't (IPAdr, IPMask),
  // so both forms get split.
  sqlite3_prepare_v2(db,
                     "INSERT INTO Tabell1 (ID, Datamaskinnavn, UnitType, SystemStatus, "
                     "ActiveState, User, OS, CPU, MEM, MAC, IPAdr, IPMask, Disk, HardDisk, "
                     "NTService, Software, RegSoftware, UserInfo) VALUES (?1, 'pc40000', 'PC', 1, "
                     "1, 'anna', 'Debian 12', 'Intel 2 x 2.4 GHz', '16 GB', ';00:11;00:22', "
                     "'10.0.0.5;10.0.0.6', '255.0.0.0;255.255.0.0', ';C: 100 GB;D: 200 GB', "
                     "';disk1;disk2', ?2, ';/opt/a/app.exe;10;1/1/2020;1.2.3', ?3, "
                     "';Name|Anna;Groups|Admins,Users')",
                     -1, &st, nullptr);
  std::string services;
  for (int i = 0; i < 80; ++i) services += ";service" + std::to_string(i);
  sqlite3_bind_int(st, 1, kId);
  sqlite3_bind_text(st, 2, services.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 3, reg.c_str(), -1, SQLITE_TRANSIENT);
  // An INSERT yields no rows, so success is SQLITE_DONE. A failed prepare leaves st null, which
  // sqlite3_step reports as misuse, so that ends here too.
  if (sqlite3_step(st) != SQLITE_DONE) std::exit(1);
  // The statement goes before the connection, because sqlite3_close refuses to close while one is
  // still open.
  sqlite3_finalize(st);
  sqlite3_close(db);
  // Written to the folder that DatabaseFolder later names. The pattern app*.exe fits the row's one
  // Software entry, /opt/a/app.exe.
  FILE* ini = std::fopen((Folder() / "SOFTINFO.INI").c_str(), "wb");
  std::fputs("[General]\r\nSoftware1=App\r\n[App]\r\nProgName=app*.exe\r\nMinVer=1\r\n", ini);
  std::fclose(ini);
}

// Backs the three lists with real tree widgets and the other controls with plain ints or empty
// bodies, so that the widget work measured is that of the lists.
class BenchWindow : public unitviews::UnitWindow {
 public:
  BenchWindow() : data(&dataView, nullptr), sw(&swView, nullptr), users(&userView, nullptr) {
    dataView.setColumnCount(2);
    swView.setColumnCount(6);
    userView.setColumnCount(2);
  }
  ui::KeyedList& lvwUnitData() override { return data; }
  ui::KeyedList& lvwUnitSW() override { return sw; }
  ui::KeyedList& lvwUserInfo() override { return users; }
  unitviews::ShownUnit& Shown() override { return shown; }
  void ClearSMBiosTree() override {}
  void SetCheck1(int v) override { check = v; }
  int Check1() const override { return check; }
  void SetCheck1Enabled(bool) override {}
  bool Check1Changed() const override { return false; }
  void ClearCheck1Changed() override {}
  void SetCombo1(int i) override { combo = i; }
  int Combo1() const override { return combo; }
  bool Combo1Changed() const override { return false; }
  void ClearCombo1Changed() override {}
  void SetPaneButtonEnabled(int, bool) override {}
  void SetzvButton1Caption(const std::string&) override {}
  void zvButton2_Click(int) override {}
  void ClearDataChange(bool) override {}
  // Measures the real column contents, as the Qt SQL benchmark does after its fill, so both
  // figures carry this cost.
  void AutoSizeSoftwareColumns() override {
    for (int c = 0; c < swView.columnCount(); ++c) swView.resizeColumnToContents(c);
  }
  void Show() override {}
  // Declared before the keyed lists, which hold pointers to them: members are built in this order
  // and destroyed in reverse, so the widgets outlive the lists.
  QTreeWidget dataView, swView, userView;
  ui::QtKeyedList data, sw, users;
  unitviews::ShownUnit shown;
  int check = 0, combo = 0;
};

class BenchHost : public unitviews::UnitViewsHost {
 public:
  void SetMousePointer(int) override {}
  void SetMainEnabled(bool) override {}
  void AddRecentUnit(std::int32_t, bool) override {}
  void RefreshIcons() override {}
  bool ShowOnlyUnitsWithData() const override { return false; }
  bool UnitDataFilling() const override { return filling; }
  // Kept rather than ignored, so that UnitDataFilling answers with what was last set.
  void SetUnitDataFilling(bool f) override { filling = f; }
  void DoEvents() override { QCoreApplication::processEvents(); }
  void PopupEventListMenu() override {}
  bool filling = false;
};

void BM_ShowUnitHardware(benchmark::State& state) {
  // This is shared state, filled by hand here and given back by Release at the end, so that the
  // next call of the benchmark starts anew.
  db::DbState& s = db::Db();
  s.DatabasePath = Path();
  s.DatabaseFolder = Folder().string() + "/";
  s.WS = std::make_shared<jet::Workspace>();
  std::unique_ptr<jet::Database> d;
  benchjet::Check(state, s.WS->OpenDatabase(Path(), &d));
  s.DB = std::move(d);
  std::unique_ptr<jet::Recordset> r;
  // Opened ahead of the loop, which keeps the opening of the recordset out of the time per
  // iteration.
  benchjet::Check(state, s.DB->OpenRecordset(db::kSqlUnits, &r, jet::kOpenDynaset));
  s.rsUnits = std::move(r);
  BenchWindow window;
  BenchHost host;
  for (auto _ : state) unitviews::ShowUnitHardware(host, window, s, kId, true, true);
  // Checked once after the last iteration. A list that was not cleared between iterations would
  // miss the 601 rows as surely as one that stayed short.
  if (window.swView.topLevelItemCount() != kPrograms + 1) state.SkipWithError("rows missing");
  s.Release();
}
BENCHMARK(BM_ShowUnitHardware)->Unit(benchmark::kMillisecond);

// The same rows through Qt's SQL driver: the row read by ID, each fixed field split at ";",
// the programs split at ";" and "|".
void AddSplit(QTreeWidget& view, const QString& caption, const QString& value) {
  QStringList parts = value.split(';');
  // ";00:11;00:22" splits into "", "00:11" and "00:22" and gives two rows. An empty value has a
  // single part, so it keeps its one blank row.
  if (parts.size() > 1 && parts.front().isEmpty()) parts.removeFirst();
  for (int i = 0; i < parts.size(); ++i) {
    // The view owns the item from construction on, and its clear() deletes it.
    auto* item = new QTreeWidgetItem(&view);
    item->setText(0, i == 0 ? " " + caption : QString());
    item->setText(1, parts[i]);
  }
}

void BM_QtSqlTreeWidget(benchmark::State& state) {
  // The library may call this function several times to settle the iteration count; adding the
  // connection again would replace the one already registered under that name.
  QSqlDatabase db = QSqlDatabase::contains("bench") ? QSqlDatabase::database("bench")
                                                    : QSqlDatabase::addDatabase("QSQLITE", "bench");
  db.setDatabaseName(QString::fromStdString(Path()));
  if (!db.open()) {
    state.SkipWithError("no QSQLITE driver");
    return;
  }
  QTreeWidget data, sw, users;
  data.setColumnCount(2);
  sw.setColumnCount(6);
  users.setColumnCount(2);
  for (auto _ : state) {
    // Without the three clears the rows would pile up from one iteration to the next.
    data.clear();
    sw.clear();
    users.clear();
    // Made inside the loop, so preparing, binding and reading the row count in every iteration.
    QSqlQuery q(db);
    q.prepare("SELECT * FROM Tabell1 WHERE ID = ?");
    q.addBindValue(kId);
    q.exec();
    if (!q.next()) continue;
    const QSqlRecord rec = q.record();
    AddSplit(data, "Computername", q.value("Datamaskinnavn").toString());
    // Takes columns and captions from the application's own field table, so both benchmarks show
    // the same fields.
    for (const unitviews::UnitDataField& f : unitviews::UnitDataFields()) {
      const QVariant v = q.value(f.column);
      if (v.isNull()) continue;
      AddSplit(data, QString::fromStdString(strings::LoadResString("manager", f.caption)),
               v.toString());
    }
    QString reg = q.value("RegSoftware").toString();
    // Drops the leading ";" so that the split gives 600 entries and no blank first row.
    if (reg.startsWith(';')) reg.remove(0, 1);
    for (const QString& entry : reg.split(';')) {
      const QStringList p = entry.split('|');
      auto* item = new QTreeWidgetItem(&sw);
      // An entry such as "Program 41|1.41|/opt/p41|Maker 1||" splits into six parts, the last two
      // empty; the first four fill columns 0 to 3.
      for (int c = 0; c < 4 && c < p.size(); ++c) item->setText(c, p[c]);
    }
    for (int c = 0; c < sw.columnCount(); ++c) sw.resizeColumnToContents(c);
    AddSplit(users, "Name", q.value("UserInfo").toString());
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_QtSqlTreeWidget)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QApplication is built, since that is when Qt picks its platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  MakeDatabase();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Done once the benchmark's own QSqlDatabase handle is gone, as Qt wants no handle in use when a
  // connection is removed.
  QSqlDatabase::removeDatabase("bench");
  return 0;
}
