/*
 * Works out block sizes from the bound picture box and paints the bar block by block. Binding a
 * canvas passes on the stored colours, switches it to pixels and fits its width; later changes of
 * value, range or colour only repaint. Errors travel back as return values, and each step stops at
 * the first one.
 */
#include "agent/forms/CProgressBar.h"

#include <algorithm>
#include <cmath>

#include "agent/forms/PictureBox.h"

namespace agentforms {

namespace {

// Rounds to the nearest, halves to even; outside the 16-bit range is the overflow error.
com::Error ToInt16(double v, std::int16_t* out) {
  const double r = std::nearbyint(v);
  // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
  if (!(r >= -32768.0 && r <= 32767.0)) return com::MakeError(com::kErrOverflow, "CProgressBar");
  *out = static_cast<std::int16_t>(r);
  return {};
}

com::Error Int16(long v, std::int16_t* out) {
  return ToInt16(static_cast<double>(v), out);
}

}  // namespace

com::Error CProgressBar::SetCanvas(QWidget* canvas) {
  auto* box = dynamic_cast<PictureBox*>(canvas);
  if (box == nullptr) {
    return {kErrCanvasType, "CProgressBar.Canvas", "Canvas property must be of type PictureBox."};
  }
  canvas_ = box;
  canvas_->SetForeColor(foreColor_);
  canvas_->SetBackColor(backColor_);
  // Must come before ResizeEx, whose block arithmetic reads the canvas's scale sizes as pixels.
  canvas_->SetScaleMode(kScalePixels);
  return ResizeEx();
}

com::Error CProgressBar::SetValue(std::int32_t value) {
  // The clamp needs min_ below max_, which SetMin and SetMax keep by refusing anything else;
  // DrawBlocks relies on the same rule for its division.
  value_ = std::clamp(value, min_, max_);
  return Refresh();
}

com::Error CProgressBar::SetMin(std::int32_t value) {
  if (value >= max_)
    return {kErrMinNotBelowMax, "CProgressBar.Min", "Min property must be less than Max."};
  min_ = value;
  return Refresh();
}

com::Error CProgressBar::SetMax(std::int32_t value) {
  if (value <= min_) {
    return {kErrMaxNotAboveMin, "CProgressBar.Max", "Max property must be greater than Min."};
  }
  max_ = value;
  return Refresh();
}

com::Error CProgressBar::SetForeColor(std::uint32_t color) {
  // Kept even without a canvas; SetCanvas applies it later.
  foreColor_ = color;
  if (canvas_ == nullptr) return {};
  canvas_->SetForeColor(color);
  return Refresh();
}

com::Error CProgressBar::SetBackColor(std::uint32_t color) {
  backColor_ = color;
  if (canvas_ == nullptr) return {};
  canvas_->SetBackColor(color);
  return Refresh();
}

com::Error CProgressBar::Refresh(bool clearFirst) {
  if (canvas_ == nullptr) return {};
  if (clearFirst) canvas_->Cls();
  return DrawBlocks();
}

com::Error CProgressBar::Resize() {
  if (canvas_ == nullptr) return {};  // nothing to measure until a canvas is bound
  if (com::Error e = CalcBlocks()) return e;
  return Refresh(true);
}

// For a canvas 200 wide and 18 high the blocks are 14 high and 9 wide, the step is 12 and the
// count 200 / 12 + 1 = 17, one more than the whole steps that fit.
com::Error CProgressBar::CalcBlocks() {
  margin_ = 2;
  gap_ = 3;
  if (com::Error e = ToInt16(canvas_->ScaleHeight() - 2.0 * margin_, &blockHeight_)) return e;
  if (com::Error e = ToInt16(2.0 / 3.0 * blockHeight_, &blockWidth_)) return e;
  const double inner = std::nearbyint(canvas_->ScaleWidth());
  const long step = gap_ + blockWidth_;
  // Reached with a canvas of height 0: the block height is -4, the width rounds to -3 and cancels
  // the gap.
  if (step == 0) return com::MakeError(11, "CProgressBar");  // division by zero
  return Int16(static_cast<long>(inner) / step + 1, &blockCount_);
}

com::Error CProgressBar::ResizeEx() {
  if (resizing_ || canvas_ == nullptr) return {};
  if (com::Error e = CalcBlocks()) return e;
  std::int16_t needed = 0, inner = 0, border = 0;
  if (com::Error e = Int16(long{blockCount_} * (blockWidth_ + gap_) + gap_, &needed)) return e;
  if (com::Error e = ToInt16(canvas_->ScaleWidth(), &inner)) return e;
  // Takes the nearer of two widths, the narrower on a tie. With 200 pixels and 17 blocks of step
  // 12, 207 are needed; one block fewer needs 195, which is 5 away instead of 7, so 16 blocks
  // remain.
  if (inner - (needed - blockWidth_ - gap_) <= needed - inner) {
    if (com::Error e = Int16(blockCount_ - 1, &blockCount_)) return e;
    if (com::Error e = Int16(long{blockCount_} * (blockWidth_ + gap_) + gap_, &needed)) return e;
  }
  // The part of the outer width that is not drawing area, at 15 twips to the pixel, is added back
  // to the new width.
  if (com::Error e = ToInt16(canvas_->WidthTwips() - inner * 15.0, &border)) return e;
  // A call that comes back here while the width changes returns at once instead of resizing again.
  resizing_ = true;
  canvas_->SetWidthTwips(needed * 15 + border);
  resizing_ = false;
  return Refresh(true);
}

com::Error CProgressBar::DrawBlocks() {
  // A value of 10 in 0 to 100 with 16 blocks gives 1.6, so two blocks are filled.
  const double share = static_cast<double>(value_ - min_) / (max_ - min_) * blockCount_;
  const double rounded = std::nearbyint(share);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
    return com::MakeError(com::kErrOverflow, "CProgressBar");
  }
  const long filled = static_cast<long>(rounded);
  canvas_->SetForeColor(foreColor_);
  long x = margin_;
  const int bottom = margin_ + blockHeight_ - 1;
  for (long k = 1; k <= filled; ++k) {
    canvas_->FillBox(x, margin_, x + margin_ + blockWidth_, bottom, foreColor_);
    x += gap_ + blockWidth_;
  }
  if (filled < blockCount_) {
    canvas_->SetForeColor(backColor_);
    for (long k = filled + 1; k <= blockCount_; ++k) {
      canvas_->FillBox(x, margin_, x + blockWidth_, bottom, backColor_);
      x += gap_ + blockWidth_;
    }
  }
  return {};
}

}  // namespace agentforms
