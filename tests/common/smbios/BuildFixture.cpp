// Writes a fixture description's table in its stored-text and dump forms:
//   smbios_fixture DESCRIPTION OUT-PREFIX   ->  OUT-PREFIX.txt, OUT-PREFIX.bin
#include <cstdio>
#include <exception>
#include <fstream>

#include "tests/common/smbios/SMBiosFixture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: smbios_fixture DESCRIPTION OUT-PREFIX\n");
    return 2;
  }
  try {
    const smbiosfixture::Table t = smbiosfixture::LoadFixture(argv[1]);
    const std::string prefix = argv[2];
    std::ofstream(prefix + ".txt", std::ios::binary) << t.StoredText();
    std::ofstream(prefix + ".bin", std::ios::binary) << t.Dump();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
