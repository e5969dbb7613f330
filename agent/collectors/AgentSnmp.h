#pragma once
// The agent's own SNMPv1 client: gets and walks of the local agent over AgentSocket, each
// request waiting for its own answer in the event loop. Answers reach it through the agent's
// receive handler (the SnmpClient seam), which interprets them into LocalSNMPInfo.

#include <string>

#include "agent/exchange/ServerExchange.h"

namespace agent {

struct AgentSnmpModule {
  int sentId = 0;
  int answeredId = 0;
  bool awaiting = false;  // a request was sent and its answer has not come
  bool refused = false;   // the socket reported that the answer awaited will not come
  std::string answerOid;  // dotted
  std::string previousOid;
  std::string answerValue;
  int errorStatus = 0;
  std::string caption;
  int lastIssuedId = 0;  // survives the reset, so an id is not reused for 256 requests
};

class AgentSnmp : public SnmpClient {
 public:
  // Installs itself as the state's SNMP client until destroyed.
  explicit AgentSnmp(AgentState& state);
  ~AgentSnmp() override;
  AgentSnmp(const AgentSnmp&) = delete;
  AgentSnmp& operator=(const AgentSnmp&) = delete;

  // Only a whole GetResponse carrying the id awaited is taken; anything else gives false
  // (a datagram that does not decode is logged as "103-" in debug runs).
  bool DecodeSnmpResponse(const std::string& message, std::string& version, std::string& community,
                          std::string& pduType, std::string& requestId, std::string& errorStatus,
                          std::string& oid, std::string& value, int* errorNumber,
                          std::string* errorDescription) override;
  void SnmpVendorOf(std::string& value, std::string& vendorText) override;
  void SnmpSystemReport(std::string& oid, std::string& value, std::string& text,
                        std::string& vendorText, std::string& more) override;
  std::string SnmpValueText(std::string& oid) override;
  void StoreLastAnswer(const std::string& oid, std::int16_t requestId, std::int16_t errorStatus,
                       const std::string& value) override;
  void NoAnswer() override;

  void SendSnmpRequest(const std::string& host, const std::string& community,
                       const std::string& pduName, const std::string& oid, int& requestId);
  bool WaitForAnswer();
  std::string ProbeSystemMib(const std::string& host, const std::string& community);
  void SnmpGet(const std::string& host, const std::string& community, const std::string& oid,
               const std::string& caption);
  void SnmpWalk(const std::string& host, const std::string& community, const std::string& startOid,
                const std::string& prefix, const std::string& caption);
  void ResetSnmpState();

  AgentSnmpModule& module() { return m_; }

 private:
  void OpenSocket(const std::string& host);
  int NextId();
  AgentState& state_;
  SnmpClient* previous_;
  AgentSnmpModule m_;
};

// The dotted form of a raw (octet-dotted) name: every arc after "1.3" read in base 128.
std::string DottedName(const std::string& raw);

}  // namespace agent
