// Fuzzes the stored-text walk, every decoder and the tree fill. An input that starts with
// "_" is a stored text as it comes from a DAT file; any other input is a binary structure
// table (its first byte the version digits) written into the stored form, so that the
// fuzzer reaches the decoders without having to learn hexadecimal.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/smbios/m_SMBiosBios.h"
#include "common/ui/KeyedTree.h"

namespace {

std::string StoredText(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == '_') return std::string(reinterpret_cast<const char*>(data), size);
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "_SM_";
  text += size > 0 ? std::to_string(data[0] % 100) : "";
  text += "|";
  for (std::size_t i = 1; i < size; ++i) {
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 0xF];
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One decoder for the run, as in the programs: every input starts with the reset.
  static auto* decoder = new smbios::SMBiosDecoder;
  std::string text = StoredText(data, size);
  decoder->ResetSMBiosFields();
  decoder->ParseSMBiosText(text);
  if (text.find('\n') != std::string::npos || text.find('\r') != std::string::npos) std::abort();

  ui::MemoryTree tree;
  // Keys never collide, so a fresh tree takes every node.
  if (decoder->FillSMBiosTree(tree) != 0) std::abort();

  if (size >= 2) {
    const auto value = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    if (smbios::ValueToBits(value).size() != 16) std::abort();
    smbios::HexDigitToBits(std::string(1, static_cast<char>(data[1])));
  }
  return 0;
}
