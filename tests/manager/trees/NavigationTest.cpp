// The navigation tree per section, and what a click on each of its nodes opens.
#include <QTest>

#include "common/ui/QtKeyedViews.h"
#include "manager/trees/NavigationCommands.h"
#include "tests/manager/trees/NavigationFixture.h"

namespace {

using navtest::NavFixture;

// One line per node in display order: key, text, image, Tag, and "+" when expanded.
std::string MenuDump(const QTreeWidget& view) {
  std::string out = "Tag=" + trees::TreeTag(view) + "\n";
  // The iterator takes a non-const widget, hence the cast, though nothing is changed. With no
  // filter given it also visits nodes under collapsed parents, so a closed root still shows its
  // children. The indent tells only root from non-root, not the depth.
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&view)); *it; ++it) {
    const QTreeWidgetItem* item = *it;
    out += std::string(item->parent() ? "  " : "") + trees::NodeKey(item) + "|" +
           item->text(0).toStdString() + "|" +
           item->data(0, ui::kImageKeyRole).toString().toStdString() + "|" + trees::NodeTag(item) +
           (item->isExpanded() ? "|+" : "") + "\n";
  }
  return out;
}

// Expected for the empty section name as well as for "Hardware"; the two dumps differ only in
// their Tag line.
const char* const kHardwareNodes =
    "UnitShowItems|Homepage|home||+\n"
    "  Server|Servers|server|\n"
    "  Workstation|Workstations|workstation|\n"
    "  Portable|Portables|portable|\n"
    "  ThinClient|Thin Client|thinclient|\n"
    "  Printer|Printers|printer|\n"
    "  Network|Network|network|\n"
    "  VM|Virtual Machines|vm|\n"
    "  IP-Phone|IP-Phones|ip-phone|\n"
    "  PDA|PDA/Mobile|pda|\n"
    "  GPS|GPS|gps|\n"
    "  Unknown|Unknown|unknown|\n";

class navtree : public NavFixture {};

TEST_F(navtree, Sections) {
  OpenDb();
  struct Case {
    std::string section, dump;
  };
  // All sections load into the same tree one after the other, so each dump also proves that the
  // nodes of the section before were removed. "hardware" in small letters sets the Tag but gets no
  // nodes, so the names are matched by case. With no saved reports the Report nodes stay in the
  // order they were added: Report1, Report4, Report2, Report3.
  const Case cases[] = {
      {"", std::string("Tag=\n") + kHardwareNodes},
      {"Hardware", std::string("Tag=Hardware\n") + kHardwareNodes},
      {"Software",
       "Tag=Software\nUnitShowItems|Homepage|home||+\n  SWOverview1|Installed Software|software|\n"
       "  SWOverview2|Registrated Software|software|\n  SWSetup|Setup|software|\n"},
      {"Report",
       "Tag=Report\nUnitShowItems|Homepage|home||+\n  Report1|Unit report|report|\n"
       "  Report4|Software Report|software|\n  Report2|OS Report|pie|\n"
       "  Report3|System State Report|report|\n"},
      {"License", "Tag=License\n"},
      {"hardware", "Tag=hardware\n"},
  };
  for (const Case& c : cases) {
    nav_.LoadtvwMenu(c.section);
    EXPECT_EQ(MenuDump(nav_.menuWidget), c.dump) << c.section;
  }
}

// Eight rows give four nodes. A Null key, an empty key, a Null name and a key already in the tree
// each drop their row. The four left are sorted by text among the four built-in reports, so "OS
// Report" comes between "All servers" and "Same".
TEST_F(navtree, SavedReportsSortTheRoot) {
  AddReport("{R-Z}", "Zebra units", "");
  AddReport("{R-A}", "All servers", "");
  AddReport("{R-S1}", "Same", "");
  AddReport("{R-S2}", "Same", "");
  AddReport("<null>", "No key", "");
  AddReport("", "Empty key", "");
  AddReport("{R-N}", "<null>", "");
  // The key {R-A} is taken by then, so the node keeps the text "All servers".
  AddReport("{R-A}", "Twice the key", "");
  OpenDb();
  nav_.LoadtvwMenu("Report");
  EXPECT_EQ(MenuDump(nav_.menuWidget),
            "Tag=Report\nUnitShowItems|Homepage|home||+\n"
            "  {R-A}|All servers|report2|CustomReport\n"
            "  Report2|OS Report|pie|\n"
            "  {R-S1}|Same|report2|CustomReport\n"
            "  {R-S2}|Same|report2|CustomReport\n"
            "  Report4|Software Report|software|\n"
            "  Report3|System State Report|report|\n"
            "  Report1|Unit report|report|\n"
            "  {R-Z}|Zebra units|report2|CustomReport\n");
}

// A saved report without a name gets no node, yet the root is sorted all the same.
TEST_F(navtree, AReportWithoutANodeStillSortsTheRoot) {
  // This row makes no node but still changes the order from Report1, Report4, Report2, Report3 to
  // Report2, Report4, Report3, Report1, which is the order of their texts.
  AddReport("{R-N}", "<null>", "");
  OpenDb();
  nav_.LoadtvwMenu("Report");
  EXPECT_EQ(MenuDump(nav_.menuWidget),
            "Tag=Report\nUnitShowItems|Homepage|home||+\n  Report2|OS Report|pie|\n"
            "  Report4|Software Report|software|\n  Report3|System State Report|report|\n"
            "  Report1|Unit report|report|\n");
}

// OpenDb is not called here. The built-in reports appear unsorted, and the root lacks the "+" of
// an expanded node that it has when the database is open.
TEST_F(navtree, ReportWithoutDatabaseAndNorwegian) {
  nav_.LoadtvwMenu("Report");
  EXPECT_EQ(MenuDump(nav_.menuWidget),
            "Tag=Report\nUnitShowItems|Homepage|home|\n  Report1|Unit report|report|\n"
            "  Report4|Software Report|software|\n  Report2|OS Report|pie|\n"
            "  Report3|System State Report|report|\n");
  // Set before the load, because the node texts are fixed when the nodes are made.
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  nav_.LoadtvwMenu("Hardware");
  const std::string dump = MenuDump(nav_.menuWidget);
  EXPECT_NE(dump.find("UnitShowItems|Homepage|home||+\n  Server|Servere|server|\n"
                      "  Workstation|Arbeidsstasjoner|workstation|\n"),
            std::string::npos)
      << dump;
}

class navcommands : public NavFixture {
 protected:
  void SetUp() override {
    NavFixture::SetUp();
    nav_.RegisterStandIns();
  }
  // Loads the section, selects the key and clicks it; the log from the click on.
  std::string Click(const std::string& section, const std::string& key, int button = 1) {
    nav_.LoadtvwMenu(section);
    nav_.SelectMenu(key);
    // LoadtvwMenu writes its own line to the log, so the log is emptied between the load and the
    // click.
    nav_.log.lines.clear();
    // The handler is called directly, without a Qt event, and acts on the node selected above; the
    // zeros are not a position on that node. Button 1 is the left one and 2 the right one.
    trees::tvwMenu2_MouseUp(nav_, button, 0, 0, 0);
    return nav_.log.Text();
  }
};

TEST_F(navcommands, LeftClickTable) {
  AddReport("{R-1}", "Saved", "1434||||||");
  // A saved report keyed as a unit type: the type's row comes first in the table.
  AddReport("Server", "Saved as a type", "1434||||||");
  OpenDb();
  struct Case {
    std::string section, key, log;
  };
  // Builds the log of a click that lists units. The key goes to ListUnits unchanged, while the
  // title is given separately because it does not follow from the key: "ThinClient" has "View all
  // Thin Clients", but "Workstation" has "View all Workstation".
  const auto list = [](const std::string& key, const std::string& title) {
    return "Pointer 11\nAttach middle frmListUnits\nSplitterVisible zvSplit2 1\nLayoutMainWindow\n"
           "frmListUnits.Caption " +
           title + "\nfrmListUnits.Tag " + title + "\nfrmListUnits.ListUnits " + key +
           "\nPointer 0\n";
  };
  // Node keys and window names do not run in step: Report2 opens frmReport1, and Report3 opens
  // frmReport3. Each expected text is the whole log, so every case also checks that the pointer
  // goes back to 0 at the end.
  const Case cases[] = {
      {"Hardware", "Server", list("Server", "View all Servers")},
      {"Hardware", "Workstation", list("Workstation", "View all Workstation")},
      {"Hardware", "ThinClient", list("ThinClient", "View all Thin Clients")},
      {"Hardware", "GPS", list("GPS", "View all GPS")},
      {"Hardware", "Unknown", list("Unknown", "View all Unknown devices")},
      {"Hardware", "UnitShowItems", "Pointer 11\nExecuteCommand Homepage||\nPointer 0\n"},
      {"Report", "Server", list("Server", "View all Servers")},
      {"Report", "UnitShowItems", "Pointer 11\nExecuteCommand Homepage||\nPointer 0\n"},
      {"Report", "Report2", "Pointer 11\nAttach middle frmReport1\nPointer 0\n"},
      {"Report", "Report3", "Pointer 11\nAttach middle frmReport3\nPointer 0\n"},
      {"Software", "SWOverview1",
       "Pointer 11\nAttach middle frmSoftTotalInst\nzvBNav_Click 1\nPointer 0\n"},
      {"Software", "SWOverview2",
       "Pointer 11\nAttach middle frmSoftTotal\nzvBNav_Click 1\nPointer 0\n"},
      {"Software", "SWSetup",
       "Pointer 11\nzvBNav_Click 1\nShowModal frmSoftSetup owner\nPointer 0\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Click(c.section, c.key), c.log) << c.key;
    // The expected log of a unit list has no line for the section buttons, so they are checked by
    // their state: the first one on, the next four off.
    if (c.log.find("frmListUnits.ListUnits") != std::string::npos) {
      EXPECT_TRUE(nav_.sections[0]) << c.key;
      for (int i = 1; i <= 4; ++i) EXPECT_FALSE(nav_.sections[i]) << c.key;
    }
  }
}

// Both windows must go through the same reset, in the same order: title, lists 4 and 3 cleared,
// checks of lists 1 and 2 removed, the combos on their first entry, and only then the single
// fields. A txtValue line ends in a space because the text after it is empty.
TEST_F(navcommands, QueryWindowsAreResetAndShowTheirCriteria) {
  OpenDb();
  for (const auto& [key, form, title] : {std::tuple{"Report1", "frmReport", "Unit report"},
                                         std::tuple{"Report4", "frmReport2", "Software Report"}}) {
    const std::string log = Click("Report", key);
    const std::string f = form;
    EXPECT_EQ(log, "Pointer 11\nAttach middle " + f + "\n" + f + ".Title " + title + "\n" + f +
                       ".Clear 4\n" + f + ".Clear 3\n" + f + ".UncheckAll 1\n" + f +
                       ".UncheckAll 2\n" + f + ".ListIndex Combo(0) 0\n" + f +
                       ".ListIndex Combo(1) 0\n" + f + ".ListIndex Combo1 0\n" + f +
                       ".ListIndex Combo2 0\n" + f + ".ListIndex Combo3 0\n" + f +
                       ".ListIndex Combo4 0\n" + f + ".ListIndex Combo5 0\n" + f + ".Check1 0\n" +
                       f + ".txtValue 0 \n" + f + ".txtValue 1 \n" + f + ".txtValue 2 \n" + f +
                       ".HideProperties 0\nPointer 0\n");
  }
}

TEST_F(navcommands, SavedReportReopensAndRightClick) {
  AddReport("{R-1}", "Saved", "1434||||||");
  OpenDb();
  const std::string log = Click("Report", "{R-1}");
  // Only the start of the query is looked for, so the steps that restore the saved criteria can
  // change without failing this test.
  EXPECT_NE(log.find("frmReport.Command1_Click"), std::string::npos) << log;
  // The title comes from the row's DisplayName, not from the built-in "Unit report" that Report1
  // gives the same window.
  EXPECT_EQ(nav_.Query("frmReport")->title, "Saved");
  // Right: the saved report's menu only on a saved report.
  EXPECT_EQ(Click("Report", "{R-1}", 2), "Popup mnu(10) {R-1}\nPointer 0\n");
  for (const char* key : {"Report1", "UnitShowItems"})
    EXPECT_EQ(Click("Report", key, 2), "Pointer 0\n") << key;
  EXPECT_EQ(Click("Hardware", "Server", 2), "Pointer 0\n");
  // Button 4 is neither left nor right: nothing opens, but the pointer is still reset.
  EXPECT_EQ(Click("Hardware", "Server", 4), "Pointer 0\n");
}

TEST_F(navcommands, NoSelection) {
  OpenDb();
  // The empty key leaves the tree without a current item, so the handler has to cope with a null
  // node for either button.
  EXPECT_EQ(Click("Hardware", ""), "Pointer 0\n");
  EXPECT_EQ(Click("Report", "", 2), "Pointer 0\n");
}

// Windows whose parts are not there yet: hosting them is a skipped step.
class navcommands_missing : public navcommands {
 protected:
  // Goes past navcommands::SetUp straight to NavFixture, so RegisterStandIns does not run and no
  // window name has a factory.
  void SetUp() override { NavFixture::SetUp(); }
};

// Only the steps on the missing window drop out. The section change for SWSetup and the splitter
// and layout for PDA still run, and the pointer still returns to 0.
TEST_F(navcommands_missing, HostingAMissingNameIsSkipped) {
  AddReport("{R-1}", "Saved", "1434||||||");
  OpenDb();
  EXPECT_EQ(Click("Report", "Report1"), "Pointer 11\nPointer 0\n");
  EXPECT_EQ(Click("Report", "{R-1}"), "Pointer 11\nPointer 0\n");
  EXPECT_EQ(Click("Software", "SWSetup"), "Pointer 11\nzvBNav_Click 1\nPointer 0\n");
  EXPECT_EQ(Click("Hardware", "PDA"),
            "Pointer 11\nSplitterVisible zvSplit2 1\nLayoutMainWindow\nPointer 0\n");
}

TEST_F(navcommands, PressSelectsTheNodeUnderTheMouse) {
  AddReport("{R-1}", "First", "");
  AddReport("{R-2}", "Second", "");
  OpenDb();
  nav_.LoadtvwMenu("Report");
  // Selects the other report first, so that {R-2} in the log can only come from the press itself.
  nav_.SelectMenu("{R-1}");
  trees::NavigationEvents events(nav_);
  nav_.menuWidget.resize(300, 300);
  nav_.menuWidget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav_.menuWidget));
  // The root is expanded because the database is open; under a collapsed root the node would have
  // no visible rectangle to click.
  const QRect r = nav_.menuWidget.visualItemRect(nav_.menu.Item("{R-2}"));
  nav_.log.lines.clear();
  QTest::mouseClick(nav_.menuWidget.viewport(), Qt::RightButton, {}, r.center());
  // PopupReportMenu logs the current item, so {R-2} here shows that the press moved the selection
  // before the menu was opened.
  EXPECT_EQ(nav_.log.Text(), "Popup mnu(10) {R-2}\nPointer 0\n");
}

}  // namespace
