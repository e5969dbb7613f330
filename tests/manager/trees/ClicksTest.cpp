/*
 * Feeds real Qt mouse and key events to a shown unit tree and to a search box, and compares the
 * calls they cause on the recording main window. Both fixtures add their rows before OpenDb, build
 * the nodes with LoadTreeView and then empty main_.calls, so that a test sees only what its own
 * input caused. The tree tests reach the code under test through UnitTreeEvents, the search tests
 * through FastSeekBox. Most expected lists are exact, so an extra call or a changed order fails as
 * well.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "manager/shell/m_CueText.h"
#include "manager/trees/FastSeek.h"
#include "tests/manager/trees/TreesFixture.h"

namespace {

using trees::PopupMenu;

class unittree_clicks : public treetest::TreeFixture {
 protected:
  // The widget has to be shown and exposed before a test asks for item rectangles or sends clicks.
  // The calls are cleared last, because loading the tree may log calls of its own. ID 40000 lies
  // above 32767, so it would not survive a signed 16-bit integer.
  void SetUp() override {
    TreeFixture::SetUp();
    AddGroup("{G}", "grp1");
    AddUnit(17, "A17", "PC", "{G}");
    AddUnit(18, "B18", "PC", "{G}");
    AddUnit(40000, "Big", "Server");
    OpenDb();
    trees::LoadTreeView(main_, cache_);
    main_.widget.resize(300, 400);
    main_.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_.widget));
    events_ = std::make_unique<trees::UnitTreeEvents>(main_);
    main_.calls.clear();
  }
  QTreeWidgetItem* Item(const std::string& key) { return main_.tree.Item(key); }
  // Expands the node's ancestors and clicks it with the button.
  void Click(const std::string& key, Qt::MouseButton button) {
    QTreeWidgetItem* item = Item(key);
    // An item below a collapsed parent has no visible rectangle, so its whole chain of parents is
    // opened first.
    for (QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent()) p->setExpanded(true);
    main_.widget.scrollToItem(item);
    // The rectangle is in viewport coordinates and changes with scrolling, so it is read after
    // scrollToItem, and the click goes to the viewport rather than to the tree widget.
    const QPoint at = main_.widget.visualItemRect(item).center();
    QTest::mouseClick(main_.widget.viewport(), button, {}, at);
  }
  // As a member of the derived fixture it is destroyed before the main_ of the base, on which it
  // was built.
  std::unique_ptr<trees::UnitTreeEvents> events_;
};

TEST_F(unittree_clicks, LeftAndEnterOpenTheUnit) {
  Click("17@dbID", Qt::LeftButton);
  const std::vector<std::string> opened = {"zvSplit2", "LayoutMainWindow", "DoEvents",
                                           "Attach frmHardware", "ShowUnitHardware 17 in again"};
  EXPECT_EQ(main_.calls, opened);
  EXPECT_EQ(main_.treeTag, "17@dbID");
  EXPECT_EQ(main_.menuTags[PopupMenu::kUnit], "17@dbID");
  EXPECT_TRUE(main_.sections[0]);
  EXPECT_FALSE(main_.sections[1]);
  EXPECT_FALSE(main_.sections[4]);
  main_.calls.clear();
  main_.widget.setFocus();
  main_.widget.setCurrentItem(Item("40000@dbID"));
  QTest::keyClick(&main_.widget, Qt::Key_Return);
  // Return opens the current unit as a click does, but this second opening expects no "Attach
  // frmHardware" line.
  EXPECT_EQ(main_.calls, (std::vector<std::string>{"zvSplit2", "LayoutMainWindow", "DoEvents",
                                                   "ShowUnitHardware 40000 in again"}));
  EXPECT_EQ(main_.treeTag, "40000@dbID");
}

// A key whose ID is 0 opens nothing, but still sets the buttons and the tag.
TEST_F(unittree_clicks, UnitZeroOpensNothing) {
  // The node is put straight into the tree; no unit row with ID 0 is added to the database.
  main_.tree.AddNode("server", "0@dbID", "zero", "server");
  Click("0@dbID", Qt::LeftButton);
  EXPECT_EQ(main_.treeTag, "0@dbID");
  EXPECT_TRUE(main_.sections[0]);
  for (const std::string& c : main_.calls) EXPECT_EQ(c.find("ShowUnitHardware"), std::string::npos);
}

// A unit folder sorts on a left click; a group (its children are folders) does not.
TEST_F(unittree_clicks, FolderSortsGroupDoesNot) {
  // Added after A17 and B18, "a0" can come first only through a sort that ignores case: by
  // character code it would follow "B18".
  main_.tree.AddNode("workstation-{G}", "19@dbID", "a0", "workstation");
  main_.tree.AddNode("{G}", "zz-{G}", "Aardvark", "pda");  // a folder, last of the group
  Click("{G}", Qt::LeftButton);
  // Still the second child: a sort of the group would have moved "Aardvark" to the front.
  EXPECT_EQ(Item("{G}")->child(1)->text(0), "Aardvark");
  Click("workstation-{G}", Qt::LeftButton);
  EXPECT_EQ(Item("workstation-{G}")->child(0)->text(0), "a0");
  EXPECT_TRUE(main_.calls.empty());
}

// The menus of each kind, their tags and enabled items.
TEST_F(unittree_clicks, RightClickMenus) {
  Click("Root", Qt::RightButton);
  EXPECT_EQ(main_.menuTags[PopupMenu::kGroup], "Root");
  EXPECT_TRUE(main_.groupEnabled[trees::kNewGroup]);
  EXPECT_FALSE(main_.groupEnabled[trees::kDeleteGroup]);
  EXPECT_FALSE(main_.groupEnabled[trees::kPingGroup]);
  Click("{G}", Qt::RightButton);
  EXPECT_EQ(main_.menuTags[PopupMenu::kGroup], "{G}");
  EXPECT_FALSE(main_.groupEnabled[trees::kNewGroup]);
  EXPECT_TRUE(main_.groupEnabled[trees::kDeleteGroup]);
  EXPECT_TRUE(main_.groupEnabled[trees::kPingGroup]);
  Click("workstation-{G}", Qt::RightButton);
  Click("server", Qt::RightButton);
  // The root and the group share popup 1; the type folders share popup 2, inside a group or at the
  // top level.
  EXPECT_EQ(main_.calls, (std::vector<std::string>{"Popup 1", "Popup 1", "Popup 2", "Popup 2"}));
  main_.calls.clear();
  Click("17@dbID", Qt::MiddleButton);
  EXPECT_TRUE(main_.calls.empty());
  // The middle button opens no menu, yet the unit menu's tag is set to the clicked node.
  EXPECT_EQ(main_.menuTags[PopupMenu::kUnit], "17@dbID");
  Click("Root", Qt::LeftButton);
  EXPECT_TRUE(main_.calls.empty());
}

// With A selected, a right click on B acts on B.
TEST_F(unittree_clicks, RightClickActsOnTheNodeClicked) {
  main_.widget.setCurrentItem(Item("17@dbID"));
  Click("18@dbID", Qt::RightButton);
  EXPECT_EQ(main_.menuTags[PopupMenu::kUnit], "18@dbID");
  EXPECT_EQ(main_.calls, (std::vector<std::string>{"Popup 0"}));
}

// Selecting by ID brackets its work with pointer 11 and pointer 0, and its ShowUnitHardware line
// lacks the "again" that a click gives.
TEST_F(unittree_clicks, SelectUnitByDbID) {
  trees::SelectUnitByDbID(main_, 18);
  EXPECT_EQ(main_.calls,
            (std::vector<std::string>{"Pointer 11", "zvBNav_Click 0", "Attach frmHardware",
                                      "ShowUnitHardware 18 in", "Pointer 0"}));
  EXPECT_EQ(main_.widget.currentItem(), Item("18@dbID"));
  main_.calls.clear();
  trees::SelectUnitByDbID(main_, 555);  // no node: filled all the same, pointer back
  EXPECT_EQ(main_.calls.back(), "Pointer 0");
  // ID 555 has no node to select, so the current item stays on unit 18.
  EXPECT_EQ(main_.widget.currentItem(), Item("18@dbID"));
}

class fastseek : public treetest::TreeFixture {
 protected:
  void SetUp() override {
    TreeFixture::SetUp();
    AddUnit(1, "PRINT1", "Printer");
    AddUnit(2, "WS-01", "PC");
    AddUnit(3, "ws02", "PC");
    AddUnit(4, "o'neil", "PC");
    AddUnit(5, "ØST-PC", "PC");
    AddUnit(40000, "far", "PC");
    OpenDb();
    trees::LoadTreeView(main_, cache_);
    main_.calls.clear();
  }
  // The unit Enter in the box opens, 0 for none.
  long Seek(const std::string& text) {
    main_.calls.clear();
    box_.setText(QString::fromStdString(text));
    QTest::keyClick(&box_, Qt::Key_Return);
    for (const std::string& c : main_.calls) {
      // The prefix with its space is 17 characters long, and stol stops at the next space:
      // "ShowUnitHardware 3 in" gives 3.
      if (c.rfind("ShowUnitHardware ", 0) == 0) return std::stol(c.substr(17));
    }
    return 0;
  }
  QLineEdit box_;
  // Declared after box_, since members are built in order of declaration and this one takes box_.
  trees::FastSeekBox seekBox_{main_, box_};
};

TEST_F(fastseek, FindsByTheBeginningOfTheName) {
  box_.setFocus();
  // "ws" fits both WS-01 and ws02 and gives unit 2, while "ws0" fits only ws02. In "w?-01" the
  // question mark stands for the S, and in "*02" the star stands for "ws". "øst" must find
  // "ØST-PC", so case is ignored beyond ASCII too. A lone "[", an unknown name and an empty box
  // open nothing.
  const struct {
    const char* text;
    long id;
  } cases[] = {{"ws", 2},      {"ws0", 3}, {"o'neil", 4}, {"øst", 5}, {"w?-01", 2},
               {"far", 40000}, {"[", 0},   {"zz", 0},     {"", 0},    {"*02", 3}};
  for (const auto& c : cases) EXPECT_EQ(Seek(c.text), c.id) << c.text;
}

TEST_F(fastseek, HintComesBackOnAnEmptiedBox) {
  QWidget window;
  // A second field gives the focus somewhere to go, since the hint depends on the box gaining and
  // losing it.
  auto* other = new QLineEdit(&window);
  box_.setParent(&window);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(box_.text(), "Search for a unit");
  EXPECT_EQ(Seek("Search for a unit"), 0);  // the hint is no search
  box_.setFocus();
  QApplication::processEvents();
  EXPECT_EQ(box_.text(), "");
  QTest::keyClicks(&box_, "ws");
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(box_.text(), "ws");
  box_.setFocus();
  box_.clear();
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(box_.text(), "Search for a unit");
  EXPECT_EQ(manager::CueMarker(box_), -1);
  // The box is a fixture member, so it must leave the window before the window's destructor
  // deletes its children.
  box_.setParent(nullptr);
}

}  // namespace
