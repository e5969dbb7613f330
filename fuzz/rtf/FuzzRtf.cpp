// Fuzzes the reader, and the writer on what it read: the written text reads without error
// and, read and written once more, is a fixed point.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/rtf/RtfReader.h"
#include "common/rtf/RtfWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  rtf::RtfReader reader;
  const rtf::Document first = reader.read(input);
  if (reader.hasError() && reader.errorString().empty()) std::abort();
  const std::string written = rtf::WriteRtf(first);
  const rtf::Document second = reader.read(written);
  if (reader.hasError()) std::abort();
  const std::string again = rtf::WriteRtf(second);
  if (reader.read(again) != second || reader.hasError()) std::abort();
  if (again != rtf::WriteRtf(reader.read(again))) std::abort();
  return 0;
}
