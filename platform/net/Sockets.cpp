/*
 * Gives POSIX IPv4 sockets the calling style of Windows Sockets. Most calls return 0, a count or a
 * handle, and on failure go through Fail, which translates errno into a per-thread code that
 * LastError returns. Success does not clear that code, so it means something only right after a
 * failure. Addresses stay in network order throughout; ports are passed in as host order but come
 * back in SockAddrIn in network order. Startup and Cleanup hold no state, so no call depends on
 * them.
 */
#include "platform/net/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>
#include <cerrno>

#include <cstring>

namespace net {
namespace {

thread_local int tLastError = 0;

int MapErrno(int e) {
  switch (e) {
    case EINTR:
      return kWsaEIntr;
    case EACCES:
    case EPERM:
      return kWsaEAcces;
    case EFAULT:
      return kWsaEFault;
    case EINVAL:
      return kWsaEInval;
    case EMFILE:
    case ENFILE:
      // Where both names have the same value, as on Linux, a second case label would not compile.
      return kWsaEMFile;
#if EAGAIN != EWOULDBLOCK
    case EAGAIN:
#endif
    case EWOULDBLOCK:
      return kWsaEWouldBlock;
    case EINPROGRESS:
      return kWsaEInProgress;
    case EBADF:
    case ENOTSOCK:
      return kWsaENotSock;
    case EMSGSIZE:
      return kWsaEMsgSize;
    case EADDRINUSE:
      return kWsaEAddrInUse;
    case EADDRNOTAVAIL:
      return kWsaEAddrNotAvail;
    case ENETDOWN:
      return kWsaENetDown;
    case ENETUNREACH:
      return kWsaENetUnreach;
    case ECONNRESET:
      return kWsaEConnReset;
    case ENOBUFS:
    case ENOMEM:
      return kWsaENoBufs;
    case EISCONN:
      return kWsaEIsConn;
    case ENOTCONN:
    case EDESTADDRREQ:
      return kWsaENotConn;
    case ETIMEDOUT:
      return kWsaETimedOut;
    case ECONNREFUSED:
      return kWsaEConnRefused;
    case EHOSTUNREACH:
      return kWsaEHostUnreach;
    // An errno not listed above, such as EPIPE, is also reported as kWsaEInval, so that code does
    // not always mean a bad argument.
    default:
      return kWsaEInval;
  }
}

// Must run straight after the failing call, before anything else can change errno. Returning
// kSocketError lets callers record and report the failure in one expression.
int Fail() {
  tLastError = MapErrno(errno);
  return kSocketError;
}

sockaddr_in MakeAddr(std::uint32_t addr, std::uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = addr;
  return sa;
}

// The port is copied unconverted, so it needs NetToHost16 before it is printed or passed to
// Connect or SendTo, which swap it again through MakeAddr. A null out is allowed and means the
// caller does not want the address.
void FromSockaddr(const sockaddr_in& sa, SockAddrIn* out) {
  if (!out) return;
  out->family = 2;
  out->port = sa.sin_port;
  out->addr = sa.sin_addr.s_addr;
}

}  // namespace

int Startup(std::string& description) {
  description = "POSIX Sockets 1.1";
  return 0;
}

int Cleanup() {
  return 0;
}

int LastError() {
  return tLastError;
}
void SetLastError(int error) {
  tLastError = error;
}

SocketHandle Socket(SocketType type) {
  int fd = ::socket(AF_INET,
                    (type == SocketType::kDatagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
  if (fd < 0) return Fail();
  return fd;
}

int CloseSocket(SocketHandle s) {
  return ::close(s) == 0 ? 0 : Fail();
}

int Shutdown(SocketHandle s, int how) {
  // 0 stops receiving, 1 stops sending, and any other value stops both.
  const int h = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
  return ::shutdown(s, h) == 0 ? 0 : Fail();
}

int Bind(SocketHandle s, std::uint32_t addr, std::uint16_t port) {
  sockaddr_in sa = MakeAddr(addr, port);
  return ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 ? 0 : Fail();
}

int Connect(SocketHandle s, std::uint32_t addr, std::uint16_t port) {
  sockaddr_in sa = MakeAddr(addr, port);
  return ::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 ? 0 : Fail();
}

// Connects with a time limit by making the socket non-blocking for the duration and waiting for it
// to become writable. The limit is in milliseconds, and a negative one waits without end. The
// socket stays open on failure and still belongs to the caller.
int ConnectWithin(SocketHandle s, std::uint32_t addr, std::uint16_t port, int timeoutMs) {
  const int flags = ::fcntl(s, F_GETFL, 0);
  if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) return Fail();
  sockaddr_in sa = MakeAddr(addr, port);
  int r = ::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  // An immediate success or any other error skips the wait and goes straight to restoring the
  // flags.
  if (r != 0 && errno == EINPROGRESS) {
    pollfd p{s, POLLOUT, 0};
    int n;
    do {
      n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n == 0) {
      // A poll that times out does not set errno, so it is set here for Fail to report
      // kWsaETimedOut.
      errno = ETIMEDOUT;
    } else if (n > 0) {
      // A refused connection also wakes the poll, so only SO_ERROR tells the outcome. Its value
      // goes into errno to take the usual mapping: ECONNREFUSED, for example, ends as
      // kWsaEConnRefused.
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len);
      errno = err;
      r = err == 0 ? 0 : -1;
    }
  }
  // Restoring the flags may overwrite errno, which Fail still needs. The original flags are put
  // back on success and failure alike, so a socket that was already non-blocking stays so.
  const int saved = errno;
  ::fcntl(s, F_SETFL, flags);
  errno = saved;
  return r == 0 ? 0 : Fail();
}

int Listen(SocketHandle s, int backlog) {
  return ::listen(s, backlog) == 0 ? 0 : Fail();
}

SocketHandle Accept(SocketHandle s, SockAddrIn* from) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  // The close-on-exec flag is not inherited from the listening socket, so it is asked for again
  // here.
  int fd = ::accept4(s, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
  if (fd < 0) return Fail();
  FromSockaddr(sa, from);
  return fd;
}

int Send(SocketHandle s, const void* data, std::size_t len) {
  // Without MSG_NOSIGNAL, writing to a stream whose peer has closed would raise SIGPIPE and by
  // default end the process. On a stream the count may be less than len.
  ssize_t n = ::send(s, data, len, MSG_NOSIGNAL);
  return n < 0 ? Fail() : static_cast<int>(n);
}

int SendTo(SocketHandle s, const void* data, std::size_t len, std::uint32_t addr,
           std::uint16_t port) {
  sockaddr_in sa = MakeAddr(addr, port);
  ssize_t n = ::sendto(s, data, len, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  return n < 0 ? Fail() : static_cast<int>(n);
}

namespace {

// One receive call. A datagram longer than the buffer fails with WSAEMSGSIZE after its first
// part was copied and the datagram taken off the socket (or left there with MSG_PEEK), as in
// Windows Sockets; a stream read is never flagged so.
int Receive(SocketHandle s, void* buf, std::size_t len, int flags, SockAddrIn* from) {
  sockaddr_in sa{};
  iovec iov{buf, len};
  msghdr msg{};
  msg.msg_name = &sa;
  msg.msg_namelen = sizeof sa;
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  ssize_t n = ::recvmsg(s, &msg, (flags & kMsgPeek) ? MSG_PEEK : 0);
  if (n < 0) return Fail();
  // The sender is stored before the truncation check, so it is known even when the call fails with
  // kWsaEMsgSize. A connected stream supplies no name, and from is then left untouched.
  if (from && msg.msg_namelen >= sizeof sa) FromSockaddr(sa, from);
  // For a 100-octet datagram and a 40-octet buffer, recvmsg returns 40 and sets this flag; the
  // caller gets kSocketError with the first 40 octets in buf.
  if (msg.msg_flags & MSG_TRUNC) {
    tLastError = kWsaEMsgSize;
    return kSocketError;
  }
  return static_cast<int>(n);
}

}  // namespace

int Recv(SocketHandle s, void* buf, std::size_t len, int flags) {
  return Receive(s, buf, len, flags, nullptr);
}

int RecvFrom(SocketHandle s, void* buf, std::size_t len, int flags, SockAddrIn* from) {
  // Handled apart from Receive, which would flag any non-empty datagram as truncated; here the
  // result is 0 whatever its length.
  if (len == 0) {
    // A zero-length peek must still report the sender; MSG_TRUNC keeps the datagram whole.
    sockaddr_in sa{};
    socklen_t salen = sizeof sa;
    int f = (flags & kMsgPeek) ? MSG_PEEK : 0;
    ssize_t n = ::recvfrom(s, buf, 0, f | MSG_TRUNC, reinterpret_cast<sockaddr*>(&sa), &salen);
    if (n < 0) return Fail();
    FromSockaddr(sa, from);
    return 0;
  }
  return Receive(s, buf, len, flags, from);
}

int SetBroadcast(SocketHandle s, bool on) {
  int v = on ? 1 : 0;
  return ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &v, sizeof v) == 0 ? 0 : Fail();
}

int SetReuseAddress(SocketHandle s, bool on) {
  int v = on ? 1 : 0;
  return ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &v, sizeof v) == 0 ? 0 : Fail();
}

int SetLinger(SocketHandle s, bool on, int seconds) {
  linger l{};
  l.l_onoff = on ? 1 : 0;
  l.l_linger = seconds;
  return ::setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof l) == 0 ? 0 : Fail();
}

int SetNonBlocking(SocketHandle s, bool on) {
  // The current flags are read first so that only O_NONBLOCK changes.
  int flags = ::fcntl(s, F_GETFL, 0);
  if (flags < 0) return Fail();
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return ::fcntl(s, F_SETFL, flags) == 0 ? 0 : Fail();
}

int GetPeerName(SocketHandle s, SockAddrIn* addr) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (::getpeername(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return Fail();
  FromSockaddr(sa, addr);
  return 0;
}

int GetSockName(SocketHandle s, SockAddrIn* addr) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return Fail();
  FromSockaddr(sa, addr);
  return 0;
}

// False covers both a timeout and a failed poll, and LastError is not set for either. A pending
// socket error counts as readable, so the next read can collect it.
bool WaitReadable(SocketHandle s, int timeoutMs) {
  pollfd p{s, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & (POLLIN | POLLERR)) != 0;
}

std::uint32_t InetAddr(const std::string& dotted) {
  in_addr a{};
  if (::inet_pton(AF_INET, dotted.c_str(), &a) == 1) return a.s_addr;
  return kInaddrNone;
}

std::string InetNtoa(std::uint32_t addr) {
  in_addr a{};
  a.s_addr = addr;
  char buf[INET_ADDRSTRLEN] = {};
  if (!::inet_ntop(AF_INET, &a, buf, sizeof buf)) return {};
  return buf;
}

bool GetHostByName(const std::string& name, std::uint32_t* addr) {
  if (name.empty()) {
    tLastError = kWsaHostNotFound;
    return false;
  }
  addrinfo hints{};
  // Limiting the lookup to IPv4 is what makes the cast to sockaddr_in below valid. Any resolver
  // failure is reported as kWsaHostNotFound, with addr left unwritten.
  hints.ai_family = AF_INET;
  addrinfo* res = nullptr;
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &res) != 0 || !res) {
    tLastError = kWsaHostNotFound;
    return false;
  }
  *addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(res);
  return true;
}

int GetHostName(std::string* name) {
  char buf[256] = {};
  // Holding back one octet of the zeroed buffer keeps the text terminated even if the name is cut
  // short.
  if (::gethostname(buf, sizeof buf - 1) != 0) return Fail();
  *name = buf;
  return 0;
}

std::uint16_t HostToNet16(std::uint16_t v) {
  return htons(v);
}
std::uint16_t NetToHost16(std::uint16_t v) {
  return ntohs(v);
}

}  // namespace net
