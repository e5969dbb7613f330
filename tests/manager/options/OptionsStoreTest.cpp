// The options dialog's stores without a window: what loading shows, what the save writes where,
// and the failures it names.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/crypto/CryptoSettings.h"
#include "common/crypto/StoredCredentials.h"
#include "common/crypto/cCrypto.h"
#include "common/registry/Registry.h"
#include "common/services/m_NTService.h"
#include "manager/options/CustomSearchEditor.h"
#include "manager/options/OptionsStore.h"
#include "platform/ini/Profile.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using options::CustomSearch;
using options::LoadedOptions;
using options::OptionsState;
using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

constexpr const char* kUserKey = "Software\\Zenvolta\\manager";
constexpr const char* kDiscoveryKey = "Software\\Zenvolta\\manager\\Discovery";

std::string Empty10() {
  std::string s;
  for (int i = 1; i <= 10; ++i)
    s += "\r\n[CustomSearch" + std::to_string(i) + "]\r\nName=\r\nValue=\r\n";
  return s;
}

class OptionsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::CloseRegistry();
    dbtest::WriteFixture(dbPath_, 0);
    db_ = dbtest::Open(dbPath_);
    ASSERT_TRUE(db_);
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM CustomDef", &customDef_).ok());
    places_ = options::PlacesOf(dbPath_, "manager");
    places_.customDef = customDef_.get();
    places_.restartServices = [this] {
      ++restarts_;
      for (const char* s : {services::kServerService, services::kImportService})
        services::StopNTService(s);
      for (const char* s : {services::kServerService, services::kImportService})
        services::StartNTService(s);
      return std::vector<std::string>{};
    };
    WriteFile(services_.path() / "zenvolta-server.service.state", "4\n");
    WriteFile(services_.path() / "zenvolta-importserver.service.state", "4\n");
  }
  void TearDown() override {
    customDef_.reset();
    db_.reset();
    reg::CloseRegistry();
  }
  // The machine key as the administrator makes it.
  void MakeImportKey() {
    ASSERT_EQ(registry::CreateRegKey(registry::kImportServerKey, reg::kHkeyLocalMachine), 0);
  }
  std::string Ini() const { return ReadFile(places_.settingsFile); }
  std::string IniValue(const char* section, const char* key) const {
    return ini::GetPrivateProfileString(section, key, "<none>", places_.settingsFile);
  }
  std::string UserValue(const char* key, const char* name) {
    return registry::GetRegValueRaw(reg::kHkeyCurrentUser, key, name);
  }
  std::string ServiceLog() {
    const stdfs::path log = services_.path() / "services.log";
    return stdfs::exists(log) ? ReadFile(log) : std::string();
  }
  // Opens, lets the change act on what the dialog shows, presses OK.
  options::SaveReport OpenChangeSave(
      const std::function<void(OptionsState&, options::OptionsEdits&)>& change = {}) {
    loaded_ = options::LoadOptions(places_);
    OptionsState s = loaded_.state;
    options::OptionsEdits e = loaded_.edits;
    if (change) change(s, e);
    return options::SaveOptions(s, e, loaded_, places_);
  }

  TempDir dir_;
  TempDir registry_;
  TempDir services_;
  ScopedEnv registryEnv_{"ZENVOLTA_REGISTRY_DIR", registry_.path().c_str()};
  ScopedEnv servicesEnv_{"ZENVOLTA_SERVICES_DIR", services_.path().c_str()};
  std::string dbPath_ = (dir_ / "Lumitax.mdb").string();
  std::unique_ptr<jet::Database> db_;
  std::unique_ptr<jet::Recordset> customDef_;
  options::OptionsPlaces places_;
  LoadedOptions loaded_;
  int restarts_ = 0;
};

TEST_F(OptionsStoreTest, AnEmptyFolderOpensBlankAndOkWritesTheAgentsDefaults) {
  MakeImportKey();
  const LoadedOptions loaded = options::LoadOptions(places_);
  const OptionsState& s = loaded.state;
  EXPECT_EQ(s.network, -1);
  EXPECT_FALSE(s.hideSplash || s.disableSnmp || s.disableWmi || s.checkImport || s.autoImport);
  EXPECT_EQ(s.rollOutFile + s.rollOutSection + s.rollOutLine + s.agentCommunity + s.startDelay, "");
  EXPECT_EQ(s.discoveryCommunity, "public");
  EXPECT_EQ(s.wmiPassword, "************");
  EXPECT_EQ(s.logLevel, 0);  // absent reads "0"
  EXPECT_TRUE(s.searches.empty());
  EXPECT_EQ(s.customNames[0], "Custom Value 0");

  const options::SaveReport report = OpenChangeSave();
  EXPECT_TRUE(report.failures.empty()) << report.failures.front();
  EXPECT_FALSE(report.restarted);
  EXPECT_EQ(Ini(),
            "[Options]\r\nLogo=1\r\nRollOutINIFile=\r\nRollOutSection=\r\nRollOutLine=\r\n"
            "SNMPAgent=1\r\nWMIAgent=1\r\n" +
                Empty10());
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyCurrentUser, kDiscoveryKey, "DefaultSNMPCommunity"),
            "public");
  // The boxes as they opened: an empty user and the twelve asterisks as the password.
  cipher::StoredCredentials stored{"<none>", "<none>"};
  ASSERT_TRUE(cipher::DecryptStoredCredentials(
      registry::GetRegValue(reg::kHkeyCurrentUser, kDiscoveryKey, "DefaultWMISecurity"), &stored));
  EXPECT_EQ(stored.user, "");
  EXPECT_EQ(stored.password, "************");
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyCurrentUser, kUserKey, "CheckImport"), "0");
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyLocalMachine, registry::kImportServerKey, "LogLevel"),
            "0");
  EXPECT_EQ(ServiceLog(), "");
}

// One row per edge case: what lies in the stores, what the administrator changes, and what
// the stores hold after OK.
struct StoreCase {
  const char* name;
  const char* ini;  // LUMITAX.INI before ("" none)
  std::function<void(OptionsStoreTest&)> before;
  std::function<void(const LoadedOptions&)> shown;
  std::function<void(OptionsState&, options::OptionsEdits&)> change;
  std::function<void(OptionsStoreTest&, const options::SaveReport&)> after;
};

class OptionsStoreCases : public OptionsStoreTest {
 public:
  using OptionsStoreTest::IniValue;
  using OptionsStoreTest::ServiceLog;
  int Restarts() const { return restarts_; }
  const options::OptionsPlaces& Places() const { return places_; }
  void Run(const StoreCase& c) {
    SCOPED_TRACE(c.name);
    if (*c.ini) WriteFile(places_.settingsFile, c.ini);
    if (c.before) c.before(*this);
    const LoadedOptions loaded = options::LoadOptions(places_);
    if (c.shown) c.shown(loaded);
    const options::SaveReport report = OpenChangeSave(c.change);
    if (c.after) c.after(*this, report);
  }
};

void SetUserValue(const char* key, const char* name, const std::string& value) {
  ASSERT_EQ(registry::CreateRegKey(key, reg::kHkeyCurrentUser), 0);
  ASSERT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, key, name, value, reg::kRegSz), 0);
}

const char* kThreeSearches =
    "[CustomSearch1]\r\nName=Asset\r\nValue=;INI;c:\\a.ini;Info;Tag\r\n"
    "[CustomSearch2]\r\nName=Owner\r\nValue=;REG;HKEY_LOCAL_MACHINE;Software\\X;Owner\r\n"
    "[CustomSearch3]\r\nName=Path\r\nValue=;ENV;PATH\r\n";

TEST_F(OptionsStoreCases, EdgeCases) {
  MakeImportKey();
  const std::string stop = "stop zenvolta-server.service\nstop zenvolta-importserver.service\n";
  const std::string start = "start zenvolta-server.service\nstart zenvolta-importserver.service\n";
  const StoreCase cases[] = {
      {"CheckImport 10 is checked; Logo 2 unchecked and stored as 1",
       "[Options]\r\nLogo=2\r\n",
       [](OptionsStoreTest&) { SetUserValue(kUserKey, "CheckImport", "10"); },
       [](const LoadedOptions& l) {
         EXPECT_TRUE(l.state.checkImport);
         EXPECT_FALSE(l.state.hideSplash);
       },
       {},
       [](OptionsStoreTest& t, const options::SaveReport&) {
         auto& c = static_cast<OptionsStoreCases&>(t);
         EXPECT_EQ(c.IniValue("Options", "Logo"), "1");
         EXPECT_EQ(registry::GetRegValue(reg::kHkeyCurrentUser, kUserKey, "CheckImport"), "1");
       }},
      {"only the log level changed: stop, stop, start, start",
       "",
       {},
       {},
       [](OptionsState& s, options::OptionsEdits& e) {
         s.logLevel = 2;
         e.logLevel = true;
       },
       [stop, start](OptionsStoreTest& t, const options::SaveReport& r) {
         auto& c = static_cast<OptionsStoreCases&>(t);
         EXPECT_TRUE(r.restarted);
         EXPECT_EQ(c.ServiceLog(), stop + start);
         EXPECT_EQ(
             registry::GetRegValue(reg::kHkeyLocalMachine, registry::kImportServerKey, "LogLevel"),
             "2");
       }},
      {"only the agent's community: written, no restart",
       "",
       {},
       {},
       [](OptionsState& s, options::OptionsEdits& e) {
         s.agentCommunity = "intern";
         e.agentCommunity = true;
       },
       [](OptionsStoreTest& t, const options::SaveReport& r) {
         auto& c = static_cast<OptionsStoreCases&>(t);
         EXPECT_FALSE(r.restarted);
         EXPECT_EQ(c.ServiceLog(), "");
         EXPECT_EQ(c.IniValue("Options", "SNMPCommunity"), "intern");
       }},
      {"the path typed and restored still restarts",
       "",
       {},
       {},
       [](OptionsState&, options::OptionsEdits& e) { e.dbFile = true; },
       [](OptionsStoreTest& t, const options::SaveReport& r) {
         EXPECT_TRUE(r.restarted);
         EXPECT_EQ(static_cast<OptionsStoreCases&>(t).Restarts(), 1);
       }},
      {"a community left alone is not written",
       "[Options]\r\nSNMPCommunity=old\r\n",
       {},
       [](const LoadedOptions& l) { EXPECT_FALSE(l.edits.agentCommunity); },
       [](OptionsState& s, options::OptionsEdits&) { s.agentCommunity = "typed-not-flagged"; },
       [](OptionsStoreTest& t, const options::SaveReport&) {
         EXPECT_EQ(static_cast<OptionsStoreCases&>(t).IniValue("Options", "SNMPCommunity"), "old");
       }},
      {"a start delay present at opening is written back",
       "[Options]\r\nStartDelay=30\r\n",
       {},
       [](const LoadedOptions& l) { EXPECT_TRUE(l.edits.startDelay); },
       [](OptionsState& s, options::OptionsEdits&) { s.startDelay = "45"; },
       [](OptionsStoreTest& t, const options::SaveReport&) {
         EXPECT_EQ(static_cast<OptionsStoreCases&>(t).IniValue("Options", "StartDelay"), "45");
       }},
      {"Novell stores an empty domain",
       "[Options]\r\nNetworkOS=NT\r\nMSAD=1\r\nMSDomain=corp\r\n",
       {},
       [](const LoadedOptions& l) {
         EXPECT_EQ(l.state.network, options::kNetworkAD);
         EXPECT_EQ(l.state.domain, "corp");
       },
       [](OptionsState& s, options::OptionsEdits&) { s.network = options::kNetworkNW; },
       [](OptionsStoreTest& t, const options::SaveReport&) {
         auto& c = static_cast<OptionsStoreCases&>(t);
         EXPECT_EQ(c.IniValue("Options", "NetworkOS"), "NW");
         EXPECT_EQ(c.IniValue("Options", "MSAD"), "0");
         EXPECT_EQ(c.IniValue("Options", "MSDomain"), "");
       }},
      {"NW wins whatever MSAD holds; an unknown pair selects nothing",
       "[Options]\r\nNetworkOS=NW\r\nMSAD=1\r\n",
       {},
       [](const LoadedOptions& l) { EXPECT_EQ(l.state.network, options::kNetworkNW); },
       [](OptionsState& s, options::OptionsEdits&) { s.network = -1; },
       [](OptionsStoreTest& t, const options::SaveReport&) {
         // Without a selection the network keys stay as they were.
         EXPECT_EQ(static_cast<OptionsStoreCases&>(t).IniValue("Options", "NetworkOS"), "NW");
       }},
      {"removing the last of three empties CustomSearch3",
       kThreeSearches,
       {},
       [](const LoadedOptions& l) {
         ASSERT_EQ(l.state.searches.size(), 3u);
         EXPECT_EQ(l.state.searches[1].value, ";REG;HKEY_LOCAL_MACHINE;Software\\X;Owner");
       },
       [](OptionsState& s, options::OptionsEdits&) { s.searches.pop_back(); },
       [](OptionsStoreTest& t, const options::SaveReport&) {
         auto& c = static_cast<OptionsStoreCases&>(t);
         EXPECT_EQ(c.IniValue("CustomSearch3", "Name"), "");
         EXPECT_EQ(c.IniValue("CustomSearch3", "Value"), "");
         EXPECT_EQ(options::LoadOptions(c.Places()).state.searches.size(), 2u);
       }},
      {"a repeated value text is listed once; a gap is skipped",
       "[CustomSearch1]\r\nName=A\r\nValue=;ENV;X\r\n[CustomSearch3]\r\nName=B\r\nValue=;ENV;X\r\n"
       "[CustomSearch4]\r\nName=C\r\nValue=;ENV;Y\r\n",
       {},
       [](const LoadedOptions& l) {
         const std::vector<CustomSearch> want = {{"A", ";ENV;X"}, {"C", ";ENV;Y"}};
         EXPECT_EQ(l.state.searches, want);
       },
       {},
       {}},
      {"a log level outside the list selects nothing and is kept",
       "",
       [](OptionsStoreTest&) {
         ASSERT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, registry::kImportServerKey,
                                         "LogLevel", std::int32_t{7}, reg::kRegDword),
                   0);
       },
       [](const LoadedOptions& l) { EXPECT_EQ(l.state.logLevel, -1); },
       {},
       [](OptionsStoreTest&, const options::SaveReport&) {
         EXPECT_EQ(
             registry::GetRegValue(reg::kHkeyLocalMachine, registry::kImportServerKey, "LogLevel"),
             "7");
       }},
      {"a text log level (the old demo's form) reads and is stored as a number",
       "",
       [](OptionsStoreTest&) {
         ASSERT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, registry::kImportServerKey,
                                         "LogLevel", std::string("2"), reg::kRegSz),
                   0);
       },
       [](const LoadedOptions& l) { EXPECT_EQ(l.state.logLevel, 2); },
       {},
       [](OptionsStoreTest&, const options::SaveReport&) {
         reg::HKey key = 0;
         ASSERT_EQ(reg::RegOpenKeyEx(reg::kHkeyLocalMachine, registry::kImportServerKey, 0,
                                     reg::kKeyRead, &key),
                   0);
         std::uint32_t type = 0;
         std::uint32_t size = 0;
         EXPECT_EQ(reg::RegQueryValueEx(key, "LogLevel", &type, nullptr, &size), 0);
         EXPECT_EQ(type, reg::kRegDword);
         reg::RegCloseKey(key);
       }},
  };
  for (const StoreCase& c : cases) {
    // Each case starts from an empty folder, a fresh user root and running services.
    stdfs::remove(Places().settingsFile);
    (void)registry::DeleteRegValue(reg::kHkeyCurrentUser, kUserKey,
                                   "CheckImport");  // absent already is as good
    (void)registry::DeleteRegValue(reg::kHkeyLocalMachine, registry::kImportServerKey,
                                   "LogLevel");  // absent already is as good
    stdfs::remove(services_.path() / "services.log");
    WriteFile(services_.path() / "zenvolta-server.service.state", "4\n");
    WriteFile(services_.path() / "zenvolta-importserver.service.state", "4\n");
    restarts_ = 0;
    Run(c);
  }
}

TEST_F(OptionsStoreTest, CredentialsAreShownInTheirBoxesAndWrittenOnEveryOk) {
  // Stored first as the discovery windows' writer would.
  std::string hex;
  ASSERT_TRUE(cipher::EncryptStoredCredentials({"admin", "a|b|c"}, &hex));
  SetUserValue(kDiscoveryKey, "DefaultWMISecurity", hex);
  using Pair = std::pair<std::string, std::string>;
  const auto stored = [] {
    cipher::StoredCredentials read{"<none>", "<none>"};
    EXPECT_TRUE(cipher::DecryptStoredCredentials(
        registry::GetRegValue(reg::kHkeyCurrentUser, kDiscoveryKey, "DefaultWMISecurity"),
        &read));
    return std::pair(read.user, read.password);
  };

  // The user and the password go into their boxes; a "|" in the password stays in it.
  LoadedOptions loaded = options::LoadOptions(places_);
  EXPECT_EQ(loaded.state.wmiUser, "admin");
  EXPECT_EQ(loaded.state.wmiPassword, "a|b|c");

  // OK with the boxes as they opened: the same credentials.
  OpenChangeSave();
  EXPECT_EQ(stored(), Pair("admin", "a|b|c"));

  // Only the user changed: the password shown goes with it.
  OpenChangeSave([](OptionsState& s, options::OptionsEdits&) { s.wmiUser = "root"; });
  EXPECT_EQ(stored(), Pair("root", "a|b|c"));

  // A user alone: an empty password.
  OpenChangeSave([](OptionsState& s, options::OptionsEdits&) { s.wmiPassword = ""; });
  EXPECT_EQ(stored(), Pair("root", ""));

  // A stored text without "|" leaves both boxes as they started.
  std::string bare;
  {
    cipher::cCrypto c;
    ASSERT_TRUE(c.SetEncryptionAlgorithm(cipher::kStoredCredentialsAlgorithm));
    c.SetPassword(cipher::StoredCredentialsPassPhrase());
    std::string sealed;
    ASSERT_TRUE(c.EncryptData("no bar here", &sealed));
    bare = c.ConvertBinary2Hex(sealed);
  }
  SetUserValue(kDiscoveryKey, "DefaultWMISecurity", bare);
  loaded = options::LoadOptions(places_);
  EXPECT_EQ(loaded.state.wmiUser, "");
  EXPECT_EQ(loaded.state.wmiPassword, "************");

  // A failing cipher keeps the old value and is named, without the password.
  places_.encrypt = [](const cipher::StoredCredentials&, std::string*) { return false; };
  options::SaveReport r = OpenChangeSave(
      [](OptionsState& s, options::OptionsEdits&) { s.wmiPassword = "new"; });
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyCurrentUser, kDiscoveryKey, "DefaultWMISecurity"),
            bare);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_NE(r.failures[0].find("DefaultWMISecurity: the encryption failed"), std::string::npos);
  EXPECT_EQ(r.failures[0].find("new"), std::string::npos);
  places_.encrypt = nullptr;

  // Both boxes emptied: the value goes.
  r = OpenChangeSave([](OptionsState& s, options::OptionsEdits&) {
    s.wmiUser = "";
    s.wmiPassword = "";
  });
  EXPECT_TRUE(r.failures.empty());
  EXPECT_EQ(UserValue(kDiscoveryKey, "DefaultWMISecurity"), "");
}

TEST_F(OptionsStoreTest, RefusedStoresAreNamedAndTheRestIsWritten) {
  MakeImportKey();
  WriteFile(places_.settingsFile, "[Options]\r\nRollOutINIFile=old\r\n");
  // A line feed in a box: that key is refused and keeps its value.
  options::SaveReport r = OpenChangeSave([](OptionsState& s, options::OptionsEdits&) {
    s.rollOutFile = "a\nb";
    s.checkImport = true;
  });
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0],
            "LUMITAX.INI [Options] RollOutINIFile: a line break or NUL cannot be stored");
  EXPECT_EQ(IniValue("Options", "RollOutINIFile"), "old");
  EXPECT_EQ(IniValue("Options", "RollOutSection"), "");
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyCurrentUser, kUserKey, "CheckImport"), "1");

  // A folder that cannot hold the file: every key is named, the registry still written.
  places_.settingsFile = dir_ / "Lumitax.mdb" / "LUMITAX.INI";
  r = OpenChangeSave([](OptionsState& s, options::OptionsEdits&) { s.autoImport = true; });
  EXPECT_EQ(r.failures.size(), 6u + 20u);
  EXPECT_EQ(r.failures[0], "LUMITAX.INI [Options] Logo: the file cannot be written");
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyCurrentUser, kUserKey, "AutoImport"), "1");
}

TEST_F(OptionsStoreTest, AMissingImportKeyIsNamedOnlyWhenItsBoxesChangedAndStillRestarts) {
  options::SaveReport r = OpenChangeSave();
  EXPECT_TRUE(r.failures.empty());
  r = OpenChangeSave([](OptionsState& s, options::OptionsEdits& e) {
    s.dbFile = "/srv/x.mdb";
    e.dbFile = true;
  });
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0], "Software\\Zenvolta\\Manager\\ImportServer DBFile: status 2");
  EXPECT_EQ(
      registry::GetRegValue(reg::kHkeyLocalMachine, registry::kImportServerKey, "DBFile"), "");
  EXPECT_TRUE(r.restarted);
  EXPECT_EQ(restarts_, 1);
  EXPECT_EQ(ServiceLog(),
            "stop zenvolta-server.service\nstop zenvolta-importserver.service\n"
            "start zenvolta-server.service\nstart zenvolta-importserver.service\n");
}

TEST_F(OptionsStoreTest, CustomValueNamesGoToTheRowOfTheirBox) {
  OpenChangeSave([](OptionsState& s, options::OptionsEdits& e) {
    s.customNames[3] = "Garanti";
    e.customNames[3] = true;
    s.customNames[4] = "not flagged";
    e.customNames[4] = false;
  });
  const auto rows = dbtest::ReadRows(dbPath_, "SELECT * FROM CustomDef ORDER BY ID");
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[3].at("Value").ToText(), "Garanti");
  EXPECT_EQ(rows[4].at("Value").ToText(), "Custom Value 4");
  // A table without row 7: its box is empty and not saved.
  ASSERT_TRUE(db_->Execute("DELETE FROM CustomDef WHERE ID = 7").ok());
  ASSERT_TRUE(customDef_->Requery().ok());
  const LoadedOptions loaded = options::LoadOptions(places_);
  EXPECT_EQ(loaded.state.customNames[7], "");
  EXPECT_FALSE(loaded.customRows[7]);
  const options::SaveReport r = OpenChangeSave([](OptionsState& s, options::OptionsEdits& e) {
    s.customNames[7] = "lost";
    e.customNames[7] = true;
  });
  EXPECT_TRUE(r.failures.empty());
  EXPECT_EQ(dbtest::ReadRows(dbPath_, "SELECT * FROM CustomDef").size(), 9u);
}

// A user who may not write the machine's keys: both import-server values are named with 5, the
// rest is written and the changed log level still restarts the services.
TEST_F(OptionsStoreTest, AReadOnlyMachineRootIsNamedAndTheRestWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the folders to another user";
  MakeImportKey();
  ASSERT_EQ(registry::CreateRegKey(kUserKey, reg::kHkeyCurrentUser), 0);
  reg::CloseRegistry();
  customDef_.reset();
  db_.reset();
  const auto open = stdfs::perms(0777);
  for (const stdfs::path& d : {dir_.path(), registry_.path(), services_.path()})
    stdfs::permissions(d, open);
  for (const stdfs::path& f :
       {registry_ / "user.db", stdfs::path(dbPath_), services_ / "zenvolta-server.service.state",
        services_ / "zenvolta-importserver.service.state"})
    stdfs::permissions(f, stdfs::perms(0666));
  // The user's own root belongs to the user.
  for (const char* name : {"user.db", "user.db-journal"})
    if (stdfs::exists(registry_ / name)) {
      ASSERT_EQ(chown((registry_ / name).c_str(), 65534, 65534), 0) << name;
    }
  const stdfs::path result = dir_ / "failures.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(3);
    auto db = dbtest::Open(dbPath_);
    std::unique_ptr<jet::Recordset> rs;
    if (!db || !db->OpenRecordset("SELECT * FROM CustomDef", &rs).ok()) _exit(4);
    places_.customDef = rs.get();
    const options::SaveReport r = OpenChangeSave([](OptionsState& st, options::OptionsEdits& e) {
      st.logLevel = 1;
      e.logLevel = true;
      st.checkImport = true;
    });
    std::string text;
    for (const std::string& f : r.failures) text += f + "\n";
    WriteFile(result, text + (r.restarted ? "restarted\n" : ""));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadFile(result),
            "Software\\Zenvolta\\Manager\\ImportServer DBFile: status 5\n"
            "Software\\Zenvolta\\Manager\\ImportServer LogLevel: status 5\n"
            "restarted\n");
  // The changed box restarts the services all the same.
  EXPECT_EQ(ServiceLog(),
            "stop zenvolta-server.service\nstop zenvolta-importserver.service\n"
            "start zenvolta-server.service\nstart zenvolta-importserver.service\n");
  EXPECT_EQ(IniValue("Options", "Logo"), "1");
  reg::CloseRegistry();
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyCurrentUser, kUserKey, "CheckImport"), "1");
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyLocalMachine, registry::kImportServerKey, "LogLevel"),
            "");
}

// The custom-search editor: adding, refusing, loading back.
TEST(CustomSearchEditor, AddingRefusesAFullListEmptyBoxesAndRepeatedValues) {
  std::vector<CustomSearch> list;
  options::SearchBoxes b;
  b.kind = 0;
  b.iniFile = "c:\\a.ini";
  b.iniSection = "S";
  b.iniKey = "K";
  b.name = "One";
  EXPECT_EQ(options::AddSearch(list, b), options::AddRefusal::kNone);
  EXPECT_EQ(list.back().value, ";INI;c:\\a.ini;S;K");
  EXPECT_EQ(options::AddSearch(list, b), options::AddRefusal::kDuplicate);
  b.name = "Other name, same value";
  EXPECT_EQ(options::AddSearch(list, b), options::AddRefusal::kDuplicate);
  b.kind = 1;
  b.hive = "HKEY_USERS";
  b.regKey = "K";
  b.regValue = "V";
  b.name = "One";  // the same name with another value is allowed
  EXPECT_EQ(options::AddSearch(list, b), options::AddRefusal::kNone);
  EXPECT_EQ(list.back().value, ";REG;HKEY_USERS;K;V");
  b.kind = 2;
  b.variable = " ";  // blanks count as filled
  EXPECT_EQ(options::AddSearch(list, b), options::AddRefusal::kNone);
  EXPECT_EQ(list.back().value, ";ENV; ");
  b.name = "";
  EXPECT_EQ(options::AddSearch(list, b), options::AddRefusal::kEmptyBox);
  b.name = "x";
  b.kind = 1;
  b.hive = "";
  EXPECT_EQ(options::AddSearch(list, b), options::AddRefusal::kEmptyBox);
  while (list.size() < 10) list.push_back({"n", ";ENV;" + std::to_string(list.size())});
  options::SearchBoxes empty;
  EXPECT_EQ(options::AddSearch(list, empty), options::AddRefusal::kListFull);
}

TEST(CustomSearchEditor, LoadingBackRunsEachKindWhoseMarkerTheTextHolds) {
  struct Case {
    const char* value;
    bool loaded;
    int kind;                        // the kind selected at the end
    std::vector<std::string> boxes;  // file, section, key; hive, key path, value; variable
  };
  const Case cases[] = {
      // The later tests split an INI search again; the environment box takes all after 5.
      {";INI;a;b;x;ENV", true, 2, {"a", "b", "x;ENV", "", "", "", "a;b;x;ENV"}},
      {";INI;f;s;k;REG", true, 1, {"f", "s", "k;REG", "f", "s", "k;REG", ""}},
      {";INI;;sec;key", true, 0, {"", "sec", "key", "", "", "", ""}},
      {";REG;HKEY_CURRENT_USER;Software\\A;Val;ue",
       true,
       1,
       {"", "", "", "HKEY_CURRENT_USER", "Software\\A", "Val;ue", ""}},
      {";REG;;k;v", true, 1, {"", "", "", "", "k", "v", ""}},
      {";ENV;PATH", true, 2, {"", "", "", "", "", "", "PATH"}},
      {";ENV;", true, 2, {"", "", "", "", "", "", ""}},
      // A hand-edited text short of separators fills what it has.
      {";INI;only", true, 0, {"only", "", "", "", "", "", ""}},
      {";INI;one;two", true, 0, {"one", "two", "", "", "", "", ""}},
      {";INI", true, 0, {"", "", "", "", "", "", ""}},
      // Anywhere in the text, not only at its front; letter case counts.
      {"x;INI;a;b;c", true, 0, {"", "a", "b;c", "", "", "", ""}},
      {";ini;a;b;c", false, 0, {"", "", "", "", "", "", ""}},
      {"", false, 0, {"", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    options::SearchBoxes b;
    EXPECT_EQ(options::LoadSearchIntoBoxes({"Name", c.value}, b), c.loaded);
    EXPECT_EQ(b.kind, c.kind);
    EXPECT_EQ(b.name, "Name");
    const std::vector<std::string> got = {b.iniFile, b.iniSection, b.iniKey, b.hive,
                                          b.regKey,  b.regValue,   b.variable};
    EXPECT_EQ(got, c.boxes);
  }
  // A search loaded unchanged and added again is refused as the same search.
  for (const char* value : {";INI;c:\\a.ini;Info;Tag", ";REG;HKEY_USERS;K;V", ";ENV;PATH"}) {
    SCOPED_TRACE(value);
    options::SearchBoxes b;
    ASSERT_TRUE(options::LoadSearchIntoBoxes({"Name", value}, b));
    std::vector<CustomSearch> list = {{"Name", value}};
    EXPECT_EQ(options::AddSearch(list, b), options::AddRefusal::kDuplicate);
  }
}

}  // namespace
