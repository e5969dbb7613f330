// The updater's windows offscreen: the animation control, the proxy dialog and the main
// window's layout, markers, bars and buttons.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>

#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "common/ui/zv3DLine.h"
#include "platform/gdi/System.h"
#include "tests/support/RegistryEnvironment.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextBoxes.h"
#include "updater/core/UpdaterState.h"
#include "updater/window/Form1.h"
#include "updater/window/Form2.h"
#include "updater/window/ProgressBar.h"
#include "updater/window/cAnimControl.h"

namespace {

using updalink::cAnimControl;

// Builds the updater's animation control, proxy dialog and main window in the test process and
// reads back their state, geometry, pixels and stored settings. The animation tests watch what
// cAnimControl sends through its messageSent hook. Form2 takes its settings from the registry and
// the shared updater::State() and changes both, so the ProxyDialog fixture resets them before a
// test. Form1 takes the server's name from the same state, which has to be filled before the form
// is built. Pump runs the event loop where a test needs time to pass, for the clip to move or a
// queued event to arrive.
void Pump(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Pictures go to LT_BINARY_DIR, or to the working directory when that is unset. The variable is
// tested before use because a std::string must not be built from a null pointer. No test reads the
// pictures back.
std::string PngPath(const std::string& name) {
  return std::string(std::getenv("LT_BINARY_DIR") ? std::getenv("LT_BINARY_DIR") : ".") + "/" +
         name;
}

// One message as the messageSent hook hands it over, kept in order of sending so that a test can
// check both the count and the last one.
struct Sent {
  unsigned msg;
  long wParam, lParam;
};

// The options, library and clip number are all set while there is no owner, so SetOwner has to
// apply them together: one window, one library load and an open clip.
TEST(AnimControl, TheDownloadClipPlaysInItsOwner) {
  QWidget owner;
  owner.resize(329, 57);
  owner.show();
  std::vector<Sent> sent;  // before the control, whose destruction still sends
  cAnimControl anim;
  anim.messageSent = [&](unsigned m, long w, long l) { sent.push_back({m, w, l}); };
  anim.SetAutoPlay(true);
  anim.SetCentre(true);
  anim.SetTransparent(true);
  // The setters return a com::Error that tests as false when nothing went wrong, so EXPECT_FALSE
  // means success here and in the tests below.
  EXPECT_FALSE(anim.SetResourceFileName("shell32.dll"));
  EXPECT_FALSE(anim.SetResourceId(170));
  EXPECT_EQ(anim.hWnd(), 0);  // no owner, no window
  EXPECT_FALSE(anim.SetOwner(&owner));
  EXPECT_EQ(anim.WindowsCreated(), 1);
  EXPECT_EQ(anim.LibraryLoads(), 1);
  EXPECT_TRUE(anim.ClipOpen());
  // 0x50000000 is WS_CHILD with WS_VISIBLE; the 7 is the sum of the centre (1), transparent (2)
  // and autoplay (4) bits set above.
  EXPECT_EQ(anim.Style(), 0x50000007u);
  // Fatal, since the lines below go through this pointer.
  ASSERT_NE(anim.Window(), nullptr);
  EXPECT_EQ(anim.Window()->geometry(), owner.rect());
  EXPECT_EQ(anim.Width(), 329);  // centred: the size it was given
  // Drops what creating the window and opening the clip may have sent, so the count of one belongs
  // to StartPlay alone.
  sent.clear();
  anim.StartPlay(0, -1, -1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].msg, cAnimControl::kAcmPlay);
  EXPECT_EQ(sent[0].wParam, -1);
  // The first and last frame share one 32-bit value: 0 in the low word and -1, as 0xFFFF, in the
  // high word. The cast cuts a 64-bit long down to those 32 bits, whatever its sign extension.
  EXPECT_EQ(static_cast<std::uint32_t>(sent[0].lParam), 0xFFFF0000u);
  const QImage first = anim.Window()->grab().toImage();
  // The wait has to run the event loop, as QMovie changes frames from a timer; a plain sleep would
  // leave both pictures the same.
  Pump(300);
  const QImage second = anim.Window()->grab().toImage();
  EXPECT_NE(first, second) << "the clip moves";
  EXPECT_EQ(anim.Movie()->state(), QMovie::Running);
  anim.StopPlay();
  EXPECT_EQ(sent.back().msg, cAnimControl::kAcmStop);
  // A QPointer turns null when its object is deleted, which is how the test sees that the old
  // window is really gone and not just replaced.
  QPointer<QLabel> window = anim.Window();
  // A style change re-creates the window and closes the clip.
  anim.SetCentre(false);
  EXPECT_EQ(anim.WindowsCreated(), 2);
  EXPECT_FALSE(anim.ClipOpen());
  EXPECT_EQ(anim.Style() & cAnimControl::kAcsCenter, 0u);
  EXPECT_TRUE(window.isNull());
  // Without centring the window takes the clip's frame size.
  EXPECT_FALSE(anim.SetResourceId(170));
  // 272 by 50 differs from the owner's 329 by 57, so the size cannot have come from the owner's
  // rectangle.
  EXPECT_EQ(anim.Width(), 272);
  EXPECT_EQ(anim.Height(), 50);
}

// One control goes through a chain of failures, and each step starts from what the step before
// left set, so the order of the calls matters.
TEST(AnimControl, ErrorsLeaveItUsable) {
  QWidget owner;
  owner.resize(100, 40);
  cAnimControl anim;
  ASSERT_FALSE(anim.SetOwner(&owner));
  // The error source is the running program's short name, as glibc gives it, followed by the class
  // name; it is built here because the test binary's name is not fixed.
  const std::string source = std::string(program_invocation_short_name) + ".cAnimControl";
  (void)anim.SetResourceId(170);  // with an owner and no library yet: refused, the name comes next
  // With an owner and a clip number present the setter tries to open at once, so the failure comes
  // back from the setter itself. 45003 is the library that cannot be loaded, 45002 below a clip
  // that cannot be opened.
  com::Error e = anim.SetResourceFileName("nosuch.dll");
  EXPECT_EQ(e.Number, 45003);
  EXPECT_EQ(e.Description, "Failed to load the resource library 'nosuch.dll'");
  EXPECT_EQ(e.Source, source);
  EXPECT_FALSE(anim.ClipOpen());
  EXPECT_FALSE(anim.SetResourceFileName("SHELL32.DLL"));  // names without case
  // The library is found this time but has no clip 171, so the error changes to 45002 and names
  // the resource instead of the library.
  e = anim.SetResourceId(171);
  EXPECT_EQ(e.Number, 45002);
  EXPECT_EQ(e.Description, "Failed to open the AVI from the resource 171");
  EXPECT_FALSE(anim.ClipOpen());
  testsupport::TempDir dir;
  const std::string avi = (dir.path() / "clip.avi").string();
  std::ofstream(avi) << "RIFF\x24\0\0\0AVI LIST";
  e = anim.SetFilename(avi);
  EXPECT_EQ(e.Number, 45002);
  EXPECT_EQ(e.Description, "Failed to open the file '" + avi + "'");
  // The file emptied the library: the program's own module has no clip 170.
  EXPECT_EQ(anim.SetResourceId(170).Number, 45002);
  // The number 170 stays set although the call before failed with it, so naming the library again
  // is enough to open the clip.
  EXPECT_FALSE(anim.SetResourceFileName("shell32.dll"));
  EXPECT_TRUE(anim.ClipOpen());
  EXPECT_FALSE(anim.SetFilename(""));  // closes quietly
  EXPECT_FALSE(anim.ClipOpen());
  // Closing hides the window but does not destroy it: Window() can still be followed here.
  EXPECT_TRUE(anim.Window()->isHidden());
  EXPECT_EQ(anim.ResourceId(), 0);
  EXPECT_EQ(anim.ResourceFileName(), "");
}

TEST(AnimControl, EndingTheObjectDestroysItsWindow) {
  QWidget owner;
  owner.resize(100, 40);
  // Declared outside the block so that it can be read after the control has ended. The owner is
  // still alive then, so the window was destroyed by the control and not along with its parent.
  QPointer<QLabel> window;
  {
    cAnimControl anim;
    EXPECT_FALSE(anim.SetResourceFileName("shell32.dll"));
    EXPECT_FALSE(anim.SetResourceId(170));
    EXPECT_FALSE(anim.SetOwner(&owner));
    anim.StartPlay(0, -1, -1);
    window = anim.Window();
    ASSERT_FALSE(window.isNull());
  }
  EXPECT_TRUE(window.isNull());
}

// Gives the dialog a first use: none of its three values stored and a fresh updater state. The
// helpers read back what the dialog wrote, as data and as registry type.
class ProxyDialog : public testing::Test {
 protected:
  void SetUp() override {
    reg::CloseRegistry();
    (void)registry::DeleteRegValue(reg::kHkeyCurrentUser, updater::kUpdaterKey,
                                   "Connection");  // absent already is as good
    (void)registry::DeleteRegValue(reg::kHkeyCurrentUser, updater::kUpdaterKey,
                                   "ProxyServer");  // absent already is as good
    (void)registry::DeleteRegValue(reg::kHkeyCurrentUser, updater::kUpdaterKey,
                                   "ProxyPort");  // absent already is as good
    // The key itself has to exist, because Type opens it without creating it and the tests write
    // their values into it.
    EXPECT_EQ(registry::CreateRegKey(updater::kUpdaterKey, reg::kHkeyCurrentUser), 0);
    // The state belongs to the whole process, so a connection kind or address left by another test
    // would otherwise show up here.
    updater::State() = updater::UpdaterState();
  }
  // Gives the data as stored, so a string may carry its closing NUL, which callers strip before
  // comparing. A number comes back as its digits, and an absent value as an empty string.
  std::string Raw(const char* name) {
    return registry::GetRegValueRaw(reg::kHkeyCurrentUser, updater::kUpdaterKey, name);
  }
  // Passing no data buffer asks only for the type and size. The type starts at 0, so a failed
  // query is reported here and then normally fails the caller's comparison too.
  std::uint32_t Type(const char* name) {
    reg::HKey key = 0;
    EXPECT_EQ(
        reg::RegOpenKeyEx(reg::kHkeyCurrentUser, updater::kUpdaterKey, 0, reg::kKeyRead, &key), 0);
    std::uint32_t type = 0, size = 0;
    EXPECT_EQ(reg::RegQueryValueEx(key, name, &type, nullptr, &size), 0);
    reg::RegCloseKey(key);
    return type;
  }
};

// The first dialog finds nothing stored and the second a complete proxy. The first sits in its own
// block so that it has ended before the values are written.
TEST_F(ProxyDialog, FirstUseAndAStoredProxy) {
  {
    updalink::Form2 dialog;
    EXPECT_EQ(dialog.windowTitle(), "Updalink Oppsett");
    EXPECT_EQ(dialog.size(), QSize(312, 220));
    EXPECT_TRUE(dialog.Option(0)->isChecked());
    EXPECT_FALSE(dialog.Frame1()->isEnabled());
    EXPECT_FALSE(dialog.Text1()->isEnabled());
    EXPECT_EQ(dialog.Text1()->text(), "");
    EXPECT_EQ(dialog.Option(0)->geometry(), QRect(16, 24, 265, 17));
    EXPECT_EQ(dialog.Button(2)->geometry(), QRect(144, 184, 73, 25));
    EXPECT_EQ(dialog.Text2()->geometry(), QRect(224, 24, 49, 19));  // inside the frame
  }
  // The last argument is the registry type, 4 for a number (REG_DWORD) and 1 for a string
  // (REG_SZ); the same types are expected after the dialog has stored its values.
  EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, updater::kUpdaterKey, "Connection", 3, 4),
            0);
  EXPECT_EQ(
      registry::SetRegValue(reg::kHkeyCurrentUser, updater::kUpdaterKey, "ProxyServer", "proxy", 1),
      0);
  EXPECT_EQ(
      registry::SetRegValue(reg::kHkeyCurrentUser, updater::kUpdaterKey, "ProxyPort", "8080", 1),
      0);
  updalink::Form2 dialog;
  // Already 3 with nothing clicked: the constructor reads the stored kind into the shared state.
  EXPECT_EQ(updater::State().ConnectionType, 3);
  EXPECT_TRUE(dialog.Option(3)->isChecked());
  EXPECT_TRUE(dialog.Frame1()->isEnabled());
  EXPECT_TRUE(dialog.Text2()->isEnabled());
  EXPECT_EQ(dialog.Text1()->text(), "proxy");
  EXPECT_EQ(dialog.Text2()->text(), "8080");
  dialog.show();
  dialog.grab().save(QString::fromStdString(PngPath("updalink-proxy.png")));
  // OK joins the two boxes with a colon, "proxy" and "8080" becoming "proxy:8080", and writes the
  // three values back.
  dialog.Button(2)->click();
  EXPECT_EQ(updater::State().ProxyAddress, "proxy:8080");
  EXPECT_EQ(Type("Connection"), 4u);
  EXPECT_EQ(Type("ProxyServer"), 1u);
  EXPECT_EQ(Type("ProxyPort"), 1u);
  EXPECT_EQ(Raw("Connection"), "3");
}

// The three blocks build on each other, as SetUp runs only once: the first stores kind 1, the
// second finds it, and the third overwrites it with 7.
TEST_F(ProxyDialog, OptionsOkAndCancel) {
  // Starts non-empty so that the first block can show the address being emptied rather than never
  // filled.
  updater::State().ProxyAddress = "old:1";
  {
    // Direct and OK: stored 1 with the boxes' texts, the address emptied.
    updalink::Form2 dialog;
    // The box is disabled at this point, but setText works regardless, and OK stores the text even
    // for a direct connection.
    dialog.Text1()->setText("host");
    dialog.Option(1)->click();
    EXPECT_EQ(updater::State().ConnectionType, 1);
    dialog.Button(2)->click();
    EXPECT_EQ(Raw("Connection"), "1");
    EXPECT_EQ(registry::StripNul(Raw("ProxyServer")), "host");
    EXPECT_EQ(updater::State().ProxyAddress, "");
  }
  {
    // Manual and Avbryt: the kind found is put back, nothing stored, the address kept.
    updater::State().ProxyAddress = "kept:2";
    updalink::Form2 dialog;
    dialog.Option(3)->click();
    EXPECT_EQ(updater::State().ConnectionType, 3);  // at once
    EXPECT_TRUE(dialog.Text1()->isEnabled());
    dialog.Button(1)->click();
    // The 1 is what the first block stored. The default kind is 0, so a dialog that merely reset
    // the state would fail here.
    EXPECT_EQ(updater::State().ConnectionType, 1);
    EXPECT_EQ(updater::State().ProxyAddress, "kept:2");
    EXPECT_EQ(Raw("Connection"), "1");
  }
  {
    // A stored number outside 0, 1, 3 is taken as it is and selects nothing else.
    EXPECT_EQ(
        registry::SetRegValue(reg::kHkeyCurrentUser, updater::kUpdaterKey, "Connection", 7, 4), 0);
    // The unknown kind 7 goes into the state unchanged, while the option buttons stay at the first
    // one and the frame stays disabled.
    updalink::Form2 dialog;
    EXPECT_EQ(updater::State().ConnectionType, 7);
    EXPECT_TRUE(dialog.Option(0)->isChecked());
    EXPECT_FALSE(dialog.Frame1()->isEnabled());
    // An empty port gives an address ending in ":".
    dialog.Option(3)->click();
    dialog.Text1()->setText("p");
    dialog.Text2()->setText("");
    dialog.Button(2)->click();
    EXPECT_EQ(updater::State().ProxyAddress, "p:");
  }
}

// Escape, which closes nothing, and the close box, which puts back the kind like Avbryt.
TEST_F(ProxyDialog, EscapeAndTheCloseBox) {
  // Kind 1 differs both from the default 0 and from the 3 clicked below, so the final check can
  // tell a restored kind from a reset or a kept one.
  EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, updater::kUpdaterKey, "Connection", 1, 4),
            0);
  updater::State().ProxyAddress = "";
  updalink::Form2 dialog;
  dialog.show();
  Pump(50);
  dialog.Option(3)->click();
  dialog.Text1()->setText("typed");
  EXPECT_EQ(updater::State().ConnectionType, 3);
  // Escape is sent both to the widget with the focus and to the text box, since a key event starts
  // at its target and either could handle it differently. A plain QDialog rejects itself on
  // Escape. The cast gives the braced list a single element type.
  for (QWidget* target : {dialog.focusWidget(), static_cast<QWidget*>(dialog.Text1())}) {
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    // Lets a close that was only queued take effect before the dialog is checked to be still
    // visible.
    Pump(20);
    EXPECT_TRUE(dialog.isVisible()) << target->objectName().toStdString();
    EXPECT_EQ(updater::State().ConnectionType, 3);
  }
  // The close box: the window manager's close request.
  EXPECT_TRUE(dialog.close());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(updater::State().ConnectionType, 1);
  EXPECT_EQ(updater::State().ProxyAddress, "");
  EXPECT_EQ(Raw("Connection"), "1");
  // The text "typed" was never stored, so the value is still absent and reads as empty.
  EXPECT_EQ(Raw("ProxyServer"), "");
}

// Gives the form a known server name and English number formatting. The form's own captions are
// Norwegian even so; the language shows in the decimal sign of the bars.
class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    updater::State() = updater::UpdaterState();
    updater::State().UpdateHost = "update.example";
    strings::SetLanguageOverride(strings::Language::kEnglish);
  }
  void TearDown() override {
    // The state outlives the forms, which are locals of the test bodies and already destroyed
    // here, so no view may be left in it for the next test.
    updater::State().View = nullptr;
    strings::SetLanguageOverride(std::nullopt);
  }
};

// A widget's geometry() counts from its own parent, so the corner is mapped up through the nested
// panels to the form. The widget must be a descendant of the form.
QRect InForm(QWidget* form, QWidget* w) {
  return QRect(w->mapTo(form, QPoint(0, 0)), w->size());
}

// ColorRef and QRgb order their channels differently, so the colour is rebuilt channel by channel.
// qRgb makes it opaque, as the grabbed pixels it is compared with are.
QRgb SysColour(int index) {
  const gdi::ColorRef c = gdi::GetSysColor(index);
  return qRgb(gdi::RValue(c), gdi::GValue(c), gdi::BValue(c));
}

TEST_F(MainWindow, LayoutTextsAndBars) {
  updalink::Form1 form;
  EXPECT_EQ(form.windowTitle(), "Zenvolta Updalink");
  EXPECT_EQ(form.size(), QSize(458, 329));
  EXPECT_EQ(InForm(&form, form.Bar(1)), QRect(128, 232, 321, 17));
  EXPECT_EQ(InForm(&form, form.Bar(2)), QRect(128, 256, 321, 17));
  EXPECT_EQ(InForm(&form, form.Button(3)), QRect(176, 297, 73, 25));
  EXPECT_EQ(InForm(&form, form.Button(2)), QRect(296, 297, 73, 25));
  EXPECT_EQ(InForm(&form, form.Button(1)), QRect(376, 297, 73, 25));
  EXPECT_EQ(InForm(&form, form.AnimationHost()), QRect(128, 8, 329, 57));
  EXPECT_TRUE(form.AnimationHost()->isHidden());
  EXPECT_EQ(form.Button(3)->text(), "Oppsett");
  EXPECT_EQ(form.Button(2)->text(), "Start");
  EXPECT_EQ(form.Button(1)->text(), "Avbryt");
  EXPECT_EQ(form.StepLabel(0)->text(), "Kobler til update.example");
  EXPECT_EQ(form.StepLabel(3)->text(), "Installerer oppdateringer");
  EXPECT_EQ(form.Line(1)->width(), 458);  // follows its panel
  EXPECT_EQ(form.Line(1)->height(), 3);

  form.show();
  const QImage shot = form.grab().toImage();
  // Samples the dividing line at nine points from 128 to 448: row 72 has to be in one system
  // colour and row 73 in the other.
  for (int x = 128; x <= 448; x += 40) {
    EXPECT_EQ(shot.pixel(x, 72), SysColour(12)) << x;
    EXPECT_EQ(shot.pixel(x, 73), SysColour(14)) << x;
  }
  for (int bar : {1, 2}) {
    updalink::ProgressBar* b = form.Bar(bar);
    EXPECT_EQ(b->Theme(), 9);
    EXPECT_EQ(b->TextStyle(), 2);
    EXPECT_EQ(b->Text(), bar == 1 ? "ProgressBar1" : "ProgressBar2");
    const int top = bar == 1 ? 232 : 256;
    // Taken 20 pixels in from the bar's left edge, on its top row and then on row 8, the middle of
    // its 17.
    EXPECT_EQ(shot.pixel(128 + 20, top), qRgb(0xBC, 0xB8, 0xBC));
    EXPECT_EQ(shot.pixel(128 + 20, top + 8), qRgb(0xB3, 0xBD, 0xB3));
    EXPECT_EQ(b->DrawnText(), "0.0%");
    // Centred: nearest(w / 2 - tw / 2 - 1).
    const int tw = QFontMetrics(b->TextFont().ToQFont()).horizontalAdvance("0.0%");
    // A text 30 pixels wide would give 160.5 - 15 - 1 = 144.5. The tolerance of one pixel accepts
    // the rounding either way, and the width is measured because it depends on the installed font.
    EXPECT_NEAR(b->DrawnTextAt().x(), 321 / 2.0 - tw / 2.0 - 1, 1.0);
  }
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  // The bar still stands at 0%; setting the value again makes it format its text anew, now with a
  // decimal comma.
  form.Bar(1)->SetValue(0);
  EXPECT_EQ(form.Bar(1)->DrawnText(), "0,0%");
}

// The header's two texts are whole: the bold title on its line and the wrapped line of what is
// checked, within their labels and within the white panel that holds them.
TEST_F(MainWindow, TheHeaderTextsAreWhole) {
  const std::string host = updater::State().UpdateHost;
  // A short and a long server name, the long one putting more text into the header's wrapped line.
  // Both passes save to the same picture, so the long one remains.
  for (const char* h : {"update.example", "oppdatering.zenvolta-lumitax.example"}) {
    SCOPED_TRACE(h);
    updater::State().UpdateHost = h;
    updalink::Form1 form;
    form.show();
    form.grab().save(QString::fromStdString(PngPath("updalink-main.png")));
    for (const char* name : {"Label1", "Label2"}) {
      auto* label = form.findChild<QLabel*>(name);
      ASSERT_NE(label, nullptr) << name;
      // An empty string means nothing was cut off; otherwise the failure shows the text that came
      // back.
      EXPECT_EQ(testsupport::ClippedText(*label), "");
    }
  }
  updater::State().UpdateHost = host;
}

// The server's name is a setting of the machine: the program reads it at its start, before the
// window shows the step that connects to it.
TEST_F(MainWindow, TheLoadPutsTheServerOfTheSettingsInTheTexts) {
  // Emptied so that the name in the labels can only come from the registry. It is stored under the
  // local machine, unlike the proxy settings, which belong to the user.
  updater::State().UpdateHost.clear();
  testsupport::TempDir app;  // no product's program beside it: product 0, no process looked up
  updater::State().AppPath = app.path();
  ASSERT_EQ(registry::CreateRegKey(updater::kUpdaterKey, reg::kHkeyLocalMachine), 0);
  ASSERT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, updater::kUpdaterKey, "UpdateHost",
                                  "oppdatering.example", 1),
            0);
  updalink::Form1 form;
  // The form was built with an empty server name, so Load has to rewrite texts the labels already
  // had.
  form.Load({});
  EXPECT_EQ(form.StepLabel(0)->text(), "Kobler til oppdatering.example");
  auto* label2 = form.findChild<QLabel*>("Label2");
  ASSERT_NE(label2, nullptr);
  EXPECT_EQ(label2->text(),
            "Sjekker oppdatering.example for oppdateringer av din versjon av Zenvolta Lumitax");
  (void)registry::DeleteRegValue(reg::kHkeyLocalMachine, updater::kUpdaterKey, "UpdateHost");
}

TEST_F(MainWindow, TheRunsViewMarksBarsAndButtons) {
  updalink::Form1 form;
  auto prompt = std::make_unique<ui::ScriptedPrompt>(std::vector<int>{ui::kVbYes, ui::kVbNo});
  // The form takes ownership of the prompt in the next line; this plain pointer stays usable for
  // as long as the form keeps it.
  ui::ScriptedPrompt* asked = prompt.get();
  form.SetPrompt(std::move(prompt));
  form.show();
  form.MarkStep(0, updater::StepMark::kDone);
  form.MarkStep(1, updater::StepMark::kFailed);
  form.MarkStep(2, updater::StepMark::kCurrent);
  // Bold goes with the current step only, and it is taken off again below when the same step is
  // marked done.
  EXPECT_TRUE(form.StepLabel(2)->font().bold());
  EXPECT_FALSE(form.StepLabel(0)->font().bold());
  const QImage tick = form.StepMarker(0)->pixmap().toImage();
  const QImage cross = form.StepMarker(1)->pixmap().toImage();
  const QImage hand = form.StepMarker(2)->pixmap().toImage();
  EXPECT_EQ(tick.size(), QSize(16, 16));
  EXPECT_EQ(tick.pixelColor(6, 12), QColor(0, 153, 0));
  EXPECT_EQ(cross.pixelColor(7, 7), QColor(204, 0, 0));
  EXPECT_EQ(hand.pixelColor(10, 5), QColor(255, 224, 176));
  form.MarkStep(2, updater::StepMark::kDone);
  EXPECT_FALSE(form.StepLabel(2)->font().bold());

  // This is the run's own record of a bar, not the widget returned by Bar. ShowBar carries its
  // maximum and value over to the widget, and 150 of 300 is drawn as 50.0%.
  updater::ProgressBar state;
  state.SetMax(300);
  state.SetValue(150);
  form.ShowBar(1, state);
  EXPECT_EQ(form.Bar(1)->Max(), 300);
  EXPECT_EQ(form.Bar(1)->Value(), 150);
  EXPECT_EQ(form.Bar(1)->DrawnText(), "50.0%");
  form.Animate(true);
  EXPECT_TRUE(form.AnimationHost()->isVisible());
  ASSERT_NE(form.Animation(), nullptr);
  EXPECT_TRUE(form.Animation()->ClipOpen());
  EXPECT_EQ(form.Animation()->Movie()->state(), QMovie::Running);
  form.Animate(false);
  EXPECT_TRUE(form.AnimationHost()->isHidden());
  form.EnableButtons(true, false);
  EXPECT_FALSE(form.Button(2)->isEnabled());
  form.SetCommand1Caption("Fullfør");
  EXPECT_EQ(form.Button(1)->text(), "Fullfør");

  // The script answers Yes and then No, and Ask turns only the Yes into true. The style 4132 is
  // 4096 + 32 + 4: system modal, question icon, Yes and No buttons.
  EXPECT_TRUE(form.Ask("Q?", "Zenvolta Updalink"));
  EXPECT_FALSE(form.Ask("Q?", "Zenvolta Updalink"));
  ASSERT_EQ(asked->asked().size(), 2u);
  EXPECT_EQ(asked->asked()[0].style, 4132);
  EXPECT_EQ(asked->asked()[0].title, "Zenvolta Updalink");
}

}  // namespace
