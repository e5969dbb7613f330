// Each store the options dialog writes, read back by the program that reads it: the agent on
// the share folder, the import server and the manager's database check on DBFile, the
// discovery defaults' reader, and a second opening of the dialog.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "common/crypto/StoredCredentials.h"
#include "common/dat/DatFile.h"
#include "common/dat/UnitRecord.h"
#include "common/registry/Registry.h"
#include "common/services/m_NTService.h"
#include "manager/options/OptionsStore.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/common/import/DatFixture.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

// Saves a set of options through options::SaveOptions, then checks that the separate programs and
// a second LoadOptions read back the same values. The steps share one temporary directory, which
// holds the registry, the share with the database and site.ini, and copies of the agent and the
// import server. Order matters: the options are saved first, then the manager's check upgrades the
// database, the agent leaves a .DAT file on the share, and the import server consumes that file.
// The two helpers quote paths for the shell and read the database version.
std::string Quote(const std::string& s) {
  std::string out = "'";
  // The shell has no escape inside single quotes, so a quote in the text closes the quoted part,
  // adds an escaped quote and opens a new part: it's becomes 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Version(const std::string& path) {
  const auto rows = dbtest::ReadRows(path, "SELECT * FROM Version");
  // An empty table gives an empty text, so rows[0] is not read when there is no row.
  return rows.empty() ? "" : rows[0].at("DBVersion").ToText();
}

TEST(ReadBack, EachStoreReachesItsReader) {
  TempDir dir;
  const stdfs::path share = dir / "share";
  const stdfs::path agent = dir / "agent";
  const stdfs::path importer = dir / "importserver";
  const stdfs::path run = dir / "run";
  const stdfs::path registryDir = dir / "registry";
  for (const stdfs::path& d : {share, agent, importer, run, registryDir})
    stdfs::create_directories(d);
  stdfs::permissions(run, stdfs::perms::owner_all);
  ScopedEnv registryEnv("ZENVOLTA_REGISTRY_DIR", registryDir.c_str());
  ScopedEnv servicesEnv("ZENVOLTA_SERVICES_DIR", (dir / "services").c_str());
  stdfs::create_directories(dir / "services");
  // Closes whatever registry this process had open, so that the calls below start from the
  // directory just set.
  reg::CloseRegistry();

  // An older database, as an administrator's import database may be.
  const std::string db = (share / "Lumitax.mdb").string();
  // The fixture starts at 300, so the 305 expected after /dbCheck can only come from an upgrade.
  dbtest::WriteFixture(db, 300);
  ASSERT_EQ(registry::CreateRegKey(registry::kImportServerKey, reg::kHkeyLocalMachine), 0);
  WriteFile(share / "site.ini", "[Info]\r\nTag=A-17\r\n");
  ASSERT_EQ(registry::CreateRegKey("Software\\Zenvolta\\Test", reg::kHkeyCurrentUser), 0);
  ASSERT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\Test", "Owner",
                                  std::string("Kari"), reg::kRegSz),
            0);

  {
    // This block ends before the other programs run, which closes the recordset and the database
    // they are about to open. Locals go in reverse order, so the recordset is destroyed before its
    // database.
    auto database = dbtest::Open(db);
    ASSERT_TRUE(database);
    std::unique_ptr<jet::Recordset> customDef;
    ASSERT_TRUE(database->OpenRecordset("SELECT * FROM CustomDef", &customDef).ok());
    options::OptionsPlaces places = options::PlacesOf(db, "manager");
    // places only borrows the recordset; customDef owns it and, being declared earlier, outlives
    // places.
    places.customDef = customDef.get();
    int restarts = 0;
    // Counts the calls instead of touching services. The empty list is also what
    // ServicePanel::RestartServies gives when no start was refused.
    places.restartServices = [&restarts] {
      ++restarts;
      return std::vector<std::string>{};
    };
    options::LoadedOptions loaded = options::LoadOptions(places);
    // The state and edits are copied so that loaded keeps the values as first read; SaveOptions
    // gets both.
    options::OptionsState s = loaded.state;
    options::OptionsEdits e = loaded.edits;
    s.dbFile = db;
    s.logLevel = 2;
    s.startDelay = "0";
    s.hideSplash = s.disableSnmp = s.disableWmi = true;
    s.checkImport = s.autoImport = true;
    // Each search pairs a name with a source: an INI file with section and key, a registry value,
    // or an environment variable. The agent joins name and result with a bar, so Tag=A-17 in
    // site.ini ends as Asset|A-17.
    s.searches = {{"Asset", ";INI;" + (share / "site.ini").string() + ";Info;Tag"},
                  {"Owner", ";REG;HKEY_CURRENT_USER;Software\\Zenvolta\\Test;Owner"},
                  {"Site", ";ENV;LT_SITE"}};
    s.wmiUser = "u";
    // The bars are part of the password and must survive storage: the reader has to return a|b|c,
    // not just a.
    s.wmiPassword = "a|b|c";
    s.discoveryCommunity = "intern";
    // Just these three get an edit flag here. The import switches are set without one and are
    // still expected back as true.
    e.dbFile = e.logLevel = e.startDelay = true;
    const options::SaveReport report = options::SaveOptions(s, e, loaded, places);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(report.failures.empty()) << report.failures.front();
    EXPECT_EQ(restarts, 1);

    // A second opening shows the manager's own switches again (they have no other reader).
    const options::LoadedOptions again = options::LoadOptions(places);
    EXPECT_TRUE(again.state.checkImport);
    EXPECT_TRUE(again.state.autoImport);
    EXPECT_EQ(again.state.dbFile, db);
    EXPECT_EQ(again.state.logLevel, 2);
  }

  // The discovery defaults' reader.
  cipher::StoredCredentials credentials;
  ASSERT_TRUE(cipher::DecryptStoredCredentials(
      registry::GetRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\manager\\Discovery",
                            "DefaultWMISecurity"),
      &credentials));
  EXPECT_EQ(credentials.user, "u");
  EXPECT_EQ(credentials.password, "a|b|c");
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\manager\\Discovery",
                                  "DefaultSNMPCommunity"),
            "intern");
  // Closes the registry in this process before the other programs open the same directory.
  reg::CloseRegistry();

  // manager /dbCheck upgrades the database DBFile names.
  int status = -1;
  // The display variables are removed and input comes from /dev/null, so the check has to finish
  // without a desktop or a user. Error output is merged in, so a failure shows it.
  std::string out = testsupport::RunCommand(
      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM TEMP=" + Quote(dir.path().string()) +
          " " + Quote((testsupport::BinaryDir() / "dist/manager/manager").string()) +
          " /dbCheck </dev/null 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(Version(db), "305");

  // The agent on the share: the three searches, and nothing of SNMP and WMI.
  stdfs::copy_file(testsupport::BinaryDir() / "dist/agent/lumitax", agent / "lumitax");
  const std::string home = Quote(dir.path().string());
  // env -i clears the environment, so the registry directory must be passed again, and
  // LT_SITE=Oslo supplies the value for the Site search.
  out = testsupport::RunCommand(
      "env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C HOME=" + home + " TEMP=" + home +
          " TMP=" + home + " XDG_RUNTIME_DIR=" + Quote(run.string()) +
          " ZENVOLTA_REGISTRY_DIR=" + Quote(registryDir.string()) + " LT_SITE=Oslo " +
          Quote((agent / "lumitax").string()) + " " + Quote(share.string()) + " 2>&1",
      &status);
  ASSERT_EQ(status, 0) << out;
  stdfs::path datFile;
  for (const auto& entry : stdfs::directory_iterator(share))
    if (entry.path().extension() == ".DAT") datFile = entry.path();
  ASSERT_FALSE(datFile.empty());
  dat::UnitRecord record;
  ASSERT_TRUE(dat::ReadDatFile(datFile, &record).ok());
  std::map<std::string, std::string> m;
  for (int i = 0; i < dat::kUnitMemberCount; ++i) {
    // Indexes that get past this test must yield a valid pointer from UnitVariantMember, because
    // the result is dereferenced at once.
    if (i == dat::kSystemStatusMember || i == dat::kSNMPClientMember) continue;
    std::string text;
    dat::UnitVariantMember(record, i)->ToText(&text);
    m[dat::UnitMemberName(i)] = text;
  }
  EXPECT_EQ(m["UserValue1"], "Asset|A-17");
  EXPECT_EQ(m["UserValue2"], "Owner|Kari");
  EXPECT_EQ(m["UserValue3"], "Site|Oslo");
  // Three searches were saved, so the fourth value stays empty.
  EXPECT_EQ(m["UserValue4"], "");
  EXPECT_EQ(m["SNMPStat"], "");
  EXPECT_EQ(m["WBEMStat"], "0");  // the WMI step did not run

  // The import server imports into DBFile's database and logs its path at level 2.
  stdfs::copy_file(testsupport::BinaryDir() / "dist/importserver/Intakvo", importer / "Intakvo");
  importtest::Age(datFile, 600);
  // No arguments are given: the database path comes from the saved DBFile value, as the log line
  // checked below shows.
  out = testsupport::RunCommand(Quote((importer / "Intakvo").string()) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(testsupport::ReadFile(importer / "Intakvo.log").find("DBFile - " + db),
            std::string::npos);
  // The vanished file and the single row together show that the unit was imported once.
  EXPECT_FALSE(stdfs::exists(datFile));
  EXPECT_EQ(dbtest::ReadRows(db, "SELECT * FROM Tabell1").size(), 1u);
}

}  // namespace
