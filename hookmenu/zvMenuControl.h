#pragma once
// The owner-drawn menu control: it takes over a form's menus, making every item owner-drawn
// with the item's own text and type kept in an item entry, routes the form's and its MDI
// client's menu messages, and speaks the registered "InitMenuMsg" protocol by which the
// control on an MDI frame lets the control on the active child prepare the frame's menu bar.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hookmenu/cHookingThunk.h"
#include "hookmenu/cSubclassingThunk.h"
#include "platform/ctlhost/StdFont.h"
#include "platform/menu/Menu.h"

namespace zv {

class zvMenuControl : public ISubclassingSink,
                      public IMenuHookClient,
                      public std::enable_shared_from_this<zvMenuControl> {
 public:
  // Made shared: the subclassers and the menu hook refer to it.
  static std::shared_ptr<zvMenuControl> Create();
  ~zvMenuControl() override;

  void Init(winmsg::HWND hwnd);

  int AutoColumn() const { return autoColumn_; }
  void SetAutoColumn(int value) { autoColumn_ = value; }
  int BitmapSize() const { return bitmapSize_; }
  void SetBitmapSize(int value);
  bool UseSystemFont() const { return useSystemFont_; }
  void SetUseSystemFont(bool value);
  const ctlhost::StdFont& Font() const { return font_; }
  void SetFont(const ctlhost::StdFont& font);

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

  // Where drawing plugs in; false: not handled.
  std::function<bool(winmsg::LPARAM drawItem)> DrawItem;

  void After(winmsg::LRESULT&, winmsg::HWND, winmsg::UINT, winmsg::WPARAM,
             winmsg::LPARAM) override {}
  void Before(bool& bHandled, winmsg::LRESULT& lReturn, winmsg::HWND& hWnd, winmsg::UINT& uMsg,
              winmsg::WPARAM& wParam, winmsg::LPARAM& lParam) override;
  void pvHookPopup(winmsg::HWND hwnd) override;

  // The pop-up windows taken over, in order (key "#" and the handle).
  std::vector<winmsg::HWND> PopupWindows() const;

 private:
  zvMenuControl() = default;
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
  std::vector<std::pair<winmsg::HWND, std::unique_ptr<cSubclassingThunk>>> popups_;
  Selection selection_;
  void pvInitMetrics();
  gdi::Rect MeasureText(const std::string& text) const;
  const ctlhost::StdFont& MeasuringFont() const;

  int autoColumn_ = 0;
  int bitmapSize_ = 16;
  bool useSystemFont_ = true;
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
