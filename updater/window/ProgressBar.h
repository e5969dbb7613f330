#pragma once
// The updater's drawn progress bar: a glossy two-tone gradient in a rounded outline, in one of
// ten colour themes, with an optional text. Every set and every resize redraws it at once into
// its back image; the limits follow the run's own rules.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QPoint>

#include "platform/ctlhost/DrawnControl.h"
#include "platform/ctlhost/PropertyBag.h"
#include "updater/core/ProgressBar.h"

namespace updalink {

using Colour = std::uint32_t;  // 0x00BBGGRR

class ProgressBar : public ctlhost::DrawnControl {
 public:
  explicit ProgressBar(QWidget* parent = nullptr);

  std::int32_t Value() const { return limits_.Value(); }
  std::int32_t Max() const { return limits_.Max(); }
  std::int32_t Min() const { return limits_.Min(); }
  void SetValue(std::int32_t newValue);
  void SetMax(std::int32_t newValue);
  void SetMin(std::int32_t newValue);

  std::int32_t RoundedValue() const { return roundedValue_; }
  void SetRoundedValue(std::int32_t v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  std::int32_t Theme() const { return theme_; }
  void SetTheme(std::int32_t v);
  std::int32_t TextStyle() const { return textStyle_; }
  void SetTextStyle(std::int32_t v);
  std::int32_t Orientations() const { return orientations_; }
  void SetOrientations(std::int32_t v);
  std::int32_t TextAlignment() const { return textAlignment_; }
  void SetTextAlignment(std::int32_t v);
  const std::string& Text() const { return text_; }
  void SetText(const std::string& v);
  Colour TextEffectColor() const { return textEffectColor_; }
  void SetTextEffectColor(Colour v);
  std::int32_t TextEffect() const { return textEffect_; }
  void SetTextEffect(std::int32_t v);
  Colour TextForeColor() const { return textForeColor_; }
  void SetTextForeColor(Colour v);
  // The font the text is drawn with.
  const ctlhost::StdFont& TextFont() const { return DrawingFont(); }
  void SetTextFont(const ctlhost::StdFont& v);
  Colour PBSCustomeColor1() const { return custom1_; }
  void SetPBSCustomeColor1(Colour v);
  Colour PBSCustomeColor2() const { return custom2_; }
  void SetPBSCustomeColor2(Colour v);

  // A bar placed afresh, a saved bar loaded, a bar saved.
  void InitProperties();
  void ReadProperties(const ctlhost::PropertyBag& bag);
  void WriteProperties(ctlhost::PropertyBag& bag) const;

  // The two gradient methods; Width and Height of the first are the right and bottom edges.
  static void GradientTwoColour(gdi::HDC dc, int direction, Colour startColor, Colour endColor,
                                int left, int top, int width, int height);
  static void DrawGradientFourColour(gdi::HDC dc, int left, int top, int width, int height,
                                     Colour topLeft, Colour topRight, Colour bottomLeft,
                                     Colour bottomRight);
  void About() {}

  // The colours of the last drawing, slots 0 to 16.
  const std::array<Colour, 17>& ThemeColours() const { return themeColours_; }
  // Redraws so far (one per set and per resize).
  int RedrawCount() const { return redraws_; }
  // The text the last drawing passed to the text routine; empty when none.
  const std::string& DrawnText() const { return drawnText_; }
  // The top-left corner the text routine gave that text.
  QPoint DrawnTextAt() const { return drawnTextAt_; }

  void DrawBar();

 protected:
  void OnResized() override { DrawBar(); }

 private:
  void Changed(const char* key);
  void LoadThemeColours();
  void DrawBarText(const std::string& s, int alignment);
  void DrawOutline(int right, int bottom, Colour colour);

  struct OutlineKey {
    int w = -1, h = -1, r = -1;
    bool operator==(const OutlineKey&) const = default;
  };

  updater::ProgressBar limits_;
  std::int32_t roundedValue_ = 0;
  bool enabled_ = false;
  std::int32_t theme_ = 0;
  std::int32_t textStyle_ = 0;
  std::int32_t orientations_ = 0;
  std::int32_t textAlignment_ = 0;
  std::string text_;
  Colour textEffectColor_ = 0;
  std::int32_t textEffect_ = 0;
  Colour textForeColor_ = 0;
  Colour custom1_ = 0;
  Colour custom2_ = 0;
  std::array<Colour, 17> themeColours_{};
  int redraws_ = 0;
  std::string drawnText_;
  QPoint drawnTextAt_;
  OutlineKey outlineKey_, regionKey_;
  std::vector<QPoint> outline_;
};

// The colour helpers of the drawing.
Colour GreyColour(Colour c);
Colour LightenColour(Colour c, int amount);
// count + 1 entries of (blue, green, red) from start to end.
std::vector<std::array<std::uint8_t, 3>> GradientLine(const std::array<std::uint8_t, 3>& start,
                                                      const std::array<std::uint8_t, 3>& end,
                                                      int count);
// The window region of a bar w x h with corners rounded by an ellipse of r x r.
QRegion RoundedRegion(int w, int h, int r);

}  // namespace updalink
