/*
 * Checks the firmware texts, the SMBIOS text and the installed-program list, mostly against small
 * file trees that ZENVOLTA_SYSROOT points to. Tests on the Views fixture go through the registry:
 * SetUp mounts the views, the test sets the root, and Read or SubKeys then fetches what the views
 * make of the files. The other tests call the parsers and readers directly. Two of them also
 * compare with the system's own tools, dmidecode and dpkg-query with apt-mark, and are skipped
 * where those are not installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "platform/registry/Registry.h"
#include "platform/sysinfo/BiosFacts.h"
#include "platform/sysinfo/DmiTable.h"
#include "platform/sysinfo/InstalledPrograms.h"
#include "platform/sysinfo/SystemRegistry.h"
#include "tests/common/smbios/SMBiosFixture.h"
#include "tests/platform/sysinfo/MachineKeys.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using sysinfotest::Read;
using sysinfotest::SubKeys;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

stdfs::path Fixture(const char* name) {
  return testsupport::SourceDir() / "tests/platform/sysinfo/fixtures" / name;
}

// Mounts the system views over an empty registry directory of the test's own. The members live
// from before SetUp until after TearDown, so mounting and unmounting both see that directory.
class Views : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::CloseRegistry();
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on views that were
    // not mounted.
    ASSERT_EQ(sysinfo::MountSystemRegistry(), 0);
  }
  void TearDown() override {
    // Mounts belong to the process and not to the fixture object, so each key is given a null
    // provider before the next test begins.
    for (const char* key :
         {sysinfo::kDescriptionSystemKey, sysinfo::kUninstallKey, sysinfo::kComputerNameKey,
          sysinfo::kCentralProcessorKey, sysinfo::kPrintersKey}) {
      EXPECT_EQ(reg::MountProvider(key, nullptr), 0);
    }
    reg::CloseRegistry();
  }
  // Must stay above registryEnv: members are built in declaration order and destroyed in reverse,
  // so the path exists when the variable is set and the variable is put back before the directory
  // goes.
  TempDir registryDir;
  ScopedEnv registryEnv{"ZENVOLTA_REGISTRY_DIR", registryDir.path().c_str()};
};

TEST_F(Views, FirmwareTextsFromDmiId) {
  // The views were mounted in SetUp, before this root was set, so the values below come out right
  // only if the files are read at access time and not at mount time.
  ScopedEnv root("ZENVOLTA_SYSROOT", Fixture("qemu-seabios").c_str());
  const sysinfo::BiosFacts f = sysinfo::ReadBiosFacts();
  EXPECT_EQ(f.vendor, "SeaBIOS");
  EXPECT_EQ(f.productName, "Standard PC (i440FX + PIIX, 1996)");
  EXPECT_EQ(f.serial, "");  // root only: not in the tree a user sees

  std::string data;
  std::uint32_t type = 0;
  ASSERT_TRUE(Read(sysinfo::kDescriptionSystemKey, "SystemBiosVersion", &data, &type));
  EXPECT_EQ(type, reg::kRegMultiSz);
  // A multi-string ends with an empty string: 32 characters of text and two NULs make 34. The
  // explicit length is needed because a std::string built from a plain literal stops at the first
  // NUL.
  EXPECT_EQ(data, std::string("SeaBIOS - 1.16.2-debian-1.16.2-1\0\0", 34));
  ASSERT_TRUE(Read(sysinfo::kDescriptionSystemKey, "SystemBiosDate", &data, &type));
  EXPECT_EQ(type, reg::kRegSz);
  // Ten characters and the closing NUL, which counts as part of the stored data.
  EXPECT_EQ(data, std::string("04/01/2014\0", 11));
  // The processors' view below it still answers.
  EXPECT_EQ(SubKeys(sysinfo::kDescriptionSystemKey), std::vector<std::string>{"CentralProcessor"});
}

TEST_F(Views, NoFirmwareTextsNoValues) {
  TempDir empty;
  ScopedEnv root("ZENVOLTA_SYSROOT", empty.path().c_str());
  std::string data;
  std::uint32_t type = 0;
  // A missing firmware text leaves the value out altogether; a value holding an empty text would
  // make Read return true.
  EXPECT_FALSE(Read(sysinfo::kDescriptionSystemKey, "SystemBiosVersion", &data, &type));
  EXPECT_FALSE(Read(sysinfo::kDescriptionSystemKey, "SystemBiosDate", &data, &type));
}

TEST(DmiTableTest, StoredTextFromBothEntryPointForms) {
  // Given with its length because it holds NULs. The six bytes come back as twelve upper-case hex
  // digits after the bar in the expected texts.
  const std::string table("\x7F\x04\x00\x01\x00\x00", 6);
  // The two entry point forms differ in length and in where the version sits: bytes 6 and 7 after
  // "_SM_", bytes 7 and 8 after "_SM3_". Both come out under the same "_SM_" prefix, so 2 and 8
  // give "_SM_28", and 3 and 2 give "_SM_32".
  std::string ep2(31, '\0');
  ep2.replace(0, 4, "_SM_");
  ep2[6] = 2;
  ep2[7] = 8;
  std::string ep3(24, '\0');
  ep3.replace(0, 5, "_SM3_");
  ep3[7] = 3;
  ep3[8] = 2;
  // A minor version of 12 is stored as 9, which keeps the version at one digit for each part.
  std::string ep2big = ep2;
  ep2big[7] = 12;
  EXPECT_EQ(sysinfo::SMBiosText(ep2, table), "_SM_28|7F0400010000");
  EXPECT_EQ(sysinfo::SMBiosText(ep3, table), "_SM_32|7F0400010000");
  EXPECT_EQ(sysinfo::SMBiosText(ep2big, table), "_SM_29|7F0400010000");
  // Without a known anchor the result is empty even though the table itself is present.
  EXPECT_EQ(sysinfo::SMBiosText("_DMI_", table), "");
  EXPECT_EQ(sysinfo::SMBiosText("", table), "");
}

// The table read back through the machine's files gives what dmidecode reads from the dump.
TEST(DmiTableTest, ReadsTheFirmwareFilesAndDmidecodeAgrees) {
  const smbiosfixture::Table t = smbiosfixture::LoadFixture(Fixture("qemu-seabios.smb"));
  TempDir root;
  stdfs::create_directories(root / "sys/firmware/dmi/tables");
  const std::string dump = t.Dump();
  // The dump starts with the entry point, whose 31 bytes go to one file while the table goes to
  // another, as the kernel splits them under sys/firmware/dmi/tables.
  WriteFile(root / "sys/firmware/dmi/tables/smbios_entry_point", dump.substr(0, 31));
  WriteFile(root / "sys/firmware/dmi/tables/DMI", t.Bytes());
  ScopedEnv env("ZENVOLTA_SYSROOT", root.path().c_str());
  const std::string text = sysinfo::ReadSMBiosText();
  EXPECT_EQ(text, t.StoredText());

  // Skipped only at this point, so the comparison with StoredText above still counts on machines
  // without the tool.
  if (!stdfs::exists("/usr/sbin/dmidecode")) GTEST_SKIP() << "dmidecode is not installed";
  // Back from the stored text to a dump, and dmidecode's reading of it.
  std::string bytes;
  // Starts after the bar and takes two digits a byte: in "_SM_28|7F04" the bar is at 6, so i = 7
  // reads "7F" and i = 9 reads "04". The test on i + 1 keeps an odd last digit from being read as
  // a pair.
  for (std::size_t i = text.find('|') + 1; i + 1 < text.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  }
  EXPECT_EQ(bytes, t.Bytes());
  WriteFile(root / "dump.bin", dump);
  int status = 0;
  const std::string cmd = "/usr/sbin/dmidecode --from-dump " + (root / "dump.bin").string();
  EXPECT_EQ(RunCommand(cmd + " -s system-manufacturer", &status), "QEMU\n");
  EXPECT_EQ(RunCommand(cmd + " -s system-product-name", &status),
            "Standard PC (i440FX + PIIX, 1996)\n");
  EXPECT_EQ(RunCommand(cmd + " -s bios-version", &status), "1.16.2-debian-1.16.2-1\n");
  EXPECT_EQ(RunCommand(cmd + " -s system-serial-number", &status), "VM-0042\n");
}

TEST(DmiTableTest, MissingFilesGiveNothing) {
  TempDir root;
  ScopedEnv env("ZENVOLTA_SYSROOT", root.path().c_str());
  EXPECT_EQ(sysinfo::ReadSMBiosText(), "");
}

// One line per program in list order, so a single comparison covers names, versions, publishers
// and their order.
std::string Names(const std::vector<sysinfo::InstalledProgram>& programs) {
  std::string out;
  for (const auto& p : programs) out += p.name + "|" + p.version + "|" + p.publisher + "\n";
  return out;
}

TEST(InstalledProgramsTest, UserInstalledPackagesOfTrimmedRealFiles) {
  const stdfs::path lib = Fixture("dpkg-host") / "var/lib";
  // The texts are handed straight to the parser, so no root is set. The expected list is not
  // alphabetical; names appear sorted only when read through the registry view.
  const std::string status = ReadFile(lib / "dpkg/status");
  const std::string states = ReadFile(lib / "apt/extended_states");
  // Left out: required (dpkg, coreutils, apt), important (dmidecode), automatic (libsqlite3-0,
  // libc6). A co-installable package carries its architecture.
  EXPECT_EQ(Names(sysinfo::ParseInstalledPrograms(status, states)),
            "cmake|3.25.1-1|Debian CMake Team\n"
            "libgtest-dev:amd64|1.12.1-0.2|Steve M. Robbins\n"
            "fonts-liberation2|2.1.5-1|Debian Fonts Task Force\n"
            "ca-certificates|20230311+deb12u1|Julien Cristau\n");

  // Gives a changed copy of the status text and leaves the original for the next case. The
  // expectation names the searched text when the fixture no longer holds it, since a case without
  // its change would prove nothing.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = status;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  // Held counts, removed with its configuration kept does not; a foreign architecture shows.
  std::string s = replaced("Package: cmake\nStatus: install ok installed",
                           "Package: cmake\nStatus: hold ok installed");
  // The bar closes the name, so "cmake|" does not match an entry that carries an architecture,
  // such as "cmake:i386|".
  EXPECT_NE(Names(sysinfo::ParseInstalledPrograms(s, states)).find("cmake|"), std::string::npos);
  s = replaced("Package: cmake\nStatus: install ok installed",
               "Package: cmake\nStatus: deinstall ok config-files");
  EXPECT_EQ(Names(sysinfo::ParseInstalledPrograms(s, states)).find("cmake|"), std::string::npos);
  // Two changes at once: the architecture becomes foreign, which adds ":i386" to the name, and the
  // mail address goes from the maintainer field. The publisher stays the same as with the address.
  s = replaced(
      "Package: cmake\nStatus: install ok installed\nPriority: optional\n"
      "Section: devel\nMaintainer: Debian CMake Team "
      "<pkg-cmake-team@lists.alioth.debian.org>\nArchitecture: amd64",
      "Package: cmake\nStatus: install ok installed\nPriority: optional\n"
      "Section: devel\nMaintainer: Debian CMake Team\nArchitecture: i386");
  EXPECT_NE(Names(sysinfo::ParseInstalledPrograms(s, states))
                .find("cmake:i386|3.25.1-1|Debian CMake Team\n"),
            std::string::npos);
  // Without apt's record every package counts as chosen by hand.
  EXPECT_EQ(sysinfo::ParseInstalledPrograms(status, "").size(), 6u);
  // The apt record alone adds no programs, since it only qualifies packages found in the status
  // text.
  EXPECT_TRUE(sysinfo::ParseInstalledPrograms("", states).empty());
}

TEST_F(Views, UninstallKeyOfTheFixture) {
  ScopedEnv root("ZENVOLTA_SYSROOT", Fixture("dpkg-host").c_str());
  // A fresh view reads the files at its first look.
  EXPECT_EQ(reg::MountProvider(sysinfo::kUninstallKey, sysinfo::UninstallProvider()), 0);
  // Subkeys come out sorted by name, unlike the parser's list, and the architecture suffix is part
  // of the key name.
  EXPECT_EQ(SubKeys(sysinfo::kUninstallKey),
            (std::vector<std::string>{"ca-certificates", "cmake", "fonts-liberation2",
                                      "libgtest-dev:amd64"}));
  const std::string key = std::string(sysinfo::kUninstallKey) + "\\libgtest-dev:amd64";
  std::string data;
  std::uint32_t type = 0;
  ASSERT_TRUE(Read(key, "DisplayName", &data, &type));
  EXPECT_EQ(data, std::string("libgtest-dev:amd64\0", 19));
  ASSERT_TRUE(Read(key, "DisplayVersion", &data, &type));
  EXPECT_EQ(data, std::string("1.12.1-0.2\0", 11));
  ASSERT_TRUE(Read(key, "Publisher", &data, &type));
  EXPECT_EQ(data, std::string("Steve M. Robbins\0", 17));
  // These values are absent, not empty. The same key was read just above, so a false result here
  // is about the value and not about opening the key.
  for (const char* absent : {"InstallLocation", "ParentDisplayName", "ReleaseType",
                             "SystemComponent", "InstallDate", "EstimatedSize"}) {
    EXPECT_FALSE(Read(key, absent, &data, &type)) << absent;
  }
  // Keys and values are found whatever their case, and only whole names match.
  const std::string upper = std::string(sysinfo::kUninstallKey) + "\\LIBGTEST-DEV:AMD64";
  ASSERT_TRUE(Read(upper, "displayversion", &data, &type));
  EXPECT_EQ(data, std::string("1.12.1-0.2\0", 11));
  // Four near misses: a shortened name, a lengthened one, a child of a program's key, and a
  // package name without the architecture its key carries.
  for (const char* missing : {"\\cmak", "\\cmake2", "\\cmake\\sub", "\\libgtest-dev"}) {
    EXPECT_FALSE(Read(std::string(sysinfo::kUninstallKey) + missing, "DisplayName", &data, &type))
        << missing;
  }
}

// On this machine: the same set that dpkg-query and apt-mark give.
TEST(InstalledProgramsTest, AgreesWithDpkgQueryAndAptMarkOnThisMachine) {
  if (!stdfs::exists("/usr/bin/dpkg-query") || !stdfs::exists("/usr/bin/apt-mark")) {
    GTEST_SKIP() << "dpkg-query or apt-mark is missing";
  }
  TempDir none;
  // With no redirect the list below is read from this machine's own files, the same ones the two
  // commands work from.
  ScopedEnv root("ZENVOLTA_SYSROOT", nullptr);
  int status = 0;
  const std::string manual = RunCommand("/usr/bin/apt-mark showmanual", &status);
  ASSERT_EQ(status, 0);
  std::set<std::string> manualSet;
  std::istringstream m(manual);
  for (std::string line; std::getline(m, line);) manualSet.insert(line);
  // The name is asked for twice, as dpkg shows it (with an architecture where it needs one) and
  // bare, because the manual list may hold either form.
  const std::string all = RunCommand(
      "/usr/bin/dpkg-query -W -f '${db:Status-Abbrev}|${Priority}|${binary:Package}|"
      "${Package}|${Version}\\n'",
      &status);
  ASSERT_EQ(status, 0);
  std::set<std::string> want;
  std::istringstream a(all);
  for (std::string line; std::getline(a, line);) {
    std::vector<std::string> f;
    std::istringstream ls(line);
    for (std::string part; std::getline(ls, part, '|');) f.push_back(part);
    // std::getline yields no field after a trailing bar, so a package without a version splits
    // into four parts and is dropped here.
    if (f.size() != 5) continue;
    // The first letter is the wanted state and the second the current one: "ii" is installed, "hi"
    // is held and installed. The third column, for errors, is cut off.
    const std::string abbrev = f[0].substr(0, 2);
    if (abbrev != "ii" && abbrev != "hi") continue;
    if (f[1] == "required" || f[1] == "important") continue;
    if (!manualSet.count(f[2]) && !manualSet.count(f[3])) continue;
    want.insert(f[2] + "|" + f[4]);
  }
  std::set<std::string> got;
  for (const auto& p : sysinfo::ReadInstalledPrograms()) got.insert(p.name + "|" + p.version);
  // Both sides are sets, so differences in order between the tools and the reader do not matter.
  EXPECT_EQ(got, want);
  // Two empty sets would compare equal, so this makes sure something was compared.
  EXPECT_FALSE(got.empty());
}

}  // namespace
