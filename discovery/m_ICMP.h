#pragma once
// The discovery program's ICMP echo: one request of its own payload to a dotted address, each
// through a handle of its own, and the reply's status as text.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/icmp/Icmp.h"

namespace ltxdiscovery {

inline constexpr const char* kEchoPayload = "abcdefghijklmnopqrstuvwabcdefghi";
inline constexpr int kEchoTimeoutMs = 1000;
inline constexpr int kEchoTtl = 255;

// The address in network byte order; 0 unless it is four decimal parts each 0..255.
std::uint32_t IpTextToLong(const std::string& address);

// "Success" for 0, the fixed text of an IP status, else "".
std::string IcmpStatusText(std::int32_t status);

// The echo handle as the steps of one echo use it: the platform's, or a stand-in in tests.
class IcmpHandle {
 public:
  virtual ~IcmpHandle() = default;
  virtual bool Valid() const = 0;
  // The number of replies; the reply's Status tells the outcome.
  virtual int SendEcho(std::uint32_t address, std::string_view payload, int timeoutMs, int ttl,
                       icmp::EchoReply* reply) = 0;
  virtual bool Close() = 0;
};

// One echo; the status text ("Success" for an answer), "" when no reply came or the text is no
// address (then nothing is sent). roundTrip takes the reply's time when one came. A handle that
// cannot be opened or closed is reported to the event log; the outcome stays as it is.
std::string EchoIPAddress(const std::string& address, std::int32_t* roundTrip);
// The same steps over a handle already opened.
std::string EchoIPAddress(IcmpHandle& handle, const std::string& address, std::int32_t* roundTrip);

}  // namespace ltxdiscovery
