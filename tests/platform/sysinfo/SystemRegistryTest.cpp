/*
 * Reads the computer name, processors and print queues back through the registry, as a program
 * would. SetUp mounts the views while the root points at the workstation fixture, and the tests
 * then open keys by path with Read and SubKeys. Besides the values, they check the stored form
 * (type, length and closing NUL), that writes are refused, and what remains when the files are
 * gone.
 */
#include "platform/sysinfo/SystemRegistry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/sysinfo/MachineKeys.h"
#include "tests/support/TestSupport.h"

namespace {

using sysinfotest::Read;
using sysinfotest::SubKeys;
using testsupport::ScopedEnv;
using testsupport::TempDir;

class SystemRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::CloseRegistry();
    ASSERT_EQ(sysinfo::MountSystemRegistry(), 0);
  }
  void TearDown() override {
    // The mounts outlast the fixture object, so they are taken down while the private registry
    // directory still exists.
    EXPECT_EQ(reg::MountProvider(sysinfo::kComputerNameKey, nullptr), 0);
    EXPECT_EQ(reg::MountProvider(sysinfo::kCentralProcessorKey, nullptr), 0);
    EXPECT_EQ(reg::MountProvider(sysinfo::kPrintersKey, nullptr), 0);
    reg::CloseRegistry();
  }

  // Declared before registryEnv, which needs its path; destruction runs the other way, so the
  // variable is restored first.
  TempDir registryDir;
  ScopedEnv registryEnv{"ZENVOLTA_REGISTRY_DIR", registryDir.path().c_str()};
  ScopedEnv rootEnv{
      "ZENVOLTA_SYSROOT",
      (testsupport::SourceDir() / "tests/platform/sysinfo/fixtures/debian-workstation").c_str()};
};

TEST_F(SystemRegistry, ComputerNameIsTheHostNameAsAStoredText) {
  std::string data;
  std::uint32_t type = 0;
  ASSERT_TRUE(Read("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName", "ComputerName",
                   &data, &type));
  EXPECT_EQ(type, reg::kRegSz);
  // Six characters and the closing NUL. The length is given because the literal would otherwise be
  // cut at the NUL.
  EXPECT_EQ(data, std::string("ws-042\0", 7));
  // Names are found without regard to case, as on the platform.
  ASSERT_TRUE(Read("system\\currentcontrolset\\control\\computername\\activecomputername",
                   "computername", &data, &type));
  // This read used the ActiveComputerName key, so both keys answer with the same host name.
  EXPECT_EQ(data, std::string("ws-042\0", 7));
}

TEST_F(SystemRegistry, OneProcessorKeyPerLogicalProcessor) {
  EXPECT_EQ(SubKeys("HARDWARE\\DESCRIPTION\\System\\CentralProcessor"),
            (std::vector<std::string>{"0", "1"}));
  std::string data;
  std::uint32_t type = 0;
  ASSERT_TRUE(Read("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHz", &data, &type));
  EXPECT_EQ(type, reg::kRegDword);
  // Fatal on purpose: the memcpy below takes four bytes and must not run on shorter data.
  ASSERT_EQ(data.size(), 4u);
  std::uint32_t mhz = 0;
  std::memcpy(&mhz, data.data(), 4);
  EXPECT_EQ(mhz, 3000u);
  ASSERT_TRUE(Read("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\1", "ProcessorNameString",
                   &data, &type));
  EXPECT_EQ(data, std::string("Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz\0", 40));
  // Keys are numbered from 0, so two processors give 0 and 1, and 2 is the first that cannot be
  // opened.
  EXPECT_FALSE(Read("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\2", "~MHz", &data, &type));
}

TEST_F(SystemRegistry, PrintQueuesWithTheirDrivers) {
  const auto names = SubKeys(sysinfo::kPrintersKey);
  ASSERT_EQ(names.size(), 3u);
  std::string data;
  std::uint32_t type = 0;
  // The queue's name is used in the key path as it stands, punctuation included.
  ASSERT_TRUE(Read(std::string(sysinfo::kPrintersKey).append("\\Label;Writer)"), "Printer Driver",
                   &data, &type));
  EXPECT_EQ(data, std::string("Zebra ZPL Label Printer\0", 24));
  // A queue without a make and model has no driver value.
  EXPECT_FALSE(Read(std::string(sysinfo::kPrintersKey).append("\\Raw_Queue"), "Printer Driver",
                    &data, &type));
}

TEST_F(SystemRegistry, ViewsCannotBeWritten) {
  reg::HKey h = 0;
  std::uint32_t disposition = 0;
  // Creating the key may succeed or be refused; both are accepted. What counts is that a value
  // cannot be set through the handle and that none is found afterwards.
  long st = reg::RegCreateKeyEx(reg::kHkeyLocalMachine, sysinfo::kPrintersKey, 0,
                                reg::kKeyAllAccess, &h, &disposition);
  if (st == 0) {
    const std::uint8_t byte = 1;
    EXPECT_NE(reg::RegSetValueEx(h, "x", reg::kRegBinary, &byte, 1), 0);
    reg::RegCloseKey(h);
  }
  std::string data;
  std::uint32_t type = 0;
  EXPECT_FALSE(Read(sysinfo::kPrintersKey, "x", &data, &type));
}

TEST_F(SystemRegistry, UnreadableQueuesGiveNoSubkeys) {
  TempDir empty;
  // Replaces the fixture's root for this test only. The views were mounted with the workstation
  // tree, so its data showing up here would mean they had kept it from mounting.
  ScopedEnv root("ZENVOLTA_SYSROOT", empty.path().c_str());
  // SubKeys is also empty when the key cannot be opened, so this holds whether or not the key
  // itself still exists.
  EXPECT_TRUE(SubKeys(sysinfo::kPrintersKey).empty());
  std::string data;
  std::uint32_t type = 0;
  EXPECT_FALSE(Read("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                    "ComputerName", &data, &type));
}

}  // namespace
