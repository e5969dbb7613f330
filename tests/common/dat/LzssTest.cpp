/*
 * Tests the packer from two sides. PlainPack makes the copy choices by plain substring search, so
 * equal output shows that dat::LzssPack chose the same copies; Unpack rebuilds the input from the
 * packed bytes and the original size, so it shows that nothing was lost. Fixed vectors pin both
 * packers before random inputs compare them. The generators have fixed seeds, so a failing round
 * can be run again. The file tests check the output path, the closing ##wnc## mark and the result
 * on failure.
 */
#include "common/dat/modLZSS.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/common/dat/LzssUnpack.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Bytes are read as unsigned, since a negative char would index before the digits.
std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

using lzsstest::Be32;
using lzsstest::Copy;
using lzsstest::Unpack;

// The packer as the format describes its search: a plain substring search of the window for
// every probe. Slow, and the reference for which copy the packer must choose.
std::string PlainPack(const std::string& in) {
  const int n = static_cast<int>(in.size());
  // Under 5 bytes the text goes out bare, with no counts or flags.
  if (n < 5) return in;
  std::string out = in.substr(0, 4), flags;
  unsigned flag = 0;
  int bit = 0, cap = 255;
  std::uint32_t count = 0;
  for (int i = 5; i <= n;) {  // positions from 1
    // The window holds at most 65535 bytes, the farthest distance two bytes can express. At i =
    // 65536 it still starts at 1, at i = 65537 it starts at 2.
    const int ws = i <= 65535 ? 1 : i - 65535;
    const std::string window =
        in.substr(static_cast<std::size_t>(ws - 1), static_cast<std::size_t>(i - ws));
    // cap stays at least one below the bytes left, so the last byte is always a literal: abcdabcd
    // ends in a copy of abc and a literal d.
    if (n - i < cap) cap = n - i;
    // Gives the 1-based place of the leftmost match, the farthest one back, or 0. The window ends
    // before i, so a copy never overlaps the bytes it produces.
    auto find = [&](int len) {
      std::size_t p =
          window.find(in.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(len)));
      return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
    };
    int len = 0, pos = 0, lastFound = 0, l = 3;
    bool probed = false;
    // Lengths grow by 3 until one is missing or exceeds cap. In abcabcabcabc at position 5, bca is
    // found and bcabca is not, so lengths 5 and 4 are tried before settling on 3.
    while (l <= cap) {
      probed = true;
      int p = find(l);
      if (!p) break;
      lastFound = p;
      l += 3;
    }
    // No probe missed, so only cap itself is left to try. If it is absent the token is a literal,
    // even after a shorter match: aaaaaaaaaa at position 5 finds 3 bytes but not cap = 5, then at
    // position 6 copies cap = 4 from distance 5.
    if (l > cap) {
      if (probed) {
        if (int p = find(cap)) len = cap, pos = p;
      }
    } else if (l > 3) {
      if (int p = find(l - 1)) {
        len = l - 1, pos = p;
      } else if (int q = find(l - 2)) {
        len = l - 2, pos = q;
      } else {
        len = l - 3, pos = lastFound;
      }
    }
    if (len > 0) {
      // pos counts from the window's start, distance back from i: a window of 7 with pos 2 gives
      // 6.
      const int distance = static_cast<int>(window.size()) - pos + 1;
      out += static_cast<char>(distance / 256);
      out += static_cast<char>(distance % 256);
      out += static_cast<char>(len);
      flag += 1u << bit;
      i += len;
    } else {
      out += in[static_cast<std::size_t>(i - 1)];
      ++i;
    }
    // The first token of each eight takes bit 0, so two copies and a literal give 03.
    if (++bit == 8) {
      flags += static_cast<char>(flag);
      flag = 0;
      bit = 0;
    }
    ++count;
  }
  if (bit != 0) flags += static_cast<char>(flag);
  std::string head;
  for (std::uint32_t v : {count, static_cast<std::uint32_t>(flags.size())})
    for (int sh = 24; sh >= 0; sh -= 8) head += static_cast<char>((v >> sh) & 0xFF);
  return head + flags + out;
}

// The packed bytes are token count, flag byte count, flags, head and tokens. In the last case six
// literals, two copies and a literal make 9 tokens; the copies set bits 6 and 7, hence C0 00.
TEST(Lzss, VectorsPackByteForByte) {
  struct Case {
    std::string input;
    const char* packed;
  } cases[] = {
      {"abcd", "61 62 63 64"},
      {"abc", "61 62 63"},
      {"", ""},
      {"abcdabcd", "00 00 00 02 00 00 00 01 01 61 62 63 64 00 04 03 64"},
      {"abcabcabcabc", "00 00 00 03 00 00 00 01 03 61 62 63 61 00 03 03 00 06 04 63"},
      {"aaaaaaaaaa", "00 00 00 03 00 00 00 01 02 61 61 61 61 61 00 05 04 61"},
      {"abcdefghijabcdefghijabcdefghij",
       "00 00 00 09 00 00 00 02 C0 00 61 62 63 64 65 66 67 68 69 6A 00 0A 0A 00 14 09 6A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(dat::LzssPack(c.input)), c.packed) << c.input;
    EXPECT_EQ(Hex(PlainPack(c.input)), c.packed) << "reference: " << c.input;
  }
}

TEST(Lzss, ChoosesTheCopiesOfThePlainWindowSearch) {
  std::mt19937 rng(99);
  for (int round = 0; round < 400; ++round) {
    const std::size_t n = round == 0 ? 70000 : rng() % 6000;  // the first one slides the window
    std::string s;
    const unsigned alphabet = round == 0 ? 2 : 1 + rng() % 6;
    while (s.size() < n) {
      if (s.size() > 8 && rng() % 4 == 0) {
        const std::size_t from = rng() % s.size();
        s += s.substr(from, std::min<std::size_t>(1 + rng() % 300, s.size() - from));
      } else {
        s += static_cast<char>('a' + rng() % alphabet);
      }
    }
    s.resize(n);
    ASSERT_EQ(Hex(dat::LzssPack(s)), Hex(PlainPack(s))) << "round " << round << ": " << s;
  }
}

TEST(Lzss, FlagBytesGrowOnePerEightTokens) {
  // 4 head bytes and 17 literal tokens of distinct bytes.
  std::string input;
  for (int i = 0; i < 21; ++i) input += static_cast<char>('A' + i);
  const std::string p = dat::LzssPack(input);
  EXPECT_EQ(Be32(p, 0), 17u);
  EXPECT_EQ(Be32(p, 4), 3u);
  EXPECT_EQ(Hex(p.substr(8, 3)), "00 00 00");
}

TEST(Lzss, WindowSlidesAfter65535Characters) {
  // A block, filler that shares nothing with it, and the block again at `start`.
  std::mt19937 rng(1);
  std::string block;
  for (int i = 0; i < 40; ++i) block += static_cast<char>('a' + rng() % 26);
  // The first block lies at offset 0. From 65535 it is just within reach; from 65536 its first
  // byte has left the window.
  for (const std::size_t start : {std::size_t{65535}, std::size_t{65536}}) {
    std::string input = block;
    while (input.size() < start) input += static_cast<char>(0x80 + (input.size() * 7919 % 97));
    // The closing byte lets the copy take all 40 bytes of the block, as the last byte is never
    // copied.
    input += block + "!";
    std::string back, why;
    std::vector<Copy> copies;
    ASSERT_TRUE(Unpack(dat::LzssPack(input), input.size(), &back, &why, &copies)) << why;
    ASSERT_EQ(back, input);
    bool copiedAtStart = false;
    for (const Copy& c : copies)
      if (c.at == start) copiedAtStart = c.distance == 65535 && c.length == 40;
    EXPECT_EQ(copiedAtStart, start == 65535) << start;
  }
}

// Sizes from 0 to 100 000, the small ones more often: the first rounds take 0 to 9 bytes and
// the last the whole 100 000, the rest fall as the square of a uniform draw.
std::string RandomInput(std::mt19937& rng, int round) {
  const double u = (rng() % 100001) / 100000.0;
  const std::size_t n = round < 10     ? static_cast<std::size_t>(round)
                        : round == 999 ? 100000
                                       : static_cast<std::size_t>(u * u * 100000);
  std::string s;
  s.reserve(n);
  switch (rng() % 5) {
    case 0:  // noise
      while (s.size() < n) s += static_cast<char>(rng());
      break;
    case 1: {  // a small alphabet
      const unsigned a = 2 + rng() % 6;
      while (s.size() < n) s += static_cast<char>('a' + rng() % a);
      break;
    }
    case 2: {  // runs of one byte
      while (s.size() < n)
        s.append(std::min<std::size_t>(n - s.size(), 1 + rng() % 700),
                 static_cast<char>(rng() % 3));
      break;
    }
    case 3: {  // words, like the lists in a DAT file
      // The draw below uses the number of words, 14, and must change with this list.
      static const char* words[] = {"Program",  ";",      "|",         "Files",  "1.0",
                                    "Zenvolta", "C:\\",   "Microsoft", "Update", "x64",
                                    "Ærlig",    "2.13.4", " ",         "Tools"};
      while (s.size() < n) s += words[rng() % 14];
      s.resize(n);
      break;
    }
    default: {  // copies of earlier text with changes, far and near
      while (s.size() < n) {
        if (s.size() > 16 && rng() % 3 != 0) {
          const std::size_t from = rng() % s.size();
          const std::size_t len = std::min<std::size_t>(1 + rng() % 400, s.size() - from);
          s += s.substr(from, len);
        } else {
          s += static_cast<char>(rng());
        }
      }
      s.resize(n);
    }
  }
  return s;
}

TEST(Lzss, ThousandRandomInputsRoundTrip) {
  std::mt19937 rng(20261216);
  for (int round = 0; round < 1000; ++round) {
    const std::string input = RandomInput(rng, round);
    const std::string packed = dat::LzssPack(input);
    std::string back, why;
    // Unpack needs the original size because texts of up to 4 bytes are stored bare, with nothing
    // in them to say so.
    ASSERT_TRUE(Unpack(packed, input.size(), &back, &why)) << "round " << round << ": " << why;
    ASSERT_EQ(back, input) << "round " << round;
  }
}

TEST(Lzss, PackFileWritesTheWncFile) {
  TempDir dir;
  EXPECT_EQ(dat::PackedPath("C:/TEMP/12345678.DAT"), "C:/TEMP/12345678.WNC");
  EXPECT_EQ(dat::PackFile(""), "");

  WriteFile(dir / "ABCD.DAT", "abcd");
  EXPECT_EQ(dat::PackFile(dir / "ABCD.DAT"), dir / "ABCD.WNC");
  EXPECT_EQ(ReadFile(dir / "ABCD.WNC"), "abcd##wnc##");

  WriteFile(dir / "E.DAT", "");
  EXPECT_EQ(dat::PackFile(dir / "E.DAT"), dir / "E.WNC");
  EXPECT_EQ(ReadFile(dir / "E.WNC"), "##wnc##");

  std::string dat(32767, '\0');
  // The literal is split because \x00 would otherwise take the digits after it into the escape,
  // and the length is given because the text holds NUL bytes.
  dat.replace(0, 20,
              "\x08\x00\x10\x00"
              "00:0C:29:3A:4B:5C",
              20);
  WriteFile(dir / "F.DAT", dat);
  WriteFile(dir / "F.WNC", std::string(100000, 'x'));  // an old file is emptied first
  ASSERT_EQ(dat::PackFile(dir / "F.DAT"), dir / "F.WNC");
  const std::string wnc = ReadFile(dir / "F.WNC");
  ASSERT_GE(wnc.size(), 7u);
  EXPECT_EQ(wnc.substr(wnc.size() - 7), "##wnc##");
  std::string back, why;
  // The mark is cut off first, as Unpack rejects bytes after the last token.
  ASSERT_TRUE(Unpack(wnc.substr(0, wnc.size() - 7), dat.size(), &back, &why)) << why;
  EXPECT_EQ(back, dat);
}

TEST(Lzss, PackFileFailuresGiveTheInputPathAndAReason) {
  TempDir dir;
  std::string error;
  EXPECT_EQ(dat::PackFile(dir / "missing.DAT", &error), dir / "missing.DAT");
  EXPECT_FALSE(error.empty());

  // The packed file's place is taken by a link: it is not followed.
  WriteFile(dir / "G.DAT", "abcdefgh");
  WriteFile(dir / "target", "keep");
  std::filesystem::create_symlink(dir / "target", dir / "G.WNC");
  // Cleared so that the first failure's reason cannot pass for the second's.
  error.clear();
  EXPECT_EQ(dat::PackFile(dir / "G.DAT", &error), dir / "G.DAT");
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(dir / "target"), "keep");
}

}  // namespace
