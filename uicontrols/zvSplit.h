#pragma once
// The splitter: a container that lays out one or two of its contained widgets as panes around
// a bar the user drags. In the double-pane style the bar divides the control; in the four
// single-pane styles it lies on one edge and dragging it resizes the control itself on its
// form. Positions are in twips. The contained widgets are its child widgets other than its
// own three, in the order they were made; a widget's "Tag" property names its pane.

#include <functional>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/ctlhost/PropertyBag.h"
#include "uicontrols/modCommon.h"

namespace ui {
class Prompt;
}

namespace zv {

class zvSplit : public ctlhost::DrawnControl, public com::Dispatch {
 public:
  enum vbuSplitterStyle {
    vbuDoublePane = 0, vbuSinglePaneLeft = 1, vbuSinglePaneTop = 2, vbuSinglePaneRight = 3,
    vbuSinglePaneBottom = 4
  };
  enum vbuSplitterOrientation { vbuHorizontal = 0, vbuVertical = 1 };
  enum SplitThemeBackgroundType { None = 0, LightBlue = 5 };

  explicit zvSplit(QWidget* parent = nullptr);
  ~zvSplit() override;

  long CurrentTheme = 0;

  // The tag that marks a contained widget as pane "Pane0" or "Pane1".
  static void SetTag(QWidget* widget, const std::string& tag);
  static std::string Tag(const QWidget* widget);

  // A new control's values (no layout).
  void InitProperties();
  void ReadProperties(const ctlhost::PropertyBag& bag);
  void WriteProperties(ctlhost::PropertyBag& bag) const;

  void Refresh();
  void Size(float width, float height);
  void LayoutPanes();

  // Properties; 16-bit ones fail with 6 out of range.
  long ThemeBackground() const { return BackgroundType; }
  com::Error SetThemeBackground(long v);
  std::uint32_t BackColor() const { return SurfaceColor(); }
  void SetBackColor(std::uint32_t v);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool v);
  long BorderStyle() const { return borderStyle_; }
  com::Error SetBorderStyle(long v);
  long Style() const { return Style_; }
  com::Error SetStyle(long v);
  long MinHorizontalSize() const { return MinHorizontalSize_; }
  com::Error SetMinHorizontalSize(long v);
  long MinVerticalSize() const { return MinVerticalSize_; }
  com::Error SetMinVerticalSize(long v);
  long SplitterHeight() const { return SplitterHeight_; }
  com::Error SetSplitterHeight(long v);
  long SplitterWidth() const { return SplitterWidth_; }
  com::Error SetSplitterWidth(long v);
  long SplitterTop() const { return SplitterTop_; }
  com::Error SetSplitterTop(long v);
  long SplitterLeft() const { return SplitterLeft_; }
  com::Error SetSplitterLeft(long v);
  long SplitterOrientation() const { return SplitterOrientation_; }
  com::Error SetSplitterOrientation(long v);
  long LeftOffset() const { return LeftOffset_; }
  com::Error SetLeftOffset(long v);

  // Where refused orientation changes are told; null: a message box.
  void SetPrompt(ui::Prompt* prompt) { prompt_ = prompt; }

  // The bar's mouse, positions in twips relative to the grab area.
  void BarPress(float x, float y);
  void BarMove(float x, float y);
  void BarRelease(float x, float y);
  bool dragging() const { return Dragging; }
  QWidget* imgSplitter() const { return img_; }
  QWidget* picSplitter() const { return pic_; }
  QWidget* shpSplitter() const { return shp_; }
  // The contained widgets, in their order.
  std::vector<QWidget*> ContainedControls() const;

  // Events.
  std::function<void()> Click;
  std::function<void()> DblClick;
  using MouseEvent = std::function<void(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y)>;
  MouseEvent MouseDown;
  MouseEvent MouseMove;
  MouseEvent MouseUp;
  std::function<void()> Resize;

  const com::DispatchTable& Table() const override;

 protected:
  void OnResized() override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void Measure();
  void RaiseResize();
  void SetBarCursor();
  com::Error StoreAndLayout(long v, std::int16_t* field, const char* name);
  // The control's outer place on its form, in twips.
  ctlhost::TwipsRect OnForm() const;
  int FormWidth() const;
  int FormHeight() const;

  std::int16_t BackgroundType = 0;
  tColor Colors;
  long PixelWidth = 0;
  long PixelHeight = 0;
  long LastControlCount = -1;
  std::int16_t MinHorizontalSize_ = 300;
  std::int16_t MinVerticalSize_ = 300;
  std::int16_t SplitterHeight_ = 60;
  std::int16_t SplitterWidth_ = 60;
  std::int16_t SplitterTop_ = 0;
  std::int16_t SplitterLeft_ = 0;
  std::int16_t SplitterOrientation_ = vbuVertical;
  std::int16_t LeftOffset_ = 0;
  long Style_ = vbuSinglePaneRight;
  std::int16_t DragStartY = 0;
  std::int16_t DragStartX = 0;
  bool Dragging = false;
  std::int16_t borderStyle_ = 0;
  QWidget* img_ = nullptr;
  QWidget* pic_ = nullptr;
  QWidget* shp_ = nullptr;
  ui::Prompt* prompt_ = nullptr;
};

}  // namespace zv
