/*
 * Checks the menu control from outside: its dispatch table, its icon list, saving to and loading
 * from a property bag, change notices and font metrics. Each form-based test builds a MenuForm,
 * whose control adds a notice to a list for each property change it reports, and calls Init or a
 * load to tie the control to the form's window. Calls that can fail return an error that tests as
 * true, so EXPECT_FALSE on such a call means it succeeded. Icons are stored under a key made from
 * the menu control's name and index, and this key is what a save and a load must preserve.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "hookmenu/zvMenuControl.h"
#include "platform/ctlhost/PropertyBag.h"
#include "tests/hookmenu/FakeWindow.h"

namespace {

using namespace winmsg;
using ctlhost::PropertyBag;
using ctlhost::StdPicture;
using zv::zvMenuControl;

// A form whose menu controls hold File (Open, an array of recent files) and Edit.
struct MenuForm {
  // Member order matters: the window must exist before the constructor attaches the menus to it,
  // and menus must be built before the references that point into it.
  HWND hwnd = zvtest::MakeFakeWindow("ZvMenuForm");
  menu::FormMenus menus;
  menu::MenuControl& file = menus.Add("mnuFile", "&File");
  // The pointer makes this a child of File, so file has to be initialized first. The text after
  // the tab is the shortcut, which icon lookup ignores.
  menu::MenuControl& open = menus.Add("mnuOpen", "&Open\tCtrl+O", &file);
  menu::MenuControl& mru1 = menus.Add("mnuMru", "&1 a.txt", &file, 1);
  menu::MenuControl& mru2 = menus.Add("mnuMru", "&2 b.txt", &file, 2);
  menu::MenuControl& edit = menus.Add("mnuEdit", "&Edit");
  std::shared_ptr<zvMenuControl> control = zvMenuControl::Create();
  std::vector<std::string> notices;
  MenuForm() {
    menus.Attach(hwnd);
    control->propertyChanged = [this](const std::string& n) { notices.push_back(n); };
  }
  // The destructor's body runs before the members go, so the window is destroyed while the menus
  // and the control attached to it still exist.
  ~MenuForm() { DestroyWindow(hwnd); }
};

// Gives a 16 by 16 picture in one colour. The icon's clear pixel at (0, 0) lets a test see whether
// transparency survives, while (5, 5) still shows the colour.
ctlhost::Picture Square(QRgb colour, StdPicture::Type type) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(colour);
  if (type == StdPicture::kIcon) image.setPixel(0, 0, 0);  // one clear pixel
  return StdPicture::FromImage(image, type);
}

TEST(menu_persist, EveryDispatchIdentifierResolves) {
  auto control = zvMenuControl::Create();
  const com::DispatchTable& t = control->Table();
  const std::vector<std::pair<const char*, long>> ids = {
      {"AutoColumn", 0x6803001D},
      {"BitmapSize", 0x6803001C},
      {"DisplayShadow", 0x6803001A},
      {"DrawStyle", 0x68030019},
      {"Font", 0x68030018},
      {"Init", 0x6003001F},
      {"MenuDrawStyle", 0x68030014},
      {"RightToLeft", 0x68030011},
      {"SelectDisabled", 0x68030010},
      {"SetBitmap", 0x6003003D},
      {"SetBitmapByCaption", 0x6003003E},
      {"SetCustomAttributes", 0x6003003F},
      {"UserCheckBackColour", 0x6803000F},
      {"UserCheckBorderColour", 0x6803000E},
      {"UserGradientOne", 0x6803000D},
      {"UserGradientTwo", 0x6803000C},
      {"UserMenuBorderColour", 0x6803000B},
      {"UserSelectedItemForeColour", 0x6803000A},
      {"UserSelectedMenuBackColour", 0x68030009},
      {"UserSelectedMenuBorderColour", 0x68030008},
      {"UserSideBarColour", 0x68030007},
      {"UserTopMenuBackColour", 0x68030006},
      {"UserTopMenuHotBorderColour", 0x68030005},
      {"UserTopMenuHotColour", 0x68030004},
      {"UserTopMenuSelectedColour", 0x68030003},
      {"UserUseGradient", 0x68030002},
      {"UserUseTopMenuGradient", 0x68030001},
      {"UseSystemFont", 0x68030000},
      {"Highlight", 1},
      {"CustomDrawItemFont", 2},
      {"CustomDrawItemHoverFont", 3},
  };
  // Looks up each name separately, and the trace names the entry that failed, since the
  // identifiers alone are hard to tell apart.
  for (const auto& [name, id] : ids) {
    SCOPED_TRACE(name);
    EXPECT_EQ(t.IdOfName(name), id);
  }
  for (long id : {0x6003001FL, 0x6003003DL, 0x6003003EL, 0x6003003FL})
    EXPECT_NE(t.Find(id, com::DispKind::kMethod), nullptr);
  EXPECT_NE(t.Find(0x68030018, com::DispKind::kSet), nullptr);
  // A colour given as the text "255" is stored as the number.
  ASSERT_FALSE(control->Let("UserCheckBackColour", "255"));
  com::Value v;
  ASSERT_FALSE(control->Get("UserCheckBackColour", &v));
  EXPECT_EQ(v.type(), com::Value::Type::kLong);
  EXPECT_EQ(v.ToLong(), 255);
  // Text that is no number is refused with an error, where "255" above was converted.
  EXPECT_TRUE(control->Let("UserCheckBackColour", "red"));
}

// An array element's key is "#", its name, a colon and its index, as in "#mnuMru:2"; a control
// without an index has only "#" and the name, as in "#mnuOpen". Entries stay in the order they
// were set, so mru2 comes first here although Open stands above it in the menu.
TEST(menu_persist, IconsAreKeyedByMenuKeyAndFoundByCaption) {
  MenuForm f;
  f.control->Init(f.hwnd);
  f.control->SetBitmap(f.mru2, Square(0xFFFF0000, StdPicture::kBitmap));
  f.control->SetBitmap(f.open, Square(0xFF00FF00, StdPicture::kIcon), 0xC0C0C0);
  ASSERT_EQ(f.control->GetBitmapCollection().size(), 2u);
  EXPECT_EQ(f.control->GetBitmapCollection()[0].key, "#mnuMru:2");
  EXPECT_EQ(f.control->GetBitmapCollection()[1].mask, 0xC0C0C0);
  // By the item's text before the tab, case counting.
  ASSERT_NE(f.control->pvFindIcon("&Open\tCtrl+Shift+O"), nullptr);
  EXPECT_EQ(f.control->pvFindIcon("&Open")->key, "#mnuOpen");
  EXPECT_EQ(f.control->pvFindIcon("&open"), nullptr);
  EXPECT_EQ(f.control->pvFindIcon("&1 a.txt"), nullptr);  // a control without icon
  // No picture: the key's icon goes and nothing comes; keys without regard to case.
  f.control->SetBitmapByCaption("MNUOPEN", nullptr);
  EXPECT_EQ(f.control->pvFindIcon("&Open"), nullptr);
  EXPECT_EQ(f.control->GetBitmapCollection().size(), 1u);
  EXPECT_EQ(f.control->GetMenuControls().size(), 5u);
  // Late-bound: a menu control object and a picture object.
  zv::PictureObject pic(Square(0xFF0000FF, StdPicture::kBitmap));
  // The arguments carry plain pointers to f.mru1 and pic, so both objects must outlive the Invoke.
  // The mask is left out, which is why the new entry ends up with kDefaultMask.
  com::DispArgs args{com::Value(static_cast<com::Dispatch*>(&f.mru1)),
                     com::Value(static_cast<com::Dispatch*>(&pic))};
  EXPECT_FALSE(f.control->Invoke("SetBitmap", com::DispKind::kMethod, args));
  EXPECT_EQ(f.control->GetBitmapCollection().back().key, "#mnuMru:1");
  EXPECT_EQ(f.control->GetBitmapCollection().back().mask, zvMenuControl::kDefaultMask);
}

TEST(menu_persist, TwoIconsWriteTheirKeysAndComeBackAsTheyWere) {
  MenuForm f;
  f.control->InitProperties(f.hwnd);
  PropertyBag defaults;
  EXPECT_FALSE(f.control->WriteProperties(defaults));
  // With every property at its default and no icons, the count is still written and nothing else
  // is.
  EXPECT_EQ(defaults.Keys(), std::vector<std::string>{"BmpCount"});
  // The key "1" is stored as "#1", which matches the entry's own position, so no "Key:1" is
  // written and loading rebuilds it from the number. The second icon's "#mnuMru:2" does not match
  // position 2 and needs "Key:2".
  f.control->SetBitmapByCaption("1", Square(0xFF00FF00, StdPicture::kIcon));
  // A mask of 0 is the value assumed when none is stored, so "Mask:2" is missing from the bag and
  // loads as 0. The first icon's kDefaultMask differs from that and is written.
  f.control->SetBitmap(f.mru2, Square(0xFFFF0000, StdPicture::kBitmap), 0);
  f.control->SetDrawStyle(zvMenuControl::MS_Custom);
  f.control->SetUserProperty("UserSideBarColour", com::Value(0x123456));
  PropertyBag bag;
  EXPECT_FALSE(f.control->WriteProperties(bag));
  EXPECT_EQ(bag.ReadProperty("BmpCount").ToLong(), 2);
  for (const char* key : {"Bmp:1", "Mask:1", "Bmp:2", "Key:2", "DrawStyle", "UserSideBarColour"})
    EXPECT_TRUE(bag.Has(key)) << key;
  for (const char* key : {"Key:1", "Mask:2", "BitmapSize", "Font", "RightToLeft"})
    EXPECT_FALSE(bag.Has(key)) << key;
  // The icon travels as a bag of its own with its colours "c" and mask "m"; a bitmap as itself.
  EXPECT_EQ(bag.ReadPicture("Bmp:1"), nullptr);
  // The nested bag is stored as JSON text, so ReadPicture finds no picture under "Bmp:1" and the
  // text has to be parsed first.
  PropertyBag nested;
  ASSERT_TRUE(nested.FromJson(bag.ReadProperty("Bmp:1").ToString()));
  EXPECT_NE(nested.ReadPicture("c"), nullptr);
  EXPECT_NE(nested.ReadPicture("m"), nullptr);
  EXPECT_NE(bag.ReadPicture("Bmp:2"), nullptr);
  // Through the text form, as a form file keeps it.
  PropertyBag stored;
  ASSERT_TRUE(stored.FromJson(bag.ToJson()));
  // A second form with a fresh control does the loading, so what is checked below can only come
  // from the bag.
  MenuForm g;
  ASSERT_FALSE(g.control->ReadProperties(stored, g.hwnd));
  const auto icons = g.control->GetBitmapCollection();
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].key, "#1");
  EXPECT_EQ(icons[0].mask, zvMenuControl::kDefaultMask);
  ASSERT_NE(icons[0].picture, nullptr);
  EXPECT_EQ(icons[0].picture->type(), StdPicture::kIcon);
  EXPECT_EQ(qAlpha(icons[0].picture->Image().pixel(0, 0)), 0);
  EXPECT_EQ(QColor(icons[0].picture->Image().pixel(5, 5)), QColor(0, 255, 0));
  EXPECT_EQ(icons[1].key, "#mnuMru:2");
  EXPECT_EQ(icons[1].mask, 0);
  ASSERT_NE(icons[1].picture, nullptr);
  EXPECT_EQ(icons[1].picture->type(), StdPicture::kBitmap);
  EXPECT_EQ(QColor(icons[1].picture->Image().pixel(5, 5)), QColor(255, 0, 0));
  EXPECT_EQ(g.control->DrawStyle(), zvMenuControl::MS_Custom);
  EXPECT_EQ(g.control->User().sideBar, 0x123456u);
  EXPECT_EQ(g.control->FormWindow(), g.hwnd);  // loading ends with Init
  // A User colour that is no number fails the load.
  PropertyBag bad;
  bad.WriteProperty("UserGradientOne", com::Value("blue"));
  EXPECT_TRUE(g.control->ReadProperties(bad, g.hwnd));
}

TEST(menu_persist, SettersNoticeAndOnlyDrawStyleAndCustomAttributesRedraw) {
  MenuForm f;
  f.control->Init(f.hwnd);
  int redraws = 0;
  // The painter counts redraws of the menu bar. It captures a local variable by reference, so it
  // is removed at the end, before that variable goes and the form destroys its window.
  menu::SetMenuBarPainter(f.hwnd, [&] { ++redraws; });
  f.control->SetAutoColumn(3);
  f.control->SetDisplayShadow(false);
  f.control->SetUserProperty("UserMenuBorderColour", com::Value(5));
  EXPECT_EQ(redraws, 0);
  f.control->SetDrawStyle(zvMenuControl::MS_Custom);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(f.notices, (std::vector<std::string>{"", "DisplayShadow", "UserMenuBorderColour",
                                                 "DrawStyle"}));
  // AutoColumn, BitmapSize, UseSystemFont, Font and SelectDisabled tell of some property.
  f.notices.clear();
  f.control->SetBitmapSize(20);
  f.control->SetUseSystemFont(false);
  f.control->SetFont(ctlhost::StdFont("Arial", 9));
  f.control->SetSelectDisabled(false);
  f.control->SetMenuDrawStyle(zvMenuControl::DS_XP);
  f.control->SetRightToLeft(true);
  EXPECT_EQ(f.notices, (std::vector<std::string>{"", "", "", "", "MenuDrawStyle",
                                                 "RightToLeft"}));
  f.notices.clear();
  com::DispArgs args;
  // Thirteen numbers from 1 to 13 and then two flags: each argument has its own value, so two
  // colours stored in each other's place would show up below.
  for (int i = 1; i <= 13; ++i) args.emplace_back(i);
  args.emplace_back(true);
  args.emplace_back(false);
  // Starts as a non-empty value, so finding it empty afterwards proves that the call cleared it.
  com::Value result(1);
  EXPECT_FALSE(f.control->Invoke(0x6003003F, com::DispKind::kMethod, args, &result));
  EXPECT_TRUE(result.IsEmpty());
  // One redraw for the whole call, after the one from SetDrawStyle, and no notice for any of the
  // fifteen values.
  EXPECT_EQ(redraws, 2);
  EXPECT_TRUE(f.notices.empty());
  const auto& u = f.control->User();
  // Listed in the order of the call's arguments, so entry i must hold i + 1; for example sideBar,
  // the seventh, holds 7.
  const std::vector<std::uint32_t> got = {
      u.topMenuBack, u.topMenuSelected,  u.selectedMenuBack, u.topMenuHot,  u.selectedMenuBorder,
      u.menuBorder,  u.sideBar,          u.checkBack,        u.checkBorder, u.gradientOne,
      u.gradientTwo, u.topMenuHotBorder, u.selectedItemFore};
  for (std::uint32_t i = 0; i < 13; ++i) EXPECT_EQ(got[i], i + 1);
  EXPECT_TRUE(u.useGradient);
  EXPECT_FALSE(u.useTopMenuGradient);
  menu::SetMenuBarPainter(f.hwnd, nullptr);
}

// The font object the control hands out is its own: a change through it rebuilds the metrics.
TEST(menu_persist, TheFontObjectIsWatched) {
  MenuForm f;
  // Replaces real text measuring, so the height depends on the font size alone and not on
  // installed fonts. The measured height is size + 5 and the control adds 7: the first font, of
  // size 8, gives 20.
  f.control->SetTextMeasure([](const ctlhost::StdFont& font, const std::string&) {
    return gdi::Rect{0, 0, 10, static_cast<int>(font.Size()) + 5};
  });
  f.control->SetUseSystemFont(false);
  f.control->Init(f.hwnd);
  EXPECT_EQ(f.control->CurrentMetrics().textHeight, 8 + 5 + 7);
  com::Value font;
  ASSERT_FALSE(f.control->Get("Font", &font));
  ASSERT_TRUE(font.IsObject());
  // Changes the size through the object that was handed out, without calling SetFont. The metrics
  // must follow at once, to 12 + 5 + 7 = 24.
  ASSERT_FALSE(font.ToObject()->Let("Size", 12));
  EXPECT_EQ(f.control->CurrentMetrics().textHeight, 12 + 5 + 7);
  com::Value again;
  EXPECT_FALSE(f.control->Get("Font", &again));
  // Get returns the same object again, not a new one for each call, so a caller who kept the first
  // still holds the control's font.
  EXPECT_EQ(again.ToObject(), font.ToObject());
  ctlhost::StdFont other("Arial", 20, true);
  f.control->SetFont(other);
  EXPECT_EQ(f.control->Font().Name(), "Arial");
  EXPECT_TRUE(f.control->Font().Bold());
  EXPECT_EQ(f.control->CurrentMetrics().textHeight, 20 + 5 + 7);
  EXPECT_EQ(f.control->ControlSize(), 34);
}

}  // namespace
