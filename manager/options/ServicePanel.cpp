/*
 * Shows the states of the two services as lamp colours and words, and starts, stops or restarts
 * the pair. The constructor ties the buttons and the timer to the panel; a click only sends the
 * request, and the lamps follow at a later tick, when Refresh reads the states again. The restart
 * notes which services are installed before it stops them and uses that list for the wait and for
 * its report. PanelHook puts a ServicePanel behind the interface the dialog knows.
 */
#include "manager/options/ServicePanel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "common/services/m_NTService.h"
#include "manager/shell/m_Common.h"
#include "platform/gdi/System.h"

namespace options {
namespace {

constexpr const char* kServices[] = {services::kServerService, services::kImportService};

// Red sits in the low byte: Rgb(192, 192, 0) is 192 + 192 * 256 = 49344, or 0x0000C0C0.
// SetLampColour takes the bytes apart in the same order.
std::int32_t Rgb(int r, int g, int b) {
  return r | (g << 8) | (b << 16);
}

// Either control may be null and is then skipped. State 4 with the server's prefix gives a green
// lamp and "Lumitax Server Service is running".
void Show(QWidget* lamp, QLabel* label, const char* prefix, std::int32_t state) {
  if (lamp) SetLampColour(*lamp, ServiceLampColour(state));
  if (label) label->setText(QString::fromStdString(prefix + ServiceStateWord(state)));
}

}  // namespace

std::int32_t ServiceLampColour(std::int32_t state) {
  switch (state) {
    case 0:
      return Rgb(0, 0, 0);
    case 1:
    case 3:
      return Rgb(192, 0, 0);
    case 2:
    case 5:
    case 6:
    case 7:
      return Rgb(192, 192, 0);
    case 4:
      return Rgb(0, 192, 0);
    default:
      // A state outside 0 to 7 looks like a lamp not yet lit, the colour the constructor paints.
      return kMenuBarColour;
  }
}

std::string ServiceStateWord(std::int32_t state) {
  static const char* const kWords[] = {"unknown",       "stopped", "start-pending",
                                       "stop-pending",  "running", "continue-pending",
                                       "pause-pending", "paused"};
  // The state is the index into kWords, so the order of the words is fixed; the range check keeps
  // -1 or 8 from reading outside the table.
  return state >= 0 && state <= 7 ? kWords[state] : "unknown";
}

void SetLampColour(QWidget& lamp, std::int32_t colour) {
  // kMenuBarColour has its top bit set and names a system colour, not a mix of red, green and
  // blue, so it must be resolved before the bytes are split.
  const gdi::ColorRef c = gdi::ResolveOleColor(static_cast<std::uint32_t>(colour));
  QPalette p = lamp.palette();
  const QColor q(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  // A line edit fills its background from Base, a plain widget from Window; setting both lets
  // either kind serve as a lamp.
  p.setColor(QPalette::Base, q);
  p.setColor(QPalette::Window, q);
  lamp.setPalette(p);
  lamp.setAutoFillBackground(true);
}

ServicePanel::ServicePanel(const Controls& controls, QObject* parent)
    : QObject(parent), c_(controls) {
  for (QWidget* lamp : {c_.strLTXStat, c_.strLTXImpStat})
    if (lamp) SetLampColour(*lamp, kMenuBarColour);
  for (QLabel* label : {c_.lblLTXStat, c_.lblLTXImpStat})
    if (label) label->clear();
  live_ = manager::WindowsPlatformName() == "Windows NT";
  if (c_.svcStart) {
    c_.svcStart->setEnabled(live_);
    QObject::connect(c_.svcStart, &QAbstractButton::clicked, this, [this] { StartServices(); });
  }
  if (c_.svcStop) {
    c_.svcStop->setEnabled(live_);
    QObject::connect(c_.svcStop, &QAbstractButton::clicked, this, [this] { StopServices(); });
  }
  if (c_.Timer1) {
    c_.Timer1->setInterval(2000);
    QObject::connect(c_.Timer1, &QTimer::timeout, this, [this] { Refresh(); });
    if (live_)
      c_.Timer1->start();
    else
      c_.Timer1->stop();
  }
}

void ServicePanel::Refresh() {
  const std::int32_t server = services::GetServiceState(services::kServerService);
  const std::int32_t import = services::GetServiceState(services::kImportService);
  Show(c_.strLTXStat, c_.lblLTXStat, kServerPrefix, server);
  Show(c_.strLTXImpStat, c_.lblLTXImpStat, kImportPrefix, import);
}

void ServicePanel::StartServices() {
  for (const char* name : kServices) services::StartNTService(name);
}

void ServicePanel::StopServices() {
  for (const char* name : kServices) services::StopNTService(name);
}

std::vector<std::string> ServicePanel::RestartServies() {
  std::vector<std::string> refused;
  if (manager::WindowsPlatformName() != "Windows NT") return refused;
  std::vector<const char*> installed;
  // Must be read before the stop. State 0 counts as not installed: such a service is neither
  // waited for nor reported, though it still gets the stop and start calls.
  for (const char* name : kServices)
    if (services::GetServiceState(name) != 0) installed.push_back(name);
  StopServices();
  // A start while a service still stops would be refused: wait for the stop, window live.
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    bool stopped = true;
    for (const char* name : installed) {
      const std::int32_t state = services::GetServiceState(name);
      if (state != 0 && state != 1) stopped = false;
    }
    // The limit is tested after the states, so they are read at least once even with a limit of 0.
    // When time runs out the starts are tried all the same.
    if (stopped || waited.elapsed() >= maxWaitMs_) break;
    QElapsedTimer pause;
    pause.start();
    // The pause is cut into short slices so that the window keeps painting and the panel's timer
    // can tick during the wait.
    while (pause.elapsed() < pollMs_) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(10);
    }
  }
  for (const char* name : kServices) {
    const std::int32_t answer = services::StartNTService(name);
    // This compares pointers, not text; it works because installed was filled from the same
    // kServices entries.
    const bool wasInstalled =
        std::find(installed.begin(), installed.end(), name) != installed.end();
    if (answer == 0 && wasInstalled) refused.push_back(name);
  }
  return refused;
}

namespace {

// The panel is a member without a QObject parent, so it lives as long as the hook; when the hook
// goes, Qt drops the button and timer connections with it.
class PanelHook : public ServicePanelHook {
 public:
  explicit PanelHook(const ServicePanelControls& c)
      : panel_({c.strLTXStat, c.lblLTXStat, c.strLTXImpStat, c.lblLTXImpStat, c.svcStart,
                c.svcStop, c.Timer1}) {}
  // The dialog stops the timer and turns the buttons off itself.
  void SwitchOff() override {}
  std::vector<std::string> RestartServies() override { return panel_.RestartServies(); }

 private:
  ServicePanel panel_;
};

}  // namespace

std::unique_ptr<ServicePanelHook> MakeServicePanelHook(const ServicePanelControls& controls) {
  return std::make_unique<PanelHook>(controls);
}

}  // namespace options
