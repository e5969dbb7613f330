#pragma once
// The DAT file: the unit record as record 1 of a random-access file of record length 32767,
// and the SOI companion file whose record replaces the software lists. The agent writes DAT
// files; the importers read both from folders that any PC writes to, so reading is checked
// against every length in the file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/dat/UnitRecord.h"

namespace dat {

constexpr std::size_t kDatRecordLength = 32767;
constexpr std::size_t kSoiRecordLengthManager = 20000;  // the manager's import
constexpr std::size_t kSoiRecordLengthServer = 32767;   // the import server

struct [[nodiscard]] DatStatus {
  enum Code {
    kOk,
    kOpenFailed,  // missing, not a regular file, a link, or no access
    kReadFailed,
    kCorrupt,  // a member that the record cannot hold
    kTooLong,  // the members do not fit the record
    kWriteFailed,
    kShort,  // the file ends before its record (a copy that broke off, a full disk)
  };
  Code code = kOk;
  std::string message;
  bool ok() const { return code == kOk; }
};

// Which file lay under a name when it was read: a newer delivery under the same name comes by
// a rename (another inode) or by writing the file again (another size or time).
struct FileStamp {
  bool valid = false;  // false: no regular file was there
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file at the path now (not followed through a link).
FileStamp StampOfPath(const std::filesystem::path& path);

// The bytes the members take, before the zero filler.
std::size_t UnitRecordSize(const UnitRecord& record);
// The 32767 bytes of the record; kTooLong when the members take more.
DatStatus EncodeUnitRecord(const UnitRecord& record, std::string* bytes);
// Reads the 76 members from one record; the filler after them is not looked at.
DatStatus DecodeUnitRecord(std::string_view recordBytes, UnitRecord* record);

// Record 1 of a file: its first recordLength bytes, zero bytes standing for whatever lies
// beyond the end of a shorter file; fileBytes gets how many of them the file held. Opens
// regular files only, and no symbolic link. stamp gets the opened file's stamp, taken before
// its bytes are read (a rewrite during the read leaves the file with another).
DatStatus ReadRecordBytes(const std::filesystem::path& path, std::size_t recordLength,
                          std::string* recordBytes, std::size_t* fileBytes = nullptr,
                          FileStamp* stamp = nullptr);

// The agent always writes the whole record, so a file shorter than one record is a cut copy
// (kShort) and is never read as a record; an empty file holds no identity and reads as a
// record of Empty members. A longer file gives its first record.
DatStatus ReadDatFile(const std::filesystem::path& path, UnitRecord* record,
                      FileStamp* stamp = nullptr);

// Makes a record fit the 32767 bytes by leaving out whole entries from the end of the two
// software lists (the longer list first) and adds a warning entry that says so to
// ErrorMessage, dated with dateText. Returns the number of entries left out, or -1 when even
// empty lists would not make the record fit (the record is then unchanged).
int FitUnitRecord(UnitRecord* record, const std::string& dateText);

// Writes the record as a 32767-byte DAT file: to a fresh file beside the path, renamed over
// the path once it is whole, then read back and compared. A record that does not fit is first
// shortened by FitUnitRecord (dropped gets the count); on failure the file at the path is left
// as it was. noteDate dates the warning entry; empty means now, in the general date form.
DatStatus WriteDatFile(const std::filesystem::path& path, const UnitRecord& record,
                       const std::string& noteDate = {}, int* dropped = nullptr);

// The SOI companion's record: member 0 is not used, members 1 and 2 replace the software lists.
struct SoftwareRecord {
  Variant Member0;
  Variant Software;
  Variant RegSoftware;
};

// The companion of a DAT file: its path with the last three characters replaced by "SOI".
std::filesystem::path SoftwareCompanionPath(const std::filesystem::path& datPath);
// The companion that lies beside the DAT file: that name, else one that differs only in letter
// case; empty when there is none.
std::filesystem::path FindSoftwareCompanion(const std::filesystem::path& datPath);
// Reads the companion with the reader's record length (kSoiRecordLengthManager or
// kSoiRecordLengthServer); members that do not fit that length, or that run past the end of
// the file (kShort, an empty file included), are an error, never a partial or empty list.
DatStatus ReadSoftwareRecord(const std::filesystem::path& path, std::size_t recordLength,
                             SoftwareRecord* record, FileStamp* stamp = nullptr);

}  // namespace dat
