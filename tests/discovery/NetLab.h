#pragma once
// The discovery lab: a scanner namespace whose bridge holds 10.77.0.1/24, and hosts on it in
// namespaces of their own - h2 (a VMware MAC address), h3 (ignores echo requests), h4 (snmpd),
// h6 (named in the scanner's hosts file) - with .5 unassigned and, on request, a crowd
// namespace answering .7 to .254. No link leads out of the lab. Needs root; ok() is false
// where the namespaces cannot be made.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace snmptest {
class SnmpdPeer;
}

namespace labtest {

inline constexpr const char* kH2Mac = "00:0C:29:77:00:02";
inline constexpr const char* kH6Name = "labhost6";
inline constexpr const char* kCommunity = "lab-ro";
// The system state object of agent kind 1, which h4 answers when asked to.
inline constexpr const char* kSystemStateOid = "1.3.6.1.4.1.232.11.2.10.1.0";

class NetLab {
 public:
  // dir holds the hosts file, snmpd's files and the captures. With systemState h4 answers
  // kSystemStateOid.
  NetLab(const std::filesystem::path& dir, bool crowd = false, bool systemState = false);
  ~NetLab();
  NetLab(const NetLab&) = delete;
  NetLab& operator=(const NetLab&) = delete;

  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  const std::string& scanner() const { return scanner_; }
  // "ip netns exec <scanner> " for a command line.
  std::string Exec() const { return "ip netns exec " + scanner_ + " "; }
  std::string Namespace(int host) const;
  // Moves the calling thread into the scanner namespace; the file descriptor to go back by,
  // or -1.
  int EnterScanner() const;
  static void Leave(int original);

  // A capture on the bridge from now until StopCapture; the echo requests seen then, one
  // line "destination payload-hex" each, and the TCP segments to port 135 after a handshake.
  bool StartCapture();
  struct Capture {
    std::vector<std::string> echoes;  // "10.77.0.2 68656c6c6f"
    // The echo requests and SNMP requests in the order sent: "echo 10.77.0.2 ttl 64",
    // "snmp 10.77.0.4".
    std::vector<std::string> sequence;
    int tcp135Data = 0;       // segments to port 135 carrying data
    int other = 0;            // frames sent by .1 that are none of these (nor IGMP)
    std::string otherFrames;  // tshark's summary line of each
  };
  Capture StopCapture();

 private:
  bool Sh(const std::string& command);
  bool AddHost(int n, const std::string& mac);

  std::filesystem::path dir_;
  std::string scanner_;
  std::vector<std::string> made_;
  std::unique_ptr<snmptest::SnmpdPeer> snmpd_;
  pid_t tshark_ = -1;
  bool ok_ = false;
  std::string why_;
};

}  // namespace labtest
