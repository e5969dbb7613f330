// The two monitor windows offscreen: the performance-counter monitor over fixture proc trees
// (and this PC's), the router monitor with the registered browser library against a scripted
// agent on a loopback port.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "common/controls/m_zvControl.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "manager/commands/Commands.h"
#include "manager/controls/zvTrace.h"
#include "manager/forms/frmCiscoCPUMon.h"
#include "manager/forms/frmpdh.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/pdh/Pdh.h"
#include "snmpbrowser/SnmpSettings.h"
#include "tests/snmpbrowser/TestResponder.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using manager::frmCiscoCPUMon;
using manager::frmpdh;
using manager::zvTrace;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// Colours are whole numbers with red in the lowest byte, green in the next and blue in the third:
// 65280 is 255 * 256, pure green, and 65535 adds red 255 to it, which makes yellow.
constexpr std::uint32_t kGreen = 65280;
constexpr std::uint32_t kYellow = 65535;
constexpr std::uint32_t kRed = 255;

// Label 2 of a trace carries the value as text; it stays empty until the trace has been given a
// reading, and several tests rely on that.
std::string ValueText(const zvTrace& t) {
  return t.Label1(2)->text().toStdString();
}

// One sample of a proc tree of our own, below the system root.
struct Proc {
  // Running totals, as the kernel keeps them: a CPU percentage comes from the difference between
  // two samples, so a single Proc gives none.
  long busy = 0, idle = 0;                 // stat "cpu" jiffies
  long commitLimit = 1000, committed = 0;  // meminfo, kB
  long availableKb = 1024 * 1024;
  // Milliseconds weighted by the number of waiting requests. Divided by the elapsed time this
  // gives the mean queue length: 500 ms more over 1 s of uptime is a queue of 0.5.
  long weightedMs = 0;  // diskstats of sda
  // Seconds. The second sample of a pair has to raise it, as the fixture's elapsed time is read
  // from here and not from the real clock.
  double uptime = 1000.0;
  // False leaves the swap area out of the tree, so that the counter of trace 9 cannot be found.
  bool swap = true;
};

// Writes one whole sample over the previous one. Directories that already exist are kept and the
// files are truncated, so a second call under the same root moves the fixture forward in time. The
// streams are closed before the function returns, which lets the form read complete files straight
// afterwards.
void WriteProc(const fs::path& root, const Proc& p) {
  const fs::path proc = root / "proc";
  fs::create_directories(proc / "sys/kernel");
  fs::create_directories(proc / "1");
  fs::create_directories(root / "sys/block/sda");
  std::ofstream(proc / "sys/kernel/hostname") << "PC01\n";
  std::ofstream(proc / "1/status") << "Name:\tinit\nThreads:\t1\n";
  // Busy time goes into the first column (user) and idle time into the fourth; the others are 0,
  // so the load is exactly busy / (busy + idle) of the differences.
  std::ofstream(proc / "stat") << "cpu  " << p.busy << " 0 0 " << p.idle
                               << " 0 0 0 0 0 0\nctxt 5000\nprocesses 9\n";
  std::ofstream(proc / "meminfo") << "MemTotal:        8000000 kB\nMemAvailable:    "
                                  << p.availableKb << " kB\nCommitLimit:     " << p.commitLimit
                                  << " kB\nCommitted_AS:    " << p.committed << " kB\n";
  // The weighted time is the eleventh figure after the device name. The other figures are
  // constant, so between two samples only the queue length can change.
  std::ofstream(proc / "diskstats")
      << "   8       0 sda 10 0 20 30 40 0 50 60 0 70 " << p.weightedMs << " 0 0 0 0\n";
  std::ofstream(proc / "vmstat") << "pgpgin 1\npswpin 1\npswpout 1\npgmajfault 1\n";
  std::ofstream swaps(proc / "swaps");
  swaps << "Filename\tType\tSize\tUsed\tPriority\n";
  // The heading line is written in either case; without swap the file is still there and merely
  // has no entry.
  if (p.swap) swaps << "/dev/sda2 partition\t1000000\t250000\t-2\n";
  std::ofstream(proc / "uptime") << p.uptime << " 0.00\n";
  std::ofstream(proc / "loadavg") << "0.10 0.20 0.30 2/345 9999\n";
}

class perfmon : public ::testing::Test {
 protected:
  // The language override is process-wide, so TearDown has to clear it or the next test would
  // inherit it.
  void SetUp() override { strings::SetLanguageOverride(strings::Language::kEnglish); }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }
  // Builds a form that is ready but not started: unit, counter language and memory size have to be
  // in place before StartPerfMon. The form holds a pointer to the fixture's prompt, so it must not
  // outlive the fixture.
  std::unique_ptr<frmpdh> Open(const std::string& language = "ENG",
                               const std::string& unit = "PC01",
                               std::function<void()> endApplication = {}) {
    manager::PdhContext c;
    c.prompt = &prompt_;
    c.title = "Manager";
    c.holderBackColor = [] { return QColor(250, 240, 230); };
    c.endApplication = std::move(endApplication);
    auto form = std::make_unique<frmpdh>(c);
    form->SetUnitName(unit);
    form->SetCounterLanguage(language);
    form->SetUnitMemoryTotal(512);
    return form;
  }
  // Starts on sample a, then takes sample b.
  void StartAndTick(frmpdh& form, const Proc& a, const Proc& b) {
    // Calls the timer handler directly, so no event loop and no real second are needed; the time
    // between the samples is the difference of their uptimes.
    WriteProc(dir_.path(), a);
    form.StartPerfMon();
    WriteProc(dir_.path(), b);
    form.Timer1_Timer();
  }

  // Declared before root_, whose initialiser reads its path; members are built in the order of
  // declaration.
  TempDir dir_;
  ScopedEnv root_{"ZENVOLTA_SYSROOT", dir_.path().c_str()};
  // Has three OK answers ready and records what was asked; the tests check that record to see
  // whether a message was shown.
  ui::ScriptedPrompt prompt_{{ui::kVbOk, ui::kVbOk, ui::kVbOk}};
};

TEST_F(perfmon, PathsOfBothLanguagesAreTheCounterNamesByteForByte) {
  const auto& rows = manager::PdhRows();
  // A row holds the path without the computer name, so the full counter path is two backslashes,
  // the unit name and then the row's text.
  EXPECT_EQ(std::string("\\\\PC01") + rows[0].english,
            "\\\\PC01\\Processor(_Total)\\% Processor Time");
  // The Norwegian texts are single-byte, not UTF-8: 0xE5 is the letter å and 0xF8 is ø.
  EXPECT_EQ(std::string(rows[2].norwegian),
            "\\Fysisk disk(_Total)\\Gj.snittlig lengde p\xe5 diskk\xf8");
  // The literal is split because a hex escape takes in as many hex digits as follow it: with the d
  // of "dteller" directly behind, \xe5 would be read as \xe5d.
  EXPECT_EQ(std::string(rows[5].norwegian), std::string("\\Prosess(_total)\\Tr\xe5") + "dteller");
  // Every row of both languages is a counter of the fixture unit PC01, swap area included.
  for (const std::string language : {"ENG", "NO"}) {
    WriteProc(dir_.path(), {});
    auto form = Open(language);
    form->StartPerfMon();
    EXPECT_EQ(form->CounterCount(), 10) << language;
    // Trace i must be bound to row i; -1 would mean that the trace has no counter.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(frmpdh::BoundIndex(form->Trace(i)), i) << language;
    EXPECT_TRUE(form->Polling());
    EXPECT_TRUE(form->Trace(0).IsRunning());
  }
  EXPECT_TRUE(prompt_.asked().empty());
}

TEST_F(perfmon, ValueTextsAndColoursFollowTheRowThresholds) {
  struct Case {
    const char* what;
    Proc second;
    int trace;
    const char* english;
    const char* norwegian;
    std::uint32_t color;
  };
  // Starts from non-zero totals so that a share of the totals would show up as wrong: cpu(754)
  // leaves 1754 busy of 3000, which is 58 %, while the differences give 754 of 1000, which is 75.4
  // %.
  Proc base;
  base.busy = 1000;
  base.idle = 1000;
  // Adds exactly 1000 jiffies and one second, so the argument is the load in tenths of a percent.
  auto cpu = [&](long busy) {
    Proc p = base;
    p.busy += busy;
    p.idle += 1000 - busy;
    p.uptime += 1;
    return p;
  };
  // Takes free memory in MB and writes kB, for example 60 as 61440. It builds on cpu(0) so that
  // time still advances by a second.
  auto memory = [&](long mb) {
    Proc p = cpu(0);
    p.availableKb = mb * 1024;
    return p;
  };
  // With one second between the samples, the argument divided by 1000 is the queue length that is
  // shown.
  auto queue = [&](long ms) {
    Proc p = cpu(0);
    p.weightedMs = ms;
    return p;
  };
  // Load and queue turn yellow, then red, as they rise; free memory does so as it falls, with
  // limits of 50 and 10 MB. The first two cases fix the order of work: the value is rounded first
  // and then compared, so 75.4 becomes 75 and stays green while 75.6 becomes 76 and turns yellow.
  const Case cases[] = {
      {"75.4 % is not above 75", cpu(754), 0, "75", "75", kGreen},
      {"75.6 % rounds to 76", cpu(756), 0, "76", "76", kYellow},
      {"86 %", cpu(860), 0, "86", "86", kRed},
      {"60 MB free", memory(60), 7, "60", "60", kGreen},
      {"45 MB free", memory(45), 7, "45", "45", kYellow},
      {"8 MB free", memory(8), 7, "8", "8", kRed},
      {"queue 0.5", queue(500), 2, "0.5", "0,5", kGreen},
      {"queue 1.2 is above 0,8", queue(1200), 2, "1.2", "1,2", kYellow},
      {"queue 2.5", queue(2500), 2, "2.5", "2,5", kRed},
  };
  // Program language and counter language are switched together, so the Norwegian round expects
  // both the Norwegian paths to be found and a decimal comma in the text.
  for (const bool norwegian : {false, true}) {
    strings::SetLanguageOverride(norwegian ? strings::Language::kNorwegian
                                           : strings::Language::kEnglish);
    auto form = Open(norwegian ? "NO" : "ENG");
    for (const Case& c : cases) {
      // The same form is started again for each case. The base sample is rewritten first, so the
      // previous case's figures do not count in the new difference.
      StartAndTick(*form, base, c.second);
      const zvTrace& t = form->Trace(c.trace);
      EXPECT_EQ(ValueText(t), norwegian ? c.norwegian : c.english) << c.what;
      EXPECT_EQ(t.TextValueColor(), c.color) << c.what << (norwegian ? " (nb)" : "");
    }
    // Thread count and processes have no thresholds: always green.
    EXPECT_EQ(form->Trace(5).TextValueColor(), kGreen);
    EXPECT_EQ(form->Trace(6).TextValueColor(), kGreen);
    // The memory trace is scaled to the unit's memory, the 512 that Open sets.
    EXPECT_EQ(form->Trace(7).Max(), 512);
    EXPECT_EQ(form->Trace(2).ValueWarning(), 1);  // 0.8 as a whole number
  }
  EXPECT_TRUE(prompt_.asked().empty());
}

TEST_F(perfmon, AnotherHostOrLanguageStartsNothingAndShowsNothing) {
  WriteProc(dir_.path(), {});
  // Two separate reasons for not starting: a counter language that has no paths, and a unit name
  // that differs from the PC01 in the fixture's hostname file. Neither is reported to the user.
  for (const auto& [language, unit] :
       {std::pair<std::string, std::string>{"XX", "PC01"}, {"ENG", "OTHERPC"}}) {
    auto form = Open(language, unit);
    form->StartPerfMon();
    EXPECT_EQ(form->CounterCount(), 0);
    EXPECT_FALSE(form->Polling());
    EXPECT_FALSE(form->Trace(0).IsRunning());
    EXPECT_EQ(frmpdh::BoundIndex(form->Trace(0)), -1);
  }
  EXPECT_TRUE(prompt_.asked().empty());
}

TEST_F(perfmon, AMissingCounterLeavesItsTraceUnboundAlsoAfterAnotherUnit) {
  WriteProc(dir_.path(), {});
  auto form = Open();
  form->StartPerfMon();
  // Proves that the trace was bound before the swap area goes away; without this, the -1 further
  // down could just as well be a binding that never happened.
  ASSERT_EQ(frmpdh::BoundIndex(form->Trace(9)), 9);
  Proc noSwap;
  noSwap.swap = false;
  WriteProc(dir_.path(), noSwap);
  // Closes the query, so that the next StartPerfMon looks the counters up again instead of keeping
  // the ten it had.
  form->ResetCounters();
  EXPECT_FALSE(form->QueryOpen());
  form->StartPerfMon();
  EXPECT_EQ(form->CounterCount(), 9);
  EXPECT_EQ(frmpdh::BoundIndex(form->Trace(9)), -1);
  // A missing counter does not stop its trace: it keeps running beside the other nine, only
  // without a value.
  EXPECT_TRUE(form->Trace(9).IsRunning());
  EXPECT_EQ(ValueText(form->Trace(9)), "");
}

TEST_F(perfmon, DataGoneShowsOneMessageAndStopsEverything) {
  auto form = Open();
  Proc a;
  Proc b = a;
  b.uptime += 1;
  StartAndTick(*form, a, b);
  // No message may have come from the two good samples, so the one counted below stems from the
  // vanished data.
  ASSERT_TRUE(prompt_.asked().empty());
  const std::string shown = ValueText(form->Trace(6));
  // Takes the whole proc tree away between two ticks, so that the next collection finds nothing to
  // read.
  fs::remove_all(dir_.path() / "proc");
  form->Timer1_Timer();
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text, strings::LoadResString(strings::kManager, 2213));
  EXPECT_EQ(prompt_.asked()[0].style, ui::kVbExclamation);
  EXPECT_FALSE(form->Polling());
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(form->Trace(i).IsRunning()) << i;
  // Polling stops but the query stays open; closing it is left to ResetCounters.
  EXPECT_TRUE(form->QueryOpen());
  EXPECT_EQ(ValueText(form->Trace(6)), shown);  // the traces keep what they show
}

TEST_F(perfmon, AFailedOpenTellsAndEndsTheManager) {
  WriteProc(dir_.path(), {});
  int ended = 0;
  auto form = Open("ENG", "PC01", [&] { ++ended; });
  // Has to be armed before StartPerfMon, which opens the query; the failure applies to the next
  // open only.
  pdh::testing::FailNextOpen(pdh::kPdhMemoryAllocationFailure);
  form->StartPerfMon();
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text, "OpenQuery failed");
  EXPECT_EQ(prompt_.asked()[0].style, ui::kVbOkOnly);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(form->Polling());
  EXPECT_EQ(form->CounterCount(), 0);
}

TEST_F(perfmon, ThisPcGivesRatesFromTheSecondSample) {
  // Covers the fixture's root for the length of this test, so the counters are read from the real
  // machine.
  ScopedEnv real("ZENVOLTA_SYSROOT", "/");
  char host[256] = {};
  // One byte is held back because a name that is cut off need not be terminated; the zeroed buffer
  // then still ends in 0.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  auto form = Open("ENG", host);
  form->StartPerfMon();
  ASSERT_GE(form->CounterCount(), 8);        // a machine without swap lacks the paging rows
  EXPECT_EQ(ValueText(form->Trace(0)), "");  // a rate needs two samples
  EXPECT_NE(ValueText(form->Trace(6)), "");  // processes: at once
  // Real counters need real time to pass. Sleeping the thread runs no events, so the form's own
  // timer cannot take a sample in between and the tick below is the second one.
  QThread::msleep(1100);
  form->Timer1_Timer();
  EXPECT_NE(ValueText(form->Trace(0)), "");
  EXPECT_NE(ValueText(form->Trace(4)), "");
  EXPECT_TRUE(prompt_.asked().empty());
}

TEST(perfmon_layout, TracesFollowThePanelWidth) {
  std::array<ctlhost::TwipsRect, 10> before{};
  // The tops all differ, so a trace whose top was changed by the layout would be noticed.
  for (int i = 0; i < 10; ++i) before[i] = {1200, 100 * i, 3000, 1200};
  const auto wide = manager::LayoutPdhTraces(10000, before);
  // A full-width trace gets 10000 - 1400 = 8600. Two that share the width get 4230 each and three
  // get 2796 each, with a gap of 100 between neighbours: the second of two starts at 1200 + 4230 +
  // 100 = 5530, the third of three at 4096 + 2796 + 100 = 6992.
  const int widths[10] = {8600, 4230, 8600, 8600, 2796, 2796, 2796, 4230, 4230, 4230};
  const int lefts[10] = {1200, 1200, 1200, 1200, 1200, 4096, 6992, 5530, 5530, 1200};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(wide[i].width, widths[i]) << i;
    EXPECT_EQ(wide[i].left, lefts[i]) << i;
    EXPECT_EQ(wide[i].top, 100 * i) << i;
  }
  // Narrower than 1400: the widths stay, the second and third traces still follow.
  const auto narrow = manager::LayoutPdhTraces(1000, before);
  // With 3000 kept as the width, the second trace starts at 1200 + 3000 + 100 = 4300 and the third
  // at 4300 + 3000 + 100 = 7400.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(narrow[i].width, 3000) << i;
  EXPECT_EQ(narrow[7].left, 4300);
  EXPECT_EQ(narrow[6].left, 7400);
}

TEST(perfmon_reading, AttributeTextsRoundAndColour) {
  struct Case {
    double raw;
    const char* attribute;
    double value;
    std::uint32_t color;
  };
  // An attribute text holds unit, number format, warning limit and error limit. An error limit
  // below the warning limit means that low values are the bad ones. Rounding comes before the
  // comparison, and a value equal to a limit has not passed it: 9.6 becomes 10 and stays yellow,
  // 0.8006 becomes 0.801 and turns yellow. A decimal comma in a limit is understood, and empty
  // limits leave even 99999 green.
  const Case cases[] = {
      {75.4, "%|0|75|85", 75, kGreen},
      {85.0, "%|0|75|85", 85, kYellow},
      {85.5, "%|0|75|85", 86, kRed},
      {10.0, "MB|0|50|10", 10, kYellow},
      {9.6, "MB|0|50|10", 10, kYellow},
      {9.4, "MB|0|50|10", 9, kRed},
      {0.8, "%|0.000|0,8|2", 0.8, kGreen},
      {0.8004, "%|0.000|0,8|2", 0.8, kGreen},
      {0.8006, "%|0.000|0,8|2", 0.801, kYellow},
      {99999, "Ant.|0||", 99999, kGreen},
  };
  for (const Case& c : cases) {
    const manager::PdhReading r = manager::ReadingOf(c.raw, c.attribute);
    EXPECT_DOUBLE_EQ(r.value, c.value) << c.raw << " " << c.attribute;
    EXPECT_EQ(r.color, c.color) << c.raw << " " << c.attribute;
  }
}

// The scripted agent: every CPU object answers from a table the test changes; the first
// answer for the five-second object can be held back.
struct Agent {
  std::mutex mutex;
  std::map<std::string, std::string> values;
  // Atomic because the tests set it without taking the mutex.
  std::atomic<int> delayMs{0};
};

// Shared by the whole suite: made in SetUpTestSuite and deleted in TearDownTestSuite, not per
// test.
Agent* agent = nullptr;
snmptest::TestResponder* responder = nullptr;
TempDir* registryDir = nullptr;

class ciscocpumon : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The agent has to exist before the responder, whose handler reads it for each request.
    agent = new Agent;
    responder = new snmptest::TestResponder([](const snmptest::Received& r) {
      std::string value;
      int delay = 0;
      {
        std::lock_guard<std::mutex> lock(agent->mutex);
        // Names are compared in their encoded form, as they arrive in the request. An object that
        // is not in the table is answered with an empty value.
        for (const auto& [oid, v] : agent->values)
          if (snmptest::NameOctets(oid) == r.nameOctets) value = v;
        if (snmptest::NameOctets(frmCiscoCPUMon::kCpuOids[0]) == r.nameOctets)
          delay = agent->delayMs;
      }
      // A dash in the table means no reply at all, which the asking side can only notice by
      // waiting in vain.
      if (value == "-") return std::vector<snmptest::Reply>{};  // silent
      snmptest::ResponseSpec spec;
      spec.id = r.id;
      spec.community = r.message.community;
      spec.nameOctets = r.nameOctets;
      spec.value = value;
      if (snmptest::NameOctets(frmCiscoCPUMon::kChassisOid) == r.nameOctets) {
        // 0x02 is the ASN.1 tag for INTEGER, so the value has to be the number itself as a byte
        // and not its digits: "7" becomes the octet 0x07. One octet is enough up to 127.
        spec.valueTag = 0x02;  // chassisType is a number
        spec.value = std::string(1, static_cast<char>(std::atoi(value.c_str())));
      }
      return std::vector<snmptest::Reply>{{snmptest::BuildResponse(spec), delay}};
    });
    setenv(snmpbrowser::kAgentPortVariable, std::to_string(responder->port()).c_str(), 1);
    // The wait is longer than the longest delay used below, 700, so a held-back answer is late but
    // still counts as an answer.
    setenv(snmpbrowser::kDefaultWaitVariable, "1200", 1);
    registryDir = new TempDir;
    setenv("ZENVOLTA_REGISTRY_DIR", registryDir->path().c_str(), 1);
  }
  static void TearDownTestSuite() {
    // The responder goes first, since its handler still uses the agent.
    delete responder;
    delete agent;
    delete registryDir;
  }
  void SetUp() override {
    strings::SetLanguageOverride(strings::Language::kEnglish);
    ASSERT_EQ(controls::RegisterServer(ZV_SNMPBROWSER, controls::kModeRegister),
              controls::kRegistered);
    // Restores the usual answers, because the table outlives each test and the one before may have
    // silenced or changed it.
    Set(frmCiscoCPUMon::kChassisOid, "7");
    for (const char* oid : frmCiscoCPUMon::kCpuOids) Set(oid, "10");
    agent->delayMs = 0;
    // The responder's list grows through the whole suite; this mark separates the requests of this
    // test from the earlier ones.
    seen_ = responder->Requests().size();
  }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }
  static void Set(const std::string& oid, const std::string& value) {
    std::lock_guard<std::mutex> lock(agent->mutex);
    agent->values[oid] = value;
  }
  std::unique_ptr<frmCiscoCPUMon> Open(const std::string& ip = "127.0.0.1") {
    // Gives the window the real way of creating a browser, so requests travel over the loopback
    // port. Nothing is sent until StartCPUMon.
    manager::CiscoCPUMonContext c;
    c.createSnmp = commands::CreateSnmpBrowser;
    c.holderBackColor = [] { return QColor(Qt::white); };
    auto form = std::make_unique<frmCiscoCPUMon>(c);
    form->SetUnitIP(ip);
    form->SetUnitCommunity("lt-router");
    return form;
  }
  // Requests for that object since the test began.
  int RequestsFor(const std::string& oid) {
    const auto all = responder->Requests();
    int n = 0;
    for (std::size_t i = seen_; i < all.size(); ++i)
      if (all[i].nameOctets == snmptest::NameOctets(oid)) ++n;
    return n;
  }
  std::size_t seen_ = 0;
};

TEST_F(ciscocpumon, ReadingsColourTheTextFromTheThresholdOnAndTheLineAboveIt) {
  auto form = Open();
  ASSERT_TRUE(form->HasBrowser());
  struct Case {
    const char* answer;
    double reading;
    std::uint32_t text;
    std::uint32_t line;
  };
  // Text and line use different comparisons: the text changes at the limit, the line only above
  // it. At 75 the text is yellow and the line still green; at 85 the text is red and the line
  // still yellow. The last case shows that the leading number of an answer is taken and the rest
  // ignored.
  const Case cases[] = {{"74", 74, kGreen, kGreen},
                        {"75", 75, kYellow, kGreen},
                        {"84.9", 84.9, kYellow, kYellow},
                        {"85", 85, kRed, kYellow},
                        {"37 percent", 37, kGreen, kGreen}};
  form->StartCPUMon();
  for (const Case& c : cases) {
    Set(frmCiscoCPUMon::kCpuOids[1], c.answer);
    form->Timer1_Timer();
    const zvTrace& t = form->Trace(1);
    EXPECT_DOUBLE_EQ(t.Value(), c.reading) << c.answer;
    EXPECT_EQ(t.TextValueColor(), c.text) << c.answer;
    EXPECT_EQ(zvTrace::SampleColor(t.Value(), t.ValueWarning(), t.ValueError()), c.line)
        << c.answer;
  }
  // The header shows the answer as the browser gives it.
  const std::string chassis = commands::CreateSnmpBrowser()
                                  ->GetSingleSNMPValue(frmCiscoCPUMon::kChassisOid, "127.0.0.1", "")
                                  .value_or("");
  EXPECT_FALSE(chassis.empty());
  EXPECT_EQ(form->ChassisText(), chassis);
  EXPECT_DOUBLE_EQ(form->Trace(0).Value(), 10);
  // One request comes from the form and one from the browser just above: the form asks for the
  // chassis once, although it has polled six times.
  EXPECT_EQ(RequestsFor(frmCiscoCPUMon::kChassisOid), 2);
}

TEST_F(ciscocpumon, StartPollsAtOnceAndASecondStartStops) {
  auto form = Open();
  Set(frmCiscoCPUMon::kCpuOids[2], "42");
  form->StartCPUMon();
  EXPECT_TRUE(form->Polling());
  EXPECT_DOUBLE_EQ(form->Trace(2).Value(), 42);  // no five-second wait
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(form->Trace(i).IsRunning());
    EXPECT_EQ(form->Trace(i).Max(), 100);
    EXPECT_EQ(form->Trace(i).ValueWarning(), 75);
    EXPECT_EQ(form->Trace(i).ValueError(), 85);
    EXPECT_EQ(form->Trace(i).ValueType(), "%");
  }
  // The same call works as a switch: while polling it stops the timer and the traces but leaves
  // the last reading visible. Only ResetCounters clears the text.
  form->StartCPUMon();
  EXPECT_FALSE(form->Polling());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(form->Trace(i).IsRunning());
  EXPECT_DOUBLE_EQ(form->Trace(2).Value(), 42);
  EXPECT_EQ(form->Trace(2).Label1(2)->text(), "42");
  form->ResetCounters();
  EXPECT_EQ(form->Trace(2).Label1(2)->text(), "");
}

TEST_F(ciscocpumon, AnEmptyAddressSendsNothingAndASilentAgentReadsZero) {
  auto form = Open("");
  form->StartCPUMon();
  EXPECT_FALSE(form->Polling());
  // The traces are set up even without an address; what is left out is starting them and sending
  // requests.
  EXPECT_EQ(form->Trace(0).ValueType(), "%");
  EXPECT_FALSE(form->Trace(0).IsRunning());
  EXPECT_EQ(responder->Requests().size(), seen_);

  for (const char* oid : frmCiscoCPUMon::kCpuOids) Set(oid, "-");
  Set(frmCiscoCPUMon::kChassisOid, "-");
  auto silent = Open();
  silent->StartCPUMon();
  // Silence does not end the polling: the readings fall to 0, which is shown as green, and the
  // next tick tries again.
  EXPECT_TRUE(silent->Polling());
  EXPECT_EQ(silent->ChassisText(), "");
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(silent->Trace(i).Value(), 0) << i;
    EXPECT_EQ(silent->Trace(i).TextValueColor(), kGreen) << i;
  }
}

TEST_F(ciscocpumon, ATickDuringASlowAnswerStartsNoSecondPoll) {
  auto form = Open();
  agent->delayMs = 700;
  int ticks = 0;
  // Both moments lie before the 700 ms at which the first answer arrives. They can only fire
  // because StartCPUMon handles events while it waits.
  for (int ms : {150, 400}) {
    QTimer::singleShot(ms, form.get(), [&] {
      ++ticks;
      form->Timer1_Timer();
    });
  }
  form->StartCPUMon();
  EXPECT_EQ(ticks, 2);  // both came while the first answer was awaited
  // A tick that began a poll of its own would have asked for this object a second time.
  EXPECT_EQ(RequestsFor(frmCiscoCPUMon::kCpuOids[0]), 1);
  EXPECT_EQ(RequestsFor(frmCiscoCPUMon::kCpuOids[2]), 1);
  EXPECT_DOUBLE_EQ(form->Trace(0).Value(), 10);
}

TEST_F(ciscocpumon, ClosingTheWindowDuringASlowAnswerEndsThePoll) {
  // The window deletes itself after Unload, so ownership is released here; a unique_ptr would
  // delete it a second time. From then on only the QPointer may be used to look at it.
  frmCiscoCPUMon* form = Open().release();
  const QPointer<frmCiscoCPUMon> guard(form);
  agent->delayMs = 500;
  // Fires inside StartCPUMon, well before the 500 ms answer, so the form is unloaded while one of
  // its own methods is still on the stack.
  QTimer::singleShot(150, [form] { form->Unload(); });
  form->StartCPUMon();
  // A deferred delete waits for an event loop, and none runs after StartCPUMon returns, so it is
  // carried out by hand before the guard is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(RequestsFor(frmCiscoCPUMon::kCpuOids[1]), 0);  // no request after the close
}

}  // namespace
