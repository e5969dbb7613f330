/*
 * Polls up to ten performance counters and draws each in its own trace. StartPerfMon opens a
 * query, sets up the traces from PdhRows and binds each to its counter by an index kept in a
 * widget property. Timer1 then drives CollectCounters, which passes every valid value through
 * ReadingOf for rounding and colour. busy_ keeps timer ticks out while a start, a reset or a
 * collection runs. Layout fits the traces to the panel on each resize.
 */
#include "manager/forms/frmpdh.h"

#include <QLabel>
#include <QResizeEvent>
#include <QTimer>

#include <cmath>
#include <cstdlib>

#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "manager/controls/zvTrace.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_Localize.h"
#include "uicontrols/zvButton.h"

namespace manager {
namespace {

// Colour values with red in the low byte: 65280 is 0x00FF00, 65535 is 0x00FFFF (red and green),
// 255 is 0x0000FF.
constexpr std::uint32_t kGreen = 65280;
constexpr std::uint32_t kYellow = 65535;
constexpr std::uint32_t kRed = 255;
// The dynamic property that holds a trace's index into counters_; -1 means that no counter is
// bound.
constexpr char kTag[] = "Tag";

// Design places in the panel (twips): the first trace of every row starts at 1200.
constexpr ctlhost::TwipsRect kTracePlaces[10] = {
    {1200, 680, 9000, 1200},  {1200, 3765, 4430, 1200}, {1200, 6840, 9000, 1200},
    {1200, 8240, 9000, 1200}, {1200, 2120, 2930, 1200}, {4230, 2120, 2930, 1200},
    {7260, 2120, 2930, 1200}, {5730, 3765, 4430, 1200}, {5730, 5200, 4430, 1200},
    {1200, 5200, 4430, 1200}};

// A threshold of the attribute text: a comma is the decimal point under every setting.
double Threshold(std::string text) {
  // "0,8" becomes "0.8"; without this the parse would stop at the comma and give 0.
  for (char& c : text)
    if (c == ',') c = '.';
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

// Row i belongs to trace i, so the order must match kTracePlaces. A negative max stands for the
// unit's total memory, filled in by StartPerfMon. One literal is split after \xe5 because the d
// that follows would be read as another hex digit of the escape.
const std::array<PdhRow, 10>& PdhRows() {
  static const std::array<PdhRow, 10> rows = {{
      {"\\Processor(_Total)\\% Processor Time", "\\Prosessor(_Total)\\% Prosessortid", "%", 100, 75,
       85, "%|0|75|85"},
      {"\\Memory\\% Committed Bytes In Use", "\\Minne\\% fordelte byte i bruk", "%", 100, 75, 85,
       "%|0|75|85"},
      {"\\Physicaldisk(_Total)\\Avg. Disk Queue Length",
       "\\Fysisk disk(_Total)\\Gj.snittlig lengde p\xe5 diskk\xf8", "Sek.", 1, 1, 2,
       "%|0.000|0,8|2"},
      {"\\Physicaldisk(_Total)\\% Disk Time", "\\Fysisk disk(_Total)\\% Disktid", "%", 100, 67, 90,
       "%|0|67|90"},
      {"\\System\\Context Switches/Sec", "\\System\\Kontekstvekslinger/sek", "Ant./Sek", 100, 20000,
       30000, "Ant./Sek|0|20000|30000"},
      {"\\Process(_total)\\Thread Count",
       "\\Prosess(_total)\\Tr\xe5"
       "dteller",
       "Ant.", 100, 0, 0, "Ant.|0||"},
      {"\\System\\Processes", "\\System\\Prosesser", "Ant.", 100, 0, 0, "Ant.|0||"},
      {"\\Memory\\Available MBytes", "\\Minne\\Tilgjengelige MB", "MB", -1, 50, 10, "MB|0|50|10"},
      {"\\Memory\\Pages/sec", "\\Minne\\Sider/sek", "Ant./Sek", 1, 15, 20, "Ant./Sek|0|15|20"},
      // The unit part is stored, never read.
      {"\\Paging File(_total)\\% Usage", "\\Sidevekslingsfil(_total)\\Prosent i bruk", "%", 100, 40,
       50, "Ant./Sek|0|40|50"},
  }};
  return rows;
}

// The attribute reads unit|format|warning|error. The value is rounded before it is compared, so
// the colour agrees with the number shown: with "%|0|67|90" a raw 90.4 becomes 90, which is not
// above 90, and is yellow.
PdhReading ReadingOf(double raw, const std::string& attribute) {
  const QStringList parts = QString::fromStdString(attribute).split('|');
  auto part = [&](int i) { return i < parts.size() ? parts[i].toStdString() : std::string(); };
  PdhReading r;
  r.value = part(1) == "0.000" ? std::round(raw * 1000.0) / 1000.0 : std::round(raw);
  // Without a warning threshold the value is green whatever its size.
  if (part(2).empty()) {
    r.color = kGreen;
    return r;
  }
  const double w = Threshold(part(2));
  const double e = Threshold(part(3));
  // An error threshold below the warning means that low values are bad: with 50 and 10, a value of
  // 8 is red, 30 yellow and 50 green.
  if (e < w) {
    r.color = r.value < e ? kRed : r.value < w ? kYellow : kGreen;
  } else {
    r.color = r.value > e ? kRed : r.value > w ? kYellow : kGreen;
  }
  return r;
}

// Works on a copy and changes only left and width. A panel of 10600 gives p = 9200: full rows are
// 9200 wide, halves 4530 and thirds 2996.
std::array<ctlhost::TwipsRect, 10> LayoutPdhTraces(int panelWidth,
                                                   std::array<ctlhost::TwipsRect, 10> t) {
  const int p = panelWidth - 1400;
  auto width = [&](int i, int w) {
    // On a panel too narrow for a positive result the trace keeps its former width.
    if (w >= 0) t[i].width = w;
  };
  for (int i : {0, 2, 3}) width(i, p);
  for (int i : {1, 9}) width(i, p / 2 - 70);
  width(4, p / 3 - 70);
  // The second and third trace of a row, 100 right of the one before, as wide as the first.
  auto rightOf = [&](int i, int before, int first) {
    // With thirds of 2996 the second trace starts at 1200 + 2996 + 100 = 4296 and the third at
    // 7392. The third reads the second's new place, so trace 5 must be set before trace 6.
    t[i].left = t[before].left + t[before].width + 100;
    t[i].width = t[first].width;
  };
  rightOf(7, 1, 1);
  rightOf(5, 4, 4);
  rightOf(6, 5, 4);
  rightOf(8, 9, 9);
  return t;
}

frmpdh::frmpdh(PdhContext context, QWidget* parent)
    : ctlhost::Form("frmpdh", parent), context_(std::move(context)) {
  forms::LoadForm(*this);
  zvButton1 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton1"));
  zvButton2 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton2"));
  zvButton3 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton3"));
  Timer1 = forms::ControlAs<QTimer>(*this, "Timer1");
  // The traces keep nothing in the form file: they are made here at their design places.
  for (int i = 0; i < 10; ++i) {
    traces_[i] = new zvTrace(zvButton1);
    traces_[i]->setObjectName(QStringLiteral("zvTrace1(%1)").arg(i));
    ctlhost::SetTwipsGeometry(traces_[i], kTracePlaces[i]);
    traces_[i]->setProperty(kTag, -1);
  }
  if (Timer1) {
    // The timer stays stopped until StartPerfMon has bound at least one counter.
    Timer1->stop();
    QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
  }
  ApplyHolderBackColor(*this, context_.holderBackColor);
  LocalizeForm(*this, UIFontName());
  AddUnloadHandler([this] {
    if (Timer1) Timer1->stop();
    CloseQuery();
  });
}

frmpdh::~frmpdh() {
  CloseQuery();
}

void ApplyHolderBackColor(QWidget& form, const std::function<QColor()>& holderBackColor) {
  if (!holderBackColor) return;
  QPalette pal = form.palette();
  pal.setColor(QPalette::Window, holderBackColor());
  form.setPalette(pal);
  form.setAutoFillBackground(true);
}

void frmpdh::SetButtonCaption(const std::string& caption) {
  if (zvButton1) zvButton1->SetCaption(caption);
}

// Counter indexes start at 0, so the -1 for an unbound or unreadable property matches none.
int frmpdh::BoundIndex(const zvTrace& trace) {
  bool ok = false;
  const int index = trace.property(kTag).toInt(&ok);
  return ok ? index : -1;
}

bool frmpdh::Polling() const {
  return Timer1 && Timer1->isActive();
}

void frmpdh::CloseQuery() {
  // Zero means no open query, which lets reset, unload and destructor all call this in any order.
  if (query_ == 0) return;
  pdh::PdhCloseQuery(query_);
  query_ = 0;
}

// Binds the trace to the next free slot, not to its row number: if rows 0 and 1 succeed and row 2
// fails, row 3 gets slot 2. A trace whose path is refused stays at -1 and receives no values.
bool frmpdh::AddCounter(const std::string& path, pdh::HQUERY query, zvTrace& trace) {
  pdh::HCOUNTER counter = 0;
  if (pdh::PdhVbAddCounter(query, path, &counter) != 0) return false;
  if (counterCount_ >= static_cast<int>(counters_.size())) return false;
  counters_[counterCount_] = counter;
  trace.setProperty(kTag, counterCount_);
  ++counterCount_;
  return true;
}

void frmpdh::StartPerfMon() {
  busy_ = true;
  for (zvTrace* t : traces_) {
    t->Clear();
    // An index left from an earlier start would make the trace draw another counter's values.
    t->setProperty(kTag, -1);
  }
  CloseQuery();
  counterCount_ = 0;
  pdh::HQUERY query = 0;
  if (pdh::PdhOpenQuery(nullptr, 1, &query) != 0) {
    // The manager ends here.
    if (context_.prompt) context_.prompt->MsgBox("OpenQuery failed", ui::kVbOkOnly, context_.title);
    busy_ = false;
    if (context_.endApplication) context_.endApplication();
    return;
  }
  query_ = query;
  // With the unit name PC1 a path becomes \\PC1\Memory\Pages/sec.
  const std::string prefix = "\\\\" + unitName_;
  bool added = false;
  for (int i = 0; i < 10; ++i) {
    const PdhRow& row = PdhRows()[i];
    zvTrace& t = *traces_[i];
    t.SetValueType(row.valueType);
    t.SetMax(row.max < 0 ? unitMemoryTotal_ : row.max);
    t.SetCustomAttribute(QString::fromLatin1(row.attribute));
    t.SetValueWarning(row.warning);
    t.SetValueError(row.error);
    // Any other language code adds no counter, and then the timer is not started.
    if (counterLanguage_ == "ENG") added |= AddCounter(prefix + row.english, query_, t);
    if (counterLanguage_ == "NO") added |= AddCounter(prefix + row.norwegian, query_, t);
  }
  if (added) {
    CollectCounters();
    if (Timer1) Timer1->start();
    for (zvTrace* t : traces_) t->Running(true);
  }
  busy_ = false;
}

// Leaves the traces' bindings and counterCount_ as they are; StartPerfMon clears them before it
// binds again.
void frmpdh::ResetCounters() {
  busy_ = true;
  if (Timer1) Timer1->stop();
  CloseQuery();
  for (zvTrace* t : traces_) t->Running(false);
  for (zvTrace* t : traces_) t->Clear();
  busy_ = false;
}

void frmpdh::Timer1_Timer() {
  // A tick that arrives during other work, such as under an open message box, is dropped and not
  // made up later.
  if (busy_) return;
  busy_ = true;
  CollectCounters();
  busy_ = false;
}

void frmpdh::CollectCounters() {
  (void)pdh::PdhCollectQueryData(query_);  // not examined: each counter's own status tells
  bool data = false;
  for (int index = 0; index < counterCount_; ++index) {
    pdh::PDH_STATUS status = 0;
    const double value = pdh::PdhVbGetDoubleCounterValue(counters_[index], &status);
    // A good status proves that the source still answers, even if the next test finds no fresh
    // value to draw.
    if (!pdh::PdhVbIsGoodStatus(status)) continue;
    data = true;
    if (status != pdh::kPdhCstatusValidData && status != pdh::kPdhCstatusNewData) continue;
    for (zvTrace* t : traces_) {
      if (BoundIndex(*t) != index) continue;
      const PdhReading r = ReadingOf(value, t->CustomAttribute().toString().toStdString());
      t->SetTextValueColor(r.color);
      t->SetValue(r.value);
    }
  }
  // One answering counter is enough to go on polling. Only when none answers does the polling
  // stop, before the message, so that ticks cannot raise it again.
  if (data) return;
  if (Timer1) Timer1->stop();
  for (zvTrace* t : traces_) t->Running(false);
  if (context_.prompt)
    context_.prompt->MsgBox(strings::LoadResString(strings::kManager, 2213), ui::kVbExclamation,
                            context_.title);
}

void frmpdh::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  Layout();
}

void frmpdh::Layout() {
  ApplyHolderBackColor(*this, context_.holderBackColor);
  LocalizeForm(*this, UIFontName());
  if (zvButton1 == nullptr) return;
  const int w = width() * 15;
  const int h = height() * 15;
  // A form too small for the margins leaves the panel at its last size.
  if (w - 200 >= 0 && h - 100 >= 0) ctlhost::SetTwipsGeometry(zvButton1, {0, 50, w - 200, h - 100});
  const int panel = ctlhost::TwipsGeometry(zvButton1).width;
  for (zv::zvButton* bar : {zvButton2, zvButton3}) {
    if (bar == nullptr || panel - 20 < 0) continue;
    ctlhost::TwipsRect r = ctlhost::TwipsGeometry(bar);
    r.width = panel - 20;
    ctlhost::SetTwipsGeometry(bar, r);
  }
  std::array<ctlhost::TwipsRect, 10> places;
  // The present places are the input, because tops, heights and widths that cannot be computed
  // carry over from them.
  for (int i = 0; i < 10; ++i) places[i] = ctlhost::TwipsGeometry(traces_[i]);
  places = LayoutPdhTraces(panel, places);
  for (int i = 0; i < 10; ++i) ctlhost::SetTwipsGeometry(traces_[i], places[i]);
  // Titles above the second and third traces of a row follow them.
  const std::pair<const char*, int> titles[] = {
      {"Label9", 9}, {"Label8", 5}, {"Label10", 6}, {"Label6", 7}, {"Label5", 8}};
  for (const auto& [name, trace] : titles) {
    auto* label = forms::ControlAs<QLabel>(*this, name);
    if (label == nullptr) continue;
    ctlhost::TwipsRect r = ctlhost::TwipsGeometry(label);
    r.left = places[trace].left;
    ctlhost::SetTwipsGeometry(label, r);
  }
}

// The context is fetched when the form is created, not when it is registered.
void RegisterPdhForm(ctlhost::FormRegistry& forms, std::function<PdhContext()> context) {
  forms.Register("frmpdh", [context] { return new frmpdh(context()); });
}

}  // namespace manager
