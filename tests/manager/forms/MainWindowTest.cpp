#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <string>
#include <tuple>

#include "common/db/DbState.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/ui/ImageList.h"
#include "common/ui/Prompt.h"
#include "hookmenu/zvMenuControl.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/MDIForm1.h"
#include "manager/forms/MainSoftwareWindows.h"
#include "manager/forms/frmHardware.h"
#include "manager/forms/frmLicense.h"
#include "manager/forms/frmSoftTotal.h"
#include "manager/forms/frmSoftTotalInst.h"
#include "manager/forms/frmSplash.h"
#include "manager/main/MainWindowRules.h"
#include "manager/main/StartupChecks.h"
#include "manager/shell/m_CueText.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuControls.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/NullBrowsers.h"
#include "tests/support/TestSupport.h"
#include "uicontrols/zvButton.h"
#include "uicontrols/zvFormHolder.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

constexpr const char* kKey = "Software\\Zenvolta\\manager";

class mdiform_load : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::CloseRegistry();
    // Not a first run, no check due: the load ends without a question.
    Set(kKey, "ProgFile", "X");
    Set("Software\\Zenvolta\\Updalink", "1", manager::FormatYmd(manager::Today()));
  }
  void TearDown() override {
    reg::CloseRegistry();
    strings::SetLanguageOverride(std::nullopt);
  }
  void Set(const char* key, const char* name, const std::string& value) {
    EXPECT_EQ(registry::CreateRegKey(key, reg::kHkeyCurrentUser), 0);
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, key, name, value, reg::kRegSz), 0);
  }
  manager::MDIForm1* Make(manager::frmSplash* splash = nullptr, std::string uiFont = "") {
    manager::MDIForm1::Options o;
    o.programPath = dir_ / "manager";
    o.uiFontName = std::move(uiFont);
    o.prompt = &prompt_;
    o.splash = splash;
    o.exit = [this] { ++exits_; };
    return new manager::MDIForm1(forms_, o);
  }
  std::string Text(manager::MDIForm1& f, const char* key) {
    QAction* a = f.Menu(key);
    return a ? a->text().toStdString() : "<missing " + std::string(key) + ">";
  }

  TempDir dir_;
  ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", (dir_ / "reg").c_str()};
  ScopedEnv services_{"ZENVOLTA_SERVICES_DIR", (dir_ / "services").c_str()};
  ctlhost::FormRegistry forms_;
  ui::ScriptedPrompt prompt_;
  int exits_ = 0;
};

TEST_F(mdiform_load, StepsInOrderAndTheSplashClosesAfterwards) {
  auto* splash = new manager::frmSplash(forms_, dir_.path());
  forms_.Adopt(splash);
  QPointer<manager::frmSplash> alive(splash);
  splash->Show();
  manager::MDIForm1* f = Make(splash);
  f->Show();
  // Timed from before the load, which starts the splash's timer: the work after that start
  // would otherwise count against the wait.
  QElapsedTimer t;
  t.start();
  f->Load();
  EXPECT_EQ(f->LoadSteps(), (std::vector<std::string>{
                                "menu font", "state icons", "localise", "drawn menus", "colours",
                                "navigation tree", "display options", "last database", "home page",
                                "splash timer", "start-up checks"}));
  while (alive && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(alive);
  EXPECT_GE(t.elapsed(), 1900);
  EXPECT_TRUE(prompt_.asked().empty());
  EXPECT_EQ(f->HostedFormName(), "frmHomePage");
  EXPECT_EQ(Text(*f, "mnu(0)"), strings::LoadResString("manager", 1400));
  f->EndApplication();
}

TEST_F(mdiform_load, ImageListsAndStateIcons) {
  manager::MDIForm1* f = Make();
  f->Load();
  ui::ImageList* zv16 = forms::ImageListOf(*f, "ilsZV16");
  ASSERT_TRUE(zv16);
  ASSERT_EQ(zv16->Keys().size(), 110u);
  EXPECT_EQ(std::vector<std::string>(zv16->Keys().begin(), zv16->Keys().begin() + 66),
            manager::Zv16Keys());
  EXPECT_EQ(zv16->Keys()[66], "server-ok");
  EXPECT_EQ(zv16->Keys()[109], "unknown-inactive");
  // server-ok: the server picture with the ok mark over it; the grey clear.
  const QImage server = zv16->Image("server"), ok = zv16->Image("ok"),
               both = zv16->Image("server-ok");
  EXPECT_EQ(qAlpha(server.pixel(0, 0)), 0);
  int fromMark = 0, fromType = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (qAlpha(ok.pixel(x, y)) != 0)
        fromMark += both.pixel(x, y) == ok.pixel(x, y);
      else if (qAlpha(server.pixel(x, y)) != 0)
        fromType += both.pixel(x, y) == server.pixel(x, y);
    }
  EXPECT_GT(fromMark, 5);
  EXPECT_GT(fromType, 50);
  ui::ImageList* toolbar = forms::ImageListOf(*f, "imlToolbarIcons");
  ASSERT_TRUE(toolbar);
  EXPECT_EQ(toolbar->Keys(), manager::ToolbarIconKeys());
  EXPECT_EQ(qAlpha(toolbar->Image("open").pixel(0, 0)), 0);  // pure green is the mask there
  ui::ImageList* status = forms::ImageListOf(*f, "ilsStatus");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->Keys(), (std::vector<std::string>{"Info", "Warning", "Error"}));
  f->EndApplication();
}

TEST_F(mdiform_load, OptionsTable) {
  struct Case {
    const char* value;  // nullptr: no values at all
    bool cache, others;
  } cases[] = {{nullptr, false, true}, {"0", false, false}, {"1", true, true}, {"no", false, true}};
  for (const Case& c : cases) {
    for (const char* name :
         {"SoftwareCache", "ShowValidItems", "ShowSplitItems", "RefreshSystemState"})
      if (c.value)
        Set(kKey, name, c.value);
      else
        (void)registry::DeleteRegValue(reg::kHkeyCurrentUser, kKey,
                                       name);  // absent already is as good
    manager::MDIForm1* f = Make();
    f->Load();
    EXPECT_EQ(f->OptionChecked(commands::OptionItem::kSoftwareCache), c.cache);
    EXPECT_EQ(f->OptionChecked(commands::OptionItem::kShowValidItems), c.others);
    EXPECT_EQ(f->OptionChecked(commands::OptionItem::kSplitUnits), c.others);
    EXPECT_EQ(f->OptionChecked(commands::OptionItem::kRefreshSystemState), c.others);
    f->EndApplication();
    f->Unload();
  }
}

TEST_F(mdiform_load, HomePageTurnsDeleteFindPrintOff) {
  manager::MDIForm1* f = Make();
  f->Load();
  EXPECT_FALSE(f->Menu("mnuEdit(0)")->isEnabled());
  EXPECT_FALSE(f->Menu("mnuEdit(2)")->isEnabled());
  EXPECT_FALSE(f->Menu("mnuFile(4)")->isEnabled());
  EXPECT_TRUE(f->SectionChecked(0));
  EXPECT_EQ(Text(*f, "mnu(0)"), strings::LoadResString("manager", 1400));
  EXPECT_EQ(f->Button("zvBNav(0)")->Caption(), strings::LoadResString("manager", 410));
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(f->SectionChecked(i)) << i;
  auto* seek = forms::ControlAs<QLineEdit>(*f, "txtFastSeek");
  ASSERT_TRUE(seek);
  EXPECT_EQ(seek->text().toStdString(), strings::LoadResString("manager", 1430));
  EXPECT_EQ(manager::CueColor(*seek), manager::kCueHintColor);
  f->EndApplication();
}

// Delete, Find and Print follow the view that holder 1 takes in, in the menus and on the
// toolbar together; the home page also clears the Find button's check.
TEST_F(mdiform_load, ToolbarAndMenuItemsFollowTheHostedView) {
  manager::MDIForm1* f = Make();
  f->Show();
  f->Load();
  const auto states = [f] {
    std::string out;
    for (const auto& [menu, button] :
         {std::pair{"mnuEdit(0)", "zvBmnu(1)"}, {"mnuEdit(2)", "zvBmnu(2)"},
          {"mnuFile(4)", "zvBmnu(3)"}}) {
      const bool m = f->Menu(menu)->isEnabled(), b = f->Button(button)->Enabled();
      out += m == b ? (m ? "1" : "0") : "?";
    }
    return out + (f->ToolbarChecked(2) ? "x" : "-");
  };
  EXPECT_EQ(states(), "000-");
  f->SetToolbarChecked(2, true);
  const struct {
    const char* view;
    const char* items;
  } cases[] = {{"frmHardware", "111x"},     {"frmListUnits", "010x"}, {"frmSoftTotal", "011x"},
               {"frmSoftTotalInst", "011x"}, {"frmHardware", "111x"}, {"frmHomePage", "000-"}};
  for (const auto& c : cases) {
    ASSERT_FALSE(manager::HostView(*f, 1, c.view)) << c.view;
    EXPECT_EQ(f->HostedFormName(), c.view);
    EXPECT_EQ(states(), c.items) << c.view;
  }
  // The side panel leaves them.
  ASSERT_FALSE(manager::HostView(*f, 2, "frmFind"));
  EXPECT_EQ(states(), "000-");
  f->EndApplication();
}

// The section buttons show their own pointer; while a switch runs the clicked button and the
// window show the hourglass, and afterwards the button's own pointer is back.
TEST_F(mdiform_load, SectionButtonsShowTheHourglassWhileTheySwitch) {
  manager::MDIForm1* f = nullptr;
  std::vector<std::pair<int, Qt::CursorShape>> during;
  forms_.Register("frmTools", [&f, &during] {
    during.emplace_back(f->Button("zvBNav(3)")->MousePointer(), f->cursor().shape());
    return new ctlhost::Form("frmTools");
  });
  f = Make();
  f->Show();
  f->Load();
  for (int i = 0; i < 5; ++i) {
    zv::zvButton* b = f->Button("zvBNav(" + std::to_string(i) + ")");
    ASSERT_TRUE(b) << i;
    EXPECT_EQ(b->MousePointer(), 99) << i;
    EXPECT_NE(b->cursor().shape(), Qt::ArrowCursor) << i;
  }
  f->zvBNav_Click(3);
  ASSERT_EQ(f->HostedFormName(), "frmTools");
  EXPECT_EQ(during, (std::vector<std::pair<int, Qt::CursorShape>>{{11, Qt::WaitCursor}}));
  EXPECT_EQ(f->Button("zvBNav(3)")->MousePointer(), 99);
  EXPECT_EQ(f->Button("zvBNav(3)")->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_NE(f->cursor().shape(), Qt::WaitCursor);
  f->EndApplication();
}

// A splitter dragged to a new width: the panes beside it make room and the view takes what the
// panes leave, beside the side panel too; nothing runs past the window's edge.
TEST_F(mdiform_load, APaneDraggedWiderMovesThePanesAndTheViewBesideIt) {
  manager::MDIForm1* f = Make();
  f->Show();
  f->Load();
  // The load fits the window to the screen; its size may reach the window a little later.
  for (int i = 0, w = -1; i < 20 && f->width() != w; ++i) {
    w = f->width();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  auto* split1 = forms::ControlAs<QWidget>(*f, "zvSplit1");
  auto* split2 = forms::ControlAs<QWidget>(*f, "zvSplit2");
  auto* holder1 = forms::ControlAs<QWidget>(*f, "zvFormHolder1");
  auto* holder2 = forms::ControlAs<QWidget>(*f, "zvFormHolder2");
  ASSERT_TRUE(split1 && split2 && holder1 && holder2);
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(split2->x(), split1->geometry().right() + 1);
    EXPECT_EQ(holder1->x(), split2->geometry().right() + 1);
    EXPECT_LE(holder1->geometry().right(), f->width() - 1);
    if (holder2->isVisible()) {
      EXPECT_LT(holder1->geometry().right(), holder2->x());
    }
  };
  check("at the start");
  const int before = holder1->width();
  split1->resize(split1->width() + 60, split1->height());  // the end of a drag
  QApplication::processEvents();
  check("wider");
  // The view gives the pane its 60 pixels and keeps the rest of the width.
  EXPECT_LE(holder1->width(), before - 60);
  EXPECT_GE(holder1->width(), before - 60 - 10);
  ASSERT_FALSE(manager::HostView(*f, 2, "frmFind"));
  f->SetHolderVisible(commands::Holder::kSide, true);
  f->LayoutMainWindow();
  QApplication::processEvents();
  check("side panel shown");
  split1->resize(split1->width() - 40, split1->height());
  QApplication::processEvents();
  check("side panel, narrower");
  f->EndApplication();
}

TEST_F(mdiform_load, EndDetachesHolderOneThenTwoThenClosesOnceAndExits) {
  forms_.Register("frmSide", [] { return new ctlhost::Form("frmSide"); });
  std::vector<std::string> order;
  manager::MDIForm1::Options o;
  o.programPath = dir_ / "manager";
  o.prompt = &prompt_;
  manager::MDIForm1* f = nullptr;
  o.exit = [&] { order.push_back(f->isVisible() ? "exit, window shown" : "exit"); };
  f = new manager::MDIForm1(forms_, o);
  f->Show();
  f->Load();
  f->Attach(commands::Holder::kSide, *forms_.Get("frmSide"));
  for (int holder : {1, 2}) {
    ctlhost::Form* hosted = f->FormHolder(holder)->ChildForm();
    ASSERT_TRUE(hosted) << holder;
    hosted->AddUnloadHandler([&order, name = hosted->Name()] { order.push_back(name); });
  }
  EXPECT_FALSE(f->close());  // the close box: refused, and the end runs instead
  EXPECT_EQ(order, (std::vector<std::string>{"frmHomePage", "frmSide", "exit"}));
  EXPECT_EQ(f->HostedFormName(), "");
  EXPECT_EQ(f->ChildFormName(commands::Holder::kSide), "");
  f->EndApplication();
  f->close();
  EXPECT_EQ(order.size(), 3u);  // once
}

// Step 5 and SetMenuC on the drawn-menu control; the theme change colours it again.
TEST_F(mdiform_load, DrawnMenusTakeStylesPicturesFontAndTheThemesColours) {
  manager::MDIForm1* f = Make(nullptr, "Segoe UI");
  f->Load();
  zv::zvMenuControl& m = f->MenuControl();
  EXPECT_FALSE(m.UseSystemFont());
  EXPECT_EQ(m.MenuDrawStyle(), 2);
  EXPECT_EQ(m.DrawStyle(), 2);
  EXPECT_TRUE(m.DisplayShadow());
  EXPECT_EQ(m.Font().Name(), "Segoe UI");
  EXPECT_EQ(m.Font().Size(), 9);
  const auto colours = [](const zv::zvMenuControl& c) {
    const zv::zvMenuControl::UserColours& u = c.User();
    return std::vector<std::uint32_t>{
        u.topMenuBack, u.topMenuSelected,  u.selectedMenuBack, u.topMenuHot,  u.selectedMenuBorder,
        u.menuBorder,  u.sideBar,          u.checkBack,        u.checkBorder, u.gradientOne,
        u.gradientTwo, u.topMenuHotBorder, u.selectedItemFore, u.useGradient, u.useTopMenuGradient};
  };
  const auto expected = [](const zv::tMenuColorType& c) {
    const manager::MenuAttributes a = manager::MenuAttributesOf(c);
    return std::vector<std::uint32_t>{
        a.topMenuBack,  a.topMenuSelected,    a.expandedMenuSelectedBack,
        a.topMenuHot,   a.selectedItemBorder, a.menuBorder,
        a.sideBar,      a.checkBox,           a.checkBorder,
        a.gradientOne,  a.gradientTwo,        a.topMenuHotBorder,
        a.selectedFore, a.useGradient,        a.useHeaderGradient};
  };
  zv::zvButton* toolbar = f->Button("zvBToolbar");
  ASSERT_TRUE(toolbar);
  EXPECT_EQ(colours(m), expected(toolbar->GetButtonColor()));
  EXPECT_EQ(m.User().selectedMenuBack, 0xC6FBFFu);  // red 255, green 251, blue 198
  // Pictures: 26 items by control name and index; pure green but for the two without.
  const std::vector<zv::zvMenuControl::IconEntry> icons = m.GetBitmapCollection();
  ASSERT_EQ(icons.size(), 26u);
  std::map<std::string, std::int64_t> masks;
  for (const auto& e : icons) {
    EXPECT_TRUE(e.picture) << e.key;
    masks[e.key] = e.mask;
  }
  EXPECT_EQ(masks["#mnuFile:0"], 0x00FF00);
  EXPECT_EQ(masks["#mnuUnitChange:9"], 0x00FF00);
  EXPECT_EQ(masks["#mnuHelp:2"], 0x00FF00);  // "Show Updateinformation"
  EXPECT_EQ(masks["#mnuTools:3"], zv::zvMenuControl::kDefaultMask);
  EXPECT_EQ(masks["#mnuTools:6"], zv::zvMenuControl::kDefaultMask);
  EXPECT_EQ(masks.count("#mnuHelp:3"), 0u);  // the separator
  // The bar's free area has a brush of its own.
  menu::MenuInfo info;
  info.fMask = menu::kMimBackground;
  ASSERT_TRUE(menu::GetMenuInfo(menu::GetMenu(winmsg::BindWidget(f, "")), &info));
  EXPECT_NE(info.hbrBack, 0u);
  // Another theme: the command bar's theme change gives the menus its colours.
  const std::vector<std::uint32_t> before = colours(m);
  toolbar->SetForceTheme(zv::zvButton::Silver);
  toolbar->WindowProc();
  EXPECT_EQ(colours(m), expected(toolbar->GetButtonColor()));
  EXPECT_NE(colours(m), before);
  f->EndApplication();
}

TEST_F(mdiform_load, WithoutTheUiFontTheDrawnMenusKeepTheirDesignedFont) {
  manager::MDIForm1* f = Make();
  f->Load();
  EXPECT_EQ(f->MenuControl().Font().Name(), "Tahoma");
  EXPECT_EQ(f->MenuControl().Font().Size(), 8);
  f->EndApplication();
}

// A drawn item hands its text on; a checked option keeps its mark for the command to change.
TEST_F(mdiform_load, DrawnItemsRunTheirCommands) {
  manager::MDIForm1* f = Make();
  f->Load();
  std::vector<std::pair<std::string, std::string>> got;
  f->executeCommand = [&](const std::string& text, std::string& key) {
    got.emplace_back(text, key);
  };
  f->SetMenuTag(trees::PopupMenu::kUnit, "17@dbID");
  ASSERT_TRUE(f->OptionChecked(commands::OptionItem::kSplitUnits));
  for (const char* key : {"mnuShow(3)", "mnuFile(0)", "mnuUnit(0)"}) {
    menu::MenuControl* item = f->DrawnMenu(key);
    ASSERT_TRUE(item && item->Click) << key;
    item->Click();
  }
  const auto res = [](int id) { return strings::LoadResString("manager", id); };
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {res(1435), "17@dbID"}, {res(1401), ""}, {res(904), "17@dbID"}}));
  EXPECT_TRUE(f->OptionChecked(commands::OptionItem::kSplitUnits));
  // The window's check marks and enabled states reach the drawn items.
  f->SetOptionChecked(commands::OptionItem::kSplitUnits, false);
  EXPECT_FALSE(f->DrawnMenu("mnuShow(3)")->Checked());
  EXPECT_FALSE(f->DrawnMenu("mnuEdit(0)")->Enabled());  // the home page turned it off
  // Shortcuts belong to the window now that the bar is drawn.
  EXPECT_TRUE(f->actions().contains(f->Menu("mnuShow(7)")));
  f->EndApplication();
}

// The edit pop-up enables what the bound box can do and acts on it.
TEST_F(mdiform_load, EditPopupFollowsTheBoundBox) {
  manager::MDIForm1* f = Make();
  f->Load();
  QTextEdit box;
  box.setPlainText("abc def");
  f->PopupEditMenu(&box, QPoint(10, 10));
  QApplication::processEvents();
  const auto on = [&](int i) { return f->Menu("cMenu(" + std::to_string(i) + ")")->isEnabled(); };
  EXPECT_FALSE(on(2));  // no selection: no cut, copy or delete
  EXPECT_FALSE(on(3));
  EXPECT_FALSE(on(5));
  EXPECT_TRUE(on(7));
  f->Menu("cMenuTop")->menu()->hide();
  f->cMenu_Click(7);
  EXPECT_EQ(box.textCursor().selectedText(), "abc def");
  f->cMenuTop_Click();
  EXPECT_TRUE(on(2));
  EXPECT_TRUE(on(5));
  f->cMenu_Click(5);
  EXPECT_TRUE(box.toPlainText().isEmpty());
  f->cMenuTop_Click();
  EXPECT_TRUE(on(0));  // the delete can be undone
  f->cMenu_Click(0);
  EXPECT_EQ(box.toPlainText(), "abc def");
  f->EndApplication();
}

class mainmenu_tree : public mdiform_load,
                      public ::testing::WithParamInterface<strings::Language> {};

TEST_P(mainmenu_tree, TreeShortcutsAndHiddenRows) {
  strings::SetLanguageOverride(GetParam());
  const auto res = [](int id) { return strings::LoadResString("manager", id); };
  manager::MDIForm1* f = Make();
  f->Load();
  EXPECT_EQ(Text(*f, "mnu(0)"), res(1400));
  EXPECT_EQ(Text(*f, "mnu(6)"), res(1422));
  EXPECT_EQ(Text(*f, "mnu(7)"), "Unit");
  EXPECT_EQ(Text(*f, "mnuFile(4)"), res(1402));
  EXPECT_EQ(f->Menu("mnuFile(4)")->shortcut(), QKeySequence("Ctrl+P"));
  EXPECT_EQ(f->Menu("mnuEdit(2)")->shortcut(), QKeySequence("Ctrl+B"));
  EXPECT_EQ(f->Menu("mnuShow(7)")->shortcut(), QKeySequence("F5"));
  EXPECT_FALSE(f->Menu("mnuShow(0)")->isVisible());
  EXPECT_FALSE(f->Menu("mnuShow(1)")->isVisible());
  for (int i = 7; i <= 13; ++i)
    EXPECT_FALSE(f->Menu("mnu(" + std::to_string(i) + ")")->isVisible()) << i;
  EXPECT_FALSE(f->Menu("cMenuTop")->isVisible());
  EXPECT_EQ(Text(*f, "cMenu(0)"), "&Angre");
  EXPECT_EQ(Text(*f, "mnuUnitChange(9)"), res(1438));
  EXPECT_EQ(f->Menu("mnuUnit(8)")->menu()->actions().size(), 10);
  EXPECT_EQ(f->Menu("mnu(0)")->menu()->actions().size(), 7);
  // The drawn bar: the seven shown menus in the language's texts, F5 behind a tab.
  std::vector<std::string> bar;
  for (const std::string& entry : f->MenuControl().ItemEntries()) {
    const zv::zvMenuControl::Entry e = zv::zvMenuControl::ParseEntry(entry);
    if (e.bar && e.menu == menu::GetMenu(winmsg::BindWidget(f, ""))) bar.push_back(e.text);
  }
  EXPECT_EQ(bar, (std::vector<std::string>{res(1400), res(1405), res(1408), res(1411), res(1416),
                                           res(1417), res(1422)}));
  EXPECT_EQ(f->DrawnMenu("mnuShow(7)")->Caption(), res(1409) + "\tF5");
  EXPECT_FALSE(f->DrawnMenu("mnu(7)")->Visible());
  auto* timer = forms::ControlAs<QTimer>(*f, "Timer1");
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer->interval(), 65535);
  EXPECT_TRUE(timer->isActive());
  // The toolbar passes its localised commands, "Homepage" as it stands.
  std::vector<std::string> commands;
  f->executeCommand = [&](const std::string& text, std::string&) { commands.push_back(text); };
  for (int i : {0, 8}) {
    zv::zvButton* b = f->Button("zvBmnu(" + std::to_string(i) + ")");
    ASSERT_TRUE(b && b->Click);
    b->Click();
  }
  EXPECT_EQ(commands, (std::vector<std::string>{res(1401), "Homepage"}));
  f->EndApplication();
}

INSTANTIATE_TEST_SUITE_P(Languages, mainmenu_tree,
                         ::testing::Values(strings::Language::kEnglish,
                                           strings::Language::kNorwegian));

// The toolbar's captioned buttons show their whole caption on one line beside a 16-pixel
// picture: the drawn ink of the caption is as wide as the text and ends inside the frame.
TEST_P(mainmenu_tree, ToolbarCaptionsFitTheirButtons) {
  strings::SetLanguageOverride(GetParam());
  manager::MDIForm1* f = Make();
  f->Show();
  f->Load();
  for (int index : {2, 4, 8}) {
    zv::zvButton* b = f->Button("zvBmnu(" + std::to_string(index) + ")");
    ASSERT_NE(b, nullptr);
    SCOPED_TRACE(b->Caption());
    b->Refresh();
    const gdi::Rect p = b->pictureRect(), c = b->captionRect();
    EXPECT_EQ(p.right - p.left, 16);
    EXPECT_EQ(p.bottom - p.top, 16);
    EXPECT_GE(c.left, p.right);
    // Inside the inner face, which ends 4 pixels before the button's right edge.
    EXPECT_LE(c.right, b->width() - 4);
    const QFontMetrics metrics(b->Font().ToQFont());
    EXPECT_LT(c.bottom - c.top, 2 * metrics.height()) << "the caption wraps";
    // The caption's ink, black or the grey of a disabled button: the dark pixels of the inner
    // face right of the picture.
    const QImage face = b->BackImage();
    int left = b->width(), right = -1, top = b->height(), bottom = -1;
    for (int y = 4; y < b->height() - 3; ++y)
      for (int x = p.right; x < b->width() - 3; ++x)
        if (qGray(face.pixel(x, y)) < 170) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    const int text = metrics.horizontalAdvance(QString::fromStdString(b->Caption()));
    EXPECT_GE(right - left + 1, text - 2) << "the caption is cut";
    EXPECT_LT(bottom - top, metrics.height()) << "the caption takes two lines";
  }
  f->EndApplication();
}

// The last database has a group and three units: the load builds the tree under the type
// folders, writes the counts into the status bar, and the fast-seek box opens a unit by name.
class mdiform_units : public mainmenu_tree {
 protected:
  void TearDown() override {
    db::Db().Release();
    db::Db() = db::DbState();
    mainmenu_tree::TearDown();
  }
};

TEST_P(mdiform_units, TreeCountsAndFastSeek) {
  strings::SetLanguageOverride(GetParam());
  const auto res = [](int id) { return strings::LoadResString("manager", id); };
  const std::string path = (dir_ / "Lumitax.mdb").string();
  dbtest::WriteFixture(path, 0);
  dbtest::AddRows(path, "Groups",
                  {{{"gGUID", jet::Value::Text("{G}")}, {"Name", jet::Value::Text("Office")}}});
  const auto unit = [](const char* name, const char* type, const char* group) {
    return dbtest::Row{{"uGUID", jet::Value::Text(std::string("{U-") + name + "}")},
                       {"Datamaskinnavn", jet::Value::Text(name)},
                       {"UnitType", jet::Value::Text(type)},
                       {"gGUID", jet::Value::Text(group)},
                       {"SystemStatus", jet::Value::Long(1)},
                       {"ActiveState", jet::Value::Long(1)}};
  };
  dbtest::AddRows(
      path, "Tabell1",
      {unit("WS-01", "PC", "{G}"), unit("SRV-01", "Server", ""), unit("WS-02", "PC", "{G}")});
  std::map<std::string, std::string> keyOf;  // name -> node key
  for (const dbtest::Row& r : dbtest::ReadRows(path, "SELECT ID, Datamaskinnavn FROM Tabell1"))
    keyOf[r.at("Datamaskinnavn").AsText()] = r.at("ID").ToText() + "@dbID";
  Set(kKey, "LastFile", path);

  manager::MDIForm1* f = Make();
  f->Show();
  f->Load();
  ASSERT_EQ(db::Db().DatabasePath, path);
  ui::QtKeyedTree& tree = f->UnitTree();
  const auto parentKey = [&](const std::string& key) -> std::string {
    QTreeWidgetItem* item = tree.Item(key);
    if (!item) return "<no " + key + ">";
    return item->parent() ? item->parent()->data(0, Qt::UserRole + 1).toString().toStdString() : "";
  };
  // The group view: the group's workstation folder, and the root's server folder for the unit
  // without a group.
  EXPECT_EQ(parentKey(keyOf["WS-01"]), "workstation-{G}");
  EXPECT_EQ(parentKey(keyOf["WS-02"]), "workstation-{G}");
  EXPECT_EQ(parentKey("workstation-{G}"), "{G}");
  EXPECT_EQ(parentKey(keyOf["SRV-01"]), "server");
  EXPECT_EQ(parentKey("server"), trees::kRootKey);
  EXPECT_EQ(tree.Item(keyOf["WS-02"])->text(0).toStdString(), "WS-02");
  // The counts in the panels.
  auto* bar = forms::ControlAs<QStatusBar>(*f, "StatusBar1");
  ASSERT_TRUE(bar);
  const QList<QLabel*> panels = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(panels.size(), 12);
  EXPECT_EQ(panels[0]->text().toStdString(), res(302) + " 3");
  EXPECT_EQ(panels[1]->text().toStdString(), res(1434) + ": 1");
  EXPECT_EQ(panels[2]->text().toStdString(), res(1433) + ": 2");
  EXPECT_EQ(panels[11]->text().toStdString(), res(1438) + ": 0");
  // Fast seek: the box takes focus (the hint goes), a name's beginning, Enter.
  auto* seek = forms::ControlAs<QLineEdit>(*f, "txtFastSeek");
  ASSERT_TRUE(seek);
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(seek, &in);
  EXPECT_EQ(seek->text(), "");
  seek->setText("srv");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(seek, &enter);
  QTreeWidgetItem* current = f->UnitTreeWidget().currentItem();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->data(0, Qt::UserRole + 1).toString().toStdString(), keyOf["SRV-01"]);
  EXPECT_EQ(f->HostedFormName(), "frmHardware");
  // No match leaves the selection where it was.
  seek->setText("nothing");
  QApplication::sendEvent(seek, &enter);
  EXPECT_EQ(f->UnitTreeWidget().currentItem(), current);
  f->EndApplication();
}

// Opening a unit from the main window fills the unit window from the unit's row, through the
// main window as the unit views' host: the data list, its tag, the state controls, the recent
// list; a second unit replaces the first.
TEST_P(mdiform_units, OpeningAUnitFillsTheUnitWindow) {
  strings::SetLanguageOverride(GetParam());
  const std::string path = (dir_ / "Lumitax.mdb").string();
  dbtest::WriteFixture(path, 0);
  const auto unit = [](const char* name, const char* user, int status) {
    return dbtest::Row{{"uGUID", jet::Value::Text(std::string("{U-") + name + "}")},
                       {"Datamaskinnavn", jet::Value::Text(name)},
                       {"UnitType", jet::Value::Text("PC")},
                       {"User", jet::Value::Text(user)},
                       {"SystemStatus", jet::Value::Long(status)},
                       {"ActiveState", jet::Value::Long(1)}};
  };
  dbtest::AddRows(path, "Tabell1", {unit("WS-01", "alice", 1), unit("WS-02", "bob", 3)});
  std::map<std::string, std::string> idOf;
  for (const dbtest::Row& r : dbtest::ReadRows(path, "SELECT ID, Datamaskinnavn FROM Tabell1"))
    idOf[r.at("Datamaskinnavn").AsText()] = r.at("ID").ToText();
  Set(kKey, "LastFile", path);

  manager::MDIForm1* f = Make();
  manager::HardwareServices hw;
  hw.database = [] { return db::Db().DB.get(); };
  hw.prompt = &prompt_;
  hw.host = f;
  hw.ilsZV16 = forms::ImageListOf(*f, "ilsZV16");
  hw.install = [](std::string_view) {};
  hw.createSnmp = [](long*) { return std::make_unique<testsupport::NullSnmpBrowser>(); };
  hw.createWmi = [](long*) { return std::make_unique<testsupport::NullWmiBrowser>(); };
  hw.ping = [](const std::string&) { return 1; };
  manager::RegisterHardwareForm(forms_, hw);
  f->Show();
  f->Load();
  ASSERT_EQ(db::Db().DatabasePath, path);

  auto* seek = forms::ControlAs<QLineEdit>(*f, "txtFastSeek");
  ASSERT_TRUE(seek);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  const auto open = [&](const char* name) -> manager::frmHardware* {
    seek->setText(name);
    QApplication::sendEvent(seek, &enter);
    return dynamic_cast<manager::frmHardware*>(forms_.Get("frmHardware"));
  };
  const auto texts = [](QTreeWidget* list) {
    std::string all;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      for (int c = 0; c < list->columnCount(); ++c)
        all += list->topLevelItem(i)->text(c).toStdString() + "|";
    return all;
  };
  for (const auto& [name, user, state] :
       {std::tuple{"WS-01", "alice", 0}, std::tuple{"WS-02", "bob", 2}}) {
    SCOPED_TRACE(name);
    manager::frmHardware* hardware = open(name);
    ASSERT_TRUE(hardware);
    EXPECT_EQ(f->HostedFormName(), "frmHardware");
    EXPECT_EQ(hardware->Shown().tag, idOf[name]);
    EXPECT_GT(hardware->lvwUnitDataView->topLevelItemCount(), 1);
    const std::string shown = texts(hardware->lvwUnitDataView);
    EXPECT_NE(shown.find(name), std::string::npos) << shown;
    EXPECT_NE(shown.find(user), std::string::npos) << shown;
    EXPECT_EQ(hardware->Combo1(), state);
    EXPECT_EQ(hardware->Check1(), unitviews::kChecked);
    EXPECT_FALSE(hardware->Combo1Changed());
    EXPECT_FALSE(f->RecentWidget().findItems(name, Qt::MatchRecursive).isEmpty());
    EXPECT_TRUE(f->isEnabled());
    EXPECT_FALSE(f->UnitDataFilling());
  }
  f->EndApplication();
}

// The software windows come by name with the main window's context; the licence list menu's
// Delete removes the agreement the register shows.
TEST_P(mdiform_units, SoftwareWindowsAndTheLicenceMenusDelete) {
  strings::SetLanguageOverride(GetParam());
  const std::string path = (dir_ / "Lumitax.mdb").string();
  dbtest::WriteFixture(path, 0);
  dbtest::AddRows(
      path, "License",
      {{{"lGUID", jet::Value::Text("{A}")}, {"DisplayName", jet::Value::Text("Alpha")}},
       {{"lGUID", jet::Value::Text("{B}")}, {"DisplayName", jet::Value::Text("Beta")}}});
  Set(kKey, "LastFile", path);
  manager::MDIForm1* f = Make();
  manager::RegisterMainSoftwareWindows(forms_, *f, {});
  f->Show();
  f->Load();
  ASSERT_EQ(db::Db().DatabasePath, path);
  EXPECT_NE(dynamic_cast<manager::frmSoftTotal*>(forms_.Get("frmSoftTotal")), nullptr);
  EXPECT_NE(dynamic_cast<manager::frmSoftTotalInst*>(forms_.Get("frmSoftTotalInst")), nullptr);
  auto* license = dynamic_cast<manager::frmLicense*>(forms_.Get("frmLicense"));
  ASSERT_NE(license, nullptr);
  license->HentData();
  license->LoadAgreement("@guid{B}");
  ASSERT_EQ(license->CurrentGUID(), "{B}");
  QAction* del = f->Menu("mnuLicenseListView(0)");
  ASSERT_TRUE(del);
  del->trigger();
  const auto rows = dbtest::ReadRows(path, "SELECT lGUID FROM License");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("lGUID").AsText(), "{A}");
  // Without the register loaded the item does nothing.
  license->Unload();
  QApplication::processEvents();
  del->trigger();
  EXPECT_EQ(dbtest::ReadRows(path, "SELECT lGUID FROM License").size(), 1u);
  f->EndApplication();
}

// The event list's Delete on the unit window's ListView1: a message whose delete fails stays
// in the list, and the rows after it are handled as themselves (the summary row goes).
TEST_P(mdiform_units, EventListDeleteSkipsOnlyTheRowsThatFailed) {
  strings::SetLanguageOverride(GetParam());
  const std::string path = (dir_ / "Lumitax.mdb").string();
  dbtest::WriteFixture(path, 0);
  dbtest::AddRows(path, "Messages", {{{"Header", jet::Value("a")}}, {{"Header", jet::Value("b")}}});
  std::vector<std::string> keys;
  for (const dbtest::Row& r : dbtest::ReadRows(path, "SELECT ID FROM Messages ORDER BY ID"))
    keys.push_back(r.at("ID").ToText() + "@dbID");
  ASSERT_EQ(keys.size(), 2u);
  keys.push_back("OutDate@dbID");
  Set(kKey, "LastFile", path);
  QTreeWidget* list = nullptr;
  forms_.Register("frmHardware", [&list] {
    auto* form = new ctlhost::Form("frmHardware");
    list = new QTreeWidget(form);
    list->setProperty("lt_key", "ListView1");
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    return form;
  });
  manager::MDIForm1* f = Make();
  f->Show();
  f->Load();
  ASSERT_EQ(db::Db().DatabasePath, path);
  f->AttachHardware();
  ASSERT_EQ(f->HostedFormName(), "frmHardware");
  ASSERT_TRUE(list);
  for (const std::string& key : keys) {
    auto* row = new QTreeWidgetItem(list, {QString::fromStdString(key)});
    row->setData(0, Qt::UserRole + 1, QString::fromStdString(key));
  }
  // The messages as a read-only connection sees them: every delete fails.
  jet::Workspace ws;
  std::unique_ptr<jet::Database> readOnly;
  ASSERT_TRUE(ws.OpenDatabase(path, &readOnly, false, true).ok());
  std::unique_ptr<jet::Recordset> opened;
  ASSERT_TRUE(readOnly->OpenRecordset("SELECT * FROM Messages", &opened).ok());
  db::RecordsetPtr messages(std::move(opened));
  std::swap(db::Db().rsMessages, messages);
  list->topLevelItem(0)->setSelected(true);
  list->topLevelItem(2)->setSelected(true);
  f->mnuEventList_Click(0);
  std::swap(db::Db().rsMessages, messages);
  std::vector<std::string> left;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    left.push_back(list->topLevelItem(i)->text(0).toStdString());
  EXPECT_EQ(left, (std::vector<std::string>{keys[0], keys[1]}));
  EXPECT_EQ(dbtest::ReadRows(path, "SELECT ID FROM Messages").size(), 2u);
  f->EndApplication();
}

INSTANTIATE_TEST_SUITE_P(Languages, mdiform_units,
                         ::testing::Values(strings::Language::kEnglish,
                                           strings::Language::kNorwegian));

}  // namespace
