#pragma once
// The panel of the suite's two services on the options dialog: a lamp and a line of text for
// each, refreshed every two seconds, a button that starts both and one that stops both, and
// the restart that the dialog's save asks for. Every operation takes the server first.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "manager/options/ServicePanelHook.h"

class QAbstractButton;
class QLabel;
class QTimer;
class QWidget;

namespace options {

// The system colour of the menu bar, as a colour value.
inline constexpr std::int32_t kMenuBarColour = static_cast<std::int32_t>(0x8000001Eu);

inline constexpr const char* kServerPrefix = "Lumitax Server Service is ";
inline constexpr const char* kImportPrefix = "Lumitax Import Server Service is ";

// The lamp's colour value (0x00BBGGRR, or kMenuBarColour) of a service state.
std::int32_t ServiceLampColour(std::int32_t state);
// "unknown", "stopped", "start-pending", ... "paused"; "unknown" for any other state.
std::string ServiceStateWord(std::int32_t state);

class ServicePanel : public QObject {
 public:
  // The panel's controls on the dialog; any may be missing. The timer gets its interval here
  // and runs at once.
  struct Controls {
    QWidget* strLTXStat = nullptr;  // lamps: only the background colour counts
    QLabel* lblLTXStat = nullptr;
    QWidget* strLTXImpStat = nullptr;
    QLabel* lblLTXImpStat = nullptr;
    QAbstractButton* svcStart = nullptr;
    QAbstractButton* svcStop = nullptr;
    QTimer* Timer1 = nullptr;
  };
  explicit ServicePanel(const Controls& controls, QObject* parent = nullptr);

  // The tick: both lamps and labels from the services' states.
  void Refresh();
  // The buttons: both services, results ignored; the next tick shows them.
  void StartServices();
  void StopServices();
  // Stops both, waits (every 500 ms, window messages running, at most 30 s) until each
  // installed one has stopped, then starts both. The names of the installed services whose
  // start was refused; nothing off the NT family.
  std::vector<std::string> RestartServies();
  // Whether the panel is live (the dialog's load switches it off off the NT family).
  bool Live() const { return live_; }

  // The wait of RestartServies, for tests.
  void SetRestartLimits(int pollMs, int maxWaitMs) {
    pollMs_ = pollMs;
    maxWaitMs_ = maxWaitMs;
  }

 private:
  Controls c_;
  bool live_ = true;
  int pollMs_ = 500;
  int maxWaitMs_ = 30000;
};

// Paints a lamp: its background in the colour value.
void SetLampColour(QWidget& lamp, std::int32_t colour);

// The options dialog's hook: a panel over the controls the dialog laid out.
std::unique_ptr<ServicePanelHook> MakeServicePanelHook(const ServicePanelControls& controls);

}  // namespace options
