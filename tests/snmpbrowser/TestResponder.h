#pragma once
// A scripted SNMP agent on 127.0.0.1 for the cases a real agent never shows: forged, late,
// malformed and oversized answers. It runs on its own thread, records every request it
// gets and answers as the script says; every answer it sends is bounded by the script.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/snmp/SnmpMessage.h"
#include "platform/net/Sockets.h"

namespace snmptest {

// BER tag-length-value.
std::string Tlv(int tag, const std::string& content);
std::string Octets(std::initializer_list<int> octets);

// A whole answer message. id is written as one octet, as agents echo it.
struct ResponseSpec {
  int id = 0;
  std::string community = "public";
  std::string nameOctets;  // content octets of the name
  int valueTag = 0x04;
  std::string value;
  int version = 0;
  int pduTag = 0xA2;
  int errorStatus = 0;
};
std::string BuildResponse(const ResponseSpec& spec);

// The content octets of a name given in octet-dotted or numeric form.
std::string NameOctets(const std::string& octetDotted);

struct Received {
  std::string bytes;
  snmp::DecodedMessage message;  // empty fields when it did not decode
  int id = -1;
  std::string nameOctets;  // the request's OID content octets
};

struct Reply {
  std::string bytes;
  int delayMs = 0;
  bool fromStranger = false;  // from another port than the agent's
};

class TestResponder {
 public:
  using Script = std::function<std::vector<Reply>(const Received&)>;
  explicit TestResponder(Script script);
  ~TestResponder();
  TestResponder(const TestResponder&) = delete;
  TestResponder& operator=(const TestResponder&) = delete;

  std::uint16_t port() const { return port_; }
  std::vector<Received> Requests();

 private:
  void Run();

  Script script_;
  net::SocketHandle socket_ = net::kInvalidSocket;
  net::SocketHandle stranger_ = net::kInvalidSocket;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::vector<Received> requests_;
  bool stop_ = false;
  std::thread thread_;
};

// A script that answers every request with its own id, name and the given value.
TestResponder::Script EchoScript(const std::string& value = "answer");

}  // namespace snmptest
