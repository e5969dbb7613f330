/*
 * Turns plain sizes, colours, registry texts and tags into layouts, menu colours, option flags,
 * icon keys and popup states, and leaves it to the caller to apply them. Nothing is kept between
 * calls except constant tables. The popup and the event deletion take a recordset from the caller
 * and move its current row while they search; both get the row number from a key through
 * TagUnitId. Reading the display options only fetches the registry texts, and the decisions fall
 * in the parser.
 */
#include "manager/main/MainWindowRules.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "common/registry/Registry.h"
#include "platform/gdi/System.h"
#include "platform/jet/Recordset.h"
#include "platform/registry/Registry.h"

namespace manager {
namespace {

constexpr int kMenuFree = 120;  // zvFormHolder1 without the side pane
constexpr int kSideFree = 60;   // zvFormHolder1 beside the side pane
constexpr int kNarrower = 25;   // labels, trees and buttons against their frame
constexpr int kLabelTop = 397;
constexpr int kTreeLeft = 10;
constexpr int kRecentHeight = 1800;
constexpr int kUnitTreeFree = 410;

// Red sits in the lowest byte, so Rgb(239, 186, 123) gives 0x7BBAEF. The parts must lie in 0 to
// 255, since a larger one would spill into its neighbour.
std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r | (g << 8) | (b << 16));
}

// The cast to unsigned char matters: std::toupper is undefined for the negative values a plain
// char can hold.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// With width 10000 and both splits 100, holder2 is 2000, and holder1 is 7800 when split2 and
// holder2 are visible, 7840 with holder2 alone, 9680 with split2 alone and 9780 with neither.
// holder2 gets its fifth even while it is hidden.
HolderWidths MainHolderWidths(int width, int split1, int split2, bool split2Visible,
                              bool holder2Visible) {
  HolderWidths w;
  w.holder2 = width / 5;
  if (split2Visible && !holder2Visible)
    w.holder1 = width - split1 - split2 - kMenuFree;
  else if (!holder2Visible)
    w.holder1 = width - split1 - kMenuFree;
  else if (split2Visible)
    w.holder1 = width - split1 - split2 - w.holder2;
  else
    w.holder1 = width - split1 - w.holder2 - kSideFree;
  return w;
}

NavPaneLayout LayoutNavPane(int width, int height, int labelHeight, int barHeight,
                            const std::array<int, 5>& buttonHeights, int menuTopBefore) {
  NavPaneLayout l;
  const int inner = width - kNarrower;
  l.lblRecent = {0, kLabelTop, inner, labelHeight};
  int top = height;
  // Works upwards from the pane's bottom edge, lowering top by one button at a time; index picks
  // the button, not its place in the stack. With height 6000 and buttons of 300, button 3 lands at
  // 5700 and button 0, the last, at 4500. The bar then sits directly on the final top, so it must
  // be placed after this loop.
  for (int index : kNavStackOrder) {
    top -= buttonHeights[index];
    l.nav[index] = {0, top, inner, buttonHeights[index]};
  }
  l.bar = {0, top - barHeight, width, barHeight};
  l.recent = {kTreeLeft, kLabelTop + labelHeight, inner, kRecentHeight};
  l.lblExplorer = {0, l.recent.top + l.recent.height, inner, labelHeight};
  const int menuTop = l.lblExplorer.top + l.lblExplorer.height;
  // The top is the new one, but the height is counted from the top the menu had before this
  // layout. With the bar at 4300 and a former top of 2700 the height is 1600.
  l.menu = {kTreeLeft, menuTop, inner, l.bar.top - menuTopBefore};
  return l;
}

UnitPaneLayout LayoutUnitPane(int width, int height, int labelTop, int labelHeight) {
  UnitPaneLayout l;
  l.label = {0, labelTop, width - kNarrower, labelHeight};
  // The height does not depend on labelTop: height 5000 and a label of 250 give 4340.
  l.tree = {kTreeLeft, labelTop + labelHeight, width - kNarrower,
            height - labelHeight - kUnitTreeFree};
  return l;
}

std::uint32_t TranslateColor(std::uint32_t oleColor) {
  if (oleColor & 0x80000000u) {
    // 0x8000000F asks for system colour 15, while 0x80000100 has index 256, beyond the accepted
    // range, and gives 0.
    const std::uint32_t index = oleColor & 0x7FFFFFFFu;
    if (index > 0xFF) return 0;
    return gdi::GetSysColor(static_cast<int>(index)) & 0xFFFFFFu;
  }
  return oleColor & 0xFFFFFFu;
}

// The values are matched to the fields by position alone. Thirteen of them share one type, so two
// swapped entries would still compile. The theme's colours are cast bit for bit and not
// translated, so a system colour keeps its high bit here.
MenuAttributes MenuAttributesOf(const zv::tMenuColorType& c) {
  const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  return MenuAttributes{u(c.ToolBar.Back.StartColor),
                        u(c.ToolBar.Back.StartColor),
                        Rgb(255, 251, 198),
                        u(c.MenuButton.Move.StartColor),
                        0,
                        u(c.NavigationButton.Frame.StartColor),
                        Rgb(255, 0, 0),
                        Rgb(239, 186, 123),
                        u(c.NavigationButton.Frame.StartColor),
                        u(c.MenuButton.Back.StartColor),
                        u(c.MenuButton.Back.StopColor),
                        u(c.NavigationButton.Frame.StartColor),
                        0,
                        true,
                        true};
}

DisplayOptions ParseDisplayOptions(const std::string& softwareCache, const std::string& validItems,
                                   const std::string& splitItems, const std::string& refresh) {
  // A missing value arrives as empty text and counts as on, whereas the software cache needs an
  // explicit "1". Four empty texts therefore give the same options as a default DisplayOptions.
  const auto notZero = [](const std::string& v) { return v.empty() || v[0] != '0'; };
  DisplayOptions o;
  o.softwareCache = !softwareCache.empty() && softwareCache[0] == '1';
  o.showValidItems = notZero(validItems);
  o.showSplitItems = notZero(splitItems);
  o.refreshSystemState = notZero(refresh);
  return o;
}

DisplayOptions ReadDisplayOptions(const std::string& managerKey) {
  const auto get = [&](const char* name) {
    return registry::GetRegValue(reg::kHkeyCurrentUser, managerKey, name);
  };
  const std::string cache = get("SoftwareCache");
  const std::string valid = get("ShowValidItems");
  const std::string split = get("ShowSplitItems");
  const std::string refresh = get("RefreshSystemState");
  return ParseDisplayOptions(cache, valid, split, refresh);
}

const std::vector<std::string>& Zv16Keys() {
  static const std::vector<std::string> keys = {
      "software2", "software",    "home",           "card",     "disk",
      "cdrom",     "workstation", "monitoradapter", "net",      "user",
      "os",        "bios",        "sound",          "desktop",  "keyboard",
      "mouse",     "tape",        "scsi",           "usb",      "ports",
      "modem",     "display",     "infrared",       "pcmcia",   "printer",
      "ram",       "cpu",         "chip",           "share",    "network2",
      "network",   "server",      "unknown",        "service",  "date",
      "default",   "thinclient2", "thinclient",     "portable", "vm",
      "ip-phone2", "ip-phone",    "pda2",           "pda",      "volume",
      "snr",       "smartcard",   "imagedevice",    "pci",      "discovery",
      "wmi",       "battery2",    "battery",        "report",   "report2",
      "root",      "grp",         "failure",        "warning",  "ok",
      "pie",       "status",      "license",        "gps2",     "gps",
      "inactive"};
  return keys;
}

std::vector<std::pair<std::string, std::string>> StateIconPairs() {
  static const char* const kStates[] = {"ok", "warning", "failure", "inactive"};
  static const char* const kTypes[] = {"server",  "workstation", "portable", "thinclient",
                                       "printer", "network",     "vm",       "ip-phone",
                                       "pda",     "gps",         "unknown"};
  std::vector<std::pair<std::string, std::string>> pairs;
  // The state is the outer loop, so the pairs come in blocks of eleven: the first is (server, ok)
  // and the twelfth (server, warning).
  for (const char* state : kStates)
    for (const char* type : kTypes) pairs.emplace_back(type, state);
  return pairs;
}

const std::vector<std::string>& ToolbarIconKeys() {
  static const std::vector<std::string> keys = {"open",     "new",     "print",      "delete",
                                                "find",     "refresh", "properties", "help",
                                                "updalink", "info",    "perfmon"};
  return keys;
}

std::optional<std::int32_t> TagUnitId(const std::string& tag) {
  const std::size_t at = tag.find('@');
  // Without an "@" the position is npos and substr takes the whole text, so "12" and "12@x" both
  // give 12.
  const std::string id = tag.substr(0, at);
  std::int32_t value = 0;
  const char* end = id.data() + id.size();
  const auto [ptr, ec] = std::from_chars(id.data(), end, value);
  // from_chars stops at the first character that does not fit, so ptr has to reach the end: "12a"
  // is refused, as are a leading blank or plus sign and a number beyond 32 bits. "-5" is accepted.
  if (id.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

void OpenUnitPopup(UnitPopupState& state, const std::string& tag, bool hardwareLoaded,
                   jet::Recordset* units) {
  auto& e = state.enabled;
  e[9] = hardwareLoaded;
  // The state outlives one opening, so items switched off last time are switched on again before
  // the tag is looked at.
  for (int i : {0, 1, 2, 4, 13}) e[i] = true;
  if (tag == "Multi") {
    for (int i : {0, 1, 2, 4, 13}) e[i] = false;
    return;
  }
  if (tag.empty() || tag.find('@') == std::string::npos || !units) return;
  const std::string before = tag.substr(0, tag.find('@'));
  // A tag starting with "0@" skips the search, and the row the recordset already stands on decides
  // the items.
  if (before != "0") {
    if (!units->MoveFirst() || units->Eof()) return;
    const std::optional<std::int32_t> id = TagUnitId(tag);
    // A key that is no number names no unit.
    if (!id || !units->FindFirst("[ID] = " + std::to_string(*id)) || units->NoMatch()) {
      e[2] = e[4] = false;
      return;
    }
  }
  // Matters for the "0" case, where the recordset may stand on no row; the items then stay
  // enabled.
  if (units->Eof() || units->Bof()) return;
  const std::string os = Upper(units->ValueOrNull("OS").ToText());
  const auto has = [&](const char* text) { return os.find(text) != std::string::npos; };
  // The text was upper-cased, so the names looked for must be in capitals. The first match wins:
  // "Windows 7 Professional" enables items 2 and 4, "Windows 98" only item 4 of the two, "Cisco
  // IOS" only item 2, and an unlisted system neither.
  if (has("WINDOWS XP") || has("WINDOWS NT") || has("WINDOWS 2000") || has("VISTA") ||
      has("2008") || has("WINDOWS 7") || has("SERVER 2003")) {
    e[2] = e[4] = true;
  } else if (has("WINDOWS 98")) {
    e[2] = false;
    e[4] = true;
  } else if (has("CISCO IOS")) {
    e[2] = true;
    e[4] = false;
  } else {
    e[2] = e[4] = false;
  }
}

std::vector<std::string> DeleteEventRows(const std::vector<std::string>& selectedKeys,
                                         jet::Recordset* messages) {
  std::vector<std::string> removed;
  for (const std::string& key : selectedKeys) {
    // Tested again for each key because the deletion before may have removed the last row. Keys
    // not reached by then are missing from the result, even the summary key.
    if (!messages || !messages->MoveFirst() || messages->Eof()) break;
    if (key != "OutDate@dbID") {
      const std::optional<std::int32_t> id = TagUnitId(key);
      // A row that could not be deleted stays in the list as in the table.
      if (id && messages->FindFirst("[ID] = " + std::to_string(*id)) && !messages->NoMatch() &&
          !messages->Delete().ok())
        continue;
    }
    removed.push_back(key);
  }
  return removed;
}

}  // namespace manager
