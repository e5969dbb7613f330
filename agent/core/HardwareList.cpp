/*
 * Turns the collected values into the rows of the hardware and user lists. LoadHWData pairs
 * captions with Info slots and unit record fields, LoadUserData parses its pairs out of slot 42,
 * and both clear the list and pass each pair to ListViewLoad. That method splits a value into rows
 * and drops a pair whose value is empty or whose caption is already a key, so the order of the
 * calls decides which duplicate stays.
 */
#include "agent/core/HardwareList.h"

#include "agent/collectors/AgentSettings.h"
#include "agent/collectors/GetInfo.h"
#include "base/text/VbStrings.h"
#include "common/strings/StringTables.h"

namespace agent {

bool HardwareList::HasKey(const std::string& key) const {
  for (const auto& r : rows_)
    if (r.key == key) return true;
  return false;
}

void HardwareList::ListViewLoad(const std::string& caption, const std::string& value,
                                const std::string& icon, std::string& separator) {
  if (separator.empty()) separator = ";";
  if (value.empty() || HasKey(caption)) return;
  // Rows are gathered here first, so that the return on a key clash below adds nothing at all
  // rather than half an item.
  std::vector<ListRow> item;
  item.push_back({caption, caption + " ", {}, icon});
  // Positions count from 1, and 0 means not found. Text before the first separator is not used:
  // ";A;B" gives p = 1, q = 3 and "A", then p = 3 and "B".
  long p = text::InStr(value, separator);
  if (p == 0) {
    item.back().value = value;
  } else {
    const long sepLen = text::Len(separator);
    while (p > 0) {
      const long q = text::InStr(value, separator, p + sepLen);
      item.back().value =
          q == 0 ? text::Mid(value, p + sepLen) : text::Mid(value, p + sepLen, q - p - sepLen);
      p = q;
      if (p > 0) {
        // The position makes the key differ for each further row: for "Disk" and p = 3 it is
        // "Disk6". These rows carry only a value, no caption or icon.
        const std::string key = caption + std::to_string(2 * p);
        if (HasKey(key)) return;
        item.push_back({key, {}, {}, {}});
      }
    }
  }
  rows_.insert(rows_.end(), item.begin(), item.end());
}

void LoadHWData(const AgentState& state, HardwareList& list) {
  list.Clear();
  auto caption = [](int id) { return strings::LoadResString(strings::kAgent, id); };
  auto info = [&state](int slot) { return InfoText(state, slot); };
  const dat::UnitRecord& f = state.AgentFields;
  struct Row {
    std::string caption, value, icon;
  };
  // The TCP/IP row joins two slots with blanks, so its value is never empty and the empty check
  // does not drop it even when both slots are.
  const Row table[] = {
      {caption(200), info(17), info(40) == "Server" ? "server" : "workstation"},
      {caption(202), info(7), "user"},
      {caption(204), info(38), "user"},
      {caption(206), info(2), "os"},
      {caption(208), info(1), "cpu"},
      {caption(210), info(4), "ram"},
      {caption(212), info(25), "system"},
      {"Chassis Type", info(57), "system"},
      {caption(214), info(26), "chip"},
      {"Asset Tag", info(56), "chip"},
      {caption(216), info(13), "bios"},
      {caption(218), info(14), "bios"},
      {caption(220), info(12), "display"},
      {caption(222), info(20), "cpu"},
      {caption(224), info(21), "ram"},
      {caption(226), info(3), "display"},
      {caption(228), info(29), "display"},
      {caption(230), info(22), "scsi"},
      {caption(232), info(23), "disk"},
      {caption(234), info(5), "disk"},
      {caption(231), VariantText(f.DiskRaidController), "scsi"},
      {caption(233), VariantText(f.DiskRaidDisk), "disk"},
      {caption(235), VariantText(f.DiskRaidVolume), "volume"},
      {caption(236), info(24), "backup"},
      {caption(238), info(9), "cdrom"},
      {caption(240), info(10), "audio"},
      {caption(242), info(15), "card"},
      {caption(244), info(6), "card"},
      {caption(246), info(11) + "       " + info(37), "tcpip"},
      {"TCP/IP Host", info(8), "workstation"},
      {caption(248), info(18), "keyboard"},
      {caption(250), info(19), "mouse"},
      {caption(252), info(27), "usb"},
      {caption(254), info(28), "ports"},
      {caption(256), info(36), "printer"},
      {caption(258), info(30), "chip"},
      {caption(259), info(59), "smartcard"},
      {caption(261), info(60), "imagedevice"},
      {"Modem", info(32), "modem"},
      {caption(260), info(33), "pcmcia"},
      {caption(262), info(34), "infrared"},
      {caption(264), info(16), "workstation"},
      {caption(266), info(35), "system"},
      {caption(270), info(41), "share"},
  };
  for (const Row& row : table) {
    std::string separator;
    list.ListViewLoad(row.caption, row.value, row.icon, separator);
  }
  for (int n = 1; n <= 10; ++n) {
    // Searches 1 to 10 have their results in slots 43 to 52; a search without a name gets no row.
    const std::string name =
        ReadAgentSetting(state, "CustomSearch" + std::to_string(n), "Name", "");
    if (name.empty()) continue;
    std::string separator;
    list.ListViewLoad(name, info(42 + n), "default", separator);
  }
}

void LoadUserData(const AgentState& state, HardwareList& list) {
  list.Clear();
  const std::string t = InfoText(state, 42);
  long p = text::InStr(t, ";");
  while (p > 0) {
    const long q = text::InStr(t, ";", p + 1);
    // For ";Room|12;Floor|3", p = 1 and q = 9 give Mid(t, 2, 7), "Room|12"; the bar at 5 splits it
    // into "Room" and "12".
    const std::string entry = q == 0 ? text::Mid(t, p + 1) : text::Mid(t, p + 1, q - p - 1);
    const long bar = text::InStr(entry, "|");
    if (bar > 0) {
      // Values split at commas here because the semicolon already parts the entries. An entry
      // without a bar is skipped.
      std::string separator = ",";
      list.ListViewLoad(text::Left(entry, bar - 1), text::Mid(entry, bar + 1), "default",
                        separator);
    }
    p = q;
  }
}

}  // namespace agent
