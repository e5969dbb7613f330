// The multi-ping window offscreen: the list from a unit tree shaped like the main window's,
// runs over a scripted echo, and real echoes to the discovery lab's hosts, counted on the
// bridge.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <map>

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "common/ui/QtKeyedViews.h"
#include "manager/forms/frmMultiPing.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/discovery/NetLab.h"

namespace {

using manager::frmMultiPing;

// Expected captions are looked up by id rather than spelled out, so they follow the language
// override that SetUp puts in place.
std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

// The tree argument counts only when parent is null, so just the root call passes it. The new item
// belongs to its parent or tree, which is why callers may keep or drop the raw pointer.
QTreeWidgetItem* Node(QTreeWidgetItem* parent, QTreeWidget* tree, const std::string& key,
                      const std::string& text, const std::string& image) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
  item->setText(0, QString::fromStdString(text));
  item->setData(0, ui::kKeyRole, QString::fromStdString(key));
  item->setData(0, ui::kImageKeyRole, QString::fromStdString(image));
  return item;
}

// A database of five units and the unit tree over it: group One with a PC folder (h2, no
// address, h3) and a server folder (a unit missing from the table), group Two with h6.
class MultiPingBase : public ::testing::Test {
 protected:
  // The rows go into the file before the database is opened on it, and the tree is built last
  // because its keys need the IDs the table gave out.
  void SetUp() override {
    strings::SetLanguageOverride(strings::Language::kEnglish);
    path_ = (dir_ / "Lumitax.mdb").string();
    dbtest::WriteFixture(path_, 0);
    // The address is taken as a jet::Value so that a default-built one can stand for a unit
    // without an address.
    auto unit = [](const char* name, jet::Value ip) {
      return dbtest::Row{{"Datamaskinnavn", jet::Value(name)}, {"IPAdr", ip}};
    };
    dbtest::AddRows(path_, "Tabell1",
                    {unit("h2", jet::Value("10.77.0.2")), unit("noaddress", jet::Value()),
                     unit("h3", jet::Value("10.77.0.3")), unit("h6", jet::Value("10.77.0.6"))});
    // The table assigns the IDs, so they are read back here. A unit with ID 7 gets the key
    // "7@dbID", the form the tree nodes carry.
    for (const auto& row : dbtest::ReadRows(path_, "SELECT * FROM Tabell1"))
      ids_[row.at("Datamaskinnavn").ToText()] = row.at("ID").ToText() + "@dbID";
    // This is the process-wide database state, not a local copy. What is put into it here reaches
    // the form without being passed in the context, and must be undone in TearDown.
    db::DbState& s = db::Db();
    s.WS = std::make_shared<jet::Workspace>();
    std::unique_ptr<jet::Database> d;
    // A failed ASSERT ends SetUp and keeps the test body from running, so no test works on a
    // database that did not open.
    ASSERT_TRUE(s.WS->OpenDatabase(path_, &d).ok());
    s.DB = std::move(d);
    std::unique_ptr<jet::Recordset> rs;
    ASSERT_TRUE(s.DB->OpenRecordset(db::kSqlUnits, &rs, jet::kOpenDynaset).ok());
    s.rsUnits = std::move(rs);

    root_ = Node(nullptr, &tree_, "root", "All units", "root");
    group1_ = Node(root_, nullptr, "{G-1}", "One", "grp");
    pcs_ = Node(group1_, nullptr, "{G-1}PC", "PC", "desktop");
    Node(pcs_, nullptr, ids_["h2"], "h2", "desktop");
    Node(pcs_, nullptr, ids_["noaddress"], "noaddress", "desktop");
    Node(pcs_, nullptr, ids_["h3"], "h3", "desktop");
    servers_ = Node(group1_, nullptr, "{G-1}Server", "Server", "server");
    // No row has this ID, so the node's name is all there is to show and its address column stays
    // empty.
    Node(servers_, nullptr, "99999@dbID", "gone", "server");
    group2_ = Node(root_, nullptr, "{G-2}", "Two", "grp");
    // The inner call makes the PC folder of group Two and the outer one hangs h6 under it. The
    // folder needs no member because no test selects it.
    Node(Node(group2_, nullptr, "{G-2}PC", "PC", "desktop"), nullptr, ids_["h6"], "h6", "desktop");
  }
  // The database state and the language override outlive the test object, so both are put back
  // here. The open handles are released before the state is replaced by a fresh one.
  void TearDown() override {
    db::Db().Release();
    db::Db() = db::DbState();
    strings::SetLanguageOverride(std::nullopt);
  }
  // Builds the window for one selected node. A null selection clears the tree's current item,
  // which stands for nothing being chosen.
  std::unique_ptr<frmMultiPing> Open(QTreeWidgetItem* selected) {
    // The selection has to be in place before the form is built, since the tests read the filled
    // list straight after construction.
    tree_.setCurrentItem(selected);
    manager::MultiPingContext c;
    c.tvwUnits = &tree_;
    c.prompt = &prompt_;
    c.title = "Manager";
    // The form gets a copy, so a test fixture must fill ping_ before it calls Open. Left empty, as
    // in the lab tests, the form sends real echoes.
    c.ping = ping_;
    return std::make_unique<frmMultiPing>(c);
  }
  // Gives one column from top to bottom: 0 is the name, 1 the address and 2 the result of the last
  // ping.
  static std::vector<std::string> Lines(const frmMultiPing& f, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < f.ListView1->topLevelItemCount(); ++i)
      out.push_back(f.ListView1->topLevelItem(i)->text(column).toStdString());
    return out;
  }
  // Finds a line by its exact name and returns the first match, or null when there is none. The
  // item still belongs to the list, so the form must outlive the pointer.
  static QTreeWidgetItem* Line(const frmMultiPing& f, const std::string& text) {
    for (int i = 0; i < f.ListView1->topLevelItemCount(); ++i)
      if (f.ListView1->topLevelItem(i)->text(0).toStdString() == text)
        return f.ListView1->topLevelItem(i);
    return nullptr;
  }

  testsupport::TempDir dir_;
  std::string path_;
  // Maps a unit's name to its tree key, for example "h2" to its "<ID>@dbID".
  std::map<std::string, std::string> ids_;
  QTreeWidget tree_;
  QTreeWidgetItem *root_ = nullptr, *group1_ = nullptr, *pcs_ = nullptr, *servers_ = nullptr,
                  *group2_ = nullptr;
  // OK answers for the information boxes that runs end with. The prompt also records each
  // question, which the tests read through asked().
  ui::ScriptedPrompt prompt_{{ui::kVbOk, ui::kVbOk, ui::kVbOk}};
  std::function<std::int32_t(const std::string&, nettools::EchoReply&)> ping_;
};

using multiping = MultiPingBase;

TEST_F(multiping, TheBranchListsItsUnitsInTreeOrder) {
  // A unit whose row has no address is left out, while a unit with no row at all is kept. So
  // "noaddress" is missing here and "gone" is present.
  const std::vector<std::string> group = {"h2", "h3", "gone"};
  EXPECT_EQ(Lines(*Open(group1_), 0), group);
  EXPECT_EQ(Lines(*Open(group1_), 1), (std::vector<std::string>{"10.77.0.2", "10.77.0.3", ""}));
  // From the root the list reaches down through both groups and their folders, which puts h6 after
  // the whole of group One.
  EXPECT_EQ(Lines(*Open(root_), 0), (std::vector<std::string>{"h2", "h3", "gone", "h6"}));
  EXPECT_EQ(Lines(*Open(pcs_), 0), (std::vector<std::string>{"h2", "h3"}));
  EXPECT_TRUE(Lines(*Open(pcs_->child(0)), 0).empty());  // a unit node has no children
  EXPECT_TRUE(Lines(*Open(nullptr), 0).empty());
  auto form = Open(group1_);
  EXPECT_EQ(form->windowTitle(), "MultiPing");
  EXPECT_EQ(form->ListView1->headerItem()->text(2).toStdString(), Res(1629));
  // The list line carries the same key as the tree node, so a line can be traced back to its unit.
  EXPECT_EQ(form->ListView1->topLevelItem(0)->data(0, ui::kKeyRole).toString().toStdString(),
            ids_["h2"]);
  EXPECT_EQ(form->ListView1->topLevelItem(0)->checkState(0), Qt::Unchecked);
  // Command4 ticks the lines and Command1 below clears the ticks. The last and the middle line are
  // looked at to show that neither handler stops at the first.
  form->Command4_Click();
  EXPECT_EQ(form->ListView1->topLevelItem(2)->checkState(0), Qt::Checked);
  form->Command1_Click();
  EXPECT_EQ(form->ListView1->topLevelItem(1)->checkState(0), Qt::Unchecked);
}

// Replaces the network with a function that notes each address and answers at once, so a test can
// tell exactly which units were pinged and how often.
class multiping_run : public MultiPingBase {
 protected:
  // The base part comes first for the database and tree. The ping function only has to be set
  // before a test calls Open.
  void SetUp() override {
    MultiPingBase::SetUp();
    ping_ = [this](const std::string& address, nettools::EchoReply& reply) {
      sent_.push_back(address);
      reply.RoundTripTime = 3;
      // The outcome depends on the address alone: h2 gets status 0, an empty address gets -1 and
      // any other, such as h3's, gets 11010.
      reply.Status = address == "10.77.0.2" ? 0 : address.empty() ? -1 : 11010;
      return reply.Status;
    };
  }
  std::vector<std::string> sent_;
};

// A run over no ticked lines is still a run: it pings nobody, leaves the result column empty and
// shows the closing box once.
TEST_F(multiping_run, NoneTickedSendsNothingAndTellsItFinished) {
  auto form = Open(group1_);
  form->Command2_Click();
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(Lines(*form, 2), (std::vector<std::string>{"", "", ""}));
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text, Res(2603));
  EXPECT_EQ(prompt_.asked()[0].style, ui::kVbInformation);
  // The button is back to its starting caption. While a run is on it shows text 2602, as the next
  // test checks from inside the run.
  EXPECT_EQ(form->Command2->text().toStdString(), Res(2601));
}

TEST_F(multiping_run, StopEndsTheRunBeforeTheNextUnitAndUntickedResultsStay) {
  auto form = Open(group1_);
  form->Command4_Click();
  // The stop comes while the first unit is being pinged.
  form->onStep = [&] {
    // The hook is called from within Command2_Click, so these checks see the window in mid-run:
    // the button offers to stop, and Command3 is disabled.
    EXPECT_EQ(form->Command2->text().toStdString(), Res(2602));
    EXPECT_FALSE(form->Command3->isEnabled());
    // The same button starts and stops. Without the Running() test a press after the run had ended
    // would start another one, and the size test holds the stop back until one address has been
    // sent.
    if (form->Running() && sent_.size() == 1) form->Command2_Click();
  };
  form->Command2_Click();
  // h2's ping is finished and its result written although the stop came during it. The stop takes
  // effect before h3, so only one address was sent.
  EXPECT_EQ(sent_, (std::vector<std::string>{"10.77.0.2"}));
  EXPECT_EQ(Lines(*form, 2)[0], "Success. Time : 3 ms");
  EXPECT_EQ(Lines(*form, 2)[1], "");
  EXPECT_EQ(prompt_.asked().back().text, Res(2603));
  EXPECT_TRUE(form->Command3->isEnabled());
  EXPECT_FALSE(form->Running());

  // Only the missing unit is ticked now: h2 keeps its result.
  form->onStep = nullptr;
  // The ticks from the first run are cleared before one line is ticked by hand, otherwise h2 and
  // h3 would be pinged again.
  form->Command1_Click();
  Line(*form, "gone")->setCheckState(0, Qt::Checked);
  sent_.clear();
  form->Command2_Click();
  // One ticked unit gives two entries, because a ping that fails is sent a second time. Both are
  // empty since this unit has no address.
  EXPECT_EQ(sent_, (std::vector<std::string>{"", ""}));
  // The first line still shows the earlier run's result: a run writes only to ticked lines and
  // does not clear the others.
  EXPECT_EQ(Lines(*form, 2),
            (std::vector<std::string>{"Success. Time : 3 ms", "", "Unknown Response"}));
  QTreeWidgetItem* gone = Line(*form, "gone");
  EXPECT_EQ(gone->foreground(2).color(), QColor(255, 0, 0));
  EXPECT_TRUE(gone->font(2).bold());
}

TEST_F(multiping_run, TheCloseBoxDuringARunOnlyStopsItTheNextPressCloses) {
  // The form deletes itself once it is really closed, so the unique_ptr has to give it up or it
  // would be deleted twice.
  auto* form = Open(group1_).release();
  form->Command4_Click();
  // Starts as true so that the test fails if the hook never gets to call close().
  bool closedDuringRun = true;
  form->onStep = [&] {
    // close() returns false when the window turns the close event down, which is how the form
    // answers while a run is on.
    if (form->Running() && sent_.size() == 1) closedDuringRun = form->close();
  };
  form->Command2_Click();
  EXPECT_FALSE(closedDuringRun);
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_EQ(prompt_.asked().back().text, Res(2603));
  // A QPointer becomes null when its object is destroyed, so it can be asked about the form after
  // the raw pointer has gone stale.
  QPointer<frmMultiPing> guard(form);
  form->close();
  // No event loop is running here, so the deferred delete has to be delivered by asking for that
  // event type.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
}

// Real echoes from the lab's scanner namespace: h2 answers, h3 ignores echo requests.
class multiping_lab : public MultiPingBase {
 protected:
  // The lab is built once for the whole suite and shared by its tests. Its directory is made first
  // because the lab lives inside it, and the teardown deletes them in the opposite order.
  static void SetUpTestSuite() {
    labDir = new testsupport::TempDir;
    lab = new labtest::NetLab(labDir->path() / "lab");
  }
  static void TearDownTestSuite() {
    delete lab;
    delete labDir;
  }
  // A lab that cannot run skips the test before anything is opened. TearDown still runs after a
  // skip, and original_ being -1 then tells it that there is no namespace to leave.
  void SetUp() override {
    if (!lab->ok()) GTEST_SKIP() << lab->why();
    MultiPingBase::SetUp();
    // From here until Leave the test works in the scanner's network namespace. The value returned
    // is what Leave needs to go back, and a negative one means the switch failed.
    original_ = lab->EnterScanner();
    ASSERT_GE(original_, 0);
  }
  // The original namespace is restored before the base class closes the database.
  void TearDown() override {
    if (original_ >= 0) labtest::NetLab::Leave(original_);
    MultiPingBase::TearDown();
  }
  static testsupport::TempDir* labDir;
  static labtest::NetLab* lab;
  int original_ = -1;
};
testsupport::TempDir* multiping_lab::labDir = nullptr;
labtest::NetLab* multiping_lab::lab = nullptr;

TEST_F(multiping_lab, AnAnsweringUnitGetsItsTimeAndASilentOneTwoEchoes) {
  auto form = Open(pcs_);
  form->Command4_Click();
  // tshark can take longer than the lab waits to start on a loaded machine: try again.
  bool capturing = lab->StartCapture();
  // Up to two further tries, three in all. The capture is stopped before each new start so that a
  // half-started one is not left behind.
  for (int i = 0; i < 2 && !capturing; ++i) {
    lab->StopCapture();
    capturing = lab->StartCapture();
  }
  ASSERT_TRUE(capturing);
  form->Command2_Click();
  // The click returns only when the run is over, so stopping the capture here cannot cut off an
  // echo.
  const labtest::NetLab::Capture capture = lab->StopCapture();
  int toH2 = 0, toH3 = 0;
  for (const std::string& e : capture.echoes) {
    toH2 += e.rfind("10.77.0.2 ", 0) == 0;
    toH3 += e.rfind("10.77.0.3 ", 0) == 0;
  }
  EXPECT_EQ(toH2, 1);
  // The silent unit is tried twice, the answering one above only once.
  EXPECT_EQ(toH3, 2);
  QTreeWidgetItem* h2 = Line(*form, "h2");
  QTreeWidgetItem* h3 = Line(*form, "h3");
  const std::string answer = h2->text(2).toStdString();
  // The round trip time differs from run to run, so only the text before and after the number is
  // compared.
  EXPECT_EQ(answer.rfind("Success. Time : ", 0), 0u) << answer;
  EXPECT_EQ(answer.substr(answer.size() - 3), " ms");
  EXPECT_EQ(h2->foreground(2).color(), QColor(0x00, 0x80, 0x00));
  EXPECT_TRUE(h2->font(2).bold());
  EXPECT_EQ(h3->text(2).toStdString(), "Request Timed Out");
  EXPECT_EQ(h3->foreground(2).color(), QColor(255, 0, 0));
  EXPECT_TRUE(h3->font(2).bold());
  EXPECT_EQ(prompt_.asked().back().text, Res(2603));
}

}  // namespace
