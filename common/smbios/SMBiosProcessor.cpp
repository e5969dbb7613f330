// Processor structures (type 4).

#include "common/smbios/SMBiosStructure.h"
#include "common/smbios/m_SMBiosBios.h"

namespace smbios {
namespace {

using detail::Code;
using detail::Find;

constexpr Code kProcessorType[] = {
    {0x01, "Other"},          {0x02, "Unknown"},       {0x03, "Central Processor"},
    {0x04, "Math Processor"}, {0x05, "DSP Processor"}, {0x06, "Video Processor"},
};

// These codes are looked up through UpperCode: the pair "0A" gives "370-pin socket", while "0a"
// matches nothing and leaves the field as it was.
constexpr Code kProcessorUpgrade[] = {
    {0x01, "Other"},
    {0x02, "Unknown"},
    {0x03, "Daughter Board"},
    {0x04, "ZIF Socket"},
    {0x05, "Replaceable Piggy Back"},
    {0x06, "None"},
    {0x07, "LIF Socket"},
    {0x08, "Slot 1"},
    {0x09, "Slot 2"},
    {0x0A, "370-pin socket"},
    {0x0B, "Slot A"},
    {0x0C, "Slot M"},
    {0x0D, "Socket 423"},
    {0x0E, "Socket A (Socket 462)"},
    {0x0F, "Socket 478"},
    {0x10, "Socket 754"},
    {0x11, "Socket 940"},
};

// The texts as the system has always shown them, misspellings included.
constexpr Code kProcessorFamily[] = {
    {0x01, "Other"},
    {0x02, "Unknown"},
    {0x03, "8086"},
    {0x04, "80286"},
    {0x05, "Intel386 processor"},
    {0x06, "Intel486 processor"},
    {0x07, "8087"},
    {0x08, "80287"},
    {0x09, "80387"},
    {0x0A, "80487"},
    {0x0B, "Pentium(r) processor Family"},
    {0x0C, "Pentium(r) Pro processor"},
    {0x0D, "Pentium(r) II processor"},
    {0x0E, "Pentium(r) processor with MMX technology"},
    {0x0F, "Celeron processor"},
    {0x10, "Pentium(r) II Xeon processor"},
    {0x11, "Pentium(r) III processor"},
    {0x12, "M1 Family"},
    {0x13, "M2 Family"},
    {0x18, "AMD Duron Processor Family"},
    {0x19, "K5 Family"},
    {0x1A, "K6 Familt"},
    {0x1B, "K6-2"},
    {0x1C, "K6-3"},
    {0x1D, "AMD Athlon Processor Family"},
    {0x1E, "AMD2900 Family"},
    {0x1F, "K6-2+"},
    {0x20, "Power PC Family"},
    {0x21, "Power PC 601"},
    {0x22, "Power PC 603"},
    {0x23, "Power PC 603+"},
    {0x24, "Power PC 604"},
    {0x25, "Power PC 620"},
    {0x26, "Power PC x704"},
    {0x27, "Power PC 750"},
    {0x30, "Alpha Family"},
    {0x31, "Alpha 21064"},
    {0x32, "Alpha 21066"},
    {0x33, "Alpha 21164"},
    {0x34, "Alpha 21164PC"},
    {0x35, "Alpha 21164a"},
    {0x36, "Alpha 21264"},
    {0x37, "Alpha 21364"},
    {0x40, "MIPS Family"},
    {0x41, "MIPS R4000"},
    {0x42, "MIPS R4200"},
    {0x43, "MIPS R4400"},
    {0x44, "MIPS R4600"},
    {0x45, "MIPS R10000"},
    {0x50, "SPARC Family"},
    {0x51, "SuperSPARC"},
    {0x52, "microSPARC II"},
    {0x53, "microSPARC IIep"},
    {0x54, "UltraSPARC"},
    {0x55, "UltraSPARC II"},
    {0x56, "UltraSPARC IIi"},
    {0x57, "UltraSPARC III"},
    {0x58, "UltraSPARC IIIi"},
    {0x60, "68040 Family"},
    {0x61, "68xxx"},
    {0x62, "68000"},
    {0x63, "68010"},
    {0x64, "68020"},
    {0x65, "68030"},
    {0x70, "Hobbit Family"},
    {0x78, "Crusoe TM5000 Family"},
    {0x79, "Crusoe TM3000 Family"},
    {0x80, "Weitek"},
    {0x82, "Itanium processor"},
    {0x83, "AMD Athlon 64 Processor Family"},
    {0x84, "AMD Opterom Processor Family"},
    {0x90, "PA-RISC Family"},
    {0x91, "PA-RISC 8500"},
    {0x92, "PA-RISC 8000"},
    {0x93, "PA-RISC 7300LC"},
    {0x94, "PA-RISC 7200"},
    {0x95, "PA-RISC 7100LC"},
    {0x96, "PA-RISC 7100"},
    {0xA0, "V30 Family"},
    {0xB0, "Pentium(r) III Xeon processor"},
    {0xB1, "Pentium(r) III Processor with Intel (r) SpeedStep Technology"},
    {0xB2, "Pentium(r) 4 Processor"},
    {0xB3, "Intel(r) Xeon"},
    {0xB4, "AS400 Family"},
    {0xB5, "Intel(r) Xeon processor MP"},
    {0xB6, "AMD Athlon XP Processor Family"},
    {0xB7, "AMD Athlon MP Processor Family"},
    {0xB8, "Intel(r) Itanium(r) 2 processor"},
    {0xC8, "IBM390 Family"},
    {0xC9, "G4"},
    {0xCA, "G5"},
    {0xFA, "i860"},
    {0xFB, "i960"},
};

// Bit 7 set: tenths of a volt in the low bits, written without trailing zeros. Bit 7 clear
// (the legacy voltage bits) shows as 0.
std::string VoltageText(unsigned v, const std::string& separator) {
  // Both this branch and a byte of 80h, which holds zero tenths, end up as "0".
  if (!(v & 0x80)) return "0";
  // For 92h this is 146 - 128 = 18, written as "1", the separator and "8". For 94h it is 20, and
  // the remainder of 0 leaves just "2".
  const unsigned tenths = v - 128;
  std::string out = std::to_string(tenths / 10);
  if (tenths % 10) out += separator + std::to_string(tenths % 10);
  return out;
}

}  // namespace

// Fills the next processor record and moves pos on. Bytes that are numbers or codes are converted
// as they are met; the three string numbers are kept aside and resolved at the end, where the
// first lookup splits the strings and the later ones reuse the result.
void SMBiosDecoder::DecodeProcessor(std::size_t& pos) {
  // A damaged pair such as "1Z" is no number at all: it reads 0, not its first digit.
  detail::Structure s(SMBiosTable, pos, detail::Pairs::Whole);
  MarkPresent(pos, false);
  // The total for the table lives in record 0 whichever record is being filled. Moving it or
  // resetting record 0 alone would make the next processor land on a record already in use.
  ++Processor[0].Count;
  const int i = Processor[0].Count - 1;
  // Beyond the table the structure is walked past and only counted.
  ProcessorRecord scratch;
  ProcessorRecord& r = i >= 0 && i < kTableRecords ? Processor[i] : scratch;

  const auto socket = s.Byte(0x04);
  // UpperCode ignores the Whole mode and gives nothing for a damaged or lower-case pair, so the
  // type, family and upgrade fields keep their text in such a case instead of being looked up as
  // 0.
  if (auto t = Find(kProcessorType, s.UpperCode(0x05))) r.Type = t;
  if (auto t = Find(kProcessorFamily, s.UpperCode(0x06))) r.Family = t;
  const auto maker = s.Byte(0x07);
  // The 16 digits are copied in table order without being read as a number, so neither byte order
  // nor damaged pairs are altered. They are appended, which relies on the field being empty
  // beforehand.
  if (auto id = s.Digits(0x08, 8)) r.ProcessorID += *id;
  const auto version = s.Byte(0x10);
  // A damaged pair reads 0, has bit 7 clear and therefore shows as "0".
  if (auto v = s.Byte(0x11)) r.Voltage = VoltageText(*v, decimalSeparator);
  // Words are stored low byte first: the digits "8500" are 85h + 256 * 0 and give "133".
  if (auto w = s.Word(0x12)) r.ExternalClock = std::to_string(*w);
  // With "B80B" the sum is 184 + 256 * 11, which gives "3000".
  if (auto w = s.Word(0x14)) r.MaxSpeed = std::to_string(*w);
  if (auto w = s.Word(0x16)) r.CurrentSpeed = std::to_string(*w);
  // Offset 19h is inside only when the length byte is at least 1Ah. A shorter structure leaves the
  // upgrade empty or as it was, without an error; the byte at 18h is not read.
  if (auto t = Find(kProcessorUpgrade, s.UpperCode(0x19))) r.ProcessorUpgrade = t;
  // A string number that was missing or 0 adds nothing, so these calls need no test of their own.
  s.AppendString(r.SocketDesign, socket);
  s.AppendString(r.Manufacturer, maker);
  s.AppendString(r.Version, version);
  pos = s.Next();
}

}  // namespace smbios
