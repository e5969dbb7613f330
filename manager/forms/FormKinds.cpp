/*
 * Holds the table of control kinds and decides which JSON keys a form or a control may carry. The
 * table is built on first use and is constant from then on, so lookups can hand out pointers into
 * it. A control's key is accepted when it is common to controls of that sort, which depends on the
 * kind's geometry and drawn flag, or when the kind's own list has it. Names inside a bag are
 * listed in the table but compared by the form reader. Forms have a separate list.
 */
#include "manager/forms/FormKinds.h"

#include <algorithm>

namespace forms {

namespace {

// The comparison is exact, so a key in the wrong case is refused.
bool In(const std::vector<std::string_view>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The defaults describe a placed control that holds no others and keeps no bag. Arguments are
// positional, so a row that needs a later one spells out those before it, as Timer does to reach
// its geometry. The views are not copied into strings: names and keys must be literals or
// otherwise outlive the table.
Kind K(std::string_view name, std::vector<std::string_view> properties, bool container = false,
       bool drawn = false, Geometry geometry = Geometry::kPlaced,
       std::vector<std::string_view> bagKeys = {}) {
  return Kind{name, std::move(properties), container, drawn, geometry, std::move(bagKeys)};
}

// A row lists what its kind takes beyond the common keys. Kinds with geometry kNone get none of
// the placed keys, which is why Timer and Menu name Enabled themselves. The drawn kinds have an
// empty property list, since their state is kept in the bag.
std::vector<Kind> MakeKinds() {
  using G = Geometry;
  return {
      K("CommandButton", {"Caption", "Default", "Cancel", "Style", "Picture"}),
      K("Label", {"Caption", "Alignment", "AutoSize", "BackStyle", "WordWrap", "BorderStyle"}),
      K("TextBox", {"Text", "MultiLine", "ScrollBars", "Locked", "MaxLength", "PasswordChar",
                    "BorderStyle", "Alignment"}),
      K("CheckBox", {"Caption", "Value"}),
      K("OptionButton", {"Caption", "Value"}),
      K("Frame", {"Caption", "BorderStyle"}, true),
      K("ComboBox", {"Text", "Style", "List"}),
      K("ListBox", {"MultiSelect", "Sorted", "List"}),
      K("PictureBox", {"Picture", "BorderStyle", "AutoRedraw", "ScaleMode"}, true),
      K("Timer", {"Interval", "Enabled"}, false, false, G::kNone),
      K("SSTab", {"Tabs", "TabCaption", "Tab", "TabControls"}, true),
      K("Menu", {"Caption", "Shortcut", "Checked", "Enabled", "Visible", "WindowList"}, true, false,
        G::kNone),
      K("ListView", {"View", "LabelEdit", "HideSelection", "FullRowSelect", "GridLines", "Sorted",
                     "SortKey", "SortOrder", "ColumnHeaders", "SmallIcons"}),
      K("StatusBar", {"Panels"}),
      K("TreeView", {"LineStyle", "Indentation", "LabelEdit", "HideSelection"}),
      K("RichTextBox", {"Text", "Locked", "ScrollBars", "MultiLine", "AutoVerbMenu"}),
      K("ImageList", {"ImageWidth", "ImageHeight", "MaskColor", "UseMaskColor", "Images"}, false,
        false, G::kNone),
      K("zvButton", {}, true, true, G::kPlaced, {"Alignment",
                                                 "Caption",
                                                 "Checked",
                                                 "PicturePosition",
                                                 "Picture",
                                                 "PictureWidth",
                                                 "PictureHeight",
                                                 "PictureSize",
                                                 "OriginalPicSizeW",
                                                 "OriginalPicSizeH",
                                                 "PictureHover",
                                                 "Enabled",
                                                 "Font",
                                                 "MouseIcon",
                                                 "MousePointer",
                                                 "ShowFocusRect",
                                                 "BackColor",
                                                 "ForeColor",
                                                 "Office2003Border",
                                                 "Office2003ButtonType",
                                                 "SoundOver",
                                                 "SoundClick",
                                                 "DefCurHand",
                                                 "MaskColor",
                                                 "RoundCorner",
                                                 "MenuSeperator",
                                                 "ForceTheme",
                                                 "ColorAdjust"}),
      K("zvSplit", {}, true, true, G::kPlaced,
        {"ThemeBackgroundType", "BackColor", "Enabled", "BorderStyle", "Style", "MinHorizontalSize",
         "MinVerticalSize", "SplitterHeight", "SplitterWidth", "SplitterTop", "SplitterLeft",
         "SplitterOrientation", "LeftOffset"}),
      K("zvFormHolder", {}, false, true, G::kPlaced,
        {"ThemeBackgroundChild", "ThemeBackgroundType", "BackColor"}),
      K("AnimatedChart", {}, false, true, G::kPlaced,
        {"uTopMargin",       "uBottomMargin",   "uLeftMargin",     "uRightMargin",
         "uContentBorder",   "uSelectable",     "uHotTracking",    "uSelectedColumn",
         "uChartTitle",      "uChartSubTitle",  "uDisplayXAxis",   "uDisplayYAxis",
         "uColorBars",       "uIntersectMajor", "uIntersectMinor", "uMaxYValue",
         "uDisplayDescript", "uYAxisLabel",     "uXAxisLabel",     "BackColor",
         "ForeColor",        "ActiveTheme"}),
  };
}

}  // namespace

const std::vector<Kind>& Kinds() {
  // A local static is initialised once, even with several threads calling, and is ready for
  // callers that run during static initialisation. The vector is never changed afterwards, so
  // pointers to its elements stay valid.
  static const std::vector<Kind> kinds = MakeKinds();
  return kinds;
}

// Null means an unknown kind, and a caller must test for it before using the result. The name has
// to match exactly.
const Kind* FindKind(std::string_view name) {
  for (const Kind& k : Kinds())
    if (k.name == name) return &k;
  return nullptr;
}

// Three groups are tried: keys open to all controls, the bag for drawn kinds, and the layout and
// appearance keys for placed ones. For a Timer, "Index" passes in the first group, while "Left"
// fails all three.
bool IsCommonKey(const Kind& kind, std::string_view key) {
  static const std::vector<std::string_view> always = {"kind", "Name", "Index", "Container"};
  static const std::vector<std::string_view> placed = {
      "Align", "Left",        "Top",  "Width",     "Height",    "Visible",  "Enabled",
      "Tag",   "ToolTipText", "Font", "BackColor", "ForeColor", "TabIndex", "HelpContextID"};
  if (In(always, key)) return true;
  if (kind.drawn && key == "bag") return true;
  return kind.geometry == Geometry::kPlaced && In(placed, key);
}

// "Enabled" on a Timer is not a common key, because the kind is not placed, but passes through the
// kind's own list. "Left" is in neither and is refused.
bool TakesProperty(const Kind& kind, std::string_view key) {
  return IsCommonKey(kind, key) || In(kind.properties, key);
}

// ReadFormFile refuses the whole file over a key that is absent here, so a new form property has
// to be added to this list first. Control keys do not carry over: "Left" is not accepted on a
// form.
bool IsFormKey(std::string_view key) {
  static const std::vector<std::string_view> keys = {
      "kind",      "Name",      "Caption",       "ClientWidth", "ClientHeight",
      "Font",      "BackColor", "BorderStyle",   "Picture",     "ControlBox",
      "MaxButton", "MinButton", "ShowInTaskbar", "controls"};
  return In(keys, key);
}

// For these keys ReadControl treats a leading number of 100 or more as a string number that must
// exist. "Text" is not among them, so a TextBox may hold "1234" without a lookup.
bool IsLocalisedText(std::string_view key) {
  return key == "Caption" || key == "ToolTipText" || key == "Tag" || key == "TabCaption";
}

}  // namespace forms
