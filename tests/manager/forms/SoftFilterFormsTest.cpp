/*
 * Drives the software filter window and its add dialog against a temporary program folder,
 * checking what a save changes, what a reopened window shows and what a failure leaves alone. The
 * fixture owns the filter state, the scripted prompt and the refresh counter and lends them to
 * each window through its context, so a test reads a save's outcome from the fixture. The dialog
 * reaches the window only through a callback, and the lists are used after Open() has succeeded.
 */
#include <gtest/gtest.h>

#include <QPixmap>

#include <cstdlib>

#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmSoftFilter.h"
#include "manager/software/m_Software.h"
#include "tests/support/TestSupport.h"

namespace manager {
namespace {

std::vector<std::string> Texts(const QListWidget* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
  return out;
}

class swfilter_window : public testing::Test {
 protected:
  void SetUp() override {
    // Members are built before SetUp runs, so the environment variable already names this test's
    // folder when the registry is closed here.
    reg::CloseRegistry();
    strings::SetLanguageOverride(strings::Language::kEnglish);
  }
  void TearDown() override {
    strings::SetLanguageOverride(std::nullopt);
    // Runs before the members are destroyed, so the registry is closed while its folder still
    // exists.
    reg::CloseRegistry();
  }
  SoftFilterContext Context() {
    // The callback captures the fixture, so a context must not outlive the test it was made in.
    return {program_.path(), true, &filter_, &prompt_, [this] { ++refreshed_; }};
  }
  static void Shot(QWidget& w, const std::string& name) {
    if (const char* dir = std::getenv("LT_SCREENSHOT_DIR")) {
      w.grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
  }

  testsupport::TempDir registryDir_;
  // Must stay below registryDir_: its path is read during construction, and reverse destruction
  // drops this guard before the folder goes.
  testsupport::ScopedEnv env_{"ZENVOLTA_REGISTRY_DIR", registryDir_.path().c_str()};
  testsupport::TempDir program_;
  software::SoftwareFilterState filter_;
  ui::ScriptedPrompt prompt_;
  int refreshed_ = 0;
};

TEST_F(swfilter_window, BuiltInsUntilTheFirstSave) {
  frmSoftFilter form(Context());
  ASSERT_TRUE(form.Open());
  EXPECT_EQ(Texts(form.List1), std::vector<std::string>{"Microsoft"});
  EXPECT_EQ(form.List2->count(), 6);
  EXPECT_FALSE(form.Check1->isChecked());
  EXPECT_FALSE(form.Check2->isEnabled());
  form.Check1->setChecked(true);
  EXPECT_TRUE(form.Check2->isEnabled());

  filter_.SWFilterOn = true;
  EXPECT_TRUE(software::FilterShows(filter_, "Microsoft Hotfix KB1"));  // include comes last
  ASSERT_TRUE(form.SaveSoftwareFilter());
  EXPECT_EQ(refreshed_, 1);
  EXPECT_TRUE(filter_.SWFilterOn);
  // The same title is now hidden although neither list was edited: the save puts the includes
  // first, so "Microsoft" is Item(1) and the matching exclude after it decides.
  EXPECT_FALSE(software::FilterShows(filter_, "Microsoft Hotfix KB1"));  // now the exclude
  EXPECT_EQ(filter_.SWFilter.Item(1)->Software, "Microsoft");

  frmSoftFilter again(Context());
  ASSERT_TRUE(again.Open());
  EXPECT_EQ(Texts(again.List1), std::vector<std::string>{"Microsoft"});
  EXPECT_EQ(Texts(again.List2), Texts(form.List2));
  EXPECT_TRUE(again.Check1->isChecked());
}

TEST_F(swfilter_window, AddDeleteAndTextsAsTyped) {
  frmSoftFilter form(Context());
  ASSERT_TRUE(form.Open());
  form.List2->clear();
  // The callback holds a reference to form, which therefore has to be declared before the dialog.
  frmAddSWFilter add([&](const std::string& t, bool inc) { form.AddText(t, inc); });
  EXPECT_FALSE(add.Ok());  // empty: nothing
  // The dialog's 3-D line runs between the two options and the buttons.
  const auto* line = qobject_cast<const QWidget*>(forms::Control(add, "zv3DLine1"));
  ASSERT_NE(line, nullptr);
  EXPECT_GT(line->y(), add.Include->geometry().bottom());
  EXPECT_LT(line->geometry().bottom(), add.Command1->y());
  // Markup characters, outer blanks and a duplicate must all arrive unchanged; only "x" goes to
  // the include list, behind "Microsoft".
  for (const char* text : {"<&\"", " Blank ", " Blank ", "x"}) {
    add.Text1->setText(text);
    (std::string(text) == "x" ? add.Include : add.Exclude)->setChecked(true);
    EXPECT_TRUE(add.Ok());
  }
  EXPECT_EQ(Texts(form.List2), (std::vector<std::string>{"<&\"", " Blank ", " Blank "}));
  form.List1->item(0)->setSelected(true);
  form.List2->item(0)->setSelected(true);
  // The second selected row has an equal twin below it. Deletion goes by row and not by text, so
  // one " Blank " remains.
  form.List2->item(1)->setSelected(true);
  form.DeleteSelected();
  EXPECT_EQ(Texts(form.List1), std::vector<std::string>{"x"});
  EXPECT_EQ(Texts(form.List2), std::vector<std::string>{" Blank "});
  ASSERT_TRUE(form.SaveSoftwareFilter());
  ASSERT_EQ(filter_.SWFilter.count(), 2);
  // Item counts from 1 and the includes come first: "x" is 1 and the exclude is 2, its blanks kept
  // through the save.
  EXPECT_EQ(filter_.SWFilter.Item(2)->Software, " Blank ");
}

TEST_F(swfilter_window, AFailedWriteShowsFileAndKeepsTheEdits) {
  // A plain file stands where the program folder should be, so nothing can be created inside it
  // and the save fails even when the tests run with full rights.
  const auto blocked = program_.path() / "notafolder";
  testsupport::WriteFile(blocked, "kept");
  SoftFilterContext context = Context();
  context.programFolder = blocked;
  frmSoftFilter form(context);
  ASSERT_TRUE(form.Open());
  form.AddText("new", true);
  EXPECT_FALSE(form.SaveSoftwareFilter());
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_NE(prompt_.asked()[0].text.find("FilterConfig.xml"), std::string::npos);
  EXPECT_EQ(prompt_.asked()[0].style, ui::kVbCritical);
  // "Microsoft" and the unsaved "new" are both still listed.
  EXPECT_EQ(form.List1->count(), 2);
  EXPECT_EQ(refreshed_, 0);
  EXPECT_EQ(testsupport::ReadFile(blocked), "kept");
}

TEST_F(swfilter_window, NoDatabaseShowsTheMessage) {
  SoftFilterContext context = Context();
  context.databaseOpen = false;
  frmSoftFilter form(context);
  EXPECT_FALSE(form.Open());
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text, "Select a database file first.");
}

TEST_F(swfilter_window, BothWindowsInBothLanguages) {
  for (auto [language, suffix, caption, add] :
       {std::tuple{strings::Language::kEnglish, "en", "Software Filter Setup", "Add filter"},
        std::tuple{strings::Language::kNorwegian, "no", "Oppsett av programvarefilter",
                   "Legg til filter"}}) {
    strings::SetLanguageOverride(language);
    frmSoftFilter form(Context());
    ASSERT_TRUE(form.Open());
    EXPECT_EQ(form.windowTitle().toStdString(), caption);
    EXPECT_EQ(form.Check1->text().toStdString(), "Aktivere Software filter");  // fixed text
    form.show();
    Shot(form, std::string("frmSoftFilter-") + suffix);
    // An empty callback is enough because Ok() is not called here.
    frmAddSWFilter dialog({});
    EXPECT_EQ(dialog.windowTitle().toStdString(), add);
    EXPECT_TRUE(dialog.Include->isChecked());
    dialog.show();
    Shot(dialog, std::string("frmAddSWFilter-") + suffix);
  }
}

}  // namespace
}  // namespace manager
