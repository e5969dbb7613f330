#pragma once
// ICMP echo in the shape of the platform's echo interface: one request, a reply record with the
// answering address, the IP status (0 or the platform's 11001 and up) and the round-trip time.
// An ICMP datagram socket is used where the system's ping group range lets this process have
// one, else a raw socket (root or CAP_NET_RAW).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace icmp {

// The platform's IP status codes.
inline constexpr std::int32_t kIpSuccess = 0;
inline constexpr std::int32_t kIpBufTooSmall = 11001;
inline constexpr std::int32_t kIpDestNetUnreachable = 11002;
inline constexpr std::int32_t kIpDestHostUnreachable = 11003;
inline constexpr std::int32_t kIpDestProtUnreachable = 11004;
inline constexpr std::int32_t kIpDestPortUnreachable = 11005;
inline constexpr std::int32_t kIpNoResources = 11006;
inline constexpr std::int32_t kIpBadOption = 11007;
inline constexpr std::int32_t kIpHwError = 11008;
inline constexpr std::int32_t kIpPacketTooBig = 11009;
inline constexpr std::int32_t kIpReqTimedOut = 11010;
inline constexpr std::int32_t kIpBadReq = 11011;
inline constexpr std::int32_t kIpBadRoute = 11012;
inline constexpr std::int32_t kIpTtlExpiredTransit = 11013;
inline constexpr std::int32_t kIpTtlExpiredReassem = 11014;
inline constexpr std::int32_t kIpParamProblem = 11015;
inline constexpr std::int32_t kIpSourceQuench = 11016;
inline constexpr std::int32_t kIpOptionTooBig = 11017;
inline constexpr std::int32_t kIpBadDestination = 11018;
inline constexpr std::int32_t kIpGeneralFailure = 11050;

struct EchoReply {
  std::uint32_t Address = 0;  // network byte order
  std::int32_t Status = 0;
  std::uint32_t RoundTripTime = 0;  // milliseconds
  std::uint16_t DataSize = 0;       // bytes of the echoed payload
};

// What one received datagram says about a request of ours.
struct Received {
  bool echo = false;   // an echo answer
  bool error = false;  // an ICMP error quoting an echo request
  std::uint16_t id = 0, seq = 0;
  std::uint32_t from = 0;    // the answering or reporting address
  std::uint32_t target = 0;  // the quoted request's destination (errors only)
  std::int32_t status = 0;
  std::uint16_t dataSize = 0;
};

// Decodes a datagram as the socket hands it over: with its IP header on the raw kind, the ICMP
// message alone on the datagram kind (whose errors come from the error queue instead). from is
// the sender's address. A datagram too short for what it claims is neither answer nor error.
Received DecodeDatagram(const unsigned char* data, std::size_t size, bool raw, std::uint32_t from);
// The reply record of an answer or an error.
EchoReply ReplyOf(const Received& r, std::uint32_t roundTripMs);

enum class SocketKind { kNone, kDatagram, kRaw };

// An open echo handle (IcmpCreateFile); invalid when neither socket kind may be opened.
class EchoHandle {
 public:
  EchoHandle();
  ~EchoHandle();
  EchoHandle(const EchoHandle&) = delete;
  EchoHandle& operator=(const EchoHandle&) = delete;
  bool valid() const { return fd_ >= 0; }
  SocketKind kind() const { return kind_; }

  // Sends one echo request with the payload to the address (network byte order) and waits up
  // to timeoutMs for its reply or an ICMP error about it. The reply's Status is the outcome;
  // the result is the number of replies (1 for an echo answer, else 0). ttl 0: the system's
  // default.
  [[nodiscard]] int SendEcho(std::uint32_t address, std::string_view payload, int timeoutMs,
                             EchoReply* reply, int ttl = 0);
  // IcmpCloseHandle: false when the system refused the close (the handle is gone all the same);
  // a handle never opened has nothing to close.
  [[nodiscard]] bool Close();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  SocketKind kind_ = SocketKind::kNone;
  std::uint16_t id_ = 0;
  std::uint16_t sequence_ = 0;
};

// Many echo requests in flight on one socket. Replies are matched to their request by
// identifier (on the raw kind), sequence number and source address; a request that has no
// answer by its own time-out completes with kIpReqTimedOut.
class AsyncEcho {
 public:
  AsyncEcho();
  ~AsyncEcho();
  AsyncEcho(const AsyncEcho&) = delete;
  AsyncEcho& operator=(const AsyncEcho&) = delete;
  bool valid() const { return fd_ >= 0; }
  SocketKind kind() const { return kind_; }

  // Starts one request (ttl 0: the system's default). The ticket (0 and up), or -1 when nothing
  // could be sent; *status then holds why.
  [[nodiscard]] int Send(std::uint32_t address, std::string_view payload, int timeoutMs,
                         int ttl = 0, std::int32_t* status = nullptr);

  struct Completion {
    int ticket = -1;
    EchoReply reply;
  };
  // Waits up to waitMs for the next answer, then returns every request that completed (answers,
  // ICMP errors about them, time-outs), in the order they completed.
  std::vector<Completion> Poll(int waitMs);
  // Requests sent and not yet completed.
  int InFlight() const { return static_cast<int>(pending_.size()); }

 private:
  struct Pending {
    int ticket = 0;
    std::uint16_t seq = 0;
    std::uint32_t address = 0;
    std::chrono::steady_clock::time_point sent;
    std::chrono::steady_clock::time_point deadline;
  };
  void Complete(std::size_t index, const EchoReply& reply, std::vector<Completion>* out);
  [[nodiscard]] bool ReadOne(std::vector<Completion>* out);
  int fd_ = -1;
  SocketKind kind_ = SocketKind::kNone;
  std::uint16_t id_ = 0;
  std::uint16_t sequence_ = 0;
  int nextTicket_ = 0;
  std::vector<Pending> pending_;
};

// The status for an ICMP error message of the type and code.
std::int32_t StatusOfIcmpError(int type, int code);

}  // namespace icmp
