// The suite's service procedures: names to units, and the numbers the callers test.

#include "common/services/m_NTService.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(NTService, TheSuitesNamesReachTheirUnits) {
  testsupport::TempDir dir;
  testsupport::ScopedEnv env("ZENVOLTA_SERVICES_DIR", dir.path().c_str());
  testsupport::WriteFile(dir / "zenvolta-server.service.state", "1\n");
  testsupport::WriteFile(dir / "zenvolta-importserver.service.state", "4\n");
  EXPECT_EQ(services::GetServiceState(services::kServerService), 1);
  EXPECT_EQ(services::GetServiceState(services::kImportService), 4);
  EXPECT_EQ(services::GetServiceState(services::kWebAgentService), 0);  // not installed
  EXPECT_EQ(services::StartNTService(services::kServerService), 4);
  EXPECT_EQ(services::StartNTService(services::kServerService), 0);  // already running
  EXPECT_EQ(services::StopNTService(services::kImportService), 3);
  EXPECT_EQ(services::StopNTService(services::kImportService), 0);
  // Names are matched exactly; the unit's own name is no service name.
  for (const char* name : {"zenvolta-server.service", "zenvolta lumitax server", "Spooler"}) {
    EXPECT_EQ(services::GetServiceState(name), 0) << name;
    EXPECT_EQ(services::StartNTService(name), 0) << name;
    EXPECT_EQ(services::StopNTService(name), 0) << name;
  }
  EXPECT_EQ(services::UnitOf(services::kWebAgentService), "zenvolta-webagent.service");
}

// An accepted start gives 4 at once, whatever state the service reaches a moment later; the
// state is not read afterwards.
TEST(NTService, AnAcceptedStartGivesFourAtOnce) {
  testsupport::TempDir dir;
  testsupport::ScopedEnv env("ZENVOLTA_SERVICES_DIR", dir.path().c_str());
  const struct {
    const char* starts;  // the state an accepted start leads to
    int result;
  } kCases[] = {{"2\n", 4}, {"1\n", 4}, {"4\n", 4}};
  for (const auto& c : kCases) {
    testsupport::WriteFile(dir / "zenvolta-server.service.state", "1\n");
    testsupport::WriteFile(dir / "zenvolta-server.service.starts", c.starts);
    EXPECT_EQ(services::StartNTService(services::kServerService), c.result) << c.starts;
  }
  EXPECT_EQ(testsupport::ReadFile(dir / "services.log"),
            "start zenvolta-server.service\nstart zenvolta-server.service\n"
            "start zenvolta-server.service\n");
}

}  // namespace
