/*
 * Checks how the name typed in the save dialog and the filter chosen there become the path of a
 * report. The extension rule is tested alone first, then SaveReportDialog with a scripted dialog
 * that keeps what it was asked, and last with the real Qt dialog, answered from a timer while it
 * is open.
 */
#include "agent/forms/ComDlg32.h"
#include "common/ui/FileDialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include "tests/agent/forms/FormFakes.h"
#include "tests/support/TestSupport.h"

namespace agentforms {
namespace {

// Filter 1 stands for .dat and 2 for .txt. An extension that already fits is kept in whatever case
// it was typed; any other is added to and not replaced, so z.txt under filter 1 becomes z.txt.dat.
TEST(ComDlg32, TheFilterDecidesTheExtension) {
  struct Case {
    std::string typed;
    int filter;
    std::string path;
  };
  const Case cases[] = {{"/a/x", 1, "/a/x.dat"},         {"/a/x", 2, "/a/x.txt"},
                        {"/a/y.DAT", 1, "/a/y.DAT"},     {"/a/y.dat", 1, "/a/y.dat"},
                        {"/a/z.txt", 1, "/a/z.txt.dat"}, {"/a/z.TXT", 2, "/a/z.TXT"},
                        {"/a/w.dat", 2, "/a/w.dat.txt"}, {"/a/æøå", 1, "/a/æøå.dat"}};
  for (const Case& c : cases) {
    EXPECT_EQ(WithFilterExtension(c.typed, c.filter), c.path) << c.typed << " " << c.filter;
  }
}

using formfakes::ScriptedSaveDialog;

TEST(ComDlg32, SaveReportDialogAsksAsTheViewerDoes) {
  // An empty name is a cancel, and SaveReportDialog passes it on as an empty path without adding
  // an extension.
  ScriptedSaveDialog cancel({"", 1});
  EXPECT_EQ(SaveReportDialog(cancel, "/opt/agent/"), "");
  EXPECT_EQ(cancel.asked.title, "Save File");
  EXPECT_EQ(cancel.asked.filters,
            (std::vector<std::string>{"Lumitax DAT-file (*.dat)", "Textfile (*.txt)"}));
  EXPECT_EQ(cancel.asked.filterIndex, 1);
  EXPECT_EQ(cancel.asked.folder, "/opt/agent/");

  ScriptedSaveDialog text({"/opt/agent/report", 2});
  EXPECT_EQ(SaveReportDialog(text, "/opt/agent/"), "/opt/agent/report.txt");
}

TEST(QtSaveDialog, SettingsOfTheRealDialog) {
  testsupport::TempDir dir;
  const auto dialog = QtSaveDialog::Make(nullptr, SaveReportRequest(dir.path().string()));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save File"));
  EXPECT_EQ(dialog->nameFilters(), (QStringList{"Lumitax DAT-file (*.dat)", "Textfile (*.txt)"}));
  EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("Lumitax DAT-file"));  // shown bare
  EXPECT_EQ(ui::ChosenFilter(*dialog), 1);
  EXPECT_EQ(dialog->directory().absolutePath().toStdString(), dir.path().string());
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  // A default suffix would be added by Qt before the filter's own: with "dat" set, x under filter
  // 2 would end as x.dat.txt.
  EXPECT_TRUE(dialog->defaultSuffix().isEmpty());
}

// Answers the next modal file dialog: a name under a filter, or a cancel.
void AnswerFileDialog(const QString& name, int filter) {
  // The timer fires once the dialog runs its event loop, so this must be called before the
  // blocking call that opens the dialog. The lambda runs after this function has returned and
  // therefore copies its arguments.
  QTimer::singleShot(0, [name, filter] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    if (name.isEmpty()) {
      d->reject();
      return;
    }
    // Filters are numbered from 1, the list from 0.
    d->selectNameFilter(d->nameFilters()[filter - 1]);
    d->selectFile(name);
    // accept is protected in QFileDialog but public in QDialog; the call is virtual and still
    // reaches the file dialog's version.
    static_cast<QDialog*>(d)->accept();  // as the Save button does
  });
}

TEST(QtSaveDialog, TypedNamesComeBackWithTheirExtension) {
  testsupport::TempDir dir;
  // An existing file, so that the y.DAT case picks a name already taken.
  testsupport::WriteFile(dir / "y.DAT", "old");
  QtSaveDialog dialog(nullptr);
  struct Case {
    QString typed;
    int filter;
    std::string result;  // below the folder; "" for a cancel
  };
  const Case cases[] = {{"x", 1, "x.dat"},
                        {"x", 2, "x.txt"},
                        {"y.DAT", 1, "y.DAT"},
                        {"z.txt", 1, "z.txt.dat"},
                        {"", 1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    AnswerFileDialog(c.typed, c.filter);
    const std::string path = SaveReportDialog(dialog, dir.path().string());
    EXPECT_EQ(path, c.result.empty() ? "" : (dir / c.result).string());
  }
  EXPECT_EQ(testsupport::ReadFile(dir / "y.DAT"), "old");  // the dialog itself writes nothing
}

}  // namespace
}  // namespace agentforms
