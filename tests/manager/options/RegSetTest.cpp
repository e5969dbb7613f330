// The administrator's registry tool beside the manager.

#include <gtest/gtest.h>

#include <string>

#include "common/registry/Registry.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

// Runs the registry tool through the shell and checks its exit status, its messages and the values
// it leaves behind. RegSet closes this process's registry before each run, and the test closes it
// again before reading, so that its reads see what the other process wrote.
int RegSet(const std::string& args, std::string* err = nullptr) {
  reg::CloseRegistry();
  int status = -1;
  const std::string out = testsupport::RunCommand(
      std::string(LT_REGSET).append(" ").append(args).append(" 2>&1"), &status);
  if (err) *err = out;
  return status;
}

TEST(RegSet, WritesTextsAndNumbersAndRefusesWrongArguments) {
  TempDir dir;
  ScopedEnv env("ZENVOLTA_REGISTRY_DIR", dir.path().c_str());
  // The single quotes keep the shell from consuming the backslashes.
  const std::string key = "'Software\\Zenvolta\\Manager\\ImportServer'";
  EXPECT_EQ(RegSet("machine " + key + " DBFile '/srv/lumitax/Lumitax.mdb'"), 0);
  EXPECT_EQ(RegSet("machine " + key + " LogLevel -d 2"), 0);
  EXPECT_EQ(RegSet("user 'Software\\Zenvolta\\manager' CheckImport 1"), 0);
  reg::CloseRegistry();
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyLocalMachine, registry::kImportServerKey, "DBFile"),
            "/srv/lumitax/Lumitax.mdb");
  // A number written with -d is read back as text.
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyLocalMachine, registry::kImportServerKey, "LogLevel"),
            "2");
  EXPECT_EQ(
      registry::GetRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\manager", "CheckImport"),
      "1");
  // Wrong arguments exit 2 and write nothing.
  for (const char* bad : {"machine 'K' LogLevel -d two", "machine 'K' LogLevel -d ''",
                          "machine 'K' LogLevel -d 2x", "machine 'K' LogLevel -d 99999999999",
                          "machine 'K' LogLevel -x 2", "both 'K' v 1", "machine 'K' v", ""}) {
    std::string err;
    // Partly numeric input such as 2x is refused whole, as is 99999999999, which exceeds the
    // 32-bit maximum of 4294967295.
    EXPECT_EQ(RegSet(bad, &err), 2) << bad;
    EXPECT_FALSE(err.empty()) << bad;
  }
  reg::CloseRegistry();
  // A missing value reads as an empty text, so a LogLevel stored by a refused command would show
  // up here.
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyLocalMachine, "K", "LogLevel"), "");
}

}  // namespace
