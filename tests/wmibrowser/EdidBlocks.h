#pragma once
// EDID blocks for the monitor tests: the kernel's built-in blocks (fixtures/edid, copied from
// drivers/gpu/drm/drm_edid_load.c of Debian's linux-source-6.1) and blocks made here.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"

namespace edidtest {

inline std::string KernelBlock(const char* mode) {
  return testsupport::ReadFile(testsupport::SourceDir() / "tests/wmibrowser/fixtures/edid" /
                               (std::string("kernel-") + mode + ".bin"));
}

inline const char* const kKernelModes[] = {"800x600",   "1024x768",  "1280x1024",
                                           "1600x1200", "1680x1050", "1920x1080"};

// A base block with the header, the given fields and checksum; descriptors are (tag, text)
// pairs, texts ended by a line feed and padded with blanks, unused slots dummy descriptors.
struct BlockSpec {
  const char* maker = "DEL";
  std::uint16_t product = 0x139A;
  std::uint32_t serial = 0;
  std::uint8_t week = 0, year = 15, version = 1, revision = 3;
  std::uint8_t input = 0x80, width = 47, height = 30, gamma = 120, features = 0x0A;
  std::vector<std::pair<std::uint8_t, std::string>> descriptors;
  std::uint8_t extensions = 0;
};

inline std::string Build(const BlockSpec& s) {
  std::string b(128, '\0');
  const auto at = [&](std::size_t i, unsigned v) { b[i] = static_cast<char>(v & 0xFF); };
  for (std::size_t i = 1; i < 7; ++i) at(i, 0xFF);
  const unsigned word = ((s.maker[0] - 64) << 10) | ((s.maker[1] - 64) << 5) | (s.maker[2] - 64);
  at(8, word >> 8);
  at(9, word);
  at(10, s.product);
  at(11, s.product >> 8);
  for (int i = 0; i < 4; ++i) at(12 + i, s.serial >> (8 * i));
  at(16, s.week);
  at(17, s.year);
  at(18, s.version);
  at(19, s.revision);
  at(20, s.input);
  at(21, s.width);
  at(22, s.height);
  at(23, s.gamma);
  at(24, s.features);
  for (std::size_t i = 38; i < 54; ++i) at(i, 0x01);  // no standard timings
  for (std::size_t d = 0; d < 4; ++d) {
    const std::size_t o = 54 + 18 * d;
    if (d < s.descriptors.size()) {
      at(o + 3, s.descriptors[d].first);
      std::string t = s.descriptors[d].second;
      if (t.size() < 13) t += '\n';
      t.resize(13, ' ');
      for (std::size_t i = 0; i < 13; ++i) at(o + 5 + i, static_cast<unsigned char>(t[i]));
    } else {
      at(o + 3, 0x10);  // dummy
    }
  }
  at(126, s.extensions);
  unsigned sum = 0;
  for (std::size_t i = 0; i < 127; ++i) sum += static_cast<unsigned char>(b[i]);
  at(127, (256 - sum % 256) % 256);
  return b;
}

// The block as the collection writes it: two upper-case hex digits per byte.
inline std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// A monitor of the table with serial number, name, serial text and info, digital, week 12.
inline std::string Dell() {
  BlockSpec s;
  s.serial = 0x01010101;
  s.week = 12;
  s.features = 0xEA;
  s.descriptors = {{0xFF, "CN0J257"}, {0xFC, "DELL 1905FP"}, {0xFE, "SAMPLE INFO"}};
  return Build(s);
}

// A maker the tables do not know, no name, two info texts, analog with all sync kinds.
inline std::string Unlisted() {
  BlockSpec s;
  s.maker = "QRS";
  s.product = 0x0102;
  s.input = 0x0E;
  s.features = 0x00;
  s.gamma = 0x78;
  s.descriptors = {{0xFE, "FIRST LINE"}, {0xFE, "SECOND LINE"}};
  return Build(s);
}

// A base block and one (CTA) extension block: 256 bytes.
inline std::string WithExtension() {
  BlockSpec s;
  s.product = 0x139B;
  s.descriptors = {{0xFC, "DELL EXT"}};
  s.extensions = 1;
  std::string ext(128, '\0');
  ext[0] = 0x02;
  ext[1] = 0x03;
  ext[2] = 0x04;
  unsigned sum = 0;
  for (std::size_t i = 0; i < 127; ++i) sum += static_cast<unsigned char>(ext[i]);
  ext[127] = static_cast<char>((256 - sum % 256) % 256);
  return Build(s) + ext;
}

// A name holding the two separators of the monitor list.
inline std::string Separators() {
  BlockSpec s;
  s.maker = "SAM";
  s.product = 0x7777;
  s.descriptors = {{0xFC, "AB;CD|EF"}};
  return Build(s);
}

// The blocks that have a golden report, by file stem.
inline std::vector<std::pair<std::string, std::string>> GoldenBlocks() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* m : kKernelModes) out.emplace_back(std::string("kernel-") + m, KernelBlock(m));
  out.emplace_back("del139a", Dell());
  out.emplace_back("unlisted", Unlisted());
  out.emplace_back("extension", WithExtension());
  out.emplace_back("separators", Separators());
  return out;
}

}  // namespace edidtest
