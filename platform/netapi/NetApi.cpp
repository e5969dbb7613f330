/*
 * Decides from the text of a server name and the host name alone whether a call is meant for this
 * computer, without resolving anything over the network.
 */
#include "platform/netapi/NetApi.h"

#include <arpa/inet.h>

#include <string>

#include "base/text/VbStrings.h"
#include "platform/sysinfo/SystemFacts.h"

namespace netapi {

bool IsLocalServer(std::string_view server) {
  while (!server.empty() && server.front() == '\\') server.remove_prefix(1);
  if (server.empty()) return true;
  const std::string name = text::UCase(std::string(server));
  if (name == "LOCALHOST" || name == "::1") return true;
  in_addr address{};
  if (inet_pton(AF_INET, name.c_str(), &address) == 1) return (ntohl(address.s_addr) >> 24) == 127;
  const std::string host = text::UCase(sysinfo::HostName());
  if (host.empty()) return false;
  // For the host BOX.LAN both BOX.LAN and BOX match.
  return name == host || name == host.substr(0, host.find('.'));
}

}  // namespace netapi
