/*
 * Sorts one SNMP answer into a unit record: raw is the text searched for the row's identifier,
 * value the text that is stored. SnmpSystemReport tests the rows it knows one after another,
 * without else, and either sets a member or appends to it. The record thus builds up over many
 * calls, and the CPU, OS and BIOS texts depend on the order in which their rows arrive.
 * SnmpVendorOf looks at the value alone.
 */
#include "agent/collectors/SnmpAnswers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "agent/collectors/GetInfo.h"

namespace agent {
namespace {

void Append(dat::Variant& member, const std::string& more) {
  member = dat::Variant(VariantText(member) + more);
}

bool Contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

std::optional<double> Number(const std::string& value) {
  if (value.empty()) return std::nullopt;
  char* end = nullptr;
  // strtod stops at the first character that does not fit, so "512 MB" leaves *end set and counts
  // as text. A number too large becomes infinite and is refused as well.
  const double v = std::strtod(value.c_str(), &end);
  // "inf" and "nan" are no numbers to the runtime's conversion either.
  if (*end || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Kilobytes as whole megabytes, rounded half to even as the runtime rounds.
std::string Megabytes(double kb) {
  // 1536 KB are 1.5 MB and give 2; 2560 KB are 2.5 MB and give 2 as well.
  const double mb = std::nearbyint(kb / 1024);
  // Stays below the upper limit of long long, about 9.22e18, since casting a larger double is
  // undefined. The largest finite input needs 306 digits, which fit the buffer.
  if (std::fabs(mb) < 9e18) return std::to_string(static_cast<long long>(mb));
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", mb);
  return text;
}

// ";" caption and the size in MB, or the value unchanged when it is not a number.
void AppendMemory(dat::Variant& mem, const std::string& caption, const std::string& value,
                  bool absolute) {
  const auto n = Number(value);
  if (!n) {
    Append(mem, ";" + caption + value);
    return;
  }
  Append(mem, ";" + caption + Megabytes(absolute ? std::fabs(*n) : *n) + " MB");
}

std::string LastArc(const std::string& raw) {
  const std::size_t dot = raw.rfind('.');
  return dot == std::string::npos ? raw : raw.substr(dot + 1);
}

// These prefixes show arcs above 127 as the bytes of their BER form, seven bits each, with 128
// added to all but the last: 232 is 1 x 128 + 104 and reads 129.104, 674 reads 133.34 and 10892
// reads 213.12. In the rows below, 300 reads 130.44, 400 reads 131.16 and 1100 reads 136.76.
constexpr const char* kCompaq = "1.3.6.1.4.1.129.104.";
constexpr const char* kDell = "1.3.6.1.4.1.133.34.213.12.1.";

}  // namespace

void SnmpVendorOf(dat::UnitRecord& info, const std::string& value) {
  // The closing dot matters: without it the identifiers under 1.3.6.1.4.1.232 would match too.
  if (Contains(value, "1.3.6.1.4.1.23.")) info.OS = dat::Variant("Novell Netware");
}

void SnmpSystemReport(dat::UnitRecord& info, const std::string& raw, const std::string& value) {
  const auto has = [&](const std::string& row) { return Contains(raw, row); };
  const std::string c = kCompaq;
  const std::string d = kDell;
  if (has("1.3.6.1.2.1.1.1.0")) info.MIBDescription = dat::Variant(value);
  if (has("1.3.6.1.2.1.1.4.0")) info.MIBContact = dat::Variant(value);
  if (has("1.3.6.1.2.1.1.6.0")) info.MIBLocation = dat::Variant(value);
  if (has("1.3.6.1.2.1.2.2.1.2.") && !Contains(value, "Loopback")) {
    Append(info.Nettverkskort, ";" + value);
  }
  if (has("1.3.6.1.2.1.25.2.2.0") && !value.empty()) {
    AppendMemory(info.MEM, "Total Memory: ", value, true);
  }
  if (has(c + "2.2.4.2.0")) info.MaskinType = dat::Variant(value);
  if (has(c + "2.2.2.1.0")) info.Serienummer = dat::Variant(value);
  if (has(c + "11.2.2.1.0")) info.OS = dat::Variant(value);
  if (has(c + "11.2.2.2.0")) Append(info.OS, " " + value);
  if (has(c + "11.2.2.3.0")) Append(info.OS, " " + value);
  if (has(c + "1.2.2.1.1.3.")) {
    // The processor's index is the last arc: ten processors and more count right.
    const long k = std::strtol(LastArc(raw).c_str(), nullptr, 10) + 1;
    // Replaces the text each time, so the last processor row leaves the count: index 0 gives "1 x
    // ", index 1 then "2 x ".
    info.CPU = dat::Variant(std::to_string(k) + " x " + value);
  }
  if (has(c + "1.2.2.1.1.4.")) {
    info.CPUSpeed = dat::Variant(value);
    // A second processor of the same speed finds its "500 MHz" already in the text and adds
    // nothing.
    if (!Contains(VariantText(info.CPU), value + " MHz")) Append(info.CPU, " " + value + " MHz");
  }
  if (has(c + "1.2.2.3.1.3.") && !raw.empty() && raw.back() == '2') {
    const std::string cache = " (" + value + " Kb L2Cache)";
    if (!Contains(VariantText(info.CPU), cache)) Append(info.CPU, cache);
  }
  if (has(c + "1.2.6.1.0")) info.BiosVer = dat::Variant(value);
  if (has(c + "2.2.7.2.")) Append(info.Monitor, ";" + value);
  if (has(c + "2.2.4.5.1.3")) {
    AppendMemory(info.MEM, "Memory Slot " + LastArc(raw) + ": ", value, true);
  }
  if (has(d + "130.44.10.1.9.1")) info.MaskinType = dat::Variant(value);
  if (has(d + "130.44.10.1.11.1")) info.Serienummer = dat::Variant(value);
  if (has(d + "130.44.50.1.7.1.1")) info.BiosVer = dat::Variant(value);
  if (has(d + "130.44.50.1.8.1.1")) Append(info.BiosVer, " " + value);
  if (has(d + "131.16.10.1.6.1")) info.OS = dat::Variant(value);
  if (has(d + "131.16.10.1.7.1")) Append(info.OS, " " + value);
  // Taken only while MEM is empty, so the total is not listed again behind memory already
  // reported.
  if (has(d + "131.16.20.1.5.1") && VariantText(info.MEM).empty()) {
    AppendMemory(info.MEM, "Total Memory: ", value, false);
  }
  if (has(d + "136.76.30.1.8.1.1")) info.CPU = dat::Variant(value);
  if (has(d + "136.76.30.1.12.1.1")) {
    info.CPUSpeed = dat::Variant(value);
    Append(info.CPU, " " + value + " MHz");
  }
  if (has(d + "136.76.30.1.16.1.1")) Append(info.CPU, " " + value);
  if (has(d + "136.76.40.1.12.1.2")) Append(info.CPU, " (" + value + " Kb L2Cache)");
  if (has(d + "136.76.50.1.14.1")) {
    AppendMemory(info.MEM, "Memory Slot " + LastArc(raw) + ": ", value, false);
  }
}

}  // namespace agent
