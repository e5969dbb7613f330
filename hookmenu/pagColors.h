#pragma once
// The menu control's "Custom (Other)" page: the custom colours, one box and label each, a
// click on either opening the colour dialog; written to the control on apply.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "hookmenu/zvMenuControl.h"
#include "platform/ctlhost/PropertyPage.h"

class QFrame;
class QLabel;

namespace zv {

class pagColors : public ctlhost::PropertyPage {
 public:
  static constexpr int kBoxes = 14;
  // Box 2 shows the top menu back colour, follows box 1 and is never written itself.
  static constexpr int kFollowingBox = 2;

  explicit pagColors(QWidget* parent = nullptr);

  // The colour dialog, started from the given colour: the chosen one, or nothing when
  // cancelled. Unset: a colour dialog.
  std::function<std::optional<std::uint32_t>(std::uint32_t start)> chooseColour;

  // The property a box edits; null for box 2.
  static const char* PropertyOf(int box);
  static const char* CaptionOf(int box);
  std::uint32_t BoxColour(int box) const { return colours_[box]; }
  // Null until made: a box's palette change reaches the event filter while the later boxes
  // are still being made.
  QFrame* picCustomColor[kBoxes] = {};
  QLabel* lblCustomColor[kBoxes] = {};
  QFrame* Line1 = nullptr;
  QFrame* Line2 = nullptr;
  // The marked label; 99 for none.
  int MarkedLabel() const { return marked_; }

  void BoxClicked(int box);
  void PointerOverLabel(int box);
  void PointerOverPage();

 protected:
  void OnSelectionChanged() override;
  void OnApplyChanges() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void SetBox(int box, std::uint32_t colour);
  std::shared_ptr<zvMenuControl> control_;
  std::uint32_t colours_[kBoxes] = {};
  bool changed_ = false;
  int marked_ = 99;
};

}  // namespace zv
