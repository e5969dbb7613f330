#pragma once
// Sockets in the shape of Windows Sockets 1.1, over POSIX: handles, IPv4 addresses in network
// byte order, -1 for a failed call and the Windows error numbers from LastError().

#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

using SocketHandle = int;
constexpr SocketHandle kInvalidSocket = -1;
constexpr int kSocketError = -1;
constexpr std::uint32_t kInaddrNone = 0xFFFFFFFFu;  // also the broadcast address
constexpr std::uint32_t kInaddrAny = 0;

// Windows Sockets error numbers that callers test.
constexpr int kWsaEIntr = 10004;
constexpr int kWsaEAcces = 10013;
constexpr int kWsaEFault = 10014;
constexpr int kWsaEInval = 10022;
constexpr int kWsaEMFile = 10024;
constexpr int kWsaEWouldBlock = 10035;
constexpr int kWsaEInProgress = 10036;
constexpr int kWsaENotSock = 10038;
constexpr int kWsaEMsgSize = 10040;
constexpr int kWsaEAddrInUse = 10048;
constexpr int kWsaEAddrNotAvail = 10049;
constexpr int kWsaENetDown = 10050;
constexpr int kWsaENetUnreach = 10051;
constexpr int kWsaEConnReset = 10054;
constexpr int kWsaENoBufs = 10055;
constexpr int kWsaEIsConn = 10056;
constexpr int kWsaENotConn = 10057;
constexpr int kWsaETimedOut = 10060;
constexpr int kWsaEConnRefused = 10061;
constexpr int kWsaEHostUnreach = 10065;
constexpr int kWsaNotInitialised = 10093;
constexpr int kWsaHostNotFound = 11001;

enum class SocketType { kDatagram, kStream };

// Flags of Recv/RecvFrom.
constexpr int kMsgPeek = 0x2;

// The 16-byte IPv4 socket address, with port and address in network byte order.
struct SockAddrIn {
  std::uint16_t family = 2;
  std::uint16_t port = 0;
  std::uint32_t addr = 0;
};

// The library start-up: fills the description and returns 0. Sockets work without it; the
// call exists so that callers keep their order of start and end.
[[nodiscard]] int Startup(std::string& description);
int Cleanup();  // nothing to do about a failed end: not marked

// The error number of this thread's last failed call.
int LastError();
void SetLastError(int error);

[[nodiscard]] SocketHandle Socket(SocketType type);
// Not marked to be used: a socket whose close fails is gone all the same.
int CloseSocket(SocketHandle s);
// how: 0 receiving, 1 sending (SD_SEND), 2 both.
[[nodiscard]] int Shutdown(SocketHandle s, int how);
[[nodiscard]] int Bind(SocketHandle s, std::uint32_t addr, std::uint16_t port);
[[nodiscard]] int Connect(SocketHandle s, std::uint32_t addr, std::uint16_t port);
// A blocking connect that gives up after timeoutMs (kWsaETimedOut); the socket stays blocking.
[[nodiscard]] int ConnectWithin(SocketHandle s, std::uint32_t addr, std::uint16_t port,
                                int timeoutMs);
[[nodiscard]] int Listen(SocketHandle s, int backlog);
[[nodiscard]] SocketHandle Accept(SocketHandle s, SockAddrIn* from);
[[nodiscard]] int Send(SocketHandle s, const void* data, std::size_t len);
[[nodiscard]] int SendTo(SocketHandle s, const void* data, std::size_t len, std::uint32_t addr,
                         std::uint16_t port);
// A datagram longer than len fails with kWsaEMsgSize (its first len bytes are copied).
[[nodiscard]] int Recv(SocketHandle s, void* buf, std::size_t len, int flags);
[[nodiscard]] int RecvFrom(SocketHandle s, void* buf, std::size_t len, int flags, SockAddrIn* from);
[[nodiscard]] int SetBroadcast(SocketHandle s, bool on);
[[nodiscard]] int SetReuseAddress(SocketHandle s, bool on);
[[nodiscard]] int SetNonBlocking(SocketHandle s, bool on);
// SO_LINGER: with on and 0 seconds a close resets the connection at once.
[[nodiscard]] int SetLinger(SocketHandle s, bool on, int seconds);
[[nodiscard]] int GetPeerName(SocketHandle s, SockAddrIn* addr);
[[nodiscard]] int GetSockName(SocketHandle s, SockAddrIn* addr);

// Waits until the socket has data to read; false on time-out or failure.
[[nodiscard]] bool WaitReadable(SocketHandle s, int timeoutMs);

// Dotted text to address; kInaddrNone when the text is not a dotted address.
std::uint32_t InetAddr(const std::string& dotted);
// Address to dotted text.
std::string InetNtoa(std::uint32_t addr);
// Name lookup (IPv4): true and the first address when the name resolves.
[[nodiscard]] bool GetHostByName(const std::string& name, std::uint32_t* addr);
// The local host name; -1 on failure.
[[nodiscard]] int GetHostName(std::string* name);

std::uint16_t HostToNet16(std::uint16_t v);
std::uint16_t NetToHost16(std::uint16_t v);

}  // namespace net
