// Memory controller and memory module structures (types 5 and 6) of older tables. A digit
// pair that is not two hexadecimal digits reads 0 here.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/smbios/SMBiosStructure.h"
#include "common/smbios/m_SMBiosBios.h"

namespace smbios {
namespace {

using detail::ApplyBitList;
using detail::Code;
using detail::Find;

constexpr Code kErrorDetectMethod[] = {
    {0x01, "Other"},      {0x02, "Unknown"},    {0x03, "None"},        {0x04, "8-bit Parity"},
    {0x05, "32-bit ECC"}, {0x06, "64-bit ECC"}, {0x07, "128-bit ECC"}, {0x08, "CRC"},
};

// One list serves both the supported and the current interleave byte. A code outside 01h to 07h
// finds no text, and the field then keeps what it held.
constexpr Code kInterleave[] = {
    {0x01, "Other"},
    {0x02, "Unknown"},
    {0x03, "One Way Interleave"},
    {0x04, "Two Way Interleave"},
    {0x05, "Four Way Interleave"},
    {0x06, "Eight Way Interleave"},
    {0x07, "Sixteen Way Interleave"},
};

void ApplyMemoryTypes(std::string& member, std::optional<unsigned> word) {
  // Bits 0 and 1 replace the member's text, higher bits append to it. With an empty member the
  // word 0410h has bits 4 and 10 set, so ",EDO,SDRAM" is built and then loses its leading comma.
  ApplyBitList(member, word, 2,
               {"Other", "Unknown", "Standard", "Fast Page Mode", "EDO", "Parity", "ECC", "SIMM",
                "DIMM", "Burst EDO", "SDRAM"});
}

// 2 to the power n as the programs print a floating-point number: whole digits up to 15,
// then 15 significant digits with an exponent.
std::string PowerOfTwoText(unsigned n) {
  const double v = std::ldexp(1.0, static_cast<int>(n));
  char buf[40];
  // 2^49 is 562949953421312 and still prints in whole digits; 2^50 has 16 digits and is the first
  // to take the exponent form, "1.12589990684262E+15".
  if (v < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.14E", v);
  std::string s = buf;
  const auto e = s.find('E');
  std::string mantissa = s.substr(0, e);
  while (mantissa.back() == '0') mantissa.pop_back();
  if (mantissa.back() == '.') mantissa.pop_back();
  const int exponent = std::atoi(s.c_str() + e + 1);
  // The exponent is written anew with at least two digits, so the text does not depend on how many
  // the C library printed. The plus sign can be fixed because 2^n is never below 1.
  std::snprintf(buf, sizeof buf, "E+%02d", exponent);
  return mantissa + buf;
}

}  // namespace

void SMBiosDecoder::DecodeMemoryController(std::size_t& pos) {
  detail::Structure s(SMBiosTable, pos, detail::Pairs::Whole);
  if (MarkPresent(pos, true)) {
    MemoryControllerRecord& m = MemoryController;
    if (auto t = Find(kErrorDetectMethod, s.Byte(0x04))) m.ErrorDetectMethod = t;
    // Every capability that is set is listed.
    if (auto caps = s.Byte(0x05); caps && (*caps & 0x3F)) {
      // The clear is needed because a first count of 0 makes each bit append: 28h gives "Single
      // Bit Error Correcting,Error Scrubbing". It stands behind the mask test so that a byte with
      // none of the six bits set keeps the old text.
      m.ErrorCorrectCapability.clear();
      ApplyBitList(m.ErrorCorrectCapability, *caps & 0x3F, 0,
                   {"Other", "Unknown", "None", "Single Bit Error Correcting",
                    "Double Bit Error Correcting", "Error Scrubbing"});
    }
    if (auto t = Find(kInterleave, s.Byte(0x06))) m.SupportedInterleave = t;
    if (auto t = Find(kInterleave, s.Byte(0x07))) m.CurrentInterleave = t;
    if (auto v = s.Byte(0x08)) m.MaxMemoryModuleSize = std::to_string(*v);
    ApplyBitList(m.SupportedSpeeds, s.Byte(0x09), 2, {"Other", "Unknown", "70ns", "60ns", "50ns"});
    ApplyMemoryTypes(m.SupportedMemoryTypes, s.Word(0x0B));
    ApplyBitList(m.MemoryModuleVoltage, s.Byte(0x0D), 1, {"5V", "3.3V", "2.9V"});
    if (auto v = s.Byte(0x0E)) m.NumberOfMemorySlots = std::to_string(*v);
  }
  // The position moves on even when MarkPresent returned false and the fields were skipped, so the
  // walk reaches the next structure.
  pos = s.Next();
}

void SMBiosDecoder::DecodeMemoryModule(std::size_t& pos) {
  detail::Structure s(SMBiosTable, pos, detail::Pairs::Whole);
  MarkPresent(pos, false);
  ++MemoryModule[0].Count;
  const int i = MemoryModule[0].Count - 1;
  MemoryModuleRecord scratch;
  // Record 0 carries the count for the whole table, and the count goes on rising past the last
  // record. Structures beyond it are decoded into scratch and their fields dropped.
  MemoryModuleRecord& r = i >= 0 && i < kTableRecords ? MemoryModule[i] : scratch;

  const auto socket = s.Byte(0x04);
  if (auto d = s.Digits(0x05, 1)) r.BankConnections = std::string{(*d)[0], ',', (*d)[1]};
  // A damaged pair reads 0 in Whole mode and so shows as "Unknown" too.
  if (auto v = s.Byte(0x06)) r.CurrentSpeed = *v == 0 ? "Unknown" : std::to_string(*v);
  ApplyMemoryTypes(r.CurrentMemoryType, s.Word(0x07));
  if (auto v = s.Byte(0x09)) {
    const unsigned n = *v & 0x7F;  // bit 7 marks a double-bank module
    // The three special codes must be tested before the power is taken, which leaves 7Ch as the
    // largest exponent. A byte of 87h has n = 7 and gives "128 MB".
    if (n == 0x7D) {
      r.InstalledSize = "Not determinable";
    } else if (n == 0x7E) {
      r.InstalledSize = "Installed but not enabled";
    } else if (n == 0x7F) {
      r.InstalledSize = "Not installed";
    } else {
      r.InstalledSize = PowerOfTwoText(n) + " MB";
    }
  }
  s.AppendString(r.SocketDesign, socket);
  pos = s.Next();
}

}  // namespace smbios
