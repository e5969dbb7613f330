#pragma once
// The main window's rules that need no window: pane widths and the two pane layouts in twips,
// the menu colours, the display options, the state-icon keys, the "Unit" popup's item states
// and the event list's delete.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "uicontrols/modButton.h"

namespace jet {
class Recordset;
}

namespace manager {

// ---- Layout (twips) ----
struct HolderWidths {
  int holder1 = 0;
  int holder2 = 0;
};
// LayoutMainWindow: zvFormHolder2 a fifth of W, zvFormHolder1 by which panes are visible.
HolderWidths MainHolderWidths(int width, int split1, int split2, bool split2Visible,
                              bool holder2Visible);

struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TwipsRect&) const = default;
};
// The navigation pane inside zvBfr1 (W x H). buttonHeights are zvBNav(0..4)'s heights.
struct NavPaneLayout {
  TwipsRect lblRecent;           // zvBlbl1
  std::array<TwipsRect, 5> nav;  // zvBNav(0..4)
  TwipsRect bar;                 // zvBlbl4
  TwipsRect recent;              // tvwMenu1
  TwipsRect lblExplorer;         // zvBlbl3
  TwipsRect menu;                // tvwMenu2; height may come out negative
};
NavPaneLayout LayoutNavPane(int width, int height, int labelHeight, int barHeight,
                            const std::array<int, 5>& buttonHeights, int menuTopBefore);
// The section buttons from the bottom up.
inline constexpr std::array<int, 5> kNavStackOrder = {3, 2, 4, 1, 0};

struct UnitPaneLayout {
  TwipsRect label;  // zvBlbl2 (width only)
  TwipsRect tree;   // tvwUnits
};
UnitPaneLayout LayoutUnitPane(int width, int height, int labelTop, int labelHeight);

// ---- Colours ----
// An OLE colour as red-green-blue: a system colour (high bit) by its index (0 for a bad one),
// else the low 24 bits.
std::uint32_t TranslateColor(std::uint32_t oleColor);

// SetCustomAttributes' fifteen values, in its parameters' order.
struct MenuAttributes {
  std::uint32_t topMenuBack, topMenuSelected, expandedMenuSelectedBack, topMenuHot,
      selectedItemBorder, menuBorder, sideBar, checkBox, checkBorder, gradientOne, gradientTwo,
      topMenuHotBorder, selectedFore;
  bool useGradient, useHeaderGradient;
};
MenuAttributes MenuAttributesOf(const zv::tMenuColorType& c);

// ---- Display options ----
struct DisplayOptions {
  bool softwareCache = false;
  bool showValidItems = true;
  bool showSplitItems = true;
  bool refreshSystemState = true;
};
// Only the first character counts: SoftwareCache on with "1", the others off with "0".
DisplayOptions ParseDisplayOptions(const std::string& softwareCache, const std::string& validItems,
                                   const std::string& splitItems, const std::string& refresh);
DisplayOptions ReadDisplayOptions(const std::string& managerKey);

// ---- Image lists ----
// ilsZV16's 66 designed keys, in order.
const std::vector<std::string>& Zv16Keys();
// The 44 overlay keys the load adds: every type under "ok", "warning", "failure", "inactive".
std::vector<std::pair<std::string, std::string>> StateIconPairs();  // (type, state)
// imlToolbarIcons' keys.
const std::vector<std::string>& ToolbarIconKeys();

// ---- Popups ----
// The unit ID before the first "@" as a 32-bit number; nullopt for any other text.
std::optional<std::int32_t> TagUnitId(const std::string& tag);

// The "Unit" popup's items that its opening sets.
struct UnitPopupState {
  std::array<bool, 14> enabled{};
  UnitPopupState() { enabled.fill(true); }
};
// Runs the opening on the states: tag of mnu(7), whether frmHardware is loaded, the units.
void OpenUnitPopup(UnitPopupState& state, const std::string& tag, bool hardwareLoaded,
                   jet::Recordset* units);

// The event list's "Delete": for each selected key in list order, deletes the message row it
// names (not the OutDate@dbID summary row). Stops when the messages are empty. The keys of
// rows to take out of the list, in order.
std::vector<std::string> DeleteEventRows(const std::vector<std::string>& selectedKeys,
                                         jet::Recordset* messages);

}  // namespace manager
