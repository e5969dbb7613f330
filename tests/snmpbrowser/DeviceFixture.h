#pragma once
// The fixture harness of the device knowledge: recorded walks (snmprec lines OID|tag|value)
// served by snmpd as override lines, a tree that files answers as the browser's tree does, the
// plan's requests recorded on their way out, and the hand-written expectations of a fixture.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "snmpbrowser/SnmpHooks.h"
#include "snmpbrowser/SnmpSettings.h"
#include "snmpbrowser/device/VendorWalkLists.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/support/TestSupport.h"

namespace snmptest {

struct RecLine {
  std::string oid, tag, value;
};

std::filesystem::path DeviceFixturePath(const std::string& name);
std::vector<RecLine> ReadSnmprec(const std::filesystem::path& path);
// snmpd override lines for the records (octet strings in 0x hex, gauges and time ticks as
// unsigned); records of other types are left out.
std::string OverrideLines(const std::vector<RecLine>& lines);

// A node of the tree: key, parent key (empty for the host node), text and image.
struct TreeNode {
  std::string key, parent, text, image;
};

// Files answers by the tree caller's rules: host, community, vendor and section nodes, the
// decoder's caption, value, parent and merge outputs. A child of a missing parent is dropped.
class DeviceTree : public snmpbrowser::AnswerTree {
 public:
  DeviceTree();
  ~DeviceTree() override;
  void AddTreeview(std::string& host, std::string& snmpErrorStatus, std::string& snmpObject,
                   std::string& snmpValue, std::string& SNMPCommunity) override;
  const TreeNode* Find(const std::string& key) const;
  std::vector<TreeNode> nodes;
  std::string vendorText;  // the text of the last vendor node

 private:
  bool Add(const TreeNode& node);
  std::map<std::string, std::size_t> index_;
};

// One request of the plan.
struct PlanRequest {
  std::string kind, oid, start, caption, community;
  std::string Line() const;
};

// Records each request; with forward set it also sends it through the browser's requests.
class RecordingRequests : public snmpdevice::PlanRequests {
 public:
  explicit RecordingRequests(bool forward);
  ~RecordingRequests() override;
  std::string ProbeSystemMib(const std::string& host, std::string& community) override;
  void Get(const std::string& host, const std::string& community, const std::string& oid,
           const std::string& caption) override;
  bool GetNext(const std::string& host, const std::string& community, const std::string& oid,
               const std::string& caption) override;
  void Walk(const std::string& host, const std::string& community, const std::string& start,
            const std::string& prefix, const std::string& caption) override;

  std::vector<PlanRequest> requests;
  // Without forwarding: the probe's sysObjectID and community, the gets that bring a value,
  // the get-next identifiers that lie under their object.
  std::string sysObjectId;
  std::string answeringCommunity;
  std::map<std::string, std::string> values;
  std::vector<std::string> getNextHits;
  std::function<void(const PlanRequest&)> onRequest;  // after each request is recorded

 private:
  void Record(PlanRequest r);
  bool forward_;
};

// Hand-written expectations: "member|Name|value" and "node|key|parent|image|text" lines (keys
// without the host in front, "$HOST" for the host in texts), "nonode|key" for a node that must
// not exist; "#" lines are comments.
void CheckExpected(const std::filesystem::path& path, const DeviceTree& tree,
                   const std::string& host);

// A capture of the loopback while a walk runs, read back by the protocol analyser.
class LoopbackCapture {
 public:
  LoopbackCapture(const std::filesystem::path& dir, std::uint16_t port);
  ~LoopbackCapture();
  bool started() const { return started_; }
  std::string log() const;
  void Stop();
  // The object of every request, in order.
  std::vector<std::string> RequestNames();
  // "object|community" of every get and get-next request, in order.
  std::vector<std::string> RequestCommunities();

 private:
  std::vector<std::string> Requests(const std::string& fields);
  std::filesystem::path pcap_, log_;
  std::uint16_t port_;
  pid_t pid_ = -1;
  bool started_ = false;
};

// Serves the fixture and walks it back with the reference client (-On -Ox): every record comes
// back with its value, and nothing else.
void ExpectWalksBack(const std::string& fixture);

// snmpd on a free loopback port serving a fixture's records only; extraConfig adds lines to
// its configuration (a further community, ...).
class FixturePeer {
 public:
  FixturePeer(const std::string& fixture, std::string* error, const std::string& extraConfig = "");
  bool ok() const { return ok_; }
  SnmpdPeer& peer() { return *peer_; }

 private:
  testsupport::TempDir dir_;
  std::unique_ptr<SnmpdPeer> peer_;
  bool ok_ = false;
};

}  // namespace snmptest
