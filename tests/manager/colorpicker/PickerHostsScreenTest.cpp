// The picker where the manager opens it: the font-colour button of the unit window's and the
// licence window's note, clicked with the real pointer (xdotool) on an X display of its own,
// in English and Norwegian; the popup is screenshotted and a cell clicked the same way.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

#include "common/strings/StringTables.h"
#include "manager/colorpicker/PickerPopup.h"
#include "manager/colorpicker/cColorPicker.h"
#include "manager/forms/frmHardware.h"
#include "manager/forms/frmLicense.h"
#include "platform/gdi/System.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"
#include "uicontrols/zvButton.h"

namespace {

namespace cp = colorpicker;
namespace fs = std::filesystem;

[[maybe_unused]] testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(
    new testsupport::XvfbEnvironment("1024x768x24", "lt-picker-hosts"));

void ClickAt(QPoint global, int button = 1) {
  testsupport::RunTool("xdotool mousemove " + std::to_string(global.x()) + " " +
                       std::to_string(global.y()) + " click " + std::to_string(button));
}

void ClickWidget(QWidget* w) {
  testsupport::RunEventsFor(200);
  ClickAt(w->mapToGlobal(w->rect().center()));
}

// Waits (bounded) until the condition holds, running the events meanwhile.
bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

cp::PickerPopup* OpenPopup() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* p = dynamic_cast<cp::PickerPopup*>(w); p && p->isVisible() && !p->destroyed())
      return p;
  }
  return nullptr;
}

fs::path Shot(const std::string& name) {
  const char* dir = std::getenv("LT_BINARY_DIR");
  const fs::path path = fs::path(dir ? dir : ".") / ("picker-host-" + name + ".png");
  testsupport::RunTool("import -window root " + path.string());
  return path;
}

struct Seen {
  bool opened = false;
  QPoint pointer;  // where the button was clicked
  QRect popup;     // where the popup opened
};

// Clicks the colour button; once the popup is up (inside the picker's own loop) it is
// screenshotted and its cell 17 (#FF0000 in the defaults) clicked, or the keys typed.
Seen PickWithThePointer(QWidget* colourButton, const std::string& shot, const char* keys) {
  Seen seen;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    cp::PickerPopup* p = OpenPopup();
    if (!p || seen.opened) return;
    seen.opened = true;
    poll.stop();
    testsupport::RunEventsFor(300);
    seen.popup = p->frameGeometry();
    Shot(shot);
    const QImage image = p->image();
    if (keys) {
      testsupport::RunTool(std::string("xdotool key ") + keys);
      return;
    }
    const QRgb red = qRgb(255, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // Read row by row, cell 17 is the first swatch of pure red on the default page.
        if (image.pixel(x, y) == red) {
          ClickAt(p->mapToGlobal(QPoint(x + 8, y + 8)));
          return;
        }
      }
    }
    ADD_FAILURE() << "no red cell on the palette page";
    testsupport::RunTool("xdotool key Escape");
  });
  poll.start();
  seen.pointer = colourButton->mapToGlobal(colourButton->rect().center());
  ClickWidget(colourButton);
  EXPECT_TRUE(WaitFor([&] { return seen.opened; })) << "the picker did not open";
  EXPECT_TRUE(WaitFor([] { return OpenPopup() == nullptr; })) << "the picker did not close";
  poll.stop();
  testsupport::RunEventsFor(200);
  return seen;
}

QColor ColourOfSelection(QTextEdit* note) {
  QTextCursor c(note->document());
  c.setPosition(2);
  return c.charFormat().foreground().color();
}

void SelectAll(QTextEdit* note) {
  QTextCursor c(note->document());
  c.select(QTextCursor::Document);
  note->setTextCursor(c);
}

const strings::Language kLanguages[] = {strings::Language::kEnglish, strings::Language::kNorwegian};

TEST(picker_hosts, UnitWindowNoteColourFromThePicker) {
  for (auto language : kLanguages) {
    const std::string lang = language == strings::Language::kEnglish ? "en" : "nb";
    SCOPED_TRACE(lang);
    strings::SetLanguageOverride(language);
    manager::HardwareServices services;  // no stand-in: the real picker opens
    manager::frmHardware form(services);
    form.setGeometry(20, 20, 10575 / 15, 9855 / 15);
    form.show();
    ClickWidget(form.zvButton2[2]);  // the status pane, where the note is
    ASSERT_TRUE(WaitFor([&] { return form.RichTextBox1->isVisible(); }));
    form.RichTextBox1->setPlainText("coloured note");
    SelectAll(form.RichTextBox1);

    const Seen seen = PickWithThePointer(form.zvButton8[3], "unit-" + lang, nullptr);
    ASSERT_TRUE(seen.opened);
    // Opened at the pointer, inside the screen.
    EXPECT_EQ(seen.popup.topLeft(), seen.pointer);
    EXPECT_EQ(ColourOfSelection(form.RichTextBox1), QColor(255, 0, 0));
    EXPECT_EQ(form.picFontColor->palette().color(QPalette::Window), QColor(255, 0, 0));

    // Escape: nothing changes.
    form.RichTextBox1->setPlainText("plain again");
    SelectAll(form.RichTextBox1);
    const QColor before = ColourOfSelection(form.RichTextBox1);
    const Seen cancelled = PickWithThePointer(form.zvButton8[3], "unit-cancel-" + lang, "Escape");
    ASSERT_TRUE(cancelled.opened);
    EXPECT_EQ(ColourOfSelection(form.RichTextBox1), before);

    // Tab twice to the System list, Down to its first name, Enter: that colour as RGB.
    const Seen listed =
        PickWithThePointer(form.zvButton8[3], "unit-system-" + lang, "Tab Tab Down Return");
    ASSERT_TRUE(listed.opened);
    const gdi::ColorRef border = gdi::GetSysColor(gdi::kColorActiveBorder);
    EXPECT_EQ(ColourOfSelection(form.RichTextBox1),
              QColor(gdi::RValue(border), gdi::GValue(border), gdi::BValue(border)));
  }
  strings::SetLanguageOverride(std::nullopt);
}

TEST(picker_hosts, LicenceNoteColourFromThePicker) {
  for (auto language : kLanguages) {
    const std::string lang = language == strings::Language::kEnglish ? "en" : "nb";
    SCOPED_TRACE(lang);
    strings::SetLanguageOverride(language);
    manager::SoftwareWindowContext context;
    manager::frmLicense form(context);
    form.move(20, 20);
    form.show();
    form.RichTextBox1->setVisible(true);  // as when an agreement is chosen
    form.RichTextBox1->setPlainText("licence note");
    SelectAll(form.RichTextBox1);
    const Seen seen = PickWithThePointer(form.zvButton8[3], "licence-" + lang, nullptr);
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(ColourOfSelection(form.RichTextBox1), QColor(255, 0, 0));
    // By the keyboard: from the initial cell Right frames cell 0 (white), Enter picks it.
    SelectAll(form.RichTextBox1);
    const Seen keyed =
        PickWithThePointer(form.zvButton8[3], "licence-keys-" + lang, "Right Return");
    ASSERT_TRUE(keyed.opened);
    EXPECT_EQ(ColourOfSelection(form.RichTextBox1), QColor(255, 255, 255));
    EXPECT_EQ(form.picFontColor->palette().color(QPalette::Window), QColor(255, 255, 255));
  }
  strings::SetLanguageOverride(std::nullopt);
}

}  // namespace
