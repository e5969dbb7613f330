/*
 * Polls a device over SNMP for three CPU readings and draws each as a percentage trace.
 * StartCPUMon works as a switch: it starts the timer and takes a first reading, or stops a running
 * one. UnitIP and UnitCommunity must be set before it is called. SNMP calls let window messages
 * run while they wait, so the form may be closed or destroyed in the middle of a method; guarded
 * pointers, copied strings and a busy flag deal with that.
 */
#include "manager/forms/frmCiscoCPUMon.h"

#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

#include "common/text/VbFormat.h"
#include "manager/controls/zvTrace.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmpdh.h"
#include "manager/shell/m_Localize.h"
#include "platform/com/SNMPBrowser.h"
#include "uicontrols/zvButton.h"

namespace manager {
namespace {

// Colours carry red in the lowest byte: 255 is red, 65280 is green, and 65535 = 255 + 65280 mixes
// both to yellow.
constexpr std::uint32_t kGreen = 65280;
constexpr std::uint32_t kYellow = 65535;
constexpr std::uint32_t kRed = 255;

// Design places of the three traces in the panel (twips).
constexpr ctlhost::TwipsRect kTracePlaces[3] = {
    {1200, 2115, 6615, 1200}, {1200, 3960, 6615, 1200}, {1200, 5760, 6615, 1200}};

}  // namespace

// A request without an answer arrives here as empty text.
double CiscoReading(const std::string& answer) {
  return text::Val(answer);
}

std::uint32_t CiscoTextColor(double reading, std::int32_t warning, std::int32_t error) {
  // The higher limit is tested first and both limits are inclusive: with 75 and 85, a reading of
  // 74 is green, 75 yellow and 85 red.
  if (reading >= error) return kRed;
  if (reading >= warning) return kYellow;
  return kGreen;
}

frmCiscoCPUMon::frmCiscoCPUMon(CiscoCPUMonContext context, QWidget* parent)
    : ctlhost::Form("frmCiscoCPUMon", parent), context_(std::move(context)) {
  forms::LoadForm(*this);
  zvButton1 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton1"));
  zvButton2 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton2"));
  lblUnit = forms::ControlAs<QLabel>(*this, "lblUnit");
  Timer1 = forms::ControlAs<QTimer>(*this, "Timer1");
  for (int i = 0; i < 3; ++i) {
    // The button is the parent, so Qt deletes the traces with it and their places count from its
    // corner.
    traces_[i] = new zvTrace(zvButton1);
    traces_[i]->setObjectName(QStringLiteral("zvTrace1(%1)").arg(i));
    ctlhost::SetTwipsGeometry(traces_[i], kTracePlaces[i]);
  }
  if (lblUnit) lblUnit->raise();
  if (Timer1) {
    Timer1->stop();
    QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
  }
  ApplyHolderBackColor(*this, context_.holderBackColor);
  LocalizeForm(*this, UIFontName());
  snmp_ = NewBrowser();
  AddUnloadHandler([this] {
    if (Timer1) Timer1->stop();
    // A poll still waiting holds its own reference to the browser; its loop finds snmp_ empty on
    // the next round and ends.
    snmp_.reset();
  });
}

frmCiscoCPUMon::~frmCiscoCPUMon() = default;

std::shared_ptr<com::SNMPBrowser> frmCiscoCPUMon::NewBrowser() const {
  return context_.createSnmp ? context_.createSnmp() : nullptr;
}

void frmCiscoCPUMon::SetButtonCaption(const std::string& caption) {
  if (zvButton1) zvButton1->SetCaption(caption);
}

bool frmCiscoCPUMon::Polling() const {
  return Timer1 && Timer1->isActive();
}

std::string frmCiscoCPUMon::ChassisText() const {
  return lblUnit ? lblUnit->text().toStdString() : std::string();
}

void frmCiscoCPUMon::StartCPUMon() {
  // A second call while the timer runs stops the monitoring and leaves the traces drawn;
  // ResetCounters also clears them.
  if (Polling()) {
    Timer1->stop();
    for (zvTrace* t : traces_) t->Running(false);
    return;
  }
  for (zvTrace* t : traces_) t->Clear();
  for (zvTrace* t : traces_) {
    t->SetValueType("%");
    t->SetMax(100);
    t->SetValueWarning(75);
    t->SetValueError(85);
  }
  // Without an address the traces are left cleared, with their limits set, and no timer starts.
  if (UnitIP.empty()) return;
  for (zvTrace* t : traces_) t->Running(true);
  snmp_.reset();
  snmp_ = NewBrowser();
  std::string chassis;
  const QPointer<frmCiscoCPUMon> self(this);
  // Copies: a close during the wait destroys the form while the browser still reads them.
  const std::string host = UnitIP, community = UnitCommunity;
  // The local shared_ptr keeps the browser alive through the call even if the unload handler
  // resets snmp_ meanwhile.
  if (const std::shared_ptr<com::SNMPBrowser> browser = snmp_)
    chassis = browser->GetSingleSNMPValue(kChassisOid, host, community).value_or("");
  // The QPointer turns null when the form is destroyed; no member may be touched after that.
  if (!self) return;
  if (lblUnit) lblUnit->setText(QString::fromStdString(chassis));
  if (Timer1) Timer1->start();
  // Polls at once, so the first values need not wait for a timer interval.
  PollCiscoCpu();
}

void frmCiscoCPUMon::ResetCounters() {
  if (Timer1) Timer1->stop();
  for (zvTrace* t : traces_) t->Running(false);
  for (zvTrace* t : traces_) t->Clear();
}

void frmCiscoCPUMon::Timer1_Timer() {
  PollCiscoCpu();
}

void frmCiscoCPUMon::PollCiscoCpu() {
  // The browser lets window messages run while it waits: a tick then must not poll again.
  if (UnitIP.empty() || polling_) return;
  polling_ = true;
  const QPointer<frmCiscoCPUMon> self(this);
  // Copies: a close during the wait destroys the form while the browser still reads them.
  const std::string host = UnitIP, community = UnitCommunity;
  for (int i = 0; i < 3; ++i) {
    const std::shared_ptr<com::SNMPBrowser> browser = snmp_;
    if (!browser) break;  // released by a close during the wait
    const std::string answer =
        browser->GetSingleSNMPValue(kCpuOids[i], host, community).value_or("");
    // polling_ is not reset here because it went with the form.
    if (!self) return;
    const double reading = CiscoReading(answer);
    zvTrace& t = *traces_[i];
    // The limits are read from the trace itself, so the text colour follows what StartCPUMon set
    // there.
    t.SetTextValueColor(CiscoTextColor(reading, t.ValueWarning(), t.ValueError()));
    t.SetValue(reading);
  }
  polling_ = false;
}

void frmCiscoCPUMon::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  Layout();
}

// Works in twips, 15 to the pixel, and skips any step whose size would be negative, as in a very
// small window. A form of 600 by 400 pixels is 9000 by 6000 twips, which asks for a button of 8800
// by 5900.
void frmCiscoCPUMon::Layout() {
  if (zvButton1 == nullptr) return;
  const int w = width() * 15;
  const int h = height() * 15;
  if (w - 200 >= 0 && h - 100 >= 0) ctlhost::SetTwipsGeometry(zvButton1, {0, 50, w - 200, h - 100});
  if (zvButton2 && w - 220 >= 0) {
    ctlhost::TwipsRect r = ctlhost::TwipsGeometry(zvButton2);
    r.width = w - 220;
    ctlhost::SetTwipsGeometry(zvButton2, r);
  }
  if (lblUnit && zvButton2) {
    ctlhost::TwipsRect r = ctlhost::TwipsGeometry(lblUnit);
    const int width = ctlhost::TwipsGeometry(zvButton2).width - r.left - 400;
    if (width >= 0) {
      r.width = width;
      ctlhost::SetTwipsGeometry(lblUnit, r);
    }
  }
  // The traces start 1200 from the left, so taking off 1400 leaves a margin of 200 on the right.
  const int traceWidth = ctlhost::TwipsGeometry(zvButton1).width - 1400;
  if (traceWidth < 0) return;
  for (zvTrace* t : traces_) {
    ctlhost::TwipsRect r = ctlhost::TwipsGeometry(t);
    r.width = traceWidth;
    ctlhost::SetTwipsGeometry(t, r);
  }
}

void RegisterCiscoCPUMonForm(ctlhost::FormRegistry& forms,
                             std::function<CiscoCPUMonContext()> context) {
  // The context function is called anew for each form made, so a form gets the settings of that
  // moment and not those at registration.
  forms.Register("frmCiscoCPUMon", [context] { return new frmCiscoCPUMon(context()); });
}

}  // namespace manager
