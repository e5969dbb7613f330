#pragma once
// What the WMI browser tests share: a fixture provider file for this machine (and the hosts it
// names), a fresh module state, English texts, a fixed clock and a private registry.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/strings/StringTables.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"
#include "wmibrowser/WMIHealth.h"
#include "wmibrowser/m_WMI.h"

namespace wmitest {

inline std::filesystem::path Fixture(const char* name) {
  return testsupport::SourceDir() / "tests/wmibrowser/fixtures" / name;
}

// The registry provider and the computer PC17: the start of a fixture for this machine.
constexpr const char* kThisPC = R"(@namespace root\default
@class root\default StdRegProv
[root\cimv2:Win32_ComputerSystem]
Name = PC17
Caption = PC17
)";

class WmiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wmibrowser::Module() = wmibrowser::WmiModule();
    strings::SetLanguageOverride(strings::Language::kEnglish);
    wmibrowser::SetHealthClock(
        [] { return text::DateSerial(2008, 12, 31) + text::TimeSerial(14, 22, 10); });
    registry =
        std::make_unique<testsupport::ScopedEnv>("ZENVOLTA_REGISTRY_DIR", dir.path().c_str());
    reg::CloseRegistry();
  }
  void TearDown() override {
    wmibrowser::Module() = wmibrowser::WmiModule();
    wmibrowser::SetHealthClock(nullptr);
    strings::SetLanguageOverride(std::nullopt);
    reg::CloseRegistry();
  }
  // Answers for this machine from the file (or from text written to a fresh file).
  void UseFixtureFile(const std::filesystem::path& file) {
    fixture.reset();  // the old override puts its value back first
    fixture = std::make_unique<testsupport::ScopedEnv>("ZENVOLTA_WMI_FIXTURE", file.c_str());
  }
  void UseFixtureText(const std::string& text) {
    const auto file = dir / ("wmi" + std::to_string(++files) + ".txt");
    testsupport::WriteFile(file, text);
    UseFixtureFile(file);
  }
  void SetRegValue(const std::string& key, const std::string& name, std::uint32_t type,
                   const std::string& data) {
    reg::HKey h = 0;
    std::uint32_t disposition = 0;
    ASSERT_EQ(
        reg::RegCreateKeyEx(reg::kHkeyLocalMachine, key, 0, reg::kKeyAllAccess, &h, &disposition),
        0);
    ASSERT_EQ(reg::RegSetValueEx(h, name, type, reinterpret_cast<const std::uint8_t*>(data.data()),
                                 static_cast<std::uint32_t>(data.size())),
              0);
    reg::RegCloseKey(h);
  }

  testsupport::TempDir dir;
  std::unique_ptr<testsupport::ScopedEnv> registry;
  std::unique_ptr<testsupport::ScopedEnv> fixture;
  int files = 0;
};

}  // namespace wmitest
