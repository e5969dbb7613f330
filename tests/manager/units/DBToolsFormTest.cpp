// The stale-unit window offscreen over a fixture database.
#include <gtest/gtest.h>

#include <QApplication>

#include "common/db/DbState.h"
#include "common/software/clsSWCache.h"
#include "common/text/Locale.h"
#include "manager/forms/frmDBTools.h"
#include "tests/manager/units/UnitsFixture.h"

namespace {

using jet::Value;

using unitstest::DaysBack;
using unitstest::Today;

std::string Res(int id) {
  return strings::LoadResString("manager", id);
}

// SetUp adds the rows but leaves the database closed, so each test decides when to call
// db_.Open().
class staleunits_form : public unitstest::UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    db_.Add("Groups", {{{"Name", Value::Text("Oslo")}, {"gGUID", Value::Text("{G1}")}}});
    // The ages of 120, 100 and 10 days lie on both sides of the form's default limit of 90, so the
    // first two units are listed and the third is not.
    AddUnit(1, "old-b", Value::Text("PC"), {{"Datoversjon", Value::Text(DaysBack(120))}});
    AddUnit(2, "old-a", Value::Text("PC"), {{"Datoversjon", Value::Text(DaysBack(100))}});
    AddUnit(3, "new", Value::Text("PC"), {{"Datoversjon", Value::Text(DaysBack(10))}});
    db_.Add("Messages", {{{"uGUID", Value::Text("{U-1}")}, {"Message", Value::Text("m")}}});
  }
  // The context points into the fixture, so the form must be destroyed before it. An empty picked_
  // plays the cancelled group picker, and rebuilds_ counts the calls that would reload the tree.
  std::unique_ptr<manager::frmDBTools> Make() {
    manager::DBToolsContext c;
    c.prompt = &prompt_;
    c.cache = &cache_;
    c.views = &views_;
    c.pickGroup = [this] { return picked_; };
    c.loadTreeView = [this] { ++rebuilds_; };
    c.today = [] { return Today(); };
    return std::make_unique<manager::frmDBTools>(c);
  }

  ui::ScriptedPrompt prompt_;
  software::clsSWCache cache_;
  unitstest::MemoryViews views_;
  std::string picked_;
  int rebuilds_ = 0;
};

TEST_F(staleunits_form, OpensOnlyOnADatabase) {
  EXPECT_FALSE(manager::DBToolsCanOpen(prompt_));
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text, "Select a database file first.");
  db_.Open();
  EXPECT_TRUE(manager::DBToolsCanOpen(prompt_));
}

TEST_F(staleunits_form, ListsAndRunsTheCommands) {
  db_.Open();
  auto f = Make();
  EXPECT_EQ(f->windowTitle().toStdString(), "Database maintenance");
  EXPECT_EQ(f->Combo1->currentText().toStdString(), "Workstations");
  EXPECT_EQ(f->Combo1->count(), 11);
  EXPECT_EQ(f->Combo1->itemText(0).toStdString(), "Servers");  // the list starts there
  EXPECT_EQ(f->Text1->text().toStdString(), "90");
  EXPECT_EQ(f->Check1->checkState(), Qt::Checked);
  f->ListStaleUnits();
  ASSERT_EQ(f->ListView1->topLevelItemCount(), 2);
  // The row text starts with a blank. Unit 2 comes before unit 1 because of its name, not its id.
  EXPECT_EQ(f->ListView1->topLevelItem(0)->text(0).toStdString(), " old-a");  // sorted
  EXPECT_TRUE(f->CheckedKeys().empty());

  // Nothing checked: set-inactive still reports; delete does nothing.
  f->MenuExec(Res(611));
  EXPECT_EQ(prompt_.asked().back().text, Res(613));
  f->MenuExec(Res(1203));
  // The count is still 1 from the set-inactive report, so delete added no message.
  EXPECT_EQ(prompt_.asked().size(), 1u);

  // MenuExec picks the command by its caption: 609 checks every listed row and 610 clears them
  // all.
  f->MenuExec(Res(609));
  EXPECT_EQ(f->CheckedKeys().size(), 2u);
  f->MenuExec(Res(610));
  EXPECT_TRUE(f->CheckedKeys().empty());

  f->SetChecked(Key(1), true);
  f->MenuExec(Res(611));
  EXPECT_EQ(db_.Sql("SELECT ID, ActiveState FROM Tabell1 ORDER BY ID"), "1|0\n2|1\n3|1");
  // The row stays in the list with a new icon, although Check1 excludes inactive units; the list
  // is not filled again.
  EXPECT_EQ(f->List().SmallIcon(Key(1)), "workstation-inactive");

  // Move: a cancelled picker changes nothing and says nothing.
  const std::size_t asked = prompt_.asked().size();
  f->MenuExec(Res(1463));
  EXPECT_EQ(prompt_.asked().size(), asked);
  // Unit 1 is still checked from the step before, so it is the one that moves.
  picked_ = "{G1}";
  f->MenuExec(Res(1463));
  EXPECT_EQ(prompt_.asked().back().text, Res(612));
  EXPECT_EQ(db_.Sql("SELECT gGUID FROM Tabell1 WHERE ID=1"), "{G1}");

  // Delete asks nothing: every checked unit goes at once.
  f->SetChecked(Key(2), true);
  // The form holds the address of prompt_, so assigning a new prompt in place reaches it. The
  // record of questions starts empty, and a question would be answered with No.
  prompt_ = ui::ScriptedPrompt({ui::kVbNo});
  f->MenuExec(Res(1203));
  EXPECT_TRUE(prompt_.asked().empty());
  // Units 1 and 2 were both checked, which leaves 3. The message stored for {U-1} goes with its
  // unit.
  EXPECT_EQ(db_.Sql("SELECT ID FROM Tabell1"), "3");
  EXPECT_EQ(db_.Sql("SELECT COUNT(*) FROM Messages"), "0");
  EXPECT_EQ(f->ListView1->topLevelItemCount(), 0);

  f->CloseAndRebuild();
  // A count of 1 also shows that none of the commands above rebuilt the tree by themselves.
  EXPECT_EQ(rebuilds_, 1);
}

TEST_F(staleunits_form, Screenshots) {
  db_.Open();
  for (auto lang : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    // The language has to be set before Make, because the window takes its captions while it is
    // being built.
    strings::SetLanguageOverride(lang);
    const bool en = lang == strings::Language::kEnglish;
    auto f = Make();
    EXPECT_EQ(f->Check1->text().toStdString(),
              en ? "Exclude inactive units" : "Utelat inaktive enheter");
    f->ListStaleUnits();
    f->SetChecked(Key(1), true);
    f->show();
    // Lets Qt handle the pending show and layout events before the window is grabbed.
    QApplication::processEvents();
    const QImage shot = f->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QString::fromStdString(
        (testsupport::ArtifactsDir() / (std::string("frmDBTools-") + (en ? "en" : "no") + ".png"))
            .string()));
    f->close();
  }
}

}  // namespace
