// Any input through the packer and back through an unpacker written from the format.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/dat/modLZSS.h"
#include "tests/common/dat/LzssUnpack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string back, why;
  if (!lzsstest::Unpack(dat::LzssPack(input), input.size(), &back, &why) || back != input)
    __builtin_trap();
  return 0;
}
