/*
 * Translates interface, chassis and condition codes into names or levels, and gathers the drives
 * and volumes of a host. An answer carries one field of a drive or volume, so StoreDriveRow and
 * StoreVolumeRow merge the fields by key into the tables of the shared SNMP state.
 * ComposeRaidLists turns the finished rows into text lists in the host record, so it has to run
 * after the answers have been stored.
 */
#include "snmpbrowser/device/DeviceTables.h"

#include <cstring>
#include <string_view>

#include "base/text/Cp1252.h"
#include "base/text/VbStrings.h"
#include "common/text/VbFormat.h"
#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/device/DecodeRows.h"
#include "snmpbrowser/device/DeviceSettings.h"

namespace snmpdevice {
namespace {

struct IfTypeEntry {
  const char* value;
  const char* name;
};

// Interface types, compared exactly.
// clang-format off
constexpr IfTypeEntry kIfTypes[] = {
    {"0", "Unknown"},  {"1", "Unknown"},   {"2", "Serial"},    {"3", "Serial"},
    {"22", "Serial"},  {"4", "x.25"},      {"5", "x.25"},      {"6", "Ethernet"},
    {"7", "Ethernet"}, {"8", "Token Bus"}, {"9", "Token Ring"}, {"20", "ISDN"},
    {"21", "ISDN"},    {"23", "PPP"},      {"24", "Loopback"}, {"77", "ISDN BRI"},
};
// clang-format on

struct ModelEntry {
  int number;
  const char* name;
};

// Chassis types of the Cisco chassis MIB.
// clang-format off
constexpr ModelEntry kCiscoModels[] = {
    {2, "multibus"},
    {3, "agsplus"},
    {4, "igs"},
    {5, "2000"},
    {6, "3000"},
    {7, "4000"},
    {8, "7000"},
    {9, "s500"},
    {10, "7010"},
    {11, "2500"},
    {12, "4500"},
    {13, "2102"},
    {14, "2202"},
    {15, "2501"},
    {16, "2502"},
    {17, "2503"},
    {18, "2504"},
    {19, "2505"},
    {20, "2506"},
    {21, "2507"},
    {22, "2508"},
    {23, "2509"},
    {24, "2510"},
    {25, "2511"},
    {26, "2512"},
    {27, "2513"},
    {28, "2514"},
    {29, "2515"},
    {30, "3101"},
    {31, "3102"},
    {32, "3103"},
    {33, "3104"},
    {34, "3202"},
    {35, "3204"},
    {36, "accessProRC"},
    {37, "accessProEC"},
    {38, "1000"},
    {39, "1003"},
    {40, "1004"},
    {41, "2516"},
    {42, "7507"},
    {43, "7513"},
    {44, "7506"},
    {45, "7505"},
    {46, "1005"},
    {47, "4700"},
    {48, "2517"},
    {49, "2518"},
    {50, "2519"},
    {51, "2520"},
    {52, "2521"},
    {53, "2522"},
    {54, "2523"},
    {55, "2524"},
    {56, "2525"},
    {57, "4700S"},
    {58, "7206"},
    {59, "3640"},
    {60, "as5200"},
    {61, "1601"},
    {62, "1602"},
    {63, "1603"},
    {64, "1604"},
    {65, "7204"},
    {66, "3620"},
    {68, "wsx3011"},
    {69, "mc3810"},
    {72, "1503"},
    {73, "as5300"},
    {74, "as2509RJ"},
    {75, "as2511RJ"},
    {77, "2501FRADFX"},
    {78, "2501LANFRADFX"},
    {79, "2502LANFRADFX"},
    {80, "wsx5302"},
    {81, "1605"},
    {82, "12012"},
    {84, "12004"},
    {85, "12008"},
    {86, "ubr7246"},
    {87, "2610"},
    {88, "2612"},
    {89, "2611"},
    {90, "ubr904"},
    {91, "6200"},
    {92, "3660"},
    {94, "7202"},
    {95, "2620"},
    {96, "2621"},
    {100, "1710"},
    {101, "1720"},
    {102, "7576"},
    {103, "1401"},
    {104, "2613"},
    {106, "6400 Network Routing Processor"},
    {107, "801"},
    {108, "802"},
    {109, "803"},
    {110, "804"},
    {111, "7200 VXR series chassis with 6 slots"},
    {112, "7200 VXR series chassis with 4 slots"},
    {114, "MGX8850 Multiservice Gigabit Switch"},
    {116, "805"},
    {117, "Catalyst 3508G-XL switch"},
    {118, "Catalyst 3512XL switch"},
    {119, "Catalyst 3524XL switch"},
    {120, "Catalyst 2900XL"},
    {121, "Catalyst 2916M-XL switch"},
    {122, "Catalyst 2924XL switch"},
    {123, "Catalyst 2924C-XL switch"},
    {124, "Catalyst 2912XL switch"},
    {125, "Catalyst 2924M-XL switch"},
    {126, "Catalyst 2912MF-XL switch"},
    {128, "1417"},
    {130, "Catalyst 2924XL"},
    {131, "Catalyst 2924C-XL"},
    {133, "Catalyst 6000 or 6500 Series"},
    {141, "7120 Series"},
    {150, "12000"},
    {153, "7140 Series"},
    {154, "Catalyst 3548XL switch (WS-C3548-XL)"},
    {160, "MC3810-V3"},
    {162, "7507z"},
    {163, "7513z"},
    {164, "7507mx"},
    {165, "7513mx"},
    {173, "Catalyst 4232-L3"},
    {196, "2650"},
    {199, "Catalyst 2950 switch (WS-C2950-12)"},
    {200, "Catalyst 2950 switch (WS-C2950-24)"},
    {202, "1751"},
    {205, "626"},
    {206, "627"},
    {207, "633"},
    {208, "673"},
    {209, "675"},
    {210, "675e"},
    {211, "676"},
    {212, "677"},
    {213, "678"},
    {224, "12010"},
    {225, "8110"},
    {233, "7150 Series"},
    {240, "600 DSL CPE"},
    {242, "Catalyst 3550 switch (WS-C3550-24-EMI)"},
    {243, "Catalyst 3550 switch (WS-C3550-48-EMI)"},
    {255, "Catalyst 4500 switch"},
    {261, "12000 platform"},
    {262, "ws-c2948g-l3-dc"},
    {263, "ws-c4908g-l3-dc"},
    {264, "12406"},
    {265, "PIX Firewall 506"},
    {266, "PIX Firewall 515"},
    {267, "PIX Firewall 520"},
    {268, "PIX Firewall 525"},
    {269, "PIX Firewall 535"},
    {270, "12410"},
    {279, "7400 platform"},
    {292, "PIX Firewall 501"},
    {293, "2610M"},
    {294, "2611M"},
    {298, "12404"},
    {299, "9004"},
    {303, "Catalyst 2950G switch (WS-C2950G-24-EI)"},
    {304, "Catalyst 2950G switch (WS-C2950G-48-EI)"},
    {313, "7304"},
    {318, "1721 Modular Access Router"},
    {323, "PIX Firewall 506E"},
    {324, "PIX Firewall 515E"},
    {332, "6400-uac"},
    {334, "2610XM"},
    {335, "2611XM"},
    {336, "2620XM"},
    {337, "2621XM"},
    {338, "2650XM"},
    {339, "2651XM"},
    {350, "Catalyst c2950 switch"},
    {362, "Aironet Wireless 1100 series (AIR-AP1120B-E-K9)"},
    {369, "WS-C3750G-24TS"},
    {372, "VG200 chassis for Voice-over-IP (VoIP) Gateway"},
    {373, "1200 series WLAN Access Point on Cisco IOS"},
};
// clang-format on

}  // namespace

// The comparison is on text, so "6" gives "Ethernet" but "06" does not. An unlisted type gives an
// empty string, which the caller must handle.
std::string IfTypeName(const std::string& value) {
  for (const IfTypeEntry& e : kIfTypes) {
    if (value == e.value) return e.name;
  }
  return {};
}

// The list has gaps, and a number without an entry is still shown: 5 gives "Cisco 2000", 67 gives
// "Cisco Product 67".
std::string CiscoModelName(std::int16_t n) {
  for (const ModelEntry& e : kCiscoModels) {
    if (e.number == n) return std::string("Cisco ") + e.name;
  }
  return "Cisco Product " + std::to_string(n);
}

// Reads the value as groups of four octets and returns the highest second octet: 1 2 0 0 1 3 0 0
// gives 3. An empty value gives 0, as does a length that is no multiple of four.
std::int16_t WorstCondition(const std::string& value) {
  // The value arrives as UTF-8, where an octet above 127 takes several bytes. Decoding to
  // characters gives one element per octet again, so the length test and the step of four count
  // octets.
  const std::u32string chars = text::Utf8ToU32(value);
  if (chars.size() % 4 != 0) return 0;
  std::int16_t worst = 0;
  for (std::size_t i = 1; i < chars.size(); i += 4) {
    // Turns the character back into its octet; the Euro sign, for instance, is 128 in Windows-1252
    // but a far larger code point.
    const int code = text::CodePointToCp1252(chars[i]);
    if (code > worst) worst = static_cast<std::int16_t>(code);
  }
  return worst;
}

namespace {

// Finds the row for a key, or the first free one. Rows are filled from the front, so an empty Key
// proves that the key is not further on. The caller must write Key into the row it gets, or the
// next key would take the same row. A null result means that the table is full and lacks the key.
template <typename Rows>
auto* FindRow(Rows& rows, const std::string& key) {
  for (auto& row : rows) {
    if (row.Key.empty() || row.Key == key) return &row;
  }
  return static_cast<decltype(&rows[0])>(nullptr);
}

// An empty field means "not in this answer" and must not erase what an earlier answer stored.
void CopyIfSet(std::string& to, const std::string& from) {
  if (!from.empty()) to = from;
}

}  // namespace

bool StoreDriveRow(const std::string& key, const snmpbrowser::DriveRow& row) {
  snmpbrowser::DriveRow* r = FindRow(snmpbrowser::State().DriveTable, key);
  if (!r) return false;
  r->Key = key;
  CopyIfSet(r->Model, row.Model);
  CopyIfSet(r->Vendor, row.Vendor);
  CopyIfSet(r->Capacity, row.Capacity);
  CopyIfSet(r->BlockSize, row.BlockSize);
  CopyIfSet(r->ExcludeMark, row.ExcludeMark);
  CopyIfSet(r->BlockCount, row.BlockCount);
  // An empty mark cannot ask for removal, because CopyIfSet skips it, so the word "CLEAR" does. It
  // was copied just above and has to be wiped here, or ComposeRaidLists would see a mark and leave
  // the drive out.
  if (row.ExcludeMark == "CLEAR") r->ExcludeMark.clear();
  return true;
}

bool StoreVolumeRow(const std::string& key, const snmpbrowser::VolumeRow& row) {
  snmpbrowser::VolumeRow* r = FindRow(snmpbrowser::State().VolumeTable, key);
  if (!r) return false;
  r->Key = key;
  // Stores at most one field per call: a row with both RaidLevel and Name set changes RaidLevel
  // alone. With no field set, the call still claims a row for the key.
  if (!row.RaidLevel.empty()) {
    r->RaidLevel = row.RaidLevel;
  } else if (!row.Capacity.empty()) {
    r->Capacity = row.Capacity;
  } else if (!row.Name.empty()) {
    r->Name = row.Name;
  }
  return true;
}

// Appends to the lists without emptying them first, so a second call on the same record would list
// each drive and volume twice.
void ComposeRaidLists() {
  snmpbrowser::SnmpState& s = snmpbrowser::State();
  const text::Locale locale = CurrentLocale();
  for (snmpbrowser::DriveRow& row : s.DriveTable) {
    // The first free row ends the table, whereas an excluded drive is merely passed over.
    if (row.Key.empty()) break;
    if (!row.ExcludeMark.empty()) continue;
    // A reported capacity takes precedence; the size is worked out from the blocks only when there
    // is none.
    if (row.Capacity.empty() && !row.BlockCount.empty() && !row.BlockSize.empty()) {
      double count = 0;
      double size = 0;
      if (ToNumber(row.BlockCount, locale, &count) && ToNumber(row.BlockSize, locale, &size)) {
        // The product is formed in double, so large block counts do not overflow. 3145728 blocks
        // of 512 bytes are 1.5 times 1073741824 and give "1.50 GB", or "1,50 GB" with a decimal
        // comma.
        row.Capacity = text::Format(count * size / 1073741824.0, "0.00", locale) + " GB";
      }
    }
    // A drive of no size and no model is left out. The test is on the exact text, which the " MB"
    // suffix of the disk capacity row produces from "0".
    if (row.Capacity == "0 MB" && row.Model.empty()) continue;
    // Trim removes the blank left in front by a missing vendor or at the end by a missing
    // capacity; the dash stays, as in "Vendor Model -".
    AppendItem(s.HostRecord.DiskRaidDisk,
               text::Trim(row.Vendor + " " + row.Model + " - " + row.Capacity));
  }
  for (const snmpbrowser::VolumeRow& row : s.VolumeTable) {
    if (row.Key.empty()) break;
    // Name "Data", level "Raid-5" and capacity "2048 MB" add ";Data Raid-5 - 2048 MB".
    AppendItem(s.HostRecord.DiskRaidVolume,
               text::Trim(row.Name + " " + row.RaidLevel + " - " + row.Capacity));
  }
}

}  // namespace snmpdevice
