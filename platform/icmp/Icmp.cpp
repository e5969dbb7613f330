#include "platform/icmp/Icmp.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

// After time.h: it uses timespec.
#include <linux/errqueue.h>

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

std::atomic<std::uint16_t> gNextId{static_cast<std::uint16_t>(::getpid())};

}  // namespace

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

EchoHandle::EchoHandle() {
  // The datagram kind needs no privilege where the ping group range holds our group.
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd_ >= 0) {
    kind_ = SocketKind::kDatagram;
    int on = 1;
    ::setsockopt(fd_, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
  } else {
    fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd_ >= 0) kind_ = SocketKind::kRaw;
  }
  id_ = gNextId.fetch_add(1);
}

EchoHandle::~EchoHandle() {
  if (fd_ >= 0) ::close(fd_);
}

int EchoHandle::SendEcho(std::uint32_t address, std::string_view payload, int timeoutMs,
                         EchoReply* reply) {
  *reply = EchoReply{};
  if (fd_ < 0) {
    reply->Status = kIpGeneralFailure;
    return 0;
  }
  const std::uint16_t seq = ++sequence_;
  std::vector<unsigned char> packet(kHeader + payload.size());
  packet[0] = kEchoRequest;
  packet[4] = static_cast<unsigned char>(id_ >> 8);
  packet[5] = static_cast<unsigned char>(id_);
  packet[6] = static_cast<unsigned char>(seq >> 8);
  packet[7] = static_cast<unsigned char>(seq);
  std::memcpy(packet.data() + kHeader, payload.data(), payload.size());
  const std::uint16_t sum = Checksum(packet.data(), packet.size());
  packet[2] = static_cast<unsigned char>(sum >> 8);
  packet[3] = static_cast<unsigned char>(sum);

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
    const int wait = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1);
    const int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;

    if (!raw && (p.revents & POLLERR) != 0) {
      // An ICMP error about our request, queued on the datagram socket.
      char control[512];
      sockaddr_in offender{};
      iovec iov{buf.data(), buf.size()};
      msghdr msg{};
      msg.msg_iov = &iov;
      msg.msg_iovlen = 1;
      msg.msg_control = control;
      msg.msg_controllen = sizeof control;
      msg.msg_name = &offender;
      msg.msg_namelen = sizeof offender;
      if (::recvmsg(fd_, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) >= 0) {
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
          if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
          sock_extended_err err{};
          std::memcpy(&err, CMSG_DATA(c), sizeof err);
          if (err.ee_origin == SO_EE_ORIGIN_ICMP) {
            const auto* from = reinterpret_cast<const sockaddr_in*>(
                SO_EE_OFFENDER(reinterpret_cast<sock_extended_err*>(CMSG_DATA(c))));
            reply->Address = from->sin_addr.s_addr;
            reply->Status = StatusOfIcmpError(err.ee_type, err.ee_code);
          } else {
            reply->Status = StatusOfSendErrno(static_cast<int>(err.ee_errno));
          }
          return 0;
        }
      }
      continue;
    }

    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buf.data(), buf.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) continue;
    const unsigned char* icmp = buf.data();
    std::size_t len = static_cast<std::size_t>(n);
    if (raw) {
      if (len < 20) continue;
      const std::size_t ipLen = (buf[0] & 0x0F) * 4u;
      if (len < ipLen + kHeader) continue;
      icmp += ipLen;
      len -= ipLen;
    }
    if (len < kHeader) continue;
    const int type = icmp[0];
    if (type == kEchoReplyType) {
      // The datagram kind's identifier is the kernel's; the sequence still tells ours.
      if ((raw && Read16(icmp + 4) != id_) || Read16(icmp + 6) != seq) continue;
      if (raw && from.sin_addr.s_addr != address) continue;
      reply->Address = from.sin_addr.s_addr;
      reply->Status = kIpSuccess;
      reply->RoundTripTime =
          static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count());
      reply->DataSize = static_cast<std::uint16_t>(len - kHeader);
      return 1;
    }
    if (raw && (type == kDestUnreach || type == kTimeExceeded || type == kParameterProblem ||
                type == kSourceQuench)) {
      // The error quotes our request's IP header and first eight bytes.
      if (len < kHeader + 20) continue;
      const unsigned char* inner = icmp + kHeader;
      const std::size_t innerIp = (inner[0] & 0x0F) * 4u;
      if (len < kHeader + innerIp + kHeader) continue;
      const unsigned char* quoted = inner + innerIp;
      if (quoted[0] != kEchoRequest || Read16(quoted + 4) != id_ || Read16(quoted + 6) != seq) {
        continue;
      }
      reply->Address = from.sin_addr.s_addr;
      reply->Status = StatusOfIcmpError(type, icmp[1]);
      return 0;
    }
  }
  reply->Status = kIpReqTimedOut;
  return 0;
}

}  // namespace icmp
