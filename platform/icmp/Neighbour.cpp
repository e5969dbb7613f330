/*
 * Finds the hardware address for an IPv4 address, as six bytes or an empty vector.
 * NeighbourAddress looks in the kernel's table first, which costs no traffic; only without a
 * result there does AskByArp pick a link through LinkFor, broadcast a request and block for up to
 * kArpWaitMs. Failures on the way, such as a refused packet socket, also end in an empty result.
 */
#include "platform/icmp/Neighbour.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/if_ether.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace icmp {
namespace {

constexpr int kArpComplete = 0x2;

bool ParseMac(const std::string& text, std::vector<std::uint8_t>* out) {
  unsigned b[6];
  if (std::sscanf(text.c_str(), "%x:%x:%x:%x:%x:%x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6)
    return false;
  out->assign(b, b + 6);
  return true;
}

// A complete entry of the kernel's table, read from /proc/net/arp.
std::vector<std::uint8_t> FromTable(std::uint32_t address) {
  std::ifstream in("/proc/net/arp");
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string ip, hwType, flags, mac;
    if (!(f >> ip >> hwType >> flags >> mac)) continue;
    in_addr a{};
    if (inet_pton(AF_INET, ip.c_str(), &a) != 1 || a.s_addr != address) continue;
    // The flags column is hexadecimal text: 0x2 and 0x6 have the complete bit and pass, 0x0 is an
    // entry still unresolved.
    if ((std::stoul(flags, nullptr, 16) & kArpComplete) == 0) continue;
    std::vector<std::uint8_t> out;
    if (ParseMac(mac, &out) && out != std::vector<std::uint8_t>(6, 0)) return out;
  }
  return {};
}

// The sender's side of an ARP request; source is in network byte order. The contents count only
// when LinkFor returned true.
struct Link {
  int index = 0;
  std::uint32_t source = 0;
  std::uint8_t mac[6] = {};
};

// The Ethernet link whose subnet holds the address.
bool LinkFor(std::uint32_t address, Link* link) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* i = list; i != nullptr && !found; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_netmask == nullptr || i->ifa_addr->sa_family != AF_INET)
      continue;
    if ((i->ifa_flags & IFF_LOOPBACK) != 0 || (i->ifa_flags & IFF_UP) == 0) continue;
    const auto own = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
    const auto mask = reinterpret_cast<sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr;
    if ((own & mask) != (address & mask) || own == address) continue;
    link->index = static_cast<int>(if_nametoindex(i->ifa_name));
    link->source = own;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq req{};
    std::strncpy(req.ifr_name, i->ifa_name, IFNAMSIZ - 1);
    // A link that fails here leaves found false and the search moves on to the next interface.
    found = fd >= 0 && ioctl(fd, SIOCGIFHWADDR, &req) == 0 &&
            req.ifr_hwaddr.sa_family == ARPHRD_ETHER && link->index > 0;
    if (found) std::memcpy(link->mac, req.ifr_hwaddr.sa_data, 6);
    if (fd >= 0) ::close(fd);
  }
  freeifaddrs(list);
  return found;
}

std::vector<std::uint8_t> AskByArp(std::uint32_t address) {
  Link link;
  if (!LinkFor(address, &link)) return {};
  // With SOCK_DGRAM the kernel adds and strips the link header, so the buffers below start at the
  // ARP message itself.
  const int fd = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ARP));
  if (fd < 0) return {};
  sockaddr_ll to{};
  to.sll_family = AF_PACKET;
  to.sll_protocol = htons(ETH_P_ARP);
  to.sll_ifindex = link.index;
  to.sll_halen = 6;
  std::memset(to.sll_addr, 0xFF, 6);
  ether_arp request{};
  request.arp_hrd = htons(ARPHRD_ETHER);
  request.arp_pro = htons(ETH_P_IP);
  request.arp_hln = 6;
  request.arp_pln = 4;
  request.arp_op = htons(ARPOP_REQUEST);
  std::memcpy(request.arp_sha, link.mac, 6);
  std::memcpy(request.arp_spa, &link.source, 4);
  std::memcpy(request.arp_tpa, &address, 4);
  std::vector<std::uint8_t> out;
  if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) >= 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kArpWaitMs);
    for (;;) {
      // Computed anew for each round, so other ARP traffic cannot stretch the wait beyond the
      // deadline.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) break;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
      ether_arp reply{};
      if (::recv(fd, &reply, sizeof reply, MSG_DONTWAIT) < static_cast<ssize_t>(sizeof reply))
        continue;
      // The socket receives other hosts' ARP messages too; only a reply whose sender is the
      // address asked for counts.
      if (ntohs(reply.arp_op) != ARPOP_REPLY || std::memcmp(reply.arp_spa, &address, 4) != 0)
        continue;
      out.assign(reply.arp_sha, reply.arp_sha + 6);
      break;
    }
  }
  ::close(fd);
  return out;
}

}  // namespace

std::vector<std::uint8_t> NeighbourAddress(std::uint32_t address) {
  // Both values read the same in either byte order, so no conversion is needed.
  if (address == 0 || address == 0xFFFFFFFFu) return {};
  std::vector<std::uint8_t> mac = FromTable(address);
  if (mac.empty()) mac = AskByArp(address);
  // An address whose first four bytes are zero is no answer.
  if (mac.size() >= 4 && mac[0] == 0 && mac[1] == 0 && mac[2] == 0 && mac[3] == 0) mac.clear();
  return mac;
}

}  // namespace icmp
