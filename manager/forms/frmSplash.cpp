/*
 * Shows the start-up window over a disabled main window, then ends it and offers the news
 * document. EnableTimer starts the countdown; Tick stops it, enables the main window, closes the
 * splash and queues the remaining work on the application object. That queued step unloads the
 * form and runs CheckNews, which compares the file's date with the one in the registry and may
 * open frmUpdateInfo once no modal window is in the way. The artwork is drawn in code and redone
 * on each resize.
 */
#include "manager/forms/frmSplash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "common/fileinfo/FileInfoModule.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_Common.h"
#include "manager/shell/m_Hosting.h"
#include "manager/shell/m_Localize.h"

namespace manager {
namespace {

constexpr const char* kManagerKey = "Software\\Zenvolta\\Manager";

// Passed to GetFileInfo as its date formatter. A long date has no time of day, so CheckNews sees a
// change only when the day, or the way the locale writes it, differs.
std::string LongDate(text::VbDate date, text::Locale locale) {
  return text::FormatDate(date, text::DateForm::kLongDate, locale);
}

}  // namespace

std::string SplashVersionText(int major, int minor, int revision) {
  return strings::LoadResString(strings::kManager, 306) + " " + std::to_string(major) + "." +
         std::to_string(minor) + std::to_string(revision);
}

std::string SplashVersionLine() {
  return SplashVersionText(LT_VERSION_MAJOR, LT_VERSION_MINOR, LT_VERSION_PATCH);
}

// For a screen of 28800 by 16200 twips and a window of 6000 by 3000, left is 14400 - 3000 = 11400
// and top is 8100 - 2000 = 6100, which is 500 higher than exact centring.
TwipsPoint SplashPosition(long screenWidth, long screenHeight, long width, long height) {
  return {std::lrint(screenWidth / 2.0 - width / 2.0),
          std::lrint(screenHeight / 2.0 - height / 1.5)};
}

bool CheckNews(const std::filesystem::path& programFolder,
               const std::function<void()>& showUpdateInfo) {
  std::string stored = registry::GetRegValue(reg::kHkeyCurrentUser, kManagerKey, "news");
  const std::filesystem::path news = programFolder / "news.rtf";
  std::string size, attributes, created, accessed, written;
  fileinfo::GetFileInfo(news, size, attributes, created, accessed, written, ManagerLocale(),
                        LongDate);
  std::error_code ec;
  // The error_code form does not throw, so a file that cannot be examined counts as absent, and
  // the stored date stays untouched.
  if (!std::filesystem::is_regular_file(news, ec)) return false;
  // The comparison is on whole strings, so a NUL left at the end of the registry text would make
  // equal dates look different at every start.
  fileinfo::TrimAtNul(stored);
  if (created == stored) return false;
  // Stored before it is shown: once per change of the date, read or not.
  registry::StoreSetting(reg::kHkeyCurrentUser, kManagerKey, "news", created, reg::kRegSz);
  if (showUpdateInfo) showUpdateInfo();
  return true;
}

}  // namespace manager

namespace manager {

namespace {

// The product's artwork, ours: a blue band with the product's name over a light field.
void DrawArtwork(QImage& image) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const int w = image.width(), h = image.height();
  QLinearGradient field(0, 0, 0, h);
  field.setColorAt(0, QColor(0xF4, 0xF7, 0xFB));
  field.setColorAt(1, QColor(0xD9, 0xE4, 0xF2));
  p.fillRect(0, 0, w, h, field);
  QLinearGradient band(0, 0, w, 0);
  band.setColorAt(0, QColor(0x1F, 0x4E, 0x8C));
  band.setColorAt(1, QColor(0x3A, 0x7B, 0xC8));
  // The band takes the top two ninths of the height; the title below is centred in the same
  // rectangle.
  p.fillRect(0, 0, w, h * 2 / 9, band);
  p.setPen(Qt::white);
  QFont title("Arial");
  title.setBold(true);
  // As large as fits the band across.
  for (int px = h / 10; px > 8; --px) {
    // At a width of 600 the text may take less than 520 pixels; drawn from 40, it ends before 560
    // and leaves an equal margin on the right. If nothing fits, the last size tried, 9 pixels,
    // stays; below a height of 90 the loop does not run and the font keeps its default size.
    title.setPixelSize(px);
    if (QFontMetrics(title, &image).horizontalAdvance(QStringLiteral("Zenvolta Lumitax Manager")) <
        w * 13 / 15)
      break;
  }
  p.setFont(title);
  p.drawText(QRect(w / 15, 0, w, h * 2 / 9), Qt::AlignVCenter | Qt::AlignLeft,
             QStringLiteral("Zenvolta Lumitax Manager"));
  p.setPen(QColor(0x1F, 0x4E, 0x8C));
  // A one-pixel outline covers one pixel more than the given width and height, so without the -1
  // the right and bottom edges would fall outside the image.
  p.drawRect(0, 0, w - 1, h - 1);
}

// The second picture: a small network of units.
QPixmap NetworkPicture(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(size / 2.0, size / 2.0);
  // Leaves room for the outer circles: at size 140 the nodes lie 50.4 from the centre and have a
  // radius of 10, so they end at 60.4 of the available 70.
  const double r = size * 0.36;
  p.setPen(QPen(QColor(0x3A, 0x7B, 0xC8), size / 32.0));
  QPointF nodes[6];
  for (int i = 0; i < 6; ++i) {
    const double a = i * 3.14159265 / 3;
    nodes[i] = centre + QPointF(r * std::cos(a), r * std::sin(a));
    p.drawLine(centre, nodes[i]);
  }
  // The circles come after the lines so that they cover the line ends.
  p.setBrush(QColor(0x1F, 0x4E, 0x8C));
  p.drawEllipse(centre, size / 9.0, size / 9.0);
  p.setBrush(QColor(0x6C, 0xB2, 0x4A));
  for (const QPointF& n : nodes) p.drawEllipse(n, size / 14.0, size / 14.0);
  return pixmap;
}

}  // namespace

frmSplash::frmSplash(ctlhost::FormRegistry& forms, std::filesystem::path programFolder)
    : ctlhost::Form("frmSplash"), forms_(forms), programFolder_(std::move(programFolder)) {
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowFlag(Qt::Tool);
  forms::LoadForm(*this);
  LocalizeForm(*this, UIFontName());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // SplashPosition works in twips and move in pixels; at 96 dots per inch a pixel is 15 twips,
  // hence the factor on the way in and the division on the way out.
  const TwipsPoint at =
      SplashPosition(screen.width() * 15L, screen.height() * 15L, width() * 15L, height() * 15L);
  move(static_cast<int>(at.left / 15), static_cast<int>(at.top / 15));
  if (auto* version = forms::ControlAs<QLabel>(*this, "lblVersion"))
    version->setText(QString::fromStdString(SplashVersionLine()));
  PaintArtwork();
  if (auto* timer = forms::ControlAs<QTimer>(*this, "Timer1"))
    QObject::connect(timer, &QTimer::timeout, this, [this] { Tick(); });
  SetTopMost(*this, true);
}

// Covers a splash destroyed without being closed, which would otherwise leave the main window
// disabled. Enabling it repeatedly does no harm, and mainWindow_ turns null by itself if that
// window goes first.
frmSplash::~frmSplash() {
  EnableMain();
}

void frmSplash::PaintArtwork() {
  DrawArtwork(BackgroundImage());
  // The picture is square, so the label's shorter side sets its size.
  if (auto* art = forms::ControlAs<QLabel>(*this, "picArt"))
    art->setPixmap(NetworkPicture(std::min(art->width(), art->height())));
}

void frmSplash::EnableTimer() {
  if (auto* timer = forms::ControlAs<QTimer>(*this, "Timer1")) timer->start();
}

void frmSplash::EnableMain() {
  if (mainWindow_) mainWindow_->setEnabled(true);
}

void frmSplash::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  PaintArtwork();  // drawn at the window's own size
}

void frmSplash::closeEvent(QCloseEvent* event) {
  EnableMain();
  ctlhost::Form::closeEvent(event);
}

void ShowWhenNoModalWindow(ctlhost::FormRegistry& forms, const std::string& name) {
  // A second modal window would block the one open (the first start's wizard): this one waits
  // until that is closed.
  if (QApplication::activeModalWidget() != nullptr) {
    // Tries again every 200 ms for as long as a modal window is open. The name is copied, but the
    // registry is held by reference and must outlive the waiting.
    QTimer::singleShot(200, QCoreApplication::instance(),
                       [&forms, name] { ShowWhenNoModalWindow(forms, name); });
    return;
  }
  (void)ShowModalForm(forms, name);  // a form made outside the registry shows nothing
}

void frmSplash::Tick() {
  if (ticked_) return;  // the first tick ends the window
  ticked_ = true;
  if (auto* timer = forms::ControlAs<QTimer>(*this, "Timer1")) timer->stop();
  // Enabled before the close, so that the main window can take the focus when the splash
  // disappears.
  EnableMain();
  close();
  // The rest runs once the timer's signal is over: the window is gone by then.
  ctlhost::FormRegistry* forms = &forms_;
  // Copied into locals because the queued call may run after this object is gone; for the same
  // reason Unload goes through a QPointer.
  const std::filesystem::path folder = programFolder_;
  QPointer<frmSplash> self(this);
  // The application object is the receiver, not the splash: Qt drops a queued call whose receiver
  // is destroyed, and the news check would be lost with it.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [self, forms, folder] {
        if (self) self->Unload();
        CheckNews(folder, [forms] { ShowWhenNoModalWindow(*forms, "frmUpdateInfo"); });
      },
      Qt::QueuedConnection);
}

}  // namespace manager
