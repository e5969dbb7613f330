/*
 * Drives the import windows through their own widgets against an SQLite-backed database in a
 * temporary folder, then checks the database rows, the files left on disk, the error log and the
 * prompts that the shell recorded. The fixture prepares the folders, the database and the context;
 * a test then opens the database, makes a window, calls Load, fills in or clicks widgets and looks
 * at the result. The open database is global state, and reading rows back releases it, so a test
 * that goes on with another window has to open it again. FormShell lets a test act while an import
 * is still running, and one test starts this same program again under another user to meet a
 * folder it cannot write to.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/strings/StringTables.h"
#include "manager/forms/frmDBImport.h"
#include "manager/forms/frmImport.h"
#include "manager/forms/frmImportForms.h"
#include "manager/forms/frmImportRules.h"
#include "manager/import/TXTLagre.h"
#include "platform/fs/Files.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/common/import/DatFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using importtest::MakeRecord;
using importtest::WriteDat;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// UTF-8 form of the currency sign U+00A4, which separates the parts of a stored rule: operator
// number, column, value.
const std::string kCur = "\xC2\xA4";

// A shell whose yields can act in the middle of an import.
class FormShell : public dbtest::TestShell {
 public:
  // The callback runs inside the import's own call stack, so whatever it does to the window is a
  // re-entrant call.
  void DoEvents() override {
    ++yields;
    if (onYield) onYield();
  }
  // Empty unless a test sets it. A callback that refers to a window must be taken away before that
  // window goes out of scope, because the shell lives longer.
  std::function<void()> onYield;
  int yields = 0;
};

// Hashes the SQL text of the database, so two equal results mean equal content, whatever the
// layout of the file's pages. It needs the sqlite3 and sha256sum programs. The path stands between
// single quotes and so must not contain one.
std::string Dump(const std::string& path) {
  return testsupport::RunCommand("sqlite3 '" + path + "' .dump | sha256sum");
}

class ImportFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The members are initialised before SetUp runs, so the registry variable already points into
    // this test's folder when the registry is closed here.
    reg::CloseRegistry();
    strings::SetLanguageOverride(strings::Language::kEnglish);
    stdfs::create_directories(prog_);
    stdfs::create_directories(data_);
    // The folders have to exist before the database file is written into one of them.
    dbtest::WriteFixture(path_, 0);
    context_.shell = &shell_;
    context_.programFolder = prog_.string();
    // Commands are recorded rather than carried out, so a test can compare which ones a window
    // asked for.
    context_.executeCommand = [this](const std::string& c) { commands_.push_back(c); };
  }
  void TearDown() override {
    db::Db().Release();
    // The database state is one global object. Assigning a fresh one after the release keeps
    // settings of this test from reaching the next.
    db::Db() = db::DbState();
    reg::CloseRegistry();
    strings::SetLanguageOverride(std::nullopt);
  }
  void Open() { ASSERT_TRUE(db::OpenDatabase(path_, shell_)); }
  // Releases the open database and then reads the file on its own, so what comes back is what was
  // really stored. Afterwards there is no open database: call Open again before loading another
  // window.
  std::vector<dbtest::Row> Rows(const std::string& sql) {
    db::Db().Release();
    return dbtest::ReadRows(path_, sql);
  }
  std::vector<std::string> Texts(const QComboBox* box) {
    std::vector<std::string> out;
    for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
    return out;
  }
  // The log lies in the program folder handed over in the context, and the prompts name this same
  // path.
  std::string ErrorLog() { return testsupport::ReadFile(prog_ / "manager.err"); }

  // Declared first because the members below build their paths from it; it is therefore also
  // destroyed last.
  TempDir dir_;
  ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", (dir_ / "reg").c_str()};
  stdfs::path prog_ = dir_ / "prog";
  stdfs::path data_ = dir_ / "data";
  std::string path_ = (data_ / "Lumitax.mdb").string();
  FormShell shell_;
  manager::ImportFormsContext context_;
  std::vector<std::string> commands_;
};

// ---- the DAT import window

TEST_F(ImportFormsTest, WithoutADatabaseTheImportWindowShowsTheMessageAndCloses) {
  // Open was not called, so Load has no database to work on: it asks once, closes the window and
  // returns false.
  manager::frmImport w(context_);
  EXPECT_FALSE(w.Load());
  ASSERT_EQ(shell_.prompt.asked().size(), 1u);
  EXPECT_EQ(shell_.prompt.asked()[0].text, "Select a database file first.");
  EXPECT_TRUE(w.Closed());
  EXPECT_FALSE(w.isVisible());
}

TEST_F(ImportFormsTest, ImportTakesEveryFileAndFilesThatArriveMeanwhileThenCloses) {
  Open();
  manager::frmImport w(context_);
  ASSERT_TRUE(w.Load());
  EXPECT_EQ(w.windowTitle().toStdString(), "Import DAT-files");
  // The window's path has no slash at its end, while the database folder does.
  EXPECT_EQ(w.Path() + "/", db::Db().DatabaseFolder);
  // Empty folder: Import does nothing.
  w.Command4->click();
  EXPECT_FALSE(w.Closed());
  for (int i = 1; i <= 3; ++i) {
    // The lower-case extension is deliberate here: the window must list these files too, and the
    // late file below has an upper-case one.
    WriteDat(data_ / ("U" + std::to_string(i) + ".dat"),
             MakeRecord({"00:AA:00:00:00:0" + std::to_string(i), "PC" + std::to_string(i)}));
  }
  // The files were written after Load, so setting the same path again is what makes the list show
  // them.
  w.SetPath(w.Path());
  ASSERT_EQ(w.File1->count(), 3);
  // The import yields more than once. Without this flag the late file would be written anew at
  // later yields, even after it had been imported and deleted.
  bool dropped = false;
  shell_.onYield = [&] {
    if (dropped) return;
    dropped = true;
    WriteDat(data_ / "LATE.DAT", MakeRecord({"00:AA:00:00:00:09", "LATE"}));
  };
  w.Command4->click();
  EXPECT_TRUE(w.Closed());
  // The last pass held the one late file; the bar ends it at its maximum.
  EXPECT_EQ(w.ProgressBar1->maximum(), 1);
  EXPECT_EQ(w.ProgressBar1->value(), 1);
  EXPECT_TRUE(fsys::FindAllNoCase(data_, "*.DAT").empty());
  // Three listed files and the late one, each with a MAC address of its own, give four rows.
  EXPECT_EQ(Rows("SELECT * FROM Tabell1").size(), 4u);
}

// Enter anywhere in the window is the Import button and Esc the Close button; Enter on the
// focused Close button closes.
TEST_F(ImportFormsTest, EnterImportsAndEscCloses) {
  Open();
  WriteDat(data_ / "U1.DAT", MakeRecord({"00:AA:00:00:00:01", "PC1"}));
  // sendEvent delivers the key straight to the widget before it returns, so the result can be
  // checked on the next line without an event loop.
  const auto enterOn = [](QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  };
  {
    manager::frmImport w(context_);
    ASSERT_TRUE(w.Load());
    ASSERT_EQ(w.File1->count(), 1);
    // The key goes to the folder list, not to a button, to show that the window itself turns Enter
    // into an import.
    enterOn(w.Dir1);
    EXPECT_TRUE(w.Closed());
    EXPECT_TRUE(fsys::FindAllNoCase(data_, "*.DAT").empty());
    EXPECT_EQ(Rows("SELECT * FROM Tabell1").size(), 1u);
  }
  // Rows released the database at the end of the first block.
  Open();
  WriteDat(data_ / "U2.DAT", MakeRecord({"00:AA:00:00:00:02", "PC2"}));
  {
    manager::frmImport w(context_);
    ASSERT_TRUE(w.Load());
    // Shown, unlike the window in the first block, because here the key's effect depends on which
    // button has the focus.
    w.show();
    w.Command2->setFocus();
    enterOn(w.Command2);
    EXPECT_TRUE(w.Closed());
  }
  {
    manager::frmImport w(context_);
    ASSERT_TRUE(w.Load());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w.File1, &esc);
    EXPECT_TRUE(w.Closed());
  }
  // U2.DAT is still there: neither Enter on the Close button nor Esc started an import.
  EXPECT_EQ(fsys::FindAllNoCase(data_, "*.DAT").size(), 1u);
}

TEST_F(ImportFormsTest, AnotherFolderIsImportedAndARunIgnoresImportAndFolderChanges) {
  Open();
  WriteDat(data_ / "HOME.DAT", MakeRecord({"00:CC:00:00:00:01", "HOME"}));
  // Close by the button, by Esc and by the close box.
  const std::vector<std::function<void(manager::frmImport&)>> closers = {
      [](manager::frmImport& w) { w.Command2->click(); },
      [](manager::frmImport& w) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &esc);
      },
      [](manager::frmImport& w) { w.close(); }};
  for (std::size_t c = 0; c < closers.size(); ++c) {
    // Each way of closing gets a folder of its own (other0, other1, other2), so files left by one
    // round do not enter the next.
    const stdfs::path other = dir_ / ("other" + std::to_string(c));
    stdfs::create_directories(other);
    for (int i = 1; i <= 3; ++i) {
      // Round and file number both go into the address, for example 00:BB:00:00:01:02 for the
      // second file of round 1, so units from different rounds stay separate rows.
      WriteDat(other / ("O" + std::to_string(i) + ".DAT"),
               MakeRecord({"00:BB:00:00:0" + std::to_string(c) + ":0" + std::to_string(i)}));
    }
    manager::frmImport w(context_);
    ASSERT_TRUE(w.Load());
    w.show();
    w.SetPath(other.string());
    ASSERT_EQ(w.File1->count(), 3);
    // During the first file: Import again, a folder and a drive change, and closing.
    shell_.onYield = [&] {
      // This runs inside the click on Command4 below. The nested click and the two folder changes
      // must have no effect; the closing must wait until the file in hand is done.
      w.Command4->click();
      w.SetPath(data_.string());
      w.SetDrive(0);
      closers[c](w);
    };
    w.Command4->click();
    // The callback holds references to w and c of this round, and both are gone when the next
    // round begins.
    shell_.onYield = nullptr;
    EXPECT_EQ(w.Path(), other.string()) << c;
    EXPECT_TRUE(w.Closed()) << c;
    EXPECT_FALSE(w.isVisible()) << c;
    EXPECT_FALSE(stdfs::exists(other / "O1.DAT")) << c;  // the file in hand is finished
    EXPECT_TRUE(stdfs::exists(other / "O2.DAT")) << c;
  }
  // Had a folder change been obeyed during a run, this file in the database folder would have been
  // imported and deleted.
  EXPECT_TRUE(stdfs::exists(data_ / "HOME.DAT"));
  // Each of the three rounds finishes exactly one file before it closes, hence three rows.
  EXPECT_EQ(Rows("SELECT * FROM Tabell1").size(), 3u);
}

TEST_F(ImportFormsTest, AFileLeftInTheFolderIsTriedOncePerOpeningUntilItChanges) {
  Open();
  const stdfs::path bad = data_ / "BAD.DAT";
  // The length is given because the second byte is zero: built from the literal alone, the string
  // would end after one byte.
  testsupport::WriteFile(bad, std::string("\x08\x00\xFF\x7F", 4));
  WriteDat(data_ / "GOOD.DAT", MakeRecord({"00:AA:00:00:00:01", "GOOD"}));
  manager::frmImport w(context_);
  ASSERT_TRUE(w.Load());
  w.Command4->click();
  // A file that could not be imported remains in the folder, so the window stays open and still
  // lists it.
  EXPECT_FALSE(w.Closed());
  EXPECT_EQ(w.File1->count(), 1);
  EXPECT_EQ(w.Importer().ImportErrorCount, 1);
  const auto& asked = shell_.prompt.asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "Several import-errors! Check " + (prog_ / "manager.err").string());
  EXPECT_EQ(asked[0].style, ui::kVbCritical);
  // The error prompt must not end the program.
  EXPECT_EQ(shell_.endCalls, 0);
  const std::string log = ErrorLog();
  // One line means one attempt, although a run looks at the folder again after a pass.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  // Rewritten whole, it goes in with the next click.
  WriteDat(bad, MakeRecord({"00:AA:00:00:00:02", "MENDED"}));
  // The same window is used again: its memory of the failed file must give way once the file's
  // content has changed.
  w.Command4->click();
  EXPECT_TRUE(w.Closed());
  EXPECT_EQ(Rows("SELECT * FROM Tabell1").size(), 2u);
}

// A file stored but not deletable (its folder is read-only to the manager's user) and a
// damaged one: each is tried once in the opening, 804 comes once and the window stays. The
// window runs in a program of its own under another user (setpriv), started afresh.
TEST_F(ImportFormsTest, AnUndeletableAndADamagedFileAreEachTriedOnce) {
  const stdfs::path drop = dir_ / "drop";
  stdfs::create_directories(drop);
  stdfs::create_directories(dir_ / "reg");
  dat::UnitRecord good = MakeRecord({"00:AA:00:00:00:01", "GOOD"});
  // The message makes a second import of this file visible, since it would add a second row to
  // Messages.
  good.ErrorMessage = dat::Variant(";12/16/2026|Warning|Disk almost full;");
  WriteDat(drop / "GOOD.DAT", good);
  testsupport::WriteFile(drop / "BAD.DAT", std::string("\x08\x00\xFF\x7F", 4));
  // The child runs as another user. It has to pass through the base folder, write the database and
  // its side files, and append to the error log.
  for (const stdfs::path& p : {dir_.path(), data_, prog_, dir_ / "reg"}) {
    stdfs::permissions(p, stdfs::perms::all);
  }
  stdfs::permissions(path_, stdfs::perms::all);
  const auto rx = stdfs::perms::owner_read | stdfs::perms::owner_exec | stdfs::perms::group_read |
                  stdfs::perms::group_exec | stdfs::perms::others_read | stdfs::perms::others_exec;
  // Without write permission on the folder its files can be listed and read but not deleted. This
  // must come after both files are written.
  stdfs::permissions(drop, rx);
  // The child is this same test program, narrowed by the filter to the one test below.
  const std::string self = stdfs::read_symlink("/proc/self/exe").string();
  // Permission bits do not hold root back, so as root the child is started under user 65534. An
  // ordinary user is already bound by them and needs no switch.
  const std::string user =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  int status = -1;
  const std::string out =
      testsupport::RunCommand(user + "env LT_IMPORT_CHILD_DIR='" + dir_.path().string() +
                                  "' ZENVOLTA_REGISTRY_DIR='" + (dir_ / "reg").string() + "' '" +
                                  self + "' --gtest_filter=ImportFormsChild.UndeletableRun 2>&1",
                              &status);
  // Write permission comes back before the checks, so that the temporary folder can be emptied
  // even if one of them ends the test.
  stdfs::permissions(drop, stdfs::perms::all);
  EXPECT_EQ(status, 0) << out;
  // Exit status 0 is not enough: a filter that matches nothing, or a skipped test, also gives 0.
  // This line appears only if the child's test really ran and passed.
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
  EXPECT_TRUE(stdfs::exists(drop / "GOOD.DAT"));  // stored, but its deletion was refused
  EXPECT_EQ(Rows("SELECT * FROM Tabell1").size(), 1u);
  EXPECT_EQ(Rows("SELECT * FROM Messages").size(), 1u);  // not doubled
  const std::string log = ErrorLog();
  // One log line for each of the two files, so neither was tried again.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

// The window's side of the test above; passed over when run on its own.
TEST(ImportFormsChild, UndeletableRun) {
  const char* dir = std::getenv("LT_IMPORT_CHILD_DIR");
  if (dir == nullptr) GTEST_SKIP() << "run by AnUndeletableAndADamagedFileAreEachTriedOnce";
  const stdfs::path base(dir);
  // Not built on the fixture, which would make a fresh folder and database; this side must work on
  // those its parent prepared.
  FormShell shell;
  std::string path = (base / "data" / "Lumitax.mdb").string();
  ASSERT_TRUE(db::OpenDatabase(path, shell));
  manager::ImportFormsContext context;
  context.shell = &shell;
  context.programFolder = (base / "prog").string();
  manager::frmImport w(context);
  ASSERT_TRUE(w.Load());
  w.SetPath((base / "drop").string());
  ASSERT_EQ(w.File1->count(), 2);
  w.Command4->click();
  EXPECT_FALSE(w.Closed());
  EXPECT_EQ(w.File1->count(), 2);
  ASSERT_EQ(shell.prompt.asked().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix.
  EXPECT_EQ(shell.prompt.asked()[0].text.rfind("Several import-errors!", 0), 0u);
  EXPECT_EQ(shell.endCalls, 0);
  // The refused deletion counts as an error just as the damaged file does, although the first
  // file's data was stored.
  EXPECT_EQ(w.Importer().ImportErrorCount, 2);
  db::Db().Release();
}

TEST_F(ImportFormsTest, TheRegistryMakesTheWindowsAndAModalShowEndsWithTheWindow) {
  Open();
  ctlhost::FormRegistry forms;
  manager::RegisterImportForms(forms, context_);
  for (const char* name : {"frmImport", "frmImportRules", "frmDBImport"}) {
    ctlhost::Form* f = forms.Get(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(f->Name(), name);
    EXPECT_TRUE(forms.IsFormLoaded(name));
  }
  auto* rules = dynamic_cast<manager::frmImportRules*>(forms.Get("frmImportRules"));
  ASSERT_NE(rules, nullptr);
  rules->Load();
  // Queued before the modal call, which returns only when the window has closed; the timer fires
  // in the event loop running inside that call.
  QTimer::singleShot(50, rules, [rules] { rules->Command2->click(); });
  manager::ShowImportWindowModal(*rules);
  // Lets events still pending from the closing run before the registry is asked whether the form
  // is loaded.
  QApplication::processEvents();
  EXPECT_FALSE(forms.IsFormLoaded("frmImportRules"));
  EXPECT_TRUE(forms.IsFormLoaded("frmImport"));
}

TEST(MountPoints, LongestFirstAndTheMountOfAPath) {
  TempDir dir;
  // The text has the form of /proc/mounts, where a space inside a path is written as the octal
  // escape \040, so the third entry must come back as "/mnt/my data".
  testsupport::WriteFile(dir / "mounts",
                         "/dev/sda1 / ext4 rw 0 0\nproc /proc proc rw 0 0\n"
                         "/dev/sdb1 /mnt/my\\040data ext4 rw 0 0\n");
  const auto m = manager::MountPoints((dir / "mounts").string());
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0], "/mnt/my data");
  EXPECT_EQ(manager::MountPointOf("/mnt/my data/x", m), "/mnt/my data");
  // The mount's name is a prefix of this path, but the next character is x and not a slash, so the
  // path belongs to the root mount.
  EXPECT_EQ(manager::MountPointOf("/mnt/my datax", m), "/");
  EXPECT_EQ(manager::MountPointOf("/proc", m), "/proc");
}

// ---- the import rules editor

class RulesTest : public ImportFormsTest {
 protected:
  // Adds two groups and two rules before the database is opened. {R1} has three parts and a group;
  // {R4} has four parts and no group, a form the editor must keep without showing. The apostrophe
  // in "IT's" tests that group names survive being looked up or stored.
  void SetUp() override {
    ImportFormsTest::SetUp();
    dbtest::AddRows(path_, "Groups",
                    {{{"Name", jet::Value("IT's")}, {"gGUID", "{GIT}"}},
                     {{"Name", jet::Value("Sales")}, {"gGUID", "{GS}"}}});
    dbtest::AddRows(path_, "ImportRules",
                    {{{"rGUID", jet::Value("{R1}")},
                      {"gGUID", "{GS}"},
                      {"Rule", "1709" + kCur + "OS" + kCur + "server"},
                      {"Order", 1}},
                     {{"rGUID", jet::Value("{R4}")},
                      {"Rule", "1710" + kCur + "OS" + kCur + "a" + kCur + "b"},
                      {"Order", 2}}});
  }
  // Picks an entry by its exact text; the empty text picks the blank entry. Choosing the entry
  // that is already current raises no change signal in the window.
  void Choose(QComboBox* box, const std::string& text) {
    const int i = box->findText(QString::fromStdString(text));
    ASSERT_GE(i, 0) << text;
    box->setCurrentIndex(i);
  }
  // Enters one rule the way a user would. The attribute must come before the operator, because
  // choosing it refills the operator list. The enabled check matters since click() on a disabled
  // button silently does nothing.
  void Add(manager::frmImportRules& w, const std::string& attribute, const std::string& op,
           const std::string& value, const std::string& group, bool onlyNew) {
    Choose(w.Combo3, attribute);
    Choose(w.Combo4, op);
    Choose(w.Combo2, group);
    w.txtValue->setText(QString::fromStdString(value));
    w.Check1->setChecked(onlyNew);
    ASSERT_TRUE(w.Command4->isEnabled());
    w.Command4->click();
  }
};

TEST_F(RulesTest, OperatorsFollowTheColumnsTypeAndAddNeedsEveryEntry) {
  Open();
  manager::frmImportRules w(context_);
  w.Load();
  EXPECT_EQ(w.windowTitle().toStdString(), "Import Rules Configuration");
  ASSERT_EQ(w.ListView4->topLevelItemCount(), 1);  // the four-part rule is not shown
  EXPECT_EQ(w.ListView4->topLevelItem(0)->text(1).toStdString(), "Contains");
  EXPECT_EQ(w.ListView4->topLevelItem(0)->text(3).toStdString(), "Sales");
  // Group and value first: choosing the attribute fills the operators but chooses none.
  Choose(w.Combo2, "Sales");
  w.txtValue->setText("1000");
  Choose(w.Combo3, "CPU Speed");
  // A numeric column offers only the four comparisons; the text column further down gets the text
  // operators as well.
  EXPECT_EQ(Texts(w.Combo4), (std::vector<std::string>{"=", "<", ">", "<>"}));
  EXPECT_TRUE(w.Combo4->currentText().isEmpty());
  EXPECT_FALSE(w.Command4->isEnabled());
  Choose(w.Combo4, "<");
  EXPECT_TRUE(w.Command4->isEnabled());
  w.txtValue->clear();
  Choose(w.Combo2, "");
  Choose(w.Combo3, "AssetTag");
  EXPECT_EQ(Texts(w.Combo4), (std::vector<std::string>{"=", "<", ">", "<>", "Start with",
                                                       "End with", "Contains", "Not contains"}));
  Choose(w.Combo4, "Start with");
  Choose(w.Combo2, "Sales");
  EXPECT_FALSE(w.Command4->isEnabled());
  w.txtValue->setText("x");
  EXPECT_TRUE(w.Command4->isEnabled());
  // A value holding the separator would be stored as 1707¤AssetTag¤x¤y, four parts instead of
  // three, so the Add button has to stay disabled.
  w.txtValue->setText(QString::fromStdString("x" + kCur + "y"));
  EXPECT_FALSE(w.Command4->isEnabled());
  w.txtValue->clear();
  EXPECT_FALSE(w.Command4->isEnabled());
  w.txtValue->setText("x");
  Choose(w.Combo3, "");
  // Going back to the blank attribute empties the operators too, so no operator of the former
  // column can remain chosen.
  EXPECT_EQ(w.Combo4->count(), 0);
  EXPECT_FALSE(w.Command4->isEnabled());
}

TEST_F(RulesTest, OkStoresTheRulesInListOrderWithTheirGroups) {
  Open();
  manager::frmImportRules w(context_);
  w.Load();
  Add(w, "AssetTag", "Start with", "x", "IT's", true);
  // The caption shown and the column stored differ: "Computername" is written as Datamaskinnavn,
  // as checked below.
  Add(w, "Computername", "=", "a@b@c", "Sales", false);
  Add(w, "RegSoftware", "Contains", "office", "IT's", false);
  w.Command1->click();
  EXPECT_TRUE(w.Closed());
  const auto kept = Rows("SELECT * FROM ImportRules WHERE rGUID = '{R4}'");
  ASSERT_EQ(kept.size(), 1u);  // the four-part rule, with its old order
  EXPECT_EQ(kept[0].at("Rule").ToText(), "1710" + kCur + "OS" + kCur + "a" + kCur + "b");
  EXPECT_EQ(kept[0].at("Order").ToText(), "2");
  // {R4} is left out because it keeps Order 2, which the first added rule receives as well; with
  // both present the sorting would not be settled.
  const auto rules = Rows("SELECT * FROM ImportRules WHERE rGUID <> '{R4}' ORDER BY [Order]");
  ASSERT_EQ(rules.size(), 4u);
  EXPECT_EQ(rules[0].at("rGUID").ToText(), "{R1}");
  EXPECT_EQ(rules[0].at("Order").ToText(), "1");
  EXPECT_EQ(rules[1].at("Rule").ToText(), "1707" + kCur + "AssetTag" + kCur + "x");
  EXPECT_EQ(rules[1].at("OnlyNewUnits").ToText(), "1");
  EXPECT_EQ(rules[1].at("gGUID").ToText(), "{GIT}");
  EXPECT_EQ(rules[1].at("Order").ToText(), "2");
  // 38 characters is a GUID of 36 with its two braces, made when the new rule was stored.
  EXPECT_EQ(rules[1].at("rGUID").ToText().size(), 38u);
  EXPECT_EQ(rules[2].at("Rule").ToText(), "1710" + kCur + "Datamaskinnavn" + kCur + "a@b@c");
  EXPECT_EQ(rules[2].at("OnlyNewUnits").ToText(), "0");
  EXPECT_EQ(rules[2].at("gGUID").ToText(), "{GS}");
  EXPECT_EQ(rules[3].at("Rule").ToText(), "1709" + kCur + "RegSoftware" + kCur + "office");
  EXPECT_EQ(rules[3].at("Order").ToText(), "4");
}

TEST_F(RulesTest, DeleteThenCancelWritesNothingAndDeleteThenOkRemovesTheRule) {
  const std::string before = Dump(path_);
  // Cancel comes first: it must leave the file as it was, so the OK round starts from the same two
  // rules.
  for (bool ok : {false, true}) {
    Open();
    manager::frmImportRules w(context_);
    w.Load();
    // Delete acts on the press of any mouse button, and only once the list was clicked.
    const auto press = [&w](Qt::MouseButton button) {
      // Only a press is sent, without a release, so a button that waited for a full click would
      // not react.
      QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), w.Command5->mapToGlobal(QPointF(5, 5)),
                    button, button, Qt::NoModifier);
      QApplication::sendEvent(w.Command5, &e);
    };
    QTreeWidgetItem* row = w.ListView4->topLevelItem(0);
    w.ListView4->setCurrentItem(row);
    // The row is current but the list has not been clicked yet, so this press must delete nothing.
    press(Qt::LeftButton);
    EXPECT_EQ(w.ListView4->topLevelItemCount(), 1);
    // Raises the signal directly, in place of a real click on the row, which would need the row's
    // position on screen.
    emit w.ListView4->itemClicked(row, 0);
    ASSERT_TRUE(w.Command5->isEnabled());
    press(ok ? Qt::LeftButton : Qt::RightButton);
    EXPECT_EQ(w.ListView4->topLevelItemCount(), 0);
    (ok ? w.Command1 : w.Command2)->click();
    EXPECT_TRUE(w.Closed());
    if (!ok) {
      EXPECT_EQ(Rows("SELECT * FROM ImportRules").size(), 2u);
    }
    // Done before the file is dumped and before the next round opens the database again.
    db::Db().Release();
    if (!ok) {
      EXPECT_EQ(Dump(path_), before);
    }
  }
  const auto rules = Rows("SELECT * FROM ImportRules");
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].at("rGUID").ToText(), "{R4}");  // the four-part rule stays
}

TEST_F(RulesTest, OkUnderAnotherWritersLockShowsTheErrorAndKeepsTheWindow) {
  Open();
  // A short wait, so the refused write further down comes back soon.
  db::Db().WS->SetLockTimeout(200);
  manager::frmImportRules w(context_);
  w.Load();
  Add(w, "AssetTag", "=", "y", "Sales", false);
  db::Db().Release();
  const std::string before = Dump(path_);
  Open();
  // Set again because the database was released for the dump and opened anew; the window made
  // before that is still the one in use.
  db::Db().WS->SetLockTimeout(200);
  sqlite3* h = nullptr;
  // BEGIN IMMEDIATE takes SQLite's write lock at once without changing anything. Others can still
  // read but not write, so OK must fail while the content stays the same.
  testsupport::Child other([&] {
    return sqlite3_open(path_.c_str(), &h) == SQLITE_OK &&
           sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  });
  ASSERT_TRUE(other.ok());
  w.Command1->click();
  EXPECT_FALSE(w.Closed());
  ASSERT_EQ(shell_.prompt.asked().size(), 1u);
  // Only the error number and the space after it are compared, not the wording.
  EXPECT_EQ(shell_.prompt.asked()[0].text.substr(0, 5), "3218 ");
  // The lock and the test's own connection are both let go before the content is compared.
  other.Release();
  db::Db().Release();
  EXPECT_EQ(Dump(path_), before);
}

TEST_F(RulesTest, NorwegianCaptionsAndOperators) {
  // Replaces the English set in SetUp; it has to come before the window is made, whose captions
  // are then Norwegian.
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  Open();
  manager::frmImportRules w(context_);
  w.Load();
  EXPECT_EQ(w.windowTitle().toStdString(), "Oppsett av import regler");
  EXPECT_EQ(w.Command4->text().toStdString(), "&Legg til");
  Choose(w.Combo3, "CPU hastighet");
  EXPECT_EQ(w.Combo4->count(), 4);
  Choose(w.Combo3, "AssetTag");
  EXPECT_EQ(w.Combo4->itemText(4).toStdString(), "Starter med");
  Add(w, "AssetTag", "Starter med", "n", "Sales", false);
  w.Command1->click();
  const auto rules = Rows("SELECT * FROM ImportRules ORDER BY [Order]");
  // The stored rule does not depend on the language: "Starter med" gives the same 1707 as "Start
  // with" does in English.
  EXPECT_EQ(rules.back().at("Rule").ToText(), "1707" + kCur + "AssetTag" + kCur + "n");
}

// ---- the merge window

TEST_F(ImportFormsTest, TheMergeWindowMergesRefreshesAndCloses) {
  const std::string source = (dir_ / "other.mdb").string();
  dbtest::WriteFixture(source, 276);  // groups and messages, no custom values nor reports
  dbtest::AddRows(source, "Tabell1", {{{"MAC", jet::Value("00:AA:00:00:00:01")}}});
  Open();
  {
    // No file has been set as the dialog's answer yet, which stands for a cancelled dialog: Load
    // returns false and the window is closed.
    manager::frmDBImport cancelled(context_);
    EXPECT_FALSE(cancelled.Load());
    EXPECT_TRUE(cancelled.Closed());
  }
  shell_.dialogAnswer = source;
  manager::frmDBImport w(context_);
  ASSERT_TRUE(w.Load());
  EXPECT_EQ(w.windowTitle().toStdString(), "Lumitax Database Import");
  EXPECT_EQ(w.Check4->text().toStdString(), "Import Messages");
  EXPECT_TRUE(w.Check1->isEnabled());
  EXPECT_TRUE(w.Check2->isEnabled() && w.Check4->isEnabled());
  // What the source does not hold cannot be chosen: those boxes are both disabled and unticked.
  EXPECT_FALSE(w.Check3->isEnabled() || w.Check5->isEnabled());
  EXPECT_FALSE(w.Check3->isChecked() || w.Check5->isChecked());
  w.Command1->click();
  EXPECT_TRUE(w.Closed());
  EXPECT_EQ(commands_, std::vector<std::string>{"&Refresh"});
  EXPECT_EQ(Rows("SELECT * FROM Tabell1").size(), 1u);
}

// A value the open database refuses is left out: the rest is merged and refreshed, each value
// left out has its line in the error log, and the count is told at the end, in either language.
TEST_F(ImportFormsTest, TheMergeWindowTellsWhatItLeftOut) {
  const std::string source = (dir_ / "other.mdb").string();
  dbtest::WriteFixture(source, 276);
  dbtest::AddRows(source, "Tabell1", {{{"MAC", jet::Value("00:AA:00:00:00:01")}}});
  {  // past the engine, which would refuse it too
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(source.c_str(), &h), SQLITE_OK);
    // 300 characters are more than the Header column of the open database accepts, which makes
    // this the one value left out.
    const std::string sql =
        "INSERT INTO Messages (Level, Header) VALUES ('Crit', '" + std::string(300, 'h') + "')";
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
  }
  Open();
  // The same source is merged twice into the same database, once for each language, so the row
  // counts after the loop cover both merges.
  for (const auto language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    SCOPED_TRACE(language == strings::Language::kEnglish ? "English" : "Norwegian");
    strings::SetLanguageOverride(language);
    commands_.clear();
    // The shell keeps its prompts over both rounds, so the new one is counted from here.
    const std::size_t before = shell_.prompt.asked().size();
    shell_.dialogAnswer = source;
    manager::frmDBImport w(context_);
    ASSERT_TRUE(w.Load());
    w.Command1->click();
    EXPECT_TRUE(w.Closed());
    EXPECT_EQ(commands_.size(), 1u);
    ASSERT_EQ(shell_.prompt.asked().size(), before + 1);
    const auto& told = shell_.prompt.asked().back();
    EXPECT_EQ(told.title, "Import Lumitax Database");
    EXPECT_EQ(told.style, ui::kVbExclamation);
    const std::string log = (prog_ / "manager.err").string();
    EXPECT_EQ(told.text, language == strings::Language::kEnglish
                             ? "The database was imported, but 1 value and 0 rows were left "
                               "out. Check " + log
                             : "Databasen er importert, men 1 verdi og 0 rader ble ikke tatt "
                               "med. Sjekk " + log);
  }
  strings::SetLanguageOverride(std::nullopt);
  EXPECT_EQ(Rows("SELECT * FROM Tabell1").size(), 1u);
  // The message itself is kept with an empty Header, once per merge, hence two rows. That is why
  // the prompt tells of 1 value but 0 rows. Tabell1 still has one row, as the second merge brings
  // the same MAC address.
  EXPECT_EQ(Rows("SELECT * FROM Messages WHERE Level = 'Crit' AND Header IS NULL").size(), 2u);
  EXPECT_NE(ErrorLog().find(" Import-error: Messages, row 1, Header: 3163 "), std::string::npos)
      << ErrorLog();
}

TEST_F(ImportFormsTest, TheMergeWindowShowsWhatCannotBeMerged) {
  const std::string text = (dir_ / "words.mdb").string();
  testsupport::WriteFile(text, "this is not a database, only a few words\n");
  Open();
  // Two sources that cannot be merged: a text file and the open database itself. Load accepts
  // both; the error comes only when the merge is started, and the window then stays open.
  for (const std::string& source : {text, path_}) {
    shell_.dialogAnswer = source;
    manager::frmDBImport w(context_);
    ASSERT_TRUE(w.Load());
    w.Command1->click();
    EXPECT_FALSE(w.Closed());
    ASSERT_FALSE(shell_.prompt.asked().empty());
    EXPECT_EQ(shell_.prompt.asked().back().title, "Import Lumitax Database");
    EXPECT_EQ(shell_.prompt.asked().back().style, ui::kVbCritical);
  }
  // A failed merge must not ask for a refresh.
  EXPECT_TRUE(commands_.empty());
  // All boxes off: nothing written, the refresh still asked for.
  const std::string source = (dir_ / "other.mdb").string();
  dbtest::WriteFixture(source, 0);
  dbtest::AddRows(source, "Tabell1", {{{"MAC", jet::Value("00:AA:00:00:00:01")}}});
  shell_.dialogAnswer = source;
  manager::frmDBImport w(context_);
  ASSERT_TRUE(w.Load());
  for (QCheckBox* b : {w.Check1, w.Check2, w.Check3, w.Check4, w.Check5}) b->setChecked(false);
  w.Command1->click();
  EXPECT_TRUE(w.Closed());
  // The list was empty before this window, so the one command is the refresh of a merge with
  // nothing ticked.
  EXPECT_EQ(commands_.size(), 1u);
  EXPECT_TRUE(Rows("SELECT * FROM Tabell1").empty());
}

}  // namespace
