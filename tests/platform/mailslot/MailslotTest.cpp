// The mailslot layer: NetBIOS names, the datagram's layout, and which paths open.

#include "platform/mailslot/Mailslot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes ints so that a value such as 0x9C needs no cast in the braces; appending one by one keeps
// zero bytes.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

TEST(mailslot, NetbiosNamesAndTheDatagramLayout) {
  // The name is upper-cased, padded with spaces to 15 bytes and ended by the suffix byte; each
  // half byte is then added to 'A'. 'P' is 0x50 and gives "FA", a space is 0x20 and gives "CA".
  // The leading 0x20 is the length, 32.
  EXPECT_EQ(mailslot::EncodeNetbiosName("pc1", 0),
            std::string("\x20").append("FAEDDBCACACACACACACACACACACACAAA").append(1, '\0'));
  // '*' is 0x2A, hence "CK"; it is padded with zeros ("AA"), not spaces.
  EXPECT_EQ(mailslot::EncodeNetbiosName("*", 0).substr(1, 4), "CKAA");
  mailslot::Datagram d;
  d.id = 0x1234;
  d.sourceIp = 0x0A000001;
  d.sourcePort = 40000;
  d.sourceName = "ME";
  d.target = "PC1";
  d.slot = "\\MAILSLOT\\MESSNGR";
  d.data = "abc";
  const std::string b = mailslot::BuildDatagram(d);
  // Numbers are big-endian here: port 40000 is 0x9C40.
  EXPECT_EQ(b.substr(0, 10), Bytes({0x10, 0x02, 0x12, 0x34, 10, 0, 0, 1, 0x9C, 0x40}));
  // The length field leaves out the 14-byte header that holds it.
  EXPECT_EQ(static_cast<std::size_t>((static_cast<unsigned char>(b[10]) << 8) |
                                     static_cast<unsigned char>(b[11])),
            b.size() - 14);
  // 68 skips two encoded names of 1 + 32 + 1 bytes each.
  const std::string smb = b.substr(14 + 68);
  EXPECT_EQ(smb.substr(0, 5), "\xFFSMB\x25");
  EXPECT_EQ(smb.substr(smb.size() - 21), std::string("\\MAILSLOT\\MESSNGR\0abc", 21));
  // Opcode 1 (write), priority 1, class 2.
  EXPECT_EQ(smb.substr(32 + 1 + 26, 8), Bytes({3, 0, 1, 0, 1, 0, 2, 0}));
  d.broadcast = true;
  EXPECT_EQ(mailslot::BuildDatagram(d)[0], '\x12');
}

TEST(mailslot, OnlyMailslotPathsOfAKnownComputerOpen) {
  const struct {
    const char* path;
    bool opens;
  } cases[] = {
      {"\\\\127.0.0.1\\mailslot\\messngr", true},
      {"\\\\localhost\\MAILSLOT\\x", true},
      {"\\\\127.0.0.1\\pipe\\messngr", false},
      {"\\\\127.0.0.1\\mailslot\\", false},
      {"\\\\\\mailslot\\messngr", false},
      {"//127.0.0.1/mailslot/messngr", false},
      {"\\\\no-such-host.invalid\\mailslot\\messngr", false},
      {"", false},
  };
  for (const auto& c : cases) {
    mailslot::MailslotFile f;
    EXPECT_EQ(f.Open(c.path), c.opens) << c.path;
  }
  mailslot::MailslotFile f;
  ASSERT_TRUE(f.Open("\\\\127.0.0.1\\mailslot\\messngr"));
  // Starts at 1 so that the 0 below proves that the refused Write set it.
  std::size_t written = 1;
  // "\MAILSLOT\MESSNGR" is 17 bytes: 426 of data fit, 427 do not.
  EXPECT_FALSE(f.Write(std::string(427, 'x'), &written));
  EXPECT_EQ(written, 0u);
}

}  // namespace
