/*
 * Checks how slot 41 gets its list of shares, and how a closing step settles which source wins for
 * the slots of the agent's state. The share tests set OSFamily and run SharesStep: "NT" reads a
 * Samba configuration below a test root, while "WIN98" reads sub-keys of the registry. The merge
 * tests are driven by a table in which a case fills LocalWMIInfo, AgentFields or Info,
 * ClosingMergeStep runs, and the case then checks the same state. The merge must run after its
 * sources are filled, since its rules depend on which of them are empty.
 */
#include "agent/collectors/Shares.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "agent/collectors/GetInfo.h"
#include "tests/agent/collectors/CollectorFixture.h"

namespace {

using collectortest::CollectorTest;
using collectortest::Put;

class SharesStep : public CollectorTest {};

// The [global] section gives no share, and IPC$ comes last with an empty path although the
// configuration does not name it. Each entry starts with its own semicolon, so the list as a whole
// starts with one too.
TEST_F(SharesStep, NtListsThisComputersSharesInOrder) {
  testsupport::TempDir tree;
  testsupport::ScopedEnv root("ZENVOLTA_SYSROOT", tree.path().c_str());
  Put(tree / "usr/sbin/smbd", "");
  Put(tree / "etc/samba/smb.conf",
      "[global]\nworkgroup = W\n[C$]\npath = /\n[Data]\npath = /srv/data\n");
  state.Form1.OSFamily = "NT";
  agent::DebugOption = "1";
  agent::SharesStep(state);
  EXPECT_EQ(Slot(41), ";C$ (Path: /);Data (Path: /srv/data);IPC$ (Path: )");
  EXPECT_EQ(state.Form1.ProgressValue, 1);
  EXPECT_EQ(Log(), "Getting Shares Information\r\n");
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  // The second run adds its line to the same log, so the English line is still expected in front
  // of the Norwegian one.
  agent::SharesStep(state);
  EXPECT_EQ(Log(), "Getting Shares Information\r\nIdentifiserer Ressurser\r\n");

  std::string list = ";kept";
  // GetShares appends to the list it is given, so ";kept" stays in front. Its result is one more
  // than the number of entries added: three shares give 4, and the unknown host below gives 1 with
  // nothing added.
  EXPECT_EQ(agent::GetShares("127.0.0.1", list), 4);
  EXPECT_EQ(list, ";kept;C$ (Path: /);Data (Path: /srv/data);IPC$ (Path: )");
  std::string none;
  EXPECT_EQ(agent::GetShares("fileserver", none), 1);
  EXPECT_EQ(none, "");
}

TEST_F(SharesStep, NtWithoutShareServersLeavesTheSlotEmpty) {
  testsupport::TempDir tree;
  testsupport::ScopedEnv root("ZENVOLTA_SYSROOT", tree.path().c_str());
  state.Form1.OSFamily = "NT";
  // An old text in the slot shows that the NT road overwrites it even when no share is found, so a
  // stale list cannot survive.
  state.Info[41] = dat::Variant("old");
  agent::SharesStep(state);
  EXPECT_EQ(Slot(41), "");
}

// Each sub-key of LanMan is a share, named after the key. PRINT has a value but no Path, and is
// still listed, with an empty path.
TEST_F(SharesStep, Windows9xSharesFromTheLanManKey) {
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Network\\LanMan";
  SetText(key + "\\DOCS", "Path", "C:\\DOCS");
  SetText(key + "\\PRINT", "Remark", "no path");
  state.Form1.OSFamily = "WIN98";
  agent::SharesStep(state);
  EXPECT_EQ(Slot(41), ";DOCS (Path: C:\\DOCS);PRINT (Path: )");
  EXPECT_EQ(state.Form1.ProgressValue, 0);  // no progress step on 9x
}

// A LanMan key of many shares, each with its path.
class ManyShares : public reg::RegistryProvider {
 public:
  explicit ManyShares(int count) {
    for (int i = 0; i < count; ++i) {
      char name[16];
      // Four digits with leading zeros keep the names in the same order whether they are sorted as
      // text or by number, so S0000 stays first for the counts used here.
      std::snprintf(name, sizeof name, "S%04d", i);
      names_.push_back(name);
    }
  }
  // Paths are relative to the key where the provider is mounted: the empty path is LanMan itself
  // and lists the shares, and a share has no sub-keys of its own.
  std::vector<std::string> SubKeys(std::string_view path) const override {
    return path.empty() ? names_ : std::vector<std::string>{};
  }
  std::vector<Value> Values(std::string_view path) const override {
    if (path.empty()) return {};
    // Registry strings carry their closing NUL as part of the data. It is added as a std::string
    // of length one because appending the literal "\0" would add nothing.
    return {{"Path", reg::kRegSz, "C:\\" + std::string(path) + std::string(1, '\0')}};
  }

 private:
  std::vector<std::string> names_;
};

// A key of more than 1020 shares is listed whole, not taken for a key that cannot be opened.
TEST_F(SharesStep, Windows9xListsEveryShareOfALargeKey) {
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Network\\LanMan";
  for (int count : {1020, 1021, 1500}) {
    ASSERT_EQ(reg::MountProvider(key, std::make_shared<ManyShares>(count)), 0);
    // Emptied on each turn so that the list from the previous count cannot stand in for this one.
    state.Info[41] = dat::Variant();
    state.Form1.OSFamily = "WIN98";
    agent::SharesStep(state);
    const std::string slot = Slot(41);
    // Names and paths hold no semicolon, so counting them counts the entries: 1021 shares must
    // give exactly 1021.
    EXPECT_EQ(std::count(slot.begin(), slot.end(), ';'), count);
    const std::string first = ";S0000 (Path: C:\\S0000)";
    EXPECT_EQ(slot.substr(0, first.size()), first) << count;
  }
  EXPECT_EQ(reg::MountProvider(key, nullptr), 0);
}

// Unlike the NT road without shares, which overwrites the slot, these two cases must leave it
// untouched as an empty variant.
TEST_F(SharesStep, OtherFamiliesAndA9xPcWithoutTheKeyListNothing) {
  state.Form1.OSFamily = "WIN95";
  agent::SharesStep(state);
  EXPECT_TRUE(state.Info[41].IsEmpty());
  state.Form1.OSFamily = "";
  agent::SharesStep(state);
  EXPECT_TRUE(state.Info[41].IsEmpty());
}

// One rule of the merge: given prepares the state before the step and check reads it afterwards.
// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct MergeCase {
  const char* name;
  std::function<void(agent::AgentState&)> given;
  std::function<void(const agent::AgentState&)> check;
};

std::string Text(const dat::Variant& v) {
  return agent::VariantText(v);
}

// The lambdas take auto so that they need not name the state's type; std::function fixes it when
// the table is built. Fields that a case does not set keep what the fixture gives them, so a new
// case should set all that its rule depends on.
const MergeCase kMergeCases[] = {
    {"WmiStatusAboveSnmpWins",
     [](auto& s) {
       // Together with the next case this shows that the higher status is kept: 3 against 2 gives
       // 3, and 1 against 2 leaves 2.
       s.LocalWMIInfo.SystemStatus = 3;
       s.AgentFields.SystemStatus = 2;
     },
     [](const auto& s) { EXPECT_EQ(s.AgentFields.SystemStatus, 3); }},
    {"WmiStatusBelowSnmpKeepsSnmp",
     [](auto& s) {
       s.LocalWMIInfo.SystemStatus = 1;
       s.AgentFields.SystemStatus = 2;
     },
     [](const auto& s) { EXPECT_EQ(s.AgentFields.SystemStatus, 2); }},
    {"MemoryWithoutChipGivesWayToSnmp",
     [](auto& s) {
       // The WMI text is used over SNMP's when it names chips. This one does not, so the SNMP
       // figure takes slot 4, though both sources have a value.
       s.LocalWMIInfo.Memory = dat::Variant("512 MB");
       s.AgentFields.MEM = dat::Variant("523760 KB");
     },
     [](const auto& s) { EXPECT_EQ(Text(s.Info[4]), "523760 KB"); }},
    {"MemoryNamingChipsOutranksSnmp",
     [](auto& s) {
       s.LocalWMIInfo.Memory = dat::Variant("512 MB (2 Chips)");
       s.AgentFields.MEM = dat::Variant("523760 KB");
     },
     [](const auto& s) { EXPECT_EQ(Text(s.Info[4]), "512 MB (2 Chips)"); }},
    {"UnresolvedAddressTakesTheSnmpAddress",
     [](auto& s) {
       // The broadcast address stands for a name that was not resolved, so it is replaced as if
       // the slot were empty.
       s.Info[11] = dat::Variant("255.255.255.255");
       s.AgentFields.ipAdr = dat::Variant("10.1.2.3");
     },
     [](const auto& s) { EXPECT_EQ(Text(s.Info[11]), "10.1.2.3"); }},
    {"ResolvedAddressIsKept",
     [](auto& s) {
       s.Info[11] = dat::Variant("192.168.1.20");
       s.AgentFields.ipAdr = dat::Variant("10.1.2.3");
     },
     [](const auto& s) { EXPECT_EQ(Text(s.Info[11]), "192.168.1.20"); }},
    {"ZeroMacTakesTheWmiMac",
     [](auto& s) {
       s.Info[6] = dat::Variant("00:00:00:00:00:00");
       s.LocalWMIInfo.MAC = dat::Variant("00:0C:29:3A:0B:F1");
     },
     [](const auto& s) { EXPECT_EQ(Text(s.Info[6]), "00:0C:29:3A:0B:F1"); }},
    {"RealMacIsKept",
     [](auto& s) {
       s.Info[6] = dat::Variant("52:54:00:12:34:56");
       s.LocalWMIInfo.MAC = dat::Variant("00:0C:29:3A:0B:F1");
     },
     [](const auto& s) { EXPECT_EQ(Text(s.Info[6]), "52:54:00:12:34:56"); }},
    {"NotebookGivesPortable",
     [](auto& s) {
       // The chassis type does two things: it goes to slot 57 as it is, and "Notebook" also
       // replaces the unit type in slot 40.
       s.Info[40] = dat::Variant("Server");
       s.LocalWMIInfo.ChassisType = dat::Variant("Notebook");
     },
     [](const auto& s) {
       EXPECT_EQ(Text(s.Info[40]), "Portable");
       EXPECT_EQ(Text(s.Info[57]), "Notebook");
     }},
    {"OtherChassisKeepsTheUnitType",
     [](auto& s) {
       s.Info[40] = dat::Variant("Workstation");
       s.LocalWMIInfo.ChassisType = dat::Variant("Desktop, notebook-sized");  // case counts
     },
     [](const auto& s) { EXPECT_EQ(Text(s.Info[40]), "Workstation"); }},
    {"SnmpProcessorIsKept",
     [](auto& s) {
       // An SNMP processor blocks the WMI one, but the merge does not copy it to the slot either:
       // the earlier text stays. The next case leaves the SNMP field empty, and then the WMI text
       // replaces the earlier one.
       s.Info[1] = dat::Variant("Earlier text");
       s.AgentFields.CPU = dat::Variant("SNMP CPU");
       s.LocalWMIInfo.CPU = dat::Variant("WMI CPU");
     },
     [](const auto& s) { EXPECT_EQ(Text(s.Info[1]), "Earlier text"); }},
    {"WmiProcessorWithoutSnmp",
     [](auto& s) {
       s.Info[1] = dat::Variant("Earlier text");
       s.LocalWMIInfo.CPU = dat::Variant("WMI CPU");
     },
     [](const auto& s) { EXPECT_EQ(Text(s.Info[1]), "WMI CPU"); }},
    {"NotAvailableCountsAsAComputerName",
     [](auto& s) {
       // The Norwegian text for "not available" is not empty, so the merge treats it as a name and
       // keeps it.
       s.Info[17] = dat::Variant("Ikke tilgjengelig");
       s.LocalWMIInfo.SystemName = dat::Variant("WS-042");
     },
     [](const auto& s) { EXPECT_EQ(Text(s.Info[17]), "Ikke tilgjengelig"); }},
    {"EmptyComputerNameTakesTheWmiName",
     [](auto& s) { s.LocalWMIInfo.SystemName = dat::Variant("WS-042"); },
     [](const auto& s) { EXPECT_EQ(Text(s.Info[17]), "WS-042"); }},
    {"WmiSharesReplaceTheList",
     [](auto& s) {
       s.Info[41] = dat::Variant(";C$ (Path: /)");
       s.LocalWMIInfo.Shares = dat::Variant(";Data (Path: /srv/data)");
     },
     [](const auto& s) { EXPECT_EQ(Text(s.Info[41]), ";Data (Path: /srv/data)"); }},
    {"StatusMessagesAreAppended",
     [](auto& s) {
       // The SNMP message comes first and the WMI one is joined on without a separator, since each
       // already starts with a semicolon.
       s.AgentFields.ErrorMessage = dat::Variant(";12/1/2026 8:00:00 AM|Warning|SNMP");
       s.LocalWMIInfo.ErrorMessage = dat::Variant(";12/1/2026 8:00:01 AM|Error|Disk");
     },
     [](const auto& s) {
       EXPECT_EQ(Text(s.AgentFields.ErrorMessage),
                 ";12/1/2026 8:00:00 AM|Warning|SNMP;12/1/2026 8:00:01 AM|Error|Disk");
     }},
    {"SnmpValuesFillWhatWmiLeftEmpty",
     [](auto& s) {
       s.AgentFields.Monitor = dat::Variant("SNMP monitor");
       s.AgentFields.Nettverkskort = dat::Variant("SNMP card");
       s.AgentFields.OS = dat::Variant("SNMP OS");
       s.AgentFields.CPUSpeed = dat::Variant("2400");
       s.LocalWMIInfo.CPUSpeed = dat::Variant("2394");
     },
     [](const auto& s) {
       EXPECT_EQ(Text(s.Info[29]), "SNMP monitor");
       EXPECT_EQ(Text(s.Info[15]), "SNMP card");
       EXPECT_EQ(Text(s.Info[2]), "SNMP OS");
       EXPECT_EQ(Text(s.Info[53]), "2400");  // the SNMP speed is the last word
     }},
    {"WmiValuesOutrankSnmpWhereTheyExist",
     [](auto& s) {
       // Monitor and OS have both sources and WMI wins; the tape drive and the asset tag are given
       // by WMI alone and go straight to slots 24 and 56.
       s.AgentFields.Monitor = dat::Variant("SNMP monitor");
       s.AgentFields.OS = dat::Variant("SNMP OS");
       s.LocalWMIInfo.Monitor = dat::Variant("WMI monitor");
       s.LocalWMIInfo.OS = dat::Variant("WMI OS");
       s.LocalWMIInfo.TapeDrive = dat::Variant("Tape");
       s.LocalWMIInfo.AssetTag = dat::Variant("A-17");
     },
     [](const auto& s) {
       EXPECT_EQ(Text(s.Info[29]), "WMI monitor");
       EXPECT_EQ(Text(s.Info[2]), "WMI OS");
       EXPECT_EQ(Text(s.Info[24]), "Tape");
       EXPECT_EQ(Text(s.Info[56]), "A-17");
     }},
};

class ClosingMerge : public CollectorTest, public ::testing::WithParamInterface<MergeCase> {};

// The fixture is built anew for each case, so no case sees the state another one left.
TEST_P(ClosingMerge, Rule) {
  GetParam().given(state);
  agent::ClosingMergeStep(state);
  GetParam().check(state);
}

INSTANTIATE_TEST_SUITE_P(Rules, ClosingMerge, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Guards against a merge that copies empty fields: the filled slots 4 and 40 must survive, and the
// empty name, message and status must stay as they were.
TEST_F(CollectorTest, ClosingMergeOfEmptyRecordsChangesNothing) {
  state.Info[4] = dat::Variant("4096");
  state.Info[40] = dat::Variant("Workstation");
  agent::ClosingMergeStep(state);
  EXPECT_EQ(Slot(4), "4096");
  EXPECT_EQ(Slot(40), "Workstation");
  EXPECT_TRUE(state.Info[17].IsEmpty());
  EXPECT_TRUE(state.AgentFields.ErrorMessage.IsEmpty());
  EXPECT_EQ(state.AgentFields.SystemStatus, 0);
}

}  // namespace
