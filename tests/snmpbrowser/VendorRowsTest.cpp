// The vendor roots of the answer decoder answer by answer: captions, values, parents, merges
// and images of single answers, then the record, status and host tables of short sequences,
// in English and Norwegian forms.
#include <gtest/gtest.h>

#include "common/text/VbDate.h"
#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/device/AnswerDecoder.h"
#include "snmpbrowser/device/DeviceSettings.h"
#include "snmpbrowser/device/DeviceTables.h"
#include "tests/snmpbrowser/DecodeFixture.h"

namespace {

using snmpbrowser::State;
using text::Locale;

// In the rows below the two locales differ in the decimal mark: 262.14 MB under en is 262,14 MB
// under no.
constexpr Locale en = Locale::kEnUs;
constexpr Locale no = Locale::kNbNo;

// The roots are written octet by octet, so a number above 127 spans two parts: 129.104 is 1 * 128
// + 104 = 232. Column and row numbers follow the same form. This root has no closing dot, so the
// rows add their own.
const std::string C = "1.3.6.1.4.1.129.104";              // Compaq
const std::string H = "1.3.6.1.4.1.11.2";                 // HP
// 133.34 is 5 * 128 + 34 = 674, and 213.12 is 85 * 128 + 12 = 10892. The closing dot is part of
// the root, so the rows add bare numbers.
const std::string DS = "1.3.6.1.4.1.133.34.213.12.1.";    // Dell systems
// Differs from the systems root in the low octet of one number: 213.13 is 85 * 128 + 13 = 10893.
const std::string DA = "1.3.6.1.4.1.133.34.213.13.1.1.";  // Dell arrays
// 134.27 is 6 * 128 + 27 = 795.
const std::string A = "1.3.6.1.4.1.134.27";               // Adaptec
const std::string I = "1.3.6.1.4.1.2.6.";                 // IBM
// 181.92 is 53 * 128 + 92 = 6876.
const std::string V = "1.3.6.1.4.1.181.92.";              // VMware

using Out = snmptest::Decoded;

// One answer and the node that Decode must make of it. oid and value are the input, locale and
// debug the conditions; caption is the text before the value, shown the value as displayed, parent
// the key of the node above and image the node's own picture. An empty caption, shown or parent is
// an expectation too: an ignored column has all three empty and the image "default".
struct Case {
  std::string oid, value;
  Locale locale;
  bool debug;
  std::string caption, shown, parent, image;
  // Defaulted and placed last, because many rows neither address another node nor change a
  // parent's picture. A row that needs just parentImage still has to write an empty nodeKey before
  // it.
  std::string nodeKey = "", parentImage = "";
};

// clang-format off
const Case kCases[] = {
  // Compaq rack: an unlisted column is cleared unless debugging
  {C + ".22.2.3.1.1.1.2.1", "x", en, false, "", "", "", "default"},
  {C + ".22.2.3.1.1.1.2.1", "x", en, true, "", "x(" + C + ".22.2.3.1.1.1.2.1)", "", "default"},
  {C + ".22.2.3.1.1.1.3.1.5", "BL p-Class", en, false, "Model Name: ", "BL p-Class", C + ".22.2.2.1.1.2.1", "default"},
  {C + ".22.2.3.1.1.1.3.12.5", "BL", en, false, "Model Name: ", "BL", C + ".22.2.2.1.1.2.12", "default"},
  {C + ".22.2.3.1.1.1.3", "BL", en, false, "Model Name: ", "BL", "", "default"},
  {C + ".22.2.4.1.1.1.4.1.2.3", "blade1", en, false, "The name of the server blade: ", "blade1", C + ".22.2.4.1.1.1.1.1.2.3", "default"},
  {C + ".22.2.4.1.1.1.4.1.12.3", "blade1", en, false, "The name of the server blade: ", "blade1", C + ".22.2.4.1.1.1.1.1.12.3", "default"},
  {C + ".22.2.4.1.1.1.16.1.2.3", "SN", en, false, "The serial number of the server blade: ", "SN", C + ".22.2.4.1.1.1.1.1.2.3", "default"},
  // Compaq system and equipment
  {C + ".2.2.4.2.0", "DL380", en, false, "Computer: ", "DL380", "", "computer"},
  {C + ".2.2.2.1.0", "SN1", en, false, "Serial number: ", "SN1", "", "default", "", "hp"},
  {C + ".11.2.2.2.0", "5.2", en, false, "OS Version: ", "5.2", "", "default", C + ".11.2.2.1.0"},
  {C + ".11.2.10.1.0", "\x01\x02\x01\x01", en, false, "System Status: ", "OK", "", "statusok", "", "statusok"},
  {C + ".11.2.10.1.0", "\x01\x03\x01\x01\x01\x02\x01\x01", en, false, "System Status: ", "Degraded", "", "statuswarning", "", "statuswarning"},
  {C + ".11.2.10.1.0", "\x01\x04\x01", en, false, "System Status: ", "Not available", "", "computer", "", "computer"},
  {C + ".1.2.2.1.1.3.0", "A", en, false, "CPU(0): ", "A", "", "processor"},
  {C + ".1.2.2.1.1.3.11", "X", en, false, "CPU(11): ", "X", "", "processor"},
  {C + ".1.2.2.1.1.4.0", "2800", en, false, "", "2800 MHz", "", "default", C + ".1.2.2.1.1.3.0", "processor"},
  {C + ".1.2.2.1.1.5.11", "7", en, false, "Step: ", "7", C + ".1.2.2.1.1.3.11", "default"},
  {C + ".1.2.2.3.1.3.0.1", "16", en, false, "", "", "", "default"},
  {C + ".1.2.2.3.1.3.0.1", "16", en, true, "", "", "", "default"},
  {C + ".1.2.2.3.1.3.0.2", "512", en, false, "", " (512 Kb L2Cache)", "", "default", C + ".1.2.2.1.1.3.0"},
  {C + ".1.2.2.3.1.3.11.2", "512", en, false, "", " (512 Kb L2Cache)", "", "default", C + ".1.2.2.1.1.3.11"},
  {C + ".1.2.8.1.0", "ATI", en, false, "VGA Adapter: ", "ATI", "", "monitor"},
  {C + ".1.2.13.1.1.5.2", "NIC", en, false, "Exp. board: ", "NIC", "", "default"},
  {C + ".11.2.4.1.1.3.12", "8000", en, false, " Size: ", "8000 MB", "", "default", C + ".11.2.4.1.1.2.12"},
  {C + ".11.2.4.1.1.4.1", "1200", en, false, " Used: ", "/Used: 1200 MB", "", "default", C + ".11.2.4.1.1.2.1"},
  {C + ".2.2.4.5.1.3.0.12", "524288", en, false, "Memory Slot 12: ", "512 MB", "", "ram"},
  {C + ".2.2.4.5.1.3.0.12", "lots", en, false, "Memory Slot 12: ", "lots", "", "ram"},
  {C + ".99.1", "kept", en, false, "", "kept", "", "default"},
  // Compaq drive array
  {C + ".3.2.2.1.1.2.0", "1", en, false, "", "HP/Compaq Array Controller", "", "card"},
  {C + ".3.2.2.1.1.2.0", "24", en, false, "", "HP/Compaq Array Controller", "", "card"},
  {C + ".3.2.2.1.1.1.0", "0", en, false, "", "", "", "default"},
  {C + ".3.2.2.1.1.1.0", "0", en, true, "", "0(" + C + ".3.2.2.1.1.1.0)", "", "default"},
  {C + ".3.2.2.1.1.3.12", "2.36", en, false, "Firmware Rev.: ", "2.36", C + ".3.2.2.1.1.2.12", "default"},
  {C + ".3.2.3.1.1.2.0.1", "1", en, false, "Logical Drive ", "1", C + ".3.2.2.1.1.2.0", "volume"},
  {C + ".3.2.3.1.1.2.12.1", "1", en, false, "Logical Drive ", "1", C + ".3.2.2.1.1.2.12", "volume"},
  {C + ".3.2.3.1.1.3.0.1", "7", en, false, "Logical Drive Fault Tolerance: ", "RAID ADG", C + ".3.2.3.1.1.2.0.1", "default"},
  {C + ".3.2.3.1.1.3.0.1", "6", en, false, "Logical Drive Fault Tolerance: ", "6", C + ".3.2.3.1.1.2.0.1", "default"},
  {C + ".3.2.3.1.1.4.0.1", "1", en, false, "Logical Drive Status: ", "", C + ".3.2.3.1.1.2.0.1", "default"},
  {C + ".3.2.3.1.1.4.0.1", "15", en, false, "Logical Drive Status: ", "", C + ".3.2.3.1.1.2.0.1", "default"},
  {C + ".3.2.3.1.1.4.0.1", "3", en, false, "Logical Drive Status: ", "Failed", C + ".3.2.3.1.1.2.0.1", "statusfail", "", "volume-fail"},
  {C + ".3.2.3.1.1.10.0.1", "A", en, false, "Disks ID's: ", "65", C + ".3.2.3.1.1.2.0.1", "default"},
  {C + ".3.2.3.1.1.10.0.1", "", en, false, "Disks ID's: ", "", C + ".3.2.3.1.1.2.0.1", "default"},
  {C + ".3.2.5.1.1.1.0.1", "1", en, false, "Physical drive ", "1", C + ".3.2.2.1.1.2.0", "disk"},
  {C + ".3.2.5.1.1.1.11.12", "12", en, false, "Physical drive ", "12", C + ".3.2.2.1.1.2.11", "disk"},
  {C + ".3.2.5.1.1.6.0.1", "4", en, false, "Physical Drive Status: ", "PredictiveFailure", C + ".3.2.5.1.1.1.0.1", "statuswarning", "", "disk-warning"},
  {C + ".3.2.5.1.1.49.0.1", "1", en, false, "Physical Drive Placement: ", "", C + ".3.2.5.1.1.1.0.1", "default"},
  {C + ".3.2.5.1.1.57.0.1", "1", en, false, "Physical Drive S.M.A.R.T Status: ", "", C + ".3.2.5.1.1.1.0.1", "default"},
  {C + ".3.2.5.1.1.54.0.1", "9", en, false, "Data Transfer Speed: ", "9", C + ".3.2.5.1.1.1.0.1", "default"},
  // Compaq IDE
  {C + ".14.2.1.0", "x", en, false, "", "", "", "default"},
  {C + ".14.2.1.0", "x", en, true, "", "x(" + C + ".14.2.1.0)", "", "default"},
  {C + ".14.2.2.1.1.6.3", "x", en, false, "", "", C + ".14.2.2.1.1.2.3", "default"},
  {C + ".14.2.2.1.1.4.3", "1.0", en, false, "Firmvare: ", "1.0", C + ".14.2.2.1.1.2.3", "default"},
  {C + ".14.2.2.1.1.7.3", "5", en, false, "IDE Drive: ", "Disk", C + ".14.2.2.1.1.2.3", "disk"},
  {C + ".14.2.2.1.1.7.3", "7", en, false, "IDE Drive: ", "CDROM", C + ".14.2.2.1.1.2.3", "cdrom", "", "cdrom"},
  {C + ".14.2.2.1.1.10.3", "3", en, false, "Compaq IDE Drive Satus: ", "Degraded", C + ".14.2.2.1.1.2.3", "statuswarning", "", "disk-warning"},
  {C + ".14.2.2.1.1.5.3", "1", en, false, "Compaq IDE Drive Condition: ", "", C + ".14.2.2.1.1.2.3", "default"},
  {C + ".14.2.3.1.1.3.0", "Integrated", en, false, "", "Integrated", "", "default", C + ".14.2.3.1.1.1.0"},
  {C + ".14.2.3.1.1.2.0", "4", en, false, "IDE Controller Overall Condition: ", "Failed", C + ".14.2.3.1.1.1.0", "statusfail", "", "card-fail"},
  {C + ".14.2.4.1.1.1.0.1", "01", en, false, "ControllerIndex: ", "01", C + ".14.2.3.1.1.1.1", "disk"},
  {C + ".14.2.4.1.1.1.0.1", "abc", en, false, "ControllerIndex: ", "abc", C + ".14.2.3.1.1.1.0", "disk"},
  {C + ".14.2.4.1.1.3.0.1", "DISK", en, false, "", "DISK", "", "default", C + ".14.2.4.1.1.1.0.1"},
  {C + ".14.2.4.1.1.10.0.1", "16", en, false, "ATA Disk Transfer Mode: ", "Unknown", C + ".14.2.4.1.1.1.0.1", "default"},
  {C + ".14.2.4.1.1.10.0.1", "15", en, false, "ATA Disk Transfer Mode: ", "Ultra DMA mode 5", C + ".14.2.4.1.1.1.0.1", "default"},
  {C + ".14.2.4.1.1.11.0.1", "1", en, false, "ATA Disk Channel: ", "Unknown", C + ".14.2.4.1.1.1.0.1", "default"},
  {C + ".14.2.4.1.1.13.0.1", "1", en, false, "Logical Drive Membership? ", "Unknown", C + ".14.2.4.1.1.1.0.1", "volume"},
  {C + ".14.2.6.1.1.2.0.1", "1", en, false, "", "Logical Drive 1", "", "volume", C + ".14.2.6.1.1.1.0.1"},
  {C + ".14.2.6.1.1.3.0.1", "1", en, false, "IDE Logical Drive RAID Level: ", "Unkown", C + ".14.2.6.1.1.1.0.1", "volume"},
  {C + ".14.2.6.1.1.5.0.1", "1", en, false, "Logical Drive Status: ", "1", C + ".14.2.6.1.1.1.0.1", "default"},
  {C + ".14.2.6.1.1.5.0.1", "3", en, false, "Logical Drive Status: ", "Degraded", C + ".14.2.6.1.1.1.0.1", "statuswarning", "", "volume-warning"},
  {C + ".14.2.5.1.1.5.0.1", "5", en, false, "IDE Drive: ", "5", C + ".14.2.5.1.1.1.0.1", "default"},
  {C + ".14.2.5.1.1.5.0.1", "3", en, false, "IDE Drive: ", "TAPE", C + ".14.2.5.1.1.1.0.1", "default"},
  // Compaq SCSI
  {C + ".5.2.2.1.1.3.1", "11", en, false, "", "Compaq 64-Bit Dual Channel Wide Ultra2 SCSI Controller \"", "", "card"},
  {C + ".5.2.2.1.1.3.1", "14", en, false, "", "14", "", "card"},
  {C + ".5.2.5.1.1.4.1.0", "6", en, false, "Unit type: ", "Other", C + ".5.2.5.1.1.5.1.0", "default"},
  {C + ".5.2.5.1.1.4.1.0", "3", en, false, "Unit type: ", "Tape", C + ".5.2.5.1.1.5.1.0", "tape", "", "tape"},
  {C + ".5.2.5.1.1.7.1.0", "  M  ", en, false, "", "M", "", "default", C + ".5.2.5.1.1.5.1.0"},
  {C + ".5.2.5.1.1.18.1.0", "1", en, false, "Data Transfer Speed: ", "", C + ".5.2.5.1.1.5.1.0", "default"},
  {C + ".5.2.4.1.1.9.1.0", "1", en, false, "Physical Drive Status: ", "", C + ".5.2.5.1.1.5.1.0", "default"},
  {C + ".5.2.4.1.1.9.1.0", "8", en, false, "Physical Drive Status: ", "8", C + ".5.2.5.1.1.5.1.0", "default"},
  {C + ".5.2.4.1.1.26.1.0", "4", en, false, "Physical Drive Status: ", "Failed", C + ".5.2.5.1.1.5.1.0", "statusfail", "", "disk-fail"},
  {C + ".5.4.1.1.1.8.1.2", "SN", en, false, "Serial Num.: ", "SN", C + ".5.2.5.1.1.5.1", "default"},
  {C + ".5.4.1.1.1.8.1.12", "SN", en, false, "Serial Num.: ", "SN", C + ".5.2.5.1.1.5.1", "default"},
  {C + ".5.4.1.1.1.8.1", "SN", en, false, "Serial Num.: ", "SN", "", "default"},
  {C + ".5.4.1.1.1.3.1.2", "v", en, false, "", "v", "", "default"},
  // Compaq storage and fibre arrays
  {C + ".8.2.1.1.1.1", "1", en, false, "", "-", "", "default"},
  {C + ".8.2.1.1.4.1", "BOX1", en, false, "", "BOX1", "", "default", C + ".8.2.1.1.1.1"},
  {C + ".8.2.1.1.14.1", "4", en, false, "Drive Box Placement: ", "", C + ".8.2.1.1.1.1", "default"},
  {C + ".8.2.2.1.1.19.1", "6", en, false, "", "Compaq StorageWorks Enterprise Virtual Array", "", "default", C + ".8.2.2.1.1.1.1"},
  {C + ".16.2.3.1.1.2.1.3", "3", en, false, "Logical Drive ", "3", C + ".16.2.2.1.1.3.1.1", "volume"},
  {C + ".16.2.3.1.1.2.12.3", "3", en, false, "Logical Drive ", "3", C + ".16.2.2.1.1.3.12.1", "volume"},
  {C + ".16.2.3.1.1.3.1.3", "6", en, false, "Logical Drive Fault Tolerance: ", "6", C + ".16.2.3.1.1.2.1.3", "volume"},
  {C + ".16.2.5.1.1.3.2.5", "DISK", en, false, "", "DISK", C + ".16.2.2.1.1.3.2.1", "disk"},
  {C + ".16.2.5.1.1.6.2.5", "2", en, false, "Fibre Channel Array Physical Drive Status: ", "", C + ".16.2.5.1.1.3.2.5", "default"},
  {C + ".16.2.7.1.1.20.1", "x", en, false, "Fibre Channel Host Controller Slot: ", "x", "", "card"},
  {C + ".16.2.7.1.1.30.1", "6", en, false, "", "", "", "default"},
  {C + ".16.2.7.1.1.4.1", "7", en, false, "Fibre Channel Host Controller Status: ", "7", C + ".16.2.7.1.1.2.1", "default"},
  {C + ".16.2.7.1.1.4.1", "1", en, false, "Fibre Channel Host Controller Status: ", "", C + ".16.2.7.1.1.2.1", "default"},
  {C + ".16.2.7.1.1.5.1", "1", en, false, "Fibre Channel Host Controller Condition: ", "", C + ".16.2.7.1.1.2.1", "default"},
  // NetWare and HP
  {"1.3.6.1.4.1.23.2.5.1.1.1.5.1", "FS1", en, false, "ServerName: ", "FS1", "", "netware"},
  {H + ".3.9.1.1.2.10.0", "1", en, false, "Toner state : ", "Low Toner or no Toner-Cartridge", "", "statuswarning", "", "statuswarning"},
  {H + ".3.9.1.1.2.3.0", "1", en, false, "intervention state  : ", "peripheral requires human intervention to continue working", "", "statuswarning", "", "statuswarning"},
  {H + ".3.9.1.1.2.8.0", "1", en, false, "Paper state : ", "out-og-paper / manual-feed", "", "statuswarning", "", "statuswarning"},
  {H + ".3.9.1.1.2.6.0", "40", en, false, "This is the error code from the peripheral : ", "40", "", "statuswarning", "", "statuswarning"},
  {H + ".3.9.1.1.2.4.0", "1", en, true, "", "(" + H + ".3.9.1.1.2.4.0)", "", "default"},
  {H + ".3.9.1.1.2.10.0", "0", en, false, "", "", "", "default"},
  {H + ".14.11.5.1.1.2.2.1.1.5.1", "268435456", en, false, "Memory - Total: ", "262.14 MB", "", "ram"},
  {H + ".14.11.5.1.1.2.2.1.1.5.1", "268435456", no, false, "Memory - Total: ", "262,14 MB", "", "ram"},
  {H + ".14.11.5.1.1.2.2.1.1.5.1", "lots", en, false, "Memory - Total: ", "lots", "", "ram"},
  {H + ".14.11.5.1.1.2.2.1.1.6.1", "134217728", no, false, "Memory - Free: ", "131,07 MB", "", "ram"},
  {H + ".36.1.1.2.2.0", "SG1", en, false, "Serienummer?: ", "SG1", "", "hp"},
  {H + ".99.0", "v", en, false, "", "v", "", "default"},
  // Dell systems and printers
  {DS + "129.72.10.1.2.1", "2", en, false, "Dell global system status of all chassis: ", "Not available", "", "computer", "", "computer"},
  {DS + "136.76.50.1.14.1.3", "524288", en, false, "Memory Slot 3: ", "512 MB", "", "ram"},
  {DS + "136.76.50.1.14.1.12", "524288", en, false, "Memory Slot 12: ", "512 MB", "", "ram"},
  {DS + "136.76.30.1.12.1.1", "2400", en, false, "", "2400 MHz", "", "cpu", DS + "136.76.30.1.8.1.1"},
  {DS + "136.76.30.1.13.1.1", "400", en, false, "CPU bus speed: ", "400", DS + "136.76.30.1.8.1.1", "default"},
  {"1.3.6.1.4.1.133.34.213.18.100.2.1.9.0", "x", en, false, "", "", "", "default"},
  {"1.3.6.1.4.1.133.34.213.18.100.2.1.5.1.0", "12", en, false, "Page Count: ", "12", "", "default"},
  {"1.3.6.1.4.1.133.34.99.1", "v", en, false, "", "v", "", "default"},
  // Dell arrays
  {DA + "129.2.1.1.2.1", "AB", en, false, "", "", "", "card"},
  {DA + "129.2.1.1.2.1", "PERC", en, false, "", "PERC", "", "card"},
  {DA + "129.2.1.1.20.1", "PERC", en, false, "", "", "", "default"},
  {DA + "129.2.1.1.30.1", "Dell", en, false, "Vendor: ", "Dell", DA + "129.2.1.1.2.1", "default"},
  {DA + "129.2.1.1.9.1", "131072", en, false, "Cache Size: ", "128 MB", DA + "129.2.1.1.2.1", "default"},
  {DA + "129.2.1.1.9.1", "big", en, false, "Cache Size: ", "big", DA + "129.2.1.1.2.1", "default"},
  {DA + "129.2.4.1.3.12", "ACME", en, false, "Vendor: ", "ACME", DA + "129.2.4.1.2.12", "default"},
  {DA + "129.2.4.1.5.0", "1", en, false, "DiskSeverity: ", "Warning", DA + "129.2.4.1.2.0", "statuswarning", "", "disk-warning"},
  {DA + "129.2.4.1.21.0", "3", en, false, "DiskBusType: ", "Fibre Channel", DA + "129.2.4.1.2.0", "default"},
  {DA + "129.12.1.1.4.1", "24", en, false, "", "rebuilding", DA + "129.12.1.1.2.1", "default"},
  {DA + "129.12.1.1.4.1", "5", en, false, "", "", DA + "129.12.1.1.2.1", "default"},
  {DA + "129.12.1.1.13.1", "7", en, false, "Raid Type: ", "Raid-5", DA + "129.12.1.1.2.1", "default"},
  {DA + "129.12.1.1.15.1", "65536", en, false, "Stripe Size: ", "64 KB", DA + "129.12.1.1.2.1", "default"},
  {DA + "129.12.1.1.20.1", "Other", en, false, "", "", "", "default"},
  // Adaptec
  {A + ".2.12.2.1.1.2.1", "12", en, false, "UnitType: ", "Tape", A + ".2.12.2.1.1.1.1", "tape", "", "tape"},
  {A + ".2.12.2.1.1.5.1", "0", en, false, "BlockSize: ", "", A + ".2.12.2.1.1.1.1", "default"},
  {A + ".2.12.2.1.1.5.1", "0", en, true, "BlockSize: ", "(" + A + ".2.12.2.1.1.5.1)", A + ".2.12.2.1.1.1.1", "default"},
  {A + ".2.12.2.1.1.6.1", "512", en, false, "MediaCapacity: ", "512 KB", A + ".2.12.2.1.1.1.1", "default"},
  {A + ".2.12.2.1.1.9.1", "x", en, false, "", "", "", "default"},
  {A + ".3.5.3.1.10.1", "raw", en, false, "", "raw", "", "card"},
  {A + ".3.5.4.1.2.12", "1", en, false, "", "1", A + ".3.5.3.1.1.1", "volume"},
  {A + ".3.5.4.1.3.12", "C", en, false, "", "Container C", "", "default", A + ".3.5.4.1.2.12"},
  {A + ".3.5.4.1.8.12", "5", en, false, "Container Status: ", "Critical", A + ".3.5.4.1.2.12", "statusfail", "", "volume-fail"},
  {A + ".3.5.4.1.8.12", "9", en, false, "Container Status: ", "", A + ".3.5.4.1.2.12", "default"},
  {A + ".3.5.5.1.6.1", "3", en, false, "Device Type: ", "Backplane", A + ".3.5.5.1.2.1", "processor", "", "processor"},
  {A + ".3.5.5.1.10.1", "0", en, false, "Number of Blocks: ", "", A + ".3.5.5.1.2.1", "default"},
  {A + ".3.5.5.1.10.1", "0", en, true, "Number of Blocks: ", "0(" + A + ".3.5.5.1.10.1)", A + ".3.5.5.1.2.1", "default"},
  {A + ".3.5.5.1.13.1", "7", en, false, "Device Status: ", "", A + ".3.5.5.1.2.1", "default"},
  {A + ".9.1", "v", en, false, "", "v", "", "default"},
  // IBM
  {I + "71.129.72.1.1.29.1.2.1", "PC/AT", en, false, "KeyboardType: ", "PC/AT", "", "keyboard"},
  {I + "71.129.72.1.1.9.1.1.1", "x", en, false, "", "", "", "default"},
  {I + "129.31.1.1.60.2.1.25.1", "srv", en, false, "Server Name: ", "srv", "", "computer"},
  {I + "129.39.2.1.2.2.1.7.1", "7", en, false, "Device Status:", "Empty", I + "129.39.2.1.2.2.1.5.1", "default"},
  {I + "129.39.2.1.2.2.1.7.1", "8", en, false, "Device Status:", "", I + "129.39.2.1.2.2.1.5.1", "default"},
  {I + "129.39.2.1.2.2.1.10.12", "No", en, false, "PreFail:", "No", I + "129.39.2.1.2.2.1.5.12", "default"},
  {I + "129.39.2.1.2.1.1.16.1", "2", en, false, "Status:", "Failed", I + "129.39.2.1.2.1.1.3.1", "statusfail", "", "card-fail"},
  {I + "129.39.2.1.2.3.1.7.1", "2", en, false, "WriteCacheMode:", "WriteThrough", I + "129.39.2.1.2.3.1.2.1", "default"},
  {I + "129.39.2.1.2.3.1.4.1", "5", en, false, "Status:", "Free", I + "129.39.2.1.2.3.1.2.1", "default"},
  {I + "129.39.2.1.9.1", "x", en, false, "", "", "", "default"},
  {I + "99.1", "v", en, false, "", "v", "", "default"},
  // printers
  {"1.3.6.1.4.1.140.66.1.1.1.1.0", "X", en, false, "Product: ", "Canon X", "", "canon"},
  {"1.3.6.1.4.1.140.66.1.1.1.4.0", "Y", en, false, "", "Y", "", "default", "1.3.6.1.4.1.140.66.1.1.1.1.0"},
  {"1.3.6.1.4.1.140.66.1.5.1.0", "3", en, false, "", "", "", "default"},
  {"1.3.6.1.4.1.133.1.2.1.2.1.9.1", "x", en, false, "", "", "", "default"},
  {"1.3.6.1.4.1.133.1.2.1.5.1.0", "77", en, false, "Page Count: ", "77", "", "default"},
  {"1.3.6.1.4.1.130.111.3.2.1.1.1.1.0", "Aficio", en, false, "Product: ", "Richo Aficio", "", "printer"},
  {"1.3.6.1.4.1.130.111.3.2.1.1.1.3.0", "x", en, false, "", "", "", "default"},
  {"1.3.6.1.4.1.148.30.1.1", "v", en, false, "Minolta: ", "v", "", "default"},
  // VMware
  {V + "2.1.1.6.3", "on", en, false, "Virtual machine ON or OFF: ", "on", V + "2.1.1.1.3", "green", "", "green"},
  {V + "2.1.1.6.3", "Off", en, false, "Virtual machine ON or OFF: ", "Off", V + "2.1.1.1.3", "red", "", "red"},
  {V + "2.1.1.6.3", "suspended", en, false, "Virtual machine ON or OFF: ", "suspended", V + "2.1.1.1.3", "suspended", "", "suspended"},
  {V + "2.1.1.6.3", "paused", en, false, "Virtual machine ON or OFF: ", "paused", V + "2.1.1.1.3", "default"},
  {V + "2.1.1.2.12", "web", en, false, "", "web", "", "default", V + "2.1.1.1.12"},
  {V + "2.6.1.1.12.2", "1", en, false, "CDROM: ", "1", V + "2.1.1.1.12", "cdrom"},
  {V + "2.2.1.1.5", "1", en, false, "HBA: ", "1", "", "scsi"},
  {V + "2.2.1.9.1.1", "x", en, false, "", "x", "", "default"},
  {V + "3.1.2.1.2.4", "1000", en, false, "Share of CPU allocated to VM by kernel: ", "1000", V + "3.1.2.1.1.4", "default"},
  {V + "3.2.4.1.4.4", "2048", en, false, "Amount of memory utilized by the VM. (KB; instantaneous): ", "2048", V + "3.2.4.1.1.4", "default"},
  {V + "3.3.1.2.1", "d", en, false, "", "Disk d", "", "default", V + "3.3.1.1.1"},
  {V + "3.3.1.3.1", "7", en, false, "", " by VMID 7", "", "default", V + "3.3.1.1.1"},
  {V + "3.4.1.8.2", "9", en, false, "Number of pkts reveived on this NIC since network module was loaded: ", "9", V + "3.4.1.1.2", "default"},
  {V + "4.2.0", "raw", en, false, "", "raw", "", "default"},
  {V + "4.1.1.1.0", "yes", en, false, "Has the vmkernel been loaded?: ", "yes", "", "vmware"},
};
// clang-format on

class snmp_vendor_rows : public snmptest::DecodeFixture {
 protected:
  // Decodes the answers in order, then composes the host tables.
  static void Walk(std::initializer_list<std::pair<std::string, std::string>> answers) {
    // The order of the answers matters: some of the tests below depend on which of two columns
    // comes first.
    for (const auto& [oid, value] : answers) Decode(oid, value);
    // Run once after the last answer, because the parts of a volume or drive arrive as separate
    // answers and in varying order. In CompaqVolumesAndDrives one volume gets its size before its
    // level and is still listed as level, then size.
    snmpdevice::ComposeRaidLists();
  }
  static std::string M(const dat::Variant& v) { return v.text(); }
  // The messages of ErrorMessage without their dates.
  std::vector<std::string> Messages() {
    // Each entry has the form date|severity|text and ends with a semicolon. Cutting from the first
    // bar to the semicolon drops the date, which changes from run to run: "<date>|Warning|Low
    // toner;" gives "|Warning|Low toner".
    std::vector<std::string> out;
    const std::string m = M(R().ErrorMessage);
    for (std::size_t at = m.find('|'); at != std::string::npos;) {
      const std::size_t next = m.find(';', at);
      // A last entry without a closing semicolon is taken to the end of the text.
      out.push_back(m.substr(at, next == std::string::npos ? std::string::npos : next - at));
      // The search resumes after the semicolon, so the bar found next is the first one of the
      // following entry, past its date.
      at = next == std::string::npos ? next : m.find('|', next);
    }
    return out;
  }
};

// Decodes the rows one by one, each from a fresh state, and compares the six parts of the
// resulting node. Sequences, where one answer changes what a later one gives, are left to the
// tests that follow.
TEST_F(snmp_vendor_rows, AnswersGiveTheirNodes) {
  for (const Case& c : kCases) {
    // Some answers depend on what came before, such as a memory total that gives no node once MEM
    // is filled, so no row may inherit the state of another.
    snmpbrowser::ResetSnmpState();
    // With debugging on, a column that is otherwise cleared can show its raw value with the OID in
    // brackets: "x" becomes "x(" + oid + ")". The cache row .1.2.2.3.1.3.0.1 stays empty even
    // then.
    State().DebugOpt = c.debug;
    UseLocale(c.locale);
    // Adds the OID, the value and the debug flag to a failure, since the checks below run for a
    // long table in a single test.
    SCOPED_TRACE(c.oid + " = " + c.value + (c.debug ? " (debug)" : ""));
    const Out o = Decode(c.oid, c.value);
    EXPECT_EQ(o.caption, c.caption);
    // Covers units and code texts: 524288 becomes 512 MB through a division by 1024, and fault
    // tolerance 7 reads "RAID ADG". What cannot be converted takes one of two ways, depending on
    // the column: "lots" and fault tolerance 6 are shown as they came, while drive status 15 is
    // cleared.
    EXPECT_EQ(o.value, c.shown);
    // The parent's key is made from the row's index, and the rows with 11 and 12 check that the
    // index is taken whole and not just its last digit. In one IDE table the parent's number comes
    // from the value instead: "01" leads to the node ending in 1, "abc" to the one ending in 0.
    EXPECT_EQ(o.parent, c.parent);
    EXPECT_EQ(o.image, c.image);
    // Filled when the answer goes into a node that exists already: the speed "2800" of processor 0
    // is addressed to the node of CPU(0) and does not become a child of it.
    EXPECT_EQ(o.nodeKey, c.nodeKey);
    // A status can change the picture above it as well: a failed logical drive has "statusfail" on
    // its own node and turns its parent's into "volume-fail".
    EXPECT_EQ(o.parentImage, c.parentImage);
  }
}

// An answer for an existing node can replace its text, go in front of it or, with neither flag
// set, do neither of the two. The adjoining columns 7 and 8 of one table differ in this: the first
// replaces, the second sets no flag.
TEST_F(snmp_vendor_rows, MergesReplaceOrPrepend) {
  EXPECT_TRUE(Decode(C + ".14.2.3.1.1.3.0", "Integrated").replace);
  EXPECT_TRUE(Decode(C + ".5.2.5.1.1.7.1.0", "M").prepend);
  EXPECT_TRUE(Decode(C + ".8.2.2.1.1.19.1", "1").prepend);
  EXPECT_TRUE(Decode(A + ".3.5.5.1.7.1", "ESG").replace);
  const Out model = Decode(A + ".3.5.5.1.8.1", "HSBP");
  EXPECT_FALSE(model.replace || model.prepend);
  EXPECT_TRUE(Decode(V + "2.1.1.2.1", "web").replace);
  const Out vmid = Decode(V + "3.3.1.3.1", "7");
  EXPECT_FALSE(vmid.replace || vmid.prepend);
}

TEST_F(snmp_vendor_rows, CompaqProcessorsCountAndCollectOnce) {
  // Two processors, their speeds, then their caches. The cache rows end in processor and level;
  // the level 1 row with 16 gives nothing, the level 2 rows with 512 do.
  Walk({{C + ".1.2.2.1.1.3.0", "A"},
        {C + ".1.2.2.1.1.3.1", "B"},
        {C + ".1.2.2.1.1.4.0", "2800"},
        {C + ".1.2.2.1.1.4.1", "2800"},
        {C + ".1.2.2.3.1.3.0.1", "16"},
        {C + ".1.2.2.3.1.3.0.2", "512"},
        {C + ".1.2.2.3.1.3.1.2", "512"}});
  // The count is the highest index plus one, and the name is that of the last answer, so 0 = A and
  // 1 = B give "2 x B". Speed and cache appear once although both processors report them.
  EXPECT_EQ(M(R().CPU), "2 x B 2800 MHz (512 Kb L2Cache)");
  EXPECT_EQ(M(R().CPUSpeed), "2800");
  // Processor 11 is the twelfth.
  Decode(C + ".1.2.2.1.1.3.11", "X");
  // A further name starts the text over: index 11 gives 11 + 1 = 12, and the speed and cache
  // collected before are gone.
  EXPECT_EQ(M(R().CPU), "12 x X");
}

TEST_F(snmp_vendor_rows, CompaqStatusMessageOnlyIntoAnEmptyList) {
  // The same failing drive is sent twice to fill the message list before the system status
  // arrives.
  Decode(C + ".3.2.5.1.1.6.0.1", "4");
  Decode(C + ".3.2.5.1.1.6.0.1", "4");
  ASSERT_EQ(Messages().size(), 2u);  // the drive row appends each time
  // The system status adds no message to a list that has entries, yet SystemStatus reads 3
  // afterwards. The picture and text come from the second octet, here 4.
  Decode(C + ".11.2.10.1.0", "\x01\x04\x01\x01");
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(R().SystemStatus, 3);
  snmpbrowser::ResetSnmpState();
  Decode(C + ".11.2.10.1.0", "\x01\x03\x01\x01");
  // With an empty list the same column does write its message, here the one for octet 3, and
  // SystemStatus becomes 2.
  EXPECT_EQ(Messages(), std::vector<std::string>{"|Warning|The system management agents reports "
                                                 "system degraded. Check the status of the "
                                                 "computer"});
  EXPECT_EQ(R().SystemStatus, 2);
  // A later answer without a worse state leaves the recorded 2 as it is.
  Decode(C + ".11.2.10.1.0", "\x01\x02\x01");
  EXPECT_EQ(R().SystemStatus, 2);
}

TEST_F(snmp_vendor_rows, CompaqOsModulesMonitorAndControllers) {
  // One sequence through several tables at once. Unknown codes and texts that are no numbers are
  // mixed in, to show that they reach the lists as well.
  Walk({{C + ".11.2.2.1.0", "Windows"},
        {C + ".11.2.2.2.0", "5.2"},
        {C + ".11.2.2.3.0", "SP1"},
        {C + ".2.2.4.5.1.3.0.12", "524288"},
        {C + ".2.2.4.5.1.3.0.3", "lots"},
        {C + ".2.2.7.2.0", "V570"},
        {C + ".3.2.2.1.1.2.0", "19"},
        {C + ".3.2.2.1.1.2.1", "22"},
        {C + ".3.2.2.1.1.2.2", "1"},
        {C + ".14.2.3.1.1.3.0", "Integrated"},
        {C + ".5.2.2.1.1.3.1", "14"},
        {C + ".16.2.7.1.1.3.1", "6"},
        {C + ".16.2.7.1.1.3.2", "99"},
        {C + ".16.2.7.1.1.30.3", "6"}});
  // The three system answers are joined with spaces in the order they came: name, version, service
  // pack.
  EXPECT_EQ(M(R().OS), "Windows 5.2 SP1");
  // Entries start with a semicolon, carry their caption and keep the order of the answers, so slot
  // 12 stands before slot 3. 524288 / 1024 gives 512 MB, and "lots" is kept as it came.
  EXPECT_EQ(M(R().MEM), ";Memory Slot 12: 512 MB;Memory Slot 3: lots");
  EXPECT_EQ(M(R().Monitor), ";V570");
  // Both the IDE and the SCSI table add to HDC. The SCSI model 14 has no name and is listed as the
  // bare number.
  EXPECT_EQ(M(R().HDC), ";Integrated;14");
  // Codes 19 and 22 have names of their own and 1 falls back to the general one. In the fibre
  // table 6 is named and 99 falls back, while the last answer adds nothing: it holds the same 6,
  // but in column 30 instead of 3.
  EXPECT_EQ(M(R().DiskRaidController),
            ";Compaq Smart Array 5i Controller;HP Smart Array 641 Controller;HP/Compaq Array "
            "Controller;FCA-2101;Fiber Controller");
}

TEST_F(snmp_vendor_rows, CompaqVolumesAndDrives) {
  // The volumes are told apart by controller and drive: 0.1 and 1.1 are both captioned "Logical
  // Drive 1" but collect their level and size separately. The second one gets its size before its
  // level.
  Walk({{C + ".3.2.3.1.1.2.0.1", "1"},
        {C + ".3.2.3.1.1.2.1.1", "1"},
        {C + ".3.2.3.1.1.3.0.1", "5"},
        {C + ".3.2.3.1.1.9.0.1", "69000"},
        {C + ".3.2.3.1.1.9.1.1", "34000"},
        {C + ".3.2.3.1.1.3.1.1", "3"},
        {C + ".3.2.5.1.1.3.0.1", " DISK "},
        {C + ".3.2.5.1.1.45.0.1", "34732"},
        // IDE: a member of a logical drive is listed, a non-member is not
        {C + ".14.2.4.1.1.3.0.0", "A"},
        {C + ".14.2.4.1.1.8.0.0", "400"},
        {C + ".14.2.4.1.1.3.0.1", "B"},
        {C + ".14.2.4.1.1.8.0.1", "200"},
        {C + ".14.2.4.1.1.3.0.2", "C"},
        {C + ".14.2.4.1.1.13.0.0", "2"},
        {C + ".14.2.4.1.1.13.0.1", "3"},
        {C + ".14.2.6.1.1.2.0.1", "1"},
        {C + ".14.2.6.1.1.3.0.1", "3"},
        {C + ".14.2.6.1.1.4.0.1", "400"}});
  // Listed in the order the volumes first appeared. Level codes belong to their table: 3 reads
  // "Mirroring" for the array volumes and "RAID level 1" for the IDE one.
  EXPECT_EQ(M(R().DiskRaidVolume),
            ";Logical Drive 1 RAID 5 - 69000 MB;Logical Drive 1 Mirroring - 34000 MB;Logical Drive "
            "1 RAID level 1 - 400 MB");
  // Of the three IDE drives just A is listed, as its column 13 says 2. B says 3, and C has no
  // answer in that column. The array drive needs no such answer, and its name loses the blanks
  // around it.
  EXPECT_EQ(M(R().DiskRaidDisk), ";DISK - 34732 MB;A - 400 MB");
}

TEST_F(snmp_vendor_rows, HpStatusBitsAndDeviceIdentification) {
  // Steps through three status columns on one state. The first sets SNMPClient to 3 and leaves
  // SystemStatus at 0, the second raises SystemStatus to 1, and the toner column raises it to 2
  // and writes the one message.
  Decode(H + ".3.9.1.1.2.4.0", "1");
  EXPECT_EQ(R().SNMPClient, 3);
  EXPECT_EQ(R().SystemStatus, 0);
  Decode(H + ".3.9.1.1.2.1.0", "0");
  EXPECT_EQ(R().SystemStatus, 1);
  Decode(H + ".3.9.1.1.2.10.0", "1");
  EXPECT_EQ(R().SystemStatus, 2);
  EXPECT_EQ(Messages(), std::vector<std::string>{"|Warning|Low Toner or no Toner-Cartridge"});

  // An identification text, the model stored before it and the model expected after it. A field
  // counts when a semicolon closes it. DES wins over MDL, and MODEL over MDL; in "MDL:A;DES:B" the
  // DES is not closed, so A is taken. Without a closed model field the old text stays, as with
  // "MDL:LaserJet 4000" at the very end.
  struct IdCase {
    const char* before;
    const char* id;
    const char* model;
  } ids[] = {
      {"", "MFG:HP;MDL:LaserJet 4000;DES:HP LaserJet 4000 Series;", "HP LaserJet 4000 Series"},
      {"", "MFG:HP;MDL:LaserJet 4000;", "LaserJet 4000"},
      {"", "MFG:HP;MODEL:LJ 5;MDL:LaserJet 5;", "LJ 5"},
      {"old", "MFG:HP;MDL:LaserJet 4000", "old"},
      {"old", "MDL:A;DES:B", "A"},
      {"old", "MFG:HP;", "old"},
  };
  for (const IdCase& c : ids) {
    // Set by hand for each row, so that "old" shows whether the answer changed the model or left
    // it.
    R().MaskinType = dat::Variant(c.before);
    const Out o = Decode(H + ".3.9.1.1.7.0", c.id);
    // The node shows the whole identification text, whatever part of it goes into the model.
    EXPECT_EQ(o.value, c.id);
    EXPECT_EQ(M(R().MaskinType), c.model) << c.id;
  }
}

TEST_F(snmp_vendor_rows, HpTypeAndMakerInTheirRequestedOrders) {
  // Type first, maker second. The type is added behind a space to a model that is still empty,
  // hence the leading blank, and the maker that follows is not taken into it.
  Walk({{H + ".14.9.1.2.1.1.2.1", "J9021A"}, {H + ".14.9.1.2.1.1.4.1", "Hewlett-Packard"}});
  EXPECT_EQ(M(R().MaskinType), " J9021A");
  snmpbrowser::ResetSnmpState();
  // In this table the maker comes first and the type is added behind it, which gives the two words
  // with one space between them.
  Walk({{H + ".36.1.1.2.4.0", "HP"}, {H + ".36.1.1.2.5.0", "Switch"}});
  EXPECT_EQ(M(R().MaskinType), "HP Switch");
}

TEST_F(snmp_vendor_rows, HpMemoryKeepsItsDivisor) {
  // The value is divided by 1024 and then by 1000: 268435456 / 1024 = 262144, and / 1000 =
  // 262.144, shown as 262.14.
  Walk({{H + ".14.11.5.1.1.2.2.1.1.5.1", "268435456"}});
  // MemoryTotal holds the whole megabytes, while MEM keeps two decimals and the unit.
  EXPECT_EQ(M(R().MemoryTotal), "262");
  EXPECT_EQ(M(R().MEM), ";262.14 MB");
  snmpbrowser::ResetSnmpState();
  UseLocale(no);
  // The second answer is not a number: it is added to MEM as it came and leaves MemoryTotal at
  // 262. Just the decimal mark follows the locale.
  Walk({{H + ".14.11.5.1.1.2.2.1.1.5.1", "268435456"}, {H + ".14.11.5.1.1.2.2.1.1.5.1", "x"}});
  EXPECT_EQ(M(R().MemoryTotal), "262");
  EXPECT_EQ(M(R().MEM), ";262,14 MB;x");
}

TEST_F(snmp_vendor_rows, DellGlobalStatesMessageOnlyIntoAnEmptyList) {
  // The same column answers 5, 5 and 4, then the array root adds a state of its own. Only the
  // first finds the message list empty, so its text is the one that remains.
  Decode(DS + "129.72.10.1.2.1", "5");
  Decode(DS + "129.72.10.1.2.1", "5");
  Decode(DS + "129.72.10.1.2.1", "4");
  Decode(DA + "110.1.0", "2");
  EXPECT_EQ(Messages(), std::vector<std::string>{"|Error|The system management agents reports "
                                                 "system critical status. Check the status of "
                                                 "the computer"});
  EXPECT_EQ(R().SystemStatus, 3);
  // A good state changes its own node's picture but does not lower SystemStatus, which keeps the
  // worst state seen here.
  const Out ok = Decode(DS + "129.72.10.1.2.1", "3");
  EXPECT_EQ(ok.image, "statusok");
  EXPECT_EQ(R().SystemStatus, 3);
}

TEST_F(snmp_vendor_rows, DellSystemMemoryAndProcessor) {
  // 2097152 / 1024 = 2048 MB. The second total differs on purpose, to show that it does not
  // replace the first.
  Walk({{DS + "131.16.20.1.5.1", "2097152"},
        {DS + "131.16.20.1.5.1", "1048576"},
        {DS + "136.76.30.1.8.1.1", "GenuineIntel"},
        {DS + "136.76.30.1.12.1.1", "2400"},
        {DS + "136.76.30.1.16.1.1", "Xeon"},
        {DS + "136.76.40.1.12.1.2", "512"},
        {DS + "130.44.50.1.7.1.1", "Dell"},
        {DS + "130.44.50.1.8.1.1", "A21"}});
  // The second total finds MEM filled: no node, nothing stored.
  EXPECT_EQ(M(R().MemoryTotal), "2048");
  EXPECT_EQ(M(R().MEM), ";Total Memory: 2048 MB");
  // Still the same state: with MEM filled, a further total gives an empty node.
  EXPECT_EQ(Decode(DS + "131.16.20.1.5.1", "1").value, "");
  // Put together from four columns in the order of the answers: maker, speed with its unit, model
  // and the cache in brackets.
  EXPECT_EQ(M(R().CPU), "GenuineIntel 2400 MHz Xeon (512 Kb L2Cache)");
  EXPECT_EQ(M(R().CPUSpeed), "2400");
  EXPECT_EQ(M(R().BiosVer), "Dell A21");
  snmpbrowser::ResetSnmpState();
  // On a fresh state a total that is no number is shown and listed as it came, but MemoryTotal
  // stays empty.
  const Out bad = Decode(DS + "131.16.20.1.5.1", "lots");
  EXPECT_EQ(bad.caption, "Total Memory: ");
  EXPECT_EQ(bad.value, "lots");
  EXPECT_EQ(M(R().MemoryTotal), "");
  EXPECT_EQ(M(R().MEM), ";Total Memory: lots");
}

TEST_F(snmp_vendor_rows, DellArrayTablesMatchWholeColumnsWhereTheyStore) {
  // Columns 20 and 25 of the controller table begin with the digit of column 2, and columns 20 and
  // 60 of the volume table with those of 2 and 6. They are sent after the real ones, so a match on
  // the first digit would add or overwrite entries.
  Walk({{DA + "129.2.1.1.2.1", "PERC 3/Di"},
        {DA + "129.2.1.1.2.2", "AB"},
        {DA + "129.2.1.1.20.1", "PERC 20"},
        {DA + "129.2.1.1.25.1", "PERC 25"},
        {DA + "129.2.4.1.3.0", " ACME "},
        {DA + "129.2.4.1.6.0", "X1"},
        {DA + "129.2.4.1.11.0", "500"},
        {DA + "129.2.4.1.3.12", "Z"},
        {DA + "129.12.1.1.2.1", "Data1"},
        {DA + "129.12.1.1.6.1", "500"},
        {DA + "129.12.1.1.13.1", "7"},
        {DA + "129.12.1.1.20.1", "Renamed"},
        {DA + "129.12.1.1.60.1", "900"}});
  // "AB" in column 2 adds no entry; its row in kCases shows an empty value too.
  EXPECT_EQ(M(R().DiskRaidController), ";PERC 3/Di");
  // Name from column 2, layout from 13 and size from 6. The later "Renamed" and 900 have left no
  // trace.
  EXPECT_EQ(M(R().DiskRaidVolume), ";Data1 Raid-5 - 500 MB");
  // The second drive has just a maker: the model between the two spaces is empty, and without a
  // size no MB is written after the dash.
  EXPECT_EQ(M(R().DiskRaidDisk), ";ACME X1 - 500 MB;Z  -");
  // The key is the whole index 12. Cut to its last digit it would be 2 and could meet another
  // drive's.
  EXPECT_EQ(State().DriveTable[1].Key, "12");
}

TEST_F(snmp_vendor_rows, AdaptecKeysAndExclusions) {
  // Drive 1 sends type 3 before its name, drive 2 type 0, and drive 123 no type at all. The
  // containers and drives use indexes of two and three digits to check that keys are kept whole.
  Walk({{A + ".2.12.3.1.1.2.1", "AIC-7899"},
        {A + ".3.5.3.1.3.1", "2120S"},
        {A + ".3.5.4.1.3.12", "C12"},
        {A + ".3.5.4.1.4.12", "500"},
        {A + ".3.5.4.1.6.12", "RAID-5"},
        {A + ".3.5.5.1.6.1", "3"},
        {A + ".3.5.5.1.7.1", "ESG"},
        {A + ".3.5.5.1.6.2", "0"},
        {A + ".3.5.5.1.7.2", "SEAGATE"},
        {A + ".3.5.5.1.8.2", "ST336"},
        {A + ".3.5.5.1.10.2", "2"},
        {A + ".3.5.5.1.11.2", "1073741824"},
        {A + ".3.5.5.1.7.123", "WD"}});
  EXPECT_EQ(M(R().HDC), ";AIC-7899");
  EXPECT_EQ(M(R().DiskRaidController), ";2120S");
  EXPECT_EQ(M(R().DiskRaidVolume), ";Container C12 RAID-5 - 500 MB");
  EXPECT_EQ(State().VolumeTable[0].Key, "12");
  // Drive 1 is missing because its type 3 is a backplane, and drive 123 is listed although its
  // type is unknown. The size is the product of columns 10 and 11: 2 * 1073741824 = 2147483648
  // octets, which is 2.00 GB at 1024 to the power of three.
  EXPECT_EQ(M(R().DiskRaidDisk), ";SEAGATE ST336 - 2.00 GB;WD  -");
  // Position 2, not 1: the backplane still has a row in DriveTable and is left out just when the
  // list is composed.
  EXPECT_EQ(State().DriveTable[2].Key, "123");
  const Out ok = Decode(A + ".3.5.5.1.13.2", "3");
  EXPECT_EQ(ok.image, "statusok");
}

TEST_F(snmp_vendor_rows, IbmRecordAndTables) {
  // The version arrives before the name and is added behind a space to an empty OS.
  Walk({{I + "71.129.72.1.1.3.1.3.1", "5.2"}});
  EXPECT_EQ(M(R().OS), " 5.2");
  Walk({{I + "71.129.72.1.1.3.1.2.1", "Windows"},
        {I + "71.129.72.1.1.29.1.1.1", "Norwegian"},
        {I + "71.129.72.1.1.29.1.2.1", "PC/AT"},
        {I + "129.39.2.1.2.1.1.3.1", "ServeRAID"},
        {I + "129.39.2.1.2.2.1.5.1", " ST336 "},
        {I + "129.39.2.1.2.2.1.6.1", "34000"},
        {I + "129.39.2.1.2.3.1.2.1", "1"},
        {I + "129.39.2.1.2.3.1.6.1", "5"},
        {I + "129.39.2.1.2.3.1.5.1", "500"},
        {I + "129.39.2.1.2.3.1.4.1", "2"},
        {I + "129.39.2.1.2.3.1.4.1", "2"}});
  // The name replaces what was there, so the version that came first is lost. Column 3 adds to the
  // text, column 2 starts it.
  EXPECT_EQ(M(R().OS), "Windows");
  // The keyboard type, which follows the layout, goes to its own node and does not overwrite
  // Tastatur.
  EXPECT_EQ(M(R().Tastatur), "Norwegian");
  EXPECT_EQ(M(R().DiskRaidController), ";ServeRAID");
  EXPECT_EQ(M(R().DiskRaidVolume), ";Logical Drive 1 RAID 5 - 500 MB");
  EXPECT_EQ(M(R().DiskRaidDisk), ";ST336 - 34000 MB");
  // The same volume state sent twice gives two messages: this row adds its message each time,
  // unlike the system states that write just into an empty list.
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0],
            "|Error|Disk Array Volume Critical warning. Check the status of the computer");
  EXPECT_EQ(R().SystemStatus, 3);
}

TEST_F(snmp_vendor_rows, PrinterProductsAndModels) {
  // The type alone, without a product before it, is added behind a space to an empty MaskinType.
  Walk({{"1.3.6.1.4.1.140.66.1.1.1.4.0", "Y"}});
  EXPECT_EQ(M(R().MaskinType), " Y");
  // No reset in between: the product replaces the " Y" left by the first walk, and the type is
  // then added behind it.
  Walk({{"1.3.6.1.4.1.140.66.1.1.1.1.0", "X"}, {"1.3.6.1.4.1.140.66.1.1.1.4.0", "Y"}});
  EXPECT_EQ(M(R().MaskinType), "Canon X Y");
  // Again on the same state: a product of another maker starts the text over. The second column of
  // this table is a version and goes to BiosVer, not into the model.
  Walk({{"1.3.6.1.4.1.130.111.3.2.1.1.1.1.0", "Aficio"},
        {"1.3.6.1.4.1.130.111.3.2.1.1.1.2.0", "1.12"}});
  EXPECT_EQ(M(R().MaskinType), "Richo Aficio");
  EXPECT_EQ(M(R().BiosVer), "1.12");
}

TEST_F(snmp_vendor_rows, VmwareWritesNoMember) {
  // One answer from several tables of this root, with an unlisted one at the end. They give tree
  // nodes, as kCases shows, but must leave the record as the reset left it.
  Walk({{V + "1.1.0", "ESX"},
        {V + "2.1.1.2.1", "web"},
        {V + "2.1.1.6.1", "on"},
        {V + "3.3.1.2.1", "d"},
        {V + "4.2.0", "raw"}});
  // Goes over the variant members by number, so a member added to the record is checked as well;
  // the member's name is printed when one of them is filled.
  for (int i = 0; i < snmpbrowser::kRecordVariantCount; ++i) {
    EXPECT_EQ(snmpbrowser::RecordVariantMember(R(), i)->text(), "")
        << snmpbrowser::RecordMemberName(i);
  }
  // Checked apart from the loop because it is a plain number and not one of the variants.
  EXPECT_EQ(R().SystemStatus, 0);
}

}  // namespace
