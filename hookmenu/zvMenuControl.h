#pragma once
// The owner-drawn menu control: it takes over a form's menus, making every item owner-drawn
// with the item's own text and type kept in an item entry, routes the form's and its MDI
// client's menu messages, and speaks the registered "InitMenuMsg" protocol by which the
// control on an MDI frame lets the control on the active child prepare the frame's menu bar.

#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hookmenu/cHookingThunk.h"
#include "hookmenu/cSubclassingThunk.h"
#include "platform/com/Dispatch.h"
#include "platform/ctlhost/LateBound.h"
#include "platform/ctlhost/PropertyBag.h"
#include "platform/ctlhost/StdFont.h"
#include "platform/ctlhost/StdPicture.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuControls.h"

namespace zv {

class cMemDC;
using ctlhost::FontObject;
// A picture handed over late-bound (the Pic argument of SetBitmap).
using ctlhost::PictureObject;

class zvMenuControl : public ISubclassingSink,
                      public IMenuHookClient,
                      public com::Dispatch,
                      public std::enable_shared_from_this<zvMenuControl> {
 public:
  enum UcsDrawStyle { DS_NORMAL = 1, DS_XP = 2 };
  enum UcsMenuStyle { MS_Default = 1, MS_Custom = 2 };

  // Made shared: the subclassers and the menu hook refer to it.
  static std::shared_ptr<zvMenuControl> Create();
  ~zvMenuControl() override;

  void Init(winmsg::HWND hwnd);

  // The container's defaults for a new control, or its stored values; both end with Init.
  void InitProperties(winmsg::HWND container);
  // Failures of the first group are skipped; from the User colours on they are returned.
  com::Error ReadProperties(const ctlhost::PropertyBag& bag, winmsg::HWND container);
  com::Error WriteProperties(ctlhost::PropertyBag& bag) const;
  // The container's notice of a changed property; an empty name: some property.
  std::function<void(const std::string&)> propertyChanged;
  // The control's own size in pixels, both ways.
  int ControlSize() const { return metrics_.edge + 32; }

  int AutoColumn() const { return autoColumn_; }
  void SetAutoColumn(int value);
  int BitmapSize() const { return bitmapSize_; }
  void SetBitmapSize(int value);
  bool UseSystemFont() const { return useSystemFont_; }
  void SetUseSystemFont(bool value);
  // The control's own font object: a change of it, by anyone, rebuilds the metrics.
  ctlhost::StdFont& Font() { return font_; }
  const ctlhost::StdFont& Font() const { return font_; }
  void SetFont(const ctlhost::StdFont& font);
  bool DisplayShadow() const { return displayShadow_; }
  void SetDisplayShadow(bool value);
  int DrawStyle() const { return drawStyle_; }
  void SetDrawStyle(int value);
  int MenuDrawStyle() const { return menuDrawStyle_; }
  void SetMenuDrawStyle(int value);
  bool RightToLeft() const { return rightToLeft_; }
  void SetRightToLeft(bool value);
  bool SelectDisabled() const { return selectDisabled_; }
  void SetSelectDisabled(bool value);

  // The colours of MS_Custom.
  struct UserColours {
    std::uint32_t checkBack = 0;
    std::uint32_t checkBorder = 0;
    std::uint32_t gradientOne = 0;
    std::uint32_t gradientTwo = 0;
    std::uint32_t menuBorder = 0;
    std::uint32_t selectedItemFore = 0;
    std::uint32_t selectedMenuBack = 0;
    std::uint32_t selectedMenuBorder = 0;
    std::uint32_t sideBar = 0;
    std::uint32_t topMenuBack = 0;
    std::uint32_t topMenuHotBorder = 0;
    std::uint32_t topMenuHot = 0;
    std::uint32_t topMenuSelected = 0;
    bool useGradient = false;
    bool useTopMenuGradient = false;
  };
  const UserColours& User() const { return user_; }
  // By name ("UserSideBarColour", ...): stores, then the change notice. Colours take a
  // number or a text of one; false for an unknown name or a value that is no number.
  bool SetUserProperty(const std::string& name, const com::Value& value);
  com::Value UserProperty(const std::string& name) const;
  // All fifteen at once, no change notices; the bar is drawn again.
  com::Value SetCustomAttributes(std::uint32_t topMenuBack, std::uint32_t topMenuSelected,
                                 std::uint32_t expandedMenuSelectedBack, std::uint32_t topMenuHot,
                                 std::uint32_t selectedItemBorder, std::uint32_t menuBorder,
                                 std::uint32_t sideBar, std::uint32_t checkBox,
                                 std::uint32_t checkBorder, std::uint32_t gradientOne,
                                 std::uint32_t gradientTwo, std::uint32_t topMenuHotBorder,
                                 std::uint32_t selectedFore, bool useGradient,
                                 bool useHeaderGradient);

  // Icons, keyed "#" and a menu control's key, in the order added, keys without regard to case.
  struct IconEntry {
    ctlhost::Picture picture;
    std::int64_t mask = 0;
    std::string key;
  };
  static constexpr std::int64_t kDefaultMask = 0xFF00FF;
  void SetBitmap(const menu::MenuControl& control, ctlhost::Picture picture,
                 std::int64_t maskColor = kDefaultMask);
  void SetBitmapByCaption(const std::string& controlKey, ctlhost::Picture picture,
                          std::int64_t maskColor = kDefaultMask);
  // For the property page.
  std::vector<IconEntry> GetBitmapCollection() const { return icons_; }
  void SetBitmapCollection(std::vector<IconEntry> icons);
  std::vector<menu::MenuControl*> GetMenuControls() const;
  // The icon of an item by its text before the tab; null when none.
  const IconEntry* pvFindIcon(const std::string& text) const;

  // Events; every argument may be changed by the handler.
  std::function<void(ctlhost::StdFont& font, std::string& caption, std::uint32_t& foreColour)>
      CustomDrawItemFont;
  std::function<void(ctlhost::StdFont& font, std::string& caption, std::uint32_t& foreColour,
                     std::uint32_t& backColour, std::uint32_t& borderColour)>
      CustomDrawItemHoverFont;

  const com::DispatchTable& Table() const override;

  // Metrics (rebuilt by pvInitMetrics).
  struct Metrics {
    int edge = 0;
    int frame = 0;
    bool plain = false;
    int textHeight = 0;  // T
    int itemHeight = 0;  // H
  };
  const Metrics& CurrentMetrics() const { return metrics_; }
  // The computed palette: OLE colours (system colours stay system colours) or RGB blends.
  struct Palette {
    std::uint32_t selectionBorder = 0;
    std::uint32_t selectionFill = 0;
    std::uint32_t selectionText = 0;
    std::uint32_t selectedCheckFill = 0;
    std::uint32_t menuBorder = 0;
    std::uint32_t iconColumn = 0;
    std::uint32_t itemText = 0;
    std::uint32_t checkFill = 0;
    std::uint32_t checkMark = 0;
    std::uint32_t disabledCheckBorder = 0;
    std::uint32_t disabledCheckFill = 0;
    std::uint32_t disabledText = 0;
    std::uint32_t menuBar = 0;
    std::uint32_t menuBackground = 0;
  };
  const Palette& ComputedPalette() const { return palette_; }
  // Each channel (a x c1 + (255 - a) x c2) / 255, halves to even.
  static gdi::ColorRef pvBlendColour(std::uint32_t c1, std::uint32_t c2, int a);
  // Measures a text in the measuring font in one line (tests put a fixed one in place).
  using TextMeasure = std::function<gdi::Rect(const ctlhost::StdFont& font, const std::string&)>;
  void SetTextMeasure(TextMeasure measure);
  bool pvMeasureItem(winmsg::LPARAM measureItem);

  // Raised with the selected item's caption, or an empty text.
  std::function<void(const std::string&)> Highlight;

  // Item entries: menu, text, fType, bar, id joined by chr(1); 1-based in item data.
  const std::vector<std::string>& ItemEntries() const { return entries_; }
  struct Entry {
    menu::HMENU menu = 0;
    std::string text;
    winmsg::UINT type = 0;
    bool bar = false;
    winmsg::UINT id = 0;
  };
  static Entry ParseEntry(const std::string& entry);

  // Read by the pop-up windows' handling.
  bool InMenuLoop() const { return inMenuLoop_; }
  menu::HMENU MenuBar() const { return menuBar_; }
  winmsg::HWND FrameWindow() const { return frameWindow_; }
  winmsg::HWND FormWindow() const { return form_; }
  struct Selection {
    menu::HMENU subMenu = 0;
    winmsg::Rect itemRect;
    menu::HMENU itemMenu = 0;
    bool rightJustified = false;
  };
  const Selection& SelectionState() const { return selection_; }
  winmsg::UINT InitMenuMsg() const { return initMenuMsg_; }

  // The platform's version as major x 256 + minor.
  int OsVersion() const { return osVersion_; }

  bool pvHandleMenuChar(menu::HMENU menu, int character, winmsg::LRESULT& result) const;
  // Gives the items of one menu (0: of all) their own look back.
  void pvRestoreMenus(menu::HMENU menu);

  bool pvDrawItem(winmsg::LPARAM drawItem);
  // The icon ready to draw, (BitmapSize + 2) squared, 0xFF00FF where it is clear.
  std::unique_ptr<cMemDC> pvIconImage(const ctlhost::Picture& picture, std::int64_t mask) const;
  std::unique_ptr<cMemDC> pvDisabledIconImage(const ctlhost::Picture& picture,
                                              std::int64_t mask) const;
  // The caption an event shows: the text before the tab, one leading "&" and "&&" undone.
  static std::string EventCaption(const std::string& text);

  void After(winmsg::LRESULT&, winmsg::HWND, winmsg::UINT, winmsg::WPARAM,
             winmsg::LPARAM) override {}
  void Before(bool& bHandled, winmsg::LRESULT& lReturn, winmsg::HWND& hWnd, winmsg::UINT& uMsg,
              winmsg::WPARAM& wParam, winmsg::LPARAM& lParam) override;
  void pvHookPopup(winmsg::HWND hwnd) override;

  // The pop-up windows taken over, in order (key "#" and the handle).
  std::vector<winmsg::HWND> PopupWindows() const;
  // The frame image of a pop-up window, built on first need; null for a window not taken over.
  cMemDC* pvBuildPopupFrame(winmsg::HWND hwnd);
  bool HasFrameImage(winmsg::HWND hwnd) const;
  // The frame images held: those of the pop-up windows and the one kept for the next.
  int FrameImageCount() const;
  // Where the screen behind a pop-up comes from (x, y, width, height in screen pixels).
  using ScreenGrab = std::function<QImage(int, int, int, int)>;
  static void SetScreenGrab(ScreenGrab grab);

 private:
  zvMenuControl();
  void pvInitMenu(menu::HMENU menu, bool bar);
  winmsg::HWND ActiveMdiChild();
  void RaiseHighlight(const std::string& caption);
  void MenuSelect(bool& handled, winmsg::LRESULT& result, winmsg::WPARAM wParam,
                  winmsg::LPARAM lParam);

  winmsg::HWND form_ = 0;
  menu::HMENU menuBar_ = 0;
  std::unique_ptr<cSubclassingThunk> formSub_;
  std::unique_ptr<cSubclassingThunk> mdiSub_;
  winmsg::HWND frameWindow_ = 0;
  bool inMenuLoop_ = false;
  std::vector<std::string> entries_;
  // A pop-up window taken over: its subclasser, the styles it had, its frame image.
  struct Popup {
    winmsg::HWND hwnd = 0;
    std::unique_ptr<cSubclassingThunk> sub;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::unique_ptr<cMemDC> frame;
  };
  Popup* FindPopup(winmsg::HWND hwnd);
  void PopupBefore(bool& handled, winmsg::LRESULT& result, winmsg::HWND hwnd, winmsg::UINT msg,
                   winmsg::WPARAM wParam, winmsg::LPARAM lParam);
  void PositionPopup(winmsg::HWND hwnd, winmsg::WindowPos& pos);
  void ReleasePopup(winmsg::HWND hwnd);
  void pvJoinBarItem(cMemDC& frame, const winmsg::Rect& e, const winmsg::Rect& f,
                     const winmsg::Rect& it, bool rightJustified, int limit, int Hb, int& rb,
                     int& value);
  std::vector<Popup> popups_;
  // The last released frame image, wiped, kept for the next pop-up: a new bitmap per pop-up
  // costs more than all its drawing.
  std::unique_ptr<cMemDC> spareFrame_;
  int popupX_ = 0;
  int popupY_ = 0;
  int barOffset_ = 0;
  bool upward_ = false;
  bool printing_ = false;
  Selection selection_;
  void pvInitMetrics();
  gdi::Rect MeasureText(const std::string& text) const;
  gdi::Rect MeasureText(const ctlhost::StdFont& font, const std::string& text) const;
  const ctlhost::StdFont& MeasuringFont() const;
  // The font a pop-up item's text is drawn in, from the font its surface starts with: the
  // control font's face and size, each style set when either font has it.
  void MergeControlFont(ctlhost::StdFont& font) const;

  void Notify(const std::string& name) const;
  void RedrawBar() const;
  bool pvHighContrast() const;
  void DrawBarItem(cMemDC& dc, const winmsg::DrawItemStruct& dis, winmsg::UINT state,
                   const Entry& entry, std::uint32_t& textColour);
  bool DrawPopupItem(cMemDC& dc, const winmsg::DrawItemStruct& dis, winmsg::UINT state,
                     const Entry& entry, ctlhost::StdFont* font, std::uint32_t& textColour);

  int autoColumn_ = 0;
  int bitmapSize_ = 16;
  bool useSystemFont_ = true;
  bool displayShadow_ = true;
  int drawStyle_ = MS_Default;
  int menuDrawStyle_ = DS_NORMAL;
  bool rightToLeft_ = false;
  bool selectDisabled_ = true;
  UserColours user_;
  std::vector<IconEntry> icons_;
  bool copyingFont_ = false;
  std::unique_ptr<FontObject> fontObject_;
  ctlhost::StdFont font_{"Tahoma", 8};
  ctlhost::StdFont systemFont_;
  Metrics metrics_;
  Palette palette_;
  TextMeasure measure_;
  int osVersion_ = 0;
  winmsg::UINT initMenuMsg_ = 0;
  bool reposted_ = false;
};

}  // namespace zv
