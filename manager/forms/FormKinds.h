#pragma once
// What a form file may say: the kinds of controls, the properties each kind takes, which kinds
// hold other controls, and the saved-state keys of the drawn controls. The generator checks the
// files against this table and the loader builds from it, so the two never disagree.

#include <string_view>
#include <vector>

namespace forms {

enum class Geometry { kPlaced, kNone };  // timers, menus and image lists have no place

struct Kind {
  std::string_view name;
  std::vector<std::string_view> properties;  // besides the common ones
  bool container = false;
  bool drawn = false;  // state kept in "bag"
  Geometry geometry = Geometry::kPlaced;
  std::vector<std::string_view> bagKeys;  // drawn kinds only
};

// The kind of that name (exact case); null when unknown.
const Kind* FindKind(std::string_view name);
const std::vector<Kind>& Kinds();

// Keys every control has: kind, Name, Index, Container, and for placed kinds Align, Left, Top,
// Width, Height, Visible, Enabled, Tag, ToolTipText, Font, BackColor, ForeColor, TabIndex,
// HelpContextID.
bool IsCommonKey(const Kind& kind, std::string_view key);
bool TakesProperty(const Kind& kind, std::string_view key);

// Keys of the form object itself.
bool IsFormKey(std::string_view key);

// Properties whose design text is a string number ("1430") the window localises.
bool IsLocalisedText(std::string_view key);

}  // namespace forms
