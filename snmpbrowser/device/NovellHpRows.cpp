// Rows of NetWare servers and of HP devices: the status bits, front panel and device
// identification of printers behind a print server, and the HP network devices' type, maker,
// memory, versions and IP settings.

#include "common/text/VbFormat.h"
#include "snmpbrowser/device/VendorRows.h"

namespace snmpdevice {
namespace {

using snmpbrowser::Record;

// clang-format off
constexpr Row kNovellRows[] = {
  {"1.3.6.1.4.1.23.2.5.1.1.1.3.1", "Internal IPX: ", nullptr, "netware", nullptr, nullptr},
  {"1.3.6.1.4.1.23.2.5.1.1.1.5.1", "ServerName: ",   nullptr, "netware", nullptr, nullptr},
};
// clang-format on

template <Lit Text>
bool Shown(Answer& a) {
  // The received number is replaced by a fixed text, so "1" in the paper jam object reads
  // "paper-jam". The text is a template argument, which gives each condition its own function with
  // the plain signature that a Row's value column takes. The zero case has to be handled before
  // this runs, as the function does not look at the value.
  a.value = std::string(Text.view());
  return true;
}

// Of the eight condition rows this is the only record function, so low toner is the one condition
// whose row also writes a status entry. The entry is made from a.value as it stands at the time of
// the call.
bool TonerWarning(Answer& a) {
  AppendStatusEntry(a, "|Warning|" + a.value);
  return true;
}

// The printer's status objects; each names the condition it reports.
// clang-format off
constexpr Row kStatusBitRows[] = {
  {"1.3.6.1.4.1.11.2.3.9.1.1.2.1.",  "Line state : ",                                  Shown<"off-line">,                                                   nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.3.9.1.1.2.2.",  "Paper state : ",                                 Shown<"the peripheral has a paper problem">,                         nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.3.9.1.1.2.3.",  "intervention state  : ",                         Shown<"peripheral requires human intervention to continue working">, nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.3.9.1.1.2.6.",  "This is the error code from the peripheral : ",  nullptr,                                                             nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.3.9.1.1.2.8.",  "Paper state : ",                                 Shown<"out-og-paper / manual-feed">,                                 nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.3.9.1.1.2.9.",  "Paper jam state : ",                             Shown<"paper-jam">,                                                  nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.3.9.1.1.2.10.", "Toner state : ",                                 Shown<"Low Toner or no Toner-Cartridge">,                            nullptr, nullptr, TonerWarning},
  {"1.3.6.1.4.1.11.2.3.9.1.1.2.12.", "Memory state : ",                                Shown<"not enough memory">,                                          nullptr, nullptr, nullptr},
};
// clang-format on

// 0 means the condition is absent; a condition no row names shows nothing.
void StatusBits(Answer& a) {
  // Leaving here keeps the rows from running; otherwise a "0" in the paper jam object would be
  // shown as "paper-jam". The comparison is on exact text, so anything else, an empty value
  // included, goes on to the rows. An absent condition still counts as a good answer: it raises
  // status 1 and marks the client.
  if (a.value == "0") {
    RaiseSystemStatus(1);
    a.record().SNMPClient = 3;
    a.value.clear();
    return;
  }
  // Remembers whether a row matched, because the result of ApplyRow is not used. The loop does not
  // stop at a match, but the closing dots keep the patterns apart: "2.1." is not contained in
  // "2.10.1" or "2.12.1".
  bool named = false;
  for (const Row& row : kStatusBitRows) {
    if (!Contains(a.oid, row.pattern)) continue;
    ApplyRow(row, a);
    named = true;
  }
  // Set for named and unnamed conditions alike, as in the zero case above, so SNMPClient is 3
  // after each path through this function.
  a.record().SNMPClient = 3;
  // The images are set after the loop and so replace whatever a row may have left there. Each
  // named condition raises status 2, whichever of the eight it is.
  if (named) {
    a.imageKey = "statuswarning";
    a.parentImage = "statuswarning";
    RaiseSystemStatus(2);
  } else {
    // A nonzero value of an object without a row, such as "2.4.", ends up empty and raises no
    // status.
    a.value.clear();
  }
}

// The model of an IEEE 1284 device identification: the text after the key up to the next ";".
bool TakeKey(const std::string& id, std::string_view key, std::string* out) {
  // In "MFG:X;MDL:P4;" the key "MDL:" is found at 6 and the next ";" at 12, so 12 - 6 - 4 = 2
  // characters are taken: "P4". Only the first occurrence of the key is tried.
  const std::size_t p = id.find(key);
  if (p == std::string::npos) return false;
  // The closing ";" is required: a key whose text runs to the end of the identification counts as
  // not found, and *out stays as it was. An empty text, as in "MDL:;", does count as found.
  const std::size_t q = id.find(';', p + 1);
  // The second test keeps the unsigned length below from wrapping round should a key itself
  // contain a ";".
  if (q == std::string::npos || q < p + key.size()) return false;
  *out = id.substr(p + key.size(), q - p - key.size());
  return true;
}

// MDL, then MODEL, then DES: the last key found names the model.
bool DeviceIdModel(Answer& a) {
  // There is no break, so a later key overwrites an earlier one: "MDL:P4;DES:Laser P4;" leaves
  // "Laser P4" in MaskinType. If no key is found the field keeps its old text. a.value is not
  // touched, so the node shows the whole identification.
  for (std::string_view key : {"MDL:", "MODEL:", "DES:"}) {
    std::string model;
    if (TakeKey(a.value, key, &model)) a.record().MaskinType = dat::Variant(model);
  }
  return true;
}

// Bytes in megabytes of 1024000 bytes.
bool MemoryTotal(Answer& a) {
  // For 16793600 the quotient is 16.4: the record gets "16" and the value "16.40 MB", with the
  // decimal sign of the locale. The divisor is the one the free memory row passes to Scaled, which
  // keeps total and free comparable. Text that is no number returns false before the record or the
  // value is changed.
  double v = 0;
  if (!ToNumber(a.value, a.locale, &v)) return false;
  a.record().MemoryTotal = dat::Variant(text::Format(v / 1024000.0, "0", a.locale));
  a.value = text::Format(v / 1024000.0, "0.00", a.locale) + " MB";
  return true;
}

// clang-format off
constexpr Row kHpRows[] = {
  // contains                                      caption                 value                                         image   parent   record
  {"1.3.6.1.4.1.11.2.3.9.1.1.3.0",              "Front Panel: ",        nullptr,                                      nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.3.9.1.1.7.0",              "Connected printer: ",  nullptr,                                      nullptr, nullptr, DeviceIdModel},
  {"1.3.6.1.4.1.11.2.4.1.1.1.2.1",              "Packets sent: ",       nullptr,                                      nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.4.1.1.1.12.1",             "Packets received: ",   nullptr,                                      nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.4.3.1.2.0",                "Printer status: ",     nullptr,                                      "hp",    nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.4.3.5.2.0",                "IP Address: ",         nullptr,                                      "hp",    nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.4.3.5.3.0",                "BOOTP/DHCP Server: ",  nullptr,                                      "hp",    nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.4.3.5.12.0",               "Subnet Mask: ",        nullptr,                                      "hp",    nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.4.3.5.13.0",               "Def. Gateway: ",       nullptr,                                      "hp",    nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.14.9.1.2.1.1.2.1",         "Type: ",               nullptr,                                      "hp",    nullptr, AppendSpaced<&Record::MaskinType>},
  {"1.3.6.1.4.1.11.2.36.1.1.2.5.0",             "Type: ",               nullptr,                                      "hp",    nullptr, AppendSpaced<&Record::MaskinType>},
  {"1.3.6.1.4.1.11.2.14.9.1.2.1.1.3.1",         "Version: ",            nullptr,                                      "hp",    nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.14.9.1.2.1.1.4.1",         "Manufactor: ",         nullptr,                                      "hp",    nullptr, AssignIfEmpty<&Record::MaskinType>},
  {"1.3.6.1.4.1.11.2.36.1.1.2.4.0",             "Manufactor: ",         nullptr,                                      "hp",    nullptr, AssignIfEmpty<&Record::MaskinType>},
  {"1.3.6.1.4.1.11.2.14.11.1.2.4.1.4.1",        "Management Module: ",  nullptr,                                      "hp",    nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.14.11.1.2.6.1.7.",         "Sensor: ",             nullptr,                                      "hp",    nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.14.11.5.1.1.2.2.1.1.5.1",  "Memory - Total: ",     MemoryTotal,                                  "ram",   nullptr, Append<&Record::MEM>},
  {"1.3.6.1.4.1.11.2.14.11.5.1.1.2.2.1.1.6.1",  "Memory - Free: ",      Scaled<1024000, "0.00", " MB">,               "ram",   nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.14.11.5.1.1.3.0",          "ROM Version: ",        nullptr,                                      "chip",  nullptr, Assign<&Record::BiosVer>},
  {"1.3.6.1.4.1.11.2.36.1.1.2.6.0",             "ROM Version: ",        nullptr,                                      "chip",  nullptr, Assign<&Record::BiosVer>},
  {"1.3.6.1.4.1.11.2.14.11.5.1.1.4.0",          "OS Version: ",         nullptr,                                      "chip",  nullptr, Assign<&Record::OS>},
  {"1.3.6.1.4.1.11.2.36.1.1.2.8.0",             "OS Version: ",         nullptr,                                      "chip",  nullptr, Assign<&Record::OS>},
  {"1.3.6.1.4.1.11.2.14.11.5.1.9.2.4.1.2.1",    "IP Address: ",         nullptr,                                      "hp",    nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.14.11.5.1.9.2.4.1.3.1",    "Subnet Mask: ",        nullptr,                                      "hp",    nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.14.11.5.1.9.2.4.1.4.1",    "Def. Gateway: ",       nullptr,                                      "hp",    nullptr, nullptr},
  {"1.3.6.1.4.1.11.2.36.1.1.2.2.0",             "Serienummer?: ",       nullptr,                                      "hp",    nullptr, Assign<&Record::Serienummer>},
};
// clang-format on

}  // namespace

// Needs no test of the enterprise root, since both patterns spell out the full path down to the
// object.
void DecodeNovell(Answer& a) {
  RunRows(kNovellRows, a);
}

// The root is tested without a closing dot, so "1.3.6.1.4.1.110." passes as well; the longer
// patterns behind it then fail to match.
void DecodeHp(Answer& a) {
  if (!Contains(a.oid, "1.3.6.1.4.1.11")) return;
  // No pattern of kHpRows lies in the status section, so the rows run afterwards do not undo what
  // StatusBits has set or cleared.
  if (Contains(a.oid, "1.3.6.1.4.1.11.2.3.9.1.1.2.")) StatusBits(a);
  RunRows(kHpRows, a);
}

}  // namespace snmpdevice
