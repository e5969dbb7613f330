// The update list read in-process: the signature, the line and field rules, the comparison with
// installed files (stamped ELF files and plain ones) and the places a row may name.

#include "common/registry/Registry.h"
#include "platform/registry/Registry.h"
#include "tests/updater/UpdateSite.h"
#include "updater/core/UpdateList.h"
#include "updater/core/UpdaterState.h"
#include "updater/core/mFileInfo.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using updatertest::Row;
using updatertest::RowText;
using updatertest::UpdateSite;

class UpdateListTest : public testing::Test {
 protected:
  void SetUp() override {
    registryEnv_ = std::make_unique<testsupport::ScopedEnv>("ZENVOLTA_REGISTRY_DIR",
                                                            site_.RegistryDir().c_str());
    reg::CloseRegistry();
    EXPECT_EQ(registry::CreateRegKey("Software\\Microsoft\\Windows\\CurrentVersion",
                                     reg::kHkeyLocalMachine),
              0);
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine,
                                    "Software\\Microsoft\\Windows\\CurrentVersion",
                                    "CommonFilesDir", (site_.Tree() / "common-files").string(), 1),
              0);
    updater::UpdaterState& s = updater::State();
    s = updater::UpdaterState();
    s.AppPath = site_.AppPath();
    s.UpdatePublicKey = site_.PublicKeyPem();
  }
  void TearDown() override { reg::CloseRegistry(); }

  // Reads a signed list of the rows for the update run (from line 0).
  std::vector<std::string> Collect(const std::vector<std::string>& rows, bool checkOnly = false) {
    std::string list;
    for (const std::string& r : rows) list += r + "<BR>";
    updater::State().UpdateEntries.clear();
    updater::CheckUpdateReply(site_.Sign(list), checkOnly);
    return updater::State().UpdateEntries;
  }

  // A copy of the stub (an ELF file) with the version, as x.dll in APPPATH.
  void InstallStamped(const fsys::FileVersion& v, const fs::path& as) {
    fs::copy_file(UPDATER_STUB, as, fs::copy_options::overwrite_existing);
    updatertest::StampVersion(as, v);
  }

  UpdateSite site_;
  std::unique_ptr<testsupport::ScopedEnv> registryEnv_;
};

const std::string kBytes(1000, 'x');

Row XDll() {
  Row r;
  r.name = "x.dll";
  r.size = "1000";
  r.version = "1.2.3.4";
  return r;
}

TEST_F(UpdateListTest, VersionDecidesForFilesThatHaveOne) {
  const fs::path x = site_.AppPath() / "x.dll";
  struct Case {
    fsys::FileVersion installed;
    std::string listSize;
    bool collected;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, "1000", false},
      {{1, 2, 3, 5}, "1000", true},
      {{1, 2, 3, 4}, "999", false},  // the size does not count beside a version
      {{1, 2, 3, 3}, "1000", true},  // an older version on the server replaces it too
  };
  InstallStamped({1, 2, 3, 4}, x);
  ASSERT_EQ(updater::GetFileVersionText(x), "1.2.3.4");
  for (const Case& c : cases) {
    InstallStamped(c.installed, x);
    Row r = XDll();
    r.size = c.listSize;
    const auto found = Collect({"a#b", "a#b", "a#b", RowText(r, kBytes)});
    EXPECT_EQ(!found.empty(), c.collected)
        << c.installed.major << "." << c.installed.minor << "." << c.installed.build << "."
        << c.installed.revision << " size " << c.listSize;
  }
  // Versions are unsigned: a part of 40000 reads as 40000.
  InstallStamped({40000, 0, 0, 1}, x);
  Row r = XDll();
  r.version = "40000.0.0.1";
  EXPECT_TRUE(Collect({RowText(r, kBytes)}).empty());
  // An entry without a version never replaces a file that has one.
  r.version = "";
  EXPECT_TRUE(Collect({RowText(r, kBytes)}).empty());
}

TEST_F(UpdateListTest, SizeDecidesForFilesWithoutVersionAndMissingFilesAreAdded) {
  const fs::path x = site_.AppPath() / "x.dll";
  testsupport::WriteFile(x, std::string(1000, 'a'));
  EXPECT_TRUE(Collect({RowText(XDll(), kBytes)}).empty());
  testsupport::WriteFile(x, std::string(999, 'a'));
  EXPECT_EQ(Collect({RowText(XDll(), kBytes)}), std::vector<std::string>{"0"});
  fs::remove(x);
  EXPECT_EQ(Collect({"a#b", RowText(XDll(), kBytes)}), std::vector<std::string>{"1"});
  EXPECT_EQ(updater::State().UpdateTotalBytes, 1000);
  // A second reading starts its total from 0.
  Collect({RowText(XDll(), kBytes)});
  EXPECT_EQ(updater::State().UpdateTotalBytes, 1000);
}

TEST_F(UpdateListTest, LinesAndFields) {
  updater::CheckUpdateReply(site_.Sign("a#b<BR>c#d<BR>"), false);
  EXPECT_EQ(updater::State().UpdateLineCount, 1);
  updater::CheckUpdateReply(site_.Sign("a#b"), false);
  EXPECT_EQ(updater::State().UpdateLineCount, 0);

  const std::string full = RowText(XDll(), kBytes);
  // Four fields, or four and a final "#", are never an entry.
  EXPECT_TRUE(Collect({"APPPATH#x.dll#1000#" + std::string(64, 'a')}).empty());
  EXPECT_TRUE(Collect({"APPPATH#x.dll#1000#" + std::string(64, 'a') + "#"}).empty());
  // The check-only reading skips the updater's three lines.
  EXPECT_TRUE(Collect({full, full, full}, true).empty());
  EXPECT_EQ(Collect({full, full, full, full}, true), std::vector<std::string>{"3"});
}

// A line without a file name ends the reading at that line, the entries before it kept; a line
// with a name but too few fields is only passed over.
TEST_F(UpdateListTest, ALineWithoutAFileNameEndsTheReading) {
  Row y = XDll();
  y.name = "y.dll";
  const std::string x = RowText(XDll(), kBytes), later = RowText(y, kBytes);
  struct Case {
    std::string line;
    std::vector<std::string> collected;
  };
  const Case cases[] = {
      {"no fields here", {"0"}},
      {"", {"0"}},
      {"#", {"0", "2"}},
      {"APPPATH#z.dll#10", {"0", "2"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Collect({x, c.line, later}), c.collected) << "'" << c.line << "'";
  EXPECT_TRUE(updater::State().UpdatesFound);
  EXPECT_EQ(updater::State().UpdateTotalBytes, 2000);
}

TEST_F(UpdateListTest, OnlyAWellSignedListCollects) {
  std::string list = RowText(XDll(), kBytes) + "<BR>";
  const std::string good = site_.Sign(list);
  struct Case {
    std::string name;
    std::string reply;
  };
  std::string changed = good;
  changed[5] ^= 1;  // one byte of the signed part
  std::string badSig = good;
  badSig[badSig.size() - 5] = badSig[badSig.size() - 5] == 'A' ? 'B' : 'A';
  const Case cases[] = {
      {"unsigned", list},
      {"another key", site_.Sign(list, true)},
      {"one byte changed", changed},
      {"signature changed", badSig},
      {"mark without signature", list + "SIG#ED25519#"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    updater::State().UpdateEntries.clear();
    updater::CheckUpdateReply(c.reply, false);
    EXPECT_TRUE(updater::State().UpdateEntries.empty()) << c.name;
    EXPECT_FALSE(updater::State().UpdatesFound) << c.name;
    EXPECT_TRUE(updater::State().ListRejected) << c.name;
  }
  updater::CheckUpdateReply(good + "<BR>\r\n", false);
  EXPECT_FALSE(updater::State().ListRejected);
  EXPECT_TRUE(updater::State().UpdatesFound);
}

TEST_F(UpdateListTest, AnEntryWithoutDigestIsNeverCollected) {
  Row r = XDll();
  r.digest = "-";
  EXPECT_TRUE(Collect({RowText(r, kBytes)}).empty());
  r.digest = std::string(63, 'a');
  EXPECT_TRUE(Collect({RowText(r, kBytes)}).empty());
}

TEST_F(UpdateListTest, RowsNameOnlyPlacesInsideTheInstalledTree) {
  const fs::path outside = site_.Root() / "outside";
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, site_.AppPath() / "linked");
  testsupport::WriteFile(outside / "target", "old");
  fs::create_symlink(outside / "target", site_.AppPath() / "l.dll");
  struct Case {
    std::string folder;
    std::string name;
    bool collected;
  };
  const Case cases[] = {
      {"APPPATH\\..\\..\\x", "x.dll", false},
      {"APPPATH\\..\\..", "x.dll", false},
      {"APPPATH", "../x.dll", false},
      {"APPPATH", "/etc/x.dll", false},
      {"APPPATH", "..", false},
      {"BIN", "etc", false},  // an unknown token: the Part would look in "/"
      {"SYSDIR", "x.dll", false},
      {"APPPATH\\linked", "x.dll", false},
      {"APPPATH", "l.dll", false},
      {"APPPATH\\..\\server", "x.dll", true},
      {"apppath", "x.dll", true},
      {"COMMONFILES\\Zenvolta", "x.dll", true},
  };
  for (const Case& c : cases) {
    Row r = XDll();
    r.folder = c.folder;
    r.name = c.name;
    EXPECT_EQ(!Collect({RowText(r, kBytes)}).empty(), c.collected) << c.folder << " " << c.name;
  }
}

TEST_F(UpdateListTest, AFolderWithMoreThanTheFolderBitCountsOnlyWithItsFile) {
  const fs::path ro = site_.AppPath() / "ro";
  fs::create_directories(ro);
  ::chmod(ro.c_str(), 0555);  // read-only: attributes 17
  Row r = XDll();
  r.folder = "APPPATH\\ro";
  EXPECT_TRUE(Collect({RowText(r, kBytes)}).empty());
  ::chmod(ro.c_str(), 0755);
  testsupport::WriteFile(ro / "x.dll", "small");
  ::chmod(ro.c_str(), 0555);
  EXPECT_FALSE(Collect({RowText(r, kBytes)}).empty());
  ::chmod(ro.c_str(), 0755);
}

}  // namespace
