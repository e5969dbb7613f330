// Rows of Cisco devices: chassis and cards, the stack MIB's chassis status, the old system
// MIB, flash and IOS image strings.

#include <cstdio>

#include "base/text/VbStrings.h"
#include "common/text/VbFormat.h"
#include "snmpbrowser/device/AnswerDecoder.h"
#include "snmpbrowser/device/DeviceTables.h"

namespace snmpdevice {
namespace {

using snmpbrowser::Record;

// Replaces the numeric product code with a model name, which the product row then assigns to
// MaskinType. A code that fails the check returns false with a.value still as received.
bool ProductName(Answer& a) {
  long long n = 0;
  // The range test has to come before the cast below. Without it a code such as 40000 would wrap
  // to -25536 as a 16-bit number and be looked up as a different product.
  if (!RoundWhole(text::Val(a.value), &n) || n < -32768 || n > 32767) return false;
  a.value = CiscoModelName(static_cast<std::int16_t>(n));
  return true;
}

// Shows the register in hexadecimal, as it is usually written: 8450 becomes "0x2102". If the
// number cannot be rounded, a.value is left alone and false is returned.
bool ConfigRegister(Answer& a) {
  long long n = 0;
  if (!RoundWhole(text::Val(a.value), &n)) return false;
  char hex[24];
  // The mask keeps the low 32 bits, so -1 prints as FFFFFFFF and not as sixteen digits. At most
  // eight digits and the terminator are written, well within the buffer.
  std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(n) & 0xFFFFFFFFull);
  a.value = std::string("0x") + hex;
  return true;
}

// ---- status rows

struct Status {
  // Serves twice in PartStatus: as the displayed value and as the wording inside the status
  // message.
  const char* text;
  const char* image;
  const char* parentImage;
  // Passed on to RaiseSystemStatus, and also selects the message prefix in PartStatus: 2 gives
  // "|Warning|", anything else "|Error|".
  std::int16_t level;
};

// The level and the two images belong together: 2 goes with the warning images and 3 with the fail
// images. Alarm and TestResult use the same pairing with their own literals, so a change here does
// not reach them.
constexpr Status kMinor{"Minor fault", "statuswarning", "switch-warning", 2};
constexpr Status kMajor{"Major fault", "statusfail", "switch-fail", 3};

// Records one fault: it sets the images of the node and its parent, adds the message and raises
// the host's status. Unlike ReportOk it has no guard, so a fault replaces whatever images the
// answer had. The message must already carry its "|Warning|" or "|Error|" prefix, because nothing
// is added here.
void Report(Answer& a, const char* image, const char* parentImage, std::int16_t level,
            const std::string& message) {
  a.imageKey = image;
  a.parentImage = parentImage;
  AppendStatusEntry(a, message);
  RaiseSystemStatus(level);
}

// OK counts only while nothing worse was recorded.
void ReportOk(Answer& a) {
  // With a status of 2 or more already recorded, neither image is set and the level is not
  // touched. For example, after a minor fault on power supply 1, a fan answer of "2" still reads
  // "OK" but does not give the parent the "switch-ok" image.
  if (a.record().SystemStatus >= 2) return;
  a.imageKey = "statusok";
  a.parentImage = "switch-ok";
  RaiseSystemStatus(1);
}

// Status kind A: "1" unknown, "2" OK, "3" minor fault, "4" major fault of the named part.
template <Lit Part>
bool PartStatus(Answer& a) {
  // The part name is a template argument, so each table row gets its own function with the name
  // built in. For "the chassis fan" and an answer of "3", the value becomes "Minor fault" and the
  // message reads "|Warning|Status of the chassis fan: Minor fault. Check the status of the unit".
  const std::string part(Part.view());
  if (a.value == "1") {
    a.value = "Unknown";
  } else if (a.value == "2") {
    a.value = "OK";
    ReportOk(a);
  } else if (a.value == "3" || a.value == "4") {
    // The entry is chosen from the received code, so this must run before the next line overwrites
    // a.value with the text.
    const Status& s = a.value == "3" ? kMinor : kMajor;
    a.value = s.text;
    Report(a, s.image, s.parentImage, s.level,
           std::string(s.level == 2 ? "|Warning|" : "|Error|") + "Status of " + part + ": " +
               s.text + ". Check the status of the unit");
  }
  // Codes other than "1" to "4" also end here, with the value still as received and no status
  // reported.
  return true;
}

// Test kind: 0 passed, any other number failed; a text that is no number stays as received.
template <Lit Message>
bool TestResult(Answer& a) {
  double v = 0;
  // The conversion is given the answer's locale, and the result is compared as a number and not as
  // text, so "0" and "00" both count as passed.
  if (!ToNumber(a.value, a.locale, &v)) return false;
  if (v == 0) {
    a.value = "OK";
    ReportOk(a);
  } else {
    a.value = "failed";
    // Every failure is level 2, whatever the number was. The message is used whole, so the table
    // row has to spell out the prefix as well as the sentence.
    Report(a, "statuswarning", "switch-warning", 2, std::string(Message.view()));
  }
  return true;
}

// Shared by the three alarm rows. It sets the displayed text and then reports by level; a level
// other than 2 or 3 would change the text and report nothing.
void Alarm(Answer& a, const char* text, std::int16_t level, std::string_view message) {
  a.value = text;
  if (level == 2) Report(a, "statuswarning", "switch-warning", 2, std::string(message));
  if (level == 3) Report(a, "statusfail", "switch-fail", 3, std::string(message));
}

// "Off" only changes the text: it does not go through ReportOk, so a silent alarm sets no OK image
// and no level. A code other than "1" or "2" is shown as received.
bool MinorAlarm(Answer& a) {
  if (a.value == "1")
    a.value = "Off";
  else if (a.value == "2")
    Alarm(a, "On", 2, "|Warning|The chassis minor alarm status: On. Check the status of the unit");
  return true;
}

// Reads the same codes as MinorAlarm, but "2" counts as level 3 here, giving the fail images and
// an "|Error|" message.
bool MajorAlarm(Answer& a) {
  if (a.value == "1")
    a.value = "Off";
  else if (a.value == "2")
    Alarm(a, "On", 3, "|Error|The chassis major alarm status: On. Check the status of the unit");
  return true;
}

// Has one state more than the other two alarms: "2" is a warning at level 2, while "3" is shown as
// "Critical" and raises level 3.
bool TemperatureAlarm(Answer& a) {
  if (a.value == "1") {
    a.value = "Off";
  } else if (a.value == "2") {
    Alarm(a, "On", 2,
          "|Warning|The chassis temperature alarm status: On. Check the status of the unit");
  } else if (a.value == "3") {
    Alarm(a, "Critical", 3,
          "|Error|The chassis temperature alarm status: Critical. Check the status of the unit");
  }
  return true;
}

// A model name from the chassis replaces only a missing or unnamed product.
bool ChassisModel(Answer& a) {
  // The 13 is the length of "Cisco Product" and must change with that text. A record holding
  // "Cisco Product 500" is replaced, one holding another model name is kept. The test for an empty
  // answer prevents the record from becoming a bare "Cisco ". Only the record gets the "Cisco "
  // prefix; a.value is not changed.
  const std::string current = MemberText(a.record().MaskinType);
  if ((current.empty() || text::Left(current, 13) == "Cisco Product") && !a.value.empty()) {
    a.record().MaskinType = dat::Variant("Cisco " + a.value);
  }
  return true;
}

// Keeps a serial number that is already in the record, such as one assigned earlier by the board
// ID row of the chassis table. The answer's own text is displayed either way.
bool SerialIfEmpty(Answer& a) {
  if (MemberText(a.record().Serienummer).empty()) a.record().Serienummer = dat::Variant(a.value);
  return true;
}

// The row's pattern covers a whole group of image strings, and only the one with the version
// marker concerns the record. The others return true at once and leave OS alone.
bool ImageString(Answer& a) {
  if (!Contains(a.value, "CW_VERSION$")) return true;
  // The version is the piece between the first and second "$": "CW_VERSION$12.0(5)$" gives
  // "12.0(5)", and OS becomes "Cisco IOS ver. 12.0(5)".
  const std::vector<std::string> parts = text::Split(text::Trim(a.value), "$");
  // The size is tested first so that parts[1] is read only when it exists. A missing or empty
  // version falls back to plain "Cisco IOS".
  const bool named = parts.size() > 1 && !parts[1].empty();
  a.record().OS = dat::Variant(named ? "Cisco IOS ver. " + parts[1] : std::string("Cisco IOS"));
  return true;
}

// Node prefix of a card's description, from which the other card rows form their parent key. It
// must stay equal to the pattern of the first row in kCardRows, or those rows would point to a
// node that is not there.
constexpr Lit kCard = "1.3.6.1.4.1.9.3.6.11.1.3.";
// Plays the same role for flash devices. It names the column of the first row in kFlashRows, with
// the closing dot added so that an index can follow.
constexpr Lit kFlash = "1.3.6.1.4.1.9.9.10.1.1.2.1.7.";

// Chassis MIB (sub-root "1.3.6.1.4.1.9.3."), the first matching row wins.
// clang-format off
constexpr Row kChassisRows[] = {
  // contains                  caption                                    value                              image        parent   record
  {"1.3.6.1.4.1.9.3.6.1.0", "Product: ",                                 ProductName,                       nullptr,     nullptr, Assign<&Record::MaskinType>},
  {"1.3.6.1.4.1.9.3.6.2.0", "Chassis hardware revision level: ",         nullptr,                           nullptr,     nullptr, nullptr},
  {"1.3.6.1.4.1.9.3.6.3.0", "Prosessor board ID: ",                      nullptr,                           nullptr,     nullptr, Assign<&Record::Serienummer>},
  {"1.3.6.1.4.1.9.3.6.4.0", "Bootstrap-ROM: ",                           nullptr,                           "processor", nullptr, nullptr},
  {"1.3.6.1.4.1.9.3.6.5.0", "ROM system software version: ",             nullptr,                           nullptr,     nullptr, nullptr},
  {"1.3.6.1.4.1.9.3.6.6.0", "Prosessor RAM: ",                           Picture<"##,##.00 MB", 1000000>,   "ram",       nullptr, nullptr},
  {"1.3.6.1.4.1.9.3.6.7.0", "Non-volatile configuration memory: ",       AppendText<" bytes">,              "ram",       nullptr, nullptr},
  {"1.3.6.1.4.1.9.3.6.8.0", "Used non-volatile configuration memory: ",  AppendText<" bytes">,              "ram",       nullptr, nullptr},
  {"1.3.6.1.4.1.9.3.6.9.0", "Current Configuration register: ",          ConfigRegister,                    nullptr,     nullptr, nullptr},
};
// clang-format on

// Card table, tested only when the identifier contains "1.3.6.1.4.1.9.3.6.11."; a card's rows
// hang under its description node.
// clang-format off
constexpr Row kCardRows[] = {
  {"1.3.6.1.4.1.9.3.6.11.1.3.",  "Card: ",                            nullptr, "pcmcia", nullptr,                 nullptr},
  {"1.3.6.1.4.1.9.3.6.11.1.4.",  "Serial number: ",                   nullptr, nullptr,  ParentFirstIndex<kCard>, nullptr},
  {"1.3.6.1.4.1.9.3.6.11.1.5.",  "Harware Version: ",                 nullptr, nullptr,  ParentFirstIndex<kCard>, nullptr},
  {"1.3.6.1.4.1.9.3.6.11.1.6.",  "Version of the firmware: ",         nullptr, nullptr,  ParentFirstIndex<kCard>, nullptr},
  {"1.3.6.1.4.1.9.3.6.11.1.7.",  "Slot number: ",                     nullptr, nullptr,  ParentFirstIndex<kCard>, nullptr},
  {"1.3.6.1.4.1.9.3.6.11.1.10.", "Number of slots on this card: ",    nullptr, nullptr,  ParentFirstIndex<kCard>, nullptr},
  {"1.3.6.1.4.1.9.3.6.11.1.12.", "Number of slots in this chassis: ", nullptr, nullptr,  ParentFirstIndex<kCard>, nullptr},
};
// clang-format on

// Stack MIB chassis group (sub-root "1.3.6.1.4.1.9.5.1.2."), the first matching row wins.
// clang-format off
constexpr Row kStackChassisRows[] = {
  {"1.3.6.1.4.1.9.5.1.2.4.",  "Status of power supply number 1: ",       PartStatus<"power supply number 1">, nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.9.5.1.2.5.",  "Test result for power supply number 1: ", TestResult<"|Warning|Test result for power supply number 1 is NOT OK. Check the status of the unit">, nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.9.5.1.2.7.",  "Status of power supply number 2: ",       PartStatus<"power supply number 2">, nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.9.5.1.2.8.",  "Test result for power supply number 2: ", TestResult<"|Warning|Test result for power supply number 2 is NOT OK. Check the status of the unit">, nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.9.5.1.2.9.",  "Status of the chassis fan: ",             PartStatus<"the chassis fan">,       nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.9.5.1.2.10.", "Test result for the chassis fan: ",       TestResult<"|Warning|Test result for the chassis fan is NOT OK. Check the status of the unit">, nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.9.5.1.2.11.", "The chassis minor alarm status: ",        MinorAlarm,                          nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.9.5.1.2.12.", "The chassis major alarm status: ",        MajorAlarm,                          nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.9.5.1.2.13.", "The chassis temperature alarm status: ",  TemperatureAlarm,                    nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.9.5.1.2.14.", "The number of slots in the chassis available for plug-in modules: ", nullptr, nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.9.5.1.2.15.", "Modules inserted: ",                      nullptr,                             nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.9.5.1.2.16.", "The manufacturer's model number for the chassis: ", nullptr,                   nullptr, nullptr, ChassisModel},
  {"1.3.6.1.4.1.9.5.1.2.17.", "The serial number of the chassis in a numeric format: ", nullptr,              nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.9.5.1.2.19.", "The serial number of the chassis: ",     nullptr,                             nullptr, nullptr, SerialIfEmpty},
};
// clang-format on

// Old system MIB (sub-root "1.3.6.1.4.1.9.2.").
// clang-format off
constexpr Row kOldSystemRows[] = {
  {"1.3.6.1.4.1.9.2.1.2.0", "System returned to ROM by: ", nullptr,                            nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.9.2.1.3.0", "Systemname: ",                nullptr,                            nullptr, nullptr, Assign<&Record::Datamaskinnavn>},
  {"1.3.6.1.4.1.9.2.1.8.0", "Free Prosessor RAM: ",        Picture<"##,##.00 MB", 1000000>,    "ram",   nullptr, nullptr},
};
// clang-format on

// Flash and image MIBs (sub-root "1.3.6.1.4.1.9.9."); flash rows hang under their device.
// clang-format off
constexpr Row kFlashRows[] = {
  {"1.3.6.1.4.1.9.9.10.1.1.2.1.7",     "",                   nullptr,               "ram",    nullptr,                  nullptr},
  {"1.3.6.1.4.1.9.9.10.1.1.2.1.8",     "Type flash: ",       nullptr,               "ram",    ParentFirstIndex<kFlash>, nullptr},
  {"1.3.6.1.4.1.9.9.10.1.1.2.1.2",     "Memory size: ",      Rounded<1024, " MB">,  "ram",    ParentFirstIndex<kFlash>, nullptr},
  {"1.3.6.1.4.1.9.9.10.1.1.4.2.1.1.2", "Used memory size: ", Rounded<1024, " MB">,  "ram",    ParentFirstIndex<kFlash>, nullptr},
  {"1.3.6.1.4.1.9.9.10.1.1.4.2.1.1.5", "Filename: ",         nullptr,               "folder", ParentFirstIndex<kFlash>, nullptr},
  {"1.3.6.1.4.1.9.9.25.",              "",                   nullptr,               nullptr,  nullptr,                  ImageString},
};
// clang-format on

}  // namespace

// Selects one table by sub-root and runs the answer through it. The branches exclude each other,
// so an identifier that enters a branch and matches no row there is not tried against the later
// tables.
void DecodeCisco(Answer& a) {
  // Answers outside the Cisco root leave here untouched. Suppressing them would drop what other
  // decoders made of them.
  if (!Contains(a.oid, "1.3.6.1.4.1.9.")) return;
  bool named = false;
  if (Contains(a.oid, "1.3.6.1.4.1.9.3.")) {
    // The card table is tried only if no chassis row matched. An identifier ending in
    // "9.3.6.11.1.7.3" matches none of the chassis patterns, which end in ".0" right after the
    // column, and so reaches the card row "Slot number: ".
    named = RunChain(kChassisRows, a) ||
            (Contains(a.oid, "1.3.6.1.4.1.9.3.6.11.") && RunChain(kCardRows, a));
  } else if (Contains(a.oid, "1.3.6.1.4.1.9.5.1.2.")) {
    // This sub-root is narrower than the others: answers elsewhere under "1.3.6.1.4.1.9.5." enter
    // no branch and are suppressed below.
    named = RunChain(kStackChassisRows, a);
  } else if (Contains(a.oid, "1.3.6.1.4.1.9.2.")) {
    named = RunChain(kOldSystemRows, a);
  } else if (Contains(a.oid, "1.3.6.1.4.1.9.9.")) {
    named = RunChain(kFlashRows, a);
  }
  // Covers both cases in which named stays false: a sub-root without a table, and a table without
  // a matching row.
  if (!named) Suppress(a);
}

}  // namespace snmpdevice
