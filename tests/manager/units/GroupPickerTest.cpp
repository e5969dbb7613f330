// The group picker offscreen: its groups, the key it hands back, and its look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "common/db/DbState.h"
#include "manager/forms/frmBrowseTreeview.h"
#include "tests/manager/units/UnitsFixture.h"

namespace {

using jet::Value;

class findunits_grouppicker : public unitstest::UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    db_.Add("Groups", {{{"Name", Value::Text("Oslo")}, {"gGUID", Value::Text("{G1}")}},
                       {{"Name", Value::Text("Oslo")}, {"gGUID", Value::Text("{G2}")}},
                       {{"Name", Value::Text("<b>Bergen</b>")}, {"gGUID", Value::Text("{G3}")}}});
  }
  // A picker as a modal showing makes it: on the heap, gone when closed.
  manager::frmBrowseTreeview* Make() {
    auto* f = new manager::frmBrowseTreeview(nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    return f;
  }
  static void Settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void Choose(manager::frmBrowseTreeview& f, const char* key) {
    auto* tree = dynamic_cast<ui::QtKeyedTree*>(&f.Groups());
    ASSERT_NE(tree, nullptr);
    f.TreeView1->setCurrentItem(tree->Item(key));
  }
};

TEST_F(findunits_grouppicker, HandsBackTheChosenKey) {
  db_.Open();
  manager::BrowseTreeviewSelectedKey() = "{old}";
  QPointer<manager::frmBrowseTreeview> f = Make();
  EXPECT_EQ(manager::BrowseTreeviewSelectedKey(), "");  // a load empties it
  ASSERT_EQ(f->TreeView1->topLevelItemCount(), 3);
  // Two groups of one name: two nodes, the one chosen counts.
  Choose(*f, "{G2}");
  f->Accept();
  Settle();
  EXPECT_EQ(manager::BrowseTreeviewSelectedKey(), "{G2}");
  EXPECT_TRUE(f.isNull());

  // A second showing starts empty; Cancel after a choice leaves it empty.
  f = Make();
  EXPECT_EQ(manager::BrowseTreeviewSelectedKey(), "");
  Choose(*f, "{G1}");
  f->Command2->click();
  Settle();
  EXPECT_EQ(manager::BrowseTreeviewSelectedKey(), "");

  // OK without a selection closes with nothing chosen.
  f = Make();
  f->Command1->click();
  Settle();
  EXPECT_EQ(manager::BrowseTreeviewSelectedKey(), "");
}

TEST_F(findunits_grouppicker, NoDatabaseOrNoGroupsGivesAnEmptyTree) {
  QPointer<manager::frmBrowseTreeview> f = Make();  // no database open
  EXPECT_EQ(f->TreeView1->topLevelItemCount(), 0);
  f->Accept();
  Settle();
  EXPECT_EQ(manager::BrowseTreeviewSelectedKey(), "");
}

TEST_F(findunits_grouppicker, Screenshots) {
  db_.Open();
  for (auto lang : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(lang);
    const bool en = lang == strings::Language::kEnglish;
    QPointer<manager::frmBrowseTreeview> f = Make();
    EXPECT_EQ(f->windowTitle().toStdString(), en ? "Group" : "Gruppe");
    EXPECT_EQ(f->Command2->text().toStdString(), en ? "&Cancel" : "&Avbryt");
    // Stored names are plain text.
    EXPECT_EQ(f->TreeView1->topLevelItem(2)->text(0).toStdString(), "<b>Bergen</b>");
    QApplication::processEvents();
    const QImage shot = f->grab().toImage();
    shot.save(QString::fromStdString(
        (testsupport::ArtifactsDir() /
         (std::string("frmBrowseTreeview-").append(en ? "en" : "no").append(".png")))
            .string()));
    // OK stands left of Cancel at the bottom.
    EXPECT_LT(f->Command1->x(), f->Command2->x());
    EXPECT_EQ(f->Command1->y(), f->Command2->y());
    EXPECT_GT(f->Command1->y(), f->TreeView1->y() + f->TreeView1->height());
    f->close();
    Settle();
  }
}

}  // namespace
