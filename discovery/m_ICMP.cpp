/*
 * Sends one echo request to a dotted address and turns the outcome into text. The form without a
 * handle opens a platform handle and passes it on; the other form parses the address, sends the
 * request, translates the reply's status and closes the handle. An empty text can stand for a
 * time-out, a bad address or a handle that did not open, so a caller that wants to know whether
 * the host answered compares with "Success".
 */
#include "discovery/m_ICMP.h"

#include <arpa/inet.h>

#include "discovery/m_LTXDiscovery.h"
#include "platform/icmp/Icmp.h"

namespace ltxdiscovery {

std::uint32_t IpTextToLong(const std::string& address) {
  std::uint32_t value = 0;
  int parts = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = address.find('.', start);
    const std::string part =
        address.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // The limit of three digits keeps n at 999 or less until it is checked against 255. The test
    // for an empty part also refuses a leading, doubled or trailing dot, as in "1.2.3.".
    if (part.empty() || part.size() > 3 || ++parts > 4) return 0;
    int n = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    if (n > 255) return 0;
    value = value << 8 | static_cast<std::uint32_t>(n);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts == 4 ? htonl(value) : 0;
}

std::string IcmpStatusText(std::int32_t status) {
  // Indexed by status minus 11001, so the order and the number of entries must stay: 11013 takes
  // entry 12, "TTL Exprd in Transit", and 11022 the last one, entry 21.
  static const char* const kTexts[] = {"Buffer too Small",
                                       "Dest Network Not Reachable",
                                       "Dest Host Not Reachable",
                                       "Dest Protocol Not Reachable",
                                       "Dest Port Not Reachable",
                                       "No Resources Available",
                                       "Bad Option",
                                       "Hardware Error",
                                       "Packet too Big",
                                       "Rqst Timed Out",
                                       "Bad Request",
                                       "Bad Route",
                                       "TTL Exprd in Transit",
                                       "TTL Exprd Reassemb",
                                       "Parameter Problem",
                                       "Source Quench",
                                       "Option too Big",
                                       " Bad Destination",
                                       "Address Deleted",
                                       "Spec MTU Change",
                                       "MTU Change",
                                       "Unload"};
  if (status == icmp::kIpSuccess) return "Success";
  if (status >= 11001 && status <= 11022) return kTexts[status - 11001];
  if (status == icmp::kIpGeneralFailure) return "General Failure";
  return {};
}

namespace {

class PlatformHandle : public IcmpHandle {
 public:
  bool Valid() const override { return handle_.valid(); }
  int SendEcho(std::uint32_t address, std::string_view payload, int timeoutMs, int ttl,
               icmp::EchoReply* reply) override {
    return handle_.SendEcho(address, payload, timeoutMs, reply, ttl);
  }
  bool Close() override { return handle_.Close(); }

 private:
  icmp::EchoHandle handle_;
};

}  // namespace

std::string EchoIPAddress(IcmpHandle& handle, const std::string& address, std::int32_t* roundTrip) {
  if (!handle.Valid()) ReportEchoFailure("Unable to Create File Handle");
  std::string status;
  const std::uint32_t target = IpTextToLong(address);
  if (target != 0 && handle.Valid()) {
    icmp::EchoReply reply;
    const int replies = handle.SendEcho(target, kEchoPayload, kEchoTimeoutMs, kEchoTtl, &reply);
    // A time-out is no reply; an ICMP error about the request is one, with its status.
    if (replies > 0 || (reply.Status != icmp::kIpSuccess && reply.Status != icmp::kIpReqTimedOut)) {
      if (roundTrip) *roundTrip = static_cast<std::int32_t>(reply.RoundTripTime);
      status = IcmpStatusText(reply.Status);
    }
  }
  // Close is called on every path, also when the handle never opened or nothing was sent. Its
  // failure is only reported and leaves the status text as it is.
  if (!handle.Close()) ReportEchoFailure("ICMP Closed with Error");
  return status;
}

std::string EchoIPAddress(const std::string& address, std::int32_t* roundTrip) {
  PlatformHandle handle;
  return EchoIPAddress(handle, address, roundTrip);
}

}  // namespace ltxdiscovery
