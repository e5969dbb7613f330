#pragma once
// The agent's exchange with the server service over UDP: the settings request and its reply
// at start-up, and the upload of the packed unit record at the end of the run.

#include <cstdint>
#include <string>

#include "agent/state/AgentState.h"
#include "common/dat/UnitRecord.h"

namespace agent {

// The agent's own SNMP client, which gets the answers that reach AgentSocket and are not a
// settings reply. The defaults take nothing.
class SnmpClient {
 public:
  virtual ~SnmpClient() = default;
  // Decodes one received message into its texts; false when it cannot, with the error's number
  // and description for the log (number 0: nothing to log).
  virtual bool DecodeSnmpResponse(const std::string& message, std::string& version,
                                  std::string& community, std::string& pduType,
                                  std::string& requestId, std::string& errorStatus,
                                  std::string& oid, std::string& value, int* errorNumber,
                                  std::string* errorDescription);
  virtual void SnmpVendorOf(std::string& value, std::string& vendorText);
  virtual void SnmpSystemReport(std::string& oid, std::string& value, std::string& text,
                                std::string& vendorText, std::string& more);
  virtual std::string SnmpValueText(std::string& oid);
  // Keeps the answer as the client's last one, which its requests wait for.
  virtual void StoreLastAnswer(const std::string& oid, std::int16_t requestId,
                               std::int16_t errorStatus, const std::string& value);
  // The socket reported that the request's answer will not come (an unreachable port, host or
  // network).
  virtual void NoAnswer();
};

// Makes sure AgentSocket listens on the agent port and sends one settings request
// ("LTX@GETCFG") to the server port of the server.
void GetINIFiles(AgentState& state, const std::string& server);

// Waits for the settings reply over up to seven attempts, sending a request in each, closes
// AgentSocket and writes LUMITAX.INI and SOFTINFO.INI into the program folder from the reply.
void FetchServerConfig(AgentState& state, const std::string& server);

// Reads what waits at AgentSocket: a settings reply, or an answer for the SNMP client.
void ReceiveHandler(AgentState& state);

// The upload: writes the record as a DAT file of that name in a private temporary folder,
// packs it into its .WNC file and sends the packed name, "@" and the file's Base64 text in one
// datagram to the server port. Nothing is sent when a step before the send fails; the
// temporary files are removed afterwards. True when the whole datagram went out.
bool UploadUnitRecord(AgentState& state, const std::string& server, const std::string& datFileName,
                      const dat::UnitRecord& record);

}  // namespace agent
