#pragma once
// The options dialog's service panel (the server-setup tab) is driven from outside the dialog:
// the dialog lays out its controls and hands them over, and its save asks the panel to restart
// the services.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace options {

struct ServicePanelControls {
  QGroupBox* svcFrame = nullptr;
  QPushButton* svcStart = nullptr;
  QPushButton* svcStop = nullptr;
  QTimer* Timer1 = nullptr;  // 2000 ms, running from the dialog's load
  QLineEdit* strLTXStat = nullptr;
  QLabel* lblLTXStat = nullptr;
  QLineEdit* strLTXImpStat = nullptr;
  QLabel* lblLTXImpStat = nullptr;
};

class ServicePanelHook {
 public:
  virtual ~ServicePanelHook() = default;
  // The platform is not of the NT family: the timer stops and both buttons are disabled.
  virtual void SwitchOff() = 0;
  // Stops both services, waits for them, starts both; the names of those not running after it.
  virtual std::vector<std::string> RestartServies() = 0;
};

using ServicePanelFactory =
    std::function<std::unique_ptr<ServicePanelHook>(const ServicePanelControls&)>;

}  // namespace options
