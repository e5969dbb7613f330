#pragma once
// SNMPv1 requests over UDP: one get or get-next, a walk, the system probe and the broadcast,
// each waiting for its answer while the thread's event loop runs. Answers reach the answer
// tree (normal mode) or SingleValue (single-value mode) through the receive handlers.
//
// Only a GetResponse of version 1 that carries the id last sent is taken, from the peer the
// request socket is connected to, or for a broadcast from any agent; every other datagram,
// and every datagram that does not decode whole, is dropped. Ids count on per thread and do
// not repeat for 256 requests, so a late answer cannot end a later wait.

#include <string>

#include "platform/net/Sockets.h"
#include "snmpbrowser/HostTables.h"
#include "snmpbrowser/Record.h"

namespace snmpbrowser {

// The module state, one set per thread, shared by every browser object of that thread.
struct SnmpState {
  net::SocketHandle RequestSocket = net::kInvalidSocket;
  net::SocketHandle BroadcastSocket = net::kInvalidSocket;
  int LastSentId = 0;
  int LastAnswerId = 0;
  std::string LastAnswerOid;  // octet-dotted; empty selects numeric OID encoding
  std::string AcceptedOid;
  std::string LastAnswerValue;
  std::string AnswerCommunity;
  std::string RequestCaption;
  std::string RequestKind;
  std::string WalkRoot;
  bool SingleValueMode = false;
  std::string SingleValue;

  // What a host walk learns; ResetSnmpState empties it.
  Record HostRecord;
  bool HostAnswered = false;  // the host answered the System MIB probe
  // Properties of the control, module-wide: debug sections and the custom debug subtree.
  bool DebugOpt = false;
  std::string AddOid;
  // The device knowledge's host state.
  std::string VendorCategory;
  std::string PrinterDeviceIndex;
  DriveTableRows DriveTable;
  VolumeTableRows VolumeTable;
};

SnmpState& State();

// One GetRequest; the answer goes to the tree or SingleValue. timeout in whole seconds, 0 for
// the default wait.
void SnmpGet(const std::string& host, const std::string& community, const std::string& oid,
             const std::string& caption, int timeout);

// One GetNextRequest; true when the answer's name contains oid followed by ".".
bool SnmpGetNext(const std::string& host, const std::string& community, const std::string& oid,
                 const std::string& caption, int timeout);

// GetNextRequests from startOid while the answers' names contain root. Rewrites root to its
// octet-dotted form (keeping a trailing ".").
void SnmpWalk(const std::string& host, const std::string& community, const std::string& startOid,
              std::string& root, const std::string& caption);

// Asks sysObjectID with every community of the ","-separated list at once ("public" for an
// empty one), then sysName, sysDescr, sysContact, sysLocation, sysUpTime and ipForwarding
// with the community that answered, which is left in community. The sysObjectID value, or
// empty when nothing answered.
std::string ProbeSystemMib(const std::string& host, std::string& community);

// Sends message from the broadcast socket (bound to the broadcast port on first use) to
// 255.255.255.255 at the agent port.
void SendBroadcast(const std::string& message);

// Waits for the answer to the last request; a timeout of 0 becomes 3 (written back) and
// waits the default wait. True when an answer came whose name differs from the one the last
// successful wait accepted, or a single value came.
bool WaitForAnswer(int& timeout);

// Builds the request and sends it on the request socket, or as a broadcast when host is
// "255.255.255.255"; records requestId (set to 0 above 255) as the id last sent. An OID that
// cannot be encoded sends nothing, and the wait then ends by its timeout.
void BuildSnmpMessage(const std::string& host, const std::string& community,
                      const std::string& pduName, const std::string& oid, int& requestId);

// The id for the next request: one past the last one sent on this thread.
int NextRequestId();

void CloseSnmpSocket();
// Closes the broadcast socket too (the control's termination).
void CloseBroadcastSocket();

// Empties the state before a host is worked (HostRecord, the device state and the host tables
// included); sockets, AnswerCommunity, the single-value fields, HostAnswered and the two
// properties are kept.
void ResetSnmpState();
// Empties every field of DriveTable and VolumeTable.
void ClearHostTables();

}  // namespace snmpbrowser
