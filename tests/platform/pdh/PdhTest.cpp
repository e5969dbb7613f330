/*
 * Tests the performance counter calls against folders laid out like the machine's root, and at the
 * end against the running machine. ZENVOLTA_SYSROOT names the folder, and a query looks there at
 * each collection, so a test changes the variable between two collections to let the counters
 * move. Counters belong to their query: they are added first, get values from a collection, and
 * end when the query is closed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/text/Cp1252.h"
#include "platform/pdh/Pdh.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace pdh;
using testsupport::ScopedEnv;

std::string Snap(const char* name) {
  return (testsupport::SourceDir() / "tests/platform/pdh/fixtures" / name).string();
}

// One counter under its English and its Norwegian path; both have to be accepted.
struct Row {
  const char* english;
  const char* norwegian;  // UTF-8 here, sent in Windows-1252
};
// The position of a row is also the index into kSecond, kRate, the first values and the counter
// handles of the collect test, so a new or moved row changes them all.
const Row kRows[10] = {
    {"\\Processor(_Total)\\% Processor Time", "\\Prosessor(_Total)\\% Prosessortid"},
    {"\\Memory\\% Committed Bytes In Use", "\\Minne\\% fordelte byte i bruk"},
    {"\\Physicaldisk(_Total)\\Avg. Disk Queue Length",
     "\\Fysisk disk(_Total)\\Gj.snittlig lengde på diskkø"},
    {"\\Physicaldisk(_Total)\\% Disk Time", "\\Fysisk disk(_Total)\\% Disktid"},
    {"\\System\\Context Switches/Sec", "\\System\\Kontekstvekslinger/sek"},
    {"\\Process(_total)\\Thread Count", "\\Prosess(_total)\\Trådteller"},
    {"\\System\\Processes", "\\System\\Prosesser"},
    {"\\Memory\\Available MBytes", "\\Minne\\Tilgjengelige MB"},
    {"\\Memory\\Pages/sec", "\\Minne\\Sider/sek"},
    {"\\Paging File(_total)\\% Usage", "\\Sidevekslingsfil(_total)\\Prosent i bruk"},
};
// The values the second snapshot gives after the first.
const double kSecond[10] = {30, 75, 1.5, 150, 10000, 400, 3, 1024, 35, 50};
// True where the value comes from the difference of two samples, so that one collection is not
// enough.
const bool kRate[10] = {true, false, true, true, true, false, false, false, true, false};

// Owns one open query for the length of a test. A failed open is reported, but the test goes on
// with q at 0, since a constructor cannot use the ASSERT macros.
struct Query {
  Query() { EXPECT_EQ(PdhOpenQuery(nullptr, 1, &q), 0u); }
  ~Query() { PdhCloseQuery(q); }
  // h starts at 0 and is copied out whatever the status, so a failed add gives the caller 0 in
  // place of its old handle.
  PDH_STATUS Add(const std::string& path, HCOUNTER* c = nullptr) {
    HCOUNTER h = 0;
    const PDH_STATUS st = PdhVbAddCounter(q, path, &h);
    if (c) *c = h;
    return st;
  }
  HQUERY q = 0;
};

TEST(add, PathsOfThisMachineOnlyAndTheirStatuses) {
  ScopedEnv root("ZENVOLTA_SYSROOT", Snap("a").c_str());
  Query q;
  // The machine part may be missing, localhost or the snapshot's own name, in upper or lower case.
  // An instance is refused where the object has none (Memory), and its absence is refused where
  // one is needed (Processor).
  struct Case {
    std::string path;
    PDH_STATUS status;
  } cases[] = {
      {"\\\\PC01\\Processor(_Total)\\% Processor Time", 0},
      {"\\\\pc01\\PROCESSOR(_total)\\% processor time", 0},
      {"\\\\localhost\\Memory\\Available MBytes", 0},
      {"\\\\LocalHost\\Memory\\Available MBytes", 0},
      {"\\Memory\\Available MBytes", 0},
      {"\\\\OTHER\\Memory\\Available MBytes", kPdhCstatusNoMachine},
      {"\\\\XX\\Processor(_Total)\\% Processor Time", kPdhCstatusNoMachine},
      {"\\\\PC01\\Memory(_Total)\\Available MBytes", kPdhCstatusNoInstance},
      {"\\\\PC01\\Processor\\% Processor Time", kPdhCstatusNoInstance},
      {"\\\\PC01\\Processor(3)\\% Processor Time", kPdhCstatusNoInstance},
      {"\\\\PC01\\Memory\\Free Bytes", kPdhCstatusNoCounter},
      {"\\\\PC01\\Network Interface(eth0)\\Bytes/sec", kPdhCstatusNoObject},
      {"\\\\PC01\\Memory", kPdhCstatusBadCountername},
      {"\\\\PC01", kPdhCstatusBadCountername},
      {"Memory\\Available MBytes", kPdhCstatusBadCountername},
      {"\\\\PC01\\Processor(_Total\\% Processor Time", kPdhCstatusBadCountername},
      // Paths arrive in the code page: UTF-8 letters are other names.
      {"\\\\PC01\\Prosess(_total)\\Trådteller", kPdhCstatusNoCounter},
  };
  for (const auto& c : cases) {
    HCOUNTER h = 99;
    EXPECT_EQ(q.Add(c.path, &h), c.status) << c.path;
    if (c.status != 0) {
      EXPECT_EQ(h, 0u);
    }
  }
  // The Norwegian names are converted first because the call takes Windows-1252 bytes, while this
  // source holds UTF-8.
  for (const Row& r : kRows) {
    EXPECT_EQ(q.Add("\\\\PC01" + std::string(r.english)), 0u) << r.english;
    EXPECT_EQ(q.Add("\\\\PC01" + text::Utf8ToCp1252(r.norwegian)), 0u) << r.norwegian;
  }
  // Byte-exact: å and ø are single bytes.
  EXPECT_EQ(text::Utf8ToCp1252("diskkø"), std::string("diskk\xF8"));
  // The literal is split because a hex escape takes in all hex digits that follow: without the
  // break, the d of "dteller" would become part of \xE5.
  EXPECT_EQ(q.Add("\\\\PC01\\Prosess(_total)\\Tr\xE5"
                  "dteller"),
            0u);
  // C5 is the capital of E5, so ignoring case has to reach letters beyond ASCII.
  EXPECT_EQ(q.Add("\\\\PC01\\PROSESS(_TOTAL)\\TR\xC5"
                  "DTELLER"),
            0u);
  // The missing output pointer is found before the unknown handle: the same handle gives another
  // status once there is a place for the counter.
  EXPECT_EQ(PdhVbAddCounter(12345, "\\Memory\\Available MBytes", nullptr), kPdhInvalidArgument);
  HCOUNTER h = 0;
  EXPECT_EQ(PdhVbAddCounter(12345, "\\Memory\\Available MBytes", &h), kPdhInvalidHandle);
}

TEST(add, NoSwapIsNoInstance) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir / "proc/sys/kernel");
  // Only the heading line, so no swap area is in use. The host name below is needed too, or the
  // path would fail on its machine name first.
  testsupport::WriteFile(dir / "proc/swaps", "Filename\tType\tSize\tUsed\tPriority\n");
  testsupport::WriteFile(dir / "proc/sys/kernel/hostname", "PC01\n");
  ScopedEnv root("ZENVOLTA_SYSROOT", dir.path().c_str());
  Query q;
  EXPECT_EQ(q.Add("\\\\PC01\\Paging File(_total)\\% Usage"), kPdhCstatusNoInstance);
}

// One query goes through four collections: snapshot a, snapshot b, b again and an empty folder.
// The handles in c stay the same throughout.
TEST(collect, RatesFromTheSecondSampleOthersAtOnceThenDataGone) {
  HCOUNTER c[10] = {};
  Query q;
  {
    ScopedEnv root("ZENVOLTA_SYSROOT", Snap("a").c_str());
    for (int i = 0; i < 10; ++i)
      ASSERT_EQ(q.Add(std::string("\\\\PC01") + kRows[i].english, &c[i]), 0u);
    PDH_STATUS st = 7;
    PdhVbGetDoubleCounterValue(c[7], &st);
    EXPECT_EQ(st, kPdhCstatusInvalidData);  // nothing collected yet
    ASSERT_EQ(PdhCollectQueryData(q.q), 0u);
    // The zeros at the rate positions are only fillers; the loop compares values where kRate is
    // false.
    const double first[10] = {0, 50, 0, 0, 0, 345, 2, 2048, 0, 25};
    for (int i = 0; i < 10; ++i) {
      const double v = PdhVbGetDoubleCounterValue(c[i], &st);
      EXPECT_EQ(st, kRate[i] ? kPdhCstatusInvalidData : kPdhCstatusValidData) << i;
      EXPECT_EQ(PdhVbIsGoodStatus(st), !kRate[i]) << i;
      if (!kRate[i]) {
        EXPECT_DOUBLE_EQ(v, first[i]) << i;
      }
    }
  }
  {
    ScopedEnv root("ZENVOLTA_SYSROOT", Snap("b").c_str());
    ASSERT_EQ(PdhCollectQueryData(q.q), 0u);
    for (int i = 0; i < 10; ++i) {
      PDH_STATUS st = 7;
      const double v = PdhVbGetDoubleCounterValue(c[i], &st);
      EXPECT_EQ(st, kPdhCstatusValidData) << i;
      EXPECT_DOUBLE_EQ(v, kSecond[i]) << i;
    }
    // The same snapshot again: no time passed, so the rates have no value.
    ASSERT_EQ(PdhCollectQueryData(q.q), 0u);
    // Starts as a good status, so the check below also shows that the call wrote to it.
    PDH_STATUS st = 0;
    PdhVbGetDoubleCounterValue(c[0], &st);
    EXPECT_EQ(st, kPdhCstatusInvalidData);
    PdhVbGetDoubleCounterValue(c[1], &st);
    EXPECT_EQ(st, kPdhCstatusValidData);
  }
  {
    testsupport::TempDir empty;
    ScopedEnv root("ZENVOLTA_SYSROOT", empty.path().c_str());
    // The collection itself succeeds with nothing to read; the loss shows in the status of the
    // single counters, plain values included.
    ASSERT_EQ(PdhCollectQueryData(q.q), 0u);
    for (int i = 0; i < 10; ++i) {
      PDH_STATUS st = 0;
      PdhVbGetDoubleCounterValue(c[i], &st);
      EXPECT_FALSE(PdhVbIsGoodStatus(st)) << i;
    }
  }
}

TEST(query, OpenCloseAndHandles) {
  HQUERY q = 0;
  // A log file as the source is refused and leaves the handle at 0; nullptr and "" both open the
  // live source.
  EXPECT_EQ(PdhOpenQuery("perf.blg", 1, &q), kPdhInvalidArgument);
  EXPECT_EQ(q, 0u);
  // The set failure is used up by one open, so the next one succeeds.
  pdh::testing::FailNextOpen(kPdhMemoryAllocationFailure);
  EXPECT_EQ(PdhOpenQuery(nullptr, 1, &q), kPdhMemoryAllocationFailure);
  ASSERT_EQ(PdhOpenQuery("", 1, &q), 0u);
  // A query without counters has nothing to collect.
  EXPECT_EQ(PdhCollectQueryData(q), kPdhNoData);
  HCOUNTER c = 0;
  ASSERT_EQ(PdhVbAddCounter(q, "\\\\localhost\\System\\Processes", &c), 0u);
  EXPECT_EQ(PdhCloseQuery(q), 0u);
  EXPECT_EQ(PdhCloseQuery(q), kPdhInvalidHandle);
  EXPECT_EQ(PdhCollectQueryData(q), kPdhInvalidHandle);
  // Closing the query ended its counters too, so this handle is no longer known.
  PDH_STATUS st = 0;
  PdhVbGetDoubleCounterValue(c, &st);
  EXPECT_EQ(st, kPdhInvalidHandle);
  for (PDH_STATUS s : {0x0u, 0x1u, 0x400007D0u}) EXPECT_TRUE(PdhVbIsGoodStatus(s));
  for (PDH_STATUS s : {kPdhCstatusNoMachine, kPdhCstatusInvalidData, kPdhCstatusNoCounter})
    EXPECT_FALSE(PdhVbIsGoodStatus(s));
}

TEST(live, ThisMachineGivesValuesFromTheSecondSample) {
  // With no folder set, the values come from the running machine, so the checks below can only
  // give bounds.
  ScopedEnv root("ZENVOLTA_SYSROOT", nullptr);
  Query q;
  HCOUNTER cpu = 0, procs = 0, threads = 0, avail = 0, ctxt = 0;
  ASSERT_EQ(q.Add("\\\\localhost\\Processor(_Total)\\% Processor Time", &cpu), 0u);
  ASSERT_EQ(q.Add("\\\\localhost\\System\\Processes", &procs), 0u);
  ASSERT_EQ(q.Add("\\\\localhost\\Process(_Total)\\Thread Count", &threads), 0u);
  ASSERT_EQ(q.Add("\\\\localhost\\Memory\\Available MBytes", &avail), 0u);
  ASSERT_EQ(q.Add("\\\\localhost\\System\\Context Switches/sec", &ctxt), 0u);
  ASSERT_EQ(PdhCollectQueryData(q.q), 0u);
  PDH_STATUS st = 0;
  PdhVbGetDoubleCounterValue(cpu, &st);
  EXPECT_EQ(st, kPdhCstatusInvalidData);
  EXPECT_GT(PdhVbGetDoubleCounterValue(procs, &st), 0);
  EXPECT_EQ(st, 0u);
  // Rates are a difference over time, so some time has to pass between the two samples.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  ASSERT_EQ(PdhCollectQueryData(q.q), 0u);
  const double busy = PdhVbGetDoubleCounterValue(cpu, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_GE(busy, 0);
  EXPECT_LE(busy, 100);
  EXPECT_GE(PdhVbGetDoubleCounterValue(ctxt, &st), 0);
  EXPECT_EQ(st, 0u);
  // A process has at least one thread, and both numbers come from the same collection, so the
  // total of threads cannot be the smaller one.
  EXPECT_GE(PdhVbGetDoubleCounterValue(threads, &st), PdhVbGetDoubleCounterValue(procs, nullptr));
  EXPECT_GT(PdhVbGetDoubleCounterValue(avail, &st), 0);
}

}  // namespace
