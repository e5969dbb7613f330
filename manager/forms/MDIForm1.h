#pragma once
// The manager's main window: command bar, navigation and unit-tree panes, the section view and
// the side pane in their holders, the status bar and the menus. Its load builds the state
// icons, localises the window, reads the display options, opens the last database, hosts the
// home page and runs the start-up checks.

#include <QColor>
#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/software/SoftwareFilter.h"
#include "common/software/clsSWCache.h"
#include "common/ui/Prompt.h"
#include "common/ui/QtKeyedViews.h"
#include "manager/commands/MainWindow.h"
#include "manager/main/MainWindowRules.h"
#include "manager/shell/cEditMenu.h"
#include "manager/shell/m_Hosting.h"
#include "manager/software/m_Software.h"
#include "manager/trees/FastSeek.h"
#include "manager/trees/NavigationTree.h"
#include "manager/trees/UnitTree.h"
#include "manager/trees/UnitTreeClicks.h"
#include "manager/unitviews/UnitWindow.h"
#include "platform/ctlhost/Form.h"

class QAction;
class QTreeWidget;

namespace zv {
class zvButton;
class zvSplit;
class zvFormHolder;
class zvMenuControl;
}  // namespace zv
namespace menu {
class FormMenus;
class MenuControl;
class MenuBarStrip;
}  // namespace menu

namespace manager {

class frmSplash;

// Message boxes of the window program. ZENVOLTA_PROMPT_ANSWERS (answers in order, then the safe
// one) and ZENVOLTA_PROMPT_LOG (style, title, text per box) stand in for the boxes in tests.
class BoxPrompt : public ui::Prompt {
 public:
  // A box asked without a title carries defaultTitle.
  BoxPrompt(QWidget* owner, std::string defaultTitle);
  int MsgBox(const std::string& text, int style, const std::string& title) override;

 private:
  QWidget* owner_;
  std::string defaultTitle_;
  std::vector<int> answers_;
  std::size_t next_ = 0;
  bool scripted_ = false;
  std::string log_;
};

class MDIForm1 : public ctlhost::Form,
                 public commands::MainWindow,
                 public HostWindow,
                 public trees::UnitTreeHost,
                 public trees::UnitClickHost,
                 public trees::NavigationHost,
                 public unitviews::UnitViewsHost {
 public:
  struct Options {
    std::filesystem::path programPath;  // the running program file
    std::string uiFontName;
    ui::Prompt* prompt = nullptr;  // null: real boxes
    frmSplash* splash = nullptr;
    // EndApplication's last step; the program exits the process there.
    std::function<void()> exit;
  };
  MDIForm1(ctlhost::FormRegistry& forms, Options options);
  ~MDIForm1() override;

  // The load, steps in order; the names of the steps done are recorded for the tests.
  void Load();
  const std::vector<std::string>& LoadSteps() const { return steps_; }
  const DisplayOptions& Display() const { return display_; }

  void SetMenuC();
  // The bar's free area in that OLE colour (the submenus too when asked).
  void SetMenuColor(std::uint32_t oleColor, bool submenus);
  QAction* Menu(const std::string& key) const;  // "mnuFile(4)"
  // The drawn menu bar: the menu control over the window's bar, shown by the strip.
  zv::zvMenuControl& MenuControl() const { return *menuControl_; }
  menu::MenuBarStrip& MenuBarStrip() const { return *strip_; }
  // The bar's mirror of a menu action; null for none.
  menu::MenuControl* DrawnMenu(const std::string& key) const;
  zv::zvButton* Button(const std::string& key) const;
  // The "Unit" popup's opening (click of mnu(7)).
  void OpenUnitPopup();
  // The "Unit" popup at the mouse for the unit of that node key (its Tag).
  void PopupUnitMenu(const std::string& key);
  // zvFormHolder1's back colour, which the hosted windows take; white without the holder.
  QColor HolderColor();
  void mnuEventList_Click(int index);
  // The edit pop-up (cMenuTop) at a screen point, its items acting through menu (the global
  // EditMenu, kept until the next pop-up); the second form binds the window's own object.
  void PopupEditMenu(cEditMenu& menu, const QPoint& at);
  void PopupEditMenu(QWidget* box, const QPoint& at);
  // The opening of cMenuTop and a click on cMenu(index).
  void cMenuTop_Click();
  void cMenu_Click(int index);
  // Enter in txtFastSeek.
  void FastSeek();
  // The software cache that LoadTreeView fills.
  software::clsSWCache& SWCache() { return cache_; }
  // The catalogue of distinct programs and the software filter every software window shares;
  // cacheOn tells whether the index is built from the software cache (else from the units).
  software::Catalogue& SoftwareCatalogue() { return catalogue_; }
  software::SoftwareFilterState& SoftwareFilter() { return softwareFilter_; }
  void SetSoftwareCacheOn(std::function<bool()> cacheOn) { softwareCacheOn_ = std::move(cacheOn); }

  // HostWindow
  ctlhost::FormRegistry& Forms() override { return forms_; }
  zv::zvFormHolder* FormHolder(int number) override;
  void SetViewItems(const ViewItems& items) override;

  // DbShell
  ui::Prompt& Prompt() override;
  void SplashNotTopMost() override;
  std::string OpenDatabaseDialog(const std::string& title) override;
  void DoEvents() override;
  void LockMainWindowUpdate(bool lock) override;
  bool MainWindowVisible() const override { return isVisible(); }
  void zvBNav_Click(int index) override;
  void EndProgram() override { EndApplication(); }
  void LoadTreeView() override;

  // UnitTreeHost
  ui::QtKeyedTree& UnitTree() override { return *unitTree_; }
  QTreeWidget& UnitTreeWidget() override { return *unitTreeWidget_; }
  void SetStatusPanel(int panel, const std::string& text) override;
  void RefreshIcons() override;
  void BuildSoftwareIndex() override;
  void ShowBuildError(const std::string& description) override;

  // UnitClickHost
  void SetUnitTreeTag(const std::string& key) override;
  void SetMenuTag(trees::PopupMenu menu, const std::string& tag) override;
  void SetGroupItemEnabled(int item, bool enabled) override;
  void Popup(trees::PopupMenu menu) override;
  void ShowUnitSplitter() override;
  bool IsFormLoaded(const std::string& name) const override;
  void AttachHardware() override;
  void ShowUnitHardware(long id, bool keepOutOfRecent, bool fillAgain) override;

  // UnitViews
  bool IsFormLoaded(std::string_view formName) const override;
  std::string HostedFormName() const override;
  bool SplitUnits() const override;
  ui::KeyedTree* Tree(units::UnitTreeId id) override;
  ui::KeyedList* List(units::UnitListId id) override;

  // MainWindow
  void ShowModal(ctlhost::Form& form, bool mainWindowOwner) override;
  void Attach(commands::Holder holder, ctlhost::Form& form) override;
  std::string ChildFormName(commands::Holder holder) const override;
  void SetHolderVisible(commands::Holder holder, bool visible) override;
  bool HolderVisible(commands::Holder holder) const override;
  void SetThemeBackgroundChild(commands::Holder holder, bool on) override;
  void SetHolderWidth(commands::Holder holder, int twips) override;
  void SetSplitterVisible(commands::Splitter splitter, bool visible) override;
  bool SplitterVisible(commands::Splitter splitter) const override;
  int SplitterWidth(commands::Splitter splitter) const override;
  int InnerWidth() const override;
  bool SectionChecked(int index) const override;
  void SetSectionChecked(int index, bool checked) override;
  bool ToolbarChecked(int index) const override;
  void SetToolbarChecked(int index, bool checked) override;
  int ToolbarIndexByCaption(const std::string& caption) const override;
  bool OptionChecked(commands::OptionItem item) const override;
  void SetOptionChecked(commands::OptionItem item, bool checked) override;
  std::string SelectedMenuKey() const override;
  void RemoveMenuNode(const std::string& key) override;
  void LayoutMainWindow() override;
  void LoadtvwMenu(const std::string& section) override;
  void SetMousePointer(int pointer) override;
  void EndApplication() override;

  // unitviews::UnitViewsHost
  void SetMainEnabled(bool enabled) override { setEnabled(enabled); }
  bool ShowOnlyUnitsWithData() const override;
  bool UnitDataFilling() const override { return unitDataFilling_; }
  void SetUnitDataFilling(bool filling) override { unitDataFilling_ = filling; }
  void PopupEventListMenu() override;

  // The navigation and recent-units trees.
  void LoadtvwMenu2() override;
  void AddRecentUnit(std::int32_t id, bool write) override;
  void tvwMenu2_MouseUp(int button, int shift, float x, float y);
  commands::MainWindow& Main() override { return *this; }
  trees::UnitClickHost& UnitClicks() override { return *this; }
  QTreeWidget& MenuWidget() override { return *menuWidget_; }
  ui::QtKeyedTree& MenuTree() override { return *menuTree_; }
  QTreeWidget& RecentWidget() override { return *recentWidget_; }
  ui::QtKeyedTree& RecentTree() override { return *recentTree_; }
  void PopupReportMenu() override;
  void RunCommand(const std::string& text, const std::string& second,
                  const std::string& key) override;
  int HolderWidth(commands::Holder holder) const override;
  void SetSplitterLeft(commands::Splitter splitter, int twips) override;
  std::string SettingsKey() const override;

  // Set when a menu item or button hands a command on: (text, key).
  std::function<void(const std::string&, std::string&)> executeCommand;
  // The global SWCacheOn, which the load sets on when the stored option is on.
  bool* swCacheOn = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void WireMenus();
  // The form file's menus mirrored as the window's menu controls, which build its bar.
  void BuildDrawnMenus();
  void MirrorMenu(QAction* action);
  // The bar built again from the controls and handed to the menu control (new captions).
  void RefreshDrawnBar();
  void PlaceMenuBar();
  void SetMenuPictures();
  void LayoutNavigationPane();
  void LayoutUnitPane();
  void Step(const char* name) { steps_.push_back(name); }
  zv::zvSplit* Split(commands::Splitter s) const;
  zv::zvFormHolder* Holder(commands::Holder h) const;
  QAction* OptionAction(commands::OptionItem item) const;

  ctlhost::FormRegistry& forms_;
  Options options_;
  QPointer<frmSplash> splash_;  // gone once its timer closed it
  std::unique_ptr<BoxPrompt> boxes_;
  std::vector<std::string> steps_;
  DisplayOptions display_;
  bool ending_ = false;
  bool unitDataFilling_ = false;  // while the unit window is being filled
  software::clsSWCache cache_;
  software::Catalogue catalogue_;
  software::SoftwareFilterState softwareFilter_;
  std::function<bool()> softwareCacheOn_;
  QTreeWidget* unitTreeWidget_ = nullptr;
  std::unique_ptr<ui::QtKeyedTree> unitTree_;
  std::unique_ptr<ui::QtKeyedTree> recentTree_;
  QTreeWidget* recentWidget_ = nullptr;
  QTreeWidget* menuWidget_ = nullptr;
  std::unique_ptr<ui::QtKeyedTree> menuTree_;
  long hwnd_ = 0;  // the window's handle
  std::unique_ptr<menu::FormMenus> menus_;
  std::map<QAction*, menu::MenuControl*> mirror_;
  bool menuBatch_ = false;  // captions change without a new bar each time
  menu::MenuBarStrip* strip_ = nullptr;
  std::shared_ptr<zv::zvMenuControl> menuControl_;
  std::uint32_t menuBrush_ = 0;  // the bar's background brush
  cEditMenu ownEditMenu_;         // for windows that bind a box without an object of their own
  cEditMenu* editMenu_ = &ownEditMenu_;
};

}  // namespace manager
