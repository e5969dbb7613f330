/*
 * Checks that the filter lists and the two filter switches are written in a form the manager's own
 * loader takes back. The XML is examined from outside with xmllint and then read through
 * LoadSoftwareFilter, so both its shape and its meaning are held fixed. The switches go to a
 * registry kept in a temporary directory.
 */
#include "common/software/FilterConfigWriter.h"

#include <gtest/gtest.h>

#include "common/registry/Registry.h"
#include "common/software/SoftwareFilter.h"
#include "tests/support/TestSupport.h"

namespace software {
namespace {

class swfilter : public testing::Test {
 protected:
  void SetUp() override { reg::CloseRegistry(); }
  void TearDown() override { reg::CloseRegistry(); }
  // The expression stands inside single quotes in a shell command, so it must not contain one
  // itself. Error output is merged into the answer, which makes a missing tool or file show up in
  // the failed comparison.
  std::string XPath(const std::string& expr) {
    std::string out =
        testsupport::RunCommand("xmllint --xpath '" + expr + "' '" +
                                (program_.path() / "FilterConfig.xml").string() + "' 2>&1");
    if (!out.empty() && out.back() == '\n') out.pop_back();  // some versions end the answer
    return out;
  }
  // The order of these members matters: env_ takes its path from registryDir_, so the directory
  // must be constructed first, and it also outlives env_.
  testsupport::TempDir registryDir_;
  testsupport::ScopedEnv env_{"ZENVOLTA_REGISTRY_DIR", registryDir_.path().c_str()};
  testsupport::TempDir program_;
};

TEST_F(swfilter, IncludesFirstTextsAsTyped) {
  const std::vector<FilterEntry> includes = {{"Microsoft", false}, {"<&\"", false}};
  const std::vector<FilterEntry> excludes = {{"  two blanks ", true}, {"Hotfix", true}};
  std::string error;
  ASSERT_TRUE(WriteFilterConfig(program_.path() / "FilterConfig.xml", includes, excludes, &error))
      << error;
  EXPECT_EQ(XPath("name(/*)"), "FilterConfig");
  // The two element names are joined into one string, so this fixes the order as well: Include,
  // then Exclude.
  EXPECT_EQ(XPath("name(/*/*[1])") + XPath("name(/*/*[2])"), "IncludeExclude");
  EXPECT_EQ(XPath("string(/FilterConfig/Include/FilterString[2])"), "<&\"");
  EXPECT_EQ(XPath("string(/FilterConfig/Exclude/FilterString[1])"), "  two blanks ");
  EXPECT_EQ(XPath("count(//FilterString)"), "4");
  EXPECT_EQ(XPath("count(//@*)"), "0");
  const std::string text = testsupport::ReadFile(program_.path() / "FilterConfig.xml");
  EXPECT_EQ(text.rfind("<FilterConfig>", 0), 0u) << "no declaration";

  // The manager's own reader takes them back in the same order.
  SoftwareFilterState state;
  ASSERT_TRUE(LoadSoftwareFilter(state, program_.path()));
  ASSERT_EQ(state.SWFilter.count(), 4);
  // Positions start at 1 and run on across both groups, so with two includes the first exclude is
  // item 3.
  EXPECT_EQ(state.SWFilter.Item(2)->Software, "<&\"");
  EXPECT_FALSE(state.SWFilter.Item(2)->Exclude);
  EXPECT_EQ(state.SWFilter.Item(3)->Software, "  two blanks ");
  EXPECT_TRUE(state.SWFilter.Item(3)->Exclude);

  // A group without entries is left out altogether, and with both empty only the root remains.
  EXPECT_EQ(FilterConfigText({}, {}), "<FilterConfig />\n");
  EXPECT_EQ(FilterConfigText({}, {{"x", true}}),
            "<FilterConfig>\n  <Exclude>\n    <FilterString>x</FilterString>\n  </Exclude>\n"
            "</FilterConfig>\n");
}

// The parent of the target is a plain file, so the write fails with the system's own text, and the
// error has to begin with the full path.
TEST_F(swfilter, AFailedWriteKeepsTheFileAndSaysWhere) {
  const auto folder = program_.path() / "plain";
  testsupport::WriteFile(folder, "kept");
  std::string error;
  EXPECT_FALSE(WriteFilterConfig(folder / "FilterConfig.xml", {}, {}, &error));
  EXPECT_EQ(error, (folder / "FilterConfig.xml").string() + ": Not a directory");
  EXPECT_EQ(testsupport::ReadFile(folder), "kept");
}

TEST_F(swfilter, SwitchesAreNumbersAndTheKeyIsMade) {
  std::string error;
  ASSERT_TRUE(WriteFilterSwitches(true, false, &error)) << error;  // a fresh registry
  registry::RegVariant value;
  reg::HKey key = 0;
  ASSERT_EQ(reg::RegOpenKeyEx(reg::kHkeyCurrentUser, kManagerKey, 0, reg::kKeyRead, &key), 0);
  ASSERT_EQ(registry::QueryRegValue(key, "SoftwareFilter", value), 0);
  // The value must be the number 1 and not the text "1", although the loader accepts both.
  EXPECT_EQ(value, registry::RegVariant(std::int32_t{1}));
  ASSERT_EQ(registry::QueryRegValue(key, "SoftwareFilterIncludeOnly", value), 0);
  EXPECT_EQ(value, registry::RegVariant(std::int32_t{0}));
  reg::RegCloseKey(key);

  SoftwareFilterState state;
  LoadSoftwareFilter(state, program_.path());
  EXPECT_TRUE(state.SWFilterOn);
  EXPECT_FALSE(state.SWFilterIncludeOnly);
  ASSERT_TRUE(WriteFilterSwitches(false, true, &error));
  LoadSoftwareFilter(state, program_.path());
  EXPECT_FALSE(state.SWFilterOn);
  EXPECT_TRUE(state.SWFilterIncludeOnly);
}

}  // namespace
}  // namespace software
