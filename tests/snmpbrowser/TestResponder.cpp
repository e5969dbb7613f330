/*
 * Builds and takes apart SNMP messages and runs a scripted UDP agent on a thread of its own. Run
 * receives a datagram, decodes it, records it and passes it to the script, whose answers wait in a
 * local list until they are due. The mutex guards just requests_ and stop_, which the test's
 * thread shares with Run. The Tlv helpers build answers octet by octet, so a script can also send
 * ones that a real agent would not.
 */
#include "tests/snmpbrowser/TestResponder.h"

#include <chrono>

#include <gtest/gtest.h>

#include "common/snmp/SnmpOid.h"

namespace snmptest {
namespace {

// The OID content octets of a request, read by position from the end: name, then 05 00.
std::string RequestNameOctets(const std::string& bytes) {
  // Walk the BER structure: message, version, community, pdu, id, status, index, list, bind.
  auto next = [&](std::size_t& p, std::size_t& len) {
    // Steps over the tag and the length, leaving p at the content. A first length octet with the
    // top bit set gives the number of length octets that follow: 82 01 00 means two of them, 1 <<
    // 8 | 0 = 256.
    p += 1;
    std::size_t first = static_cast<unsigned char>(bytes.at(p++));
    len = first;
    if (first & 0x80) {
      len = 0;
      for (std::size_t i = 0; i < (first & 0x7F); ++i)
        len = len << 8 | static_cast<unsigned char>(bytes.at(p++));
    }
  };
  try {
    std::size_t p = 0, len = 0;
    // The message, pdu, list and binding are entered by leaving p at their content; the fields in
    // between are skipped with p += len.
    next(p, len);  // message
    next(p, len);
    p += len;  // version
    next(p, len);
    p += len;      // community
    next(p, len);  // pdu
    for (int i = 0; i < 3; ++i) {
      next(p, len);
      p += len;
    }
    next(p, len);  // list
    next(p, len);  // binding
    next(p, len);  // name
    return bytes.substr(p, len);
  } catch (...) {
    // bytes.at throws when the request ends too early, and the name is then empty.
    return {};
  }
}

}  // namespace

std::string Tlv(int tag, const std::string& content) {
  return static_cast<char>(tag) + snmp::EncodeBerLength(content.size()) + content;
}

std::string Octets(std::initializer_list<int> octets) {
  std::string s;
  for (int o : octets) s.push_back(static_cast<char>(o));
  return s;
}

std::string BuildResponse(const ResponseSpec& r) {
  // Built from the inside out, because each Tlv needs the finished content to write its length.
  std::string bind = Tlv(0x30, Tlv(0x06, r.nameOctets) + Tlv(r.valueTag, r.value));
  // The id is cut to a single octet: 200 goes out as C8, which BER reads as a negative number.
  std::string pdu = Tlv(0x02, std::string(1, static_cast<char>(r.id))) +
                    Tlv(0x02, std::string(1, static_cast<char>(r.errorStatus))) +
                    Tlv(0x02, Octets({0})) + Tlv(0x30, bind);
  return Tlv(0x30, Tlv(0x02, std::string(1, static_cast<char>(r.version))) +
                       Tlv(0x04, r.community) + Tlv(r.pduTag, pdu));
}

std::string NameOctets(const std::string& octetDotted) {
  std::string octets;
  snmp::EncodeOid(octetDotted, snmp::OidMode::kOctet, &octets);
  return octets;
}

TestResponder::TestResponder(Script script) : script_(std::move(script)) {
  const std::uint32_t lo = net::InetAddr("127.0.0.1");
  socket_ = net::Socket(net::SocketType::kDatagram);
  // Port 0 lets the system pick a free port; GetSockName reads it back in network order.
  EXPECT_EQ(net::Bind(socket_, lo, 0), 0);
  net::SockAddrIn local;
  EXPECT_EQ(net::GetSockName(socket_, &local), 0);
  port_ = net::NetToHost16(local.port);
  stranger_ = net::Socket(net::SocketType::kDatagram);
  EXPECT_EQ(net::Bind(stranger_, lo, 0), 0);
  // Started last, because Run uses the script and both sockets from its first pass.
  thread_ = std::thread([this] { Run(); });
}

TestResponder::~TestResponder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  // Joined after the lock is released: Run takes the same mutex to read stop_, so holding it here
  // would hang. The sockets are closed once the thread no longer uses them.
  thread_.join();
  net::CloseSocket(socket_);
  net::CloseSocket(stranger_);
}

std::vector<Received> TestResponder::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void TestResponder::Run() {
  using Clock = std::chrono::steady_clock;
  struct Pending {
    Clock::time_point due;
    Reply reply;
    net::SockAddrIn to;
  };
  std::vector<Pending> pending;
  while (true) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
    }
    for (auto it = pending.begin(); it != pending.end();) {
      if (Clock::now() >= it->due) {
        net::SocketHandle from = it->reply.fromStranger ? stranger_ : socket_;
        EXPECT_EQ(net::SendTo(from, it->reply.bytes.data(), it->reply.bytes.size(), it->to.addr,
                              net::NetToHost16(it->to.port)),
                  static_cast<int>(it->reply.bytes.size()));
        it = pending.erase(it);
      } else {
        ++it;
      }
    }
    // Waits at most 5 ms, so that stop_ and the answers that have come due are looked at again
    // even when no request arrives.
    if (!net::WaitReadable(socket_, 5)) continue;
    char buf[70000];
    net::SockAddrIn from;
    int n = net::RecvFrom(socket_, buf, sizeof buf, 0, &from);
    if (n <= 0) continue;
    Received r;
    r.bytes.assign(buf, static_cast<std::size_t>(n));
    // A request that does not decode keeps the id -1 but is still recorded and given to the
    // script.
    if (snmp::DecodeSnmpMessage(r.bytes, &r.message)) r.id = std::stoi(r.message.requestId);
    r.nameOctets = RequestNameOctets(r.bytes);
    {
      // Recorded before any answer is queued, so a client that has its answer finds the request in
      // Requests(). The script then runs without the lock, on this thread.
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(r);
    }
    for (auto& reply : script_(r)) {
      // Even an answer with delay 0 is queued; it goes out at the start of the next pass.
      pending.push_back({Clock::now() + std::chrono::milliseconds(reply.delayMs), reply, from});
    }
  }
}

TestResponder::Script EchoScript(const std::string& value) {
  return [value](const Received& r) -> std::vector<Reply> {
    ResponseSpec spec;
    spec.id = r.id;
    spec.community = r.message.community;
    spec.nameOctets = r.nameOctets;
    spec.value = value;
    return {{BuildResponse(spec)}};
  };
}

}  // namespace snmptest
