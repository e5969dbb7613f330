#pragma once
// The router CPU monitor, hosted in the main window's form holder: the busy percentages of the
// last five seconds, the last minute and the last five minutes, read over SNMP every five
// seconds into three traces, under a header with the router's chassis type.

#include <QColor>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "manager/commands/Forms.h"
#include "platform/ctlhost/Form.h"

class QLabel;
class QTimer;

namespace com {
class SNMPBrowser;
}
namespace zv {
class zvButton;
}

namespace manager {

class zvTrace;

struct CiscoCPUMonContext {
  std::function<std::unique_ptr<com::SNMPBrowser>()> createSnmp;  // "zvSNMPBrowser.SNMPBrowser"
  std::function<QColor()> holderBackColor;                        // zvFormHolder1's BackColor
};

// The reading of an answer: the number at its start ("." the decimal point), 0 for none.
double CiscoReading(const std::string& answer);
// The value text's colour: red from the error threshold on, yellow from the warning on.
std::uint32_t CiscoTextColor(double reading, std::int32_t warning, std::int32_t error);

class frmCiscoCPUMon : public ctlhost::Form, public commands::CiscoCpuMonForm {
 public:
  static constexpr const char* kChassisOid = "1.3.6.1.4.1.9.3.6.1.0";
  static constexpr const char* kCpuOids[3] = {"1.3.6.1.4.1.9.2.1.56.0", "1.3.6.1.4.1.9.2.1.57.0",
                                              "1.3.6.1.4.1.9.2.1.58.0"};

  explicit frmCiscoCPUMon(CiscoCPUMonContext context, QWidget* parent = nullptr);
  ~frmCiscoCPUMon() override;

  // CiscoCpuMonForm
  void SetUnitIP(const std::string& ip) override { UnitIP = ip; }
  void SetUnitCommunity(const std::string& community) override { UnitCommunity = community; }
  void SetButtonCaption(const std::string& caption) override;
  void StartCPUMon() override;
  void ResetCounters() override;

  // One tick of Timer1.
  void Timer1_Timer();
  void Layout();

  zvTrace& Trace(int index) const { return *traces_[index]; }
  bool Polling() const;
  std::string ChassisText() const;
  bool HasBrowser() const { return snmp_ != nullptr; }

  std::string UnitIP;
  std::string UnitCommunity;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PollCiscoCpu();
  std::shared_ptr<com::SNMPBrowser> NewBrowser() const;

  CiscoCPUMonContext context_;
  // Shared with a poll under way: a reset or close while it waits leaves its object alive.
  std::shared_ptr<com::SNMPBrowser> snmp_;
  bool polling_ = false;  // a poll is waiting for its answers
  std::array<zvTrace*, 3> traces_{};
  zv::zvButton* zvButton1 = nullptr;
  zv::zvButton* zvButton2 = nullptr;
  QLabel* lblUnit = nullptr;
  QTimer* Timer1 = nullptr;
};

void RegisterCiscoCPUMonForm(ctlhost::FormRegistry& forms,
                             std::function<CiscoCPUMonContext()> context);

}  // namespace manager
