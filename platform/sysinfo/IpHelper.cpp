/*
 * Builds the interface and IPv4 address tables from the list getifaddrs returns. That list mixes
 * entries by address family: AF_PACKET entries carry an interface's index, hardware type and
 * physical address, AF_INET entries an address and mask. The interface table needs the first kind
 * only, while the address table joins both by interface name. Rows copy what they need, so the
 * list is freed before returning.
 */
#include "platform/sysinfo/IpHelper.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if_arp.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <map>

namespace sysinfo {

namespace {

// An address's interface name without the label after ":" ("eth0:1" belongs to eth0).
std::string LinkName(const char* name) {
  // A null name becomes empty text, which then finds no index.
  std::string s = name ? name : "";
  const auto colon = s.find(':');
  if (colon != std::string::npos) s.resize(colon);
  return s;
}

std::uint32_t HostOrder(std::uint32_t networkOrder) {
  return ntohl(networkOrder);
}

}  // namespace

// Several kernel types share one table type, and any type not named here reads as "other".
std::uint32_t IfTypeOfHardware(unsigned hardwareType) {
  switch (hardwareType) {
    case ARPHRD_ETHER:
      return kIfTypeEthernet;
    case ARPHRD_LOOPBACK:
      return kIfTypeSoftwareLoopback;
    case ARPHRD_PPP:
      return kIfTypePpp;
    case ARPHRD_SLIP:
    case ARPHRD_CSLIP:
      return kIfTypeSlip;
    case ARPHRD_IEEE80211:
    case ARPHRD_IEEE80211_RADIOTAP:
      return kIfTypeIeee80211;
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
      return kIfTypeTunnel;
    default:
      return kIfTypeOther;
  }
}

long GetIfTable(std::vector<IfRow>* rows, bool sort) {
  rows->clear();
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return kErrorNotSupported;
  for (struct ifaddrs* a = list; a; a = a->ifa_next) {
    // Entries may come without an address, so the pointer is tested before the family.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* ll = reinterpret_cast<const struct sockaddr_ll*>(a->ifa_addr);
    IfRow row;
    row.index = static_cast<std::uint32_t>(ll->sll_ifindex);
    row.type = IfTypeOfHardware(ll->sll_hatype);
    // The copy is bounded by the size of sll_addr; an Ethernet address takes 6 bytes. The explicit
    // length matters because the bytes may include zeros.
    const std::size_t len = std::min<std::size_t>(ll->sll_halen, sizeof ll->sll_addr);
    row.physAddr.assign(reinterpret_cast<const char*>(ll->sll_addr), len);
    row.name = a->ifa_name ? a->ifa_name : "";
    rows->push_back(std::move(row));
  }
  freeifaddrs(list);
  if (sort)
    std::stable_sort(rows->begin(), rows->end(),
                     [](const IfRow& x, const IfRow& y) { return x.index < y.index; });
  return kNoError;
}

long GetIpAddrTable(std::vector<IpAddrRow>* rows, bool sort) {
  rows->clear();
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return kErrorNotSupported;
  std::map<std::string, std::uint32_t> indexes;
  for (struct ifaddrs* a = list; a; a = a->ifa_next) {
    // An AF_INET entry names its interface but has no index, so the indexes are gathered in a pass
    // of their own, whatever the order of the list.
    if (a->ifa_addr && a->ifa_addr->sa_family == AF_PACKET && a->ifa_name)
      indexes[a->ifa_name] = static_cast<std::uint32_t>(
          reinterpret_cast<const struct sockaddr_ll*>(a->ifa_addr)->sll_ifindex);
  }
  for (struct ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    IpAddrRow row;
    row.addr = reinterpret_cast<const struct sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr;
    // Without a netmask the row keeps mask 0.
    if (a->ifa_netmask)
      row.mask = reinterpret_cast<const struct sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr;
    auto it = indexes.find(LinkName(a->ifa_name));
    // Index 0 marks an address whose interface was not found; the kernel numbers interfaces from
    // 1.
    row.index = it == indexes.end() ? 0 : it->second;
    rows->push_back(row);
  }
  freeifaddrs(list);
  if (sort)
    std::stable_sort(rows->begin(), rows->end(), [](const IpAddrRow& x, const IpAddrRow& y) {
      return HostOrder(x.addr) < HostOrder(y.addr);
    });
  return kNoError;
}

}  // namespace sysinfo
