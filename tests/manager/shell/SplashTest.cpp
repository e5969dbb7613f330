#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "manager/forms/frmSplash.h"
#include "tests/support/RegistryEnvironment.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char* kKey = "Software\\Zenvolta\\Manager";

class splash : public testing::Test {
 protected:
  void SetUp() override {
    strings::SetLanguageOverride(strings::Language::kEnglish);
    registry::SetRegValue(reg::kHkeyCurrentUser, kKey, "news", std::string(), 1);
  }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }
  bool Check() {
    return manager::CheckNews(dir_.path(), [this] { ++shown_; });
  }
  testsupport::TempDir dir_;
  int shown_ = 0;
};

TEST_F(splash, VersionLineInBothLanguages) {
  EXPECT_EQ(manager::SplashVersionText(3, 1, 13), "Version 3.113");
  EXPECT_EQ(manager::SplashVersionText(3, 0, 0), "Version 3.00");
  EXPECT_EQ(manager::SplashVersionLine(), "Version 3.00");
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  EXPECT_EQ(manager::SplashVersionText(3, 1, 13), "Versjon 3.113");
}

TEST_F(splash, PlacedCentredAcrossAndASixthAboveTheMiddle) {
  const auto p = manager::SplashPosition(15360, 11520, 6000, 4500);
  EXPECT_EQ(p.left, 15360 / 2 - 6000 / 2);
  EXPECT_EQ(p.top, 11520 / 2 - 3000);
}

TEST_F(splash, TheBuildPutsOurNewsBesideTheManager) {
  EXPECT_TRUE(std::filesystem::is_regular_file(testsupport::BinaryDir() / "dist/manager/news.rtf"));
}

TEST_F(splash, NewsIsShownOncePerCreationDateText) {
  EXPECT_FALSE(Check());  // no document: nothing stored or shown
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyCurrentUser, kKey, "news"), "");

  testsupport::WriteFile(dir_ / "news.rtf", "{\\rtf1 news}");
  EXPECT_TRUE(Check());
  EXPECT_EQ(shown_, 1);
  const std::string stored = registry::GetRegValue(reg::kHkeyCurrentUser, kKey, "news");
  EXPECT_FALSE(stored.empty());

  EXPECT_FALSE(Check());  // the same file at the next start
  EXPECT_EQ(shown_, 1);

  // New contents, same creation date: not shown.
  testsupport::WriteFile(dir_ / "news.rtf", "{\\rtf1 other news}");
  EXPECT_FALSE(Check());

  // Another language writes the long date otherwise: shown once more.
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  EXPECT_TRUE(Check());
  EXPECT_NE(registry::GetRegValue(reg::kHkeyCurrentUser, kKey, "news"), stored);
  EXPECT_FALSE(Check());
  EXPECT_EQ(shown_, 2);
}

}  // namespace
