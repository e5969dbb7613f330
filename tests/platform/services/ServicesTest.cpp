// The services layer on its file-backed fake: states, the answers of start and stop, the log.

#include "platform/services/Services.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Runs the svc calls on a temporary directory of small text files named by ZENVOLTA_SERVICES_DIR.
// Before each test a.service is written with state 4, which reads back as running. The tests then
// move it through Stop and Start, or write a state or a stop delay themselves, and check the
// answers against QueryState and the log.
class ServicesTest : public testing::Test {
 protected:
  void SetUp() override { testsupport::WriteFile(dir_ / "a.service.state", "4\n"); }
  // A log that does not exist reads as empty, so a test can expect "" when no call was recorded.
  std::string Log() const {
    return std::filesystem::exists(dir_ / "services.log")
               ? testsupport::ReadFile(dir_ / "services.log")
               : std::string();
  }
  // Stands before env_ because members are built in order of declaration: env_ needs the path, and
  // is destroyed first.
  testsupport::TempDir dir_;
  testsupport::ScopedEnv env_{"ZENVOLTA_SERVICES_DIR", dir_.path().c_str()};
};

TEST_F(ServicesTest, StopThenStartAnswerAsTheServiceManagerDoes) {
  EXPECT_EQ(svc::QueryState("a.service"), svc::kRunning);
  EXPECT_FALSE(svc::Start("a.service"));  // already running
  EXPECT_EQ(svc::Stop("a.service"), svc::kStopPending);
  EXPECT_EQ(svc::QueryState("a.service"), svc::kStopped);
  EXPECT_EQ(svc::Stop("a.service"), svc::kUnknown);  // already stopped
  EXPECT_TRUE(svc::Start("a.service"));
  // Four calls, two lines: the refused Start and the refused Stop leave no trace.
  EXPECT_EQ(Log(), "stop a.service\nstart a.service\n");
}

TEST_F(ServicesTest, UnknownOrMalformedUnitsAnswerZero) {
  for (const char* unit : {"missing.service", "", "-x", "../a.service", "a service"}) {
    EXPECT_EQ(svc::QueryState(unit), svc::kUnknown) << unit;
    EXPECT_FALSE(svc::Start(unit)) << unit;
    EXPECT_EQ(svc::Stop(unit), svc::kUnknown) << unit;
  }
  // Here the unit's file exists, but its content is no accepted state.
  testsupport::WriteFile(dir_ / "b.service.state", "9\n");
  EXPECT_EQ(svc::QueryState("b.service"), svc::kUnknown);
  EXPECT_EQ(Log(), "");
}

TEST_F(ServicesTest, APausedServiceIsStoppedAndStarted) {
  testsupport::WriteFile(dir_ / "a.service.state", "7\n");
  EXPECT_EQ(svc::Stop("a.service"), svc::kStopPending);
  EXPECT_TRUE(svc::Start("a.service"));
  EXPECT_EQ(svc::QueryState("a.service"), svc::kRunning);
}

TEST_F(ServicesTest, ADelayedStopStaysPendingForItsTime) {
  // Long enough that a loaded machine still asks within it.
  testsupport::WriteFile(dir_ / "a.service.stops", "2000\n");
  // Taken before Stop, so the measured span also covers the call itself.
  const auto stopped = std::chrono::steady_clock::now();
  EXPECT_EQ(svc::Stop("a.service"), svc::kStopPending);
  EXPECT_EQ(svc::QueryState("a.service"), svc::kStopPending);
  EXPECT_FALSE(svc::Start("a.service")) << "no start while it stops";
  // The ten-second bound turns a stop that never ends into a failed check below instead of a hang.
  while (svc::QueryState("a.service") == svc::kStopPending &&
         std::chrono::steady_clock::now() - stopped < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The fake's deadline is kept in whole milliseconds.
  EXPECT_GE(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(1990));
  EXPECT_EQ(svc::QueryState("a.service"), svc::kStopped);
  EXPECT_TRUE(svc::Start("a.service"));
  EXPECT_EQ(svc::QueryState("a.service"), svc::kRunning);
}

}  // namespace
