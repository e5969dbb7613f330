// The home page over a stand-in main window: its layout in twips, the counts and outdated units,
// the message list, its clicks and the unit search, offscreen.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "common/text/VbDate.h"
#include "common/ui/ImageList.h"
#include "common/ui/QtKeyedViews.h"
#include "common/db/m_DB.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmHardware.h"
#include "manager/forms/frmHomePage.h"
#include "manager/trees/NavigationTree.h"
#include "platform/jet/TextCompare.h"
#include "tests/manager/trees/TreesFixture.h"

namespace {

using manager::HomePageLayout;
using manager::TwipsBox;

// Three level icons and the unit images, each a colour of its own.
ui::ImageList Squares(std::initializer_list<std::pair<const char*, QRgb>> keys) {
  ui::ImageList list;
  for (const auto& [key, colour] : keys) {
    QImage i(16, 16, QImage::Format_RGB32);
    i.fill(colour);
    list.Add(key, i);
  }
  return list;
}

// Plays the main window for the page. What the page asks of it is written to calls as text, so a
// test can compare the whole sequence. The menu is a real tree, because a click on a count label
// first selects a node by key and then reports a mouse-up on it.
class StandInHost : public manager::HomePageHost {
 public:
  StandInHost() : menu(&menuWidget, nullptr) {
    status = Squares({{"Info", 0xFF0000C0}, {"Warning", 0xFFE0C000}, {"Error", 0xFFC00000}});
    units = Squares({{"server", 0xFF808080}, {"workstation", 0xFF00A000}, {"unknown", 0xFF303030}});
  }
  const ui::ImageList* StatusImages() const override { return &status; }
  const ui::ImageList* UnitImages() const override { return &units; }
  bool HolderBackColor(std::uint32_t* rgb) const override {
    *rgb = 0xFDEBDD;
    return true;
  }
  // False when the loaded menu has no such key; otherwise the node becomes current, which
  // tvwMenu2_MouseUp below relies on when it reads the key.
  bool SelectMenuNode(const std::string& key) override {
    QTreeWidgetItem* item = menu.Item(key);
    if (!item) return false;
    menuWidget.setCurrentItem(item);
    return true;
  }
  void tvwMenu2_MouseUp(int button, int shift, float x, float y) override {
    // Button, shift, x and y are run together without separators: a left click at the origin on
    // Server gives "tvwMenu2_MouseUp Server 1000".
    calls.push_back("tvwMenu2_MouseUp " + trees::NodeKey(menuWidget.currentItem()) + " " +
                    std::to_string(button) + std::to_string(shift) + std::to_string(int(x)) +
                    std::to_string(int(y)));
    // Runs last, after the call is recorded, and lets a test unload the page in the middle of its
    // own click.
    if (onMouseUp) onMouseUp();
  }
  void SelectUnitByDbID(std::int32_t id) override {
    calls.push_back("SelectUnitByDbID " + std::to_string(id));
  }
  void PopupEventMenu() override { calls.push_back("Popup mnu(8)"); }
  QWidget* MainWidget() override { return nullptr; }

  ui::ImageList status, units;
  // Must stay declared before menu: members are built in this order, and menu is handed this
  // tree's address.
  QTreeWidget menuWidget;
  ui::QtKeyedTree menu;
  std::vector<std::string> calls;
  std::function<void()> onMouseUp;
};

// A date text of today less days, in the tables' order ("m/d/yyyy" or "d.m.yyyy").
std::string DaysAgo(int days, bool norwegianOrder = false) {
  // Flooring drops the time of day, so the result is a whole number of days back from today.
  const text::DateParts p = text::PartsFromDate(std::floor(text::Now()) - days);
  return norwegianOrder
             ? std::to_string(p.day) + "." + std::to_string(p.month) + "." + std::to_string(p.year)
             : std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + std::to_string(p.year);
}

// Adds units and messages through the database file and turns the page's labels and lists into
// text to compare. Rows may be added before or after OpenDb, since the next RefreshInfo reads them
// either way. Set the language and the host's images before the first call of Page().
class HomeFixture : public treetest::TreeFixture {
 protected:
  void TearDown() override {
    // The page goes before the base fixture takes down its own state. The pointer is null if no
    // page was made or it has unloaded itself, and deleting null does nothing.
    delete page_.data();
    treetest::TreeFixture::TearDown();
  }
  // A unit of an ID of its own; "<null>" leaves a column Null.
  void Unit(long id, const std::string& name, const std::string& type,
            const std::string& updated = "1/1/2100", const dbtest::Row& more = {}) {
    const auto v = [](const std::string& s) {
      return s == "<null>" ? jet::Value() : jet::Value::Text(s);
    };
    dbtest::Row row{{"uGUID", jet::Value::Text("{U-" + std::to_string(id) + "}")},
                    {"Datamaskinnavn", v(name)},
                    {"UnitType", v(type)},
                    {"Datoversjon", v(updated)}};
    // Applied after the defaults, so a column given in more wins, the uGUID included.
    for (const auto& [k, val] : more) row[k] = val;
    dbtest::AddRows(path_, "Tabell1", {row});
    // Doubles each quote for the SQL text below: {O'Brien} becomes {O''Brien}. The step of 2
    // passes both the inserted quote and the original; a step of 1 would find the same quote again
    // without end.
    std::string guid = row.at("uGUID").ToText();
    for (std::size_t at = 0; (at = guid.find('\'', at)) != std::string::npos; at += 2)
      guid.insert(at, 1, '\'');
    // The ID is set afterwards by looking the row up by its GUID, so GUIDs must be unique within a
    // test.
    Shell("UPDATE Tabell1 SET ID=" + std::to_string(id) + " WHERE uGUID='" + guid + "'");
  }
  void Message(long id, const std::string& date, const std::string& level,
               const std::string& header, const std::string& guid = "") {
    dbtest::AddRows(path_, "Messages",
                    {{{"Date", jet::Value::Text(date)},
                      {"Level", level == "<null>" ? jet::Value() : jet::Value::Text(level)},
                      {"Header", jet::Value::Text(header)},
                      {"uGUID", jet::Value::Text(guid)}}});
    // The row is found again by its header, so headers must be unique within a test and hold no
    // quote.
    Shell("UPDATE Messages SET ID=" + std::to_string(id) + " WHERE Header='" + header + "'");
  }
  manager::frmHomePage& Page() {
    // Built on first use, so that a test can prepare the language, images and database first.
    // After the page has unloaded itself a further call would build a new one; use page_ to see
    // whether it is gone.
    if (!page_) page_ = new manager::frmHomePage(host_);
    return *page_;
  }
  // The ten figures in label order, Server first and Unknown last, each followed by a comma.
  std::string Counts() {
    std::string out;
    for (QLabel* l : Page().Label2) out += l->text().toStdString() + ",";
    return out;
  }
  // key|date|icon|message per row.
  std::string Rows() {
    // The date column's text begins with a blank, hence "| " in the expected rows. An empty icon
    // field means the row has no image key.
    std::string out;
    QTreeWidget* v = Page().ListView1;
    for (int i = 0; i < v->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* it = v->topLevelItem(i);
      out += trees::NodeKey(it) + "|" + it->text(0).toStdString() + "|" +
             it->data(0, ui::kImageKeyRole).toString().toStdString() + "|" +
             it->text(1).toStdString() + "\n";
    }
    return out;
  }
  std::string Levels() {
    // The labels run backwards: 19 is OK, 18 Warning and 17 Failure.
    return Page().Label1[19]->text().toStdString() + ";" + Page().Label1[18]->text().toStdString() +
           ";" + Page().Label1[17]->text().toStdString();
  }
  // The sqlite3 shell's answer to a query of one value.
  std::string Count(const std::string& sql) {
    // The query stands in double quotes on the shell's command line, so it must not contain any
    // itself.
    const std::string cmd = "sqlite3 '" + path_ + "' \"" + sql + "\"";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[64];
      while (fgets(buf, sizeof buf, p)) out += buf;
      pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  StandInHost host_;
  // A QPointer turns null when the page is deleted, which is how a test sees that the page has
  // unloaded itself.
  QPointer<manager::frmHomePage> page_;
};

TEST(homepage_layout, TheSixteenSteps) {
  HomePageLayout l = manager::HomePageDesign();
  // The panel width is a third of the width less 220, less 160: 12780 / 3 - 160 = 4100. With gaps
  // of 80 the panels start at 120, 4300 and 8480.
  manager::LayoutHomePage(13000, 9000, l);
  for (const TwipsBox* b : {&l.Picture1, &l.Picture2, &l.txtSearchName, &l.cboLookIn, &l.TreeView2,
                            &l.zvButtonLabel[0], &l.zvButtonLabel[1], &l.zvButtonLabel[3]})
    EXPECT_DOUBLE_EQ(b->width, 4100);
  EXPECT_DOUBLE_EQ(l.TreeView2.width, 4100);
  EXPECT_DOUBLE_EQ(l.Picture1.left, 120);
  EXPECT_DOUBLE_EQ(l.Picture2.left, 4300);
  EXPECT_DOUBLE_EQ(l.zvButtonLabel[3].left, 4300);
  for (const TwipsBox* b : {&l.txtSearchName, &l.cboLookIn, &l.TreeView2, &l.zvButtonLabel[1]})
    EXPECT_DOUBLE_EQ(b->left, 8480);
  EXPECT_DOUBLE_EQ(l.ListView1.width, 12480);
  EXPECT_DOUBLE_EQ(l.zvButtonLabel[2].width, 12480);
  // The frame is 100 lower than the page, 8900, which leaves 2280 for the list. From its top at
  // 6120 it ends at 8400, and zvbfr3 is 8490 high.
  EXPECT_DOUBLE_EQ(l.ListView1.height, 8900 - 6120 - 500);
  // The list's bottom edge 90 twips above zvbfr3's.
  EXPECT_DOUBLE_EQ(l.zvbfr3.height - (l.ListView1.top + l.ListView1.height), 90);
  for (double left : l.Label2Left) EXPECT_DOUBLE_EQ(left, 3365);
  EXPECT_EQ(l.zvButton1, (TwipsBox{0, 50, 12800, 8900}));
  EXPECT_EQ(l.zvbfr3, (TwipsBox{10, 397, 12780, 8490}));
  EXPECT_EQ(l.picHome, (TwipsBox{10, 0, 12760, 975}));
  // Exact divisions: no rounding to whole twips.
  manager::LayoutHomePage(13001, 9000, l);
  // 13001 - 220 = 12781, which gives a width of 4100.33; rounding to whole twips would give 4100
  // and fail here.
  EXPECT_DOUBLE_EQ(l.Picture1.width, 12781.0 / 3 - 160);
}

TEST(homepage_layout, NegativeSizesKeepTheControl) {
  HomePageLayout l = manager::HomePageDesign();
  // The same layout object is passed in again below, so a size that is skipped keeps the value of
  // this first call.
  manager::LayoutHomePage(13000, 9000, l);
  const TwipsBox list = l.ListView1;
  manager::LayoutHomePage(13000, 6000, l);
  // The list's height would be -720, so its whole box stays as it was while the frames around it
  // still shrink.
  EXPECT_EQ(l.ListView1, list);  // 5900 - 6120 - 500 < 0
  EXPECT_DOUBLE_EQ(l.zvButton1.height, 5900);
  EXPECT_DOUBLE_EQ(l.zvbfr3.height, 5490);
  // W 600: the panel width would be negative; Picture1 keeps 4100 and the later steps use it.
  manager::LayoutHomePage(600, 9000, l);
  // 380 / 3 - 160 is about -33, so the old width stands.
  EXPECT_DOUBLE_EQ(l.Picture1.width, 4100);
  EXPECT_DOUBLE_EQ(l.Picture2.left, 4300);
  EXPECT_DOUBLE_EQ(l.txtSearchName.left, 8480);
  EXPECT_DOUBLE_EQ(l.zvButtonLabel[0].width, 4100);
  EXPECT_EQ(l.zvButton1, (TwipsBox{0, 50, 400, 8900}));
  // 600 - 520 = 80 is still positive, so this width is applied although the panels' widths are
  // not.
  EXPECT_DOUBLE_EQ(l.zvButtonLabel[2].width, 80);
}

class homepage_counts : public HomeFixture {};

TEST_F(homepage_counts, TypesAndOutdatedUnits) {
  long id = 1;
  for (const char* t :
       {"Server", "PC", "Portable", "ThinClient", "Printer", "Network", "VM", "IP-Phone", "PDA"}) {
    // Exactly 90 days old still counts as up to date; unit G, at 91, is the first that does not.
    Unit(id, "U" + std::to_string(id), t, DaysAgo(90));
    ++id;
  }
  Unit(id++, "G", "GPS", DaysAgo(91));
  Unit(id++, "S", "server", "");
  Unit(id++, "L", "Laptop", "<null>");
  Unit(id++, "E", "", "abc");
  // Day before month with a time behind it. It must be read as three days ago, or the outdated
  // count would be 5.
  Unit(id++, "N", "<null>", DaysAgo(3, true) + " 10:00:00");
  OpenDb();
  Page().RefreshInfo("");
  // The five unknown units are GPS, "server", Laptop, the empty type and Null. The type is
  // compared with its letter case: "server" is not counted as Server.
  EXPECT_EQ(Counts(), "1,1,1,1,1,1,1,1,1,5,");
  long sum = 0;
  for (QLabel* l : Page().Label2) sum += l->text().toLong();
  // The figures must add up to the row count the sqlite3 shell reports, so no unit is missed or
  // counted twice.
  EXPECT_EQ(std::to_string(sum), Count("SELECT count(*) FROM Tabell1"));
  // today-91, "", Null and "abc" are outdated; the Norwegian-order date reads right.
  const std::string rows = Rows();
  const std::string first = rows.substr(0, rows.find('\n'));
  // The date between key and icon is today's, so the row is checked in two pieces around it.
  EXPECT_EQ(first.substr(0, 13), "OutDate@dbID|");
  EXPECT_EQ(first.substr(first.find("|Warning|")),
            "|Warning|4 units has not been updated for the last 90 days.");
  // The outdated line counts as one warning, however many units it covers; there are no messages
  // here.
  EXPECT_EQ(Levels(), "OK ();Warning (1);Failure ()");
  EXPECT_TRUE(db::Db().rsUnits->Eof());
  // Another program's row shows at the next refresh.
  Shell("INSERT INTO Tabell1 (uGUID, UnitType, Datoversjon) VALUES ('{X}', 'Server', '1/1/2100')");
  Page().RefreshInfo("");
  EXPECT_EQ(Counts(), "2,1,1,1,1,1,1,1,1,5,");
}

TEST_F(homepage_counts, OutdatedLineDateAndEmptyTable) {
  OpenDb();
  Page().RefreshInfo("");
  EXPECT_EQ(Counts(), "0,0,0,0,0,0,0,0,0,0,");
  EXPECT_EQ(Rows(), "");
  // No message and no outdated unit: each level reads its word and empty parentheses.
  EXPECT_EQ(Levels(), "OK ();Warning ();Failure ()");
  Unit(1, "OLD", "PC", "1/1/2000");
  Page().RefreshInfo("");
  const std::string day =
      text::FormatDate(text::Now(), text::DateForm::kShortDate, text::Locale::kEnUs);
  // 14 characters of key, bar and blank, then the day, then one more blank: 15 plus the day's
  // length. What follows it is not compared.
  EXPECT_EQ(Rows().substr(0, 15 + day.size()), "OutDate@dbID| " + day + " ") << Rows();
  // The language changes under a page that already exists; the next refresh must bring both the
  // date's form and the wording along.
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  Page().RefreshInfo("");
  const std::string dag =
      text::FormatDate(text::Now(), text::DateForm::kShortDate, text::Locale::kNbNo);
  EXPECT_EQ(Rows().substr(0, 15 + dag.size()), "OutDate@dbID| " + dag + " ") << Rows();
  EXPECT_NE(Rows().find("1 enheter har ikke"), std::string::npos) << Rows();
}

TEST_F(homepage_counts, NoDatabaseChangesNothing) {
  // A marker: without an open database the refresh must return before it touches the labels or the
  // list.
  Page().Label2[0]->setText("7");
  Page().RefreshInfo("");
  EXPECT_EQ(Page().Label2[0]->text().toStdString(), "7");
  EXPECT_EQ(Rows(), "");
}

class homepage_messages : public HomeFixture {};

TEST_F(homepage_messages, NewestFirstKeysAndLevels) {
  Unit(1, "OLD1", "PC", "1/1/2000");
  Unit(2, "OLD2", "PC", "1/1/2000");
  Unit(3, "OLD3", "PC", "1/1/2000");
  // The dates are chosen so that text order fails: as text "9/30/2024" sorts after "10/1/2024",
  // yet the October message must be listed first.
  Message(17, "9/30/2024 10:00:00", "Info", "older", "{U-1}");
  Message(18, "10/1/2024 09:00:00", "Warning", "newer");
  Message(19, "8/1/2024", "", "blank level");
  Message(20, "7/1/2024", "Debug", "debug");
  Message(21, "6/1/2024", "Error", "bad", "{U-2}");
  OpenDb();
  Page().RefreshInfo("");
  // The first row, the outdated line, bears today's date and is cut off. A message's key takes "@"
  // and the GUID only if it has one. A blank level is shown as Info, and an unknown one such as
  // Debug gets no icon.
  EXPECT_EQ(Rows().substr(Rows().find('\n') + 1),
            "18@dbID| 10/1/2024 09:00:00|Warning|newer\n"
            "17@dbID@{U-1}| 9/30/2024 10:00:00|Info|older\n"
            "19@dbID| 8/1/2024|Info|blank level\n"
            "20@dbID| 7/1/2024||debug\n"
            "21@dbID@{U-2}| 6/1/2024|Error|bad\n");
  // OK counts "older" and the blank level; Warning counts "newer" and the outdated line; Debug is
  // counted nowhere.
  EXPECT_EQ(Levels(), "OK (2);Warning (2);Failure (1)");
  // Warning: the outdated line first; the level labels keep their text.
  Page().RefreshInfo("Warning");
  EXPECT_EQ(Rows().substr(0, 13), "OutDate@dbID|");
  EXPECT_NE(Rows().find("|3 units has not"), std::string::npos);
  EXPECT_EQ(Rows().substr(Rows().find('\n') + 1), "18@dbID| 10/1/2024 09:00:00|Warning|newer\n");
  for (const char* level : {"Info", "Error"}) {
    Page().RefreshInfo(level);
    EXPECT_EQ(Rows().find("OutDate"), std::string::npos) << level;
  }
  EXPECT_EQ(Levels(), "OK (2);Warning (2);Failure (1)");
  // After a level, rsMessages still holds every message, newest first.
  ASSERT_TRUE(db::Db().rsMessages);
  // Before MoveLast only a count above zero is asked for; the exact 5 is checked once the last row
  // has been reached, as a DAO recordset counts the rows visited so far.
  EXPECT_EQ(db::Db().rsMessages->RecordCount() > 0 ? 1 : 0, 1);
  EXPECT_TRUE(db::Db().rsMessages->MoveLast().ok());
  EXPECT_EQ(db::Db().rsMessages->RecordCount(), 5);
  EXPECT_TRUE(db::Db().rsMessages->MoveFirst().ok());
  EXPECT_EQ(db::Db().rsMessages->ValueOrNull("ID").ToText(), "18");
  // The quotes must be taken as part of the level's text. Read as SQL, the condition would list
  // all five messages instead of none.
  Page().RefreshInfo("x' Or '1'='1");
  EXPECT_EQ(Rows(), "");
}

TEST_F(homepage_messages, LevelImagesAndLabels) {
  Message(1, "1/1/2024", "Info", "i");
  Message(2, "1/2/2024", "Warning", "w");
  Message(3, "1/3/2024", "Error", "e");
  OpenDb();
  Page().RefreshInfo("");
  // Image indexes rise from Info to Error while the label indexes fall, so each pair is spelled
  // out.
  const struct {
    int image, label;
    const char* header;
  } cases[] = {{0, 19, "i"}, {1, 18, "w"}, {2, 17, "e"}};
  for (const auto& c : cases) {
    Page().Image1_Click(c.image);
    EXPECT_EQ(Rows().substr(Rows().rfind('|') + 1), std::string(c.header) + "\n") << c.image;
    // Goes back to the full list, so that the label's click has to do the filtering itself.
    Page().RefreshInfo("");
    Page().Label1_Click(c.label);
    EXPECT_EQ(Page().ListView1->topLevelItemCount(), 1) << c.label;
    EXPECT_EQ(Rows().substr(Rows().rfind('|') + 1), std::string(c.header) + "\n") << c.label;
  }
  EXPECT_EQ(Levels(), "OK (1);Warning (1);Failure (1)");
}

// The unit window lists a unit's messages in the order of the shared messages recordset:
// newest first once the home page has refreshed it, by the date text after a requery.
TEST_F(homepage_messages, TheUnitWindowListsItsMessagesInTheSharedOrder) {
  Unit(1, "PC1", "PC");
  Message(1, "1/2/2024", "Info", "middle", "{U-1}");
  Message(2, "12/1/2023", "Warning", "oldest", "{U-1}");
  Message(3, "3/1/2024", "Error", "newest", "{U-1}");
  Message(4, "4/1/2024", "Error", "elsewhere", "{U-2}");
  OpenDb();
  manager::HardwareServices services;
  // The window gets the same shared connection as the page, which lets the two meet in one
  // messages recordset.
  services.database = [] { return db::Db().DB.get(); };
  services.ilsStatus = &host_.status;
  services.createSnmp = [](long* e) {
    *e = 429;
    return std::unique_ptr<com::SNMPBrowser>();
  };
  services.createWmi = [](long* e) {
    *e = 429;
    return std::unique_ptr<com::WMIBrowser>();
  };
  services.install = [](std::string_view) {};
  manager::frmHardware unit(services);
  // Leaves for tab 0 and returns to tab 2, so the message list is filled anew from the recordset's
  // present order.
  const auto listed = [&] {
    unit.Shown().tag = "1";
    unit.ClearDataChange(true);
    unit.zvButton2_Click(0);
    unit.zvButton2_Click(2);
    std::string out;
    for (int i = 0; i < unit.ListView1->topLevelItemCount(); ++i)
      out += unit.ListView1->topLevelItem(i)->text(1).toStdString() + ";";
    return out;
  };
  Page().RefreshInfo("");
  EXPECT_EQ(listed(), "newest;middle;oldest;");
  Page().RefreshInfo("Error");  // a level's list leaves the shared recordset whole
  EXPECT_EQ(listed(), "newest;middle;oldest;");
  db::RequeryRecordsets();
  // By text "1/2/2024" comes before "12/1/2023", as "/" sorts before "2", and "3/1/2024" comes
  // last.
  EXPECT_EQ(listed(), "middle;oldest;newest;");
}

class homepage_clicks : public HomeFixture {};

TEST_F(homepage_clicks, CountLabelsOpenTheirList) {
  OpenDb();
  // The menu must hold the hardware nodes first, since a click on a label selects its node by key.
  trees::LoadtvwMenu(host_.menuWidget, host_.menu, "Hardware");
  const char* keys[] = {"Server",  "Workstation", "Portable", "ThinClient", "Printer",
                        "Network", "VM",          "IP-Phone", "PDA",        "Unknown"};
  for (int i = 0; i < 10; ++i) {
    host_.calls.clear();
    Page().Label1_Click(i);
    EXPECT_EQ(host_.calls,
              std::vector<std::string>{"tvwMenu2_MouseUp " + std::string(keys[i]) + " 1000"})
        << i;
  }
  // With the Report menu loaded the click on label 0 finds no Server node, and label 12 opens no
  // list: the host hears nothing.
  trees::LoadtvwMenu(host_.menuWidget, host_.menu, "Report");
  host_.calls.clear();
  Page().Label1_Click(0);
  Page().Label1_Click(12);
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(homepage_clicks, DoubleClickOpensAMessagesUnit) {
  // An ID above 32767, so a 16-bit number on the way to the host would show up here.
  Unit(40000, "BIG", "PC");
  Unit(5, "QUOTE", "PC", "1/1/2100", {{"uGUID", jet::Value::Text("{O'Brien}")}});
  Message(1, "1/5/2024", "Info", "big", "{U-40000}");
  Message(2, "1/4/2024", "Info", "quote", "{O'Brien}");
  Message(3, "1/3/2024", "Info", "none");
  Message(4, "1/2/2024", "Info", "gone", "{U-GONE}");
  // Adds the outdated line to the list; like the messages with no GUID or an unmatched one, it
  // opens nothing.
  Unit(6, "OLD", "PC", "1/1/2000");
  OpenDb();
  Page().RefreshInfo("");
  QTreeWidget* list = Page().ListView1;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    host_.calls.clear();
    // The double click works on the current item, so that is set first.
    list->setCurrentItem(list->topLevelItem(i));
    Page().ListView1_DblClick();
    const std::string header = list->topLevelItem(i)->text(1).toStdString();
    const std::vector<std::string> want =
        header == "big"     ? std::vector<std::string>{"SelectUnitByDbID 40000"}
        : header == "quote" ? std::vector<std::string>{"SelectUnitByDbID 5"}
                            : std::vector<std::string>{};
    EXPECT_EQ(host_.calls, want) << header;
  }
}

TEST_F(homepage_clicks, RightClickSortAndAQueuedSwap) {
  OpenDb();
  Page().RefreshInfo("");
  // Button 2, the right one, opens the event menu; button 1 must add no call.
  Page().ListView1_MouseUp(2);
  Page().ListView1_MouseUp(1);
  EXPECT_EQ(host_.calls, std::vector<std::string>{"Popup mnu(8)"});
  Message(1, "1/2/2024", "Info", "a");
  Message(2, "12/1/2023", "Info", "b");
  Message(3, "3/1/2024", "Info", "c");
  Page().RefreshInfo("");
  const auto order = [&] {
    std::string out;
    for (int i = 0; i < Page().ListView1->topLevelItemCount(); ++i)
      out += Page().ListView1->topLevelItem(i)->text(1).toStdString();
    return out;
  };
  EXPECT_EQ(order(), "cab");  // newest first, as listed
  // Each click turns the order: by date down (as listed), then up; the text column goes on.
  Page().ListView1_ColumnClick(0);
  EXPECT_EQ(order(), "cab");
  Page().ListView1_ColumnClick(0);
  // Sorted by date value: 12/1/2023, 1/2/2024, 3/1/2024. Sorting the texts would give "abc".
  EXPECT_EQ(order(), "bac");
  // One direction is shared by the columns: after down and up, this third click sorts the text
  // column down.
  Page().ListView1_ColumnClick(1);
  EXPECT_EQ(order(), "cba");
  // A click queued before the refresh's yields takes the holder: the page goes afterwards.
  trees::LoadtvwMenu(host_.menuWidget, host_.menu, "Hardware");
  host_.onMouseUp = [this] { page_->Unload(); };
  // The timer fires while RefreshInfo lets events through, so the click and its Unload happen
  // inside the refresh. The page must live until that call is done and be gone when it returns.
  QTimer::singleShot(0, page_.data(), [this] { page_->Label1_Click(0); });
  page_->RefreshInfo("");
  EXPECT_TRUE(page_.isNull());
}

class homepage_search : public HomeFixture {
 protected:
  std::string Search(const std::string& caption, const std::string& text) {
    // The field is picked by its visible caption, so the caption must be in the language the page
    // was built in.
    Page().cboLookIn->setCurrentText(QString::fromStdString(caption));
    Page().txtSearchName->setText(QString::fromStdString(text));
    Page().SearchUnits();
    std::string out;
    QTreeWidget* t = Page().TreeView2;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
      out += trees::NodeKey(t->topLevelItem(i)) + " " + t->topLevelItem(i)->text(0).toStdString() +
             " " + t->topLevelItem(i)->data(0, ui::kImageKeyRole).toString().toStdString() + "\n";
    return out;
  }
};

TEST_F(homepage_search, Patterns) {
  Unit(1, "Abc", "Server");
  Unit(2, "xAB", "PC");
  Unit(3, "a-b", "VM");
  Unit(4, "PC-ØST", "PC");
  Unit(5, "O'Brien", "Printer");
  Unit(6, "50%", "PC");
  Unit(7, "500", "PC");
  Unit(8, "a_b", "PC");
  Unit(9, "axb", "PC");
  Unit(10, "A*B", "PC");
  OpenDb();
  // Takes the name from between the key's blank and the four blanks before the bracket: "1@dbID
  // Abc    (Abc) server" gives "Abc,". It needs names without blanks.
  const auto names = [](const std::string& s) {
    std::string out;
    for (std::size_t at = 0; (at = s.find(' ', at)) != std::string::npos;) {
      const std::size_t end = s.find("    (", at);
      out += s.substr(at + 1, end - at - 1) + ",";
      at = s.find('\n', end);
    }
    return out;
  };
  // A plain text is found anywhere in the name, whatever its letter case; "a-b" does not match, as
  // the hyphen counts.
  EXPECT_EQ(names(Search("Computername", "ab")), "Abc,xAB,");
  EXPECT_EQ(names(Search("Computername", "ø")), "PC-ØST,");
  EXPECT_EQ(names(Search("Computername", "O'Brien")), "O'Brien,");
  // The percent sign stands for itself, so "500" is not found; the underscore below likewise does
  // not find "axb".
  EXPECT_EQ(names(Search("Computername", "50%")), "50%,");
  EXPECT_EQ(names(Search("Computername", "a_b")), "a_b,");
  // The star is a wildcard, and in brackets, as below, it stands for a real star.
  EXPECT_EQ(names(Search("Computername", "a*c")), "Abc,");
  EXPECT_EQ(names(Search("Computername", "[*]")), "A*B,");
  EXPECT_EQ(Search("Computername", "Abc"), "1@dbID Abc    (Abc) server\n");
  EXPECT_EQ(Search("Computername", "a-b"), "3@dbID a-b    (a-b) unknown\n");
  // An empty box keeps the results.
  EXPECT_EQ(Search("Computername", ""), "3@dbID a-b    (a-b) unknown\n");
}

TEST_F(homepage_search, FieldsValuesAndOpening) {
  // The blanks around the serial number are stored, but the result shows "(X1)" without them.
  Unit(42, "PC42", "PC", "1/1/2100", {{"Serienummer", jet::Value::Text(" X1 ")}});
  Unit(43, "PC43", "PC", "1/1/2100",
       {{"Serienummer", jet::Value()}, {"User", jet::Value::Text("X1")}});
  // Shares its name with unit 42, so only the key's ID tells the two results apart.
  Unit(40000, "PC42", "Server", "1/1/2100", {{"Serienummer", jet::Value::Text("zX1")}});
  OpenDb();
  // Eight captions, sorted, Computername chosen.
  QComboBox* look = Page().cboLookIn;
  ASSERT_EQ(look->count(), 8);
  EXPECT_EQ(look->currentText().toStdString(), "Computername");
  // Strictly rising by the database's own text comparison, which also rules out two equal
  // captions.
  for (int i = 1; i < 8; ++i)
    EXPECT_LT(
        jet::CompareText(look->itemText(i - 1).toStdString(), look->itemText(i).toStdString()), 0);
  EXPECT_EQ(Search("Serialnumber", "X1"),
            "42@dbID PC42    (X1) workstation\n40000@dbID PC42    (zX1) server\n");
  EXPECT_EQ(Search("User", "X1"), "43@dbID PC43    (X1) workstation\n");
  Page().TreeView2->setCurrentItem(Page().TreeView2->topLevelItem(0));
  Page().TreeView2_DblClick();
  Search("Serialnumber", "zX1");
  Page().TreeView2->setCurrentItem(Page().TreeView2->topLevelItem(0));
  Page().TreeView2_DblClick();
  // The calls of both searches are kept in order, each with the ID of the item that was current.
  EXPECT_EQ(host_.calls,
            (std::vector<std::string>{"SelectUnitByDbID 43", "SelectUnitByDbID 40000"}));
}

TEST_F(homepage_search, NorwegianCaptions) {
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  Unit(1, "NO-PC", "PC", "1/1/2100", {{"User", jet::Value::Text("kari")}});
  OpenDb();
  EXPECT_EQ(Page().cboLookIn->currentText().toStdString(), strings::LoadResString("manager", 200));
  EXPECT_EQ(Search(strings::LoadResString("manager", 200), "no-"),
            "1@dbID NO-PC    (NO-PC) workstation\n");
  // Caption 202 searches the User column, and "KAR" finds "kari" without regard to letter case.
  EXPECT_EQ(Search(strings::LoadResString("manager", 202), "KAR"),
            "1@dbID NO-PC    (kari) workstation\n");
}

}  // namespace

namespace {

// The filled page at 13000 twips wide, 9000 and 6000 high, in both languages, with the
// program's own icons; the PNGs land in the build folder.
class homepage_screen : public HomeFixture,
                        public ::testing::WithParamInterface<std::tuple<int, strings::Language>> {};

TEST_P(homepage_screen, FilledPage) {
  const auto [height, language] = GetParam();
  strings::SetLanguageOverride(language);
  // The coloured squares give way to the real icons before Page() is first called.
  host_.status = ui::ImageList();
  host_.units = ui::ImageList();
  for (const char* key : {"Info", "Warning", "Error"})
    host_.status.Add(key, forms::Icon(key).toImage());
  for (const char* key : {"server", "workstation", "unknown", "printer", "portable"})
    host_.units.Add(key, forms::Icon(key).toImage());
  long id = 1;
  // 23 units in six types. The first of each type is outdated, and the ID runs on across the
  // types.
  for (const auto& [type, n] : std::initializer_list<std::pair<const char*, int>>{
           {"Server", 3}, {"PC", 12}, {"Portable", 4}, {"Printer", 2}, {"Network", 1}, {"GPS", 1}})
    for (int i = 0; i < n; ++i, ++id)
      Unit(id, std::string(type) + "-" + std::to_string(i), type, i == 0 ? "1/1/2000" : "1/1/2100");
  Message(1, "10/1/2024 08:00:00", "Warning", "Disk C: is 95% full", "{U-1}");
  Message(2, "10/2/2024 09:30:00", "Error", "Service Spooler stopped", "{U-2}");
  Message(3, "9/30/2024 17:10:00", "Info", "Inventory imported");
  OpenDb();
  manager::frmHomePage& page = Page();
  // 867 pixels are 13005 twips, the nearest whole pixel to 13000; the heights become 600 and 400.
  page.resize(867, height / 15);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  page.RefreshInfo("");
  page.txtSearchName->setText("pc-1");
  page.SearchUnits();
  QTest::qWait(30);
  const QImage shot = page.grab().toImage();
  // Height and language are both in the name, so the four runs do not overwrite each other's
  // picture.
  const std::string name = "homepage_" + std::to_string(height) + "_" +
                           (language == strings::Language::kEnglish ? "en" : "nb") + ".png";
  ASSERT_TRUE(shot.save(QString::fromStdString((testsupport::BinaryDir() / name).string())));
  // The widgets stand where the twips layout of this size puts them, 15 twips a pixel.
  HomePageLayout l = manager::HomePageDesign();
  // Laid out from the window's true 13005 twips, not 13000, or the rounded pixels could be one
  // off.
  manager::LayoutHomePage(867 * 15, height, l);
  const auto px = [](double t) { return static_cast<int>(std::lround(t / 15)); };
  EXPECT_EQ(page.Picture1->geometry(), QRect(px(l.Picture1.left), px(l.Picture1.top),
                                             px(l.Picture1.width), px(l.Picture1.height)));
  EXPECT_EQ(page.Picture2->x(), px(l.Picture2.left));
  EXPECT_EQ(page.TreeView2->x(), px(l.TreeView2.left));
  EXPECT_EQ(page.Label2[0]->x(), px(l.Label2Left[0]));
  // At 6000 high the list's height would be negative, so it keeps its designed width of 7575
  // twips; at 9000 it gets 12485.
  EXPECT_EQ(page.ListView1->width(), height == 9000 ? px(13005 - 520) : px(7575));
  // The count panel is white where the pie leaves it.
  const QPoint corner = page.Picture1->mapTo(&page, QPoint(page.Picture1->width() - 3, 3));
  // Three pixels in from the panel's top right corner; the mask drops the alpha byte.
  EXPECT_EQ(shot.pixel(corner) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(page.Label2[1]->text().toStdString(), "12");
  EXPECT_EQ(page.TreeView2->topLevelItemCount(), 3);  // PC-1, PC-10, PC-11
}

// On a page as narrow as a scale of 1.5 on 1280 pixels leaves it (460), every count row keeps its
// label's text clear of its figure, and both stay within the panel; at 867 the rows keep the
// designed font.
class homepage_rows : public HomeFixture,
                      public ::testing::WithParamInterface<strings::Language> {};

TEST_P(homepage_rows, NoFigureRunsIntoItsLabel) {
  strings::SetLanguageOverride(GetParam());
  // Twelve units make the workstation figure two digits wide, a harder fit than one.
  for (int i = 0; i < 12; ++i) Unit(i + 1, "PC-" + std::to_string(i), "PC");
  OpenDb();
  manager::frmHomePage& page = Page();
  // Read before the first resize, so it is the designed size and not one already fitted to a
  // width.
  const int designed = page.Label1[1]->font().pixelSize();
  for (int width : {867, 460}) {
    SCOPED_TRACE(width);
    page.resize(width, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.RefreshInfo("");
    QTest::qWait(30);
    EXPECT_EQ(page.Label2[1]->text().toStdString(), "12");
    for (int i = 0; i < 10; ++i) {
      const QLabel* label = page.Label1[i];
      const QLabel* figure = page.Label2[i];
      const QFontMetrics m(label->font());
      const int textEnd = label->x() + m.horizontalAdvance(label->text());
      // The figure is taken as set against its label's right edge, so its text starts one text
      // width left of it. The 1 is added because QRect's right() is the last pixel inside.
      const int figureStart =
          figure->geometry().right() + 1 - QFontMetrics(figure->font()).horizontalAdvance(figure->text());
      EXPECT_LT(textEnd, figureStart) << label->text().toStdString();
      EXPECT_LE(figure->geometry().right(), page.Picture1->width()) << i;
    }
    // The wide page comes first in the loop, so its font is checked before any narrowing.
    if (width == 867) {
      EXPECT_EQ(page.Label1[1]->font().pixelSize(), designed);
    }
  }
  strings::SetLanguageOverride(std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Languages, homepage_rows,
                         ::testing::Values(strings::Language::kEnglish,
                                           strings::Language::kNorwegian));

INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, homepage_screen,
                         ::testing::Combine(::testing::Values(9000, 6000),
                                            ::testing::Values(strings::Language::kEnglish,
                                                              strings::Language::kNorwegian)));

}  // namespace
