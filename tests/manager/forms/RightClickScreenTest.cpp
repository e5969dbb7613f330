// The note boxes whose right click opens the manager's edit menu, and the message lists of the
// home page and the unit window with their event menu, clicked with the real pointer on an X
// display of their own: X11 opens a text box's standard menu on the press, so only a real
// click shows whether the manager's menu comes instead.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTextEdit>

#include <string>

#include "common/strings/StringTables.h"
#include "manager/forms/frmHardware.h"
#include "manager/forms/frmHomePage.h"
#include "manager/forms/frmLicense.h"
#include "manager/forms/frmUpdateInfo.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"

namespace {

[[maybe_unused]] testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(
    new testsupport::XvfbEnvironment("1024x768x24", "lt-rightclick"));

// A right click with the real pointer inside the box; then the events until the manager's menu
// was asked for or a popup opened (bounded).
void RightClick(QAbstractScrollArea& box, const int& asked) {
  testsupport::RunEventsFor(300);
  const QPoint at = box.viewport()->mapToGlobal(QPoint(20, 10));
  testsupport::RunTool("xdotool mousemove " + std::to_string(at.x()) + " " +
                       std::to_string(at.y()) + " click 3");
  QElapsedTimer t;
  t.start();
  while (asked == 0 && QApplication::activePopupWidget() == nullptr && t.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  testsupport::RunEventsFor(100);
}

// Closes a popup left open (Qt's own menu, when the fault is back) and says what it held.
std::string CloseStrayPopup() {
  std::string texts;
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
    for (QAction* a : menu->actions()) texts += a->text().toStdString() + " ";
    menu->close();
  }
  return texts;
}

const strings::Language kLanguages[] = {strings::Language::kEnglish,
                                        strings::Language::kNorwegian};

TEST(note_right_click, UnitNoteAsksForTheManagersEditMenu) {
  for (auto language : kLanguages) {
    strings::SetLanguageOverride(language);
    int asked = 0;
    manager::HardwareServices services;
    services.editMenu = [&](manager::cEditMenu&, const QPoint&) { ++asked; };
    manager::frmHardware form(services);
    form.resize(10575 / 15, 9855 / 15);
    form.show();
    form.picStatus->show();  // the status pane, where the note lives
    form.picStatus->raise();
    form.RichTextBox1->setPlainText("note");
    RightClick(*form.RichTextBox1, asked);
    EXPECT_EQ(asked, 1) << "standard menu instead: " << CloseStrayPopup();
  }
  strings::SetLanguageOverride(std::nullopt);
}

TEST(note_right_click, LicenceNoteAsksForTheManagersEditMenu) {
  for (auto language : kLanguages) {
    strings::SetLanguageOverride(language);
    int asked = 0;
    manager::SoftwareWindowContext context;
    context.showEditMenu = [&](QWidget*) { ++asked; };
    manager::frmLicense form(context);
    form.show();
    form.RichTextBox1->setVisible(true);
    RightClick(*form.RichTextBox1, asked);
    EXPECT_EQ(asked, 1) << "standard menu instead: " << CloseStrayPopup();
  }
  strings::SetLanguageOverride(std::nullopt);
}

// The home page over no database: what it asks of the main window.
class MenuHost : public manager::HomePageHost {
 public:
  const ui::ImageList* StatusImages() const override { return nullptr; }
  const ui::ImageList* UnitImages() const override { return nullptr; }
  bool HolderBackColor(std::uint32_t*) const override { return false; }
  bool SelectMenuNode(const std::string&) override { return false; }
  void tvwMenu2_MouseUp(int, int, float, float) override {}
  void SelectUnitByDbID(std::int32_t) override {}
  void PopupEventMenu() override { ++popups; }
  QWidget* MainWidget() override { return nullptr; }
  int popups = 0;
};

TEST(list_right_click, HomePageMessagesAskForTheEventMenu) {
  for (auto language : kLanguages) {
    strings::SetLanguageOverride(language);
    MenuHost host;
    auto* page = new manager::frmHomePage(host);
    page->resize(11655 / 15, 8655 / 15);
    page->show();
    // An empty list too: the menu's Select All and Delete then have nothing to act on.
    RightClick(*page->ListView1, host.popups);
    EXPECT_EQ(host.popups, 1) << "another menu instead: " << CloseStrayPopup();
    page->Unload();
    testsupport::RunEventsFor(100);
  }
  strings::SetLanguageOverride(std::nullopt);
}

// The unit window over no database: only the event menu is wanted of the main window.
class UnitMenuHost : public unitviews::UnitViewsHost {
 public:
  void SetMousePointer(int) override {}
  void SetMainEnabled(bool) override {}
  void AddRecentUnit(std::int32_t, bool) override {}
  void RefreshIcons() override {}
  bool ShowOnlyUnitsWithData() const override { return false; }
  bool UnitDataFilling() const override { return false; }
  void SetUnitDataFilling(bool) override {}
  void DoEvents() override { QApplication::processEvents(); }
  void PopupEventListMenu() override { ++popups; }
  int popups = 0;
};

TEST(list_right_click, UnitWindowMessagesAskForTheEventMenu) {
  for (auto language : kLanguages) {
    strings::SetLanguageOverride(language);
    UnitMenuHost host;
    manager::HardwareServices services;
    services.host = &host;
    manager::frmHardware form(services);
    form.resize(10575 / 15, 9855 / 15);
    form.show();
    form.zvButton2_Click(2);  // the status pane, where the unit's messages are listed
    RightClick(*form.ListView1, host.popups);
    EXPECT_EQ(host.popups, 1) << "another menu instead: " << CloseStrayPopup();
  }
  strings::SetLanguageOverride(std::nullopt);
}

TEST(note_right_click, NewsBoxOpensItsEditMenu) {
  testsupport::TempDir folder;
  testsupport::WriteFile(folder / "news.rtf", "{\\rtf1 news}");
  for (auto language : kLanguages) {
    strings::SetLanguageOverride(language);
    auto* news = new manager::frmUpdateInfo(folder.path());
    news->show();
    const int none = 0;
    RightClick(*news->RichTextBox1, none);
    ASSERT_NE(news->LastMenu(), nullptr) << "standard menu instead: " << CloseStrayPopup();
    EXPECT_EQ(QApplication::activePopupWidget(), news->LastMenu());
    news->LastMenu()->close();
    news->Unload();
    testsupport::RunEventsFor(100);
  }
  strings::SetLanguageOverride(std::nullopt);
}

}  // namespace
