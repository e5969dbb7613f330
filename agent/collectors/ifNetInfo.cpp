/*
 * Finds the subnet mask and MAC address for the PC's IPv4 address by joining two tables: an
 * address row gives the mask and an interface index, and the interface row with that index gives
 * the MAC. GetIPMaskAndMac walks the address rows and lets GetInterfaceMac judge each candidate.
 * DefaultRouteAddress goes the other way, from an interface name through its index to an address.
 */
#include "agent/collectors/ifNetInfo.h"

#include <cstdio>

#include "platform/sysinfo/SystemFacts.h"

namespace agent {

namespace {

constexpr const char* kNoAddress = "255.255.255.255";

bool PassedOver(std::uint32_t type) {
  return type == sysinfo::kIfTypeOther || type == sysinfo::kIfTypePpp ||
         type == sysinfo::kIfTypeSoftwareLoopback || type == sysinfo::kIfTypeSlip;
}

std::string MacText(const std::string& bytes) {
  std::string out;
  char pair[3];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Without the cast a byte such as BC would be negative where char is signed and print as
    // FFFFFFBC, cut to "FF" by the buffer.
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(bytes[i]));
    if (i) out += ':';
    out += pair;
  }
  return out;
}

}  // namespace

// The sorted order matters because GetIPMaskAndMac takes the first row that fits.
long NetTables::GetIpAddrTable(std::vector<sysinfo::IpAddrRow>* rows) const {
  return sysinfo::GetIpAddrTable(rows, true);
}
long NetTables::GetIfTable(std::vector<sysinfo::IfRow>* rows) const {
  return sysinfo::GetIfTable(rows, true);
}
std::string NetTables::DefaultRouteInterface() const {
  return sysinfo::DefaultRouteInterface();
}

const NetTables& PlatformNetTables() {
  static const NetTables tables;
  return tables;
}

std::string IPLongToText(std::uint32_t address) {
  const auto* b = reinterpret_cast<const unsigned char*>(&address);
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
         std::to_string(b[3]);
}

void GetInterfaceMac(const NetTables& tables, std::uint32_t index, std::string& mac, bool& usable) {
  mac.clear();
  usable = false;
  std::vector<sysinfo::IfRow> rows;
  if (tables.GetIfTable(&rows) != 0 || rows.empty()) return;
  const sysinfo::IfRow* row = nullptr;
  for (const auto& r : rows) {
    if (r.index == index) {
      row = &r;
      break;
    }
  }
  if (!row || PassedOver(row->type)) return;
  const std::string text = MacText(row->physAddr);
  usable = !(text.size() >= 5 && text.compare(text.size() - 5, 5, "00:00") == 0);
  // Six bytes make 12 digits and 5 colons, 17 characters; an address of another length can be
  // usable while mac stays empty.
  if (text.size() == 17) mac = text;
}

// The walk has three modes, chosen by working: a given address, the no-address mark, or empty for
// the first usable interface. An address that no row carries leaves mask and mac unchanged.
void GetIPMaskAndMac(AgentState& state, const NetTables& tables, const std::string& address,
                     std::string& mask, std::string& mac) {
  std::vector<sysinfo::IpAddrRow> rows;
  if (tables.GetIpAddrTable(&rows) != 0 || rows.empty()) return;
  std::string working = address;
  std::size_t i = 0;
  while (i < rows.size()) {
    const sysinfo::IpAddrRow& row = rows[i];
    std::string rowMac;
    bool usable = false;
    auto take = [&] {
      mask = IPLongToText(row.mask);
      mac = rowMac;
    };
    if (working.empty()) {
      GetInterfaceMac(tables, row.index, rowMac, usable);
      if (usable) {
        take();
        return;
      }
      if (!rowMac.empty()) {  // six bytes ending in two zero bytes: the mask still counts
        mask = IPLongToText(row.mask);
        return;
      }
      ++i;
    } else if (working == kNoAddress) {
      GetInterfaceMac(tables, row.index, rowMac, usable);
      if (!usable) {  // the loopback among them: pass over it, so that a real address is found
        ++i;
        continue;
      }
      take();
      const std::string rowAddress = IPLongToText(row.addr);
      if (rowAddress == "127.0.0.1" || rowAddress == "0.0.0.0") {
        ++i;
        continue;
      }
      state.Info[11] = dat::Variant(rowAddress);
      return;
    } else {
      if (IPLongToText(row.addr) != working) {
        ++i;
        continue;
      }
      GetInterfaceMac(tables, row.index, rowMac, usable);
      if (usable) {
        take();
        return;
      }
      // Once, into the walk without an address, which never starts again.
      working.clear();
      // The rows before the match were skipped by address alone, so their interfaces have not been
      // tried yet.
      i = 0;
    }
  }
}

// The first interface with the route's name decides; if it carries no address the result is "" and
// no further interface is tried.
std::string DefaultRouteAddress(const NetTables& tables) {
  const std::string name = tables.DefaultRouteInterface();
  if (name.empty()) return {};
  std::vector<sysinfo::IfRow> interfaces;
  if (tables.GetIfTable(&interfaces) != 0) return {};
  for (const auto& link : interfaces) {
    if (link.name != name) continue;
    std::vector<sysinfo::IpAddrRow> rows;
    if (tables.GetIpAddrTable(&rows) != 0) return {};
    for (const auto& row : rows)
      if (row.index == link.index) return IPLongToText(row.addr);
    return {};
  }
  return {};
}

std::string GetNetBiosMac() {
  return {};
}

}  // namespace agent
