/*
 * Checks the pass over a form that replaces string numbers, typed as captions at design time, by
 * texts in the current language, and that moves one old default font to a given one. The
 * parameterised cases run once in English and once in Norwegian: each fills a fresh form with
 * controls, calls LocalizeForm and reads the captions and fonts back. The final case needs no form
 * or language and covers the number parsing and rounding helpers.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QWidget>

#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "manager/shell/m_Localize.h"
#include "uicontrols/zvButton.h"

namespace {

using strings::Language;

class localize : public testing::TestWithParam<Language> {
 protected:
  void SetUp() override { strings::SetLanguageOverride(GetParam()); }
  // The override is state outside the fixture, so it is dropped after each case to keep later
  // tests from inheriting the language.
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }
  bool Norwegian() const { return GetParam() == Language::kNorwegian; }
  // The form owns the label, and being its child is also how LocalizeForm can reach it, as only
  // the form is passed in.
  QLabel* Label(const char* text) { return new QLabel(text, &form_); }
  QWidget form_;
};

// The leading number counts: "105 Page" looks up 105, blanks between digits are skipped, and the
// fraction of 1430.4 has no effect. Texts without a number, and the values 0, 99 and -1430, stay
// as they are.
TEST_P(localize, DesignNumbersBecomeStrings) {
  const struct {
    const char* design;
    const char* english;
    const char* norwegian;
  } cases[] = {
      {"1430", "Search for a unit", "Søke etter en enhet"},
      {"105 Page", "Page", "Side"},
      {" 1 4 3 0", "Search for a unit", "Søke etter en enhet"},
      {"1430.4", "Search for a unit", "Søke etter en enhet"},
      {"Name", "Name", "Name"},
      {"", "", ""},
      {"0", "0", "0"},
      {"99", "99", "99"},
      {"-1430", "-1430", "-1430"},
  };
  std::vector<QLabel*> labels;
  for (const auto& c : cases) labels.push_back(Label(c.design));
  auto* button = new QPushButton("702", &form_);
  auto* check = new QCheckBox("701", &form_);
  auto* option = new QRadioButton("1430", &form_);
  auto* frame = new QGroupBox("105", &form_);
  // An action is no widget, yet as a child of the form it is treated like the controls.
  auto* menu = new QAction("603", &form_);
  auto* text = new QLineEdit("1430", &form_);  // text boxes are not treated
  manager::LocalizeForm(form_, "");
  for (std::size_t i = 0; i < labels.size(); ++i)
    EXPECT_EQ(labels[i]->text().toStdString(), Norwegian() ? cases[i].norwegian : cases[i].english)
        << cases[i].design;
  EXPECT_EQ(button->text().toStdString(), Norwegian() ? "&Lukk" : "&Close");
  EXPECT_EQ(check->text().toStdString(), Norwegian() ? "&Søk" : "&Search");
  EXPECT_EQ(option->text().toStdString(),
            Norwegian() ? "Søke etter en enhet" : "Search for a unit");
  EXPECT_EQ(frame->title().toStdString(), Norwegian() ? "Side" : "Page");
  EXPECT_EQ(menu->text().toStdString(), Norwegian() ? "&Lukk" : "&Close");
  EXPECT_EQ(text->text(), "1430");

  // A second call changes nothing.
  manager::LocalizeForm(form_, "");
  // The texts put in do not begin with a string number, so a second pass finds nothing to replace.
  EXPECT_EQ(labels[0]->text().toStdString(), Norwegian() ? cases[0].norwegian : cases[0].english);
  EXPECT_EQ(button->text().toStdString(), Norwegian() ? "&Lukk" : "&Close");
}

TEST_P(localize, DrawnButtonsAndTabs) {
  auto* button = new zv::zvButton(&form_);
  button->SetCaption("603");
  // The tag is translated too, not only what is visible on the button.
  button->extender().Tag = "1430";
  button->setToolTip("603");
  auto* tabs = new QTabWidget(&form_);
  tabs->addTab(new QWidget, "701");
  tabs->addTab(new QWidget, "702");
  tabs->addTab(new QWidget, "word");
  manager::LocalizeForm(form_, "");
  EXPECT_EQ(button->Caption(), Norwegian() ? "&Lukk" : "&Close");
  // The same number 603 gives "&Close" as the caption but "Close" here: a tooltip has no access
  // key, so the ampersand is removed.
  EXPECT_EQ(button->toolTip().toStdString(), Norwegian() ? "Lukk" : "Close");
  EXPECT_EQ(button->extender().Tag, Norwegian() ? "Søke etter en enhet" : "Search for a unit");
  EXPECT_EQ(tabs->tabText(0).toStdString(), Norwegian() ? "&Søk" : "&Search");
  EXPECT_EQ(tabs->tabText(1).toStdString(), Norwegian() ? "&Lukk" : "&Close");
  EXPECT_EQ(tabs->tabText(2), "word");
}

// Both family and size must match for a font to move: large differs only in size and tahoma only
// in family, and both keep their fonts.
TEST_P(localize, OnlyTheOldDefaultFontMoves) {
  auto* plain = new QLineEdit(&form_);
  plain->setFont(QFont("MS Sans Serif"));
  QFont f = plain->font();
  f.setPointSizeF(8.25);
  plain->setFont(f);
  auto* large = new QLineEdit(&form_);
  f.setPointSizeF(12);
  large->setFont(f);
  auto* tahoma = new QLineEdit(&form_);
  QFont t("Tahoma");
  t.setPointSizeF(8.25);
  tahoma->setFont(t);
  auto* drawn = new zv::zvButton(&form_);
  // The drawn button carries its own font object besides the widget's font, so it is set and
  // checked separately.
  drawn->SetFont(ctlhost::StdFont("MS Sans Serif", 8.25));

  // An empty font name leaves the fonts alone, so the same controls still qualify for the second
  // call.
  manager::LocalizeForm(form_, "");
  EXPECT_EQ(plain->font().family(), "MS Sans Serif");
  EXPECT_EQ(drawn->Font().Name(), "MS Sans Serif");

  manager::LocalizeForm(form_, "Segoe UI");
  EXPECT_EQ(plain->font().family(), "Segoe UI");
  // A point is 1/72 inch: 9 * 96 / 72 = 12 pixels. The drawn button below keeps its size in
  // points.
  EXPECT_EQ(plain->font().pixelSize(), 12);  // 9 points at 96 dpi, as the boxes are
  EXPECT_EQ(large->font().family(), "MS Sans Serif");
  EXPECT_EQ(large->font().pointSizeF(), 12);
  EXPECT_EQ(tahoma->font().family(), "Tahoma");
  EXPECT_EQ(drawn->Font().Name(), "Segoe UI");
  EXPECT_EQ(drawn->Font().Size(), 9);
}

// With the empty prefix and these names a case is listed as, for example,
// localize.DrawnButtonsAndTabs/English.
INSTANTIATE_TEST_SUITE_P(, localize, testing::Values(Language::kEnglish, Language::kNorwegian),
                         [](const auto& info) {
                           return info.param == Language::kEnglish ? "English" : "Norwegian";
                         });

// Parsing stops at the first character that cannot continue the number: "1.5E+2x" is 1.5 * 100 =
// 150, and "1e" without exponent digits is 1. "inf" and "0x10" give 0, where C's strtod would read
// infinity and 16; hexadecimal and octal are written &H and &O.
TEST(localize_val, ReadsTheLeadingNumber) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {" 1 2", 12},  {"&H1F", 31},     {"&h1f", 31}, {"&O17", 15}, {"2.5", 2.5},  {"105 Page", 105},
      {"1e3", 1000}, {"1.5E+2x", 150}, {"-7", -7},   {"+8", 8},    {"", 0},       {"Name", 0},
      {".", 0},      {"inf", 0},       {"0x10", 0},  {"\t\n3", 3}, {"12abc", 12}, {"1e", 1},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(text::Val(c.text), c.value) << c.text;
  // Exact halves go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4; 2.6 is no half
  // and rounds to the nearest.
  EXPECT_EQ(manager::RoundHalfEven(2.5), 2);
  EXPECT_EQ(manager::RoundHalfEven(3.5), 4);
  EXPECT_EQ(manager::RoundHalfEven(-2.5), -2);
  EXPECT_EQ(manager::RoundHalfEven(2.6), 3);
}

}  // namespace
