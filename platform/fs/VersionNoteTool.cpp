// Build step: writes the version note that the build adds to each program and library of the
// installed layout. Usage: lt_version_note major minor build revision output-file

#include "platform/fs/FileVersion.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s major minor build revision output\n", argv[0]);
    return 2;
  }
  std::uint16_t parts[4];
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(argv[i + 1], &end, 10);
    if (end == argv[i + 1] || *end != '\0' || v > 0xFFFF) {
      std::fprintf(stderr, "%s: not a 16-bit number: %s\n", argv[0], argv[i + 1]);
      return 2;
    }
    parts[i] = static_cast<std::uint16_t>(v);
  }
  const std::string note = fsys::VersionNoteBytes({parts[0], parts[1], parts[2], parts[3]});
  std::ofstream out(argv[5], std::ios::binary | std::ios::trunc);
  out.write(note.data(), static_cast<std::streamsize>(note.size()));
  return out.good() ? 0 : 1;
}
