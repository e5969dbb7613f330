// Cache structures (type 7).

#include "common/smbios/SMBiosStructure.h"
#include "common/smbios/m_SMBiosBios.h"

namespace smbios {
namespace {

using detail::ApplyBitList;
using detail::Code;
using detail::Find;

// Codes of the byte at 0x10. When Find gives null for a code, DecodeCache leaves the member as it
// was.
constexpr Code kErrorCorrection[] = {
    {1, "Other"},  {2, "Unknown"},        {3, "None"},
    {4, "Parity"}, {5, "Single-bit ECC"}, {6, "Multi-bit ECC"},
};

constexpr Code kSystemCacheType[] = {
    {1, "Other"}, {2, "Unknown"}, {3, "Instruction"}, {4, "Data"}, {5, "Unified"},
};

constexpr Code kAssociativity[] = {
    {1, "Other"},
    {2, "Unknown"},
    {3, "Direct Mapped"},
    {4, "2-way Set-Associative"},
    {5, "4-way Set-Associative"},
    {6, "Fully Associative"},
    {7, "8-way Set-Associative"},
    {8, "16-way Set-Associative"},
};

// Bit 15 set: the size counts 64 KB units.
std::string CacheSizeText(unsigned w) {
  // 0x0200 gives "512 KB"; 0x8008 gives 8 * 64, also "512 KB".
  const unsigned kb = w >= 32768 ? (w - 32768) * 64 : w;
  return std::to_string(kb) + " KB";
}

// The names follow the word's bits from bit 0, so their order must not change.
void ApplySramTypes(std::string& member, std::optional<unsigned> word) {
  ApplyBitList(
      member, word, 2,
      {"Other", "Unknown", "Non-Burst", "Burst", "Pipeline Burst", "Synchronous", "Asynchronous"});
}

}  // namespace

// Cache[0].Count counts the structures for the whole array, and the new count less one is the
// slot. Structures beyond kTableRecords are still counted, but decoded into scratch and dropped.
void SMBiosDecoder::DecodeCache(std::size_t& pos) {
  detail::Structure s(SMBiosTable, pos);
  MarkPresent(pos, false);
  ++Cache[0].Count;
  const int i = Cache[0].Count - 1;
  CacheRecord scratch;
  CacheRecord& r = i >= 0 && i < kTableRecords ? Cache[i] : scratch;

  // Only the string's number; the text itself is fetched by AppendString below.
  const auto socket = s.Byte(0x04);
  if (auto w = s.Word(0x07)) r.MaxCacheSize = CacheSizeText(*w);
  if (auto w = s.Word(0x09)) r.InstalledSize = CacheSizeText(*w);
  ApplySramTypes(r.SupportedSRAMType, s.Word(0x0B));
  ApplySramTypes(r.CurrentSRAMType, s.Word(0x0D));
  // The fields from 0x0F on came with SMBIOS 2.1.
  if (SMBiosVersion >= 21) {
    if (auto v = s.Byte(0x0F)) r.CacheSpeed = std::to_string(*v);
    if (auto t = Find(kErrorCorrection, s.Byte(0x10))) r.ErrorCorrectionType = t;
    if (auto t = Find(kSystemCacheType, s.Byte(0x11))) r.SystemCacheType = t;
    if (auto t = Find(kAssociativity, s.Byte(0x12))) r.Associativity = t;
  }
  s.AppendString(r.SocketDesign, socket);
  // Moves the caller's position on to the following structure.
  pos = s.Next();
}

}  // namespace smbios
