#pragma once
// Single ICMP echo requests to dotted IPv4 addresses and the English texts of their status.
// Every echo opens its own handle and closes it again.

#include <cstdint>
#include <string>

#include "platform/icmp/Icmp.h"

namespace nettools {

using EchoReply = icmp::EchoReply;

// The payload and time-out of one echo request.
inline constexpr const char* kEchoPayload = "hello";
inline constexpr int kEchoTimeoutMs = 1000;
// The status when no request could be sent.
inline constexpr std::int32_t kNoRequest = -1;

// One echo to a dotted address (four decimal numbers; names are never resolved) into reply; the
// reply's Status, which is -1 for another text, 0.0.0.0, 255.255.255.255 or no echo handle.
std::int32_t PingAddress(const std::string& address, EchoReply& reply);

// "Success", the platform's texts for 11001 to 11050, else "Unknown Response".
std::string IcmpStatusText(std::int32_t status);

bool WinsockStartup();
void StopWinsock();

// PingAddress between its own start and end of the socket library; Status -1 and nothing else
// set when the start fails.
EchoReply PingHost(const std::string& address);

}  // namespace nettools
