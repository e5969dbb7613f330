/*
 * Checks the menu calls that work on handles and the form controls that build such menus for a
 * window. Fixture assembles a tree by handle; FormFixture declares named controls and leaves the
 * building to Attach. Both are read back through the same calls, such as GetMenuItemInfo and
 * GetMenuState. Window-to-menu links and the live menu count are state outside the fixtures, so
 * the tests attach to different window numbers and compare counts with one taken at the start.
 */
#include <gtest/gtest.h>

#include "platform/menu/Menu.h"
#include "platform/menu/MenuControls.h"

namespace {

using namespace menu;

// Positions in file are 0 Open, 1 the separator, 2 Recent and 3 Exit; the tests address items by
// these numbers. recent hangs under file and file under bar, so destroying bar is enough, and
// destroying the others as well would hit handles that are already gone.
struct Fixture {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  HMENU recent = CreatePopupMenu();
  Fixture() {
    AppendMenu(recent, 0, 201, "&1 a.txt");
    AppendMenu(file, 0, 101, "&Open...\tCtrl+O");
    AppendMenu(file, kMfSeparator, 0, "");
    AppendMenu(file, kMfPopup, recent, "&Recent");
    AppendMenu(file, kMfChecked | kMfGrayed, 102, "&Exit");
    AppendMenu(bar, kMfPopup, file, "&File");
  }
  ~Fixture() { DestroyMenu(bar); }
};

TEST(menu_items, ItemsAreFoundByPositionAndByCommandInSubmenus) {
  Fixture f;
  EXPECT_EQ(GetMenuItemCount(f.file), 4);
  EXPECT_EQ(GetMenuItemCount(12345), -1);
  EXPECT_EQ(GetSubMenu(f.bar, 0), f.file);
  // Position 0 is a plain command, so there is no submenu to return.
  EXPECT_EQ(GetSubMenu(f.file, 0), 0);
  EXPECT_EQ(GetMenuItemID(f.file, 0), 101u);
  // An item that opens a submenu has no command number; all bits set says so.
  EXPECT_EQ(GetMenuItemID(f.file, 2), 0xFFFFFFFFu);
  // By command from the bar: the search walks down into the submenus.
  MenuItemInfo info;
  info.fMask = kMiimString | kMiimState | kMiimFType;
  // The third argument chooses how the second is read: false takes 201 as a command, true takes it
  // as a position.
  ASSERT_TRUE(GetMenuItemInfo(f.bar, 201, false, &info));
  EXPECT_EQ(info.text, "&1 a.txt");
  ASSERT_TRUE(GetMenuItemInfo(f.file, 3, true, &info));
  EXPECT_EQ(info.fState, kMfsChecked | kMfsGrayed);
  // Four items make 3 the last position, so 4 is just past the end.
  EXPECT_FALSE(GetMenuItemInfo(f.file, 4, true, &info));
  EXPECT_FALSE(GetMenuItemInfo(f.file, 999, false, &info));
  // States: a submenu says its item count in the high byte.
  EXPECT_EQ(GetMenuState(f.file, 102, kMfByCommand), kMfsChecked | kMfsGrayed);
  // file has four items, which gives 0x400 with the popup flag added.
  EXPECT_EQ(GetMenuState(f.bar, 0, kMfByPosition), (4u << 8) | kMfPopup);
  EXPECT_EQ(GetMenuState(f.file, 1, kMfByPosition), kMftSeparator);
  EXPECT_EQ(GetMenuState(f.file, 9, kMfByPosition), 0xFFFFFFFFu);
}

TEST(menu_items, OwnerDrawnItemsKeepTheirTextFromTheOldMask) {
  Fixture f;
  MenuItemInfo owner;
  // The mask has no text bit, so the item keeps its string while its type and data change.
  owner.fMask = kMiimFType | kMiimData;
  owner.fType = kMftOwnerDraw;
  owner.dwItemData = 7;
  ASSERT_TRUE(SetMenuItemInfo(f.file, 0, true, owner));
  MenuItemInfo read;
  read.fMask = kMiimType | kMiimData | kMiimId;
  // A marker: it survives only if the call leaves the text field alone.
  read.text = "unchanged";
  ASSERT_TRUE(GetMenuItemInfo(f.file, 0, true, &read));
  EXPECT_EQ(read.fType, kMftOwnerDraw);
  EXPECT_EQ(read.dwItemData, 7);
  EXPECT_EQ(read.wID, 101u);
  EXPECT_EQ(read.text, "unchanged");  // an owner-drawn item gives no text with the old mask
  // The newer string bit reads the stored text whatever the item's type.
  read.fMask = kMiimString;
  GetMenuItemInfo(f.file, 0, true, &read);
  EXPECT_EQ(read.text, "&Open...\tCtrl+O");
  // Back by command, with the old mask carrying the text.
  MenuItemInfo back;
  // The mask names the data but back leaves it at its default, so the 7 stored earlier is
  // overwritten and reads as 0 below.
  back.fMask = kMiimType | kMiimData;
  back.fType = kMftString;
  back.text = "&Open";
  ASSERT_TRUE(SetMenuItemInfo(f.bar, 101, false, back));
  read.fMask = kMiimString | kMiimData;
  GetMenuItemInfo(f.file, 0, true, &read);
  EXPECT_EQ(read.text, "&Open");
  EXPECT_EQ(read.dwItemData, 0);
}

TEST(menu_items, RectsBarsAndDestruction) {
  // Other menus may be alive already, so only the difference counts: the fixture adds bar, file
  // and recent.
  const std::size_t before = LiveMenuCount();
  {
    Fixture f;
    EXPECT_EQ(LiveMenuCount(), before + 3);
    winmsg::Rect r;
    // An item has no rectangle until one is set for it, and clearing them brings that state back.
    EXPECT_FALSE(GetMenuItemRect(0, f.bar, 0, &r));
    SetMenuItemRect(f.bar, 0, {10, 20, 40, 39});
    ASSERT_TRUE(GetMenuItemRect(0, f.bar, 0, &r));
    EXPECT_EQ(r, (winmsg::Rect{10, 20, 40, 39}));
    ClearMenuItemRects(f.bar);
    EXPECT_FALSE(GetMenuItemRect(0, f.bar, 0, &r));
    int redraws = 0;
    // The painter runs once for SetMenu and once for DrawMenuBar, which makes the 2 below. It
    // captures redraws by reference, so it is removed before that variable's scope ends.
    SetMenuBarPainter(77, [&] { ++redraws; });
    EXPECT_TRUE(SetMenu(77, f.bar));
    EXPECT_EQ(GetMenu(77), f.bar);
    EXPECT_TRUE(DrawMenuBar(77));
    EXPECT_EQ(redraws, 2);
    SetMenuBarPainter(77, nullptr);
    EXPECT_TRUE(RemoveMenu(f.file, 1, kMfByPosition));
    EXPECT_EQ(GetMenuItemCount(f.file), 3);
  }
  EXPECT_EQ(LiveMenuCount(), before);  // the bar took its submenus with it
  EXPECT_EQ(GetMenu(77), 0);
}

}  // namespace

namespace {

// A form's File menu: Open, a separator, an array of two recent files under a submenu, a
// hidden item and Exit; Edit on the bar.
struct FormFixture {
  // menus has to be declared first: members are initialised in declaration order, and each
  // reference below comes from its Add. For the same reason a parent stands before its children.
  menu::FormMenus menus;
  menu::MenuControl& file = menus.Add("mnuFile", "&File");
  menu::MenuControl& open = menus.Add("mnuOpen", "&Open...\tCtrl+O", &file);
  menu::MenuControl& sep = menus.Add("mnuSep", "-", &file);
  menu::MenuControl& recent = menus.Add("mnuRecent", "&Recent", &file);
  // Both recent files share one name, and the last argument is the index that tells them apart.
  menu::MenuControl& r0 = menus.Add("mnuMru", "&1 a.txt", &recent, 0);
  menu::MenuControl& r1 = menus.Add("mnuMru", "&2 b.txt", &recent, 1);
  menu::MenuControl& hidden = menus.Add("mnuHidden", "Hidden", &file);
  menu::MenuControl& exit = menus.Add("mnuExit", "E&xit", &file);
  menu::MenuControl& edit = menus.Add("mnuEdit", "&Edit");
  FormFixture() { hidden.SetVisible(false); }
};

}  // namespace

TEST(menu_items, FormMenuControlsBuildTheBarAndFollowTheirChanges) {
  FormFixture f;
  // An array member's key is its name, a colon and its index; a control without an index has the
  // bare name.
  EXPECT_EQ(f.r1.MenuKey(), "mnuMru:1");
  EXPECT_EQ(f.open.MenuKey(), "mnuOpen");
  EXPECT_EQ(f.menus.Find("mnuMru", 1), &f.r1);
  // Without an index, Find does not settle for a member of the array.
  EXPECT_EQ(f.menus.Find("mnuMru"), nullptr);
  const HWND hwnd = 0x7A01;
  f.menus.Attach(hwnd);
  EXPECT_EQ(FormMenusOf(hwnd), &f.menus);
  const HMENU bar = GetMenu(hwnd);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  const HMENU file = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(file), 4);  // the hidden one is left out
  MenuItemInfo info;
  info.fMask = kMiimString | kMiimFType | kMiimId | kMiimState;
  ASSERT_TRUE(GetMenuItemInfo(file, 0, true, &info));
  EXPECT_EQ(info.text, "&Open...\tCtrl+O");
  EXPECT_EQ(info.wID, f.open.CommandId());
  // The caption "-" is what turns a control into a separator.
  ASSERT_TRUE(GetMenuItemInfo(file, 1, true, &info));
  EXPECT_EQ(info.fType & kMftSeparator, kMftSeparator);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(file, 2)), 2);
  ASSERT_TRUE(GetMenuItemInfo(file, 3, true, &info));
  EXPECT_EQ(info.text, "E&xit");
  // Edit has no children, so it becomes a plain item on the bar.
  EXPECT_EQ(GetSubMenu(bar, 1), 0);
  // Checked and Enabled change the built item; Visible builds the bar again.
  f.exit.SetChecked(true);
  f.exit.SetEnabled(false);
  EXPECT_EQ(GetMenuState(bar, f.exit.CommandId(), kMfByCommand) & (kMfChecked | kMfGrayed),
            kMfChecked | kMfGrayed);
  com::Value v;
  // Let and Get return something that tests false on success, hence ASSERT_FALSE.
  ASSERT_FALSE(f.hidden.Let("Visible", true));
  // The handle is fetched anew because the rebuild replaced the bar; with the hidden item shown,
  // File has five entries.
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(GetMenu(hwnd), 0)), 5);
  EXPECT_FALSE(IsMenu(bar));  // the old one went
  ASSERT_FALSE(f.exit.Get("Checked", &v));
  EXPECT_TRUE(v.ToBool());
  // Commands reach the control's Click.
  int clicks = 0;
  f.r0.Click = [&] { ++clicks; };
  EXPECT_TRUE(f.menus.Command(f.r0.CommandId()));
  // 999 belongs to no control, so nothing is called and clicks stays at 1.
  EXPECT_FALSE(f.menus.Command(999));
  EXPECT_EQ(clicks, 1);
}

TEST(menu_items, BackgroundBrushToSubmenusOnlyWhenAskedAndKeptAcrossARebuild) {
  Fixture m;
  MenuInfo info;
  info.fMask = kMimBackground;
  info.hbrBack = 0x5151;
  ASSERT_TRUE(SetMenuInfo(m.bar, info));
  MenuInfo read;
  read.fMask = kMimBackground;
  ASSERT_TRUE(GetMenuInfo(m.bar, &read));
  EXPECT_EQ(read.hbrBack, 0x5151);
  // Cleared so that the value read from the bar cannot pass for the submenu's own.
  read.hbrBack = 0;
  ASSERT_TRUE(GetMenuInfo(m.file, &read));
  EXPECT_EQ(read.hbrBack, 0);
  // With this flag the brush reaches recent, two levels below the bar.
  info.fMask = kMimBackground | kMimApplyToSubmenus;
  info.hbrBack = 0x5252;
  ASSERT_TRUE(SetMenuInfo(m.bar, info));
  ASSERT_TRUE(GetMenuInfo(m.recent, &read));
  EXPECT_EQ(read.hbrBack, 0x5252);
  info.cbSize = 24;  // a record of another size is refused
  EXPECT_FALSE(SetMenuInfo(m.bar, info));
  EXPECT_FALSE(SetMenuInfo(0x7, MenuInfo{}));
  // A form's bar built again keeps its background.
  FormFixture f;
  const HWND hwnd = 0x7A02;
  f.menus.Attach(hwnd);
  // Undoes the 24 set above, since the same record is used again.
  info.cbSize = 28;
  info.fMask = kMimBackground;
  info.hbrBack = 0x5353;
  ASSERT_TRUE(SetMenuInfo(GetMenu(hwnd), info));
  const HMENU before = GetMenu(hwnd);
  ASSERT_FALSE(f.hidden.Let("Visible", true));
  ASSERT_NE(GetMenu(hwnd), before);
  read.hbrBack = 0;
  ASSERT_TRUE(GetMenuInfo(GetMenu(hwnd), &read));
  EXPECT_EQ(read.hbrBack, 0x5353);
}
