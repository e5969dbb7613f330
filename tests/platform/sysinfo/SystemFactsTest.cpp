/*
 * Checks the facts read from files below the system root: host name, OS name, kernel version,
 * processors, default route, printers and video adapter. A test points ZENVOLTA_SYSROOT at a
 * stored fixture or at a tree it writes with Put, then calls the sysinfo functions, which look the
 * root up again as it changes from test to test. The last test removes the redirect and compares
 * with the machine itself.
 */
#include "platform/sysinfo/SystemFacts.h"

#include <gtest/gtest.h>

#include "platform/sysinfo/HardwareFacts.h"
#include "platform/sysinfo/SysRoot.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

// Writes a file of a tree, making its folders.
void Put(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  testsupport::WriteFile(file, bytes);
}

std::string Fixture(const char* name) {
  return (testsupport::SourceDir() / "tests/platform/sysinfo/fixtures" / name).string();
}

TEST(SystemFacts, DebianWorkstationTree) {
  ScopedEnv root("ZENVOLTA_SYSROOT", Fixture("debian-workstation").c_str());
  EXPECT_FALSE(sysinfo::AtRealRoot());
  EXPECT_EQ(sysinfo::HostName(), "ws-042");
  EXPECT_EQ(sysinfo::OsPrettyName(), "Debian GNU/Linux 12 (bookworm)");
  sysinfo::VersionInfo v;
  ASSERT_TRUE(sysinfo::GetVersionEx(&v));
  // The numbers come from the front of the kernel release: "6.1.0-18-amd64" gives 6, 1 and 0. What
  // follows the dash shows only in csdVersion, which keeps the whole release.
  EXPECT_EQ(v.major, 6u);
  EXPECT_EQ(v.minor, 1u);
  EXPECT_EQ(v.build, 0u);
  EXPECT_EQ(v.platformId, sysinfo::kVerPlatformLinux);
  EXPECT_EQ(v.csdVersion, "6.1.0-18-amd64");

  const auto cpus = sysinfo::Processors();
  ASSERT_EQ(cpus.size(), 2u);
  EXPECT_EQ(cpus[0].name, "Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz");
  EXPECT_EQ(cpus[0].mhz, 3000u);
  // Speeds belong to the single processor, so two of the same machine may differ.
  EXPECT_EQ(cpus[1].mhz, 800u);

  EXPECT_EQ(sysinfo::DefaultRouteInterface(), "enp3s0");

  std::vector<sysinfo::PrinterInfo> printers;
  ASSERT_TRUE(sysinfo::Printers(&printers));
  ASSERT_EQ(printers.size(), 3u);
  EXPECT_EQ(printers[0].name, "Office_Laser");
  EXPECT_EQ(printers[0].driver, "HP LaserJet 4250 Postscript (recommended)");
  // Semicolons and parentheses are part of a queue's name and must come through uncut.
  EXPECT_EQ(printers[1].name, "Label;Writer)");
  EXPECT_EQ(printers[1].driver, "Zebra ZPL Label Printer");
  EXPECT_EQ(printers[2].name, "Raw_Queue");
  // A queue without a driver is still listed, with an empty driver text.
  EXPECT_EQ(printers[2].driver, "");
}

// A board whose processors are named once before the entries and whose speed comes from
// cpufreq; os-release only in usr/lib with a NAME; no host name file, and no uname to fall
// back on below a fixture root; the default routes that are down or costlier lose.
TEST(SystemFacts, ArmBoardTree) {
  ScopedEnv root("ZENVOLTA_SYSROOT", Fixture("arm-board").c_str());
  EXPECT_EQ(sysinfo::HostName(), "");
  EXPECT_EQ(sysinfo::OsPrettyName(), "Raspbian GNU/Linux");
  sysinfo::VersionInfo v;
  ASSERT_TRUE(sysinfo::GetVersionEx(&v));
  EXPECT_EQ(v.major, 5u);
  EXPECT_EQ(v.minor, 15u);
  EXPECT_EQ(v.build, 92u);
  const auto cpus = sysinfo::Processors();
  ASSERT_EQ(cpus.size(), 2u);
  EXPECT_EQ(cpus[1].name, "ARMv7 Processor rev 4 (v7l)");
  EXPECT_EQ(cpus[1].mhz, 1500u);
  EXPECT_EQ(sysinfo::DefaultRouteInterface(), "eth0");
  std::vector<sysinfo::PrinterInfo> printers;
  // False says that the queues could not be read at all, which a caller can tell from a successful
  // call with an empty list.
  EXPECT_FALSE(sysinfo::Printers(&printers));
}

TEST(SystemFacts, EmptyTreeGivesNeutralAnswers) {
  TempDir tree;
  ScopedEnv root("ZENVOLTA_SYSROOT", tree.path().c_str());
  EXPECT_EQ(sysinfo::HostName(), "");
  // The OS name is the one text here with a default; the host name and the route stay empty, and
  // the version reports failure.
  EXPECT_EQ(sysinfo::OsPrettyName(), "Linux");
  sysinfo::VersionInfo v;
  EXPECT_FALSE(sysinfo::GetVersionEx(&v));
  EXPECT_TRUE(sysinfo::Processors().empty());
  EXPECT_EQ(sysinfo::DefaultRouteInterface(), "");
}

// Texts that hold a NUL end there, so no NUL reaches a stored value.
TEST(SystemFacts, TextsEndAtTheirFirstNul) {
  TempDir tree;
  using namespace std::string_literals;
  // The s suffix keeps the bytes after the NUL; as a plain C string the text would end there and
  // the file would never hold them.
  Put(tree / "proc/sys/kernel/hostname", "pc-07\0garbage\n"s);
  Put(tree / "etc/os-release", "PRETTY_NAME=\"Acme\0 OS\"\n"s);
  Put(tree / "proc/cpuinfo", "processor\t: 0\nmodel name\t: Fast\0Chip\n"s);
  ScopedEnv root("ZENVOLTA_SYSROOT", tree.path().c_str());
  EXPECT_EQ(sysinfo::HostName(), "pc-07");
  // The cut falls inside the quotes, so the closing quote is lost with the rest, and the opening
  // one must still not show up in the name.
  EXPECT_EQ(sysinfo::OsPrettyName(), "Acme");
  ASSERT_EQ(sysinfo::Processors().size(), 1u);
  EXPECT_EQ(sysinfo::Processors()[0].name, "Fast");
}

// Numbers too long for their type in sysfs names and values are passed over, not thrown.
TEST(SystemFacts, OverlongNumbersOfTheVideoCardsAreNotThrown) {
  TempDir tree;
  // Longer than the 20 digits of the largest 64-bit number, so a plain conversion such as
  // std::stoull would throw std::out_of_range.
  const std::string huge = "99999999999999999999999";
  Put(tree / ("sys/class/drm/card" + huge + "/device/vendor"), "0x8086\n");
  Put(tree / ("sys/class/drm/card" + huge + "/device/mem_info_vram_total"), huge + "\n");
  Put(tree / "sys/class/drm/card2/device/vendor", "0x1002\n");
  Put(tree / "sys/class/drm/card2/device/mem_info_vram_total", "268435456\n");
  ScopedEnv root("ZENVOLTA_SYSROOT", tree.path().c_str());
  sysinfo::VideoAdapter a;
  ASSERT_NO_THROW(EXPECT_TRUE(sysinfo::BootVideoAdapter(&a)));
  // Neither is the boot adapter: the first in card order, the readable number first.
  EXPECT_EQ(a.card, "card2");
  EXPECT_EQ(a.vramBytes, 268435456u);
  // Added to the same tree with the root still set, so the second call has to read the files
  // again. The boot_vga mark then outweighs the card order that chose card2.
  Put(tree / ("sys/class/drm/card" + huge + "/device/boot_vga"), "1\n");
  ASSERT_NO_THROW(EXPECT_TRUE(sysinfo::BootVideoAdapter(&a)));
  EXPECT_EQ(a.card, "card" + huge);
  // The unreadable size is left unset and not given as zero. The first call filled the same
  // variable with card2's size, so this also shows that the old figure does not linger.
  EXPECT_FALSE(a.vramBytes.has_value());
}

TEST(SystemFacts, OsReleaseQuotingAndOrder) {
  // The cases in turn: single quotes are stripped; escaped double quotes inside double quotes lose
  // their backslashes; an empty PRETTY_NAME gives way to NAME even though it comes first; with
  // neither name the answer is "Linux".
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"NAME=Plain\nPRETTY_NAME='Single quoted'\n", "Single quoted"},
      {"PRETTY_NAME=\"With \\\"escaped\\\" quotes\"\n", "With \"escaped\" quotes"},
      {"PRETTY_NAME=\nNAME=Fallback\n", "Fallback"},
      {"# comment\nID=x\n", "Linux"},
  };
  for (const auto& c : cases) {
    // Each case gets a tree of its own. The variable is set after the tree is made, so it is put
    // back before the tree is removed.
    TempDir tree;
    Put(tree / "etc/os-release", c.text);
    ScopedEnv root("ZENVOLTA_SYSROOT", tree.path().c_str());
    EXPECT_EQ(sysinfo::OsPrettyName(), c.expected) << c.text;
  }
}

TEST(SystemFacts, RelativeSysRootIsNotHeeded) {
  ScopedEnv root("ZENVOLTA_SYSROOT", "relative/tree");
  // A relative path would depend on the working directory, so it counts as no redirect and the
  // real root is used.
  EXPECT_EQ(sysinfo::SysRoot(), "/");
  EXPECT_TRUE(sysinfo::AtRealRoot());
}

TEST(SystemFacts, RealRootAnswersTheMachinesOwnHostName) {
  ScopedEnv root("ZENVOLTA_SYSROOT", nullptr);
  int status = 0;
  // The command ends its output with a line break, which has to go before the comparison.
  std::string out = testsupport::RunCommand("hostname", &status);
  ASSERT_EQ(status, 0);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  EXPECT_EQ(sysinfo::HostName(), out);
  // No fixed name can be expected here, so the check is just that there is one.
  EXPECT_FALSE(sysinfo::UserName().empty());
}

}  // namespace
