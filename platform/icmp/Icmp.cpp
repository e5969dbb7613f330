/*
 * Sends ICMP echo requests and turns what comes back into reply records, either one at a time with
 * a blocking wait (EchoHandle) or many at once on a shared socket (AsyncEcho). Both open their
 * socket through OpenEchoSocket and frame requests with BuildRequest. Ordinary datagrams go
 * through DecodeDatagram, errors queued on a datagram socket through ReceiveError; both fill a
 * Received, from which the reply is made. In AsyncEcho, Send adds to the pending list and Poll
 * takes completed or expired requests off it.
 */
#include "platform/icmp/Icmp.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

// After time.h: it uses timespec.
#include <linux/errqueue.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace icmp {
namespace {

// ICMP message types and codes.
constexpr int kEchoRequest = 8;
constexpr int kEchoReplyType = 0;
constexpr int kDestUnreach = 3;
constexpr int kSourceQuench = 4;
constexpr int kTimeExceeded = 11;
constexpr int kParameterProblem = 12;
constexpr int kNetUnreach = 0;
constexpr int kProtUnreach = 2;
constexpr int kPortUnreach = 3;
constexpr int kFragNeeded = 4;
constexpr int kSourceRouteFailed = 5;
constexpr int kNetUnknown = 6;
constexpr int kNetProhibited = 9;
constexpr int kNetUnreachTos = 11;
constexpr int kExceededReassembly = 1;
constexpr std::size_t kHeader = 8;

// Adds the bytes as big-endian 16-bit words, folds the carries back in and inverts; an odd last
// byte counts as the high half of a word. For 08 00 00 00 12 34 00 01 the sum is 0x0800 + 0x1234 +
// 0x0001 = 0x1A35, so the result is 0xE5CA.
std::uint16_t Checksum(const unsigned char* data, std::size_t len) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < len; i += 2) sum += (data[i] << 8) | data[i + 1];
  if (len % 2 != 0) sum += data[len - 1] << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

std::uint16_t Read16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

std::int32_t StatusOfSendErrno(int err) {
  switch (err) {
    case ENETUNREACH:
      return kIpDestNetUnreachable;
    case EHOSTUNREACH:
      return kIpDestHostUnreachable;
    case EMSGSIZE:
      return kIpPacketTooBig;
    case ENOBUFS:
    case ENOMEM:
      return kIpNoResources;
    case EACCES:  // a broadcast address without permission
      return kIpBadDestination;
    default:
      return kIpGeneralFailure;
  }
}

// Hands successive identifiers to new handles, on whichever thread they are made. The cast keeps
// the low 16 bits: process id 70000 starts at 4464. The count wraps from 65535 to 0.
std::atomic<std::uint16_t> gNextId{static_cast<std::uint16_t>(::getpid())};

int OpenEchoSocket(SocketKind* kind) {
  // The datagram kind needs no privilege where the ping group range holds our group.
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd >= 0) {
    *kind = SocketKind::kDatagram;
    // Without IP_RECVERR the error queue that ReceiveError reads would stay empty.
    int on = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
  } else {
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) *kind = SocketKind::kRaw;
  }
  return fd;
}

std::vector<unsigned char> BuildRequest(std::uint16_t id, std::uint16_t seq,
                                        std::string_view payload) {
  // The vector starts zeroed, which supplies the code byte and the zero checksum field that the
  // sum is defined over; the sum must therefore be computed last.
  std::vector<unsigned char> packet(kHeader + payload.size());
  packet[0] = kEchoRequest;
  packet[4] = static_cast<unsigned char>(id >> 8);
  packet[5] = static_cast<unsigned char>(id);
  packet[6] = static_cast<unsigned char>(seq >> 8);
  packet[7] = static_cast<unsigned char>(seq);
  std::memcpy(packet.data() + kHeader, payload.data(), payload.size());
  const std::uint16_t sum = Checksum(packet.data(), packet.size());
  packet[2] = static_cast<unsigned char>(sum >> 8);
  packet[3] = static_cast<unsigned char>(sum);
  return packet;
}

std::uint32_t MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
}

// One datagram of the socket; false when none could be read.
bool ReceiveOne(int fd, bool raw, std::vector<unsigned char>& buf, Received* r) {
  sockaddr_in from{};
  socklen_t fromLen = sizeof from;
  const ssize_t n = ::recvfrom(fd, buf.data(), buf.size(), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromLen);
  if (n < 0) return false;
  *r = DecodeDatagram(buf.data(), static_cast<std::size_t>(n), raw, from.sin_addr.s_addr);
  return true;
}

// One entry of a datagram socket's error queue: the status, the reporter, and the request's
// destination and sequence (from the quoted packet the kernel returns). False when empty.
bool ReceiveError(int fd, std::vector<unsigned char>& buf, Received* r) {
  char control[512];
  sockaddr_in target{};
  iovec iov{buf.data(), buf.size()};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  // On an error queue read the kernel stores the request's original destination here, not the
  // error's sender.
  msg.msg_name = &target;
  msg.msg_namelen = sizeof target;
  const ssize_t n = ::recvmsg(fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT);
  if (n < 0) return false;
  *r = Received{};
  r->error = true;
  r->target = target.sin_addr.s_addr;
  if (n >= static_cast<ssize_t>(kHeader)) r->seq = Read16(buf.data() + 6);
  r->status = kIpGeneralFailure;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
    sock_extended_err err{};
    std::memcpy(&err, CMSG_DATA(c), sizeof err);
    if (err.ee_origin == SO_EE_ORIGIN_ICMP) {
      // The reporter's address lies directly behind the structure in the control buffer, so it is
      // looked up there and not from the local copy err.
      const auto* from = reinterpret_cast<const sockaddr_in*>(
          SO_EE_OFFENDER(reinterpret_cast<sock_extended_err*>(CMSG_DATA(c))));
      r->from = from->sin_addr.s_addr;
      r->status = StatusOfIcmpError(err.ee_type, err.ee_code);
    } else {
      // A locally raised error has an errno but no reporter, so r->from stays 0.
      r->status = StatusOfSendErrno(static_cast<int>(err.ee_errno));
    }
    break;
  }
  return true;
}

}  // namespace

// Codes without a case of their own take the general status of their type: code 1 of kDestUnreach
// gives kIpDestHostUnreachable, code 0 of kTimeExceeded gives kIpTtlExpiredTransit.
std::int32_t StatusOfIcmpError(int type, int code) {
  switch (type) {
    case kDestUnreach:
      switch (code) {
        case kNetUnreach:
        case kNetUnknown:
        case kNetProhibited:
        case kNetUnreachTos:
          return kIpDestNetUnreachable;
        case kProtUnreach:
          return kIpDestProtUnreachable;
        case kPortUnreach:
          return kIpDestPortUnreachable;
        case kFragNeeded:
          return kIpPacketTooBig;
        case kSourceRouteFailed:
          return kIpBadRoute;
        default:
          return kIpDestHostUnreachable;
      }
    case kTimeExceeded:
      return code == kExceededReassembly ? kIpTtlExpiredReassem : kIpTtlExpiredTransit;
    case kParameterProblem:
      return kIpParamProblem;
    case kSourceQuench:
      return kIpSourceQuench;
    default:
      return kIpGeneralFailure;
  }
}

Received DecodeDatagram(const unsigned char* data, std::size_t size, bool raw, std::uint32_t from) {
  Received out;
  Received* r = &out;
  r->from = from;
  const unsigned char* icmp = data;
  std::size_t len = size;
  if (raw) {
    if (len < 20) return out;
    // The low four bits count the header in 32-bit words: 0x45 gives 5 * 4 = 20 bytes, 0x46 gives
    // 24.
    const std::size_t ipLen = (data[0] & 0x0F) * 4u;
    if (len < ipLen + kHeader) return out;
    icmp += ipLen;
    len -= ipLen;
  }
  if (len < kHeader) return out;
  const int type = icmp[0];
  if (type == kEchoReplyType) {
    r->echo = true;
    r->id = Read16(icmp + 4);
    r->seq = Read16(icmp + 6);
    r->dataSize = static_cast<std::uint16_t>(len - kHeader);
    return out;
  }
  if (raw && (type == kDestUnreach || type == kTimeExceeded || type == kParameterProblem ||
              type == kSourceQuench)) {
    // The error quotes our request's IP header and first eight bytes.
    if (len < kHeader + 20) return out;
    // With plain headers the smallest usable error is 20 + 8 + 20 + 8 = 56 bytes: outer IP header,
    // error header, quoted IP header, start of the request.
    const unsigned char* inner = icmp + kHeader;
    const std::size_t innerIp = (inner[0] & 0x0F) * 4u;
    if (len < kHeader + innerIp + kHeader) return out;
    const unsigned char* quoted = inner + innerIp;
    if (quoted[0] != kEchoRequest) return out;
    r->error = true;
    // The destination field of the quoted IPv4 header, kept in network byte order to compare
    // directly with Pending::address.
    std::memcpy(&r->target, inner + 16, 4);
    r->id = Read16(quoted + 4);
    r->seq = Read16(quoted + 6);
    r->status = StatusOfIcmpError(type, icmp[1]);
  }
  return out;
}

EchoReply ReplyOf(const Received& r, std::uint32_t roundTripMs) {
  EchoReply reply;
  reply.Address = r.from;
  if (r.echo) {
    reply.Status = kIpSuccess;
    reply.RoundTripTime = roundTripMs;
    reply.DataSize = r.dataSize;
  } else {
    reply.Status = r.error ? r.status : kIpGeneralFailure;
  }
  return reply;
}

EchoHandle::EchoHandle() {
  fd_ = OpenEchoSocket(&kind_);
  id_ = gNextId.fetch_add(1);
}

EchoHandle::~EchoHandle() {
  if (fd_ >= 0) ::close(fd_);
}

// fd_ is cleared before the close so that neither a second Close nor the destructor closes a
// number the system may have reused by then.
bool EchoHandle::Close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  kind_ = SocketKind::kNone;
  return ::close(fd) == 0;
}

// Sends, then polls until an answer or error ends the wait or the deadline passes. The remaining
// time is computed anew each round, so skipped datagrams do not prolong the call.
int EchoHandle::SendEcho(std::uint32_t address, std::string_view payload, int timeoutMs,
                         EchoReply* reply, int ttl) {
  *reply = EchoReply{};
  if (fd_ < 0) {
    reply->Status = kIpGeneralFailure;
    return 0;
  }
  if (ttl > 0 && ::setsockopt(fd_, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) != 0) {
    reply->Status = kIpBadOption;
    return 0;
  }
  const std::uint16_t seq = ++sequence_;
  const std::vector<unsigned char> packet = BuildRequest(id_, seq, payload);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  const auto start = std::chrono::steady_clock::now();
  if (::sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) <
      0) {
    reply->Status = StatusOfSendErrno(errno);
    return 0;
  }
  const auto deadline = start + std::chrono::milliseconds(timeoutMs);
  const bool raw = kind_ == SocketKind::kRaw;
  std::vector<unsigned char> buf(65536);
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    pollfd p{fd_, POLLIN, 0};
    // The conversion drops fractions, so 1 is added: with 0.4 ms left poll gets 1, where 0 would
    // spin until the deadline.
    const int wait = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1);
    const int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;

    Received r;
    if (!raw && (p.revents & POLLERR) != 0) {
      // An ICMP error about our request, queued on the datagram socket.
      if (ReceiveError(fd_, buf, &r)) {
        reply->Address = r.from;
        reply->Status = r.status;
        return 0;
      }
      continue;
    }
    if (!ReceiveOne(fd_, raw, buf, &r)) continue;
    // The datagram kind's identifier is the kernel's; the sequence still tells ours.
    if ((!r.echo && !r.error) || (raw && r.id != id_) || r.seq != seq) continue;
    // A raw socket also sees answers to other requests, so the source must match too. Errors are
    // exempt because a router on the way may report them.
    if (r.echo && raw && r.from != address) continue;
    *reply = ReplyOf(r, MillisecondsSince(start));
    return r.echo ? 1 : 0;
  }
  reply->Status = kIpReqTimedOut;
  return 0;
}

AsyncEcho::AsyncEcho() {
  fd_ = OpenEchoSocket(&kind_);
  id_ = gNextId.fetch_add(1);
}

AsyncEcho::~AsyncEcho() {
  if (fd_ >= 0) ::close(fd_);
}

int AsyncEcho::Send(std::uint32_t address, std::string_view payload, int timeoutMs, int ttl,
                    std::int32_t* status) {
  if (status) *status = kIpSuccess;
  if (fd_ < 0) {
    if (status) *status = kIpGeneralFailure;
    return -1;
  }
  // The hop limit belongs to the socket, which the requests share; setting it for each one keeps
  // an earlier request's limit from carrying over.
  const int hops = ttl > 0 ? ttl : 64;
  ::setsockopt(fd_, IPPROTO_IP, IP_TTL, &hops, sizeof hops);
  // A sequence number still in flight is skipped, so that every answer has one request.
  std::uint16_t seq = 0;
  // With 5 and 6 pending and sequence_ at 4, the loop passes over both and settles on 7. It relies
  // on at least one of the 65536 values being free.
  for (bool taken = true; taken;) {
    seq = ++sequence_;
    taken = false;
    for (const Pending& p : pending_) taken = taken || p.seq == seq;
  }
  const std::vector<unsigned char> packet = BuildRequest(id_, seq, payload);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  const auto now = std::chrono::steady_clock::now();
  if (::sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) <
      0) {
    if (status) *status = StatusOfSendErrno(errno);
    return -1;
  }
  // Recorded only once sendto has accepted the packet, so a failed send uses up a sequence number
  // but no ticket.
  Pending p;
  p.ticket = nextTicket_++;
  p.seq = seq;
  p.address = address;
  p.sent = now;
  p.deadline = now + std::chrono::milliseconds(timeoutMs);
  pending_.push_back(p);
  return p.ticket;
}

// Erasing shifts later entries down by one, so after this call index and references into pending_
// no longer name the same request.
void AsyncEcho::Complete(std::size_t index, const EchoReply& reply, std::vector<Completion>* out) {
  out->push_back({pending_[index].ticket, reply});
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
}

// True means a datagram was consumed, even if it completed nothing, so that Poll goes on reading;
// false means there was nothing to read.
bool AsyncEcho::ReadOne(std::vector<Completion>* out) {
  static thread_local std::vector<unsigned char> buf(65536);
  const bool raw = kind_ == SocketKind::kRaw;
  Received r;
  const bool got = raw ? ReceiveOne(fd_, raw, buf, &r)
                       : (ReceiveError(fd_, buf, &r) || ReceiveOne(fd_, raw, buf, &r));
  if (!got) return false;
  if ((!r.echo && !r.error) || (raw && r.id != id_)) return true;
  // Send keeps pending sequence numbers distinct, so the first match is the only one. An answer
  // whose request has already timed out normally finds none and is dropped.
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    const Pending& p = pending_[i];
    if (p.seq != r.seq) continue;
    // An answer comes from the address asked; an error names it as the request's target.
    if (r.echo ? r.from != p.address : (r.target != 0 && r.target != p.address)) return true;
    Complete(i, ReplyOf(r, MillisecondsSince(p.sent)), out);
    return true;
  }
  return true;
}

// Waits, drains what is queued, then expires overdue requests. With waitMs 1000 and one unanswered
// request due in 300 ms, the call returns after about 300 ms with kIpReqTimedOut, not after the
// full second.
std::vector<AsyncEcho::Completion> AsyncEcho::Poll(int waitMs) {
  std::vector<Completion> out;
  if (fd_ < 0) return out;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    // Wait no longer than the nearest deadline.
    auto now = std::chrono::steady_clock::now();
    auto limit = until;
    for (const Pending& p : pending_) limit = std::min(limit, p.deadline);
    // Once a completion is in hand the wait is 0, so only what is already queued gets added. A
    // limit in the past is raised to 0 because poll takes a negative time-out as forever.
    const int wait =
        out.empty()
            ? static_cast<int>(std::max<long long>(
                  0, std::chrono::duration_cast<std::chrono::milliseconds>(limit - now).count()))
            : 0;
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    // Read what else is queued without waiting.
    if (ready > 0 && ReadOne(&out)) continue;
    // Reached only when nothing more was read, so an answer already queued wins over a time-out
    // that has just fallen due.
    now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < pending_.size();) {
      if (pending_[i].deadline <= now) {
        EchoReply reply;
        reply.Status = kIpReqTimedOut;
        // The next entry moves into slot i, so i advances only when nothing was erased.
        Complete(i, reply, &out);
      } else {
        ++i;
      }
    }
    // The wait is rounded down and may end just short of the limit with nothing expired; the loop
    // then goes round again.
    if (!out.empty() || now >= until) return out;
  }
}

}  // namespace icmp
