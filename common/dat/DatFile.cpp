/*
 * Carries unit records between memory and DAT files, and reads the software lists from a SOI
 * companion. Reading goes through ReadRecordBytes, which returns a zero-filled buffer and the
 * count of bytes the file really held; a RecordReader then takes the members in file order.
 * Writing shortens a record that is too long, encodes it, replaces the file and compares what it
 * reads back. Records are built in locals and moved to the caller after the last check, so a
 * failed decode leaves the caller's record unchanged. Sizes are counted in Windows-1252 bytes,
 * while the Variants hold UTF-8 text.
 */
#include "common/dat/DatFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/dat/RandomRecord.h"
#include "common/text/VbDate.h"
#include "base/text/Cp1252.h"
#include "platform/fs/Files.h"

namespace dat {
namespace {

DatStatus Fail(DatStatus::Code code, std::string message) {
  return DatStatus{code, std::move(message)};
}

// Reads errno, so call it before anything else, such as close(), can change the value.
std::string Errno(const std::filesystem::path& p) {
  return p.string() + ": " + std::strerror(errno);
}

// The order must match DecodeUnitRecord, because the bytes carry no member names. The two 16-bit
// members go out as raw integers without a type code, which is why they need branches of their
// own.
void PutRecord(RecordWriter& w, const UnitRecord& r) {
  for (int i = 0; i < kUnitMemberCount; ++i) {
    if (i == kSystemStatusMember) {
      w.PutInteger(r.SystemStatus);
    } else if (i == kSNMPClientMember) {
      w.PutInteger(r.SNMPClient);
    } else {
      w.PutVariant(*UnitVariantMember(r, i));
    }
  }
}

// Drops the last entry of a ";"-separated list (Windows-1252 bytes); false when it is empty.
bool DropLastEntry(std::string& list) {
  if (list.empty()) return false;
  std::size_t cut = list.rfind(';');
  // "A;B;C" becomes "A;B", then "A"; with no separator left, the last entry goes and the list is
  // empty.
  list.resize(cut == std::string::npos ? 0 : cut);
  return true;
}

// Anything but a regular file gives a stamp with valid == false and zeros in the other fields.
FileStamp StampOfStat(const struct stat& st) {
  FileStamp s;
  if (!S_ISREG(st.st_mode)) return s;
  s.valid = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  // The cast comes before the multiplication so that the product is computed in 64 bits.
  s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

}  // namespace

FileStamp StampOfPath(const std::filesystem::path& path) {
  struct stat st {};
  // lstat looks at a link itself, so a symbolic link gives an invalid stamp, in line with
  // ReadRecordBytes, which refuses to open one.
  if (::lstat(path.c_str(), &st) != 0) return {};
  return StampOfStat(st);
}

std::size_t UnitRecordSize(const UnitRecord& record) {
  std::size_t n = 4;  // the two 16-bit members
  // UnitVariantMember gives null for the two 16-bit members; their 4 bytes are already in n.
  for (int i = 0; i < kUnitMemberCount; ++i)
    if (const Variant* v = UnitVariantMember(record, i)) n += EncodedSize(*v);
  return n;
}

DatStatus EncodeUnitRecord(const UnitRecord& record, std::string* bytes) {
  RecordWriter w(kDatRecordLength);
  PutRecord(w, record);
  // The writer keeps appending past the record length, so Used() can name the full size in the
  // message; *bytes is not touched on this path.
  if (w.Overflow())
    return Fail(DatStatus::kTooLong, "the unit record takes " + std::to_string(w.Used()) +
                                         " bytes, more than " + std::to_string(kDatRecordLength));
  *bytes = w.Finish();
  return {};
}

DatStatus DecodeUnitRecord(std::string_view recordBytes, UnitRecord* record) {
  RecordReader r(recordBytes);
  UnitRecord out;
  for (int i = 0; i < kUnitMemberCount; ++i) {
    bool ok;
    if (i == kSystemStatusMember) {
      ok = r.GetInteger(&out.SystemStatus);
    } else if (i == kSNMPClientMember) {
      ok = r.GetInteger(&out.SNMPClient);
    } else {
      ok = r.GetVariant(UnitVariantMember(out, i));
    }
    // A failed read leaves the reader at the start of the member, so Offset() is the position of
    // its first byte.
    if (!ok)
      return Fail(DatStatus::kCorrupt, std::string("member ") + std::to_string(i) + " (" +
                                           UnitMemberName(i) + ") at byte " +
                                           std::to_string(r.Offset()) + ": " + r.Error());
  }
  *record = std::move(out);
  return {};
}

DatStatus ReadRecordBytes(const std::filesystem::path& path, std::size_t recordLength,
                          std::string* recordBytes, std::size_t* fileBytes,
                          FileStamp* stamp) {
  // O_NOFOLLOW refuses a symbolic link as the last path component, and O_NONBLOCK keeps open()
  // from waiting for a writer when the path is a FIFO.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(DatStatus::kOpenFailed, Errno(path));
  struct stat st {};
  // Checks the opened descriptor rather than the path, so the answer holds for the very file that
  // is read below, even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Fail(DatStatus::kOpenFailed, path.string() + ": not a regular file");
  }
  if (stamp) *stamp = StampOfStat(st);
  // The zeros set here are the filler for a short file: one of 100 bytes read with length 32767
  // leaves 32667 zero bytes and sets done to 100.
  std::string buf(recordLength, '\0');
  std::size_t done = 0;
  while (done < recordLength) {
    // read() may deliver less than asked for, so the loop continues at done until the record is
    // full or the file ends.
    ssize_t n = ::read(fd, buf.data() + done, recordLength - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is built before close(), which may overwrite errno.
      DatStatus s = Fail(DatStatus::kReadFailed, Errno(path));
      ::close(fd);
      return s;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  *recordBytes = std::move(buf);
  if (fileBytes) *fileBytes = done;
  return {};
}

DatStatus ReadDatFile(const std::filesystem::path& path, UnitRecord* record, FileStamp* stamp) {
  std::string bytes;
  std::size_t held = 0;
  DatStatus s = ReadRecordBytes(path, kDatRecordLength, &bytes, &held, stamp);
  if (!s.ok()) return s;
  // An empty file passes on purpose: its all-zero buffer decodes as 74 Empty variants of 2 bytes
  // and two zero integers, 152 bytes in all.
  if (held > 0 && held < kDatRecordLength)
    return Fail(DatStatus::kShort, path.string() + ": the file holds " + std::to_string(held) +
                                       " bytes, less than one record of " +
                                       std::to_string(kDatRecordLength));
  s = DecodeUnitRecord(bytes, record);
  if (!s.ok()) s.message = path.string() + ": " + s.message;
  return s;
}

int FitUnitRecord(UnitRecord* record, const std::string& dateText) {
  if (UnitRecordSize(*record) <= kDatRecordLength) return 0;
  // All changes go to a copy, so a return of -1 leaves *record as it was.
  UnitRecord r = *record;
  std::string software, regSoftware;
  r.SoftWare.ToText(&software);
  r.RegSoftWare.ToText(&regSoftware);
  // In this form the string length equals the bytes the list takes in the record.
  software = text::Utf8ToCp1252(software);
  regSoftware = text::Utf8ToCp1252(regSoftware);
  std::string messages;
  if (!r.ErrorMessage.ToText(&messages)) messages.clear();

  // Everything but the two lists; the lists are counted as Windows-1252 bytes below.
  r.SoftWare = Variant("");
  // The emptied lists still count 4 bytes each in UnitRecordSize, for type code and text length,
  // so adding the two list sizes below gives the exact total.
  r.RegSoftWare = Variant("");
  int dropped = 0;
  for (;;) {
    // The note is rebuilt in each pass because its own length grows with the digits of the count,
    // for instance from 9 to 10 entries.
    r.ErrorMessage = Variant(messages + ";" + dateText + "|Warning|Software list shortened: " +
                             std::to_string(dropped) + " entries left out to fit the unit record");
    if (UnitRecordSize(r) + software.size() + regSoftware.size() <= kDatRecordLength) break;
    std::string& longer = software.size() >= regSoftware.size() ? software : regSoftware;
    // The longer list can be empty only when both are, so nothing is left to drop.
    if (!DropLastEntry(longer)) return -1;
    ++dropped;
  }
  // Back to UTF-8, the form that EncodedSize and PutVariant convert from.
  r.SoftWare = Variant(text::Cp1252ToUtf8(software));
  r.RegSoftWare = Variant(text::Cp1252ToUtf8(regSoftware));
  *record = std::move(r);
  return dropped;
}

DatStatus WriteDatFile(const std::filesystem::path& path, const UnitRecord& record,
                       const std::string& noteDate, int* dropped) {
  if (dropped) *dropped = 0;
  UnitRecord r = record;
  if (UnitRecordSize(r) > kDatRecordLength) {
    int n = FitUnitRecord(&r, noteDate.empty() ? GeneralDateText(text::Now()) : noteDate);
    if (n < 0)
      return Fail(DatStatus::kTooLong, "the unit record does not fit " +
                                           std::to_string(kDatRecordLength) +
                                           " bytes even without its software lists");
    if (dropped) *dropped = n;
  }
  std::string bytes;
  DatStatus s = EncodeUnitRecord(r, &bytes);
  if (!s.ok()) return s;

  if (int err = fsys::WriteFileAtomic(path, bytes, 0644))
    return Fail(DatStatus::kWriteFailed, path.string() + ": " + std::strerror(err));
  std::string back;
  // Asks for one byte more than a record: if the file ends where it should, that byte is zero
  // filler.
  DatStatus rs = ReadRecordBytes(path, kDatRecordLength + 1, &back);
  // The status is tested first because back stays empty after a failed read and must not be
  // indexed then.
  if (!rs.ok() || back.compare(0, kDatRecordLength, bytes) != 0 || back[kDatRecordLength] != '\0')
    return Fail(DatStatus::kWriteFailed,
                path.string() + ": the file does not read back as written");
  std::error_code ec;
  // Catches extra zero bytes at the end, which look like filler in the comparison above. If
  // file_size fails it returns the largest value, which also counts as a wrong length.
  if (std::filesystem::file_size(path, ec) != kDatRecordLength)
    return Fail(DatStatus::kWriteFailed, path.string() + ": the file has the wrong length");
  return {};
}

std::filesystem::path SoftwareCompanionPath(const std::filesystem::path& datPath) {
  std::string s = datPath.string();
  // "12345678.DAT" is cut to "12345678." and becomes "12345678.SOI"; a path of fewer than three
  // characters gives just "SOI".
  s.resize(s.size() >= 3 ? s.size() - 3 : 0);
  return s + "SOI";
}

std::filesystem::path FindSoftwareCompanion(const std::filesystem::path& datPath) {
  const std::filesystem::path soi = SoftwareCompanionPath(datPath);
  std::filesystem::path folder = soi.parent_path();
  // A bare file name has no parent path, so the search runs in the current directory.
  if (folder.empty()) folder = ".";
  return fsys::FindNoCase(folder, soi.filename().string());
}

DatStatus ReadSoftwareRecord(const std::filesystem::path& path, std::size_t recordLength,
                             SoftwareRecord* record, FileStamp* stamp) {
  std::string bytes;
  std::size_t held = 0;
  DatStatus s = ReadRecordBytes(path, recordLength, &bytes, &held, stamp);
  if (!s.ok()) return s;
  // The zero filler stands for the rest of the record only where the file has it.
  RecordReader r(std::string_view(bytes).substr(0, held));
  SoftwareRecord out;
  Variant* members[] = {&out.Member0, &out.Software, &out.RegSoftware};
  for (int i = 0; i < 3; ++i) {
    if (r.GetVariant(members[i])) continue;
    // Unlike a DAT file, a companion shorter than the record length is accepted as long as its
    // three members end within the bytes held; the length only decides which error is reported
    // here.
    if (held < recordLength)
      return Fail(DatStatus::kShort, path.string() + ": member " + std::to_string(i) +
                                         " runs past the end of the file, which holds " +
                                         std::to_string(held) + " bytes");
    return Fail(DatStatus::kCorrupt, path.string() + ": member " + std::to_string(i) +
                                         " at byte " + std::to_string(r.Offset()) + ": " +
                                         r.Error());
  }
  *record = std::move(out);
  return {};
}

}  // namespace dat
