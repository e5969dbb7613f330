/*
 * Checks the manager's file dialogs on two levels. Most fixture tests replace the dialog runner
 * with a canned answer and look at what the callers do with it: how a name gets its suffix, which
 * request they send, and when an HTML page is written. The others open Qt's own dialog, drive it
 * from the event loop, and read its title, folder, filters, labels and side list. The runner, the
 * page writer, the language override and Qt's translations are shared by the whole process, so
 * tests that change them have to put them back.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QStandardPaths>
#include <QFileDialog>
#include <QFontMetrics>
#include <QListView>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/strings/StringTables.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/QtTranslations.h"
#include "manager/shell/m_ComDlg32.h"
#include "manager/shell/m_ListView.h"
#include "platform/fs/Folders.h"
#include "tests/support/TestSupport.h"

namespace {

using manager::FileDialogAnswer;
using manager::FileDialogRequest;

// What the replaced HTML writer was asked to write. No page reaches the disk.
struct PageWrite {
  std::string path;
  std::string title;
};

class comdlg : public testing::Test {
 protected:
  void SetUp() override {
    // The writer stores into this fixture through a captured pointer, so it must be taken out
    // again in TearDown before the fixture is gone.
    manager::SetListViewHtmlWriter(
        [this](QWidget*, manager::ReportList&, const std::string& path, const std::string& title) {
          pages_.push_back({path, title});
        });
  }
  void TearDown() override {
    manager::SetFileDialogRunner({});
    manager::SetListViewHtmlWriter({});
    strings::SetLanguageOverride(std::nullopt);
  }
  // The dialog answers with the path under the filter, or cancels when path is null.
  void Answer(const char* path, int filterIndex = 1) {
    // The lambda keeps the bare path pointer and not a copy, so the text must live until the
    // dialog function has returned. The runner stays in place for later calls until the next
    // Answer.
    manager::SetFileDialogRunner(
        [this, path, filterIndex](QWidget*,
                                  const FileDialogRequest& r) -> std::optional<FileDialogAnswer> {
          // The request is recorded before the cancel check, so a cancelled dialog can be examined
          // too.
          requests_.push_back(r);
          if (path == nullptr) return std::nullopt;
          return FileDialogAnswer{path, filterIndex};
        });
  }
  QTreeWidget tree_;
  // The list refers to the tree, so the tree has to be declared before it.
  manager::TreeWidgetList list_{tree_};
  std::vector<FileDialogRequest> requests_;
  std::vector<PageWrite> pages_;
};

TEST_F(comdlg, TheOpenDialogCompletesDatabaseNamesNotOnDisk) {
  // A name is left alone when it ends in .mdb in any case and has something before the dot. So
  // a.mdb stays, the bare .mdb becomes .mdb.mdb, and an empty answer stays empty instead of
  // turning into a suffix.
  const struct {
    const char* chosen;
    const char* result;
  } cases[] = {
      {"/nowhere/inventory", "/nowhere/inventory.mdb"},
      {"/nowhere/Lumitax.MDB", "/nowhere/Lumitax.MDB"},
      {"/nowhere/a.mDb", "/nowhere/a.mDb"},
      {"a.mdb", "a.mdb"},
      {"ab", "ab.mdb"},
      {".mdb", ".mdb.mdb"},
      {"", ""},
  };
  for (const auto& c : cases) {
    Answer(c.chosen);
    // An empty title makes the dialog use its default one, which the request is checked for below.
    std::string title;
    EXPECT_EQ(manager::OpenDatabaseDialog(nullptr, title, "/db/folder"), c.result) << c.chosen;
  }
  // Cancelling gives the same empty string as an empty answer, so callers have one case to test
  // for.
  Answer(nullptr);
  std::string title;
  EXPECT_EQ(manager::OpenDatabaseDialog(nullptr, title, "/db/folder"), "");
  const FileDialogRequest& r = requests_.back();
  EXPECT_FALSE(r.save);
  EXPECT_EQ(r.title, "Open Lumitax Database File");
  EXPECT_EQ(r.initialFolder, "/db/folder");
  ASSERT_EQ(r.filters.size(), 1u);
  EXPECT_EQ(r.filters[0].first, "Lumitax Database File (Lumitax.mdb)");
  EXPECT_EQ(r.filters[0].second, "*.MDB");
  EXPECT_EQ(r.filterIndex, 1);

  // A title the caller has filled in goes into the request unchanged.
  std::string own = "Import Lumitax Database";
  manager::OpenDatabaseDialog(nullptr, own, "");
  EXPECT_EQ(requests_.back().title, "Import Lumitax Database");
}

TEST_F(comdlg, AnExistingFileComesBackUnderItsOwnName) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "inventory.db", "x");
  const std::string path = (dir / "inventory.db").string();
  // The path variable outlives the dialog call, as Answer keeps just the pointer.
  Answer(path.c_str());
  std::string title;
  // The file is there, so inventory.db does not become inventory.db.mdb as a missing name would.
  EXPECT_EQ(manager::OpenDatabaseDialog(nullptr, title, ""), path);
}

TEST_F(comdlg, TheExportDialogCompletesCsvAndWritesHtmlPages) {
  // The rules for names must not depend on the language, so the whole sequence runs in both.
  for (auto language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(language);
    std::string title = "Software";
    Answer("/out/list.txt", 1);
    // Filter 1 is CSV. Another suffix is kept and .csv is added after it, so list.txt becomes
    // list.txt.csv.
    EXPECT_EQ(manager::SaveExportDialog(nullptr, list_, title), "/out/list.txt.csv");
    Answer("/out/list.Csv", 1);
    EXPECT_EQ(manager::SaveExportDialog(nullptr, list_, title), "/out/list.Csv");
    Answer(".csv", 1);
    EXPECT_EQ(manager::SaveExportDialog(nullptr, list_, title), ".csv.csv");
    EXPECT_TRUE(pages_.empty());

    Answer("/out/page.htm", 2);
    // With filter 2 the function writes the page itself and returns an empty string. To the caller
    // this looks like a cancel: nothing is left to export.
    EXPECT_EQ(manager::SaveExportDialog(nullptr, list_, title), "");
    Answer("/out/PAGE.HTML", 2);
    EXPECT_EQ(manager::SaveExportDialog(nullptr, list_, title), "");
    ASSERT_EQ(pages_.size(), 2u);
    // The suffix .htm is not taken for .html, so page.htm becomes page.htm.html, while PAGE.HTML
    // passes in its own case.
    EXPECT_EQ(pages_[0].path, "/out/page.htm.html");
    EXPECT_EQ(pages_[1].path, "/out/PAGE.HTML");
    EXPECT_EQ(pages_[0].title, "Software");

    // An empty path under the HTML filter must not become a page called .html, so the count below
    // stays at two.
    Answer("", 2);
    EXPECT_EQ(manager::SaveExportDialog(nullptr, list_, title), "");
    Answer(nullptr);
    EXPECT_EQ(manager::SaveExportDialog(nullptr, list_, title), "");
    EXPECT_EQ(pages_.size(), 2u);  // cancel writes nothing

    const FileDialogRequest& r = requests_.back();
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, strings::LoadResString(strings::kManager, 1704));
    // HTML is the filter offered at the start, although earlier answers in this loop chose filter
    // 1.
    EXPECT_EQ(r.filterIndex, 2);
    EXPECT_EQ(r.initialFolder, fsys::ProgramFolder().string());
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0], (std::pair<std::string, std::string>{"CSV-File", "*.CSV"}));
    EXPECT_EQ(r.filters[1], (std::pair<std::string, std::string>{"HTML-File", "*.HTML"}));
    // The second language starts by expecting no pages, so those of the first must go.
    pages_.clear();
  }
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  EXPECT_EQ(strings::LoadResString(strings::kManager, 1704), "Lagre rapport");
}

TEST_F(comdlg, TheHtmlReportDialog) {
  const struct {
    const char* chosen;
    const char* result;
  } cases[] = {{"/r/unit", "/r/unit.html"},
               {"/r/unit.htm", "/r/unit.htm.html"},
               {"/r/u.HtMl", "/r/u.HtMl"},
               {".html", ".html.html"},
               {"x.html", "x.html"},
               {"html", "html.html"},
               {"", ""}};
  for (const auto& c : cases) {
    Answer(c.chosen);
    EXPECT_EQ(manager::SaveHtmlDialog(nullptr), c.result) << c.chosen;
  }
  EXPECT_TRUE(requests_.back().save);
  EXPECT_EQ(requests_.back().title, strings::LoadResString(strings::kManager, 1704));
  ASSERT_EQ(requests_.back().filters.size(), 1u);
  EXPECT_EQ(requests_.back().filters[0].second, "*.HTML");
}

TEST_F(comdlg, PatternsMatchInAnyCase) {
  // Each letter becomes a class of its lower and upper form, while the star and the dot stay. On a
  // file system that tells case apart, the filter then finds Lumitax.MDB and lumitax.mdb alike.
  EXPECT_EQ(manager::CaseBlindPattern("*.MDB"), "*.[mM][dD][bB]");
  EXPECT_EQ(manager::CaseBlindPattern("*.csv"), "*.[cC][sS][vV]");
}

// The real dialog, driven from the event loop once it is up.
void WhenDialogShows(std::function<void(QFileDialog&)> script) {
  // This has to be called before the dialog opens. Opening it blocks the test in the dialog's own
  // event loop, and the zero timer fires there, when the dialog is the active modal widget.
  QTimer::singleShot(0, [script] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      ADD_FAILURE() << "no dialog";
      return;
    }
    script(*dialog);
  });
}

TEST_F(comdlg, TheQtDialogShowsTheRequestAndReturnsTheChoice) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "Lumitax.MDB", "x");
  testsupport::WriteFile(dir / "other.txt", "x");
  FileDialogRequest request;
  request.title = "Open Lumitax Database File";
  request.filters = {{"Lumitax Database File (Lumitax.mdb)", "*.MDB"}};
  request.initialFolder = dir.path().string();
  QStringList seen;
  // Capturing by reference is sound here, since RunFileDialog does not return before the script
  // has closed the dialog.
  WhenDialogShows([&](QFileDialog& d) {
    seen << d.windowTitle() << d.directory().absolutePath() << d.nameFilters().join("|");
    EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
    d.selectFile(QString::fromStdString((dir / "Lumitax.MDB").string()));
    // QFileDialog declares accept as protected, so it is called by name through the meta object.
    QMetaObject::invokeMethod(&d, "accept");
  });
  const auto answer = manager::RunFileDialog(nullptr, request);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->path, (dir / "Lumitax.MDB").string());
  EXPECT_EQ(answer->filterIndex, 1);
  // The checks on what was seen come after the dialog has closed; the size is asserted first so
  // that the indexes below are valid.
  ASSERT_EQ(seen.size(), 3);
  EXPECT_EQ(seen[0], "Open Lumitax Database File");
  EXPECT_EQ(seen[1], QString::fromStdString(dir.path().string()));
  // Qt is given the description followed by the case-blind pattern, not the *.MDB of the request.
  EXPECT_EQ(seen[2], "Lumitax Database File (Lumitax.mdb) (*.[mM][dD][bB])");
}

TEST_F(comdlg, TheQtSaveDialogTakesTheChosenFilterAndCancelWritesNothing) {
  testsupport::TempDir dir;
  WhenDialogShows([&](QFileDialog& d) {
    EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(d.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(d.selectedNameFilter(), "HTML-File");  // the description, not the pattern
    // Selecting a filter by hand must change the index in the answer from 2 to 1. The function
    // then takes the CSV path: list comes back as list.csv and no page is written.
    d.selectNameFilter("CSV-File (*.[cC][sS][vV])");
    d.selectFile(QString::fromStdString((dir / "list").string()));
    QMetaObject::invokeMethod(&d, "accept");
  });
  std::string title = "Software";
  const std::string path = manager::SaveExportDialog(nullptr, list_, title);
  EXPECT_EQ(path, (dir / "list").string() + ".csv");

  WhenDialogShows([](QFileDialog& d) { QMetaObject::invokeMethod(&d, "reject"); });
  EXPECT_EQ(manager::SaveExportDialog(nullptr, list_, title), "");
  EXPECT_TRUE(pages_.empty());
  // Choosing a name to save under creates no file, neither on accept nor on cancel.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A home of the test's own with its documents folder.
struct UserFolders {
  // Members are built in the order they are declared, before this body runs. So the home folder
  // exists before HOME points to it, and the documents path is set by the time the folder is
  // created.
  UserFolders() { std::filesystem::create_directory(documents); }
  testsupport::TempDir home;
  testsupport::ScopedEnv homeEnv{"HOME", home.path().c_str()};
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (home / ".config").c_str()};
  std::filesystem::path documents = home / "Documents";
};

// A Norwegian run: Qt's own labels and buttons in Norwegian, each filter by its description
// only, and a folder that cannot be used gives way to the documents folder.
TEST_F(comdlg, ANorwegianRunsSaveDialogSpeaksNorwegianAndNamesFiltersByDescription) {
  // HOME must point to the test's own folder before a dialog opens, as the fallback folder is
  // looked up through it.
  const UserFolders user;

  const std::filesystem::path docs = user.documents;
  struct Seen {
    QStringList buttons, filters;
    QString lookIn, folder;
  };
  // Opens a dialog on the given folder, notes its labels from inside the event loop, and cancels
  // it. The caller sets the language and installs the translations beforehand.
  const auto show = [](const std::string& folder) {
    FileDialogRequest request;
    request.save = true;
    request.title = "Save report";
    request.filters = {{"CSV-File", "*.CSV"}, {"HTML-File", "*.HTML"}};
    request.filterIndex = 2;
    request.initialFolder = folder;
    Seen seen;
    WhenDialogShows([&seen](QFileDialog& d) {
      for (QAbstractButton* b : d.findChild<QDialogButtonBox*>()->buttons())
        seen.buttons << b->text();
      auto* types = d.findChild<QComboBox*>("fileTypeCombo");
      for (int i = 0; types && i < types->count(); ++i) seen.filters << types->itemText(i);
      if (auto* label = d.findChild<QLabel*>("lookInLabel")) seen.lookIn = label->text();
      seen.folder = d.directory().absolutePath();
      QMetaObject::invokeMethod(&d, "reject");
    });
    EXPECT_FALSE(manager::RunFileDialog(nullptr, request).has_value());
    return seen;
  };
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  // The translations follow the current language, so the override comes first. Without this stop,
  // a machine lacking Qt's Norwegian files would fail further down with a less clear message.
  ASSERT_FALSE(ui::InstallQtTranslations().isEmpty()) << "no Norwegian translation of Qt";
  const Seen no = show("/nonexistent/folder");
  strings::SetLanguageOverride(strings::Language::kEnglish);
  // English needs no translation, so the list is empty, and the second dialog must show Qt's
  // built-in labels again.
  EXPECT_TRUE(ui::InstallQtTranslations().isEmpty());
  testsupport::TempDir own;
  const Seen en = show(own.path().string());

  EXPECT_EQ(no.filters, (QStringList{"CSV-File", "HTML-File"}));
  EXPECT_EQ(en.filters, no.filters);
  // The & marks the shortcut letter of a button and is removed, since its place is not what is
  // tested.
  EXPECT_EQ(en.buttons.join("|").remove('&'), "Save|Cancel");
  EXPECT_EQ(no.buttons.join("|").remove('&'), "Lagra|Avbryt");
  EXPECT_EQ(en.lookIn, "Look in:");
  EXPECT_NE(no.lookIn, en.lookIn);
  EXPECT_FALSE(no.lookIn.isEmpty());
  // The folder asked for does not exist, so the dialog opened in the documents folder. The English
  // run got an existing folder and kept it.
  EXPECT_EQ(no.folder, QString::fromStdString(docs.string()));
  EXPECT_EQ(en.folder, QString::fromStdString(own.path().string()));
}

// The places on the left show their whole names in both languages, also when Qt brings back a
// narrower width from an earlier dialog (70 pixels, as it had kept on a desktop).
TEST(file_dialogs, EveryPlaceOnTheLeftShowsItsWholeName) {
  for (const auto language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(language);
    ui::InstallQtTranslations();
    QFileDialog dialog(nullptr, "Open");
    // The splitter and the side list are child widgets of Qt's own dialog, and a native one would
    // not have them to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto* splitter = dialog.findChild<QSplitter*>("splitter");
    auto* sidebar = dialog.findChild<QListView*>("sidebar");
    ASSERT_TRUE(splitter && sidebar && sidebar->model());
    // The narrow width is set before DressFileDialog, which has to widen it again. Set afterwards,
    // it would undo the very work under test.
    splitter->setSizes({70, 500});
    ui::DressFileDialog(dialog);
    dialog.show();
    // Widths and item positions are settled when the pending show and layout events have run, so
    // measuring waits for them.
    QApplication::processEvents();
    const QFontMetrics m(sidebar->font());
    // An empty side list would let the loop below pass without checking a name.
    ASSERT_GT(sidebar->model()->rowCount(), 0);
    for (int r = 0; r < sidebar->model()->rowCount(); ++r) {
      const QModelIndex i = sidebar->model()->index(r, 0);
      // The room for a name is what remains right of the icon, less 8 pixels. With a 200 pixel
      // viewport, an item starting at 0 and a 16 pixel icon, that is 176.
      const int room = sidebar->viewport()->width() - sidebar->visualRect(i).left() -
                       sidebar->iconSize().width() - 8;
      EXPECT_LE(m.horizontalAdvance(i.data().toString()), room) << i.data().toString().toStdString();
      EXPECT_LE(sidebar->sizeHintForIndex(i).width(), sidebar->viewport()->width())
          << i.data().toString().toStdString();
    }
    dialog.reject();
  }
  strings::SetLanguageOverride(std::nullopt);
  // Clearing the override alone would leave the Norwegian translators installed, so they are set
  // up again for the tests that follow.
  ui::InstallQtTranslations();
}

TEST(file_dialogs, TheStartFolderIsThePreferredOneWhenUsable) {
  const UserFolders user;
  testsupport::TempDir own;
  const QString d = QString::fromStdString(user.documents.string());
  EXPECT_EQ(ui::DialogStartFolder(own.path().string(), true),
            QString::fromStdString(own.path().string()));
  // An empty preferred folder, a missing one and a plain file are each unusable and give the
  // documents folder.
  EXPECT_EQ(ui::DialogStartFolder("", false), d);
  EXPECT_EQ(ui::DialogStartFolder((own / "missing").string(), false), d);
  testsupport::WriteFile(own / "file", "x");
  EXPECT_EQ(ui::DialogStartFolder((own / "file").string(), false), d);
  if (::geteuid() != 0) {  // root writes anywhere
    // The folder can now be read and entered but not written to. With true as the second argument
    // it is refused, with false it is accepted, so the flag asks for a writable folder.
    std::filesystem::permissions(own.path(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    EXPECT_EQ(ui::DialogStartFolder(own.path().string(), true), d);
    EXPECT_EQ(ui::DialogStartFolder(own.path().string(), false),
              QString::fromStdString(own.path().string()));
    // The folder still holds a file, and removing that needs write permission on the folder.
    std::filesystem::permissions(own.path(), std::filesystem::perms::owner_all);
  }
}

}  // namespace
