/*
 * Builds and runs the manager's main window and gives commands, trees and unit views one surface
 * to reach its menus, holders, splitters and pop-ups. The constructor loads the form, copies its
 * Qt actions into drawn menus and wires the events; Load then does the start-up work in numbered
 * steps. Controls are looked up by key at each use, and a lookup that yields null usually means
 * the step is skipped. Menu and button commands leave through executeCommand, with a key read from
 * the data of a pop-up menu where one is needed. Sizes are passed in twips and set in pixels. Both
 * ways out, closeEvent and EndApplication, meet in the ending_ flag.
 */
#include "manager/forms/MDIForm1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/ui/ImageList.h"
#include "common/ui/ScreenFit.h"
#include "common/ui/MessageBoxPrompt.h"
#include "hookmenu/zvMenuControl.h"
#include "manager/commands/Forms.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmSplash.h"
#include "manager/main/StartupChecks.h"
#include "manager/main/m_Main.h"
#include "manager/shell/m_ComDlg32.h"
#include "manager/shell/m_Common.h"
#include "manager/shell/m_CueText.h"
#include "manager/shell/m_Localize.h"
#include "manager/software/UnitQueries.h"
#include "manager/trees/NavigationCommands.h"
#include "manager/trees/RecentUnits.h"
#include "manager/trees/RefreshIcons.h"
#include "manager/units/ShownUnits.h"
#include "manager/unitviews/ShowUnit.h"
#include "platform/ctlhost/StdPicture.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuControls.h"
#include "platform/menu/MenuWindows.h"
#include "platform/registry/Registry.h"
#include "uicontrols/zvButton.h"
#include "uicontrols/zvFormHolder.h"
#include "uicontrols/zvSplit.h"

namespace manager {
namespace {

// Twips in a pixel at 96 dpi: 1440 twips to the inch divided by 96. Plain division drops the rest,
// so 29 twips become 1 pixel; SetHolderWidth rounds instead.
constexpr int kTwips = 15;
constexpr int kFastSeekHint = 1430;

std::string Res(int id) {
  return strings::LoadResString("manager", id);
}

// Makes the key of one member of a control array: Key("mnuFile", 0) gives "mnuFile(0)", the form
// in which Menu, Button and the picture tables name it.
std::string Key(const char* name, int index) {
  return std::string(name) + "(" + std::to_string(index) + ")";
}

// The safe answer of a box: No, Cancel, or OK.
int SafeAnswer(int style) {
  return ui::TerminalPrompt::UnattendedAnswer(style);
}

}  // namespace

// Either environment variable switches the boxes to scripted mode, in which nothing is shown. The
// answers are numbers parted by commas, and empty items are dropped: "6,,7" gives the two answers
// 6 and 7. With only the log set, the answer list is empty and each box gets its safe answer.
BoxPrompt::BoxPrompt(QWidget* owner, std::string defaultTitle)
    : owner_(owner), defaultTitle_(std::move(defaultTitle)) {
  if (const char* answers = std::getenv("ZENVOLTA_PROMPT_ANSWERS")) {
    scripted_ = true;
    std::stringstream in(answers);
    std::string item;
    while (std::getline(in, item, ',')) {
      if (!item.empty()) answers_.push_back(std::atoi(item.c_str()));
    }
  }
  if (const char* log = std::getenv("ZENVOLTA_PROMPT_LOG")) {
    log_ = log;
    scripted_ = true;
  }
}

// In scripted mode each box takes the next answer from the list, and SafeAnswer steps in once the
// list is used up. The box is logged before it is answered; a log that cannot be opened does not
// hold up the answer. An empty title means the default one.
int BoxPrompt::MsgBox(const std::string& text, int style, const std::string& asked) {
  const std::string& title = asked.empty() ? defaultTitle_ : asked;
  if (scripted_) {
    if (!log_.empty()) {
      if (FILE* f = std::fopen(log_.c_str(), "a")) {
        // One line a box: line breaks in the text as "\r" and "\n".
        std::string flat;
        for (char ch : text) flat += ch == '\r' ? "\\r" : ch == '\n' ? "\\n" : std::string(1, ch);
        std::fprintf(f, "%d\t%s\t%s\n", style, title.c_str(), flat.c_str());
        std::fclose(f);
      }
    }
    return next_ < answers_.size() ? answers_[next_++] : SafeAnswer(style);
  }
  // Over the modal window that asks (the discovery window's "Finished!"), else the main window.
  QWidget* modal = QApplication::activeModalWidget();
  return ui::MessageBoxPrompt(modal ? modal : owner_).MsgBox(text, style, title);
}

// The order counts here: LoadForm makes the controls that the later lookups find, and hwnd_ must
// be bound before BuildDrawnMenus attaches menus to it. The trees must exist before Load or a
// command uses them, as their pointers are used without a test later on.
MDIForm1::MDIForm1(ctlhost::FormRegistry& forms, Options options)
    : ctlhost::Form("MDIForm1"),
      forms_(forms),
      options_(std::move(options)),
      splash_(options_.splash) {
  setObjectName("MDIForm1");
  forms::LoadForm(*this);
  hwnd_ = winmsg::BindWidget(this, "ThunderRT6MDIForm");
  BuildDrawnMenus();
  boxes_ = std::make_unique<BoxPrompt>(this, ProgramTitle());
  // The unit trees over the state icons; the form file always has tvwUnits.
  const ui::ImageList* zv16 = forms::ImageListOf(*this, "ilsZV16");
  unitTreeWidget_ = forms::ControlAs<QTreeWidget>(*this, "tvwUnits");
  if (!unitTreeWidget_) throw std::runtime_error("MDIForm1 has no tvwUnits");
  unitTree_ = std::make_unique<ui::QtKeyedTree>(unitTreeWidget_, zv16);
  // The recent-units and navigation trees; a form file without them gets hidden ones.
  const auto tree = [this](const char* name) {
    auto* view = forms::ControlAs<QTreeWidget>(*this, name);
    if (view) return view;
    view = new QTreeWidget(this);
    view->hide();
    return view;
  };
  recentWidget_ = tree("tvwMenu1");
  recentTree_ = std::make_unique<ui::QtKeyedTree>(recentWidget_, zv16);
  menuWidget_ = tree("tvwMenu2");
  menuTree_ = std::make_unique<ui::QtKeyedTree>(menuWidget_, zv16);
  new trees::NavigationEvents(*this, this);
  new trees::UnitTreeEvents(*this, this);
  if (auto* seek = forms::ControlAs<QLineEdit>(*this, "txtFastSeek"))
    new trees::FastSeekBox(*this, *seek);
  forms_.Adopt(this);
  WireHolders(*this);
  WireMenus();
}

MDIForm1::~MDIForm1() {
  // The strip and the menu control go before the bar they show.
  delete strip_;
  strip_ = nullptr;
  menuControl_.reset();
  menus_.reset();
  // The brush goes after the menus, because the menu bar was given it as its background by
  // SetMenuColor and does not own it.
  if (menuBrush_) gdi::DeleteObject(menuBrush_);
}

namespace {
// Finds a drawn control by key and checks its real type: a control of another class gives null,
// not a wrongly typed pointer.
template <class T>
T* Drawn(const QWidget& form, std::string_view key) {
  return dynamic_cast<T*>(forms::Control(form, key));
}
}  // namespace

QAction* MDIForm1::Menu(const std::string& key) const {
  return forms::ControlAs<QAction>(*this, key);
}

zv::zvButton* MDIForm1::Button(const std::string& key) const {
  return Drawn<zv::zvButton>(*this, key);
}

namespace {
// A menu control's caption: the text, a tab and the shortcut as the bar shows it.
std::string CaptionOf(const QAction& a) {
  // The drawn menus know a separator by its caption.
  if (a.isSeparator()) return "-";
  // An item "Open" with the shortcut Ctrl+O becomes "Open", a tab and "Ctrl+O". MirrorMenu
  // compares this whole string, so a changed shortcut counts as a changed caption.
  std::string caption = a.text().toStdString();
  if (!a.shortcut().isEmpty())
    caption += "\t" + a.shortcut().toString(QKeySequence::NativeText).toStdString();
  return caption;
}
}  // namespace

// Makes one drawn menu control for each QAction of the form and links the two through mirror_. A
// parent is sought among the actions already visited, so the control list must name a menu before
// its items; an item met earlier would get no parent and stand at the top level.
void MDIForm1::BuildDrawnMenus() {
  menus_ = std::make_unique<menu::FormMenus>();
  std::map<const QAction*, menu::MenuControl*> parents;
  for (QObject* o : FormControlList(*this)) {
    auto* a = qobject_cast<QAction*>(o);
    if (!a) continue;
    menu::MenuControl* parent = nullptr;
    for (auto& [owner, control] : parents)
      if (owner->menu() && owner->menu()->actions().contains(a)) parent = control;
    // The place in the control array; -1 marks an action that has no Index property.
    const QVariant index = a->property("Index");
    menu::MenuControl& m = menus_->Add(a->objectName().toStdString(), CaptionOf(*a), parent,
                                       index.isValid() ? index.toInt() : -1);
    m.SetChecked(a->isChecked());
    m.SetEnabled(a->isEnabled());
    m.SetVisible(a->isVisible());
    // The click handler can outlive the action, so it holds a guarded pointer that turns null when
    // Qt deletes the action.
    QPointer<QAction> guard(a);
    m.Click = [guard] {
      // The command alone: a checked item's mark is the command's to change.
      if (guard) emit guard->triggered(guard->isChecked());
    };
    // Entered before the changed signal is connected, so MirrorMenu finds its partner from the
    // first change on. The map holds a bare pointer to the control that menus_ handed out.
    mirror_[a] = &m;
    if (a->menu()) parents[a] = &m;
    connect(a, &QAction::changed, this, [this, a] { MirrorMenu(a); });
    // Without a Qt menu bar the shortcuts belong to the window itself.
    if (!a->shortcut().isEmpty()) addAction(a);
  }
  // The menus go onto the window handle first; the strip and the menu control are then given only
  // that handle. PlaceMenuBar comes last because it needs the strip.
  menus_->Attach(hwnd_);
  strip_ = new menu::MenuBarStrip(hwnd_, this);
  strip_->setObjectName("MenuBar");
  menuControl_ = zv::zvMenuControl::Create();
  menuControl_->InitProperties(hwnd_);
  PlaceMenuBar();
}

// A key that names no action looks up a null pointer, which BuildDrawnMenus never enters, so the
// answer is null in that case too.
menu::MenuControl* MDIForm1::DrawnMenu(const std::string& key) const {
  auto it = mirror_.find(Menu(key));
  return it == mirror_.end() ? nullptr : it->second;
}

// Carries a change of a Qt action over to its drawn partner. Qt sends the changed signal for other
// properties as well, such as the icon, so each value is compared first and only a real difference
// is written.
void MDIForm1::MirrorMenu(QAction* a) {
  auto it = mirror_.find(a);
  if (it == mirror_.end()) return;
  menu::MenuControl& m = *it->second;
  if (m.Checked() != a->isChecked()) m.SetChecked(a->isChecked());
  if (m.Enabled() != a->isEnabled()) m.SetEnabled(a->isEnabled());
  const std::string caption = CaptionOf(*a);
  // Worked out before the setters below, since after them both sides would be equal. Only a
  // caption or a visibility change needs a new bar; check marks and enabling do not. While
  // menuBatch_ is set, the rebuild is left to the caller.
  const bool newBar = m.Caption() != caption || m.Visible() != a->isVisible();
  if (m.Caption() != caption) m.SetCaption(caption);
  if (m.Visible() != a->isVisible()) m.SetVisible(a->isVisible());
  if (newBar && !menuBatch_) RefreshDrawnBar();
}

// Rebuilds the bar in three steps: the menus are attached again, the menu control is told of the
// new menu handle, and the strip is measured last, when the new captions are in place.
void MDIForm1::RefreshDrawnBar() {
  // The drawn items keep the texts they were prepared with: a new bar takes the new ones.
  menus_->Attach(hwnd_);
  if (menuControl_)
    winmsg::SendMessage(hwnd_, winmsg::kWmMdiSetMenu,
                        static_cast<winmsg::WPARAM>(menu::GetMenu(hwnd_)), 0);
  PlaceMenuBar();
}

// Lays the strip across the top of the window and keeps room for it with the top contents margin.
// Relayout must come first because the height is read from its result. The aligned controls are
// arranged again only if that height differs from the margin, so a repeated call costs little.
void MDIForm1::PlaceMenuBar() {
  if (!strip_) return;
  strip_->Relayout();
  const int h = strip_->height();
  strip_->setGeometry(0, 0, width(), h);
  if (contentsMargins().top() != h) {
    setContentsMargins(0, h, 0, 0);
    forms::ArrangeAligned(*this);
  }
}

void MDIForm1::SetMenuPictures() {
  constexpr std::int64_t kGreen = 0x00FF00;
  constexpr std::int64_t kNone = zv::zvMenuControl::kDefaultMask;
  struct Picture {
    const char* item;
    const char* list;
    const char* key;
    std::int64_t mask;
  };
  // "Show Updateinformation" is mnuHelp(2); (3) is the separator under it.
  static const Picture kPictures[] = {
      {"mnuFile(0)", "imlToolbarIcons", "open", kGreen},
      {"mnuFile(2)", "imlToolbarIcons", "new", kGreen},
      {"mnuFile(4)", "imlToolbarIcons", "print", kGreen},
      {"mnuEdit(0)", "imlToolbarIcons", "delete", kGreen},
      {"mnuEdit(2)", "imlToolbarIcons", "find", kGreen},
      {"mnuSoftInfo(1)", "ilsZV16", "software", kGreen},
      {"mnuSoftInfo(2)", "ilsZV16", "software", kGreen},
      {"mnuRepport(0)", "ilsZV16", "report", kGreen},
      {"mnuShow(7)", "imlToolbarIcons", "refresh", kGreen},
      {"mnuTools(3)", "ilsZV16", "discovery", kNone},
      {"mnuTools(6)", "imlToolbarIcons", "properties", kNone},
      {"mnuHelp(0)", "imlToolbarIcons", "help", kGreen},
      {"mnuHelp(1)", "imlToolbarIcons", "updalink", kGreen},
      {"mnuHelp(2)", "imlToolbarIcons", "info", kGreen},
      {"mnuUnit(2)", "imlToolbarIcons", "perfmon", kGreen},
      {"mnuUnitChange(0)", "ilsZV16", "server", kGreen},
      {"mnuUnitChange(1)", "ilsZV16", "workstation", kGreen},
      {"mnuUnitChange(2)", "ilsZV16", "portable", kGreen},
      {"mnuUnitChange(3)", "ilsZV16", "thinclient", kGreen},
      {"mnuUnitChange(4)", "ilsZV16", "printer", kGreen},
      {"mnuUnitChange(5)", "ilsZV16", "network", kGreen},
      {"mnuUnitChange(6)", "ilsZV16", "vm", kGreen},
      {"mnuUnitChange(7)", "ilsZV16", "ip-phone", kGreen},
      {"mnuUnitChange(8)", "ilsZV16", "pda", kGreen},
      {"mnuUnitChange(9)", "ilsZV16", "unknown", kGreen},
      {"mnuDBMainListView(6)", "imlToolbarIcons", "delete", kGreen},
  };
  for (const Picture& p : kPictures) {
    menu::MenuControl* item = DrawnMenu(p.item);
    const ui::ImageList* list = forms::ImageListOf(*this, p.list);
    // An item, list or picture that the form lacks is passed over, so one gap in the table's
    // entries does not keep the others from getting their icons.
    if (!item || !list || !list->Has(p.key)) continue;
    // The control keys out its mask colour: the picture's clear pixels are that colour.
    const int m = static_cast<int>(p.mask);  // an OLE colour: red in the lowest byte
    // The mask has red in its lowest byte while qRgb wants red, green, blue. For kGreen, 0x00FF00,
    // the three parts come out as 0, 0xFF and 0.
    const QImage picture = list->Picture(p.key, qRgb(m & 0xFF, (m >> 8) & 0xFF, (m >> 16) & 0xFF));
    menuControl_->SetBitmap(*item, ctlhost::StdPicture::FromImage(picture), p.mask);
    // The pop-ups are Qt menus: the same picture as their icon, sharp on a scaled screen.
    if (QAction* a = Menu(p.item)) a->setIcon(list->Icon(p.key));
  }
}

// Connects the menus, toolbar buttons, panes and timer to their handlers. The counts given to hand
// are upper bounds: an index without an action is skipped, so a form may have fewer items.
void MDIForm1::WireMenus() {
  // The caption is read when the item is chosen, not here, so executeCommand gets the text as
  // LocalizeForm left it. tagOf names the menu whose data holds the key of the thing it was opened
  // for; SetMenuTag puts it there. Without tagOf the key is empty.
  const auto hand = [this](const char* name, int count, const char* tagOf) {
    for (int i = 0; i < count; ++i) {
      QAction* a = Menu(Key(name, i));
      if (!a) continue;
      connect(a, &QAction::triggered, this, [this, a, tagOf] {
        std::string key = tagOf ? Menu(tagOf)->data().toString().toStdString() : "";
        if (executeCommand) executeCommand(a->text().toStdString(), key);
      });
    }
  };
  for (const char* name : {"mnuFile", "mnuSoftInfo", "mnuRepport", "mnuTools", "mnuHelp",
                           "mnuCRepMenu", "mnuUnitGroups"})
    hand(name, 10, nullptr);
  for (const char* name : {"mnuEdit", "mnuShow", "mnuUnit", "mnuUnitChange"})
    hand(name, 14, "mnu(7)");
  hand("mnuGroup", 6, "mnu(9)");
  for (int i : {0, 2})
    if (QAction* a = Menu(Key("mnuEventList", i)))
      connect(a, &QAction::triggered, this, [this, i] { mnuEventList_Click(i); });
  // The items are enabled or disabled each time the menu is about to show, so they follow the unit
  // that is tagged at that moment.
  if (QAction* unit = Menu("mnu(7)"); unit && unit->menu())
    connect(unit->menu(), &QMenu::aboutToShow, this, [this] { OpenUnitPopup(); });
  if (QAction* edit = Menu("cMenuTop"); edit && edit->menu())
    connect(edit->menu(), &QMenu::aboutToShow, this, [this] { cMenuTop_Click(); });
  for (int i : {0, 2, 3, 4, 5, 7})
    if (QAction* a = Menu(Key("cMenu", i)))
      connect(a, &QAction::triggered, this, [this, i] { cMenu_Click(i); });
  for (int i = 0; i < 9; ++i) {
    zv::zvButton* b = Button(Key("zvBmnu", i));
    if (!b) continue;
    // A toolbar button sends its Tag as the command, where a menu item sends its caption. The tag
    // is copied from the form's property once, here.
    b->extender().Tag = b->property("Tag").toString().toStdString();
    b->Click = [this, b] {
      std::string key = Menu("mnu(7)")->data().toString().toStdString();
      if (executeCommand) executeCommand(b->extender().Tag, key);
    };
  }
  for (int i = 0; i < 5; ++i)
    if (zv::zvButton* b = Button(Key("zvBNav", i))) b->Click = [this, i] { zvBNav_Click(i); };
  if (zv::zvButton* frame = Button("zvBfr1")) frame->Resize = [this] { LayoutNavigationPane(); };
  if (zv::zvButton* frame = Button("zvBfr2")) frame->Resize = [this] { LayoutUnitPane(); };
  // A theme change of the toolbar runs SetMenuC again, which takes the menu, splitter and holder
  // colours from that same bar.
  if (zv::zvButton* bar = Button("zvBToolbar"))
    bar->ThemeChange = [this](com::Value&, std::int32_t&) { SetMenuC(); };
  // The toolbar's pictures, drawn at the 16 pixels of their image lists: the control's own
  // 32 would push a caption past the button's right edge.
  static const std::pair<const char*, const char*> kPictures[] = {
      {"zvBmnu(0)", "open"}, {"zvBmnu(1)", "delete"},     {"zvBmnu(3)", "print"},
      {"zvBmnu(2)", "find"}, {"zvBmnu(6)", "properties"}, {"zvBmnu(4)", "discovery"},
      {"zvBmnu(8)", "home"}, {"zvBmnu(7)", "updalink"},   {"zvMenuBtn", "find"}};
  for (const auto& [button, key] : kPictures) {
    ui::ImageList* list = forms::ImageListOf(*this, "imlToolbarIcons");
    if (list && !list->Has(key)) list = forms::ImageListOf(*this, "ilsZV16");
    if (zv::zvButton* b = Button(button); b && list && list->Has(key)) {
      b->SetPictureSize(zv::zvButton::size16x16);
      b->SetPicture(forms::ControlPicture(*list, key));
    }
  }
  if (auto* timer = forms::ControlAs<QTimer>(*this, "Timer1"))
    connect(timer, &QTimer::timeout, this, [this] {
      // The timer may tick all the time; the work is done only while the item for
      // kRefreshSystemState is checked.
      if (QAction* a = Menu("mnuShow(5)"); a && a->isChecked()) RefreshIcons();
    });
}

// Measures the frame and its parts in twips, lets LayoutNavPane work out the rectangles and places
// the controls from top to bottom. It runs at each resize of the frame and ends by giving the
// holders their share of the window.
void MDIForm1::LayoutNavigationPane() {
  auto* frame = Button("zvBfr1");
  if (!frame) return;
  const auto tw = [](int px) { return px * kTwips; };
  // With move set, the control takes the whole rectangle. Without it, only the top and the width
  // are taken, and the control keeps its own left edge and height.
  const auto place = [&](QWidget* w, const TwipsRect& r, bool move) {
    if (!w) return;
    // A negative size ends the whole sequence through the catch below: controls placed before it
    // keep their new places, those after it and the main window's layout are left alone. A missing
    // control has already returned by now and cannot cause this.
    if (r.width < 0 || r.height < 0) throw std::out_of_range("negative size");
    if (move)
      w->setGeometry(r.left / kTwips, r.top / kTwips, r.width / kTwips, r.height / kTwips);
    else
      w->setGeometry(w->x(), r.top / kTwips, r.width / kTwips, w->height());
  };
  // A missing section button counts with height 0, so it takes no room in the layout.
  std::array<int, 5> heights{};
  for (int i = 0; i < 5; ++i)
    if (zv::zvButton* b = Button(Key("zvBNav", i))) heights[i] = tw(b->height());
  auto* label = Button("zvBlbl1");
  auto* bar = Button("zvBlbl4");
  auto* menu = forms::ControlAs<QTreeWidget>(*this, "tvwMenu2");
  const NavPaneLayout l =
      LayoutNavPane(tw(frame->width()), tw(frame->height()), label ? tw(label->height()) : 0,
                    bar ? tw(bar->height()) : 0, heights, menu ? tw(menu->y()) : 0);
  // Painting is held back while the controls move one by one. The catch swallows the exception, so
  // the line that turns painting on again is reached after a failed layout too.
  frame->setUpdatesEnabled(false);
  try {
    place(label, l.lblRecent, false);
    for (int i = 0; i < 5; ++i) place(Button(Key("zvBNav", i)), l.nav[i], true);
    place(bar, l.bar, true);
    place(forms::ControlAs<QTreeWidget>(*this, "tvwMenu1"), l.recent, true);
    place(Button("zvBlbl3"), l.lblExplorer, false);
    place(menu, l.menu, true);
    // The view takes what the panes leave of the window's width (beside the side panel too).
    LayoutMainWindow();
  } catch (const std::exception&) {
    // A pane too short for its trees keeps the rest as it was.
  }
  frame->setUpdatesEnabled(true);
  frame->update();
}

// Needs the frame, the label and the tree together and does nothing if one is missing. The label's
// width is held at 0 or more; a negative height for the tree leaves the tree where it was, but the
// main window is still laid out.
void MDIForm1::LayoutUnitPane() {
  auto* frame = Button("zvBfr2");
  auto* label = Button("zvBlbl2");
  auto* tree = forms::ControlAs<QTreeWidget>(*this, "tvwUnits");
  if (!frame || !label || !tree) return;
  const manager::UnitPaneLayout l =
      manager::LayoutUnitPane(frame->width() * kTwips, frame->height() * kTwips,
                              label->y() * kTwips, label->height() * kTwips);
  label->resize(std::max(0, l.label.width / kTwips), label->height());
  if (l.tree.height >= 0)
    tree->setGeometry(l.tree.left / kTwips, l.tree.top / kTwips, l.tree.width / kTwips,
                      l.tree.height / kTwips);
  LayoutMainWindow();
}

void MDIForm1::Load() {
  // 1.
  if (!options_.uiFontName.empty()) {
    menuControl_->Font().SetName(options_.uiFontName);
    menuControl_->Font().SetSize(9);
  }
  Step("menu font");
  // 2. The whole screen, frame and all: its title bar stays on the screen.
  ui::FitFrameTo(*this, ui::ScreenArea(*this));
  // 3. State icons.
  if (ui::ImageList* zv16 = forms::ImageListOf(*this, "ilsZV16"))
    for (const auto& [type, state] : StateIconPairs())
      zv16->Overlay(type + "-" + state, type, state);
  Step("state icons");
  // 4. The menus' new captions reach the drawn bar at once, at the end.
  menuBatch_ = true;
  LocalizeForm(*this, options_.uiFontName);
  menuBatch_ = false;
  // While menuBatch_ was set, MirrorMenu copied each new caption to the drawn items but built no
  // bar; this one rebuild shows them all.
  RefreshDrawnBar();
  Step("localise");
  // 5.
  menuControl_->SetUseSystemFont(false);
  menuControl_->SetMenuDrawStyle(zv::zvMenuControl::DS_XP);
  menuControl_->SetDrawStyle(zv::zvMenuControl::MS_Custom);
  menuControl_->SetDisplayShadow(true);
  SetMenuPictures();
  PlaceMenuBar();
  Step("drawn menus");
  // 6.
  SetMenuC();
  Step("colours");
  // 7.
  LockMainWindowUpdate(true);
  // 8.
  LoadtvwMenu("");
  Step("navigation tree");
  // 9.
  SetHolderWidth(commands::Holder::kMiddle, InnerWidth() -
                                                SplitterWidth(commands::Splitter::kTree) -
                                                SplitterWidth(commands::Splitter::kUnits));
  // 10.
  const std::string key = ManagerKey(options_.programPath.stem().string());
  display_ = ReadDisplayOptions(key);
  SetOptionChecked(commands::OptionItem::kSoftwareCache, display_.softwareCache);
  if (display_.softwareCache && swCacheOn) *swCacheOn = true;
  // The software cache item above is set to the stored value either way. These three are only ever
  // switched on, so a check mark that comes with the form stays when the stored option is off.
  if (display_.showValidItems) SetOptionChecked(commands::OptionItem::kShowValidItems, true);
  if (display_.showSplitItems) SetOptionChecked(commands::OptionItem::kSplitUnits, true);
  if (display_.refreshSystemState)
    SetOptionChecked(commands::OptionItem::kRefreshSystemState, true);
  Step("display options");
  // 11.
  std::string last = registry::GetRegValue(reg::kHkeyCurrentUser, key, "LastFile");
  // An empty entry means that no database is opened. The start-up checks further down learn the
  // outcome from rsUnits, not from this call.
  if (!last.empty()) db::OpenDatabase(last, *this);
  Step("last database");
  // Asked to end meanwhile: nothing more is shown or asked.
  if (jet::StopRequested()) {
    // The early way out must release the lock as well, since the release is what repaints the
    // window.
    LockMainWindowUpdate(false);
    return;
  }
  // 12.
  (void)HostView(*this, 1, "frmHomePage");  // attaching reports nothing of its own
  Step("home page");
  // 13.
  if (auto* seek = forms::ControlAs<QLineEdit>(*this, "txtFastSeek"))
    ShowCueText(*seek, Res(kFastSeekHint));
  DoEvents();
  LockMainWindowUpdate(false);
  // The splash timer is started only now, so its time does not run out while the steps above are
  // still opening the database and the first view.
  if (splash_) splash_->EnableTimer();
  DoEvents();
  Step("splash timer");
  // 14.
  StartupEnv env;
  env.prompt = &Prompt();
  env.programPath = options_.programPath;
  env.today = Today();
  env.splashNotTopMost = [this] { SplashNotTopMost(); };
  db::DbState& state = db::Db();
  env.databaseOpen = state.rsUnits != nullptr;
  // databaseOpen is tested first because rsUnits is null without an open database; unitsEmpty then
  // stays false, so "no database" and "no units" remain two different cases.
  env.unitsEmpty = env.databaseOpen && state.rsUnits->RecordCount() == 0;
  env.showWizard = [this] {
    if (ctlhost::Form* wizard = forms_.Get("frmWizard")) ShowModal(*wizard, true);
  };
  env.endApplication = [this] { EndApplication(); };
  Step("start-up checks");
  StartupChecks(env);
}

// Takes the colours from the toolbar's current theme and spreads them to the menu control, the
// menu bar, the splitters, the holders and the open views. Load calls it once and each theme
// change calls it again, so it must be fit to run repeatedly.
void MDIForm1::SetMenuC() {
  zv::zvButton* bar = Button("zvBToolbar");
  if (!bar) return;
  const zv::tMenuColorType c = bar->GetButtonColor();
  const MenuAttributes a = MenuAttributesOf(c);
  menuControl_->SetCustomAttributes(
      a.topMenuBack, a.topMenuSelected, a.expandedMenuSelectedBack, a.topMenuHot,
      a.selectedItemBorder, a.menuBorder, a.sideBar, a.checkBox, a.checkBorder, a.gradientOne,
      a.gradientTwo, a.topMenuHotBorder, a.selectedFore, a.useGradient, a.useHeaderGradient);
  SetMenuColor(static_cast<std::uint32_t>(c.ToolBar.Back.StartColor), false);
  // The translated colour has red in the lowest byte: 0x00C8D0D4 means red 0xD4, green 0xD0 and
  // blue 0xC8.
  const std::uint32_t back = TranslateColor(static_cast<std::uint32_t>(c.DefaultBackColor));
  const QColor backColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF);
  for (const char* name : {"zvSplit1", "zvSplit2", "zvFormHolder1", "zvFormHolder2"})
    if (auto* w = forms::ControlAs<QWidget>(*this, name)) {
      QPalette p = w->palette();
      p.setColor(QPalette::Window, backColor);
      w->setPalette(p);
    }
  // IsFormLoaded is asked before Get, so that a change of colour does not load a view that nobody
  // opened.
  for (const char* name : {"frmHomePage", "frmHardware", "frmTools", "frmSoftTotalInst",
                           "frmSoftTotal", "frmReport", "frmReport1", "frmpdh", "frmListUnits"})
    if (forms_.IsFormLoaded(name))
      if (ctlhost::Form* f = forms_.Get(name)) {
        QPalette p = f->palette();
        p.setColor(QPalette::Window, backColor);
        f->setPalette(p);
      }
}

void MDIForm1::SetMenuColor(std::uint32_t oleColor, bool submenus) {
  const gdi::HBRUSH brush = gdi::CreateSolidBrush(TranslateColor(oleColor));
  menu::MenuInfo info;
  // Without the submenu flag only the bar itself takes the colour; SetMenuC asks for just that.
  info.fMask = submenus ? menu::kMimBackground | menu::kMimApplyToSubmenus : menu::kMimBackground;
  info.hbrBack = brush;
  menu::SetMenuInfo(menu::GetMenu(hwnd_), info);
  menu::DrawMenuBar(hwnd_);
  // The bar holds the new brush now; the one before can go.
  if (menuBrush_) gdi::DeleteObject(menuBrush_);
  // Kept because the menu uses the brush without owning it. It is deleted at the next colour
  // change or by the destructor.
  menuBrush_ = brush;
}

// Collects the enabled state of the unit menu's items, has the free function of the same name
// change it by the tagged unit and the loaded view, and writes all of it back. The namespace
// prefix on that call is needed, as the member would hide the free function.
void MDIForm1::OpenUnitPopup() {
  UnitPopupState state;
  for (int i = 0; i < 14; ++i)
    if (QAction* a = Menu(Key("mnuUnit", i))) state.enabled[i] = a->isEnabled();
  const std::string tag = Menu("mnu(7)")->data().toString().toStdString();
  manager::OpenUnitPopup(state, tag, forms_.IsFormLoaded("frmHardware"), db::Db().rsUnits.get());
  for (int i = 0; i < 14; ++i)
    if (QAction* a = Menu(Key("mnuUnit", i))) a->setEnabled(state.enabled[i]);
}

// Works on ListView1 of whatever form the middle holder shows at the moment; with no form or no
// such list it does nothing. Index 2 selects all rows and index 0 deletes the selected ones.
void MDIForm1::mnuEventList_Click(int index) {
  ctlhost::Form* hosted =
      Holder(commands::Holder::kMiddle) ? Holder(commands::Holder::kMiddle)->ChildForm() : nullptr;
  auto* list = hosted ? forms::ControlAs<QTreeWidget>(*hosted, "ListView1") : nullptr;
  if (!list) return;
  if (index == 2) {
    list->selectAll();
    list->setFocus();
    return;
  }
  if (index != 0) return;
  std::vector<std::string> keys;
  std::vector<QTreeWidgetItem*> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    if (!row->isSelected()) continue;
    // keys and rows grow together, so keys[i] belongs to rows[i]. Both are gathered before
    // anything is deleted, since each deleted row would shift the positions of those after it.
    keys.push_back(trees::NodeKey(row));
    rows.push_back(row);
  }
  const std::vector<std::string> removed = DeleteEventRows(keys, db::Db().rsMessages.get());
  // The keys removed are some of the selected ones, in list order: a row whose delete failed
  // is skipped, not the one after it.
  std::size_t next = 0;
  // With A, B and C selected and B failing, removed holds A and C: i = 0 deletes A, i = 1 does not
  // match C and keeps B, i = 2 deletes C.
  for (std::size_t i = 0; i < rows.size() && next < removed.size(); ++i)
    if (keys[i] == removed[next]) {
      delete rows[i];
      ++next;
    }
  DoEvents();
  com::DispArgs args{com::Value(std::string())};
  (void)hosted->Invoke("RefreshInfo", com::DispKind::kMethod, args);  // a view without it stays
}

// The numbers are those that HostView takes: 1 for the middle holder, 2 for the side one. Other
// numbers give null.
zv::zvFormHolder* MDIForm1::FormHolder(int number) {
  return number == 1   ? Holder(commands::Holder::kMiddle)
         : number == 2 ? Holder(commands::Holder::kSide)
                       : nullptr;
}

void MDIForm1::SetViewItems(const ViewItems& items) {
  const auto set = [this](const char* key, bool on) {
    if (QAction* a = Menu(key)) a->setEnabled(on);
  };
  const auto button = [this](const char* key, bool on) {
    if (zv::zvButton* b = Button(key)) b->SetEnabled(on);
  };
  set("mnuEdit(0)", items.Delete);
  set("mnuEdit(2)", items.Find);
  set("mnuFile(4)", items.Print);
  // The toolbar buttons follow the same three flags as their menu items, so a command cannot be on
  // in one place and off in the other.
  button("zvBmnu(1)", items.Delete);
  button("zvBmnu(2)", items.Find);
  button("zvBmnu(3)", items.Print);
  if (items.ClearFindCheck) SetToolbarChecked(2, false);
}

// A prompt given in the options goes before the window's own boxes, and everything here that asks
// a question must go through this method to honour it.
ui::Prompt& MDIForm1::Prompt() {
  return options_.prompt ? *options_.prompt : *boxes_;
}

void MDIForm1::SplashNotTopMost() {
  // The splash stays shown, only no longer in front; once its timer closed it, nothing.
  if (splash_ && splash_->isVisible()) SetTopMost(*splash_, false);
}

std::string MDIForm1::OpenDatabaseDialog(const std::string& title) {
  std::string caption = title;
  return manager::OpenDatabaseDialog(this, caption, db::Db().DatabaseFolder);
}

// Pending events run before this returns, so other handlers, even the one for closing the window,
// may be called in the middle of the method that calls it. Don't rely on state read before the
// call without checking it again.
void MDIForm1::DoEvents() {
  QApplication::processEvents();
}

void MDIForm1::LockMainWindowUpdate(bool lock) {
  // Holding a whole top-level window's updates back leaves X servers showing its first frame,
  // so the lock only repaints everything when it is released.
  if (lock) return;
  for (QWidget* w : findChildren<QWidget*>()) w->update();
  update();
}

// Switches to a section: the hourglass goes up, the recordsets are read again, the section buttons
// are marked, and the view is hosted if it is not loaded yet. An index outside 0 to 4 gets the
// hourglass and the new reading of the recordsets, but no change of view.
void MDIForm1::zvBNav_Click(int index) {
  static const char* const kForms[5][2] = {{"frmHardware", nullptr},
                                           {"frmSoftTotalInst", "frmSoftTotal"},
                                           {"frmReport", "frmReport1"},
                                           {"frmTools", nullptr},
                                           {"frmLicense", nullptr}};
  static const char* const kSections[5] = {"Hardware", "Software", "Report", nullptr, "License"};
  DoEvents();
  zv::zvButton* clicked = index >= 0 && index <= 4 ? Button(Key("zvBNav", index)) : nullptr;
  // The button has a pointer of its own, which is put back at the end; the window's pointer simply
  // returns to the default.
  const std::int16_t ownPointer = clicked ? clicked->MousePointer() : 0;
  if (clicked) clicked->SetMousePointer(static_cast<std::int16_t>(commands::kPointerHourglass));
  SetMousePointer(commands::kPointerHourglass);
  DoEvents();
  db::RequeryRecordsets();
  if (index >= 0 && index <= 4) {
    for (int i = 0; i < 5; ++i) SetSectionChecked(i, i == index);
    const auto* names = kForms[index];
    // Either form of a pair counts as the section being there. With index 1 and only frmSoftTotal
    // loaded, loaded is true: the marks change, but neither the view nor the navigation tree is
    // replaced.
    const bool loaded =
        forms_.IsFormLoaded(names[0]) || (names[1] && forms_.IsFormLoaded(names[1]));
    if (!loaded) {
      // The lock lasts to the end of this block, so hosting, splitter and widths are changed under
      // it, and the navigation tree is loaded after it is released.
      commands::UpdateLock lock(*this);
      (void)HostView(*this, 1, names[0]);  // attaching reports nothing of its own
      SetSplitterVisible(commands::Splitter::kUnits, index == 0);
      LayoutMainWindow();
      // The tag is the key that SetUnitTreeTag left on the tree. A newly hosted frmHardware shows
      // no unit yet, so the old key must not linger.
      if (index == 0)
        if (auto* units = forms::ControlAs<QTreeWidget>(*this, "tvwUnits"))
          units->setProperty("Tag", QString());
    }
    // The Tools section, index 3, has no tree of its own, so the navigation tree stays as it is
    // there.
    if (!loaded && kSections[index]) LoadtvwMenu(kSections[index]);
  }
  if (clicked) clicked->SetMousePointer(ownPointer);
  SetMousePointer(commands::kPointerDefault);
  DoEvents();
}

bool MDIForm1::IsFormLoaded(std::string_view formName) const {
  return forms_.IsFormLoaded(formName);
}

std::string MDIForm1::HostedFormName() const {
  return ChildFormName(commands::Holder::kMiddle);
}

bool MDIForm1::SplitUnits() const {
  return OptionChecked(commands::OptionItem::kSplitUnits);
}

// Callers must be ready for null: the find results exist only while frmFind is loaded, and an id
// not listed here has no tree.
ui::KeyedTree* MDIForm1::Tree(units::UnitTreeId id) {
  switch (id) {
    case units::UnitTreeId::kUnits:
      return unitTree_.get();
    case units::UnitTreeId::kRecent:
      return recentTree_.get();
    case units::UnitTreeId::kFindResults:
      if (forms_.IsFormLoaded("frmFind"))
        if (auto* find = dynamic_cast<units::ShownUnitsForm*>(forms_.Get("frmFind")))
          return find->ShownTree();
      return nullptr;
    default:
      return nullptr;
  }
}

ui::KeyedList* MDIForm1::List(units::UnitListId id) {
  // Asking never loads a window.
  if (id == units::UnitListId::kListUnits) {
    if (!forms_.IsFormLoaded("frmListUnits")) return nullptr;
    auto* form = dynamic_cast<units::ShownUnitsForm*>(forms_.Get("frmListUnits"));
    return form != nullptr ? form->ShownList() : nullptr;
  }
  const char* name = id == units::UnitListId::kReport    ? "frmReport"
                     : id == units::UnitListId::kReport3 ? "frmReport3"
                                                         : nullptr;
  if (name == nullptr || !forms_.IsFormLoaded(name)) return nullptr;
  auto* form = dynamic_cast<units::UnitListForm*>(forms_.Get(name));
  return form ? &form->UnitList() : nullptr;
}

void MDIForm1::ShowModal(ctlhost::Form& form, bool mainWindowOwner) {
  (void)mainWindowOwner;  // every modal window is the main window's: shown over it, kept above
  // A form made outside the registry shows nothing.
  (void)ShowModalForm(forms_, form.Name(), this);
}

void MDIForm1::Attach(commands::Holder holder, ctlhost::Form& form) {
  // Attaching reports nothing of its own.
  (void)HostView(*this, holder == commands::Holder::kMiddle ? 1 : 2, form.Name());
}

std::string MDIForm1::ChildFormName(commands::Holder holder) const {
  zv::zvFormHolder* h = Holder(holder);
  ctlhost::Form* child = h ? h->ChildForm() : nullptr;
  return child ? child->Name() : std::string();
}

void MDIForm1::SetHolderVisible(commands::Holder holder, bool visible) {
  if (zv::zvFormHolder* h = Holder(holder)) {
    h->setVisible(visible);
    forms::ArrangeAligned(*this);
  }
}

bool MDIForm1::HolderVisible(commands::Holder holder) const {
  zv::zvFormHolder* h = Holder(holder);
  // isHidden asks for the holder's own flag. isVisible would also be false while the main window
  // itself is not shown, and the layout would then treat a side holder in use as absent.
  return h && !h->isHidden();
}

void MDIForm1::SetThemeBackgroundChild(commands::Holder holder, bool on) {
  if (zv::zvFormHolder* h = Holder(holder)) h->SetThemeBackgroundChild(on);
}

void MDIForm1::SetHolderWidth(commands::Holder holder, int twips) {
  zv::zvFormHolder* h = Holder(holder);
  if (!h || twips < 0) return;  // a width below zero cannot be set
  // Half a pixel is added so that the division rounds to the nearest one: 22 twips give 29 / 15 =
  // 1 pixel, 23 give 30 / 15 = 2.
  h->resize((twips + kTwips / 2) / kTwips, h->height());
  forms::ArrangeAligned(*this);
}

void MDIForm1::SetSplitterVisible(commands::Splitter splitter, bool visible) {
  if (zv::zvSplit* s = Split(splitter)) {
    s->setVisible(visible);
    forms::ArrangeAligned(*this);
  }
}

bool MDIForm1::SplitterVisible(commands::Splitter splitter) const {
  zv::zvSplit* s = Split(splitter);
  // The splitter's own flag, for the same reason as in HolderVisible.
  return s && !s->isHidden();
}

// A hidden splitter still reports its width, which is why LayoutMainWindow passes its visibility
// along as a separate value. A missing one counts as 0.
int MDIForm1::SplitterWidth(commands::Splitter splitter) const {
  zv::zvSplit* s = Split(splitter);
  return s ? s->width() * kTwips : 0;
}

int MDIForm1::InnerWidth() const {
  return width() * kTwips;
}

bool MDIForm1::SectionChecked(int index) const {
  zv::zvButton* b = Button(Key("zvBNav", index));
  return b && b->Checked();
}

void MDIForm1::SetSectionChecked(int index, bool checked) {
  if (zv::zvButton* b = Button(Key("zvBNav", index))) b->SetChecked(checked);
}

bool MDIForm1::ToolbarChecked(int index) const {
  zv::zvButton* b = Button(Key("zvBmnu", index));
  return b && b->Checked();
}

void MDIForm1::SetToolbarChecked(int index, bool checked) {
  if (zv::zvButton* b = Button(Key("zvBmnu", index))) b->SetChecked(checked);
}

// The first button with this caption wins. No match gives 0, the same number as the first button.
int MDIForm1::ToolbarIndexByCaption(const std::string& caption) const {
  for (int i = 0; i < 9; ++i)
    if (zv::zvButton* b = Button(Key("zvBmnu", i)); b && b->Caption() == caption) return i;
  return 0;
}

// Ties each option to the menu item that holds its state; the check mark is what OptionChecked
// reads. An option without an item reads as off, and setting it does nothing.
QAction* MDIForm1::OptionAction(commands::OptionItem item) const {
  switch (item) {
    case commands::OptionItem::kShowValidItems:
      return Menu("mnuShow(2)");
    case commands::OptionItem::kSplitUnits:
      return Menu("mnuShow(3)");
    case commands::OptionItem::kRefreshSystemState:
      return Menu("mnuShow(5)");
    case commands::OptionItem::kSoftwareCache:
      return Menu("mnuSoftInfo(6)");
  }
  return nullptr;
}

bool MDIForm1::OptionChecked(commands::OptionItem item) const {
  QAction* a = OptionAction(item);
  return a && a->isChecked();
}

void MDIForm1::SetOptionChecked(commands::OptionItem item, bool checked) {
  if (QAction* a = OptionAction(item)) {
    // Qt reports an action as checked only if it is checkable, so this comes first. The change
    // then reaches the drawn menu through MirrorMenu.
    a->setCheckable(true);
    a->setChecked(checked);
  }
}

std::string MDIForm1::SelectedMenuKey() const {
  return trees::NodeKey(menuWidget_->currentItem());
}

void MDIForm1::RemoveMenuNode(const std::string& key) {
  menuTree_->RemoveNode(key);
}

// Shares the window's width between the two holders, with the splitters and the side holder's
// visibility taken into account. It runs on each resize of the window or a pane and after a view
// is hosted. A negative share is ignored by SetHolderWidth, so that holder keeps its last width.
void MDIForm1::LayoutMainWindow() {
  const HolderWidths w = MainHolderWidths(InnerWidth(), SplitterWidth(commands::Splitter::kTree),
                                          SplitterWidth(commands::Splitter::kUnits),
                                          SplitterVisible(commands::Splitter::kUnits),
                                          HolderVisible(commands::Holder::kSide));
  SetHolderWidth(commands::Holder::kSide, w.holder2);
  SetHolderWidth(commands::Holder::kMiddle, w.holder1);
}

void MDIForm1::LoadTreeView() {
  trees::LoadTreeView(*this, cache_);
}

void MDIForm1::BuildSoftwareIndex() {
  // The filter is loaded again, so that the index-mode lists that follow use the current one.
  catalogue_.reloadFilter(softwareFilter_);
  // The cached snapshot is used only if softwareCacheOn_ is set and answers true when asked;
  // otherwise the installed software is read from the open database.
  const bool fromCache = softwareCacheOn_ && softwareCacheOn_();
  catalogue_.BuildSoftwareIndex(fromCache ? software::SnapshotCache(cache_)
                                          : software::ReadUnitSoftware(db::Db()));
}

void MDIForm1::RefreshIcons() {
  trees::RefreshIcons(*this, unitTreeWidget_, [this] {
    if (ctlhost::Form* report3 = forms_.Get("frmReport3")) {
      com::DispArgs none;
      (void)report3->Invoke("ListUnits", com::DispKind::kMethod, none);  // the list stays as it is
    }
  });
}

void MDIForm1::FastSeek() {
  if (auto* seek = forms::ControlAs<QLineEdit>(*this, "txtFastSeek")) trees::FastSeek(*this, *seek);
}

void MDIForm1::SetStatusPanel(int panel, const std::string& text) {
  auto* bar = forms::ControlAs<QStatusBar>(*this, "StatusBar1");
  if (!bar) return;
  // Only labels that sit directly on the bar count as panels, so a label inside another widget
  // does not shift the numbering. Panels are numbered from 1: panel 1 is panels[0], and a number
  // outside the range is ignored.
  const QList<QLabel*> panels = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  if (panel >= 1 && panel <= panels.size())
    panels[panel - 1]->setText(QString::fromStdString(text));
}

void MDIForm1::ShowBuildError(const std::string& description) {
  // The window may have been disabled during the build; it has to take input again once the
  // message is gone. The splash is closed before the box appears, so it cannot lie in front of it.
  setEnabled(true);
  if (forms_.IsFormLoaded("frmSplash"))
    if (ctlhost::Form* splash = forms_.Get("frmSplash")) splash->close();
  Prompt().MsgBox(description, ui::kVbCritical, ProgramTitle());
}

void MDIForm1::SetUnitTreeTag(const std::string& key) {
  unitTreeWidget_->setProperty("Tag", QString::fromStdString(key));
}

namespace {
const char* PopupKey(trees::PopupMenu menu) {
  switch (menu) {
    case trees::PopupMenu::kUnit:
      return "mnu(7)";
    case trees::PopupMenu::kGroup:
      return "mnu(9)";
    case trees::PopupMenu::kFolder:
      return "mnu(11)";
  }
  return "";
}
}  // namespace

// The tag lives in the data of the menu action, where the handlers made by WireMenus and
// OpenUnitPopup read it back.
void MDIForm1::SetMenuTag(trees::PopupMenu menu, const std::string& tag) {
  if (QAction* a = Menu(PopupKey(menu))) a->setData(QString::fromStdString(tag));
}

void MDIForm1::SetGroupItemEnabled(int item, bool enabled) {
  if (QAction* a = Menu(Key("mnuGroup", item))) a->setEnabled(enabled);
}

void MDIForm1::Popup(trees::PopupMenu menu) {
  // popup returns at once and does not wait for a choice; the chosen item comes in later through
  // its own signal.
  if (QAction* a = Menu(PopupKey(menu)); a && a->menu()) a->menu()->popup(QCursor::pos());
}

void MDIForm1::ShowUnitSplitter() {
  SetSplitterVisible(commands::Splitter::kUnits, true);
}

bool MDIForm1::IsFormLoaded(const std::string& name) const {
  return forms_.IsFormLoaded(name);
}

void MDIForm1::AttachHardware() {
  (void)HostView(*this, 1, "frmHardware");  // attaching reports nothing of its own
}

void MDIForm1::ShowUnitHardware(long id, bool keepOutOfRecent, bool fillAgain) {
  if (auto* window = dynamic_cast<unitviews::UnitWindow*>(forms_.Get("frmHardware")))
    unitviews::ShowUnitHardware(*this, *window, db::Db(), static_cast<std::int32_t>(id),
                                keepOutOfRecent, fillAgain);
}

bool MDIForm1::ShowOnlyUnitsWithData() const {
  return OptionChecked(commands::OptionItem::kShowValidItems);
}

void MDIForm1::PopupUnitMenu(const std::string& key) {
  // The tag goes first: showing the menu runs OpenUnitPopup, which reads the tag to decide which
  // items are enabled.
  SetMenuTag(trees::PopupMenu::kUnit, key);
  Popup(trees::PopupMenu::kUnit);
}

// The colour behind the middle view, for painting that should blend in with it; white stands in
// when the holder is missing.
QColor MDIForm1::HolderColor() {
  zv::zvFormHolder* h = FormHolder(1);
  if (h == nullptr) return Qt::white;
  const std::uint32_t bgr = TranslateColor(h->BackColor());
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

void MDIForm1::PopupEditMenu(cEditMenu& menu, const QPoint& at) {
  // Set before the menu opens, because cMenuTop_Click uses it without a test while opening. The
  // pointer is only borrowed and is used again when an item is chosen, after this method has
  // returned, so the caller's object must live until then.
  editMenu_ = &menu;
  if (QAction* a = Menu("cMenuTop"); a && a->menu()) a->menu()->popup(at);
}

void MDIForm1::PopupEditMenu(QWidget* box, const QPoint& at) {
  // One edit menu object serves all boxes that bring none of their own; it is pointed at the box
  // that asks now, and the one before is let go.
  ownEditMenu_.SetObject(box);
  PopupEditMenu(ownEditMenu_, at);
}

// Asks the current edit menu what is possible each time the menu opens. Item 7, select all, is not
// asked about and keeps the state it has.
void MDIForm1::cMenuTop_Click() {
  const auto enable = [this](int i, bool on) {
    if (QAction* a = Menu(Key("cMenu", i))) a->setEnabled(on);
  };
  enable(0, editMenu_->CanUndo());
  enable(2, editMenu_->CanCut());
  enable(3, editMenu_->CanCopy());
  enable(4, editMenu_->CanPaste());
  enable(5, editMenu_->CanCut());  // delete needs a selection, as cut does
}

// The indexes match those connected in WireMenus, so a new item needs an entry in both places.
void MDIForm1::cMenu_Click(int index) {
  switch (index) {
    case 0:
      editMenu_->Undo();
      break;
    case 2:
      editMenu_->Cut();
      break;
    case 3:
      editMenu_->Copy();
      break;
    case 4:
      editMenu_->Paste();
      break;
    case 5:
      editMenu_->Delete(true);
      break;
    case 7:
      editMenu_->SelectAll();
      break;
    default:
      break;
  }
}

void MDIForm1::PopupEventListMenu() {
  if (QAction* a = Menu("mnu(8)"); a && a->menu()) a->menu()->popup(QCursor::pos());
}

void MDIForm1::LoadtvwMenu(const std::string& section) {
  trees::LoadtvwMenu(*menuWidget_, *menuTree_, section);
}

void MDIForm1::LoadtvwMenu2() {
  trees::LoadtvwMenu2(*recentWidget_, *recentTree_, SettingsKey());
}

void MDIForm1::AddRecentUnit(std::int32_t id, bool write) {
  trees::AddRecentUnit(*recentWidget_, *recentTree_, id, write, SettingsKey());
}

void MDIForm1::tvwMenu2_MouseUp(int button, int shift, float x, float y) {
  trees::tvwMenu2_MouseUp(*this, button, shift, x, y);
}

void MDIForm1::PopupReportMenu() {
  if (QAction* a = Menu("mnu(10)"); a && a->menu()) a->menu()->popup(QCursor::pos());
}

void MDIForm1::RunCommand(const std::string& text, const std::string&, const std::string& key) {
  // executeCommand works on a copy, so nothing it does to the key reaches the caller. The unnamed
  // second argument plays no part.
  std::string k = key;
  if (executeCommand) executeCommand(text, k);
}

int MDIForm1::HolderWidth(commands::Holder holder) const {
  zv::zvFormHolder* h = Holder(holder);
  return h ? h->width() * kTwips : 0;
}

void MDIForm1::SetSplitterLeft(commands::Splitter splitter, int twips) {
  // The splitters stand in the aligned column; a move is redone by the arrangement.
  if (zv::zvSplit* s = Split(splitter)) s->move(twips / kTwips, s->y());
  forms::ArrangeAligned(*this);
}

std::string MDIForm1::SettingsKey() const {
  // Only the file name without folder and extension counts: for app.exe, ManagerKey is given
  // "app". Load reads the display options and the last database under the same key.
  return ManagerKey(options_.programPath.stem().string());
}

void MDIForm1::SetMousePointer(int pointer) {
  if (pointer == commands::kPointerHourglass)
    setCursor(Qt::WaitCursor);
  else
    unsetCursor();
}

// The single way to end the program. The flag is set before close, because close calls closeEvent,
// which would otherwise turn the request away and call this method again. A second call returns at
// once, so options_.exit runs once at most.
void MDIForm1::EndApplication() {
  if (ending_) return;
  ending_ = true;
  Step("end");
  DetachHolders(*this);
  close();  // closeEvent lets it pass while ending
  // Inside the close request's own handling Qt does not close a second time: hidden here.
  hide();
  if (options_.exit) options_.exit();
}

void MDIForm1::closeEvent(QCloseEvent* event) {
  if (ending_) {
    event->accept();
    return;
  }
  // The user's own close request is turned down first; EndApplication then detaches the holders
  // and closes the window itself, and that second request passes through the branch above.
  event->ignore();
  EndApplication();
}

void MDIForm1::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  // A resize can arrive while the form is still loading, before the strip is made. Only the width
  // follows the window here; the height stays as PlaceMenuBar measured it.
  if (strip_) strip_->setGeometry(0, 0, width(), strip_->height());
  // A minimised window has no useful width, so the holders keep the widths they had.
  if (!isMinimized()) LayoutMainWindow();
}

zv::zvSplit* MDIForm1::Split(commands::Splitter s) const {
  // Anything other than kTree means the units splitter; Holder below likewise takes anything other
  // than kMiddle as the side holder.
  return Drawn<zv::zvSplit>(*this, s == commands::Splitter::kTree ? "zvSplit1" : "zvSplit2");
}

zv::zvFormHolder* MDIForm1::Holder(commands::Holder h) const {
  return Drawn<zv::zvFormHolder>(
      *this, h == commands::Holder::kMiddle ? "zvFormHolder1" : "zvFormHolder2");
}

}  // namespace manager
