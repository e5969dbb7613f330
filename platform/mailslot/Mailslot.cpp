/*
 * Builds mailslot messages byte by byte and sends them over UDP. MailslotFile::Open splits the
 * path and finds the IPv4 addresses; a non-empty address list is what makes the object open. Write
 * then makes one socket and one datagram for each address: MailslotWrite wraps the data in an SMB
 * transaction, and BuildDatagram puts the NetBIOS header and the two encoded names in front.
 * Addresses and ports are kept in host byte order and converted only at the socket calls and in
 * the header.
 */
#include "platform/mailslot/Mailslot.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <random>

namespace mailslot {
namespace {

// Shared by all mailslots of the process and read anew for each datagram, so a change also affects
// objects that are already open.
std::atomic<std::uint16_t> port{kDatagramPort};

void Put16(std::string& out, std::uint16_t v) {  // network order
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v & 0xFF);
}
void Le16(std::string& out, std::uint16_t v) {  // SMB fields are little-endian
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

std::string Upper(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative values, which a plain char above 127 can be; hence the cast
  // to unsigned char.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The first label of a host name, for its NetBIOS name.
std::string ComputerName(std::string_view host) {
  in_addr probe{};
  const std::string h(host);
  if (inet_pton(AF_INET, h.c_str(), &probe) == 1) return h;
  return h.substr(0, h.find('.'));
}

std::string LocalName() {
  // The buffer starts zeroed and its last byte is not offered to gethostname, so the name is
  // terminated even when it was cut.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "LOCALHOST";
  return ComputerName(name);
}

// The SMB transaction that writes the data to the mailslot.
std::string MailslotWrite(const std::string& slot, std::string_view data) {
  // The three setup words are the opcode, priority and class written further down.
  constexpr std::uint16_t kSetup = 3;
  const std::uint16_t nameBytes = static_cast<std::uint16_t>(slot.size() + 1);
  // Counted from the start of the SMB header: 32 header bytes, the word count byte, 17 words, the
  // 2-byte byte count and the slot name with its NUL. For "\MAILSLOT\MESSNGR" (17 characters, 18
  // with the NUL) that is 69 + 18 = 87. A field added or removed below has to be reflected here.
  const std::uint16_t dataOffset =
      static_cast<std::uint16_t>(32 + 1 + (14 + kSetup) * 2 + 2 + nameBytes);
  std::string smb("\xFFSMB", 4);
  smb += '\x25';                          // SMB_COM_TRANSACTION
  smb.append(4, '\0');                    // status
  smb += '\0';                            // flags
  Le16(smb, 0);                           // flags2
  Le16(smb, 0);                           // PID high
  smb.append(8, '\0');                    // security features
  Le16(smb, 0);                           // reserved
  Le16(smb, 0);                           // TID
  Le16(smb, 0);                           // PID
  Le16(smb, 0);                           // UID
  Le16(smb, 0);                           // MID
  smb += static_cast<char>(14 + kSetup);  // word count
  Le16(smb, 0);                           // total parameter count
  Le16(smb, static_cast<std::uint16_t>(data.size()));
  Le16(smb, 0);  // max parameter count
  Le16(smb, 0);  // max data count
  smb += '\0';   // max setup count
  smb += '\0';
  Le16(smb, 0x0002);    // no response
  smb.append(4, '\0');  // timeout
  Le16(smb, 0);
  Le16(smb, 0);  // parameter count
  // The parameter block is empty, so its offset is simply that of the data.
  Le16(smb, dataOffset);
  Le16(smb, static_cast<std::uint16_t>(data.size()));
  Le16(smb, dataOffset);
  smb += static_cast<char>(kSetup);
  smb += '\0';
  Le16(smb, 1);  // opcode: write mailslot
  Le16(smb, 1);  // priority
  Le16(smb, 2);  // class: second class, no answer
  // The byte count covers what follows it: the name with its NUL and the data, with no padding
  // between them. Write's size limit keeps this sum far inside 16 bits.
  Le16(smb, static_cast<std::uint16_t>(nameBytes + data.size()));
  smb += slot;
  smb += '\0';
  smb.append(data);
  return smb;
}

bool Resolve(const std::string& host, std::vector<std::uint32_t>* out) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) return false;
  // Only the first address is used, so a computer with several gets one datagram. The AF_INET hint
  // is what makes the cast to sockaddr_in valid.
  out->push_back(ntohl(reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr));
  freeaddrinfo(list);
  return true;
}

// The broadcast address of every IPv4 link that is up, loopback left out.
bool Broadcasts(std::vector<std::uint32_t>* out) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    // IFF_BROADCAST is tested before the address is used because on point-to-point links the same
    // field holds the peer's address.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
        (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr)
      continue;
    const std::uint32_t b =
        ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
    if (b != 0) out->push_back(b);
  }
  freeifaddrs(list);
  // Finding no usable link counts as failure, so that Open does not report success with an empty
  // list.
  return !out->empty();
}

bool IEquals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Upper(a) == Upper(b);
}

}  // namespace

std::string EncodeNetbiosName(std::string_view name, std::uint8_t suffix) {
  std::string raw = Upper(name).substr(0, 15);
  // raw is compared before resize changes it, so only the bare name "*" gets zero bytes.
  raw.resize(15, raw == "*" ? '\0' : ' ');
  raw += static_cast<char>(suffix);
  // The length byte 0x20 stands for the 32 letters that follow; with the closing zero byte this
  // makes 34.
  std::string out(1, '\x20');
  for (unsigned char c : raw) {
    // Each byte becomes two letters, one for each half, counted from 'A': "A" (0x41) gives "EB"
    // and a blank (0x20) gives "CA".
    out += static_cast<char>('A' + (c >> 4));
    out += static_cast<char>('A' + (c & 0x0F));
  }
  out += '\0';
  return out;
}

// The header is 14 bytes long, and its length field counts only what comes after it: the two names
// (68 bytes) and the SMB message. Sizes are cut to 16 bits without a check here; Write enforces
// the limit before it calls.
std::string BuildDatagram(const Datagram& d) {
  const std::string names =
      EncodeNetbiosName(d.sourceName, 0x00) + EncodeNetbiosName(d.broadcast ? "*" : d.target, 0x00);
  const std::string user = MailslotWrite(d.slot, d.data);
  std::string out;
  out += static_cast<char>(d.broadcast ? 0x12 : 0x10);  // broadcast or direct unique
  out += '\x02';                                        // first fragment, B node
  Put16(out, d.id);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(d.sourceIp >> shift);
  Put16(out, d.sourcePort);
  Put16(out, static_cast<std::uint16_t>(names.size() + user.size()));
  Put16(out, 0);  // packet offset
  return out + names + user;
}

bool MailslotFile::Open(const std::string& path) {
  // Closing first means that a failed Open leaves the object closed, even if it was open before.
  Close();
  if (path.size() < 3 || path[0] != '\\' || path[1] != '\\') return false;
  const std::size_t end = path.find('\\', 2);
  // An end of 2 means that the computer's name is empty.
  if (end == std::string::npos || end == 2) return false;
  const std::string rest = path.substr(end);
  // "\mailslot\" is 10 characters long, so rest must be longer for a slot name to follow. In
  // "\\pc1\mailslot\messngr" the end is 5, the target "pc1" and the slot "\MAILSLOT\MESSNGR".
  if (rest.size() <= 10 || !IEquals(rest.substr(0, 10), "\\mailslot\\")) return false;
  target_ = path.substr(2, end - 2);
  slot_ = Upper(rest);
  std::vector<std::uint32_t> addresses;
  const bool found = target_ == "*" ? Broadcasts(&addresses) : Resolve(target_, &addresses);
  if (!found) return false;
  addresses_ = std::move(addresses);
  return true;
}

bool MailslotFile::Write(std::string_view data, std::size_t* written) {
  *written = 0;
  // The slot's name counts towards the limit of 443: with 17 characters in the name, 426 bytes are
  // left for the data.
  if (!IsOpen() || slot_.size() + data.size() > kMaxNameAndData) return false;
  // Shared by all writes, starting at a random number so that a restarted program is unlikely to
  // repeat recent ids; it wraps from 65535 to 0.
  static std::atomic<std::uint16_t> nextId{static_cast<std::uint16_t>(std::random_device{}())};
  const bool broadcast = target_ == "*";
  std::size_t sent = 0;
  for (std::uint32_t address : addresses_) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    const int on = 1;
    // Without this option the system refuses to connect or send to a broadcast address.
    if (broadcast) setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port.load());
    to.sin_addr.s_addr = htonl(address);
    sockaddr_in local{};
    socklen_t len = sizeof local;
    // Connecting chooses the source address and port that the header names.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0) {
      Datagram d;
      d.broadcast = broadcast;
      d.id = nextId++;
      d.sourceIp = ntohl(local.sin_addr.s_addr);
      d.sourcePort = ntohs(local.sin_port);
      d.sourceName = LocalName();
      d.target = ComputerName(target_);
      d.slot = slot_;
      d.data = std::string(data);
      const std::string bytes = BuildDatagram(d);
      // The socket is connected, so send needs no address. Only a datagram taken whole is counted;
      // a failure on one address does not stop the others.
      if (::send(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size())) ++sent;
    }
    ::close(fd);
  }
  // One successful send is enough for true. If one of two links fails, the result is true with
  // *written 0, so a caller that needs every address reached has to look at *written.
  if (sent == 0) return false;
  *written = sent == addresses_.size() ? data.size() : 0;
  return true;
}

void SetDatagramPortForTesting(std::uint16_t p) {
  port = p;
}

}  // namespace mailslot
