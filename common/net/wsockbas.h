#pragma once
// The programs' thin procedures over the socket layer: starting and ending it, names and
// dotted addresses, sending with a bounded retry while the socket would block, receiving one
// datagram or read of at most 2048 bytes, and read notifications through the event loop.
// Sockets themselves are created, bound and closed by the callers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/Sockets.h"

class QSocketNotifier;

namespace wsock {

constexpr std::size_t kReceiveBuffer = 2048;
constexpr std::uint32_t kAllBits = 0xFFFFFFFFu;  // broadcast, and "no address"

// Started once per program; a second start costs nothing and leaves the description as it is.
[[nodiscard]] bool StartWinsock(std::string& description);
void EndWinsock();
bool WinsockStarted();

// The IPv4 address (network byte order) of a dotted address or host name; all bits set for
// "255.255.255.255" and for a name that does not resolve, which callers cannot tell apart.
std::uint32_t HostToAddress(const std::string& host);
// The same, but false when the text neither is a dotted address nor resolves, so that a failed
// lookup is never taken for the broadcast address.
bool ResolveHost(const std::string& host, std::uint32_t* address);
// Dotted text of an address, "255.255.255.255" when none can be made.
std::string AddressToText(std::uint32_t address);
std::string HostToIPText(const std::string& host);
// The local host's name, or "Unknown".
std::string LocalHostName();

// How long a send waits while the socket would block: `attempts` sends with `waitMs` between
// them, the event loop running meanwhile. The default gives a full socket buffer about 15
// minutes (1799 waits) to drain before the send fails.
struct SendRetry {
  int attempts = 1800;
  int waitMs = 500;
};

// Sends the bytes in one call; 0 for no bytes, else the call's result (bytes sent, or -1 on a
// failure or when the socket still would block after the last attempt). A short send is not
// repeated.
[[nodiscard]] int SendData(net::SocketHandle s, std::string_view bytes,
                           const SendRetry& retry = {});
// Sends a UTF-8 text as its Windows-1252 bytes.
[[nodiscard]] int SendText(net::SocketHandle s, const std::string& text,
                           const SendRetry& retry = {});

// One receive of at most 2048 bytes, as raw (Windows-1252) bytes; empty when nothing was read
// or the receive failed (a longer datagram fails). With peekSender, *sender gets the dotted
// address of the waiting datagram's sender first.
// *error, when given, gets 0 or the failed receive's error number.
std::string ReceiveData(net::SocketHandle s, bool peekSender, std::string* sender,
                        int* error = nullptr);

// Whether a send or receive error of a connected datagram socket is the kernel's report that
// no answer will come (an ICMP port, host or network unreachable for an earlier datagram), so
// that a wait for the answer can end at once.
bool NoAnswerWillCome(int error);

// "address:port" of the socket's peer, or the empty text.
std::string PeerAddressText(net::SocketHandle s);
std::string SockAddrText(const net::SockAddrIn& address);

// Calls onReadable from the event loop whenever the socket has data to read, and puts the
// socket in non-blocking mode. Destroy the notifier before closing the socket.
std::unique_ptr<QSocketNotifier> SelectReadNotify(net::SocketHandle s,
                                                  std::function<void()> onReadable);

// A TCP connection to host:port (a dotted address or a name), lingering with a time-out of 0,
// connected blocking but for at most timeoutMs; peer becomes "address:port". -1 when the name
// does not resolve or the socket, option or connection fails (an opened socket is closed).
constexpr int kConnectWaitMs = 3000;
net::SocketHandle ConnectSock(const std::string& host, int port, std::string& peer,
                              int timeoutMs = kConnectWaitMs);

// Lets pending events run once (nothing without an application object).
void LetEventsRun();
// Waits, letting events run all the while.
void WaitLettingEventsRun(int ms);

}  // namespace wsock
