// The picker on a real X display of its own (1024 x 768): capture from the root window painted
// with xsetroot, the pointer moved with xdotool, screenshots taken with ImageMagick.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>

#include "manager/colorpicker/PickerPopup.h"
#include "manager/colorpicker/cColorPicker.h"
#include "platform/gdi/System.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"

namespace {

namespace cp = colorpicker;
namespace fs = std::filesystem;

// Registered during static initialization, so the X server environment is known to gtest before
// any test runs; gtest takes ownership of the pointer. The screen size matters below: the tests
// use 1023 and 767 as its last column and row.
[[maybe_unused]] testing::Environment* const kXvfb =
    testing::AddGlobalTestEnvironment(new testsupport::XvfbEnvironment("1024x768x24", "lt-picker"));

// Moves the pointer of the X server itself, then runs events for a while so Qt can catch up. Call
// it before PointerEvent, which takes its position from there.
void MovePointer(int x, int y) {
  testsupport::RunTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
  testsupport::RunEventsFor(100);
}

// Sends what the server would send the grabbing popup for the pointer where it is now.
void PointerEvent(QWidget* w, QEvent::Type type, Qt::MouseButton button = Qt::NoButton) {
  const QPointF global(QCursor::pos());
  // The last button argument is the set still held after the event, so only a press carries its
  // button; moves and releases carry none.
  QMouseEvent e(type, w->mapFromGlobal(global), global, button,
                type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
  // sendEvent returns after the handler has run, so a test may check the picker's state on the
  // next line.
  QApplication::sendEvent(w, &e);
}

void Key(QWidget* w, Qt::Key key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Returns the path so a test can load the picture again. Without LT_BINARY_DIR the file lands in
// the current directory.
fs::path Shot(const std::string& name) {
  const char* dir = std::getenv("LT_BINARY_DIR");
  const fs::path path = fs::path(dir ? dir : ".") / ("picker-" + name + ".png");
  testsupport::RunTool("import -window root " + path.string());
  return path;
}

class PickerScreen : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::RunTool("xsetroot -solid '#00FF00'");
    // The owner covers x 50 to 349 and y 50 to 249, which leaves points such as (700, 500) showing
    // the painted root.
    owner.setGeometry(50, 50, 300, 200);
    owner.show();
    testsupport::RunEventsFor(200);
  }
  // The steps run from onShown, inside ShowPicker, because its return value is the colour they
  // pick. Lambdas that capture locals by reference are therefore fine.
  std::int32_t Show(std::function<void(cp::PickerPopup*)> steps, int x = 100, int y = 100,
                    std::int32_t options = cp::KeepStartTab) {
    picker.onShown = [this, steps] {
      testsupport::RunEventsFor(300);
      if (picker.hPopup) steps(picker.hPopup);
      // hPopup is tested again because the steps may have closed the popup. If it is still open
      // and uiState is not 1, Escape ends the picker so that ShowPicker can return.
      if (picker.hPopup && picker.uiState != 1) Key(picker.hPopup, Qt::Key_Escape);
    };
    return picker.ShowPicker(&owner, 0, options, x, y);
  }
  void StartCapture(cp::PickerPopup* p) {
    const gdi::Rect r = picker.CellRect(61, false);
    // Five pixels in from the corner puts the click inside the cell rather than on its edge.
    const QPoint at = p->mapToGlobal(QPoint(r.left + 5, r.top + 5));
    MovePointer(at.x(), at.y());
    PointerEvent(p, QEvent::MouseButtonPress, Qt::LeftButton);
    PointerEvent(p, QEvent::MouseButtonRelease, Qt::LeftButton);
    ASSERT_TRUE(picker.capturing);
  }

  // Declared before the picker, so the owner window is destroyed after it.
  QWidget owner;
  cp::cColorPicker picker;
};

TEST_F(PickerScreen, CaptureTakesTheRootColour) {
  const std::int32_t r = Show([&](cp::PickerPopup* p) {
    Shot("palette");
    StartCapture(p);
    const std::int32_t start = picker.previewColor;
    // Over the popup nothing is read.
    MovePointer(p->geometry().center().x(), p->geometry().center().y());
    PointerEvent(p, QEvent::MouseMove);
    EXPECT_EQ(picker.previewColor, start);
    MovePointer(700, 500);
    PointerEvent(p, QEvent::MouseMove);
    // Colours from the picker have red in the low byte; pure green reads the same in either byte
    // order.
    EXPECT_EQ(picker.previewColor, 0x0000FF00);
    testsupport::RunEventsFor(200);
    Shot("capture");
    PointerEvent(p, QEvent::MouseButtonPress, Qt::LeftButton);
    PointerEvent(p, QEvent::MouseButtonRelease, Qt::LeftButton);
  });
  EXPECT_EQ(picker.LastErr(), 0);
  EXPECT_EQ(r, 0x0000FF00);
}

TEST_F(PickerScreen, MagnifierAtTheCorner) {
  Show([&](cp::PickerPopup* p) {
    StartCapture(p);
    MovePointer(1023, 767);
    PointerEvent(p, QEvent::MouseMove);
    PointerEvent(p, QEvent::MouseButtonRelease, Qt::RightButton);
    ASSERT_TRUE(picker.hMagnifier);
    testsupport::RunEventsFor(200);
    // 926 + 98 = 1024 and 670 + 98 = 768, so the magnifier sits flush with the right and bottom
    // edges instead of running off the screen.
    EXPECT_EQ(picker.hMagnifier->frameGeometry(), QRect(926, 670, 98, 98));
    // The mask drops the alpha byte that QImage::pixel returns.
    EXPECT_EQ(picker.magnifierImage.pixel(10, 10) & 0xFFFFFF, 0x00FF00u);
    Shot("magnifier");
    // The first Escape ends only the capture. The popup stays open for the Escape that Show sends,
    // and the error text checked below comes from that abort.
    Key(p, Qt::Key_Escape);
    EXPECT_FALSE(picker.capturing);
    EXPECT_TRUE(picker.hPopup);
  });
  EXPECT_EQ(picker.LastErrDescription(), "User Aborted Function");
}

TEST_F(PickerScreen, ListTabsAndTheRightEdge) {
  picker.SetInitialColor(0x0000FF);
  // Placed before Show because x and y are passed as -1 here, and the popup is expected against
  // the right edge where the pointer is.
  MovePointer(1023, 300);
  Show(
      [&](cp::PickerPopup* p) {
        // QRect::right() is the last column inside the rectangle, so adding 1 gives the edge just
        // past it.
        EXPECT_EQ(p->frameGeometry().right() + 1, p->screen()->availableGeometry().right() + 1);
        EXPECT_EQ(picker.currentTab, 1);  // a named colour opens the Web list
        testsupport::RunEventsFor(200);
        Shot("web");
        Key(p, Qt::Key_Tab);
        testsupport::RunEventsFor(200);
        Shot("system");
      },
      -1, -1, 0);
}

TEST_F(PickerScreen, DialogFrameOnTheScreen) {
  const std::int32_t r = Show(
      [&](cp::PickerPopup* p) {
        const QRect g = p->frameGeometry();
        // The colours are checked in a screenshot loaded from disk, so they are what the X server
        // shows and not what the widget believes it drew.
        const QImage screen(QString::fromStdString(Shot("dialogframe").string()));
        ASSERT_FALSE(screen.isNull());
        auto at = [&](int x, int y) { return screen.pixel(g.left() + x, g.top() + y) & 0xFFFFFF; };
        const int w = g.width(), h = g.height();
        auto Sys = [](int index) {
          const gdi::ColorRef c = gdi::GetSysColor(index);
          // Swaps red and blue to match QImage: a ColorRef of 0x0000FF becomes 0xFF0000.
          return (gdi::RValue(c) << 16) | (gdi::GValue(c) << 8) | gdi::BValue(c);
        };
        // The points walk inwards: the outer ring at 0 and w - 1, the second ring at 1 and h - 2,
        // and the face colour from 2 on.
        EXPECT_EQ(at(0, 0), Sys(gdi::kColor3DLight));
        EXPECT_EQ(at(1, 1), Sys(gdi::kColorBtnHighlight));
        EXPECT_EQ(at(w - 1, h / 2), Sys(gdi::kColor3DDkShadow));
        EXPECT_EQ(at(w / 2, h - 2), Sys(gdi::kColorBtnShadow));
        EXPECT_EQ(at(2, h / 2), Sys(gdi::kColorBtnFace));
        // The real pointer on cell 17, near its corner, picks that cell.
        const gdi::Rect cell = picker.CellRect(17, false);
        // Two pixels from the far corner, a small error in the frame offset would miss the cell.
        const QPoint on = p->ClientToGlobal(QPoint(cell.right - 2, cell.bottom - 2));
        MovePointer(on.x(), on.y());
        PointerEvent(p, QEvent::MouseButtonPress, Qt::LeftButton);
        PointerEvent(p, QEvent::MouseButtonRelease, Qt::LeftButton);
      },
      100, 100, cp::KeepStartTab | cp::DialogFrame);
  EXPECT_EQ(picker.LastErr(), 0);
  EXPECT_EQ(r, 0x0000FF);
}

}  // namespace
