/*
 * Writes lines through WriteErrorLogIn into a scratch folder and compares manager.err byte for
 * byte, then checks that a write which cannot be made comes back as a nonzero result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "manager/errorlog/ErrorLog.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::TempDir;

TEST(ErrorLogTest, LinesTakeTheShortOrTheLongShape) {
  TempDir dir;
  struct Case {
    const char* text;
    std::int32_t number;
    const char* source;
    const char* line;
  } cases[] = {
      {"abc", 0, "", "abc"},
      {"abc", 3022, "Duplicate", "abc: 3022:Duplicate"},
      {"abc", 0, "x", "abc: 0:x"},
      {"abc", 35602, "Key is not unique", "abc: 35602:Key is not unique"},
      {"æøå", -1, "", "\xE6\xF8\xE5: -1:"},  // Windows-1252 on disk
  };
  std::string want;
  // Number 0 with an empty source gives the short shape; either one set gives the long shape, as 0
  // with "x" and -1 with "" do.
  for (const Case& c : cases) {
    EXPECT_EQ(manager::WriteErrorLogIn(dir.path(), c.text, c.number, c.source), 0);
    want += std::string(c.line) + "\r\n";
  }
  EXPECT_EQ(testsupport::ReadFile(dir / "manager.err"), want);
}

TEST(ErrorLogTest, AFileThatCannotBeWrittenReachesTheCaller) {
  TempDir dir;
  testsupport::WriteFile(dir / "elsewhere", "kept");
  // The write must not go through the link: it fails, and the linked file still holds "kept".
  std::filesystem::create_symlink(dir / "elsewhere", dir / "manager.err");
  EXPECT_NE(manager::WriteErrorLogIn(dir.path(), "abc", 0, ""), 0);
  EXPECT_EQ(testsupport::ReadFile(dir / "elsewhere"), "kept");
  EXPECT_NE(manager::WriteErrorLogIn(dir / "missing", "abc", 0, ""), 0);
}

}  // namespace
