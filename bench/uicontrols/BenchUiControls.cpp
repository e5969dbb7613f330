// A full repaint of a hovered navigation button with a 16 x 16 icon (face, faded icon shadow,
// icon and caption into the back image), beside Qt's own push button of the same size, text
// and icon rendered hovered in the Fusion style.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <memory>

#include "platform/ctlhost/StdPicture.h"
#include "platform/ctlhost/Window.h"
#include "tests/uicontrols/TestIcon.h"
#include "uicontrols/zvButton.h"

namespace {

void BM_RefreshHoveredNavigationButton(benchmark::State& state) {
  zv::zvButton b;
  b.InitProperties();
  b.resize(200, 32);
  b.show();  // a hidden widget gets its resize, and so its back image's size, when shown
  b.SetOffice2003ButtonType(zv::zvButton::NavigationButton);
  b.SetOffice2003Border(true);
  b.SetCaption("Maskinvare");
  b.SetPictureSize(zv::zvButton::size16x16);
  const auto icon =
      ctlhost::StdPicture::FromImage(zvtest::TestIconImage(), ctlhost::StdPicture::kIcon);
  b.SetPicture(icon);
  b.SetPictureHover(icon);
  const long handle = b.hWnd();
  ctlhost::SetWindowUnderCursor([handle] { return handle; });
  QMouseEvent move(QEvent::MouseMove, QPointF(20, 10), QPointF(20, 10), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&b, &move);
  if (auto* timer = b.findChild<QTimer*>("OverTimer")) timer->stop();
  if (!b.hover() || b.BackImage().size() != QSize(200, 32)) {
    state.SkipWithError("the button is not hovered at 200 x 32");
    return;
  }
  for (auto _ : state) {
    b.Refresh();
    benchmark::DoNotOptimize(b.BackImage().constBits());
  }
  ctlhost::SetWindowUnderCursor({});
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefreshHoveredNavigationButton)->Unit(benchmark::kMicrosecond);

void BM_QPushButtonRenderFusion(benchmark::State& state) {
  std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  QPushButton b("Maskinvare");
  b.setStyle(fusion.get());
  b.resize(200, 32);
  b.setIcon(QIcon(QPixmap::fromImage(zvtest::TestIconImage())));
  b.setIconSize(QSize(16, 16));
  b.setAttribute(Qt::WA_UnderMouse);
  b.show();
  QImage target(200, 32, QImage::Format_RGB32);
  for (auto _ : state) {
    b.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QPushButtonRenderFusion)->Unit(benchmark::kMicrosecond);

}  // namespace
