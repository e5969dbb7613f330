/*
 * Extracts a four-part version from a program file: from the version resource of a PE image or
 * from a note section of an ELF file. ReadFileVersion and ReadElfVersionNote open the file and
 * pass their parser a reader callback, through which the parser fetches small pieces instead of
 * loading the whole file. Each parser checks a range against the file size before it calls the
 * reader. A missing, damaged or unexpected structure ends in an empty result, with no word on
 * which it was. VersionNoteBytes writes the note that the ELF parser expects, so the two must
 * change together.
 */
#include "platform/fs/FileVersion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace fsys {

namespace {

constexpr std::uint32_t kResourceTypeVersion = 16;
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::size_t kFixedInfoSize = 52;
// More sections or directory entries than any linker writes mark a damaged file.
constexpr std::uint32_t kMaxSections = 96;
constexpr std::uint32_t kMaxEntries = 4096;

// Bounds-checked little-endian reads over a PE file. It keeps a reference to the reader, which
// must outlive it.
class Image {
 public:
  Image(std::uint64_t size, const ByteReader& read) : size_(size), read_(read) {}

  bool Bytes(std::uint64_t off, void* dst, std::size_t n) const {
    // The offset is compared first so that the subtraction cannot wrap. With size 100 and offset
    // 98, two bytes pass and four fail, whereas off + n could overflow for a huge offset.
    if (off > size_ || n > size_ - off) return false;
    return read_(off, dst, n);
  }
  std::optional<std::uint16_t> U16(std::uint64_t off) const {
    unsigned char b[2];
    if (!Bytes(off, b, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::optional<std::uint32_t> U32(std::uint64_t off) const {
    unsigned char b[4];
    if (!Bytes(off, b, 4)) return std::nullopt;
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }

 private:
  std::uint64_t size_;
  const ByteReader& read_;
};

// The fields of a section header that tie addresses in memory to places in the file.
struct Section {
  std::uint32_t virtualAddress;
  std::uint32_t virtualSize;
  std::uint32_t rawSize;
  std::uint32_t rawOffset;
};

// The file offset of an address of the loaded image, inside a section's stored bytes, with
// room for `length` bytes.
std::optional<std::uint64_t> FileOffset(const std::vector<Section>& sections, std::uint32_t rva,
                                        std::uint32_t length) {
  for (const Section& s : sections) {
    // Only stored bytes count, because memory beyond rawSize has no place in the file. A section
    // at address 0x1000 with 0x200 bytes stored at 0x400 maps 0x1010 to 0x410, and 0x1200 maps to
    // nothing.
    const std::uint64_t extent = s.rawSize;
    if (rva < s.virtualAddress) continue;
    const std::uint64_t inside = static_cast<std::uint64_t>(rva) - s.virtualAddress;
    if (inside >= extent || length > extent - inside) continue;
    return static_cast<std::uint64_t>(s.rawOffset) + inside;
  }
  return std::nullopt;
}

// The first entry of a resource directory whose id is `id` (any entry when id is 0), as its
// offset from the start of the resource data; the high bit marks a subdirectory.
std::optional<std::uint32_t> FindEntry(const Image& img, std::uint64_t base, std::uint64_t limit,
                                       std::uint32_t dirOffset, std::uint32_t id) {
  const std::uint64_t dir = base + dirOffset;
  // The 16-byte directory header must lie within the resource data.
  if (dirOffset > limit || limit - dirOffset < 16) return std::nullopt;
  const auto named = img.U16(dir + 12);
  const auto ids = img.U16(dir + 14);
  if (!named || !ids) return std::nullopt;
  // Entries with string names come first, then those with numeric ids, in one array of 8-byte
  // records.
  const std::uint32_t count = static_cast<std::uint32_t>(*named) + *ids;
  if (count > kMaxEntries) return std::nullopt;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t entry = dir + 16 + 8ULL * i;
    if (entry + 8 > base + limit) return std::nullopt;
    const auto name = img.U32(entry);
    const auto target = img.U32(entry + 4);
    if (!name || !target) return std::nullopt;
    // With the high bit set the field refers to a string, so it must not be compared with a
    // numeric id.
    const bool isNamed = (*name & 0x80000000u) != 0;
    if (id == 0 || (!isNamed && *name == id)) return *target;
  }
  return std::nullopt;
}

// Walks from the DOS header to the PE header, the resource directory, the section table and down
// the resource tree to the version block. Each step takes its offset from the one before, so the
// order is fixed.
std::optional<FileVersion> Parse(const Image& img) {
  // A failed read gives an empty optional, which also differs from the expected value, so this one
  // test covers short files too.
  if (img.U16(0) != std::optional<std::uint16_t>(0x5A4D)) return std::nullopt;  // "MZ"
  const auto peOffset = img.U32(0x3C);
  if (!peOffset || img.U32(*peOffset) != std::optional<std::uint32_t>(0x00004550)) {
    return std::nullopt;  // "PE\0\0"
  }
  // The COFF header follows the 4-byte signature and is 20 bytes long, after which the optional
  // header starts.
  const std::uint64_t coff = static_cast<std::uint64_t>(*peOffset) + 4;
  const auto sectionCount = img.U16(coff + 2);
  const auto optionalSize = img.U16(coff + 16);
  if (!sectionCount || !optionalSize || *sectionCount > kMaxSections) return std::nullopt;
  const std::uint64_t opt = coff + 20;
  const auto magic = img.U16(opt);
  if (!magic) return std::nullopt;
  std::uint64_t countField, directories;
  // 0x10B marks the 32-bit layout and 0x20B the 64-bit one, whose wider fields push the count and
  // the directories 16 bytes further.
  if (*magic == 0x10B) {
    countField = 92;
    directories = 96;
  } else if (*magic == 0x20B) {
    countField = 108;
    directories = 112;
  } else {
    return std::nullopt;
  }
  const auto dirCount = img.U32(opt + countField);
  // The resource directory has index 2, so at least three 8-byte entries must exist and fit: 96 +
  // 24 = 120 bytes of optional header in the 32-bit layout.
  if (!dirCount || *dirCount < 3 || directories + 3 * 8 > *optionalSize) return std::nullopt;
  const auto resourceRva = img.U32(opt + directories + 2 * 8);
  const auto resourceSize = img.U32(opt + directories + 2 * 8 + 4);
  if (!resourceRva || !resourceSize || *resourceRva == 0 || *resourceSize == 0) {
    return std::nullopt;
  }

  std::vector<Section> sections;
  // The declared size is used here, not a fixed one, since the number of data directories may
  // vary. Each section header takes 40 bytes.
  const std::uint64_t table = opt + *optionalSize;
  for (std::uint32_t i = 0; i < *sectionCount; ++i) {
    const std::uint64_t s = table + 40ULL * i;
    const auto vsize = img.U32(s + 8);
    const auto va = img.U32(s + 12);
    const auto rawSize = img.U32(s + 16);
    const auto rawOffset = img.U32(s + 20);
    if (!vsize || !va || !rawSize || !rawOffset) return std::nullopt;
    sections.push_back({*va, *vsize, *rawSize, *rawOffset});
  }

  // The resource tree: type, then the first name, then the first language.
  const auto base = FileOffset(sections, *resourceRva, 16);
  if (!base) return std::nullopt;
  // The declared size may exceed what the section stores, so it is cut to the stored rest. With
  // 0x3000 declared, a section of 0x2000 stored bytes and a start 0x100 into it, the limit becomes
  // 0x1F00.
  std::uint32_t limit = *resourceSize;
  for (const Section& s : sections) {
    if (*resourceRva >= s.virtualAddress && *resourceRva - s.virtualAddress < s.rawSize) {
      limit = std::min<std::uint32_t>(limit, s.rawSize - (*resourceRva - s.virtualAddress));
    }
  }
  auto entry = FindEntry(img, *base, limit, 0, kResourceTypeVersion);
  // The type lookup and both rounds must lead to a subdirectory before the next descent; the last
  // round yields the language's entry. The fixed depth also means that a tree pointing back at
  // itself cannot loop.
  for (int level = 0; level < 2; ++level) {
    if (!entry || (*entry & 0x80000000u) == 0) return std::nullopt;
    entry = FindEntry(img, *base, limit, *entry & 0x7FFFFFFFu, 0);
  }
  // The last entry must be a leaf, with the high bit clear, and leave room for its 16-byte data
  // record.
  if (!entry || (*entry & 0x80000000u) != 0 || *entry > limit || limit - *entry < 16) {
    return std::nullopt;
  }
  // The tree's offsets count from the resource start, but this record holds an image address, so
  // it goes through FileOffset again.
  const auto dataRva = img.U32(*base + *entry);
  const auto dataSize = img.U32(*base + *entry + 4);
  if (!dataRva || !dataSize) return std::nullopt;

  // VS_VERSIONINFO: lengths, type, the key "VS_VERSION_INFO" in UTF-16, padding to 4 bytes,
  // then the fixed part.
  constexpr std::uint32_t kFixedAt = 6 + 16 * 2 + 2;  // 40, already 4-aligned
  // At least 40 + 52 = 92 bytes.
  if (*dataSize < kFixedAt + kFixedInfoSize) return std::nullopt;
  const auto data = FileOffset(sections, *dataRva, *dataSize);
  if (!data) return std::nullopt;
  const auto valueLength = img.U16(*data + 2);
  if (!valueLength || *valueLength < kFixedInfoSize) return std::nullopt;
  unsigned char key[32];
  if (!img.Bytes(*data + 6, key, sizeof key)) return std::nullopt;
  static constexpr char kKey[] = "VS_VERSION_INFO";
  // Sixteen UTF-16 units are compared, the closing NUL included, so a longer key does not pass.
  for (int i = 0; i < 16; ++i) {
    if (key[2 * i] != static_cast<unsigned char>(kKey[i]) || key[2 * i + 1] != 0) {
      return std::nullopt;
    }
  }
  if (img.U32(*data + kFixedAt) != std::optional<std::uint32_t>(kFixedInfoSignature)) {
    return std::nullopt;
  }
  // Each 32-bit word packs two parts, the high half first: 0x00060001 gives major 6 and minor 1.
  const auto ms = img.U32(*data + kFixedAt + 8);
  const auto ls = img.U32(*data + kFixedAt + 12);
  if (!ms || !ls) return std::nullopt;
  return FileVersion{static_cast<std::uint16_t>(*ms >> 16), static_cast<std::uint16_t>(*ms),
                     static_cast<std::uint16_t>(*ls >> 16), static_cast<std::uint16_t>(*ls)};
}

}  // namespace

// The temporary Image lives until Parse returns, so its reference to the reader stays valid.
std::optional<FileVersion> ParseFileVersion(std::uint64_t size, const ByteReader& read) {
  return Parse(Image(size, read));
}

std::optional<FileVersion> ParseFileVersion(std::string_view image) {
  // The copy needs no check of its own, because Image::Bytes has already compared the range with
  // the size passed below.
  const ByteReader read = [image](std::uint64_t off, void* dst, std::size_t n) {
    std::memcpy(dst, image.data() + off, n);
    return true;
  };
  return ParseFileVersion(image.size(), read);
}

namespace {

// Runs a parser over a regular file opened without following a link and without blocking.
std::optional<FileVersion> ParseOpenedFile(const std::filesystem::path& path,
                                           std::optional<FileVersion> (*parse)(std::uint64_t,
                                                                               const ByteReader&)) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the regular-file test on
  // the open descriptor then turns it down.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<FileVersion> version;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const ByteReader read = [fd](std::uint64_t off, void* dst, std::size_t n) {
      auto* out = static_cast<char*>(dst);
      while (n > 0) {
        // pread may deliver less than asked, so the loop goes on from where it stopped. Zero means
        // the file has become shorter than fstat reported, and the read fails.
        const ssize_t got = ::pread(fd, out, n, static_cast<off_t>(off));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        off += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
      }
      return true;
    };
    version = parse(static_cast<std::uint64_t>(st.st_size), read);
  }
  ::close(fd);
  return version;
}

constexpr char kElfMagic[] = {0x7f, 'E', 'L', 'F'};
constexpr char kNoteOwner[] = "Zenvolta";  // with its NUL: 9 bytes, padded to 12
constexpr std::uint32_t kNoteType = 1;
constexpr std::uint16_t kMaxElfSections = 4096;

// Starts at the highest byte and shifts down: 34 12 in hex gives 0x1234. At most 8 bytes fit the
// result.
std::uint64_t LittleEndian(const unsigned char* b, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = n; i > 0; --i) v = (v << 8) | b[i - 1];
  return v;
}

}  // namespace

std::optional<FileVersion> ReadFileVersion(const std::filesystem::path& path) {
  // ParseFileVersion is overloaded; the parameter type of ParseOpenedFile selects the one that
  // takes a reader.
  return ParseOpenedFile(path, &ParseFileVersion);
}

std::optional<FileVersion> ReadElfVersionNote(const std::filesystem::path& path) {
  return ParseOpenedFile(path, &ParseElfVersionNote);
}

// Finds the note by its section name, then compares it with the form VersionNoteBytes writes. The
// first section of that name decides: if its content does not fit, the search ends without a
// result.
std::optional<FileVersion> ParseElfVersionNote(std::uint64_t size, const ByteReader& read) {
  auto bytes = [&](std::uint64_t off, void* dst, std::size_t n) {
    return off <= size && n <= size - off && read(off, dst, n);
  };
  unsigned char ident[16];
  if (!bytes(0, ident, sizeof ident) || std::memcmp(ident, kElfMagic, 4) != 0) return {};
  if (ident[5] != 1) return {};  // little-endian only, as the build makes them
  // Byte 4 gives the class, 2 for 64-bit and 1 for 32-bit, and decides the offsets and widths read
  // below.
  const bool wide = ident[4] == 2;
  if (!wide && ident[4] != 1) return {};
  // Header fields: section table offset, entry size, count, index of the name table.
  unsigned char header[64];
  if (!bytes(0, header, wide ? 64 : 52)) return {};
  const std::uint64_t shoff = wide ? LittleEndian(header + 40, 8) : LittleEndian(header + 32, 4);
  const std::uint64_t shentsize = LittleEndian(header + (wide ? 58 : 46), 2);
  const std::uint64_t shnum = LittleEndian(header + (wide ? 60 : 48), 2);
  const std::uint64_t shstrndx = LittleEndian(header + (wide ? 62 : 50), 2);
  // Zero sections or a name table index outside the table leaves nothing to search.
  if (shnum == 0 || shnum > kMaxElfSections || shstrndx >= shnum) return {};
  // Entries may be larger than the known fields, so the file's own entry size serves as the
  // stride, but a smaller one would make reads overlap the next entry.
  if (shentsize < (wide ? 64u : 40u)) return {};
  struct Sect {
    std::uint32_t name;
    std::uint64_t offset;
    std::uint64_t size;
  };
  auto section = [&](std::uint64_t i) -> std::optional<Sect> {
    unsigned char e[64];
    if (!bytes(shoff + i * shentsize, e, wide ? 64 : 40)) return std::nullopt;
    Sect s;
    s.name = static_cast<std::uint32_t>(LittleEndian(e, 4));
    s.offset = wide ? LittleEndian(e + 24, 8) : LittleEndian(e + 16, 4);
    s.size = wide ? LittleEndian(e + 32, 8) : LittleEndian(e + 20, 4);
    return s;
  };
  const std::optional<Sect> names = section(shstrndx);
  if (!names) return {};
  // The closing NUL is part of the comparison, so a section whose name merely begins with the
  // wanted one does not match.
  const std::string wanted = std::string(kVersionNoteSection) + '\0';
  for (std::uint64_t i = 0; i < shnum; ++i) {
    const std::optional<Sect> s = section(i);
    // The name offset is tested before the subtraction, which would otherwise wrap. An unreadable
    // or unfitting section is passed over, not treated as the end of the search.
    if (!s || s->name >= names->size || wanted.size() > names->size - s->name) continue;
    std::string name(wanted.size(), '\0');
    if (!bytes(names->offset + s->name, name.data(), name.size()) || name != wanted) continue;
    const std::string expected = VersionNoteBytes({});
    if (s->size != expected.size()) return {};
    std::string note(expected.size(), '\0');
    if (!bytes(s->offset, note.data(), note.size())) return {};
    // Everything but the description must be as the stamp writes it.
    if (note.compare(0, 24, expected, 0, 24) != 0) return {};
    // The description starts after three 4-byte fields and the 12-byte owner: 12 + 12 = 24.
    const auto* d = reinterpret_cast<const unsigned char*>(note.data()) + 24;
    FileVersion v;
    v.major = static_cast<std::uint16_t>(LittleEndian(d, 2));
    v.minor = static_cast<std::uint16_t>(LittleEndian(d + 2, 2));
    v.build = static_cast<std::uint16_t>(LittleEndian(d + 4, 2));
    v.revision = static_cast<std::uint16_t>(LittleEndian(d + 6, 2));
    return v;
  }
  return {};
}

std::string VersionNoteBytes(const FileVersion& version) {
  std::string out;
  auto put = [&out](std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // The owner's length includes its NUL but not the padding, so 9 is written although 12 bytes
  // follow.
  put(sizeof kNoteOwner, 4);
  put(8, 4);
  put(kNoteType, 4);
  out.append(kNoteOwner, sizeof kNoteOwner);
  out.append(12 - sizeof kNoteOwner, '\0');
  for (std::uint16_t part : {version.major, version.minor, version.build, version.revision})
    put(part, 2);
  return out;
}

}  // namespace fsys
