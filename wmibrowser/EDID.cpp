/*
 * Turns a monitor's EDID block, handled throughout as hexadecimal text, into a display name or a
 * report, and collects the monitors found in the connected host's registry. ReadMonitorEDID walks
 * the display device keys, gathers each block and description, then passes them through HexText
 * and DecodeEDID to build the entries stored in HostInfo. DecodeEDID reads numeric fields by byte
 * offset through Byte, flags through ByteToBinaryText and Bit, and text from the four descriptors.
 * The registry part works only when the module state already holds a registry provider.
 */
#include "wmibrowser/EDID.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/text/Cp1252.h"
#include "base/text/VbStrings.h"
#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "wmibrowser/m_WMI.h"

namespace wmibrowser {
namespace {

// The predefined handle of HKEY_LOCAL_MACHINE, the root for every registry read below.
constexpr std::uint32_t kLocalMachine = 0x80000002u;
constexpr const char* kDisplayKey = "SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Byte n of the hex text: the pair's leading hex digits, 0 when there are none.
unsigned Byte(const std::string& edid, std::size_t n) {
  unsigned v = 0;
  bool any = false;
  // Mid counts from one and a byte takes two characters, so byte 8 starts at character 17.
  for (char c : text::Mid(edid, 2 * static_cast<long>(n) + 1, 2)) {
    const int d = HexDigit(c);
    if (d < 0) break;
    v = v * 16 + static_cast<unsigned>(d);
    any = true;
  }
  return any ? v : 0;
}

// A character of the report by its code, as the program's code page has it.
std::string Char(unsigned code) {
  return text::Cp1252ToUtf8(std::string(1, static_cast<char>(code & 0xFF)));
}

// The text of an 18-byte descriptor given as its hex characters.
std::string DescriptorText(const std::string& d) {
  // Of the 36 characters the last 28 are kept, which drops the four bytes that hold the
  // descriptor's tag. What remains starts with one more header byte, then the text:
  // "0044454C4C0A..." is cut at "0A" and ends as "DELL".
  std::string digits = text::Right(d, 28);
  if (const auto cut = digits.find("0A"); cut != std::string::npos) digits.resize(cut);
  std::string raw;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const std::string pair = digits.substr(i, 2);
    unsigned v = 0;
    bool hex = true;
    for (char c : pair) {
      const int h = HexDigit(c);
      hex = hex && h >= 0;
      v = v * 16 + static_cast<unsigned>(h < 0 ? 0 : h);
    }
    // A pair with a character that is no hex digit is left out, and the rest of the text still
    // comes through.
    if (hex) raw += static_cast<char>(v);
  }
  // Removes the header byte left in front of the text; only one zero is taken, and only at the
  // start.
  if (!raw.empty() && raw[0] == '\0') raw.erase(0, 1);
  return text::Cp1252ToUtf8(raw);
}

// Bit 7 is the first character of the text. Text that is not eight characters long reads as all
// bits clear.
bool Bit(const std::string& bits, int bit) {
  return bits.size() == 8 && bits[static_cast<std::size_t>(7 - bit)] == '1';
}

// The line break goes in front, so the report ends without one and optional lines can be left out
// freely.
std::string Line(const char* label, const std::string& value) {
  return std::string("\r\n") + label + value;
}

// A monitor name keeps its entry's separators out: "|" and control characters become blanks.
std::string EntryName(std::string name) {
  for (char& c : name)
    if (c == '|' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7F) c = ' ';
  return name;
}

// Stops after 128 bytes, the length of the base block, so extension blocks are not carried along.
// The digits must be uppercase: DescriptorText searches for "0A" and the model table's ids are
// compared by case.
std::string HexText(const std::vector<std::uint8_t>& block) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::size_t i = 0; i < block.size() && i < 128; ++i) {
    hex += kDigits[block[i] >> 4];
    hex += kDigits[block[i] & 15];
  }
  return hex;
}

}  // namespace

std::string ByteToBinaryText(const std::string& number) {
  // The mask comes after the conversion to a signed integer, so "5" gives "00000101" and "-1"
  // gives "11111111".
  const auto v = static_cast<unsigned>(static_cast<long long>(text::Val(number)) & 0xFF);
  std::string out;
  for (int bit = 7; bit >= 0; --bit) out += (v >> bit) & 1 ? '1' : '0';
  return out;
}

// The arguments are taken by reference but only read. The fields are decoded before mode is looked
// at, because the name and the report both need the model text.
std::string DecodeEDID(std::string& strMonitor, std::string& strEDID, std::int32_t& mode) {
  const std::string& e = strEDID;
  const text::Locale locale = strings::CurrentLocale("wmibrowser");
  const auto b = [&](std::size_t n) { return Byte(e, n); };

  // The maker code is stored high byte first as three five-bit letters with A as 1, hence the 64
  // added to each. Bytes 10 AC give 4, 5 and 12, which is "DEL".
  const unsigned word = b(8) * 256 + b(9);
  const std::string letters =
      Char(64 + ((word >> 10) & 31)) + Char(64 + ((word >> 5) & 31)) + Char(64 + (word & 31));
  std::string product;
  if (e.size() > 20) {
    auto pair = [&](std::size_t n) {
      const std::string p = text::Mid(e, 2 * static_cast<long>(n) + 1, 2);
      return p.size() < 2 ? "0" + p : p;
    };
    // The product code is stored low byte first, so the pairs are swapped: bytes 9A 13 give
    // "139A", the form the model table uses.
    product = pair(11) + pair(10);
  }
  const std::string pnpId = letters + product;

  // Four bytes, lowest first. Zero counts as no serial number and leaves the text empty, which
  // also drops it from the model and the report.
  const std::uint32_t serialNumber = b(15) << 24 | b(14) << 16 | b(13) << 8 | b(12);
  std::string serial = serialNumber ? std::to_string(serialNumber) : std::string();

  std::string date = std::to_string(1990 + b(17));
  // Week 0 means that no week is given, so the year stands alone.
  if (b(16) > 0) date += ", ISO week " + std::to_string(b(16));

  const std::string version =
      b(18) < 207 && b(19) < 207 ? Char(48 + b(18)) + "." + Char(48 + b(19)) : "N/A";

  const std::string input = ByteToBinaryText(std::to_string(b(20)));
  std::string signal;
  std::string sync;
  // Bit 7 decides how the rest of the byte is read: the voltage level and the sync flags are taken
  // for an analog input only, so sync stays empty for a digital one.
  if (Bit(input, 7)) {
    signal = "Digital";
  } else {
    signal = "Analog";
    const unsigned level = (b(20) >> 5) & 3;
    if (level == 0) signal += " 0.700V/0.300V (1.00 Vp-p)";
    if (level == 1) signal += " 0.714V/0.286V";
    if (level == 2) signal += " 0.100V/0.400V";
    std::vector<std::string> kinds;
    if (Bit(input, 3)) kinds.push_back("Separate sync");
    if (Bit(input, 2)) kinds.push_back("Composite sync");
    if (Bit(input, 1)) kinds.push_back("Sync on green");
    sync = text::Join(kinds, ", ");
  }

  const double w = b(21), h = b(22);
  // The size bytes are centimetres and the diagonal is in inches: 34 by 27 gives 43.4 cm, shown as
  // 17.1 with the locale's separator.
  const std::string diagonal = text::Format(std::sqrt(w * w + h * h) / 2.54, "0.0", locale);
  const std::string size =
      std::to_string(b(21) * 10) + " x " + std::to_string(b(22) * 10) + " mm (~" + diagonal + "\")";
  // The byte holds the gamma less one, in hundredths: 120 gives 2.20.
  const std::string gamma = text::Format(b(23) / 100.0 + 1, "0.00", locale);

  const std::string features = ByteToBinaryText(std::to_string(b(24)));
  std::vector<std::string> power;
  if (Bit(features, 7)) power.push_back("Standby");
  if (Bit(features, 6)) power.push_back("Suspend");
  if (Bit(features, 5)) power.push_back("Active Off/Sleep");
  const std::string powerText = text::Join(power, ", ");
  const std::string colour = Bit(features, 3) ? "RGB color" : "non-RGB multicolor";

  std::string name;
  std::vector<std::string> info;
  // The four descriptors start at bytes 54, 72, 90 and 108. A later name replaces an earlier one,
  // a serial text replaces the number from bytes 12 to 15, and info texts add up.
  for (std::size_t d = 54; d <= 108; d += 18) {
    const std::string chars = text::Mid(e, 2 * static_cast<long>(d) + 1, 36);
    if (text::InStr(chars, "000000FC") > 0) name = DescriptorText(chars);
    if (text::InStr(chars, "000000FF") > 0) serial = DescriptorText(chars);
    if (text::InStr(chars, "000000FE") > 0) info.push_back(DescriptorText(chars));
  }
  // The blanks stand in for the label, so further info lines start under the first one's text.
  const std::string infoText = text::Join(info, "\r\n" + std::string(29, ' '));

  std::string model = PnpModelName(pnpId);
  // An id outside the table is named from the block. If the monitor's name already contains the
  // maker, in any case, it stands alone, as "DELL 1703FP"; otherwise the maker goes in front, as
  // "Dell 1703FP". Without a name the diagonal takes its place.
  if (model.empty()) {
    const std::string maker = PnpMakerName(letters);
    if (text::InStr(text::UCase(name), text::UCase(maker)) > 0)
      model = name;
    else
      model = maker + " " + (name.empty() ? diagonal + "\"" : name);
  }
  if (!serial.empty()) model += " (snr.: " + serial + ")";

  if (mode == 0) {
    // The registry's description wins unless it holds one of these marks of a generic or
    // unresolved name; then the model from the block is returned.
    for (const char* mark : {"Default Monitor", "Standardskjerm", "Vanlig fjernsyn",
                             "Plug and Play", "Generisk PnP-skjerm", ".inf,%"})
      if (text::InStr(strMonitor, mark) > 0 && !model.empty()) return model;
    return strMonitor;
  }
  if (mode != 1) return {};

  std::string separator = " ";
  for (int i = 0; i < 27; ++i) separator += "\u2014";
  std::string report = " Monitor = " + strMonitor + "\r\n " + model + "\r\n" + separator;
  if (!letters.empty()) report += Line(" Manufacturer .............. ", PnpMakerName(letters));
  if (!product.empty()) report += Line(" Device ID ................. ", pnpId);
  report += Line(" Manufacture Date .......... ", date);
  if (!serial.empty()) report += Line(" Serial Number ............. ", serial);
  if (!name.empty()) report += Line(" Model Name ................ ", name);
  report += Line(" EDID Version .............. ", version);
  if (!infoText.empty()) report += Line(" Info ...................... ", infoText);
  report += "\r\n" + separator;
  report += Line(" Display type and signal ... ", signal);
  if (!sync.empty()) report += Line(" Sync input support ........ ", sync);
  report += Line(" Screen size ............... ", size);
  report += Line(" Display gamma ............. ", gamma);
  if (!powerText.empty()) report += Line(" Power management........... ", powerText);
  report += Line(" Display type .............. ", colour);
  return report;
}

std::string ReadMonitorEDID() {
  WmiModule& m = Module();
  com::WMIInfo& h = m.HostInfo;
  // Saved so that Monitor can be given its own text back when no monitor is found or there is no
  // provider.
  const std::string kept = h.Monitor.ToText();
  std::string monitors;
  if (m.RegProvider) {
    const wmi::StdRegProv& r = *m.RegProvider;
    struct Found {
      std::vector<std::uint8_t> block;
      std::string description;
    };
    std::vector<Found> found;
    std::vector<std::string> models;
    // Every read here is skipped when it fails: a key or value that cannot be read lists nothing.
    (void)r.EnumKey(kLocalMachine, kDisplayKey, &models);
    for (const std::string& model : models) {
      if (model == "Default_Monitor") continue;
      const std::string modelPath = kDisplayKey + model + "\\";
      std::vector<std::string> instances;
      (void)r.EnumKey(kLocalMachine, modelPath, &instances);
      for (const std::string& instance : instances) {
        const std::string path = modelPath + instance + "\\";
        std::vector<std::string> ids;
        (void)r.GetMultiStringValue(kLocalMachine, path, "HardwareID", &ids);
        for (const std::string& id : ids) {
          if (text::UCase(text::Left(id, 8)) != "MONITOR\\") continue;
          std::vector<std::string> subkeys;
          (void)r.EnumKey(kLocalMachine, path, &subkeys);
          for (const std::string& sub : subkeys) {
            // Windows keeps this subkey only under a device that is present, so entries left by
            // monitors connected earlier are passed over.
            if (sub != "Control") continue;
            Found f;
            // A monitor without its block is listed with an empty one.
            if (r.GetBinaryValue(kLocalMachine, path + "Device Parameters\\", "EDID", &f.block) !=
                0)
              f.block.clear();
            if (r.GetStringValue(kLocalMachine, path, "DeviceDesc", &f.description) != 0)
              f.description.clear();
            found.push_back(std::move(f));
          }
        }
      }
    }
    std::string entries;
    for (Found& f : found) {
      std::string hex = HexText(f.block);
      // A variable because DecodeEDID takes its mode by non-const reference; 0 asks for the name.
      std::int32_t mode = 0;
      std::string name = DecodeEDID(f.description, hex, mode);
      // Drops a resource reference such as "@file.inf,%id%;" in front of a description. It also
      // leaves no ";" in the name, which would otherwise split the entry.
      if (const auto semi = name.rfind(';'); semi != std::string::npos) name.erase(0, semi + 1);
      name = EntryName(name);
      entries += ";" + name + "|" + hex;
      monitors += ";" + name;
    }
    // Entries go after the text already there, so a second call on the same HostInfo lists the
    // monitors again, while Monitor is set afresh.
    h.MonitorEDID = wmi::Value(h.MonitorEDID.ToText() + entries);
  }
  h.Monitor = wmi::Value(monitors.empty() ? kept : monitors);
  return {};
}

}  // namespace wmibrowser
