/*
 * Wraps the socket layer for callers that work with texts, IPv4 addresses in network byte order
 * and socket handles. Connecting resolves the host first, and a text send converts its bytes and
 * goes through the same retry loop as raw data. While a send waits for buffer space, Qt events
 * keep running, so handlers can be entered before the call returns. The one state shared here is
 * the started flag.
 */
#include "common/net/wsockbas.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <chrono>
#include <thread>

#include "base/text/Cp1252.h"

namespace wsock {
namespace {

bool gStarted = false;  // the module's one flag: one start and one end for the whole program

}  // namespace

bool StartWinsock(std::string& description) {
  if (gStarted) return true;
  std::string d;
  if (net::Startup(d) != 0) return false;
  // Set only after a successful start, so that a failed one can be tried again.
  gStarted = true;
  description = d;
  return true;
}

void EndWinsock() {
  net::Cleanup();
  gStarted = false;
}

bool WinsockStarted() {
  return gStarted;
}

bool ResolveHost(const std::string& host, std::uint32_t* address) {
  // inet_addr's error value has the same bits as the broadcast address, so this text must be taken
  // out first; below it would pass for a host name.
  if (host == "255.255.255.255") {
    *address = kAllBits;
    return true;
  }
  std::uint32_t a = net::InetAddr(host);
  if (a != net::kInaddrNone) {
    *address = a;
    return true;
  }
  return net::GetHostByName(host, address);
}

std::uint32_t HostToAddress(const std::string& host) {
  std::uint32_t a = kAllBits;
  return ResolveHost(host, &a) ? a : kAllBits;
}

std::string AddressToText(std::uint32_t address) {
  std::string t = net::InetNtoa(address);
  if (t.empty()) return "255.255.255.255";
  return t.substr(0, 32);
}

std::string HostToIPText(const std::string& host) {
  return AddressToText(HostToAddress(host));
}

std::string LocalHostName() {
  std::string name;
  if (net::GetHostName(&name) != 0) return "Unknown";
  return name;
}

net::SocketHandle ConnectSock(const std::string& host, int port, std::string& peer, int timeoutMs) {
  std::uint32_t address = 0;
  if (!ResolveHost(host, &address)) return net::kInvalidSocket;
  // Keeps the low 16 bits, and peer shows the result: 65616 becomes 80.
  const auto p = static_cast<std::uint16_t>(port);
  peer = AddressToText(address) + ":" + std::to_string(p);
  net::SocketHandle s = net::Socket(net::SocketType::kStream);
  if (s == net::kInvalidSocket) return s;
  // Lingering with time 0 makes a later close drop unsent data and reset the connection instead of
  // waiting. The caller gets no handle on failure, so the socket is closed here; peer is already
  // filled in by then.
  if (net::SetLinger(s, true, 0) != 0 || net::ConnectWithin(s, address, p, timeoutMs) != 0) {
    net::CloseSocket(s);
    return net::kInvalidSocket;
  }
  return s;
}

int SendData(net::SocketHandle s, std::string_view bytes, const SendRetry& retry) {
  if (bytes.empty()) return 0;
  // With 3 attempts there are two waits: the third blocked send returns at once. Errors other than
  // "would block" are not retried.
  for (int attempt = 1;; ++attempt) {
    int r = net::Send(s, bytes.data(), bytes.size());
    if (r != net::kSocketError) return r;
    if (net::LastError() != net::kWsaEWouldBlock) return net::kSocketError;
    if (attempt >= retry.attempts) return net::kSocketError;
    // Runs events at least once even when waitMs is 0, where the timed wait below does nothing.
    LetEventsRun();
    WaitLettingEventsRun(retry.waitMs);
  }
}

int SendText(net::SocketHandle s, const std::string& text, const SendRetry& retry) {
  // The result counts Windows-1252 bytes, not those of the text: "é" is two bytes in UTF-8 and one
  // as sent.
  return SendData(s, text::Utf8ToCp1252(text), retry);
}

std::string ReceiveData(net::SocketHandle s, bool peekSender, std::string* sender, int* error) {
  if (error) *error = 0;
  if (peekSender) {
    // Peeking leaves the datagram queued, so the receive below still gets it.
    net::SockAddrIn from;
    // A failed peek leaves the zero address; the receive below then fails too and gives "".
    (void)net::RecvFrom(s, nullptr, 0, net::kMsgPeek, &from);
    if (sender) *sender = AddressToText(from.addr);
  }
  char buf[kReceiveBuffer];
  int n = net::Recv(s, buf, sizeof buf, 0);
  if (n < 0 && error) *error = net::LastError();
  // A read of 0 bytes also gives the empty text, but leaves *error at 0.
  if (n < 1) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

bool NoAnswerWillCome(int error) {
  switch (error) {
    case net::kWsaEConnRefused:
    case net::kWsaEHostUnreach:
    case net::kWsaENetUnreach:
    case net::kWsaENetDown:
    case net::kWsaEConnReset:
      return true;
    default:
      return false;
  }
}

std::string SockAddrText(const net::SockAddrIn& address) {
  return AddressToText(address.addr) + ":" + std::to_string(net::NetToHost16(address.port));
}

std::string PeerAddressText(net::SocketHandle s) {
  net::SockAddrIn a;
  if (net::GetPeerName(s, &a) != 0) return {};
  return SockAddrText(a);
}

std::unique_ptr<QSocketNotifier> SelectReadNotify(net::SocketHandle s,
                                                  std::function<void()> onReadable) {
  // A socket left blocking still reads when the notifier fires; only a spurious wake would wait.
  (void)net::SetNonBlocking(s, true);
  auto notifier = std::make_unique<QSocketNotifier>(s, QSocketNotifier::Read);
  // The notifier is also the context object, so the connection and the callback end with it.
  QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                   [cb = std::move(onReadable)] { cb(); });
  return notifier;
}

void LetEventsRun() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void WaitLettingEventsRun(int ms) {
  // The steady clock keeps a change of the system time from stretching or cutting the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    LetEventsRun();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace wsock
