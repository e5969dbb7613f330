#pragma once
// What the collector tests share: a fresh agent state whose program folder, temporary folder
// and registry lie in the test's own folders, the system views mounted over a fixture tree,
// and small helpers to put values into the machine root.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "agent/log/AgentLog.h"
#include "agent/state/AgentState.h"
#include "common/strings/StringTables.h"
#include "platform/registry/Registry.h"
#include "platform/sysinfo/DeviceRegistry.h"
#include "platform/sysinfo/SystemRegistry.h"
#include "tests/support/TestSupport.h"

namespace collectortest {

inline std::filesystem::path SysinfoFixture(const char* name) {
  return testsupport::SourceDir() / "tests/platform/sysinfo/fixtures" / name;
}

// Writes a file, making its folders.
inline void Put(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  testsupport::WriteFile(file, bytes);
}

class CollectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::CloseRegistry();
    state.ProgramFolder = program.path();
    strings::SetLanguageOverride(strings::Language::kEnglish);
  }
  void TearDown() override {
    agent::DebugOption.clear();
    strings::SetLanguageOverride(std::nullopt);
    EXPECT_EQ(reg::MountProvider(sysinfo::kComputerNameKey, nullptr), 0);
    EXPECT_EQ(reg::MountProvider(sysinfo::kCentralProcessorKey, nullptr), 0);
    EXPECT_EQ(reg::MountProvider(sysinfo::kPrintersKey, nullptr), 0);
    sysinfo::UnmountDeviceRegistry();
    reg::CloseRegistry();
  }
  void MountSystem() { ASSERT_EQ(sysinfo::MountSystemRegistry(), 0); }

  // Creates the key of the machine root and sets one value in it.
  void SetValue(const std::string& key, const std::string& name, std::uint32_t type,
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
  void SetText(const std::string& key, const std::string& name, const std::string& text) {
    SetValue(key, name, reg::kRegSz, text + std::string(1, '\0'));
  }
  void SetDword(const std::string& key, const std::string& name, std::uint32_t v) {
    std::string data(4, '\0');
    std::memcpy(data.data(), &v, 4);
    SetValue(key, name, reg::kRegDword, data);
  }

  std::string Slot(int i) const {
    std::string out;
    state.Info[static_cast<std::size_t>(i)].ToText(&out);
    return out;
  }
  std::string Log() const { return testsupport::ReadFile(temp / "lumitax.err"); }

  testsupport::TempDir program, temp, registryDir;
  testsupport::ScopedEnv tempEnv{"TEMP", temp.path().c_str()};
  testsupport::ScopedEnv registryEnv{"ZENVOLTA_REGISTRY_DIR", registryDir.path().c_str()};
  testsupport::ScopedEnv rootEnv{"ZENVOLTA_SYSROOT", SysinfoFixture("debian-workstation").c_str()};
  // No agent on this PC: the SNMP step's probes end soon.
  testsupport::ScopedEnv snmpWaitEnv{"ZENVOLTA_SNMP_WAIT_MS", "200"};
  agent::AgentState state;
};

}  // namespace collectortest
