#pragma once
// The start window's progress bar: a row of separate blocks drawn on a picture box, as many
// filled from the left in the fore colour as the value asks for, the rest in the back colour.
// Filled blocks reach two pixels further right than empty ones, so one background column shows
// between filled blocks and three between empty ones. Refused settings return their error and
// change nothing; block arithmetic is 16-bit and overflows with error 6.

#include <cstdint>

#include "platform/com/Value.h"

class QWidget;

namespace agentforms {

class PictureBox;

// The class's own error numbers (the object error base plus 1, 2, 3).
constexpr long kErrCanvasType = static_cast<long>(static_cast<std::int32_t>(0x80040001u));
constexpr long kErrMinNotBelowMax = static_cast<long>(static_cast<std::int32_t>(0x80040002u));
constexpr long kErrMaxNotAboveMin = static_cast<long>(static_cast<std::int32_t>(0x80040003u));

class CProgressBar {
 public:
  // Binds a picture box; any other widget is refused and the previous canvas stays.
  com::Error SetCanvas(QWidget* canvas);
  PictureBox* Canvas() const { return canvas_; }

  com::Error SetValue(std::int32_t value);
  std::int32_t Value() const { return value_; }
  com::Error SetMin(std::int32_t value);
  std::int32_t Min() const { return min_; }
  com::Error SetMax(std::int32_t value);
  std::int32_t Max() const { return max_; }
  com::Error SetForeColor(std::uint32_t color);
  std::uint32_t ForeColor() const { return foreColor_; }
  com::Error SetBackColor(std::uint32_t color);
  std::uint32_t BackColor() const { return backColor_; }

  com::Error Refresh(bool clearFirst = false);
  // The blocks for the canvas's present size, then a clearing refresh.
  com::Error Resize();
  // Fits the canvas's width to a whole number of blocks, then a clearing refresh.
  com::Error ResizeEx();

  std::int16_t BlockWidth() const { return blockWidth_; }
  std::int16_t BlockHeight() const { return blockHeight_; }
  std::int16_t BlockCount() const { return blockCount_; }

 private:
  com::Error DrawBlocks();
  com::Error CalcBlocks();

  PictureBox* canvas_ = nullptr;
  std::int32_t value_ = 0;
  std::int32_t min_ = 0;
  std::int32_t max_ = 100;
  std::uint32_t foreColor_ = 0x80000010;  // button shadow
  std::uint32_t backColor_ = 0x8000000F;  // button face
  std::int16_t blockWidth_ = 0;
  std::int16_t blockHeight_ = 0;
  std::int16_t gap_ = 0;
  std::int16_t margin_ = 0;
  std::int16_t blockCount_ = 0;
  bool resizing_ = false;
};

}  // namespace agentforms
