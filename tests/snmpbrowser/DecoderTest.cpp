// The answer decoder row by row: captions, values, parents, images, record members and
// status, in English and Norwegian forms.
#include <gtest/gtest.h>

#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "platform/jet/Value.h"
#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/device/AnswerDecoder.h"
#include "snmpbrowser/device/DeviceSettings.h"
#include "snmpbrowser/device/DeviceTables.h"
#include "tests/snmpbrowser/DecodeFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using snmpbrowser::State;
using text::Locale;

// UTF-8 bytes of U+00A0, the no-break space. The Norwegian expected strings carry it between digit
// groups, and a plain space would compare unequal.
const std::string kNbsp = "\xC2\xA0";

using Out = snmptest::Decoded;

// Adds nothing of its own and only gives the tests their suite name; Decode, Member, R and
// UseLocale are inherited.
class snmp_decoder : public snmptest::DecodeFixture {};

// The first four fields are the input of one decode, the last four the node outputs expected from
// it.
struct RowCase {
  const char* oid;
  // A C string, so an answer with a NUL inside cannot stand in this table; it would be cut there.
  // Tests that need such answers build a std::string with an explicit length.
  const char* value;
  Locale locale;
  // Goes into State().DebugOpt. The rows expect the shown value to end in its identifier in
  // parentheses then, even where the decoder has already added it once or would show nothing.
  bool debug;
  const char* caption;
  // A std::string and not a pointer, because the Norwegian rows build their text with kNbsp; a
  // pointer into such a temporary would dangle once the table is set up.
  std::string shown;
  const char* parent;
  const char* image;
};

// The locale decides grouping and decimal signs: 134217728 divided by 1,000,000 is shown as
// "134.22 MB" here and as "134,22 MB" in Norwegian.
constexpr Locale en = Locale::kEnUs;
constexpr Locale no = Locale::kNbNo;

// Node outputs of single answers.
// clang-format off
const RowCase kRowCases[] = {
  // system group and single objects
  {"1.3.6.1.2.1.1.5.0", "host1", en, false, "System Name: ", "host1", "", "default"},
  {"1.3.6.1.2.1.1.3.0", "360000", en, false, "sysUpTime: ", "60 min.", "", "default"},
  {"1.3.6.1.2.1.1.3.0", "none", en, false, "sysUpTime: ", "0 min.", "", "default"},
  {"1.3.6.1.2.1.4.1.0", "1", en, false, "ipForwarding: ", "Yes", "", "router"},
  {"1.3.6.1.2.1.4.1.0", "2", en, false, "ipForwarding: ", "No", "", "router"},
  {"1.3.6.1.2.1.2.1.0", "3", en, false, "ifNumber: ", "3", "", "card"},
  // interfaces
  {"1.3.6.1.2.1.2.2.1.2.3", "eth0", en, false, "", "eth0", "", "card"},
  {"1.3.6.1.2.1.2.2.1.3.3", "6", en, false, "ifType: ", "Ethernet", "1.3.6.1.2.1.2.2.1.2.3", "default"},
  {"1.3.6.1.2.1.2.2.1.3.3", "71", en, false, "ifType: ", "", "1.3.6.1.2.1.2.2.1.2.3", "default"},
  {"1.3.6.1.2.1.2.2.1.3.3", " 6", en, false, "ifType: ", "", "1.3.6.1.2.1.2.2.1.2.3", "default"},
  {"1.3.6.1.2.1.2.2.1.5.3", "16777215", en, false, "ifSpeed: ", "100,000,000 bps(1)", "1.3.6.1.2.1.2.2.1.2.3", "default"},
  {"1.3.6.1.2.1.2.2.1.5.3", "16113920", en, false, "ifSpeed: ", "100,000,000 bps(2)", "1.3.6.1.2.1.2.2.1.2.3", "default"},
  {"1.3.6.1.2.1.2.2.1.5.3", "16777215", no, false, "ifSpeed: ", "100" + kNbsp + "000" + kNbsp + "000 bps(1)", "1.3.6.1.2.1.2.2.1.2.3", "default"},
  {"1.3.6.1.2.1.2.2.1.5.3", "10000000", en, false, "ifSpeed: ", "10,000,000 bps", "1.3.6.1.2.1.2.2.1.2.3", "default"},
  {"1.3.6.1.2.1.2.2.1.5.3", "fast", en, false, "ifSpeed: ", "fast", "1.3.6.1.2.1.2.2.1.2.3", "default"},
  {"1.3.6.1.2.1.2.2.1.6.3", "", en, false, "ifMAC: ", "0", "1.3.6.1.2.1.2.2.1.2.3", "default"},
  {"1.3.6.1.2.1.2.2.1.6.3", "\x01\xC3\xBF", en, false, "ifMAC: ", "01:FF", "1.3.6.1.2.1.2.2.1.2.3", "default"},
  {"1.3.6.1.2.1.2.2.1.7.3", "1", en, false, "ifAdminStatus: ", "Up", "1.3.6.1.2.1.2.2.1.2.3", "green"},
  {"1.3.6.1.2.1.2.2.1.8.3", "2", en, false, "ifOperStatus: ", "Down", "1.3.6.1.2.1.2.2.1.2.3", "red"},
  {"1.3.6.1.2.1.2.2.1.10.12", "99", en, false, "ifInOctets: ", "99", "1.3.6.1.2.1.2.2.1.2.12", "default"},
  {"1.3.6.1.2.1.2.2.1.22.3", "0.0", en, false, "ifSpecific: ", "0.0", "1.3.6.1.2.1.2.2.1.2.3", "default"},
  {"1.3.6.1.2.1.2.2.1.1.3", "3", en, false, "", "3", "", "default"},
  // a cut past the end of the identifier fails its step only
  {"1.3.6.1.2.1.2.2.1.4.", "1500", en, false, "ifMTU: ", "1500", "", "default"},
  // routes and UDP
  {"1.3.6.1.2.1.4.21.1.1.10.0.0.0", "10.0.0.0", en, false, "Route: ", "10.0.0.0", "", "router"},
  {"1.3.6.1.2.1.4.21.1.7.10.0.0.0", "10.0.0.1", en, false, "Next hop: ", "10.0.0.1", "1.3.6.1.2.1.4.21.1.1.10.0.0.0", "router"},
  {"1.3.6.1.2.1.4.21.1.11.10.0.0.0", "255.0.0.0", en, false, "Mask: ", "255.0.0.0", "1.3.6.1.2.1.4.21.1.1.10.0.0.0", "router"},
  {"1.3.6.1.2.1.4.21.1.2.10.0.0.0", "4", en, false, "", "4", "", "default"},
  {"1.3.6.1.2.1.7.5.1.2.0.0.0.0.161", "161", en, false, "Port: ", "161", "", "default"},
  {"1.3.6.1.2.1.7.5.1.1.0.0.0.0.161", "0.0.0.0", en, false, "", "0.0.0.0", "", "default"},
  // closing rules
  {"1.3.6.1.4.1.11.2.23.1.0", "x", en, false, "", "x(1.3.6.1.4.1.11.2.23.1.0)", "", "default"},
  {"1.3.6.1.4.1.11.2.23.1.0", "x", en, true, "", "x(1.3.6.1.4.1.11.2.23.1.0)(1.3.6.1.4.1.11.2.23.1.0)", "", "default"},
  {"1.3.6.1.2.1.1.6.0", "here", en, true, "Location: ", "here(1.3.6.1.2.1.1.6.0)", "", "default"},
  {"1.3.6.1.4.1.99999.1", "free", en, false, "", "free", "", "default"},
  // LAN Manager
  {"1.3.6.1.4.1.77.1.2.3.1.1.3.65.66.67", "ABC", en, false, "", "ABC", "", "service"},
  {"1.3.6.1.4.1.77.1.2.27.1.2.3.67.36.0", "C:\\", en, false, "Config: ", "C:\\", "1.3.6.1.4.1.77.1.2.27.1.1.3.67.36.0", "share"},
  {"1.3.6.1.4.1.77.1.2.29.1.3.2.80.49", "Floor 2", en, false, "Comments: ", "Floor 2", "1.3.6.1.4.1.77.1.2.29.1.1.2.80.49", "printer"},
  // host resources
  {"1.3.6.1.2.1.25.4.2.1.2.0", "64", en, false, "Memory: ", "64 Kb", "", "process"},
  {"1.3.6.1.2.1.25.4.2.1.2.412", "init", en, false, "", "init", "", "process"},
  {"1.3.6.1.2.1.25.3.7.1.4.1.1", "2048000", en, false, "Size: ", "2,048 MB", "1.3.6.1.2.1.25.3.7.1.2.1.1", "default"},
  {"1.3.6.1.2.1.25.3.7.1.4.1.1", "2048000", no, false, "Size: ", "2" + kNbsp + "048 MB", "1.3.6.1.2.1.25.3.7.1.2.1.1", "default"},
  {"1.3.6.1.2.1.25.3.7.1.2.1.1", "C:", en, false, "Partisions: ", "C:", "", "default"},
  {"1.3.6.1.2.1.25.3.7.1.5.1.1", "1", en, false, "Partisions nr: ", "1", "1.3.6.1.2.1.25.3.7.1.2.1.1", "default"},
  {"1.3.6.1.2.1.25.3.3.1.2.768", "7", en, false, "Average CPU load last minute : ", "7 %", "", "processor"},
  {"1.3.6.1.2.1.25.3.2.1.2.1", "1.3.6.1.2.1.25.3.1.3", en, false, "", "Processor", "", "processor"},
  {"1.3.6.1.2.1.25.3.2.1.2.1", "1.3.6.1.2.1.25.3.1.4", en, false, "", "Network", "", "card"},
  {"1.3.6.1.2.1.25.3.2.1.2.1", "1.3.6.1.2.1.25.3.1.6", en, false, "", "Storage", "", "disk"},
  // only the last two characters of the type name the kind, whatever the MIB's numbering
  {"1.3.6.1.2.1.25.3.2.1.2.1", "1.3.6.1.2.1.25.3.1.7", en, false, "", "Keyboard", "", "disk"},
  {"1.3.6.1.2.1.25.3.2.1.2.1", "1.3.6.1.2.1.25.3.1.8", en, false, "", "Mouse", "", "disk"},
  {"1.3.6.1.2.1.25.3.2.1.2.1", "1.3.6.1.2.1.25.3.1.9", en, false, "", "I/O Port", "", "disk"},
  {"1.3.6.1.2.1.25.3.2.1.2.1", "1.3.6.1.2.1.25.3.1.10", en, false, "", "I/O Port", "", "disk"},
  {"1.3.6.1.2.1.25.3.2.1.2.1", "1.3.6.1.2.1.25.3.1.11", en, false, "", "I/O Port", "", "disk"},
  {"1.3.6.1.2.1.25.3.2.1.2.1", "1.3.6.1.2.1.25.3.1.13", en, false, "", "Other", "", "default"},
  {"1.3.6.1.2.1.25.3.2.1.2.1", "1.3.6.1.2.1.25.3.1.15", en, false, "", "Other", "", "default"},
  {"1.3.6.1.2.1.25.3.2.1.2.1", "1.3.6.1.2.1.25.3.1.16", en, false, "", "Other", "", "default"},
  {"1.3.6.1.2.1.25.3.2.1.2.1", "1.3.6.1.2.1.25.3.1.17", en, false, "", "Other", "", "default"},
  {"1.3.6.1.2.1.25.3.2.1.2.1", "1.3.6.1.2.1.25.3.1.23", en, false, "", "Other", "", "default"},
  {"1.3.6.1.2.1.25.3.2.1.2.1", "1.3.6.1.2.1.25.3.1.1", en, false, "", "Other", "", "default"},
  {"1.3.6.1.2.1.25.3.2.1.2.1", "5", en, false, "", "Other", "", "default"},
  {"1.3.6.1.2.1.25.3.2.1.3.7", "Intel", en, false, "", "Intel", "1.3.6.1.2.1.25.3.2.1.2.7", "default"},
  // Cisco chassis
  {"1.3.6.1.4.1.9.3.6.1.0", "11", en, false, "Product: ", "Cisco 2500", "", "default"},
  {"1.3.6.1.4.1.9.3.6.4.0", "boot", en, false, "Bootstrap-ROM: ", "boot", "", "processor"},
  {"1.3.6.1.4.1.9.3.6.6.0", "134217728", en, false, "Prosessor RAM: ", "134.22 MB", "", "ram"},
  {"1.3.6.1.4.1.9.3.6.6.0", "134217728", no, false, "Prosessor RAM: ", "134,22 MB", "", "ram"},
  {"1.3.6.1.4.1.9.3.6.6.0", "500000", en, false, "Prosessor RAM: ", ".50 MB", "", "ram"},
  {"1.3.6.1.4.1.9.3.6.6.0", "lots", en, false, "Prosessor RAM: ", "lots", "", "ram"},
  {"1.3.6.1.4.1.9.3.6.8.0", "19534", en, false, "Used non-volatile configuration memory: ", "19534 bytes", "", "ram"},
  {"1.3.6.1.4.1.9.3.6.9.0", "8450", en, false, "Current Configuration register: ", "0x2102", "", "default"},
  {"1.3.6.1.4.1.9.3.6.10.0", "15", en, false, "", "", "", "default"},
  {"1.3.6.1.4.1.9.3.6.10.0", "15", en, true, "", "15(1.3.6.1.4.1.9.3.6.10.0)", "", "default"},
  {"1.3.6.1.4.1.9.3.6.11.1.3.2", "NM-4E", en, false, "Card: ", "NM-4E", "", "pcmcia"},
  {"1.3.6.1.4.1.9.3.6.11.1.4.12", "SN1", en, false, "Serial number: ", "SN1", "1.3.6.1.4.1.9.3.6.11.1.3.12", "default"},
  {"1.3.6.1.4.1.9.3.6.11.1.12.2", "4", en, false, "Number of slots in this chassis: ", "4", "1.3.6.1.4.1.9.3.6.11.1.3.2", "default"},
  {"1.3.6.1.4.1.9.3.6.11.1.9.2", "4", en, false, "", "", "", "default"},
  // Cisco stack chassis group, no earlier status
  {"1.3.6.1.4.1.9.5.1.2.4.0", "1", en, false, "Status of power supply number 1: ", "Unknown", "", "default"},
  {"1.3.6.1.4.1.9.5.1.2.4.0", "2", en, false, "Status of power supply number 1: ", "OK", "", "statusok"},
  {"1.3.6.1.4.1.9.5.1.2.4.0", "7", en, false, "Status of power supply number 1: ", "7", "", "default"},
  {"1.3.6.1.4.1.9.5.1.2.5.0", "0", en, false, "Test result for power supply number 1: ", "OK", "", "statusok"},
  {"1.3.6.1.4.1.9.5.1.2.5.0", "x", en, false, "Test result for power supply number 1: ", "x", "", "default"},
  {"1.3.6.1.4.1.9.5.1.2.11.0", "1", en, false, "The chassis minor alarm status: ", "Off", "", "default"},
  {"1.3.6.1.4.1.9.5.1.2.14.0", "9", en, false, "The number of slots in the chassis available for plug-in modules: ", "9", "", "default"},
  {"1.3.6.1.4.1.9.5.1.2.18.0", "9", en, false, "", "", "", "default"},
  // Cisco old system MIB, flash and image MIBs
  {"1.3.6.1.4.1.9.2.1.2.0", "power-on", en, false, "System returned to ROM by: ", "power-on", "", "default"},
  {"1.3.6.1.4.1.9.2.1.8.0", "33190824", en, false, "Free Prosessor RAM: ", "33.19 MB", "", "ram"},
  {"1.3.6.1.4.1.9.2.1.9.0", "1", en, false, "", "", "", "default"},
  {"1.3.6.1.4.1.9.9.10.1.1.2.1.7.3", "flash3", en, false, "", "flash3", "", "ram"},
  {"1.3.6.1.4.1.9.9.10.1.1.2.1.8.3", "device", en, false, "Type flash: ", "device", "1.3.6.1.4.1.9.9.10.1.1.2.1.7.3", "ram"},
  {"1.3.6.1.4.1.9.9.10.1.1.2.1.2.12", "15998976", en, false, "Memory size: ", "15624 MB", "1.3.6.1.4.1.9.9.10.1.1.2.1.7.12", "ram"},
  {"1.3.6.1.4.1.9.9.10.1.1.4.2.1.1.2.3.1.12", "1536", en, false, "Used memory size: ", "2 MB", "1.3.6.1.4.1.9.9.10.1.1.2.1.7.3", "ram"},
  {"1.3.6.1.4.1.9.9.10.1.1.4.2.1.1.5.3.1.12", "vlan.dat", en, false, "Filename: ", "vlan.dat", "1.3.6.1.4.1.9.9.10.1.1.2.1.7.3", "folder"},
  {"1.3.6.1.4.1.9.9.25.1.1.1.2.3", "CW_FAMILY$C3750$", en, false, "", "CW_FAMILY$C3750$", "", "default"},
  {"1.3.6.1.4.1.9.9.48.1.1.1.5.1", "1", en, false, "", "", "", "default"},
  {"1.3.6.1.4.1.9.1.1", "x", en, false, "", "", "", "default"},
  // enterprises 90 to 99 are not Cisco's
  {"1.3.6.1.4.1.94.1.2", "x", en, false, "", "x", "", "default"},
};
// clang-format on

TEST_F(snmp_decoder, RowsGiveTheirNodes) {
  // Each row starts from a reset state, since status, record members and remembered indexes would
  // otherwise carry over from the row before. The debug flag and locale are set after the reset,
  // so the row's own choice holds whatever the reset does.
  for (const RowCase& c : kRowCases) {
    snmpbrowser::ResetSnmpState();
    State().DebugOpt = c.debug;
    UseLocale(c.locale);
    const Out o = Decode(c.oid, c.value);
    // The loop checks all rows with the same few lines, so this trace is what tells which row
    // failed.
    SCOPED_TRACE(std::string(c.oid) + " = " + c.value);
    EXPECT_EQ(o.caption, c.caption);
    // The units behind some rows: uptime 360000 / 6000 is 60 minutes, and flash size 15998976 /
    // 1024 is 15624. A used size of 1536 / 1024 = 1.5 is rounded to "2 MB", register 8450 is
    // 0x2102, and 500000 / 1,000,000 is ".50 MB" without a leading zero. The MAC bytes C3 BF are
    // the UTF-8 form of character FF, so they count as one octet.
    EXPECT_EQ(o.value, c.shown);
    // A detail hangs on the row object with the same index: ifInOctets "...2.2.1.10.12" goes under
    // "...2.2.1.2.12". Flash file rows carry three indexes, of which the first picks the device,
    // so "3.1.12" goes under device 3.
    EXPECT_EQ(o.parent, c.parent);
    EXPECT_EQ(o.image, c.image);
    // These rows name no node key, which makes DeviceTree::AddTreeview fall back on the answer's
    // own identifier as the key.
    EXPECT_EQ(o.nodeKey, "");
  }
}

// Single members such as the name are overwritten by a later answer, while the list of network
// cards grows with each accepted one.
TEST_F(snmp_decoder, SystemAndInterfaceRowsFillTheRecord) {
  Decode("1.3.6.1.2.1.1.5.0", "first");
  Decode("1.3.6.1.2.1.1.5.0", "second");
  Decode("1.3.6.1.2.1.1.1.0", "descr");
  Decode("1.3.6.1.2.1.1.4.0", "contact");
  Decode("1.3.6.1.2.1.1.6.0", "location");
  EXPECT_EQ(Member(R().Datamaskinnavn), "second");
  EXPECT_EQ(Member(R().MIBDescription), "descr");
  EXPECT_EQ(Member(R().MIBContact), "contact");
  EXPECT_EQ(Member(R().MIBLocation), "location");

  // This description is missing from the expected list, while "loopback two" is kept; the
  // lower-case word alone does not exclude an interface.
  Decode("1.3.6.1.2.1.2.2.1.2.1", "Software Loopback Interface 1");
  Decode("1.3.6.1.2.1.2.2.1.2.2", "loopback two");
  // The length must be given, as a string built from the bare pointer would end at the inner NUL.
  // 21 counts the twenty characters and the literal's own terminator.
  Decode("1.3.6.1.2.1.2.2.1.2.3", std::string("Adapter; A|B\r\nC\0tail", 21));
  Decode("1.3.6.1.2.1.2.2.1.2.2", "loopback two");
  // Each entry begins with a semicolon, so semicolons, bars and line ends inside a description
  // become spaces, one for each character. The text ends at the NUL, which drops "tail". The same
  // description answered twice is listed twice.
  EXPECT_EQ(Member(R().Nettverkskort), ";loopback two;Adapter  A B  C;loopback two");

  Decode("1.3.6.1.2.1.2.2.1.6.1", "\x01\x02\x03\x04\x05\x06");
  EXPECT_EQ(Member(R().PCMAC), "01:02:03:04:05:06");
  // Six zero octets are an answer with content and are shown as an address, unlike the empty
  // answer further down, which the row table shows as "0".
  const Out zero = Decode("1.3.6.1.2.1.2.2.1.6.2", std::string(6, '\0'));
  EXPECT_EQ(zero.value, "00:00:00:00:00:00");
  Decode("1.3.6.1.2.1.2.2.1.6.3", "");
  // Neither the all-zero address nor the empty answer has displaced the address stored first.
  EXPECT_EQ(Member(R().PCMAC), "01:02:03:04:05:06");
}

// Covers the list members too, which gather entries from several answers in their order of
// arrival.
TEST_F(snmp_decoder, HostResourcesFillTheRecord) {
  // The answer counts kilobytes: 512 * 1024 = 524288, which divided by 1024 gives the 512 MB
  // shown. The record keeps the bare number without its unit.
  const Out mem = Decode("1.3.6.1.2.1.25.2.2.0", std::to_string(512 * 1024));
  EXPECT_EQ(mem.caption, "Total Memory: ");
  EXPECT_EQ(mem.value, "512 MB");
  EXPECT_EQ(mem.image, "ram");
  EXPECT_EQ(Member(R().MemoryTotal), "512");
  const Out odd = Decode("1.3.6.1.2.1.25.2.2.0", "plenty");
  EXPECT_EQ(odd.value, "plenty");
  // A total that is no number is shown as it came, but must not replace the number already stored.
  EXPECT_EQ(Member(R().MemoryTotal), "512");
  // MEM takes caption and shown value together, so the unreadable answer appears here although
  // MemoryTotal ignored it.
  EXPECT_EQ(Member(R().MEM), ";Total Memory: 512 MB;Total Memory: plenty");

  Decode("1.3.6.1.2.1.25.6.3.1.2.1", "Editor 1.0");
  Decode("1.3.6.1.2.1.25.6.3.1.2.2", "Viewer");
  // Each program is followed by three bars, which leaves the fields behind its name empty.
  EXPECT_EQ(Member(R().RegSoftWare), ";Editor 1.0|||;Viewer|||");

  Decode("1.3.6.1.4.1.77.1.2.3.1.1.3.65.66.67", "Server");
  Decode("1.3.6.1.4.1.77.1.2.25.1.1.5.65", "Admin");
  Decode("1.3.6.1.4.1.77.1.2.27.1.1.1.67", "C$");
  Decode("1.3.6.1.4.1.77.1.2.29.1.1.1.80", "Queue");
  // This is the path column of a share. It is shown beneath the share as "Config: " and must not
  // add an entry to Shares.
  Decode("1.3.6.1.4.1.77.1.2.27.1.2.1.67", "C:\\");
  EXPECT_EQ(Member(R().NTService), ";Server");
  // Three different tables (25, 27 and 29) feed this one list, while services go to a member of
  // their own.
  EXPECT_EQ(Member(R().Shares), ";Admin;C$;Queue");
}

// The model comes from two answers: the device type "...25.3.1.5" makes the decoder remember that
// row's index, and the description with the same index then supplies the model. Both depend on the
// record's UnitType.
TEST_F(snmp_decoder, PrinterModelOnlyOnAPrinter) {
  // Not a printer: the printer device's description leaves the model alone.
  Decode("1.3.6.1.2.1.25.3.2.1.2.4", "1.3.6.1.2.1.25.3.1.5");
  // The index is the last part of the identifier, here 4. Nothing was remembered for it, so the
  // description goes no further than the tree.
  Decode("1.3.6.1.2.1.25.3.2.1.3.4", "LaserWriter");
  EXPECT_EQ(State().PrinterDeviceIndex, "");
  EXPECT_EQ(Member(R().MaskinType), "");

  // Must come before the device type is decoded again, because the index is remembered while that
  // answer is handled and not looked up later.
  R().UnitType = dat::Variant("Printer");
  Decode("1.3.6.1.2.1.25.3.2.1.2.4", "1.3.6.1.2.1.25.3.1.5");
  EXPECT_EQ(State().PrinterDeviceIndex, "4");
  // Index 3 is not the remembered 4, so this description is not the printer's.
  Decode("1.3.6.1.2.1.25.3.2.1.3.3", "Other device");
  Decode("1.3.6.1.2.1.25.3.2.1.3.4", "LaserWriter");
  EXPECT_EQ(Member(R().MaskinType), "LaserWriter");
}

// Several objects can supply the same member, so the order of the answers here matters: each block
// checks which source gives way to which.
TEST_F(snmp_decoder, CiscoModelSerialAndOs) {
  // 374 has no entry in the model table, so the model becomes the generic "Cisco Product 374".
  Decode("1.3.6.1.4.1.9.3.6.1.0", "374");
  EXPECT_EQ(Member(R().MaskinType), "Cisco Product 374");
  Decode("1.3.6.1.4.1.9.5.1.2.16.0", "WS-C3750-48PS-S");
  // The chassis model text takes the place of a generic product name.
  EXPECT_EQ(Member(R().MaskinType), "Cisco WS-C3750-48PS-S");
  Decode("1.3.6.1.4.1.9.3.6.1.0", "11");
  Decode("1.3.6.1.4.1.9.5.1.2.16.0", "OTHER");
  // The known name from number 11 replaced the chassis text, and the later "OTHER" could not push
  // it out again. The chassis model yields to a name found in the table, whichever comes last.
  EXPECT_EQ(Member(R().MaskinType), "Cisco 2500");
  // A chassis type beyond 16 bits keeps its text, which the model takes.
  const Out big = Decode("1.3.6.1.4.1.9.3.6.1.0", "99999");
  // No "Cisco Product " in front: that form belongs to values the decoder could read as a number.
  EXPECT_EQ(big.value, "99999");
  EXPECT_EQ(Member(R().MaskinType), "99999");

  // With no serial number stored yet, the chassis one is taken.
  Decode("1.3.6.1.4.1.9.5.1.2.19.0", "SER2");
  EXPECT_EQ(Member(R().Serienummer), "SER2");
  Decode("1.3.6.1.4.1.9.3.6.3.0", "BOARD1");
  Decode("1.3.6.1.4.1.9.5.1.2.19.0", "SER3");
  // "BOARD1" replaced the chassis serial number, and "SER3", from the chassis object again, did
  // not replace "BOARD1".
  EXPECT_EQ(Member(R().Serienummer), "BOARD1");
  Decode("1.3.6.1.4.1.9.2.1.3.0", "router1");
  EXPECT_EQ(Member(R().Datamaskinnavn), "router1");

  // The version is the text between "CW_VERSION$" and the next "$". With nothing there the system
  // is just "Cisco IOS", without " ver. ", and a text under another keyword leaves the member
  // empty.
  struct {
    const char* value;
    const char* os;
  } images[] = {{"CW_FAMILY$C3750$", ""},
                {" CW_VERSION$12.2(55)SE10$ ", "Cisco IOS ver. 12.2(55)SE10"},
                {"CW_VERSION$", "Cisco IOS"},
                {"CW_VERSION$$", "Cisco IOS"}};
  for (const auto& c : images) {
    // Cleared for each case so that none can pass on its predecessor's text; the last two expect
    // the same result.
    R().OS = dat::Variant("");
    Decode("1.3.6.1.4.1.9.9.25.1.1.1.2.5", c.value);
    EXPECT_EQ(Member(R().OS), c.os) << c.value;
  }
}

// Four answers without a reset in between, since the point is how they add up in one record: the
// status goes 2, 2, 3, 3 while the messages are appended.
TEST_F(snmp_decoder, CiscoStatusRaisesAndRecords) {
  // The leading semicolon starts an entry, as in the other list members. The comparison is exact
  // to the second, so the decoder has to see this very time as now.
  const std::string when = ";12/17/2026 10:00:00 AM";
  const Out minor = Decode("1.3.6.1.4.1.9.5.1.2.4.0", "3");
  EXPECT_EQ(minor.value, "Minor fault");
  EXPECT_EQ(minor.image, "statuswarning");
  // Meant for the node above the answer; DeviceTree::AddTreeview puts it on the parent, so that
  // the fault can be seen on the switch itself.
  EXPECT_EQ(minor.parentImage, "switch-warning");
  EXPECT_EQ(R().SystemStatus, 2);
  // An entry is date, level and text, split by bars. The text joins the caption, the shown value
  // and a fixed closing sentence.
  EXPECT_EQ(
      Member(R().ErrorMessage),
      when + "|Warning|Status of power supply number 1: Minor fault. Check the status of the unit");

  // OK after a warning: shown, with the preset image, and the status stays.
  const Out ok = Decode("1.3.6.1.4.1.9.5.1.2.9.0", "2");
  EXPECT_EQ(ok.value, "OK");
  // The row table decodes OK answers with no earlier status, and there the image is "statusok"; a
  // raised status holds that back.
  EXPECT_EQ(ok.image, "default");
  EXPECT_EQ(ok.parentImage, "");
  EXPECT_EQ(R().SystemStatus, 2);

  const Out major = Decode("1.3.6.1.4.1.9.5.1.2.7.0", "4");
  EXPECT_EQ(major.value, "Major fault");
  EXPECT_EQ(major.image, "statusfail");
  EXPECT_EQ(major.parentImage, "switch-fail");
  EXPECT_EQ(R().SystemStatus, 3);

  const Out failed = Decode("1.3.6.1.4.1.9.5.1.2.10.0", "1");
  EXPECT_EQ(failed.value, "failed");
  // The image follows the level of this answer, not the record's status, which is already 3.
  EXPECT_EQ(failed.image, "statuswarning");
  EXPECT_EQ(R().SystemStatus, 3);  // never lower
  // The failed test is recorded although it did not raise the status, and the OK answer left no
  // entry. Test results are worded "is NOT OK" instead of repeating the shown value.
  EXPECT_EQ(
      Member(R().ErrorMessage),
      when + "|Warning|Status of power supply number 1: Minor fault. Check the status of the unit" +
          when +
          "|Error|Status of power supply number 2: Major fault. Check the status of the unit" +
          when +
          "|Warning|Test result for the chassis fan is NOT OK. Check the status of the unit");
}

// One alarm or failed test at a time, each with its level, image and message; the temperature
// alarm has two levels, "On" and "Critical".
TEST_F(snmp_decoder, CiscoAlarms) {
  struct {
    const char* oid;
    const char* value;
    const char* shown;
    // Level 2 goes with "Warning" and "statuswarning", level 3 with "Error" and "statusfail".
    std::int16_t level;
    // The entry from its first bar on; the date is put in front where it is compared.
    const char* message;
  } cases[] = {
      {"1.3.6.1.4.1.9.5.1.2.11.0", "2", "On", 2,
       "|Warning|The chassis minor alarm status: On. Check the status of the unit"},
      {"1.3.6.1.4.1.9.5.1.2.12.0", "2", "On", 3,
       "|Error|The chassis major alarm status: On. Check the status of the unit"},
      {"1.3.6.1.4.1.9.5.1.2.13.0", "2", "On", 2,
       "|Warning|The chassis temperature alarm status: On. Check the status of the unit"},
      {"1.3.6.1.4.1.9.5.1.2.13.0", "3", "Critical", 3,
       "|Error|The chassis temperature alarm status: Critical. Check the status of the unit"},
      {"1.3.6.1.4.1.9.5.1.2.5.0", "2", "failed", 2,
       "|Warning|Test result for power supply number 1 is NOT OK. Check the status of the unit"},
      {"1.3.6.1.4.1.9.5.1.2.8.0", "5", "failed", 2,
       "|Warning|Test result for power supply number 2 is NOT OK. Check the status of the unit"},
  };
  for (const auto& c : cases) {
    // Needed for every case: the status only rises and messages are appended. Without it the third
    // case, which expects 2, would still find the 3 left by the second.
    snmpbrowser::ResetSnmpState();
    const Out o = Decode(c.oid, c.value);
    EXPECT_EQ(o.value, c.shown) << c.oid;
    EXPECT_EQ(R().SystemStatus, c.level) << c.oid;
    EXPECT_EQ(o.image, c.level == 2 ? "statuswarning" : "statusfail") << c.oid;
    EXPECT_EQ(Member(R().ErrorMessage), ";12/17/2026 10:00:00 AM" + std::string(c.message));
  }
}

// The date is written for the reader's locale but read by the program again, so both written forms
// have to lead back to the same moment.
TEST_F(snmp_decoder, StatusEntryDateInTheProgramsLanguageReadsBack) {
  for (Locale locale : {en, no}) {
    snmpbrowser::ResetSnmpState();
    UseLocale(locale);
    Decode("1.3.6.1.4.1.9.5.1.2.12.0", "2");
    const std::string entry = Member(R().ErrorMessage);
    ASSERT_EQ(entry[0], ';');
    // The date lies between the semicolon at 0 and the first bar. In the English entry that bar is
    // at 23, which gives the 22 characters from position 1.
    const std::string date = entry.substr(1, entry.find('|') - 1);
    EXPECT_EQ(date, locale == en ? "12/17/2026 10:00:00 AM" : "17.12.2026 10:00:00");
    text::VbDate back = 0;
    ASSERT_TRUE(text::ParseDate(date, locale, &back));
    // A date is a day number plus a fraction of a day, here 10/24, which binary floating point
    // cannot hold exactly; hence the comparison with a small tolerance.
    EXPECT_DOUBLE_EQ(back, text::DateSerial(2026, 12, 17) + text::TimeSerial(10, 0, 0));
    // The import stores the entry's date through the database's conversion.
    jet::Date stored{};
    // This conversion is given no locale, so it has to tell "12/17/2026" from "17.12.2026" by the
    // text alone.
    ASSERT_TRUE(jet::ParseDateText(date, &stored));
    EXPECT_EQ(jet::DateToStorage(stored), "2026-12-17 10:00:00");
  }
}

// With empty device settings the forms follow the language override, and with no override the
// environment.
TEST_F(snmp_decoder, WithoutSettingsTheProgramsLanguagePicksTheForms) {
  snmpdevice::SetDeviceSettings({});
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  EXPECT_EQ(Decode("1.3.6.1.4.1.9.3.6.6.0", "134217728").value, "134,22 MB");
  strings::SetLanguageOverride(strings::Language::kEnglish);
  EXPECT_EQ(Decode("1.3.6.1.4.1.9.3.6.6.0", "134217728").value, "134.22 MB");
  // Has to be cleared before the last check, where the environment is meant to decide. It also
  // leaves no override behind for later tests.
  strings::SetLanguageOverride(std::nullopt);
  // LC_ALL outranks LANG and the other LC_ variables, so the result does not depend on the locale
  // of the machine running the test.
  testsupport::ScopedEnv all("LC_ALL", "nb_NO.UTF-8");
  EXPECT_EQ(Decode("1.3.6.1.2.1.25.3.7.1.4.1.1", "2048000").value, "2" + kNbsp + "048 MB");
}

TEST_F(snmp_decoder, RaiseSystemStatusOnlyRises) {
  snmpdevice::RaiseSystemStatus(2);
  // The lower level is ignored, not stored and not an error.
  snmpdevice::RaiseSystemStatus(1);
  EXPECT_EQ(R().SystemStatus, 2);
  snmpdevice::RaiseSystemStatus(3);
  EXPECT_EQ(R().SystemStatus, 3);
}

// Checks the tables directly, with the results for input they do not know: an empty name for
// interface types, a generic name for models, 0 for conditions.
TEST_F(snmp_decoder, DeviceTableLookups) {
  EXPECT_EQ(snmpdevice::IfTypeName("6"), "Ethernet");
  EXPECT_EQ(snmpdevice::IfTypeName("22"), "Serial");
  EXPECT_EQ(snmpdevice::IfTypeName("77"), "ISDN BRI");
  EXPECT_EQ(snmpdevice::IfTypeName("71"), "");
  // Types are matched as whole text, so a leading space already makes the type unknown.
  EXPECT_EQ(snmpdevice::IfTypeName(" 6"), "");
  EXPECT_EQ(snmpdevice::CiscoModelName(11), "Cisco 2500");
  EXPECT_EQ(snmpdevice::CiscoModelName(373), "Cisco 1200 series WLAN Access Point on Cisco IOS");
  // Numbers between known entries get the generic name, just like those past the end or below
  // zero.
  EXPECT_EQ(snmpdevice::CiscoModelName(67), "Cisco Product 67");
  EXPECT_EQ(snmpdevice::CiscoModelName(1), "Cisco Product 1");
  EXPECT_EQ(snmpdevice::CiscoModelName(374), "Cisco Product 374");
  EXPECT_EQ(snmpdevice::CiscoModelName(-5), "Cisco Product -5");
  // The result is the highest octet, the 4 in sixth place. Lengths are given explicitly to make
  // the count of octets plain.
  EXPECT_EQ(snmpdevice::WorstCondition(std::string("\x01\x02\x01\x01\x01\x04\x01\x01", 8)), 4);
  // Seven octets give 0 although the 4 is among them; a text of the wrong length is not evaluated
  // at all.
  EXPECT_EQ(snmpdevice::WorstCondition(std::string("\x01\x02\x01\x01\x01\x04\x01", 7)), 0);
  EXPECT_EQ(snmpdevice::WorstCondition(""), 0);
}

// Rows are collected by key first and turned into the record's lists in one later step, because
// the parts of a drive or volume arrive in separate answers.
TEST_F(snmp_decoder, HostTablesMergeAndCompose) {
  using snmpbrowser::DriveRow;
  using snmpbrowser::VolumeRow;
  // One drive answered in three parts.
  ASSERT_TRUE(snmpdevice::StoreDriveRow("d1", DriveRow{.Model = "ST3000"}));
  // Fields not named here are empty, and an empty field does not erase what is stored: the model
  // from the first call is still in the composed line.
  ASSERT_TRUE(snmpdevice::StoreDriveRow("d1", DriveRow{.Vendor = "Seagate"}));
  ASSERT_TRUE(snmpdevice::StoreDriveRow("d1", DriveRow{.Capacity = "2 TB"}));
  // Marked, then cleared; another stays marked.
  snmpdevice::StoreDriveRow("d2", DriveRow{.Model = "M2", .ExcludeMark = "IDE"});
  // "CLEAR" lifts the mark set by the first call, so d2 is listed; d3 keeps its mark and is left
  // out.
  snmpdevice::StoreDriveRow("d2", DriveRow{.ExcludeMark = "CLEAR"});
  snmpdevice::StoreDriveRow("d3", DriveRow{.Model = "M3", .ExcludeMark = "IDE"});
  // Capacity from blocks; a "0 MB" drive without a model; blocks that are no numbers.
  snmpdevice::StoreDriveRow("d4",
                            DriveRow{.Model = "M4", .BlockSize = "1073741824", .BlockCount = "3"});
  // With no model and a capacity of "0 MB" this row does not reach the list.
  snmpdevice::StoreDriveRow("d5", DriveRow{.Capacity = "0 MB"});
  // A block count that is no number gives no capacity, but the drive stays listed by its vendor.
  snmpdevice::StoreDriveRow("d6",
                            DriveRow{.Vendor = "V6", .BlockSize = "512", .BlockCount = "many"});
  snmpdevice::StoreVolumeRow("v1", VolumeRow{.Capacity = "10 GB"});
  snmpdevice::StoreVolumeRow("v1", VolumeRow{.RaidLevel = "RAID 5"});
  // A later RAID level replaces the earlier one. The volume is then listed by its level and not by
  // its name, while v2, which has no level, is listed by name.
  snmpdevice::StoreVolumeRow("v1", VolumeRow{.Name = "Data", .RaidLevel = "RAID 1"});
  snmpdevice::StoreVolumeRow("v2", VolumeRow{.Name = "Logs"});
  snmpdevice::ComposeRaidLists();
  // d4 is 1073741824 * 3 bytes, or 3 * 1024^3, shown as "3.00 GB"; the product is past the signed
  // 32-bit range. A vendor is followed by a space even without a model, hence two spaces after
  // "V6" and one after "M2".
  EXPECT_EQ(Member(R().DiskRaidDisk), ";Seagate ST3000 - 2 TB;M2 -;M4 - 3.00 GB;V6  -");
  EXPECT_EQ(Member(R().DiskRaidVolume), ";RAID 1 - 10 GB;Logs  -");

  // Empties the tables too, so the second list holds nothing but d4, this time with a decimal
  // comma.
  snmpbrowser::ResetSnmpState();
  UseLocale(no);
  snmpdevice::StoreDriveRow("d4",
                            DriveRow{.Model = "M4", .BlockSize = "1073741824", .BlockCount = "3"});
  snmpdevice::ComposeRaidLists();
  EXPECT_EQ(Member(R().DiskRaidDisk), ";M4 - 3,00 GB");
}

// Each table holds 101 rows, indexes 0 to 100. A new key beyond that is refused with false, and
// the rows already there stay usable.
TEST_F(snmp_decoder, FullHostTableDropsTheRest) {
  for (int i = 0; i < 101; ++i) {
    ASSERT_TRUE(snmpdevice::StoreDriveRow("k" + std::to_string(i), {.Model = "m"}));
    ASSERT_TRUE(snmpdevice::StoreVolumeRow("k" + std::to_string(i), {.Name = "n"}));
  }
  EXPECT_FALSE(snmpdevice::StoreDriveRow("k101", {.Model = "m"}));
  EXPECT_FALSE(snmpdevice::StoreVolumeRow("k101", {.Name = "n"}));
  EXPECT_TRUE(snmpdevice::StoreDriveRow("k100", {.Vendor = "v"}));  // a known key still merges
  // k100 was the last key to fit, so it sits at index 100, and the merge found it there.
  EXPECT_EQ(State().DriveTable[100].Vendor, "v");
  snmpbrowser::ResetSnmpState();
  EXPECT_EQ(State().DriveTable[100].Key, "");
  EXPECT_EQ(State().VolumeTable[0].Name, "");
}

}  // namespace
