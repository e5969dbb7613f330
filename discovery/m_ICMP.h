#pragma once
// The discovery program's ICMP echo: one request of its own payload to a dotted address, the
// reply's status as text, and the same echo for the ping sweep of a range.

#include <cstdint>
#include <string>

#include "common/discovery/PingSweep.h"

namespace ltxdiscovery {

inline constexpr const char* kEchoPayload = "abcdefghijklmnopqrstuvwabcdefghi";
inline constexpr int kEchoTimeoutMs = 1000;
inline constexpr int kEchoTtl = 255;

// The address in network byte order; 0 unless it is four decimal parts each 0..255.
std::uint32_t IpTextToLong(const std::string& address);

// "Success" for 0, the fixed text of an IP status, else "".
std::string IcmpStatusText(std::int32_t status);

// One echo; the status text ("Success" for an answer), "" when no reply came or the text is no
// address (then nothing is sent). roundTrip takes the reply's time when one came.
std::string EchoIPAddress(const std::string& address, std::int32_t* roundTrip);

// The sweep's echo: this payload, time to live and time-out.
discovery::SweepOptions EchoSweepOptions();

}  // namespace ltxdiscovery
