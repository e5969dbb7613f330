/*
 * Sends one blocking echo request per call and reports its outcome as a status number that
 * IcmpStatusText can put into words. PingHost wraps PingAddress in a start and stop of the socket
 * library; a caller of PingAddress itself sees to that on its own. Failures before the request
 * goes out share the status kNoRequest.
 */
#include "manager/nettools/m_ICMP.h"

#include <cstring>
#include <utility>

#include "platform/net/Sockets.h"

namespace nettools {

std::int32_t PingAddress(const std::string& address, EchoReply& reply) {
  const std::uint32_t addr = net::InetAddr(address);
  if (addr == net::kInaddrNone || addr == 0) {
    // Cleared first, so that a reply object used again does not keep values of an earlier echo.
    reply = EchoReply{};
    reply.Status = kNoRequest;
    return kNoRequest;
  }
  icmp::EchoHandle handle;
  if (!handle.valid()) {
    reply = EchoReply{};
    reply.Status = kNoRequest;
    return kNoRequest;
  }
  (void)handle.SendEcho(addr, kEchoPayload, kEchoTimeoutMs, &reply);  // the reply's status tells
  return reply.Status;
}

std::string IcmpStatusText(std::int32_t status) {
  static const std::pair<std::int32_t, const char*> kTexts[] = {
      {0, "Success"},
      {11001, "Buffer Too Small"},
      {11002, "Destination Net Unreachable"},
      {11003, "Destination Host Unreachable"},
      {11004, "Destination Protocol Unreachable"},
      {11005, "Destination Port Unreachable"},
      {11006, "No Resources"},
      {11007, "Bad Option"},
      {11008, "Hardware Error"},
      {11009, "Packet Too Big"},
      {11010, "Request Timed Out"},
      {11011, "Bad Request"},
      {11012, "Bad Route"},
      {11013, "TimeToLive Expired Transit"},
      {11014, "TimeToLive Expired Reassembly"},
      {11015, "Parameter Problem"},
      {11016, "Source Quench"},
      {11017, "Option Too Big"},
      {11018, "Bad Destination"},
      {11032, "Negotiating IPSEC"},
      {11050, "General Failure"},
  };
  for (const auto& [code, text] : kTexts) {
    if (code == status) return text;
  }
  // Codes between the entries, such as 11020, end here, and so does kNoRequest.
  return "Unknown Response";
}

bool WinsockStartup() {
  std::string description;
  return net::Startup(description) == 0;
}

void StopWinsock() {
  net::Cleanup();
}

EchoReply PingHost(const std::string& address) {
  EchoReply reply{};
  // Returns without StopWinsock, because a cleanup may only match a start that succeeded.
  if (!WinsockStartup()) {
    reply.Status = kNoRequest;
    return reply;
  }
  PingAddress(address, reply);
  StopWinsock();
  return reply;
}

}  // namespace nettools
