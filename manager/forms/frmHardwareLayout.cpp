/*
 * Computes in twips where the unit window's panel, tabs and status controls go, without touching a
 * control. Later steps read the panel or bar as the earlier step left it, changed or not.
 */
#include "manager/forms/frmHardwareLayout.h"

#include <algorithm>

namespace manager {

HardwareLayout LayoutHardware(int innerWidth, int innerHeight, const TwipsRect& panelNow) {
  HardwareLayout out;
  TwipsRect panel = panelNow;
  if (innerWidth - 200 >= 0 && innerHeight - 100 >= 0) {
    panel = {0, 50, innerWidth - 200, innerHeight - 100};
    out.panel = panel;
  }
  if (panel.width - 20 >= 0 && panel.height - 410 >= 0)
    out.pane = TwipsRect{10, 397, panel.width - 20, panel.height - 410};
  constexpr int kStep = 1680, kOverlap = 15, kTabs = 7;
  // The last tab ends at 7 * step + 15, so a panel 7015 wide gives a step of 1000; the full step
  // needs 11775.
  const int step = std::min(kStep, std::max(0, panel.width - kOverlap) / kTabs);
  for (int i = 0; i < kTabs; ++i) out.tabs[i] = TwipsRect{step * i, 0, step + kOverlap, 390};
  return out;
}

StatusPaneLayout LayoutStatusPane(int width, int height, int barWidthNow, int listTop,
                                  const std::array<int, 5>& leftBoxLefts) {
  StatusPaneLayout out;
  int bar = barWidthNow;
  if (width - 250 >= 0) {
    out.barWidth = width - 250;
    bar = width - 250;
    out.listWidth = width - 250;
    out.noteWidth = width - 250;
  }
  // A left may be negative; only sizes are refused.
  out.saveLeft = bar - 700;
  if (height - listTop - 100 >= 0) out.listHeight = height - listTop - 100;
  out.boxWidth = width / 4;
  for (int k = 0; k < 5; ++k) {
    const int left = width - out.boxWidth - 500;
    out.rightBoxLeft[k] = left;
    // Compared as single-precision values, as the form's own numbers are.
    const float e = static_cast<float>(leftBoxLefts[k] + out.boxWidth);
    const float p = static_cast<float>(left - 1460);
    // At width 6000 with a left box at 1680, the box ends at 3180, past the usual label place
    // 2540, so the label moves to 3380.
    out.rightLabelLeft[k] = e > p ? static_cast<int>(e + 200) : static_cast<int>(p);
  }
  return out;
}

}  // namespace manager
