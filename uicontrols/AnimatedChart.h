#pragma once
// The animated bar chart: one bar per item on a themed gradient, a value axis with gridlines
// and shaded bands, rotated item labels, a legend panel that slides in at the right edge, a
// highlighted selection with an information label, and bars that grow when the control is
// shown. Positions and sizes of the surface are twips; the pixel calls take twips ÷ 15.

#include <QFontMetrics>
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/ctlhost/PropertyBag.h"

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QTimer;

namespace ui {
class Prompt;
}

namespace zv {

struct ChartItem {
  std::string ItemID;
  std::string SelectedDescription;
  std::string XAxisDescription;
  double Value = 0;
};

class AnimatedChart : public ctlhost::DrawnControl, public com::Dispatch {
 public:
  enum Theme { ThemePersianGulf = 0, ThemeSky = 1, ThemeNeon = 2, ThemeNormal = 3 };

  explicit AnimatedChart(QWidget* parent = nullptr);
  ~AnimatedChart() override;

  // A new control's values, a saved control's values, saving.
  void InitProperties();
  void ReadProperties(const ctlhost::PropertyBag& bag);
  void WriteProperties(ctlhost::PropertyBag& bag) const;

  // Members.
  bool AddItem(const ChartItem& cItem);
  bool EditCopy();
  com::Error Clear();
  com::Error Refresh();
  com::Error DrawChart();
  void ShowLegend(bool bHidden = false);
  com::Error DrawItem(std::int32_t ColorOne, std::int32_t ColorTwo, std::int32_t left,
                      std::int32_t top, std::int32_t Width, std::int32_t Height,
                      bool Animated = false);
  std::int32_t GetYTopLegend(std::int32_t MaxChartValue) const;
  void DrawBackTheme();
  void DrawIntersect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t LastLine);
  std::int32_t GetThemeLineColor() const;

  // Properties (margins in pixels, held in twips).
  double MarginTop() const { return marginTop_ / 15; }
  com::Error SetMarginTop(double v);
  double MarginBottom() const { return marginBottom_ / 15; }
  com::Error SetMarginBottom(double v);
  double MarginLeft() const { return marginLeft_ / 15; }
  com::Error SetMarginLeft(double v);
  double MarginRight() const { return marginRight_ / 15; }
  com::Error SetMarginRight(double v);
  double MarginTopTwips() const { return marginTop_; }
  double MarginRightTwips() const { return marginRight_; }
  bool ContentBorder() const { return contentBorder_; }
  com::Error SetContentBorder(bool v);
  bool Selectable() const { return selectable_; }
  com::Error SetSelectable(bool v);
  bool HotTracking() const { return hotTracking_; }
  com::Error SetHotTracking(bool v);
  std::int32_t SelectedColumn() const;
  com::Error SetSelectedColumn(std::int32_t v);
  const std::string& ChartTitle() const { return chartTitle_; }
  com::Error SetChartTitle(const std::string& v);
  const std::string& ChartSubTitle() const { return chartSubTitle_; }
  com::Error SetChartSubTitle(const std::string& v);
  double IntersectMajor() const { return intersectMajor_; }
  com::Error SetIntersectMajor(double v);
  double IntersectMinor() const { return intersectMinor_; }
  com::Error SetIntersectMinor(double v);
  bool DisplayYAxis() const { return displayYAxis_; }
  com::Error SetDisplayYAxis(bool v);
  bool DisplayXAxis() const { return displayXAxis_; }
  com::Error SetDisplayXAxis(bool v);
  double MaxY() const { return maxY_; }
  com::Error SetMaxY(double v);
  bool SelectionInformation() const { return selectionInformation_; }
  com::Error SetSelectionInformation(bool v);
  const std::string& AxisLabelY() const { return axisLabelY_; }
  com::Error SetAxisLabelY(const std::string& v);
  const std::string& AxisLabelX() const { return axisLabelX_; }
  com::Error SetAxisLabelX(const std::string& v);
  std::uint32_t BackColor() const { return SurfaceColor(); }
  com::Error SetBackColor(std::uint32_t v);
  std::uint32_t ForeColor() const { return SurfaceTextColor(); }
  com::Error SetForeColor(std::uint32_t v);
  bool ColorBars() const { return colorBars_; }
  com::Error SetColorBars(bool v);
  std::int32_t ActiveTheme() const { return activeTheme_; }
  com::Error SetActiveTheme(std::int32_t v);

  // Events.
  std::function<void(ChartItem& cItem)> ItemClick;
  using MouseEvent =
      std::function<void(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y)>;
  MouseEvent MouseDown;
  MouseEvent MouseUp;

  // Input of the surface and its elements, positions in twips of the element pressed.
  void SurfacePress(int button, int shift, float x, float y);
  void SurfaceMove(int button, float x, float y);
  void SurfaceRelease(int button, int shift, float x, float y);
  void LegendTextPress(int index, int button);
  void LegendPress(int button);
  void InfoPress(int button, float x, float y);
  void InfoDrop(float x, float y);
  void InfoDoubleClick();
  // Menu commands.
  void CommandSelectionInfo();
  void CommandAutoMoveInfo();
  void CommandViewLegend();
  void CommandLegendHide();
  void SaveAs();

  // The first tick of the start timer (also run by the timer itself).
  void StartTick();

  // Wait after each animation frame (ms); tests set 0. Told after each frame is presented.
  int FrameDelayMs = 70;
  std::function<void(int frame)> FrameShown;
  // Shows a pop-up menu; null: at the pointer, waiting until it closes.
  std::function<void(QMenu* menu)> PopupMenu;
  // Asks for the file to save into; null: the save dialog. Nothing when cancelled.
  std::function<std::optional<std::string>(const std::string& folder)> ChooseSaveFile;
  // Where a failed save is told; null: a message box.
  void SetPrompt(ui::Prompt* prompt) { prompt_ = prompt; }

  // What tests look at.
  const std::vector<ChartItem>& Items() const { return items_; }
  const std::vector<double>& BarTops() const { return barTops_; }
  double ColumnWidth() const { return columnWidth_; }
  bool AnimationDone() const { return animationDone_; }
  bool LegendVisible() const { return legendVisible_; }
  bool DrawBusy() const { return drawBusy_; }
  double LastDrawnSelection() const { return lastDrawnSelection_; }
  std::string InfoCaption() const { return infoCaption_; }
  std::string InfoTag() const { return infoTag_; }
  gdi::ColorRef BarColor(int index, int shade) const { return barColors_[index][shade]; }
  // The save dialog's starting folder: the pictures folder, else home.
  static std::string PicturesFolder();

  ctlhost::DrawnControl* picLegend() const { return picLegend_; }
  ctlhost::DrawnControl* picContainer() const { return picContainer_; }
  QLabel* lblSlider() const { return lblSlider_; }
  QLabel* lblInfo() const { return lblInfo_; }
  QScrollBar* vsbContainer() const { return vsbContainer_; }
  QTimer* tmrStart() const { return tmrStart_; }
  QMenu* mnuMain() const { return mnuMain_; }
  QMenu* mnuLegend() const { return mnuLegend_; }
  QAction* mnuSelectionInfo() const { return mnuSelectionInfo_; }
  QAction* mnuSeperator() const { return mnuSeperator_; }
  QAction* mnuAutoMoveInfo() const { return mnuAutoMoveInfo_; }
  QAction* mnuViewLegend() const { return mnuViewLegend_; }
  int LegendCount() const { return legendHasEntries_ ? legendCount_ : 0; }
  ctlhost::DrawnControl* Box(int i) const { return boxes_[i]; }
  QLabel* lblDescription(int i) const { return descriptions_[i]; }

  const com::DispatchTable& Table() const override;

 protected:
  void OnResized() override;
  void showEvent(QShowEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  com::Error DrawChartSteps();
  com::Error DrawBars(std::int16_t n, double bottom);
  void DrawValueAxis(double top, double bottom);
  void AnimateBars();
  void LoadBarColors();
  void ApplyThemeColors();
  bool FillGradientRect(gdi::ColorRef one, gdi::ColorRef two, int direction, int x, int y, int w,
                        int h, gdi::HDC dc = 0);
  // Hit test: the column, or nothing when the position is outside the drawn columns.
  std::optional<int> HitColumn(float x, float y, bool* hit) const;
  // False when the handler must end: a failed drawing or a column without an item.
  bool SelectByMouse(int column, bool raise);
  void PopUp(QMenu* menu);
  // Twips primitives of the surface.
  void FillBox(double x1, double y1, double x2, double y2, gdi::ColorRef color);
  void Line(double x1, double y1, double x2, double y2, gdi::ColorRef color, gdi::HDC dc = 0,
            bool outline = false);
  double TextWidth(const std::string& s) const;
  double TextHeight(const std::string& s) const;
  void PrintLine(const std::string& s);
  void UseFont(const ctlhost::StdFont& font);
  void ChangeFontSize(double delta);
  void SetBold(bool bold);
  // Legend.
  void AddLegendItem(const std::string& text, int k);
  void ClearLegend();
  com::Error MarkLegendSelection();
  void DrawLegendBackground();
  void DrawLegendHolder();
  void PlaceLegend();
  void PlaceInfo(double x1, double x2, double bottom);
  void SetInfoCaption(const std::string& caption);

  std::vector<ChartItem> items_;
  std::vector<double> barTops_;
  double columnWidth_ = 0;
  double valueScale_ = 0;
  double lastDrawnSelection_ = -1;
  bool legendHasEntries_ = false;
  bool legendVisible_ = false;
  bool legendInMargin_ = false;
  bool keepLegend_ = false;
  bool mouseBusy_ = false;
  bool animationDone_ = false;
  bool drawBusy_ = false;
  std::array<std::array<gdi::ColorRef, 2>, 16> barColors_{};
  struct Step {
    double left, top, width, height;
    gdi::ColorRef light, dark;
  };
  std::vector<std::optional<Step>> animationSteps_;
  double infoDragX_ = 0;
  double infoDragY_ = 0;
  bool infoDragging_ = false;
  std::string infoTag_;
  // The check mark of "Auto Move Information"; a double click clears the tag, not the mark.
  bool autoMoveMark_ = true;
  std::string infoCaption_;
  std::optional<QFontMetrics> metrics_;
  double currentX_ = 0;
  double currentY_ = 0;

  double marginTop_ = 0, marginBottom_ = 0, marginLeft_ = 0, marginRight_ = 0;
  bool contentBorder_ = false;
  bool selectable_ = false;
  bool hotTracking_ = false;
  double selectedColumn_ = 0;
  std::string chartTitle_, chartSubTitle_;
  bool displayXAxis_ = false, displayYAxis_ = false;
  bool colorBars_ = false;
  double intersectMajor_ = 0, intersectMinor_ = 0;
  double maxY_ = 0;
  bool selectionInformation_ = false;
  std::string axisLabelY_, axisLabelX_;
  std::int32_t activeTheme_ = 0;

  ctlhost::DrawnControl* picLegend_ = nullptr;
  ctlhost::DrawnControl* picContainer_ = nullptr;
  QLabel* lblSlider_ = nullptr;
  QScrollBar* vsbContainer_ = nullptr;
  QLabel* lblInfo_ = nullptr;
  QTimer* tmrStart_ = nullptr;
  // Entries in use; the widgets past them wait hidden for a later drawing.
  int legendCount_ = 1;
  std::vector<ctlhost::DrawnControl*> boxes_;
  std::vector<QLabel*> descriptions_;
  QMenu* mnuMain_ = nullptr;
  QMenu* mnuLegend_ = nullptr;
  QAction* mnuSelectionInfo_ = nullptr;
  QAction* mnuSeperator_ = nullptr;
  QAction* mnuAutoMoveInfo_ = nullptr;
  QAction* mnuViewLegend_ = nullptr;
  ui::Prompt* prompt_ = nullptr;
};

}  // namespace zv
