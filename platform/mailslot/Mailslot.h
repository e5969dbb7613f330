#pragma once
// Writing to a mailslot of another computer ("\\computer\mailslot\name"), as the platform
// does it: one second-class mailslot write ([MS-MAIL]: an SMB transaction, opcode 1, class 2)
// inside one NetBIOS datagram (RFC 1002) to UDP port 138 of the computer, found by name
// resolution, or, for the computer "*", to the broadcast address of every IPv4 link that is up.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mailslot {

// The most that the mailslot name and the data may hold together in one datagram.
inline constexpr std::size_t kMaxNameAndData = 443;
inline constexpr std::uint16_t kDatagramPort = 138;

// The 34 bytes of a NetBIOS name in its first-level encoding: the name upper-cased, cut or
// padded with blanks to 15 characters ("*" is padded with zero bytes), the suffix byte.
std::string EncodeNetbiosName(std::string_view name, std::uint8_t suffix);

struct Datagram {
  bool broadcast = false;
  std::uint16_t id = 0;
  std::uint32_t sourceIp = 0;  // host byte order
  std::uint16_t sourcePort = 0;
  std::string sourceName;  // this computer
  std::string target;      // the computer, "*" for every one
  std::string slot;        // "\MAILSLOT\MESSNGR"
  std::string data;
};
// The datagram's bytes.
std::string BuildDatagram(const Datagram& d);

// An open mailslot of one computer, or of every computer ("*").
class MailslotFile {
 public:
  MailslotFile() = default;
  MailslotFile(const MailslotFile&) = delete;
  MailslotFile& operator=(const MailslotFile&) = delete;

  // "\\computer\mailslot\name" (the part "mailslot" in any case). False when the path is no
  // mailslot path or the computer's name does not resolve (nor "*" finds a link).
  [[nodiscard]] bool Open(const std::string& path);
  // Sends the data as one datagram to each address; false when it is too large (nothing is
  // sent) or sending fails. *written: the data's size when every send went out, else less.
  [[nodiscard]] bool Write(std::string_view data, std::size_t* written);
  void Close() { addresses_.clear(); }
  bool IsOpen() const { return !addresses_.empty(); }

 private:
  std::string target_;
  std::string slot_;
  std::vector<std::uint32_t> addresses_;  // host byte order
};

// Tests send to another port.
void SetDatagramPortForTesting(std::uint16_t port);

}  // namespace mailslot
