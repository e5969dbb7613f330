/*
 * Checks how the SNMP and WMI members of a discovered host are merged into a unit record. A reader
 * function looks up a member by name and reports whether it was found, so the tests can describe a
 * host with a plain map. Each test clears a record, seeds some members, runs GetSNMPData or
 * GetWMIObjInfo with a reader and compares the result. The map-based WMI cases start from EmptyWmi
 * and then name just the members they are about.
 */
#include "common/discovery/UnitFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "common/units/CurrentUnitFields.h"

namespace {

// A host record whose members are the map's entries, read by name without regard to case.
discovery::MemberReader Reader(const std::map<std::string, dat::Variant>& members) {
  // The map is captured by value, because callers pass temporaries that are gone before the reader
  // is used.
  return [members](std::string_view name, dat::Variant* out) {
    for (const auto& [n, v] : members) {
      // Comparing sizes first keeps std::equal from reading past the end of the shorter name.
      if (n.size() == name.size() &&
          std::equal(n.begin(), n.end(), name.begin(),
                     [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
        *out = v;
        return true;
      }
    }
    // A missing member is reported by the return value alone and *out stays as it was.
    return false;
  };
}

// A WMI record with every member the merge reads, empty.
std::map<std::string, dat::Variant> EmptyWmi() {
  // An empty text still counts as present: the reader returns true for it, unlike for a name that
  // is not in the map.
  std::map<std::string, dat::Variant> m;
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
    m[n] = dat::Variant(std::string());
  // The status is added apart from the texts because it is a number.
  m["SystemStatus"] = dat::Variant::Integer(0);
  return m;
}

TEST(discovery_fields, SnmpCopiesEveryMemberAndStopsAtAMissingOne) {
  dat::UnitRecord f;
  units::ClearUnitRecord(f);
  f.OS = "old";
  f.MacVendor = "kept";
  // Just two members are offered, the first in lower case to show that case is ignored. The copy
  // takes BackupEnhet and has ended before it reaches OS, which therefore stays "old".
  const auto snmp = Reader({{"backupenhet", dat::Variant("tape")}, {"BiosDato", dat::Variant("")}});
  discovery::GetSNMPData(snmp, f);
  EXPECT_EQ(f.BackupEnhet, dat::Variant("tape"));
  EXPECT_EQ(f.OS, dat::Variant("old")) << "members after the missing one keep their values";
  EXPECT_EQ(f.MacVendor, dat::Variant("kept"));
}

TEST(discovery_fields, WmiMergeRules) {
  struct Case {
    const char* what;
    std::map<std::string, dat::Variant> buffer;  // before, as texts
    std::map<std::string, dat::Variant> wmi;
    std::string member;
    std::string expected;
  };
  // Finds the member by walking the record's names. An unknown name changes nothing, so a misspelt
  // buffer entry goes unreported.
  auto set = [](dat::UnitRecord& f, const std::string& name, const dat::Variant& v) {
    for (int i = 0; i < dat::kUnitMemberCount; ++i)
      if (name == dat::UnitMemberName(i)) *dat::UnitVariantMember(f, i) = v;
  };
  auto get = [](dat::UnitRecord& f, const std::string& name) {
    for (int i = 0; i < dat::kUnitMemberCount; ++i) {
      if (name == dat::UnitMemberName(i)) {
        std::string s;
        // Every member is compared as text, so one column of expected strings serves all cases.
        dat::UnitVariantMember(f, i)->ToText(&s);
        return s;
      }
    }
    // No case expects this text, so a misspelt member name fails instead of passing as empty.
    return std::string("?");
  };
  // The buffer is what the record holds before the WMI merge. OS is replaced, while the name and
  // BiosVer are filled only when empty. Memory replaces a value when it says "Chip" with a
  // capital, and "8 chip" only fills an empty one; "Notebook" is matched by case as well. Messages
  // are appended without a separator, since each brings its own leading semicolon: ";a|b|c" and
  // ";d|e|f" give ";a|b|c;d|e|f".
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
    // Names here must be spelt as in EmptyWmi: the map itself minds case, and another spelling
    // would add a second entry beside the empty one.
    for (const auto& [n, v] : c.wmi) wmi[n] = v;
    discovery::GetWMIObjInfo(Reader(wmi), f);
    EXPECT_EQ(get(f, c.member), c.expected) << c.what;
  }
}

TEST(discovery_fields, WorseSystemStatusWins) {
  // The higher number is the worse status: 3 against 2 stays 3, and 1 against 2 becomes 2.
  for (auto [snmp, wmi, expected] : {std::tuple{3, 2, 3}, {1, 2, 2}, {0, 0, 0}}) {
    dat::UnitRecord f;
    units::ClearUnitRecord(f);
    f.SystemStatus = static_cast<std::int16_t>(snmp);
    auto m = EmptyWmi();
    m["SystemStatus"] = dat::Variant::Integer(static_cast<std::int16_t>(wmi));
    discovery::GetWMIObjInfo(Reader(m), f);
    EXPECT_EQ(f.SystemStatus, expected);
  }
}

TEST(discovery_fields, TheWmiBrowsersRecordByName) {
  com::WMIInfo info;
  info.SystemName = "host6";
  info.OS = "Windows 10 Pro";
  // "Laptop" leads to Portable just as "Notebook" does in the merge cases.
  info.ChassisType = "Laptop";
  info.SystemStatus = 2;
  info.ErrorMessage = ";d|Warning|disk";
  dat::UnitRecord f;
  units::ClearUnitRecord(f);
  f.ErrorMessage = ";d|Info|snmp";
  discovery::GetWMIObjInfo(discovery::WmiInfoReader(info), f);
  EXPECT_EQ(f.Datamaskinnavn, dat::Variant("host6"));
  EXPECT_EQ(f.OS, dat::Variant("Windows 10 Pro"));
  EXPECT_EQ(f.UnitType, dat::Variant("Portable"));
  EXPECT_EQ(f.SystemStatus, 2);
  EXPECT_EQ(f.ErrorMessage, dat::Variant(";d|Info|snmp;d|Warning|disk"));
  dat::Variant v;
  EXPECT_TRUE(discovery::WmiInfoReader(info)("systemname", &v)) << "names without case";
  EXPECT_FALSE(discovery::WmiInfoReader(info)("NoSuchMember", &v));
}

}  // namespace
