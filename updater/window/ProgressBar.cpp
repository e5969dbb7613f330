/*
 * Holds the bar's properties and moves them to and from a property bag. Each setter stores its
 * value and then goes through Changed, which reports the property and redraws the bar, so the
 * picture follows the properties without a separate call. Value, Max and Min live in limits_,
 * which may adjust one when another is set. The drawing reads all of these fields afresh each
 * time.
 */
#include "updater/window/ProgressBar.h"

namespace updalink {

namespace {

// The default for TextEffectColor in both ReadProperties and WriteProperties, so the two agree on
// what a missing key means. InitProperties starts with white instead.
constexpr Colour kDefaultEffect = 0xC8C8C8;
constexpr Colour kWhite = 0xFFFFFF;

}  // namespace

ProgressBar::ProgressBar(QWidget* parent) : DrawnControl(parent) {}

// The key is the property's name in the bag. There is no test for an unchanged value: setting the
// same value again still reports and redraws.
void ProgressBar::Changed(const char* key) {
  PropertyChanged(key);
  DrawBar();
}

void ProgressBar::SetValue(std::int32_t newValue) {
  limits_.SetValue(newValue);
  Changed("Value");
}

void ProgressBar::SetMax(std::int32_t newValue) {
  // A Value above the new limit goes through its own setter first.
  const std::int32_t before = limits_.Value();
  limits_.SetMax(newValue);
  // When the new limit moves Value, two reports and two redraws follow, Value before Max.
  // Comparing with the earlier value is the only way this method learns of the move.
  if (limits_.Value() != before) Changed("Value");
  Changed("Max");
}

void ProgressBar::SetMin(std::int32_t newValue) {
  const std::int32_t before = limits_.Value();
  limits_.SetMin(newValue);
  if (limits_.Value() != before) Changed("Value");
  Changed("Min");
}

// The width and height of the corner ellipse, used for both the window region and the outline; at
// 1 or less the region is a plain rectangle.
void ProgressBar::SetRoundedValue(std::int32_t v) {
  roundedValue_ = v;
  Changed("RoundedValue");
}
// The bar's own flag, apart from QWidget's enabled state. When it is false the drawing turns the
// colours grey.
void ProgressBar::SetEnabled(bool v) {
  enabled_ = v;
  Changed("Enabled");
}
void ProgressBar::SetTheme(std::int32_t v) {
  theme_ = v;
  Changed("Theme");
}
void ProgressBar::SetTextStyle(std::int32_t v) {
  textStyle_ = v;
  Changed("TextStyle");
}
// With 1 the bar fills from left to right, with 2 from the top down; another value draws no
// gradients.
void ProgressBar::SetOrientations(std::int32_t v) {
  orientations_ = v;
  Changed("Orientations");
}
void ProgressBar::SetTextAlignment(std::int32_t v) {
  textAlignment_ = v;
  Changed("TextAlignment");
}
void ProgressBar::SetText(const std::string& v) {
  text_ = v;
  Changed("Text");
}
void ProgressBar::SetTextEffectColor(Colour v) {
  textEffectColor_ = v;
  Changed("TextEffectColor");
}
void ProgressBar::SetTextEffect(std::int32_t v) {
  textEffect_ = v;
  Changed("TextEffect");
}
void ProgressBar::SetTextForeColor(Colour v) {
  textForeColor_ = v;
  Changed("TextForeColor");
}
void ProgressBar::SetTextFont(const ctlhost::StdFont& v) {
  SetDrawingFont(v);
  Changed("TextFont");
}
// This colour makes the filled part and the outline, and PBSCustomeColor2 the track, but both show
// only in theme 10.
void ProgressBar::SetPBSCustomeColor1(Colour v) {
  custom1_ = v;
  Changed("PBSCustomeColor1");
}
void ProgressBar::SetPBSCustomeColor2(Colour v) {
  custom2_ = v;
  Changed("PBSCustomeColor2");
}

// The limits are set before Value, so that 50 is judged against 0 to 100. A fresh bar shows its
// own text with a shadow (style 3, effect 5), while a loaded bar without those keys gets style 1
// and effect 1.
void ProgressBar::InitProperties() {
  SetMax(100);
  SetMin(0);
  SetValue(50);
  SetRoundedValue(5);
  SetEnabled(true);
  SetTheme(1);
  SetTextForeColor(0);
  SetText("ProgressBar");
  SetTextAlignment(5);
  SetTextEffect(5);
  SetTextEffectColor(kWhite);
  SetTextStyle(3);
  SetOrientations(1);
  SetTextFont(ambient().Font);
}

void ProgressBar::ReadProperties(const ctlhost::PropertyBag& bag) {
  using com::Value;
  // A key that does not convert leaves its property as it was.
  auto number = [&](const char* key, std::int32_t def, auto set) {
    long e = 0;
    // ToLong reports a failed conversion through e; the setter is then skipped, and with it the
    // report and the redraw.
    const std::int32_t v = bag.ReadProperty(key, Value(def)).ToLong(&e);
    if (!e) (this->*set)(v);
  };
  auto colour = [&](const char* key, Colour def, void (ProgressBar::*set)(Colour)) {
    long e = 0;
    const std::int32_t v = bag.ReadProperty(key, Value(static_cast<std::int32_t>(def))).ToLong(&e);
    if (!e) (this->*set)(static_cast<Colour>(v));
  };
  // Max and Min come before Value, so that the loaded Value meets the loaded limits and not the
  // earlier ones.
  number("Max", 100, &ProgressBar::SetMax);
  number("Min", 0, &ProgressBar::SetMin);
  number("Value", 50, &ProgressBar::SetValue);
  number("RoundedValue", 5, &ProgressBar::SetRoundedValue);
  long e = 0;
  const bool enabled = bag.ReadProperty("Enabled", Value(true)).ToBool(&e);
  if (!e) SetEnabled(enabled);
  number("Theme", 1, &ProgressBar::SetTheme);
  number("TextStyle", 1, &ProgressBar::SetTextStyle);
  number("Orientations", 1, &ProgressBar::SetOrientations);
  // Cleared because e is shared with Enabled above, whose failure must not block the text.
  e = 0;
  std::string text = bag.ReadProperty("Text", Value(ambient().DisplayName)).ToString(&e);
  // An empty text is never saved: it comes back as the bar's name.
  if (!e) SetText(text.empty() ? ambient().DisplayName : text);
  colour("TextEffectColor", kDefaultEffect, &ProgressBar::SetTextEffectColor);
  number("TextEffect", 1, &ProgressBar::SetTextEffect);
  number("TextAlignment", 5, &ProgressBar::SetTextAlignment);
  SetTextFont(bag.ReadFont("TextFont", ambient().Font));
  colour("TextForeColor", 0, &ProgressBar::SetTextForeColor);
  colour("PBSCustomeColor2", 0, &ProgressBar::SetPBSCustomeColor2);
  colour("PBSCustomeColor1", 0, &ProgressBar::SetPBSCustomeColor1);
}

// Each default here must equal the one ReadProperties uses for the same key, or a property left at
// its default could load as something else. Text is the exception, since reading replaces an empty
// text.
void ProgressBar::WriteProperties(ctlhost::PropertyBag& bag) const {
  using com::Value;
  auto number = [&](const char* key, std::int32_t v, std::int32_t def) {
    bag.WriteProperty(key, Value(v), Value(def));
  };
  number("Orientations", orientations_, 1);
  number("Max", this->Max(), 100);
  number("Min", this->Min(), 0);
  number("Value", this->Value(), 50);
  number("RoundedValue", roundedValue_, 5);
  bag.WriteProperty("Enabled", Value(enabled_), Value(true));
  number("Theme", theme_, 1);
  number("TextStyle", textStyle_, 1);
  bag.WriteFont("TextFont", TextFont(), ambient().Font);
  number("TextForeColor", static_cast<std::int32_t>(textForeColor_), 0);
  number("TextAlignment", textAlignment_, 5);
  bag.WriteProperty("Text", Value(text_), Value(std::string()));
  number("TextEffectColor", static_cast<std::int32_t>(textEffectColor_),
         static_cast<std::int32_t>(kDefaultEffect));
  number("TextEffect", textEffect_, 1);
  number("PBSCustomeColor2", static_cast<std::int32_t>(custom2_), 0);
  number("PBSCustomeColor1", static_cast<std::int32_t>(custom1_), 0);
}

}  // namespace updalink
