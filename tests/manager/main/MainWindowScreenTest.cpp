// The main window on an X server of its own: the drawn menu bar and an opened menu in the
// command bar's theme colours, taken from the screen with ImageMagick's import.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "common/ui/ScreenFit.h"
#include "hookmenu/zvMenuControl.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/MDIForm1.h"
#include "manager/forms/frmHardware.h"
#include "manager/main/MainWindowRules.h"
#include "manager/main/StartupChecks.h"
#include "platform/gdi/System.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuWindows.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"
#include "uicontrols/zvButton.h"
#include "uicontrols/zvSplit.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;

[[maybe_unused]] testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(
    new testsupport::XvfbEnvironment("1280x1024x24", "lt-mainwindow"));

QColor Rgb(std::uint32_t ole) {
  const std::uint32_t c = manager::TranslateColor(ole);
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

class mainlayout_screen : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::CloseRegistry();
    const char* key = "Software\\Zenvolta\\manager";
    EXPECT_EQ(registry::CreateRegKey(key, reg::kHkeyCurrentUser), 0);
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, key, "ProgFile", "X", reg::kRegSz), 0);
    EXPECT_EQ(registry::CreateRegKey("Software\\Zenvolta\\Updalink", reg::kHkeyCurrentUser), 0);
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\Updalink", "1",
                                    manager::FormatYmd(manager::Today()), reg::kRegSz),
              0);
  }
  void TearDown() override {
    reg::CloseRegistry();
    strings::SetLanguageOverride(std::nullopt);
  }
  manager::MDIForm1* Open() {
    manager::MDIForm1::Options o;
    o.programPath = dir_ / "manager";
    o.prompt = &prompt_;
    o.exit = [] {};
    auto* f = new manager::MDIForm1(forms_, o);
    f->Show();
    f->Load();
    testsupport::RunEventsFor(500);
    return f;
  }
  QImage Shot(const std::string& name) {
    const fs::path path = testsupport::ArtifactsDir() / ("mainwindow-" + name + ".png");
    testsupport::RunTool("import -window root " + path.string());
    return QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
  }
  static void Click(QPoint p) {
    testsupport::RunTool("xdotool mousemove " + std::to_string(p.x()) + " " +
                         std::to_string(p.y()) + " click 1");
    testsupport::RunEventsFor(400);
  }
  static void Move(QPoint p) {
    testsupport::RunTool("xdotool mousemove " + std::to_string(p.x()) + " " +
                         std::to_string(p.y()));
    testsupport::RunEventsFor(400);
  }

  TempDir dir_;
  ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", (dir_ / "reg").c_str()};
  ScopedEnv services_{"ZENVOLTA_SERVICES_DIR", (dir_ / "services").c_str()};
  ctlhost::FormRegistry forms_;
  ui::ScriptedPrompt prompt_;
};

TEST_F(mainlayout_screen, BarFreeAreaItemsAndAnOpenMenuInTheThemeColours) {
  manager::MDIForm1* f = Open();
  menu::MenuBarStrip& strip = f->MenuBarStrip();
  const zv::tMenuColorType c = f->Button("zvBToolbar")->GetButtonColor();
  const QPoint origin = strip.mapToGlobal(QPoint(0, 0));
  const QRect help = strip.ItemRect(6);
  ASSERT_FALSE(help.isEmpty());
  ASSERT_GT(strip.width(), help.right() + 40);
  const QImage bar = Shot("bar");
  ASSERT_FALSE(bar.isNull());
  const auto px = [](const QImage& i, QPoint p) { return QColor(i.pixel(p)); };
  // The free area right of Help, and an item's own back: the toolbar's start colour.
  const QColor toolbar = Rgb(static_cast<std::uint32_t>(c.ToolBar.Back.StartColor));
  EXPECT_EQ(px(bar, origin + QPoint(strip.width() - 3, strip.height() / 2)), toolbar);
  EXPECT_EQ(px(bar, origin + QPoint(help.right() + 20, 1)), toolbar);
  EXPECT_EQ(px(bar, origin + strip.ItemRect(0).topLeft() + QPoint(1, 1)), toolbar);
  // The section view's holder in the default back colour.
  auto* holder = forms::ControlAs<QWidget>(*f, "zvFormHolder1");
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->palette().color(QPalette::Window),
            Rgb(static_cast<std::uint32_t>(c.DefaultBackColor)));

  // File opened: the hovered item light yellow, framed black; the icon column the menu
  // button's gradient; the menu's border the navigation frame colour.
  Click(origin + strip.ItemRect(0).center());
  ASSERT_TRUE(strip.InMenuLoop());
  ASSERT_EQ(strip.OpenPopups().size(), 1u);
  winmsg::Rect wr;
  winmsg::GetWindowRect(strip.OpenPopups()[0], &wr);
  const int itemH = f->MenuControl().CurrentMetrics().itemHeight;
  const QPoint first(wr.left + 3 + itemH + 30, wr.top + 3 + itemH / 2);
  Move(first);
  const QImage open = Shot("file-open");
  EXPECT_EQ(px(open, QPoint(wr.right - 20, first.y())), QColor(255, 251, 198));
  const manager::MenuAttributes a = manager::MenuAttributesOf(c);
  const QColor one = Rgb(a.gradientOne), two = Rgb(a.gradientTwo);
  const int secondY = first.y() + 2 * itemH;  // past the separator, not hovered
  // The icon column: from inside the border to the first white of the item's back.
  int end = wr.left + 1;
  while (end < wr.left + 3 * itemH && px(open, QPoint(end + 1, secondY)) != QColor(Qt::white))
    ++end;
  EXPECT_GE(end - wr.left, itemH);
  const QColor left = px(open, QPoint(wr.left + 1, secondY));
  const QColor right = px(open, QPoint(end, secondY));
  for (const auto& [got, want] : {std::pair{left, one}, std::pair{right, two}}) {
    EXPECT_NEAR(got.red(), want.red(), 8);
    EXPECT_NEAR(got.green(), want.green(), 8);
    EXPECT_NEAR(got.blue(), want.blue(), 8);
  }
  EXPECT_EQ(px(open, QPoint(wr.left, wr.top + 30)), Rgb(a.menuBorder));
  testsupport::RunTool("xdotool key Escape");
  testsupport::RunEventsFor(300);
  EXPECT_FALSE(strip.InMenuLoop());
  f->EndApplication();
}

TEST_F(mainlayout_screen, ASystemColourAsTheToolbarsStartColourGivesTheBarItsValue) {
  manager::MDIForm1* f = Open();
  // The toolbar's colour record as a system colour: the window colour.
  f->SetMenuColor(0x80000005, false);
  testsupport::RunEventsFor(200);
  menu::MenuBarStrip& strip = f->MenuBarStrip();
  const QImage bar = Shot("system-colour");
  const QPoint free = strip.mapToGlobal(QPoint(strip.width() - 3, strip.height() / 2));
  const std::uint32_t window = gdi::GetSysColor(5) & 0xFFFFFF;
  EXPECT_EQ(QColor(bar.pixel(free)),
            QColor(window & 0xFF, (window >> 8) & 0xFF, (window >> 16) & 0xFF));
  EXPECT_EQ(QColor(bar.pixel(free)), QColor(255, 255, 255));
  f->EndApplication();
}

// In Norwegian: the bar's drawn items carry the Norwegian captions; the screenshot is kept.
TEST_F(mainlayout_screen, NorwegianBar) {
  ScopedEnv lang{"LANG", "nb_NO.UTF-8"};
  ScopedEnv all{"LC_ALL", nullptr};
  ScopedEnv messages{"LC_MESSAGES", nullptr};
  strings::SetLanguageOverride(std::nullopt);
  manager::MDIForm1* f = Open();
  std::vector<std::string> bar;
  for (const std::string& entry : f->MenuControl().ItemEntries()) {
    const zv::zvMenuControl::Entry e = zv::zvMenuControl::ParseEntry(entry);
    if (e.bar && e.menu == menu::GetMenu(winmsg::BindWidget(f, ""))) bar.push_back(e.text);
  }
  std::vector<std::string> expected;
  for (int id : {1400, 1405, 1408, 1411, 1416, 1417, 1422})
    expected.push_back(strings::LoadResString("manager", id));
  EXPECT_EQ(bar, expected);
  EXPECT_EQ(expected[0], strings::LoadResString("manager", 1400, strings::Language::kNorwegian));
  menu::MenuBarStrip& strip = f->MenuBarStrip();
  Click(strip.mapToGlobal(strip.ItemRect(2).center()));
  Shot("norwegian-show-open");
  testsupport::RunTool("xdotool key Escape");
  testsupport::RunEventsFor(300);
  f->EndApplication();
}

// The drawn bar from the keyboard, keys typed with xdotool: Alt+F opens File with its first item
// selected, the arrows pass the separator and Enter runs the item; Esc goes back to the bar and
// leaves it; F10 (and Alt alone) selects the bar, Right moves on and Enter opens Edit.
TEST_F(mainlayout_screen, KeyboardOpensTheDrawnMenus) {
  manager::MDIForm1* f = Open();
  std::vector<std::string> commands;
  f->executeCommand = [&commands](const std::string& text, std::string&) {
    commands.push_back(text);
  };
  f->activateWindow();
  for (int i = 0; i < 50 && !f->isActiveWindow(); ++i) testsupport::RunEventsFor(100);
  ASSERT_TRUE(f->isActiveWindow());
  menu::MenuBarStrip& strip = f->MenuBarStrip();
  const auto key = [](const std::string& keys) {
    testsupport::RunTool("xdotool key " + keys);
    testsupport::RunEventsFor(400);
  };
  const auto text = [](int id) { return strings::LoadResString("manager", id); };

  key("alt+f");
  ASSERT_TRUE(strip.InMenuLoop());
  EXPECT_EQ(strip.OpenItemPosition(), 0);
  EXPECT_EQ(strip.SelectedItem(), 0);
  EXPECT_EQ(strip.OpenPopups().size(), 1u);
  Shot("keyboard-file");
  key("Escape");
  EXPECT_FALSE(strip.InMenuLoop());
  EXPECT_TRUE(strip.BarSelected());
  EXPECT_EQ(strip.HotItem(), 0);
  key("Escape");
  EXPECT_FALSE(strip.BarSelected());
  EXPECT_TRUE(commands.empty());

  key("alt+f");
  key("Down");  // past the separator: Add/change Unit
  key("Return");
  EXPECT_FALSE(strip.InMenuLoop());
  EXPECT_EQ(commands, std::vector<std::string>{text(2700)});

  commands.clear();
  key("F10");
  EXPECT_TRUE(strip.BarSelected());
  EXPECT_EQ(strip.HotItem(), 0);
  key("Right");
  EXPECT_EQ(strip.HotItem(), 1);
  Shot("keyboard-bar");
  key("Return");
  ASSERT_TRUE(strip.InMenuLoop());
  EXPECT_EQ(strip.OpenItemPosition(), 1);
  EXPECT_EQ(strip.SelectedItem(), 0);
  EXPECT_FALSE(strip.BarSelected());
  Shot("keyboard-edit");
  // Enter on an item runs it unless it is grayed (Delete record and Find wait for a database).
  for (int item : {0, 2}) {
    EXPECT_EQ(strip.SelectedItem(), item);
    const bool enabled = f->Menu("mnuEdit(" + std::to_string(item) + ")")->isEnabled();
    key("Return");
    EXPECT_EQ(strip.InMenuLoop(), !enabled);
    if (enabled) {
      EXPECT_EQ(commands, std::vector<std::string>{text(item == 0 ? 1406 : 1407)});
      break;
    }
    EXPECT_TRUE(commands.empty());
    key("Down");  // past the separator
  }
  if (strip.InMenuLoop()) key("Escape");
  key("Escape");
  EXPECT_FALSE(strip.InMenuLoop());
  EXPECT_FALSE(strip.BarSelected());

  // Alt alone selects the bar and a second Alt leaves it; the access letter of a later menu.
  commands.clear();
  key("alt");
  EXPECT_TRUE(strip.BarSelected());
  key("alt");
  EXPECT_FALSE(strip.BarSelected());
  key("alt+h");
  EXPECT_EQ(strip.OpenItemPosition(), 6);
  key("Left");
  EXPECT_EQ(strip.OpenItemPosition(), 5);
  key("Escape");
  key("Escape");
  EXPECT_FALSE(strip.InMenuLoop());
  EXPECT_FALSE(strip.BarSelected());
  EXPECT_TRUE(commands.empty());
  f->EndApplication();
}

// The status bar's panels stand side by side, each wide enough for its text; a bar too narrow
// for all of them lets the last ones run off its right edge, never over each other.
TEST_F(mainlayout_screen, StatusPanelsNeverOverlap) {
  manager::MDIForm1* f = Open();
  for (int i = 1; i <= 12; ++i) f->SetStatusPanel(i, "Virtual Machines: " + std::to_string(i));
  auto* bar = forms::ControlAs<QStatusBar>(*f, "StatusBar1");
  ASSERT_TRUE(bar);
  auto* middle = forms::ControlAs<QWidget>(*f, "zvFormHolder1");
  ASSERT_TRUE(middle);
  const int oneRow = bar->height();
  const QLabel* first = bar->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(first);
  EXPECT_LE(oneRow, first->sizeHint().height() + 8);  // one row
  // 700 is narrower than the twelve panels (a scale of 1.5 leaves 853): they go on in a second
  // row, the bar grows upwards and the window's middle ends above it; back at 1280, one row.
  for (int width : {1280, 700, 1280}) {
    SCOPED_TRACE(width);
    f->resize(width, f->height());
    testsupport::RunEventsFor(200);
    const QList<QLabel*> panels = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(panels.size(), 12);
    for (int i = 0; i < panels.size(); ++i) {
      EXPECT_GE(panels[i]->width(), panels[i]->sizeHint().width());
      EXPECT_LE(panels[i]->geometry().right(), bar->width()) << i;
      EXPECT_LE(panels[i]->geometry().bottom(), bar->height()) << i;
      if (i > 0 && panels[i]->y() == panels[i - 1]->y()) {
        EXPECT_GT(panels[i]->x(), panels[i - 1]->geometry().right());
      } else if (i > 0) {
        EXPECT_GT(panels[i]->y(), panels[i - 1]->geometry().bottom());
      }
    }
    if (width == 700) {
      EXPECT_GT(bar->height(), oneRow);
    } else {
      EXPECT_EQ(bar->height(), oneRow);
    }
    EXPECT_EQ(bar->geometry().bottom(), f->contentsRect().bottom());
    EXPECT_LT(middle->geometry().bottom(), bar->y());
  }
  f->EndApplication();
}

// With a window manager (openbox, started for this test alone) the window's frame, title bar
// included, lies on the screen and fills its available area.
TEST_F(mainlayout_screen, TheFrameFitsTheScreenWithAWindowManager) {
  EXPECT_EQ(ui::ClientForFrame(QRect(0, 0, 1280, 1024), 1, 20, 1, 5), QRect(1, 20, 1278, 999));
  pid_t wm = -1;
  const char* argv[] = {"openbox", nullptr};
  ASSERT_EQ(posix_spawnp(&wm, "openbox", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  testsupport::RunEventsFor(800);
  manager::MDIForm1* f = Open();
  const QRect area = ui::ScreenArea(*f);
  for (int i = 0; i < 40 && f->frameGeometry() != area; ++i) testsupport::RunEventsFor(100);
  EXPECT_EQ(f->frameGeometry(), area);
  EXPECT_GT(f->geometry().top(), area.top());  // below the title bar
  EXPECT_TRUE(area.contains(f->geometry()));
  f->EndApplication();
  kill(wm, SIGTERM);
  waitpid(wm, nullptr, 0);
}

// A real right click in the unit window's note opens the main window's edit menu, in the
// program's language, bound to the note: never the text box's standard menu.
TEST_F(mainlayout_screen, RightClickInTheUnitNoteOpensTheEditMenu) {
  for (auto language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(language);
    manager::MDIForm1* f = Open();
    manager::HardwareServices services;
    services.editMenu = [f](manager::cEditMenu& menu, const QPoint& at) {
      f->PopupEditMenu(menu, at);
    };
    auto* unit = new manager::frmHardware(services);
    unit->resize(10575 / 15, 9855 / 15);
    unit->show();
    unit->picStatus->show();  // the status pane, where the note lives
    unit->picStatus->raise();
    unit->RichTextBox1->setPlainText("note");
    testsupport::RunEventsFor(400);
    const QPoint at = unit->RichTextBox1->viewport()->mapToGlobal(QPoint(20, 10));
    testsupport::RunTool("xdotool mousemove " + std::to_string(at.x()) + " " +
                         std::to_string(at.y()) + " click 3");
    for (int i = 0; i < 50 && QApplication::activePopupWidget() == nullptr; ++i)
      testsupport::RunEventsFor(100);
    QAction* edit = f->Menu("cMenuTop");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->menu(), nullptr);
    QWidget* popup = QApplication::activePopupWidget();
    std::string shown;
    if (auto* menu = qobject_cast<QMenu*>(popup))
      for (QAction* a : menu->actions()) shown += a->text().toStdString() + " ";
    EXPECT_EQ(popup, edit->menu()) << shown;
    Shot(std::string("note-menu-") + (language == strings::Language::kEnglish ? "en" : "no"));
    if (popup != nullptr) popup->close();
    testsupport::RunEventsFor(100);
    delete unit;
    f->EndApplication();
  }
}

// The navigation area's bar dragged with the real pointer: the area widens by the distance
// moved, its pane follows the bar, and the drawn bar is gone again after the release.
TEST_F(mainlayout_screen, DraggingTheNavigationBarWidensTheArea) {
  for (auto language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(language);
    manager::MDIForm1* f = Open();
    auto* split = dynamic_cast<zv::zvSplit*>(forms::ControlAs<QWidget>(*f, "zvSplit1"));
    ASSERT_NE(split, nullptr);
    auto* pane = forms::ControlAs<QWidget>(*f, "zvBfr1");
    ASSERT_NE(pane, nullptr);
    QWidget* grab = split->imgSplitter();
    const int grabLeft = ctlhost::TwipsGeometry(grab).left;
    const QPoint from = grab->mapToGlobal(grab->rect().center());
    const auto xdo = [](const std::string& args) {
      testsupport::RunTool("xdotool " + args);
      testsupport::RunEventsFor(300);
    };
    xdo("mousemove " + std::to_string(from.x()) + " " + std::to_string(from.y()));
    xdo("mousedown 1");
    xdo("mousemove " + std::to_string(from.x() + 60) + " " + std::to_string(from.y()));
    xdo("mousemove " + std::to_string(from.x() + 120) + " " + std::to_string(from.y()));
    EXPECT_TRUE(split->dragging());
    EXPECT_TRUE(split->picSplitter()->isVisible());
    const std::string tag = language == strings::Language::kEnglish ? "en" : "no";
    Shot("splitter-dragging-" + tag);
    xdo("mouseup 1");
    EXPECT_FALSE(split->dragging());
    EXPECT_FALSE(split->picSplitter()->isVisible());
    EXPECT_EQ(split->picSplitter()->parentWidget(), split);
    // The drawn bar's left, 120 px on from the grab area's, is the new SplitterLeft, and the
    // width takes the bar's thickness beyond it.
    EXPECT_EQ(ctlhost::TwipsGeometry(split).width, 40 + grabLeft + 120 * 15);
    // The right-hand style: the bar on the new edge, the pane up to the bar's grab area.
    EXPECT_EQ(split->SplitterLeft(), ctlhost::TwipsGeometry(split).width - 40);
    EXPECT_EQ(ctlhost::TwipsGeometry(pane).width, split->SplitterLeft() - 20 - 60);
    Shot("splitter-dropped-" + tag);
    f->EndApplication();
  }
}

// A section button as a person uses it: the pointer over it gives the hover look, which ends
// when the pointer leaves (the real window under the cursor); a click chooses its section, and
// so does the space bar on a focused button. Captions in the program's language.
TEST_F(mainlayout_screen, SectionButtonsByThePointerAndTheSpaceBar) {
  for (auto language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(language);
    manager::MDIForm1* f = Open();
    zv::zvButton* software = f->Button("zvBNav(1)");
    zv::zvButton* hardware = f->Button("zvBNav(0)");
    ASSERT_TRUE(software && hardware);
    EXPECT_EQ(software->Caption(), strings::LoadResString("manager", 409, language));
    const auto waitFor = [](auto done) {
      for (int i = 0; i < 50 && !done(); ++i) testsupport::RunEventsFor(100);
      return done();
    };
    const std::string tag = language == strings::Language::kEnglish ? "en" : "no";
    const QPoint away = f->mapToGlobal(QPoint(f->width() - 40, f->height() / 2));
    Move(away);  // the pointer comes onto the button from elsewhere
    Move(software->mapToGlobal(software->rect().center()));
    ASSERT_TRUE(waitFor([&] { return software->hover(); }));
    Shot("section-hover-" + tag);
    Move(away);
    EXPECT_TRUE(waitFor([&] { return !software->hover(); }));
    Click(software->mapToGlobal(software->rect().center()));
    EXPECT_TRUE(waitFor([&] { return f->SectionChecked(1) && !f->SectionChecked(0); }));
    EXPECT_FALSE(software->pressed());
    Shot("section-software-" + tag);
    // The space bar on the focused Hardware button, after another key: it still clicks.
    hardware->setFocus();
    testsupport::RunEventsFor(200);
    testsupport::RunTool("xdotool key Shift space");
    EXPECT_TRUE(waitFor([&] { return f->SectionChecked(0) && !f->SectionChecked(1); }));
    EXPECT_FALSE(hardware->pressed());
    f->EndApplication();
  }
}

// A click on the unit explorer's bar without moving the pointer leaves the explorer in place
// (the release takes the bar's place on the form less the bar's 20-twip margin).
TEST_F(mainlayout_screen, AClickOnTheExplorersBarKeepsItsPlace) {
  manager::MDIForm1* f = Open();
  auto* split = dynamic_cast<zv::zvSplit*>(forms::ControlAs<QWidget>(*f, "zvSplit2"));
  ASSERT_NE(split, nullptr);
  ASSERT_TRUE(split->isVisible());
  const QRect before = split->geometry();
  QWidget* grab = split->imgSplitter();
  Click(grab->mapToGlobal(grab->rect().center()));
  EXPECT_FALSE(split->dragging());
  EXPECT_EQ(split->x(), before.x());
  EXPECT_NEAR(split->width(), before.width(), 2);
  Shot("explorer-bar-clicked");
  f->EndApplication();
}

}  // namespace
