#include "common/discovery/UnitFields.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/units/CurrentUnitFields.h"
#include "platform/com/Dispatch.h"

namespace {

// A host record whose members are the map's entries, read by name.
class FakeRecord : public com::Dispatch {
 public:
  explicit FakeRecord(std::map<std::string, com::Value> members) : members_(std::move(members)) {
    long id = 1;
    for (const auto& [name, value] : members_) {
      const std::string n = name;
      table_.Add(n, id++, com::DispKind::kGet,
                 [n](com::Dispatch& self, com::DispArgs&, com::Value* r) {
                   *r = static_cast<FakeRecord&>(self).members_.at(n);
                   return com::Error{};
                 });
    }
  }
  const com::DispatchTable& Table() const override { return table_; }

 private:
  std::map<std::string, com::Value> members_;
  com::DispatchTable table_;
};

// A WMI record with every member the merge reads, empty.
std::map<std::string, com::Value> EmptyWmi() {
  std::map<std::string, com::Value> m;
  for (const char* n : {"SystemName",
                        "BiosVersion",
                        "ComputerType",
                        "CPU",
                        "Disk",
                        "SerialNumber",
                        "HDC",
                        "Keyboard",
                        "Mouse",
                        "Monitor",
                        "Memory",
                        "OS",
                        "NetworkAdapter",
                        "MAC",
                        "HardDisk",
                        "SoundDevice",
                        "USBController",
                        "VideoController",
                        "VideoChip",
                        "VideoMemory",
                        "CDROM",
                        "Shares",
                        "CPUSpeed",
                        "MemoryTotal",
                        "AssetTag",
                        "ChassisType",
                        "TapeDrive",
                        "UserName",
                        "SMBios",
                        "ErrorMessage",
                        "MonitorEDID"})
    m[n] = com::Value(std::string());
  m["SystemStatus"] = com::Value(std::int16_t{0});
  return m;
}

TEST(discovery_fields, SnmpCopiesEveryMemberAndStopsAtAMissingOne) {
  dat::UnitRecord f;
  units::ClearUnitRecord(f);
  f.OS = "old";
  f.MacVendor = "kept";
  FakeRecord snmp({{"BackupEnhet", com::Value("tape")}, {"BiosDato", com::Value("")}});
  discovery::GetSNMPData(snmp, f);
  EXPECT_EQ(f.BackupEnhet, dat::Variant("tape"));
  EXPECT_EQ(f.OS, dat::Variant("old")) << "members after the missing one keep their values";
  EXPECT_EQ(f.MacVendor, dat::Variant("kept"));
}

TEST(discovery_fields, WmiMergeRules) {
  struct Case {
    const char* what;
    std::map<std::string, com::Value> buffer;  // before, as texts
    std::map<std::string, com::Value> wmi;
    std::string member;
    std::string expected;
  };
  auto set = [](dat::UnitRecord& f, const std::string& name, const com::Value& v) {
    for (int i = 0; i < dat::kUnitMemberCount; ++i)
      if (name == dat::UnitMemberName(i)) *dat::UnitVariantMember(f, i) = v.ToString();
  };
  auto get = [](dat::UnitRecord& f, const std::string& name) {
    for (int i = 0; i < dat::kUnitMemberCount; ++i) {
      if (name == dat::UnitMemberName(i)) {
        std::string s;
        dat::UnitVariantMember(f, i)->ToText(&s);
        return s;
      }
    }
    return std::string("?");
  };
  const Case cases[] = {
      {"WMI OS wins", {{"OS", "snmp os"}}, {{"OS", "wmi os"}}, "OS", "wmi os"},
      {"SNMP name stays",
       {{"Datamaskinnavn", "snmp"}},
       {{"SystemName", "wmi"}},
       "Datamaskinnavn",
       "snmp"},
      {"name filled", {}, {{"SystemName", "wmi"}}, "Datamaskinnavn", "wmi"},
      {"Chip replaces", {{"MEM", "snmp"}}, {{"Memory", "8 Chip"}}, "MEM", "8 Chip"},
      {"chip fills only", {{"MEM", "snmp"}}, {{"Memory", "8 chip"}}, "MEM", "snmp"},
      {"chip fills empty", {}, {{"Memory", "8 chip"}}, "MEM", "8 chip"},
      {"BiosVer kept", {{"BiosVer", "snmp"}}, {{"BiosVersion", "wmi"}}, "BiosVer", "snmp"},
      {"Notebook", {{"UnitType", "PC"}}, {{"ChassisType", "Notebook"}}, "UnitType", "Portable"},
      {"notebook", {{"UnitType", "PC"}}, {{"ChassisType", "notebook"}}, "UnitType", "PC"},
      {"messages joined",
       {{"ErrorMessage", ";a|b|c"}},
       {{"ErrorMessage", ";d|e|f"}},
       "ErrorMessage",
       ";a|b|c;d|e|f"},
      {"messages alone", {}, {{"ErrorMessage", ";d|e|f"}}, "ErrorMessage", ";d|e|f"},
      {"empty shares kept", {{"Shares", "s"}}, {{"Shares", ""}}, "Shares", "s"},
  };
  for (const Case& c : cases) {
    dat::UnitRecord f;
    units::ClearUnitRecord(f);
    for (const auto& [n, v] : c.buffer) set(f, n, v);
    auto wmi = EmptyWmi();
    for (const auto& [n, v] : c.wmi) wmi[n] = v;
    FakeRecord record(wmi);
    discovery::GetWMIObjInfo(record, f);
    EXPECT_EQ(get(f, c.member), c.expected) << c.what;
  }
}

TEST(discovery_fields, WorseSystemStatusWins) {
  for (auto [snmp, wmi, expected] : {std::tuple{3, 2, 3}, {1, 2, 2}, {0, 0, 0}}) {
    dat::UnitRecord f;
    units::ClearUnitRecord(f);
    f.SystemStatus = static_cast<std::int16_t>(snmp);
    auto m = EmptyWmi();
    m["SystemStatus"] = com::Value(static_cast<std::int16_t>(wmi));
    FakeRecord record(m);
    discovery::GetWMIObjInfo(record, f);
    EXPECT_EQ(f.SystemStatus, expected);
  }
}

}  // namespace
