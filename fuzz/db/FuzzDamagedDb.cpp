// Damaged inventory databases opened as the manager opens one: the upgrade of the database
// check, the nine recordsets, the unit tree and the home page's counts and messages. The input
// is a whole file (it starts with SQLite's header) or a page number and the bytes written from
// that page on over a database of 200 units that the suite writes at start. Every pass must end
// within a bound of steps and report its errors; a crash, a hang or a pass without end is a
// finding.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QTreeWidget>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/db/DbShell.h"
#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/software/clsSWCache.h"
#include "common/strings/StringTables.h"
#include "common/ui/ImageList.h"
#include "common/ui/Prompt.h"
#include "common/ui/QtKeyedViews.h"
#include "fuzz/FuzzSupport.h"
#include "manager/forms/frmHomePage.h"
#include "manager/trees/UnitTree.h"
#include "platform/jet/Connection.h"

namespace {

// Prepared statements of one input; a pass that keeps preparing has no end.
constexpr long kMaxPrepares = 50000;
long gPrepares = 0;

namespace fs = std::filesystem;

struct World {
  fs::path dir;
  fs::path file;
  std::string base;  // the valid database's bytes
  long pageSize = 4096;
};

World& TheWorld() {
  static World w;
  return w;
}

bool Exec(const fs::path& file, const char* sql) {
  sqlite3* h = nullptr;
  bool ok = sqlite3_open(file.c_str(), &h) == SQLITE_OK &&
            sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(h);
  return ok;
}

// 200 workstations pc001 … pc200 (the first three in a group), unit 150 with a software list
// that runs over many pages, the group and 20 messages; the same bytes at every start.
constexpr const char* kFill =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
    "INSERT INTO Tabell1 (ID, uGUID, Datamaskinnavn, UnitType, SystemStatus, ActiveState, "
    "gGUID, Datoversjon) SELECT i, printf('{U-%d}', i), printf('pc%03d', i), "
    "CASE WHEN i % 7 = 0 THEN 'Server' ELSE 'PC' END, 1, 1, "
    "CASE WHEN i <= 3 THEN '{G-1}' ELSE '' END, '2026-01-01 10:00:00' FROM n; "
    "UPDATE Tabell1 SET RegSoftware = replace(printf('%.20000c', 'x'), 'x', 'Program;') "
    "WHERE ID = 150; "
    "INSERT INTO Groups (gGUID, Name) VALUES ('{G-1}', 'alpha'); "
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
    "INSERT INTO Messages (uGUID, Date, Level, Header) SELECT printf('{U-%d}', i), "
    "'2026-01-01 10:00:00', CASE WHEN i % 3 = 0 THEN 'Error' ELSE 'Info' END, "
    "printf('message %d', i) FROM n;";

// Every question answered as nobody at the terminal answers it.
class Unattended : public ui::Prompt {
 public:
  int MsgBox(const std::string&, int style, const std::string&) override {
    return ui::TerminalPrompt::UnattendedAnswer(style);
  }
};

class Host : public trees::UnitTreeHost, public manager::HomePageHost {
 public:
  Host() : tree(&widget, nullptr) {}
  ui::QtKeyedTree& UnitTree() override { return tree; }
  QTreeWidget& UnitTreeWidget() override { return widget; }
  bool SplitUnits() const override { return split; }
  void SetStatusPanel(int, const std::string&) override {}
  void RefreshIcons() override {}
  void BuildSoftwareIndex() override {}
  void ShowBuildError(const std::string&) override {}

  const ui::ImageList* StatusImages() const override { return &images; }
  const ui::ImageList* UnitImages() const override { return &images; }
  bool HolderBackColor(std::uint32_t*) const override { return false; }
  bool SelectMenuNode(const std::string&) override { return false; }
  void tvwMenu2_MouseUp(int, int, float, float) override {}
  void SelectUnitByDbID(std::int32_t) override {}
  void PopupEventMenu() override {}
  QWidget* MainWidget() override { return nullptr; }

  QTreeWidget widget;
  ui::QtKeyedTree tree;
  ui::ImageList images;
  bool split = true;
};

// The manager's shell: the tree is built where the open asks for it.
class Shell : public db::HeadlessShell {
 public:
  Shell(ui::Prompt& p, Host& host, software::clsSWCache& cache)
      : HeadlessShell(p), host_(host), cache_(cache) {}
  void LoadTreeView() override { trees::LoadTreeView(host_, cache_); }

 private:
  Host& host_;
  software::clsSWCache& cache_;
};

int CountNodes(const QTreeWidget& view) {
  int n = 0;
  std::vector<const QTreeWidgetItem*> todo;
  for (int i = 0; i < view.topLevelItemCount(); ++i) todo.push_back(view.topLevelItem(i));
  while (!todo.empty()) {
    const QTreeWidgetItem* it = todo.back();
    todo.pop_back();
    ++n;
    for (int i = 0; i < it->childCount(); ++i) todo.push_back(it->child(i));
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication app(*argc, *argv);
  strings::SetLanguageOverride(strings::Language::kEnglish);
  World& w = TheWorld();
  w.dir = fuzzsupport::WorkDir("fuzz-damageddb");
  // The open writes the last file into the user's registry: a registry of the run's own.
  setenv("ZENVOLTA_REGISTRY_DIR", (w.dir / "registry").c_str(), 1);
  w.file = w.dir / "Lumitax.mdb";
  const fs::path basePath = w.dir / "base.mdb";
  fuzzsupport::WriteSchemaDatabase(basePath);
  if (!Exec(basePath, kFill)) std::abort();
  w.base = fuzzsupport::ReadAll(basePath);
  w.pageSize = static_cast<unsigned char>(w.base[16]) << 8 | static_cast<unsigned char>(w.base[17]);
  if (w.pageSize == 1) w.pageSize = 65536;
  // For the seed corpus: the valid database as it is written here.
  if (const char* out = std::getenv("LT_FUZZ_BASE_OUT")) fs::copy_file(basePath, out);
  jet::detail::SetPrepareTrace([](const std::string&) {
    if (++gPrepares > kMaxPrepares) {
      std::fprintf(stderr, "more than %ld statements prepared for one input\n", kMaxPrepares);
      __builtin_trap();
    }
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = TheWorld();
  static const char kHeader[] = "SQLite format 3";  // with its NUL: 16 bytes
  std::string bytes;
  if (size >= 16 && std::memcmp(data, kHeader, 16) == 0) {
    bytes.assign(reinterpret_cast<const char*>(data), size);
  } else {
    if (size < 2) return -1;
    bytes = w.base;
    const long pages = static_cast<long>(bytes.size()) / w.pageSize;
    const long page = (data[0] << 8 | data[1]) % pages;
    const std::size_t at = static_cast<std::size_t>(page * w.pageSize);
    const std::size_t n = std::min(size - 2, bytes.size() - at);
    std::memcpy(bytes.data() + at, data + 2, n);
  }
  fuzzsupport::RemoveDatabase(w.file);
  fuzzsupport::WriteAll(w.file, bytes);
  gPrepares = 0;

  static Unattended prompt;
  static Host host;
  static software::clsSWCache cache;
  // The home page stays from one file to the next, as it stays while the manager opens
  // another database.
  static manager::frmHomePage* page = new manager::frmHomePage(host);
  Shell shell(prompt, host, cache);
  host.split = size % 2 == 0;
  std::string path = w.file.string();
  if (db::OpenDatabase(path, shell)) {
    // A unit row needs more than a few bytes of the file: a tree larger than that read rows
    // more than once.
    if (CountNodes(host.widget) > static_cast<int>(bytes.size() / 8) + 64) __builtin_trap();
    page->RefreshInfo(size % 3 == 0 ? "Error" : "");
  }
  db::Db().Release();
  db::Db() = db::DbState();
  return 0;
}
