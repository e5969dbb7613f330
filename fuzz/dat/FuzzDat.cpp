// DAT and SOI files from any PC into the readers. Whatever decodes must encode and decode
// back to the same values, and nothing may read outside the record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/dat/DatFile.h"
#include "common/dat/RandomRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string record(reinterpret_cast<const char*>(data),
                     size < dat::kDatRecordLength ? size : dat::kDatRecordLength);
  record.resize(dat::kDatRecordLength, '\0');
  dat::UnitRecord r;
  if (dat::DecodeUnitRecord(record, &r).ok()) {
    std::string again;
    if (!dat::EncodeUnitRecord(r, &again).ok()) __builtin_trap();
    // Booleans other than 0 and -1 come back as -1, so compare the values, not the bytes.
    dat::UnitRecord back;
    if (!dat::DecodeUnitRecord(again, &back).ok()) __builtin_trap();
    for (int i = 0; i < dat::kUnitMemberCount; ++i) {
      const dat::Variant* a = dat::UnitVariantMember(r, i);
      if (a && !(*a == *dat::UnitVariantMember(back, i))) __builtin_trap();
    }
    if (back.SystemStatus != r.SystemStatus || back.SNMPClient != r.SNMPClient) __builtin_trap();
  }
  // The same bytes as an SOI record read with the manager's shorter length.
  dat::RecordReader soi(std::string_view(record).substr(0, dat::kSoiRecordLengthManager));
  dat::Variant v;
  for (int i = 0; i < 3 && soi.GetVariant(&v); ++i) {
  }
  return 0;
}
