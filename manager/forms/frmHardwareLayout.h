#pragma once
// The unit window's resize rules in twips. A step whose size would be negative leaves its
// control where it was (nullopt); the following steps still run.

#include <array>
#include <optional>

#include "manager/main/MainWindowRules.h"

namespace manager {

// The background panel zvButton1 and the pane rectangle below its tab row, from the window's
// inner size; the panes are placed from the panel as it stands afterwards.
struct HardwareLayout {
  std::optional<TwipsRect> panel;
  std::optional<TwipsRect> pane;
  // The tab row zvButton2(0..6): the layout's places (1680 apart, 1695 wide) while they fit the
  // panel; on a narrower panel (a scaled screen) the seven share its width, so none is out of
  // reach beyond the right edge.
  std::array<TwipsRect, 7> tabs{};
};
HardwareLayout LayoutHardware(int innerWidth, int innerHeight, const TwipsRect& panelNow);

// The status pane picStatus of outer size W x H.
struct StatusPaneLayout {
  std::optional<int> barWidth;   // zvButtonLabel(0) and (1)
  std::optional<int> saveLeft;   // zvButtonSave inside zvButtonLabel(0)
  std::optional<int> listWidth;  // ListView1
  std::optional<int> listHeight;
  std::optional<int> noteWidth;         // RichTextBox1
  int boxWidth = 0;                     // every txtCustom(i)
  std::array<int, 5> rightBoxLeft{};    // txtCustom(5..9)
  std::array<int, 5> rightLabelLeft{};  // lblCustom(5..9)
};
// barWidthNow: zvButtonLabel(0)'s width before the step (the Save button follows it);
// listTop: ListView1's top; leftBoxLefts: txtCustom(0..4)'s lefts.
StatusPaneLayout LayoutStatusPane(int width, int height, int barWidthNow, int listTop,
                                  const std::array<int, 5>& leftBoxLefts);

// The layout's places of the custom-value controls.
constexpr int kCustomLabelLeft[2] = {240, 4320};
constexpr int kCustomBoxLeft[2] = {1680, 5760};
constexpr int CustomLabelTop(int index) {
  return 1480 + 360 * (index % 5);
}
constexpr int CustomBoxTop(int index) {
  return 1440 + 360 * (index % 5);
}

}  // namespace manager
