#pragma once
// A picture box: a drawing surface, with or without a sunken frame, that keeps its picture (drawing
// goes to the surface's back image). Colours are the programs' colour values; sizes of the frame
// are twips, the inner scale is pixels or twips by the scale mode.

#include <QFrame>

#include <cstdint>
#include <functional>

#include "platform/ctlhost/DrawnControl.h"

namespace agentforms {

constexpr int kScaleTwips = 1;
constexpr int kScalePixels = 3;

class PictureBox : public QFrame {
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // 0: no border; 1: a sunken frame of two pixels a side.
  int BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int style);
  std::uint32_t ForeColor() const { return surface_->SurfaceTextColor(); }
  void SetForeColor(std::uint32_t color) { surface_->SetSurfaceTextColor(color); }
  std::uint32_t BackColor() const { return surface_->SurfaceColor(); }
  // Changing the back colour clears the picture to it.
  void SetBackColor(std::uint32_t color);
  int ScaleMode() const { return scaleMode_; }
  void SetScaleMode(int mode) { scaleMode_ = mode; }
  // The inner size in the scale mode's units.
  double ScaleWidth() const;
  double ScaleHeight() const;
  // The outer width in twips, frame included.
  int WidthTwips() const { return width() * 15; }
  void SetWidthTwips(int twips);

  void Cls();
  // A box filled with the colour from (x1, y1) up to, not including, (x2, y2), in pixels.
  void FillBox(int x1, int y1, int x2, int y2, std::uint32_t color);

  ctlhost::DrawnControl* Surface() const { return surface_; }
  // Called after the frame changed its size.
  std::function<void()> onResize;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Sync();
  ctlhost::DrawnControl* surface_;
  int scaleMode_ = kScaleTwips;
  int borderStyle_ = 0;
};

}  // namespace agentforms
