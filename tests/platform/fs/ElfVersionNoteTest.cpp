// The build's version note read back from ELF images made here: the note, its absence, a
// damaged note and every cut of the file.

#include "platform/fs/FileVersion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Writes the low `bytes` bytes of value, lowest first, over bytes that must already exist:
// Put(image, 58, 64, 2) stores 0x40, 0x00. The image never grows here, so callers resize it first.
void Put(std::string& image, std::size_t at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) image[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A little-endian ELF64 image with a null section, the name table and one section of `body`.
std::string Elf(const std::string& sectionName, const std::string& body) {
  // The length 11 is given because the literal starts with a NUL, which would otherwise end it at
  // once. It also fixes the name offsets used below: ".shstrtab" starts at 1 and sectionName at
  // 11.
  const std::string names = std::string("\0.shstrtab\0", 11) + sectionName + '\0';
  std::string image(64, '\0');
  // The literal is split after \x7f because the E that follows is a hex digit and would be taken
  // into the escape.
  std::memcpy(image.data(),
              "\x7f"
              "ELF\x02\x01\x01",
              7);
  const std::size_t namesAt = image.size();
  image += names;
  const std::size_t bodyAt = image.size();
  image += body;
  // Rounds up to a multiple of 8 for the section table, so 125 becomes (125 + 7) / 8 * 8 = 128.
  image.resize((image.size() + 7) / 8 * 8);
  const std::size_t shoff = image.size();
  image.resize(shoff + 3 * 64);
  // ELF64 header fields: the table's offset, then the entry size of 64, the count of 3 and the
  // index 1 of the name section.
  Put(image, 40, shoff, 8);
  Put(image, 58, 64, 2);
  Put(image, 60, 3, 2);
  Put(image, 62, 1, 2);
  const auto section = [&](int i, std::uint32_t name, std::uint64_t offset, std::uint64_t size) {
    const std::size_t at = shoff + static_cast<std::size_t>(i) * 64;
    Put(image, at, name, 4);
    Put(image, at + 24, offset, 8);
    Put(image, at + 32, size, 8);
  };
  section(1, 1, namesAt, names.size());
  section(2, 11, bodyAt, body.size());
  return image;
}

std::optional<fsys::FileVersion> Parse(const std::string& image) {
  return fsys::ParseElfVersionNote(image.size(), [&](std::uint64_t off, void* dst, std::size_t n) {
    // Comparing n with what is left after off avoids the sum off + n, which could wrap; the first
    // test keeps the subtraction from going below zero.
    if (off > image.size() || n > image.size() - off) return false;
    std::memcpy(dst, image.data() + off, n);
    return true;
  });
}

TEST(ElfVersionNote, ReadsTheStampAndNothingElse) {
  const std::string note = fsys::VersionNoteBytes({3, 40000, 7, 65535});
  const auto v = Parse(Elf(fsys::kVersionNoteSection, note));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 3);
  EXPECT_EQ(v->minor, 40000);
  EXPECT_EQ(v->build, 7);
  EXPECT_EQ(v->revision, 65535);

  EXPECT_FALSE(Parse(Elf(".note.other", note)));
  std::string owner = note;
  // A note starts with three 4-byte words, so byte 12 is the first letter of the owner's name.
  owner[12] = 'X';  // another owner's note
  EXPECT_FALSE(Parse(Elf(fsys::kVersionNoteSection, owner)));
  EXPECT_FALSE(Parse(Elf(fsys::kVersionNoteSection, note.substr(0, 30))));
  EXPECT_FALSE(Parse("MZ not an ELF file"));
  EXPECT_FALSE(Parse(""));
}

// The section table ends exactly at the end of the image, so even a cut of one byte leaves the
// table incomplete.
TEST(ElfVersionNote, EveryCutOfTheFileGivesNothing) {
  const std::string image = Elf(fsys::kVersionNoteSection, fsys::VersionNoteBytes({1, 2, 3, 4}));
  for (std::size_t n = 0; n < image.size(); ++n) EXPECT_FALSE(Parse(image.substr(0, n))) << n;
}

}  // namespace
