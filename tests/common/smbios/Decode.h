#pragma once
// Runs the decoder over a fixture table the way the unit window does: reset, walk.

#include <memory>
#include <string>

#include "common/smbios/m_SMBiosBios.h"
#include "tests/common/smbios/SMBiosFixture.h"

namespace smbiosfixture {

inline std::unique_ptr<smbios::SMBiosDecoder> DecodeText(std::string text) {
  auto d = std::make_unique<smbios::SMBiosDecoder>();
  d->ResetSMBiosFields();
  d->ParseSMBiosText(text);
  return d;
}

inline std::unique_ptr<smbios::SMBiosDecoder> Decode(const Table& table) {
  return DecodeText(table.StoredText());
}

}  // namespace smbiosfixture
