#pragma once
// The performance-counter monitor, hosted in the main window's form holder: ten counters of
// one unit, read through one counter query once a second, each feeding a trace whose value
// text is green, yellow or red against the row's thresholds.

#include <QColor>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "manager/commands/Forms.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/ctlhost/Form.h"
#include "platform/pdh/Pdh.h"

class QTimer;

namespace ui {
class Prompt;
}
namespace zv {
class zvButton;
}

namespace manager {

class zvTrace;

struct PdhContext {
  ui::Prompt* prompt = nullptr;
  std::string title;                        // the message boxes' title
  std::function<QColor()> holderBackColor;  // zvFormHolder1's BackColor
  std::function<void()> endApplication;     // MDIForm1.EndApplication
};

// One counter row: its path behind "\\" and the unit name in both languages, and its trace.
struct PdhRow {
  const char* english;
  const char* norwegian;  // Windows-1252
  const char* valueType;
  int max;  // -1: the unit's memory total
  int warning;
  int error;
  const char* attribute;
};
const std::array<PdhRow, 10>& PdhRows();

// The value kept from a reading and its text colour under a trace's attribute text
// ("unit|format|warning|error"; a comma in a threshold is the decimal point).
struct PdhReading {
  double value = 0;
  std::uint32_t color = 0;
};
PdhReading ReadingOf(double raw, const std::string& attribute);

// The traces' places after the resize rule for a panel of that width (twips); a width below
// zero is left out and the trace keeps its last one.
std::array<ctlhost::TwipsRect, 10> LayoutPdhTraces(int panelWidth,
                                                   std::array<ctlhost::TwipsRect, 10> traces);

// Gives a hosted monitor the back colour of the main window's form holder.
void ApplyHolderBackColor(QWidget& form, const std::function<QColor()>& holderBackColor);

class frmpdh : public ctlhost::Form, public commands::PerfMonForm {
 public:
  explicit frmpdh(PdhContext context, QWidget* parent = nullptr);
  ~frmpdh() override;

  // PerfMonForm
  std::string CounterLanguage() const override { return counterLanguage_; }
  void SetCounterLanguage(const std::string& language) override { counterLanguage_ = language; }
  void SetUnitMemoryTotal(std::int32_t total) override { unitMemoryTotal_ = total; }
  void SetUnitName(const std::string& name) override { unitName_ = name; }
  void SetButtonCaption(const std::string& caption) override;
  void StartPerfMon() override;
  void ResetCounters() override;

  bool AddCounter(const std::string& path, pdh::HQUERY query, zvTrace& trace);
  void CloseQuery();
  // One tick of Timer1.
  void Timer1_Timer();
  void Layout();

  zvTrace& Trace(int index) const { return *traces_[index]; }
  // The counter index a trace is bound to; -1 for none.
  static int BoundIndex(const zvTrace& trace);
  bool Polling() const;
  bool QueryOpen() const { return query_ != 0; }
  int CounterCount() const { return counterCount_; }
  const std::string& UnitName() const { return unitName_; }
  std::int32_t UnitMemoryTotal() const { return unitMemoryTotal_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CollectCounters();

  PdhContext context_;
  std::string unitName_;
  std::int32_t unitMemoryTotal_ = 0;
  std::string counterLanguage_;
  pdh::HQUERY query_ = 0;
  std::array<pdh::HCOUNTER, 100> counters_{};
  int counterCount_ = 0;
  bool busy_ = false;  // a sample, start or reset is running
  std::array<zvTrace*, 10> traces_{};
  zv::zvButton* zvButton1 = nullptr;
  zv::zvButton* zvButton2 = nullptr;
  zv::zvButton* zvButton3 = nullptr;
  QTimer* Timer1 = nullptr;
};

// Registers frmpdh with what it needs of the main window.
void RegisterPdhForm(ctlhost::FormRegistry& forms, std::function<PdhContext()> context);

}  // namespace manager
