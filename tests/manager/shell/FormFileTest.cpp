/*
 * Checks the way from a form description in JSON to a working window. A text is read into a spec,
 * the loader builds the controls from it, and the tests look them up by key, which is the name
 * and, for members of an array, the index in brackets. They cover positions, alignment, fonts,
 * menus, timers, pictures and the saved state of drawn buttons. Other tests go through all
 * compiled-in forms, or run the generator that turns form files into source and stops at a faulty
 * one. Where a test sets the language, it must do so before the form is localised.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "common/strings/StringTables.h"
#include "common/ui/ImageList.h"
#include "manager/forms/FormKinds.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_Common.h"
#include "manager/shell/m_ListView.h"
#include "manager/shell/m_Localize.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/ctlhost/Form.h"
#include "platform/ctlhost/PropertyBag.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextBoxes.h"
#include "uicontrols/zvButton.h"

namespace {

// Reads a form text and reports a fault with its line as a test failure. The failure does not stop
// the test, so after a fault the spec comes back in whatever state the reader left it.
forms::FormSpec Spec(const std::string& text) {
  forms::FormSpec spec;
  forms::Problem problem;
  EXPECT_TRUE(forms::ReadFormFile(text, {}, &spec, &problem))
      << problem.line << ": " << problem.message;
  return spec;
}

// Gives the caller a loaded form to own. The controls found in it are valid while the returned
// pointer is kept.
std::unique_ptr<ctlhost::Form> Loaded(const std::string& text) {
  auto form = std::make_unique<ctlhost::Form>("frmTest");
  forms::LoadForm(*form, Spec(text));
  return form;
}

TEST(formfile, EveryCompiledFormLoadsWithAllItsControls) {
  const auto names = forms::CompiledFormNames();
  // Without this check an empty list of forms would let the test pass having looked at nothing.
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    const forms::FormSpec* spec = forms::CompiledForm(name);
    ASSERT_NE(spec, nullptr) << name;
    ctlhost::Form form(name);
    ASSERT_TRUE(forms::LoadForm(form)) << name;
    // The count shows that nothing is lost or added, and the loop below shows that each control
    // can be found under its key.
    EXPECT_EQ(manager::FormControlList(form).size(), spec->controls.size()) << name;
    for (const forms::ControlSpec& c : spec->controls)
      EXPECT_NE(forms::Control(form, c.Key()), nullptr) << name << " " << c.Key();
  }
  ctlhost::Form unknown("frmNotThere");
  // A name with no compiled form makes the loader return false.
  EXPECT_FALSE(forms::LoadForm(unknown));
}

// Every label of every form, loaded and localised as the program does, holds its whole text in
// its box in both languages (the windows' own tests look at their containers).
TEST(formfile, EveryLabelOfEveryFormIsWholeInBothLanguages) {
  for (const auto language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(language);
    for (const std::string& name : forms::CompiledFormNames()) {
      ctlhost::Form form(name);
      // A new form is loaded for each language, because localising replaces the captions that hold
      // the string ids.
      ASSERT_TRUE(forms::LoadForm(form)) << name;
      manager::LocalizeForm(form, "");
      for (QLabel* label : form.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText) continue;
        // The wizard's window fits its subtitles (startup_wizard's tests); the report's slider
        // is a 6-pixel grip whose glyph the design lets it cut.
        const std::string key = name + "." + label->objectName().toStdString();
        if (key == "frmWizard.lblSubTitle" || key == "frmReport1.lblSlider") continue;
        // The helper returns an empty text when nothing is cut off, so a failure prints the
        // clipped text with the form and the language.
        const std::string cut = testsupport::ClippedText(*label, false);
        EXPECT_EQ(cut, "") << name << (language == strings::Language::kNorwegian ? " nb" : " en");
      }
    }
  }
  strings::SetLanguageOverride(std::nullopt);
}

// The pictures drawn from the icon theme come twice, at 16 pixels and at 32 (device pixel ratio
// 2), and a form's image list gives its icons both; the program's own pictures come once.
TEST(formfile, ThemePicturesComeAtTwiceTheirSizeTooAndImageListsCarryThem) {
  const QPixmap server = forms::Icon("server");
  const QPixmap sharp = forms::SharpIcon("server");
  ASSERT_FALSE(server.isNull());
  ASSERT_FALSE(sharp.isNull());
  EXPECT_EQ(server.size(), QSize(16, 16));
  EXPECT_EQ(sharp.size(), QSize(32, 32));
  // At ratio 2, the 32 device pixels cover the same 16 logical pixels as the plain picture.
  EXPECT_EQ(sharp.devicePixelRatio(), 2);
  EXPECT_TRUE(forms::SharpIcon("homebanner").isNull());
  QWidget form;
  // Server comes from the theme and homebanner is the program's own, so the list mixes both kinds
  // of picture.
  forms::LoadForm(form, Spec(R"({"kind": "Form", "Name": "frmPics",
      "controls": [{"kind": "ImageList", "Name": "ImageList1", "Images": ["server", "homebanner"]}]})"));
  const ui::ImageList* list = forms::ImageListOf(form, "ImageList1");
  ASSERT_NE(list, nullptr);
  // Asking for 16 pixels at ratio 2 must give the sharp picture. An image list with just the small
  // one could not match it pixel for pixel.
  const QImage twice = list->Icon("server").pixmap(QSize(16, 16), 2.0).toImage();
  EXPECT_EQ(twice.size(), QSize(32, 32));
  // Both sides are brought to one pixel format, since images in different formats may not compare
  // equal for the same colours.
  EXPECT_EQ(twice.convertToFormat(QImage::Format_ARGB32),
            sharp.toImage().convertToFormat(QImage::Format_ARGB32));
  EXPECT_EQ(list->Icon("server").pixmap(QSize(16, 16), 1.0).toImage().size(), QSize(16, 16));
}

// What the build refuses, each with the file and the line of the fault.
TEST(formfile, FaultyFilesStopTheGeneratorNamingFileAndLine) {
  // Each row names a fixture file, the line the message must point to, and its words. Adding or
  // removing lines in a fixture shifts the number here.
  const struct {
    const char* file;
    int line;
    const char* says;
  } cases[] = {
      {"unknown_kind", 6, "unknown kind \"Slider\""},
      {"unknown_property", 7, "a Label has no property \"Text\""},
      {"duplicate_name", 7, "a second control cmd(1)"},
      {"undeclared_container", 6, "container mnu(7) is not declared before it"},
      {"foreign_bag_key", 8, "a zvButton keeps no \"SplitterTop\""},
      {"missing_string", 7, "string 99999 does not exist"},
  };
  // The generator is run as a program of its own, so it must have been built before this test
  // starts.
  const auto tool = testsupport::BinaryDir() / "manager/forms/lt_genforms";
  const auto fixtures = testsupport::SourceDir() / "tests/manager/shell/forms";
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    const auto file = fixtures / (std::string(c.file) + ".json");
    // Starts at success, so the check below fails if the call leaves the status untouched. The
    // good file further down starts at 1 for the same reason.
    int status = 0;
    const std::string out =
        testsupport::RunCommand(tool.string() + " " + (dir / "out.cpp").string() + " manager " +
                                    dir.path().string() + " " + file.string() + " 2>&1",
                                &status);
    EXPECT_NE(status, 0) << c.file;
    // The whole output is compared, with standard error joined in, so a second message or a
    // warning would fail as well.
    EXPECT_EQ(out, file.string() + ":" + std::to_string(c.line) + ": error: " + c.says + "\n");
    // A faulty form must not leave a source behind that a later build step could pick up.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.cpp")) << c.file;
  }
  // A good file passes and becomes a source.
  int status = 1;
  testsupport::RunCommand(
      tool.string() + " " + (dir / "out.cpp").string() + " manager " + dir.path().string() + " " +
          (testsupport::SourceDir() / "resources/forms/manager/frmSplash.json").string(),
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(testsupport::ReadFile(dir / "out.cpp").find("frmSplash"), std::string::npos);
}

TEST(formfile, TwipsBecomeNearestPixelsInTheContainersClientArea) {
  // A pixel is 15 twips, as at 96 dpi, so 6000 by 4500 twips make 400 by 300 pixels.
  auto form =
      Loaded(R"json({"kind": "Form", "Name": "frmTest", "ClientWidth": 6000, "ClientHeight": 4500,
    "controls": [
      {"kind": "Frame", "Name": "Frame1", "Left": 300, "Top": 300, "Width": 4500, "Height": 3000},
      {"kind": "Label", "Name": "Label1", "Container": "Frame1", "Left": 1500, "Top": 397,
       "Width": 1208, "Height": 232}
    ]})json");
  EXPECT_EQ(form->width(), 400);
  EXPECT_EQ(form->height(), 300);
  EXPECT_EQ(forms::ClientSize(*form), (forms::TwipsSize{6000, 4500}));
  const forms::TwipsSize frame = forms::FrameSize(*form);
  // The outer size includes any border and title, whose extent depends on the platform, so just a
  // lower limit is tested.
  EXPECT_GE(frame.width, 6000);
  EXPECT_GE(frame.height, 4500);
  auto* label = forms::ControlAs<QLabel>(*form, "Label1");
  ASSERT_NE(label, nullptr);
  // A control with a container becomes its child widget, and its position counts from the
  // container, not from the form.
  EXPECT_EQ(label->parentWidget(), forms::Control(*form, "Frame1"));
  // Each value is rounded on its own: 397 / 15 = 26.47 gives 26, 1208 / 15 = 80.53 gives 81, and
  // 232 / 15 = 15.47 gives 15.
  EXPECT_EQ(label->geometry(), QRect(100, 26, 81, 15));
  // The designed twips are kept beside the pixels. Worked back from the pixels, the top would be
  // 26 * 15 = 390 instead of 397.
  EXPECT_EQ(ctlhost::TwipsGeometry(label), (ctlhost::TwipsRect{1500, 397, 1208, 232}));
}

TEST(formfile, AlignedControlsShareTheRestInFileOrderAtEveryResize) {
  auto form =
      Loaded(R"json({"kind": "Form", "Name": "frmTest", "ClientWidth": 6000, "ClientHeight": 4500,
    "controls": [
      {"kind": "PictureBox", "Name": "picTop", "Align": 1, "Height": 600},
      {"kind": "StatusBar", "Name": "sbStatus", "Align": 2, "Height": 300},
      {"kind": "PictureBox", "Name": "picLeft", "Align": 3, "Width": 1500},
      {"kind": "PictureBox", "Name": "picRight", "Align": 4, "Width": 900},
      {"kind": "Label", "Name": "lblFree", "Left": 3000, "Top": 1500, "Width": 600, "Height": 300}
    ]})json");
  auto geometry = [&](const char* key) {
    return qobject_cast<QWidget*>(forms::Control(*form, key))->geometry();
  };
  form->show();  // a hidden widget's resize is only told when it is shown
  // Growing and then shrinking shows that the layout is worked out anew from the form's size and
  // does not build on the previous one.
  for (QSize size : {QSize(400, 300), QSize(640, 480), QSize(300, 200)}) {
    form->resize(size);
    const int w = size.width(), h = size.height();
    // Top and bottom come first in the file and take the full width, with 600 / 15 = 40 and 300 /
    // 15 = 20 pixels of height.
    EXPECT_EQ(geometry("picTop"), QRect(0, 0, w, 40)) << w;
    EXPECT_EQ(geometry("sbStatus"), QRect(0, h - 20, w, 20)) << w;
    // The side boxes share what is left between them, h - 40 - 20. At 300 by 200 they are 140
    // high, and the right one starts at 240.
    EXPECT_EQ(geometry("picLeft"), QRect(0, 40, 100, h - 60)) << w;
    EXPECT_EQ(geometry("picRight"), QRect(w - 60, 40, 60, h - 60)) << w;
    // A control without alignment keeps its designed place, even where an aligned one now covers
    // it.
    EXPECT_EQ(geometry("lblFree"), QRect(200, 100, 40, 20)) << w;
  }
}

TEST(formfile, AListViewsHeadersWithTheirWidthsAndTags) {
  auto form = Loaded(R"json({"kind": "Form", "Name": "frmTest", "controls": [
      {"kind": "ListView", "Name": "ListView1", "Left": 0, "Top": 0, "Width": 6000, "Height": 3000,
       "Sorted": true, "SortKey": 1, "SortOrder": 0,
       "ColumnHeaders": [{"Text": "Name", "Width": 1500}, {"Text": "Dato", "Width": 1200, "Tag": "date"}]}
    ]})json");
  auto* list = forms::ControlAs<QTreeWidget>(*form, "ListView1");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->columnCount(), 2);
  EXPECT_EQ(list->headerItem()->text(1), "Dato");
  // The header item carries the column's tag in the user role, so it travels with the column and
  // not with its caption.
  EXPECT_EQ(list->headerItem()->data(1, Qt::UserRole).toString(), "date");
  // Column widths are twips too: 1500 / 15 = 100 and 1200 / 15 = 80.
  EXPECT_EQ(list->columnWidth(0), 100);
  EXPECT_EQ(list->columnWidth(1), 80);
  // The report list wraps the tree and holds the sort settings, which the tree widget is not asked
  // for here.
  manager::ReportList* report = forms::ListViewOf(*form, "ListView1");
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->Sorted());
  EXPECT_EQ(report->SortKey(), 1);
  EXPECT_EQ(report->Order(), manager::SortOrder::kAscending);
  EXPECT_EQ(forms::ListViewOf(*form, "Nothing"), nullptr);
}

TEST(formfile, ACheckBoxsDesignValueIsClearCheckedOrGrayed) {
  auto form = Loaded(R"json({"kind": "Form", "Name": "frmTest", "controls": [
      {"kind": "CheckBox", "Name": "Check1", "Caption": "a", "Left": 0, "Top": 0, "Width": 900, "Height": 300},
      {"kind": "CheckBox", "Name": "Check2", "Caption": "b", "Value": 1, "Left": 0, "Top": 300, "Width": 900, "Height": 300},
      {"kind": "CheckBox", "Name": "Check3", "Caption": "c", "Value": 2, "Left": 0, "Top": 600, "Width": 900, "Height": 300}
    ]})json");
  // A box without a value is clear. Only value 2 turns on the third state, so a user clicking the
  // other two never gets to grey.
  const struct {
    const char* name;
    Qt::CheckState state;
    bool tristate;
  } cases[] = {{"Check1", Qt::Unchecked, false},
               {"Check2", Qt::Checked, false},
               {"Check3", Qt::PartiallyChecked, true}};
  for (const auto& c : cases) {
    auto* box = forms::ControlAs<QCheckBox>(*form, c.name);
    ASSERT_NE(box, nullptr) << c.name;
    EXPECT_EQ(box->checkState(), c.state) << c.name;
    EXPECT_EQ(box->isTristate(), c.tristate) << c.name;
  }
}

TEST(formfile, ADrawnButtonsSavedStateRoundTrips) {
  auto form = Loaded(R"json({"kind": "Form", "Name": "frmTest", "controls": [
      {"kind": "zvButton", "Name": "zvBmnu", "Index": 2, "Left": 120, "Top": 60, "Width": 1500, "Height": 375,
       "bag": [
         {"name": "Caption", "type": "String", "value": "1430"},
         {"name": "Checked", "type": "Boolean", "value": true},
         {"name": "BackColor", "type": "Long", "value": 16777215},
         {"name": "Office2003ButtonType", "type": "Long", "value": 1},
         {"name": "Font", "type": "Font", "value": {"Name": "Tahoma", "Size": 9, "Bold": true}}
       ]}]})json");
  // The button is an array member, so its key is zvBmnu(2), made of the name and the index.
  auto* button = dynamic_cast<zv::zvButton*>(forms::Control(*form, "zvBmnu(2)"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Caption(), "1430");
  EXPECT_EQ(button->property("Index").toInt(), 2);
  // 120, 60, 1500 and 375 twips divided by 15.
  EXPECT_EQ(button->geometry(), QRect(8, 4, 100, 25));
  ctlhost::PropertyBag saved;
  // The state goes from the button into a bag, through JSON, and into a second bag. Comparing the
  // two shows that the text form loses neither value nor type.
  button->WriteProperties(saved);
  ctlhost::PropertyBag again;
  ASSERT_TRUE(again.FromJson(saved.ToJson()));
  for (const char* key : {"Caption", "Checked", "BackColor", "Office2003ButtonType"}) {
    // Asserted first, since a key missing from both bags could compare as equal.
    ASSERT_TRUE(saved.Has(key)) << key;
    EXPECT_TRUE(ctlhost::PropertyBag::SameValue(saved.ReadProperty(key), again.ReadProperty(key)))
        << key;
  }
  EXPECT_EQ(saved.ReadProperty("Caption").ToString(), "1430");
  EXPECT_EQ(saved.ReadFont("Font", {}).Name(), "Tahoma");
  // Whatever the button saves is a key its kind declares, so a saved bag passes the build.
  const forms::Kind* kind = forms::FindKind("zvButton");
  for (const std::string& key : saved.Keys())
    EXPECT_NE(std::find(kind->bagKeys.begin(), kind->bagKeys.end(), key), kind->bagKeys.end())
        << key;
  // The caption is still the string id here, as the form has not been localised, and the search
  // returns the button's index in its array.
  EXPECT_EQ(manager::ButtonIndexByCaption(manager::FormControls(*form), "1430"), 2);
}

TEST(formfile, MenusTimersAndTheCollectionOrder) {
  strings::SetLanguageOverride(strings::Language::kEnglish);
  auto form = Loaded(R"json({"kind": "Form", "Name": "frmTest", "controls": [
      {"kind": "Menu", "Name": "mnu", "Index": 7, "Caption": "Unit"},
      {"kind": "Frame", "Name": "Frame1", "Caption": "1430", "Left": 0, "Top": 0, "Width": 3000, "Height": 2000},
      {"kind": "Menu", "Name": "mnuUnit", "Index": 0, "Container": "mnu(7)", "Caption": "Open", "Shortcut": "^P"},
      {"kind": "Menu", "Name": "mnuUnit", "Index": 1, "Container": "mnu(7)", "Caption": "-", "Visible": false},
      {"kind": "Label", "Name": "Label1", "Container": "Frame1", "Caption": "105 Page", "Left": 60, "Top": 60,
       "Width": 900, "Height": 240, "Font": {"Name": "MS Sans Serif", "Size": 8.25}},
      {"kind": "Timer", "Name": "Timer1", "Interval": 65535}
    ]})json");
  const auto controls = manager::FormControlList(*form);
  // Menus and the timer count as controls as well, in the order of the file. Label1 is therefore
  // at position 4, although it sits inside the frame at position 1.
  ASSERT_EQ(controls.size(), 6u);
  EXPECT_EQ(controls[0]->objectName(), "mnu");
  EXPECT_EQ(controls[1]->objectName(), "Frame1");
  EXPECT_EQ(controls[4]->objectName(), "Label1");
  auto* top = forms::ControlAs<QAction>(*form, "mnu(7)");
  ASSERT_NE(top, nullptr);
  ASSERT_NE(top->menu(), nullptr);
  // Both entries name mnu(7) as their container, so they land in its submenu and not on the form.
  ASSERT_EQ(top->menu()->actions().size(), 2);
  // The caret in the file stands for the Ctrl key.
  EXPECT_EQ(top->menu()->actions()[0]->shortcut(), QKeySequence("Ctrl+P"));
  // A caption of a single dash makes a separator, which can still be hidden like any other entry.
  EXPECT_TRUE(top->menu()->actions()[1]->isSeparator());
  EXPECT_FALSE(top->menu()->actions()[1]->isVisible());
  auto* timer = forms::ControlAs<QTimer>(*form, "Timer1");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 65535);
  // The file gives the interval and nothing about starting, so a timer with an interval runs from
  // loading on.
  EXPECT_TRUE(timer->isActive());
  // Captions with an id and the font family are replaced in this one call, so the label's text and
  // font are checked after it.
  manager::LocalizeForm(*form, "Segoe UI");
  auto* label = forms::ControlAs<QLabel>(*form, "Label1");
  // The number in front of the caption is not shown: 105 Page reads as Page.
  EXPECT_EQ(label->text(), "Page");
  EXPECT_EQ(label->font().family(), "Segoe UI");
  // The label was designed at 8.25 points, which would be 11 pixels. Localising with a new family
  // also changes the size, as 9 * 96 / 72 = 12.
  EXPECT_EQ(label->font().pixelSize(), 12);  // 9 points at 96 dpi
  strings::SetLanguageOverride(std::nullopt);
}

// A designed font keeps its name and is drawn in its installed family at its pixels of 96 dpi,
// as the twips of the boxes it sits in are: 8.25 points are 11 pixels on any X screen.
TEST(FormFonts, ADesignedFontIsDrawnInItsFamilyAtNinetySixDpi) {
  QWidget form;
  forms::LoadForm(form, Spec(R"({"kind": "Form", "Name": "frmFont",
      "Font": {"Name": "MS Sans Serif", "Size": 8.25},
      "controls": [{"kind": "Label", "Name": "Label1", "Caption": "Operativsystem",
                    "Left": 0, "Top": 0, "Width": 1215, "Height": 255,
                    "Font": {"Name": "Tahoma", "Size": 9.75, "Bold": true}}]})"));
  // The font object still answers with the designed name, while QFontInfo names the family it is
  // drawn in. The test needs Liberation Sans to be installed.
  EXPECT_EQ(form.font().family(), "MS Sans Serif");
  EXPECT_EQ(form.font().pixelSize(), 11);
  EXPECT_EQ(QFontInfo(form.font()).family(), "Liberation Sans");
  auto* label = forms::ControlAs<QLabel>(form, "Label1");
  ASSERT_NE(label, nullptr);
  // The label's own font wins over the form's: 9.75 * 96 / 72 = 13 pixels, against 8.25 * 96 / 72
  // = 11 for the form.
  EXPECT_EQ(label->font().pixelSize(), 13);
  EXPECT_TRUE(label->font().bold());
  EXPECT_EQ(QFontInfo(label->font()).family(), "Liberation Sans");
}

}  // namespace
