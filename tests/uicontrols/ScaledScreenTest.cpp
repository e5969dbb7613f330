// The drawn button on an X display of its own at a Qt scale factor of 1.5, read back from the
// screen with ImageMagick: a caption wider than its button is shown whole (the picture left
// out first, then a smaller font), and a picture with a sharp drawing shows that drawing's
// detail instead of the small picture scaled up.

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ctlhost/StdPicture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"
#include "tests/uicontrols/TestIcon.h"
#include "uicontrols/zvButton.h"

namespace {

namespace fs = std::filesystem;
using zv::zvButton;

constexpr double kScale = 1.5;

// Set before the environment makes the application, which reads it once.
[[maybe_unused]] const bool kScaled = setenv("QT_SCALE_FACTOR", "1.5", 1) == 0;
[[maybe_unused]] testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(
    new testsupport::XvfbEnvironment("1280x1024x24", "lt-scaled-button"));

struct Shown {
  std::unique_ptr<QWidget> top = std::make_unique<QWidget>();
  zvButton* button = new zvButton(top.get());
  explicit Shown(int width, int height = 26) {
    top->setGeometry(20, 20, width + 20, height + 20);
    button->setGeometry(10, 10, width, height);
    top->show();
    testsupport::RunEventsFor(300);
  }
};

// The screen's device pixels of the widget (its logical place times the scale).
QImage OnScreen(const QWidget& w, const std::string& name) {
  const fs::path root = testsupport::ArtifactsDir() / ("scaled-" + name + ".png");
  testsupport::RunTool("import -window root " + root.string());
  const QPoint at = w.mapToGlobal(QPoint(0, 0));
  return QImage(QString::fromStdString(root.string()))
      .copy(QRect(static_cast<int>(at.x() * kScale), static_cast<int>(at.y() * kScale),
                  static_cast<int>(w.width() * kScale), static_cast<int>(w.height() * kScale)))
      .convertToFormat(QImage::Format_RGB32);
}

TEST(zvbutton_scaled, ACaptionWiderThanItsButtonIsShownWhole) {
  const QImage picture = zvtest::TestIconImage();
  struct Case {
    const char* caption;
    int width;
    bool withPicture;
    bool pictureKept;
    bool fontKept;
  } cases[] = {
      {"Hardware", 120, true, true, true},       // the designed tab: all of it fits
      {"Maskinvare", 120, true, true, true},
      {"Maskinvare", 80, true, false, true},     // the picture makes room first
      {"Programvare", 80, true, false, true},
      {"Programvare", 60, false, true, false},   // then the font is smaller
      {"Maskinvare", 55, true, false, false},
      {"Software", 40, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + " " + std::to_string(c.width));
    Shown s(c.width);
    s.button->SetFont(ctlhost::StdFont("MS Sans Serif", 8.25));
    s.button->SetPictureSize(zvButton::size16x16);
    if (c.withPicture)
      s.button->SetPicture(ctlhost::StdPicture::FromImage(picture, ctlhost::StdPicture::kIcon));
    s.button->SetCaption(c.caption);
    testsupport::RunEventsFor(100);
    const gdi::Rect& r = s.button->captionRect();
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, c.width - 1);
    EXPECT_GT(r.right - r.left, 0);
    if (c.withPicture) {
      EXPECT_EQ(!s.button->pictureLeftOut(), c.pictureKept);
    }
    EXPECT_EQ(s.button->captionFont().Size() == 8.25, c.fontKept)
        << s.button->captionFont().Size();
    // The Font property stays as it was set.
    EXPECT_EQ(s.button->Font().Size(), 8.25);
  }
  // Wide again: the font and the picture come back.
  Shown s(60);
  s.button->SetPicture(ctlhost::StdPicture::FromImage(picture, ctlhost::StdPicture::kIcon));
  s.button->SetCaption("Programvare");
  testsupport::RunEventsFor(100);
  EXPECT_TRUE(s.button->pictureLeftOut());
  EXPECT_LT(s.button->captionFont().Size(), 8.25);
  s.button->resize(160, 26);
  testsupport::RunEventsFor(100);
  EXPECT_FALSE(s.button->pictureLeftOut());
  EXPECT_EQ(s.button->captionFont().Size(), s.button->Font().Size());
}

// A flat dark picture whose sharp drawing holds a white square the small one cannot show: the
// screen holds light pixels inside the picture only when the sharp drawing was painted.
TEST(zvbutton_scaled, APictureWithASharpDrawingIsPaintedFromIt) {
  QImage small(16, 16, QImage::Format_ARGB32);
  small.fill(qRgb(0x10, 0x10, 0x10));
  QImage sharp(32, 32, QImage::Format_ARGB32);
  sharp.fill(qRgb(0x10, 0x10, 0x10));
  for (int y = 12; y < 20; ++y)
    for (int x = 12; x < 20; ++x) sharp.setPixel(x, y, qRgb(0xFF, 0xFF, 0xFF));
  struct Case {
    const char* name;
    ctlhost::StdPicture::Type type;
    bool withSharp;
  } cases[] = {{"icon", ctlhost::StdPicture::kIcon, true},
               {"bitmap", ctlhost::StdPicture::kBitmap, true},
               {"no-sharp", ctlhost::StdPicture::kIcon, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shown s(40, 30);
    s.button->SetPictureSize(zvButton::size16x16);
    s.button->SetMaskColor(0xFF00FF);
    s.button->SetPicture(
        ctlhost::StdPicture::FromImage(small, c.type, c.withSharp ? sharp : QImage()));
    testsupport::RunEventsFor(200);
    const gdi::Rect p = s.button->pictureRect();
    ASSERT_EQ(p.right - p.left, 16);
    // The back image keeps the picture as drawn: all of it dark.
    EXPECT_EQ(s.button->BackImage().pixel(p.left + 8, p.top + 8) & 0xFFFFFF, 0x101010u);
    const QImage screen = OnScreen(*s.button, c.name);
    int light = 0, dark = 0;
    // Inside the picture's device pixels, clear of the edge pixels it shares with the face.
    for (int y = static_cast<int>(p.top * kScale) + 2; y < static_cast<int>(p.bottom * kScale) - 2; ++y)
      for (int x = static_cast<int>(p.left * kScale) + 2; x < static_cast<int>(p.right * kScale) - 2;
           ++x) {
        const QRgb px = screen.pixel(x, y);
        light += qRed(px) > 0xC0;
        dark += qRed(px) < 0x30;
      }
    EXPECT_EQ(light > 0, c.withSharp) << light;
    EXPECT_GT(dark, 150);  // the picture is there at all
  }
}

}  // namespace
