/*
 * Replays recorded devices to the SNMP client and gathers what the client makes of them.
 * FixturePeer serves a recorded file through a local agent; answers then reach DeviceTree, which
 * runs the decoder and keeps the nodes, and CheckExpected compares nodes and record with an
 * expectation file. RecordingRequests notes each planned request and either passes it on or
 * answers from preset values, while LoopbackCapture reads the requests off the wire. DeviceTree
 * and RecordingRequests hook themselves into program-wide pointers for their lifetime, so only one
 * of each should exist at a time.
 */
#include "tests/snmpbrowser/DeviceFixture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/net/Sockets.h"
#include "snmpbrowser/Record.h"
#include "snmpbrowser/SnmpRequests.h"
#include "tests/support/Waits.h"

namespace snmptest {

std::filesystem::path DeviceFixturePath(const std::string& name) {
  return testsupport::SourceDir() / "tests/snmpbrowser/devices" / name;
}

// Reads "oid|tag|value" lines. Only the first two bars split, so a value may contain bars itself.
// Blank lines, # lines and lines with fewer than two bars are skipped, and a file that cannot be
// opened gives an empty list.
std::vector<RecLine> ReadSnmprec(const std::filesystem::path& path) {
  std::vector<RecLine> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t a = line.find('|');
    const std::size_t b = line.find('|', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    out.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  return out;
}

namespace {

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The byte must be unsigned: as a negative char, 0xFF would shift to a negative index into the
  // digits.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

// Turns the records into agent configuration, one override line each. Octet strings go out as hex,
// so "AB" becomes 0x4142 and no content needs quoting.
std::string OverrideLines(const std::vector<RecLine>& lines) {
  std::ostringstream out;
  for (const RecLine& l : lines) {
    std::string type, value;
    if (l.tag == "2") {
      type = "integer", value = l.value;
    } else if (l.tag == "4" || l.tag == "4x") {
      const std::string hex = l.tag == "4x" ? l.value : Hex(l.value);
      // An empty string has no digits to follow 0x and is written as a pair of quotes.
      type = "octet_str", value = hex.empty() ? "\"\"" : "0x" + hex;
    } else if (l.tag == "6") {
      type = "object_id", value = "." + l.value;
    } else if (l.tag == "65") {
      type = "counter", value = l.value;
    } else if (l.tag == "66" || l.tag == "67") {
      type = "uinteger", value = l.value;
    } else {
      // Records with other tags are left out without a message; ExpectWalksBack then reports their
      // objects as not served.
      continue;
    }
    out << "override ." << l.oid << " " << type << " " << value << "\n";
  }
  return out.str();
}

DeviceTree::DeviceTree() {
  snmpbrowser::SetAnswerTree(this);
}

DeviceTree::~DeviceTree() {
  // Unhooks the tree, as answers arriving later would otherwise go to a destroyed object.
  snmpbrowser::SetAnswerTree(nullptr);
}

// The pointer goes into the nodes vector and can become invalid with the next Add.
const TreeNode* DeviceTree::Find(const std::string& key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &nodes[it->second];
}

// False for a key already present, whose node stays unchanged, and for a parent not yet in the
// tree. Parents therefore have to be added first.
bool DeviceTree::Add(const TreeNode& node) {
  if (index_.count(node.key)) return false;
  if (!node.parent.empty() && !index_.count(node.parent)) return false;
  index_[node.key] = nodes.size();
  nodes.push_back(node);
  return true;
}

// Builds host, section and answer node from one answer. The host and section nodes are offered
// every time; Add refuses them once they exist.
void DeviceTree::AddTreeview(std::string& host, std::string&, std::string& snmpObject,
                             std::string& snmpValue, std::string& SNMPCommunity) {
  const snmpbrowser::SnmpState& s = snmpbrowser::State();
  if (snmpValue.empty()) return;
  const bool get = s.RequestKind == "GetRequest";
  // An answer to a walk whose identifier does not contain the walk's root is dropped, so a step
  // past the subtree leaves no node.
  if (!get && snmpObject.find(s.WalkRoot) == std::string::npos) return;
  std::string image = "default";
  const bool sysObjectId = snmpObject == "1.3.6.1.2.1.1.2.0";
  std::string vendor;
  // Comes before the first Add because the host node takes its image as well.
  if (sysObjectId) vendor = snmpbrowser::Knowledge().IdentifyVendor(snmpValue, image);
  Add({host, "", host, image});
  Add({host + "community", host, "Community: " + SNMPCommunity, "default"});
  if (sysObjectId) {
    vendorText = vendor;
    if (!Add({host + "vendor", host, vendor, image})) nodes[index_[host + "vendor"]].text = vendor;
  }
  if (snmpObject == "1.3.6.1.2.1.1.5.0") {
    TreeNode& h = nodes[index_[host]];
    // The name is added once: host "h" becomes "h (host1)". A new name starts again from the bare
    // host and does not pile up behind the old one.
    if (h.text.find(snmpValue) == std::string::npos) h.text = host + " (" + snmpValue + ")";
  }
  std::string parentKey, nodeKey, parentImage;
  std::string imageKey = image;
  bool prepend = false;
  bool replace = false;
  const std::string caption = snmpbrowser::Knowledge().DecodeDeviceInfo(
      snmpObject, snmpValue, parentKey, imageKey, nodeKey, parentImage, prepend, replace);
  // Checked again after decoding, since the decoder empties the value of objects it does not show,
  // such as some Cisco ones.
  if (snmpValue.empty()) return;
  const std::string section = host + s.RequestCaption;
  Add({section, host, s.RequestCaption, imageKey});
  const std::string key = host + (nodeKey.empty() ? snmpObject : nodeKey);
  const std::string parent = parentKey.empty() ? section : host + parentKey;
  // Add also fails when the decoder's parent has not been answered yet. The key is then not found
  // below, and the answer is left out.
  if (!Add({key, parent, caption + snmpValue, imageKey})) {
    auto it = index_.find(key);
    if (it != index_.end()) {
      TreeNode& n = nodes[it->second];
      if (!nodeKey.empty()) {
        // Several answers share a named node, so their values are joined in front or behind;
        // replace drops the joined text again.
        n.text = prepend ? snmpValue + " " + n.text : n.text + " " + snmpValue;
        if (replace) n.text = snmpValue;
      } else {
        n.text = caption + snmpValue;
        // Nodes under another answer keep the image they were created with.
        if (parentKey.empty()) n.image = imageKey;
      }
    }
  }
  if (!parentImage.empty()) {
    auto it = index_.find(key);
    if (it != index_.end()) {
      auto p = index_.find(nodes[it->second].parent);
      if (p != index_.end()) nodes[p->second].image = parentImage;
    }
  }
}

std::string PlanRequest::Line() const {
  return kind + "|" + oid + "|" + start + "|" + caption + "|" + community;
}

RecordingRequests::RecordingRequests(bool forward) : forward_(forward) {
  snmpdevice::SetPlanRequests(this);
}

RecordingRequests::~RecordingRequests() {
  snmpdevice::SetPlanRequests(nullptr);
}

// Runs before the request is answered or forwarded, so the callback can still change the preset
// values for this very request.
void RecordingRequests::Record(PlanRequest r) {
  requests.push_back(std::move(r));
  if (onRequest) onRequest(requests.back());
}

std::string RecordingRequests::ProbeSystemMib(const std::string& host, std::string& community) {
  Record({"probe", "1.3.6.1.2.1.1.2.0", "", "System MIB", community});
  if (forward_) return PlanRequests::ProbeSystemMib(host, community);
  // Without a preset object identifier the device counts as silent.
  if (sysObjectId.empty()) return {};
  // Tells the caller which community answered; the recorded request keeps the one it asked with.
  community = answeringCommunity.empty() ? community : answeringCommunity;
  std::string value = sysObjectId;
  std::string image = "default";
  snmpbrowser::Knowledge().IdentifyVendor(value, image);
  return value;
}

void RecordingRequests::Get(const std::string& host, const std::string& community,
                            const std::string& oid, const std::string& caption) {
  Record({"get", oid, "", caption, community});
  if (forward_) return PlanRequests::Get(host, community, oid, caption);
  auto it = values.find(oid);
  // The plan finds the answer in the shared state, not in a return value. An object without a
  // preset leaves the previous value there.
  if (it != values.end()) snmpbrowser::State().LastAnswerValue = it->second;
}

bool RecordingRequests::GetNext(const std::string& host, const std::string& community,
                                const std::string& oid, const std::string& caption) {
  Record({"getnext", oid, "", caption, community});
  if (forward_) return PlanRequests::GetNext(host, community, oid, caption);
  for (const auto& hit : getNextHits) {
    if (hit == oid) return true;
  }
  return false;
}

void RecordingRequests::Walk(const std::string& host, const std::string& community,
                             const std::string& start, const std::string& prefix,
                             const std::string& caption) {
  Record({"walk", prefix, start, caption, community});
  if (forward_) PlanRequests::Walk(host, community, start, prefix, caption);
}

namespace {

// The search goes on behind the inserted text, so a replacement containing the searched text
// cannot loop. The searched text must not be empty.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

// Splits into at most count fields, the last taking the rest with its bars:
// "member|RegSoftWare|;Editor 1.0|||" with 3 ends in ";Editor 1.0|||". Too few bars give fewer
// fields, which the caller checks.
std::vector<std::string> Fields(const std::string& line, std::size_t count) {
  std::vector<std::string> f;
  std::size_t start = 0;
  while (f.size() + 1 < count) {
    const std::size_t bar = line.find('|', start);
    if (bar == std::string::npos) break;
    f.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
  f.push_back(line.substr(start));
  return f;
}

}  // namespace

// Reads member, node and nonode lines. Node keys are written without the host, which is put in
// front as AddTreeview does.
void CheckExpected(const std::filesystem::path& path, const DeviceTree& tree,
                   const std::string& host) {
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  const snmpbrowser::Record& r = snmpbrowser::State().HostRecord;
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // A NUL is written in the file as a backslash and a zero.
    line = Replace(line, "\\0", std::string(1, '\0'));
    ++checked;
    if (line.rfind("member|", 0) == 0) {
      auto f = Fields(line, 3);
      ASSERT_EQ(f.size(), 3u) << line;
      const int i = snmpbrowser::RecordMemberIndex(f[1].c_str());
      ASSERT_GE(i, 0) << line;
      std::string actual;
      // These two members are plain numbers; the others are read as variants.
      if (i == 73)
        actual = std::to_string(r.SystemStatus);
      else if (i == 74)
        actual = std::to_string(r.SNMPClient);
      else
        actual = snmpbrowser::RecordVariantMember(r, i)->text();
      EXPECT_EQ(actual, Replace(f[2], "$HOST", host)) << "member " << f[1];
    } else if (line.rfind("node|", 0) == 0) {
      auto f = Fields(line, 5);
      ASSERT_EQ(f.size(), 5u) << line;
      const TreeNode* n = tree.Find(host + f[1]);
      if (!n) {
        ADD_FAILURE() << "no node " << f[1];
        continue;
      }
      const std::string parent = f[2].empty() ? "" : f[2] == "$HOST" ? host : host + f[2];
      EXPECT_EQ(n->parent, parent) << "parent of " << f[1];
      EXPECT_EQ(n->image, f[3]) << "image of " << f[1];
      EXPECT_EQ(n->text, Replace(f[4], "$HOST", host)) << "text of " << f[1];
    } else if (line.rfind("nonode|", 0) == 0) {
      EXPECT_EQ(tree.Find(host + line.substr(7)), nullptr) << line;
    } else {
      ADD_FAILURE() << "unreadable line " << line;
    }
  }
  // A file holding nothing but comments would otherwise pass.
  EXPECT_GT(checked, 0);
}

FixturePeer::FixturePeer(const std::string& fixture, std::string* error,
                         const std::string& extraConfig) {
  SnmpdConfig config;
  config.extraConfig =
      OverrideLines(ReadSnmprec(DeviceFixturePath(fixture + ".snmprec"))) + extraConfig;
  // Limits the agent to its override module, so it does not serve the objects of the machine it
  // runs on.
  config.extraArgs = {"-I", "override"};
  peer_ = std::make_unique<SnmpdPeer>(dir_.path(), config);
  ok_ = peer_->Start(error);
}

LoopbackCapture::LoopbackCapture(const std::filesystem::path& dir, std::uint16_t port)
    : pcap_(dir / "walk.pcap"), log_(dir / "dumpcap.log"), port_(port) {
  pid_ = fork();
  if (pid_ == 0) {
    const std::string filter = "udp port " + std::to_string(port);
    freopen(log_.c_str(), "w", stderr);
    execlp("dumpcap", "dumpcap", "-q", "-i", "lo", "-f", filter.c_str(), "-w", pcap_.c_str(),
           static_cast<char*>(nullptr));
    // Reached only if dumpcap could not be started. _exit skips the exit handlers and buffers
    // copied from the test process.
    _exit(127);
  }
  // Capturing once it names its file.
  for (int i = 0; i < 100 && pid_ > 0; ++i) {
    // Waits up to 100 * 100 ms, since requests sent before the capture runs would be missing.
    if (testsupport::ReadFile(log_).find("File:") != std::string::npos) {
      started_ = true;
      break;
    }
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // The child has ended and been reaped, so Stop must not signal this process number any more.
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

LoopbackCapture::~LoopbackCapture() {
  Stop();
}

std::string LoopbackCapture::log() const {
  return testsupport::ReadFile(log_);
}

// May be called repeatedly: once pid_ is -1, or if the capture never ran, it returns at once.
void LoopbackCapture::Stop() {
  if (pid_ <= 0) return;
  // A last datagram of our own on the captured port: once it is in the file, so is every frame
  // the walk sent before it.
  static constexpr char kEnd[] = "lt-capture-end";
  net::SocketHandle s = net::Socket(net::SocketType::kDatagram);
  const bool sent = net::Connect(s, net::InetAddr("127.0.0.1"), port_) == 0 &&
                    net::Send(s, kEnd, sizeof kEnd - 1) > 0;
  net::CloseSocket(s);
  EXPECT_TRUE(sent && testsupport::WaitForFileText(pcap_, kEnd, 20000))
      << "the capture missed its last datagram";
  // SIGINT lets dumpcap finish its file properly, which tshark needs in order to read it.
  kill(pid_, SIGINT);
  EXPECT_TRUE(testsupport::EndedWithin(pid_, 20)) << "dumpcap did not end";
  pid_ = -1;
}

// Stops the capture first, so nothing can be recorded after this call. The port is declared as
// SNMP because tshark would not recognise it on an arbitrary number, and the filter leaves out the
// responses.
std::vector<std::string> LoopbackCapture::Requests(const std::string& fields) {
  Stop();
  int status = 0;
  const std::string out = testsupport::RunCommand(
      "tshark -n -d udp.port==" + std::to_string(port_) + ",snmp -r '" + pcap_.string() +
          "' -Y 'snmp.get_request_element || snmp.get_next_request_element'"
          " -T fields -E separator='|' " +
          fields + " 2>/dev/null",
      &status);
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> LoopbackCapture::RequestNames() {
  return Requests("-e snmp.name");
}

std::vector<std::string> LoopbackCapture::RequestCommunities() {
  return Requests("-e snmp.name -e snmp.community");
}

// Checks the fixture route itself: what the agent serves must equal the recorded file, object by
// object.
void ExpectWalksBack(const std::string& fixture) {
  std::string error;
  FixturePeer agent(fixture, &error);
  ASSERT_TRUE(agent.ok()) << error;
  testsupport::TempDir dir;
  int status = 0;
  const std::string out = RunClient(
      dir.path(), "snmpwalk -v1 -c public -On -Ox " + agent.peer().Target() + " .1", &status);
  ASSERT_EQ(status, 0);
  // ".oid = TYPE: value" lines; hex strings as spaced pairs.
  // Long hex strings go on over further lines.
  std::map<std::string, std::string> served;
  std::istringstream lines(out);
  std::string oid;
  for (std::string line; std::getline(lines, line);) {
    if (line == "End of MIB") break;
    std::string value = line;
    const std::size_t eq = line.find(" = ");
    // Only a line with a leading dot and " = " starts a new object; any other continues the value
    // of the last one.
    if (eq != std::string::npos && line[0] == '.') {
      oid = line.substr(1, eq - 1);
      // Creates the entry even when no value follows, so that an empty string still counts as
      // served.
      served[oid];
      value = line.substr(eq + 3);
      const std::size_t colon = value.find(": ");
      value = colon == std::string::npos ? "" : value.substr(colon + 2);
    }
    for (char c : value) {
      // "41 42" becomes "4142", the form of the recorded hex.
      if (c != ' ' && c != '"') served[oid] += static_cast<char>(std::tolower(c));
    }
  }
  int compared = 0;
  for (const auto& r : ReadSnmprec(DeviceFixturePath(fixture + ".snmprec"))) {
    ASSERT_TRUE(served.count(r.oid)) << r.oid;
    std::string expected = r.value;
    if (r.tag == "4") {
      expected.clear();
      for (unsigned char c : r.value) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", c);
        expected += hex;
      }
    }
    if (r.tag == "6") expected = "." + r.value;
    EXPECT_EQ(served[r.oid], expected) << r.oid;
    ++compared;
  }
  // Catches objects the agent serves beyond those in the file.
  EXPECT_EQ(static_cast<std::size_t>(compared), served.size());
}

}  // namespace snmptest
