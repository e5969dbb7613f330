/*
 * Checks that an event source is registered in the registry and that event log entries are written
 * as given. The registration tests keep the registry and the Common Files folder in a temporary
 * directory and compare what InstallEventSource stores with what was on disk and in the key
 * before. The writing test sends entries to a file named by an environment variable and reads them
 * back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/eventlog/EventLog.h"
#include "common/registry/Registry.h"
#include "platform/eventlog/EventLog.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// The last part is the source name, so the tests must pass the same name to InstallEventSource.
constexpr const char* kSourceKey =
    "SYSTEM\\CurrentControlSet\\Services\\Eventlog\\Application\\LTXIntakvo";

// A machine whose Common Files folder is named in the registry (root ignores the environment).
class InstallEventSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture's members are built before SetUp, so the registry directory is already set when
    // the registry is next opened.
    reg::CloseRegistry();
    common_ = dir_ / "common";
    stdfs::create_directories(common_ / "Zenvolta");
    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion";
    EXPECT_EQ(registry::CreateRegKey(key, reg::kHkeyLocalMachine), 0);
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, key, "CommonFilesDir", common_.string(),
                                    reg::kRegSz),
              0);
  }
  // Runs before the members are destroyed, so the registry is closed while its directory still
  // exists.
  void TearDown() override { reg::CloseRegistry(); }
  std::string Stored(const char* name) {
    // The tests rely on a value that was never stored reading as an empty text.
    return registry::StripNul(registry::GetRegValueRaw(reg::kHkeyLocalMachine, kSourceKey, name));
  }

  // Must be declared before regDir_, whose initializer uses it. Destruction runs in reverse, so
  // the variable is restored before the directory goes.
  TempDir dir_;
  ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", (dir_ / "reg").c_str()};
  ScopedEnv common_env_{"CommonProgramFiles", nullptr};
  stdfs::path common_;
};

TEST_F(InstallEventSourceTest, RegistersTheLibraryOnlyWhenItExists) {
  eventlog::InstallEventSource("LTXIntakvo");
  EXPECT_EQ(Stored("EventMessageFile"), "");

  // One byte of content is enough, since registration depends on the file being there and not on
  // what it holds.
  testsupport::WriteFile(common_ / "Zenvolta" / "zvEventMsg.DLL", "x");
  eventlog::InstallEventSource("LTXIntakvo");
  EXPECT_EQ(Stored("EventMessageFile"), (common_ / "Zenvolta" / "zvEventMsg.DLL").string());
  EXPECT_EQ(Stored("TypesSupported"), "7");
}

TEST_F(InstallEventSourceTest, RewritesOnlyWhenTheStoredPathDiffersBeyondCase) {
  testsupport::WriteFile(common_ / "Zenvolta" / "zvEventMsg.DLL", "x");
  const std::string wanted = (common_ / "Zenvolta" / "zvEventMsg.DLL").string();
  EXPECT_EQ(registry::CreateRegKey(kSourceKey, reg::kHkeyLocalMachine), 0);

  // Same path in other letters: left alone, TypesSupported not written.
  std::string upper = wanted;
  // The cast matters because toupper is undefined for negative char values, which bytes above 127
  // in a path can be.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, kSourceKey, "EventMessageFile", upper,
                                  reg::kRegExpandSz),
            0);
  eventlog::InstallEventSource("LTXIntakvo");
  EXPECT_EQ(Stored("EventMessageFile"), upper);
  // A rewrite would have stored "7" here as it does below, so the empty text shows that the whole
  // registration was passed over.
  EXPECT_EQ(Stored("TypesSupported"), "");

  EXPECT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, kSourceKey, "EventMessageFile",
                                  "/old/x.dll", reg::kRegExpandSz),
            0);
  eventlog::InstallEventSource("LTXIntakvo");
  EXPECT_EQ(Stored("EventMessageFile"), wanted);
  EXPECT_EQ(Stored("TypesSupported"), "7");
}

TEST(WriteEventLogTest, ReportsOneEntryWithTheMessageAsItsText) {
  TempDir dir;
  const std::string sink = (dir / "events.txt").string();
  ScopedEnv env("ZENVOLTA_EVENTLOG_FILE", sink.c_str());
  // The arguments after the message are the entry's type, its event id and its source, as the
  // checks below read them back.
  eventlog::WriteEventLog("Imported 3 record(s).", 0, 1006, "LTXIntakvo");
  eventlog::WriteEventLog("No access", 1, 1006, "LTXIntakvo");
  const auto events = evlog::ReadSinkFile(sink);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].source, "LTXIntakvo");
  EXPECT_EQ(events[0].eventId, 1006u);
  EXPECT_EQ(events[0].type, 0);
  EXPECT_EQ(events[0].category, 0);
  EXPECT_EQ(events[0].text, "Imported 3 record(s).");
  EXPECT_EQ(events[1].type, 1);
}

}  // namespace
