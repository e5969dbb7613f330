/*
 * Tests the fixed-length unit record and its software companion, from single encoded values to
 * files on disk. A record is a run of variants, each a type code followed by its data, with two
 * plain integers among them and zero bytes filling the rest. One fixture record is compared with a
 * hex dump kept beside the tests and then reused for writing, replacing, stamping and truncation.
 * Damaged input of many kinds must end in a status code. The companion tests apply a looser length
 * rule, because its file may be shorter than the length the reader asks for.
 */
#include "common/dat/DatFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <random>
#include <sstream>

#include "common/dat/RandomRecord.h"
#include "tests/support/TestSupport.h"

namespace {

using dat::DatStatus;
using dat::UnitRecord;
using dat::Variant;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// The record of fixtures/unit-record.hex: every kind of value the file can carry.
UnitRecord FixtureRecord() {
  UnitRecord r;
  r.User = "Bjørn";
  r.PCMAC = "00:0C:29:3A:4B:5C";
  r.ipAdr = "10.0.0.25";
  // From here on the members take different variant types on purpose, so that each type's encoding
  // appears in the file.
  r.CPU = Variant::Integer(-3);
  r.MEM = Variant::Long(524288);
  r.Disk = Variant::Single(1.5f);
  r.OS = Variant::Double(2.5);
  r.Pixel = Variant::Currency(12345678);
  r.Datoversjon = Variant::Date(46372.75);
  r.CDROM = Variant::Boolean(true);
  r.Lydkort = Variant::Byte(200);
  // Null, the zero-length text on the next line and members never assigned (Empty) are three
  // different states, and the file must keep them apart.
  r.Nettverkskort = Variant::Null();
  r.Display = "";
  r.Datamaskinnavn = "PC-01";
  r.SoftWare = ";Word|1.0;Excel|2.0";
  r.ErrorMessage = ";12/16/2026 6:00:00 PM|Warning|Disk almost full";
  // The two status members are plain integers, stored without a type code.
  r.SystemStatus = -2;
  r.SNMPClient = 1;
  r.MonitorEDID = "€ edid";
  return r;
}

// Reads the dump as pairs of hex digits. The dump may stop after the last used byte, because the
// rest of the record is zeros and is added here.
std::string GoldenBytes() {
  std::istringstream in(
      ReadFile(testsupport::SourceDir() / "tests/common/dat/fixtures/unit-record.hex"));
  std::string line, bytes;
  while (std::getline(in, line)) {
    // Everything from "#" on is a remark. Without one, find gives npos and the whole line is kept.
    line = line.substr(0, line.find('#'));
    std::istringstream hex(line);
    std::string pair;
    while (hex >> pair) bytes.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
  }
  bytes.resize(dat::kDatRecordLength, '\0');
  return bytes;
}

void ExpectSameRecord(const UnitRecord& a, const UnitRecord& b) {
  for (int i = 0; i < dat::kUnitMemberCount; ++i) {
    // Gives null for the two plain integer members, which is why they are compared separately
    // after the loop.
    if (const Variant* v = dat::UnitVariantMember(a, i)) {
      EXPECT_TRUE(*v == *dat::UnitVariantMember(b, i)) << dat::UnitMemberName(i);
    }
  }
  EXPECT_EQ(a.SystemStatus, b.SystemStatus);
  EXPECT_EQ(a.SNMPClient, b.SNMPClient);
}

TEST(DatFile, FixtureRecordMatchesTheGoldenDumpAndReadsBack) {
  TempDir dir;
  const auto path = dir / "293A4B5C.DAT";
  ASSERT_TRUE(dat::WriteDatFile(path, FixtureRecord()).ok());
  const std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), dat::kDatRecordLength);
  const std::string golden = GoldenBytes();
  // Goes byte by byte and stops at the first mismatch, so that a failure names an offset to look
  // up in the dump.
  for (std::size_t i = 0; i < golden.size(); ++i)
    ASSERT_EQ(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(golden[i]))
        << "first difference at byte " << i;

  UnitRecord back;
  ASSERT_TRUE(dat::ReadDatFile(path, &back).ok());
  ExpectSameRecord(back, FixtureRecord());
  EXPECT_EQ(back.User.text(), "Bjørn");
  EXPECT_EQ(back.MonitorEDID.text(), "€ edid");
  EXPECT_TRUE(back.MAC.IsEmpty());
  EXPECT_TRUE(back.Nettverkskort.IsNull());
}

TEST(DatFile, PartExample) {
  UnitRecord r;
  r.User = "abc";
  std::string bytes;
  ASSERT_TRUE(dat::EncodeUnitRecord(r, &bytes).ok());
  // The type code 8 for text takes two bytes, low byte first, then a two-byte count of 3, then the
  // characters without an ending NUL.
  EXPECT_EQ(bytes.substr(0, 7), std::string("\x08\x00\x03\x00"
                                            "abc",
                                            7));
  // 75 Empty variants after User less the two raw integers: 2 bytes each.
  EXPECT_EQ(dat::UnitRecordSize(r), 7u + 74 * 2 + 4 - 2);
}

TEST(DatFile, WriteReplacesAnExistingFileWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  const auto path = dir / "PC-01.DAT";
  // Longer than a record, so writing over it in place without cutting it would leave a tail of
  // "x".
  WriteFile(path, std::string(40000, 'x'));
  ASSERT_TRUE(dat::WriteDatFile(path, FixtureRecord()).ok());
  EXPECT_TRUE(ReadFile(path) == GoldenBytes());
  int entries = 0;
  // The listing would reveal a temporary file left beside the target.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    ++entries;
    EXPECT_EQ(e.path().filename(), "PC-01.DAT");
  }
  EXPECT_EQ(entries, 1);
}

TEST(DatFile, WriteFailuresLeaveTheOldFileAndSaySo) {
  TempDir dir;
  EXPECT_EQ(dat::WriteDatFile(dir / "missing" / "A.DAT", FixtureRecord()).code,
            DatStatus::kWriteFailed);

  // Too long even without software lists: the file already there stays as it was.
  const auto path = dir / "A.DAT";
  WriteFile(path, "old");
  UnitRecord big = FixtureRecord();
  // HDC is not a software list, so shortening the lists cannot make room for it.
  big.HDC = std::string(33000, 'h');
  DatStatus s = dat::WriteDatFile(path, big);
  EXPECT_EQ(s.code, DatStatus::kTooLong);
  EXPECT_FALSE(s.message.empty());
  EXPECT_EQ(ReadFile(path), "old");

  // A directory in the file's place.
  std::filesystem::create_directory(dir / "B.DAT");
  EXPECT_EQ(dat::WriteDatFile(dir / "B.DAT", FixtureRecord()).code, DatStatus::kWriteFailed);
}

TEST(DatFile, LongSoftwareListsLoseWholeTrailingEntriesWithAWarning) {
  UnitRecord r = FixtureRecord();
  std::string sw, reg;
  // Each entry begins with ";" and contains no other, so counting semicolons counts entries.
  for (int i = 0; i < 900; ++i)
    sw += ";Program " + std::to_string(i) + "|C:\\Files\\P" + std::to_string(i);
  for (int i = 0; i < 1200; ++i) reg += ";Ærlig " + std::to_string(i) + "|1.0|C:\\|Maker|||";
  r.SoftWare = sw;
  r.RegSoftWare = reg;
  // Makes sure the record really overflows; otherwise the test would pass without any shortening.
  ASSERT_GT(dat::UnitRecordSize(r), dat::kDatRecordLength);

  TempDir dir;
  int dropped = -1;
  // The given time text goes into the warning, and the count of entries left out comes back
  // through the last argument.
  ASSERT_TRUE(dat::WriteDatFile(dir / "X.DAT", r, "1/2/2027 3:04:05 AM", &dropped).ok());
  EXPECT_GT(dropped, 0);
  UnitRecord back;
  ASSERT_TRUE(dat::ReadDatFile(dir / "X.DAT", &back).ok());
  const std::string& bsw = back.SoftWare.text();
  const std::string& breg = back.RegSoftWare.text();
  // Prefixes made of whole entries: the next character of the original starts an entry.
  EXPECT_EQ(sw.compare(0, bsw.size(), bsw), 0);
  EXPECT_EQ(reg.compare(0, breg.size(), breg), 0);
  // Either the list is complete or the cut falls just before the ";" of the next entry, so no
  // entry is left half written.
  EXPECT_TRUE(bsw.size() == sw.size() || sw[bsw.size()] == ';');
  EXPECT_TRUE(breg.size() == reg.size() || reg[breg.size()] == ';');
  const int kept = static_cast<int>(std::count(bsw.begin(), bsw.end(), ';') +
                                    std::count(breg.begin(), breg.end(), ';'));
  // 900 program entries and 1200 registry entries went in, and each must be either kept or counted
  // as dropped.
  EXPECT_EQ(kept + dropped, 2100);
  const std::string note =
      ";1/2/2027 3:04:05 AM|Warning|Software list shortened: " + std::to_string(dropped) +
      " entries left out to fit the unit record";
  // The warning is appended to the messages already there. It takes room in the same record, so
  // the shortening has to allow for its length too.
  EXPECT_EQ(back.ErrorMessage.text(), ";12/16/2026 6:00:00 PM|Warning|Disk almost full" + note);
  EXPECT_LE(dat::UnitRecordSize(back), dat::kDatRecordLength);
  // Only as much as needed was dropped: one entry more would not have fitted.
  EXPECT_GT(dat::UnitRecordSize(back) + 40, dat::kDatRecordLength);
}

TEST(DatFile, DamagedRecordsAreErrorsNotReadsPastTheEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    DatStatus::Code code;
  };
  std::string goodPrefix = GoldenBytes();
  std::string unknownType = goodPrefix;
  unknownType[0] = 9;  // an object reference
  std::string longText(dat::kDatRecordLength, '\0');
  longText[0] = 8;
  // The count bytes FF 7F, low byte first, make 32767.
  longText[2] = '\xFF';
  longText[3] = '\x7F';  // 32767 bytes of text cannot follow the count
  std::string edgeText(dat::kDatRecordLength, '\0');
  // Member 0 a text that ends exactly at the end of the record: member 1 has no bytes left.
  edgeText[0] = 8;
  // Four bytes go to the type code and the count, so a text of this length uses up the record
  // exactly.
  const std::size_t n = dat::kDatRecordLength - 4;
  edgeText[2] = static_cast<char>(n & 0xFF);
  edgeText[3] = static_cast<char>(n >> 8);
  // Member 0 a date of the given serial, the other members Empty.
  const auto dated = [](double serial) {
    std::string b(dat::kDatRecordLength, '\0');
    b[0] = 7;
    std::memcpy(&b[2], &serial, 8);
    return b;
  };
  // The date limits are tested from both sides. For negative serials the fraction is a time of day
  // added to the whole day, so -657434.5 is noon on the first day of the year 100 and valid, while
  // -657435 is the day before and refused.
  const Case cases[] = {
      {"unknown type code", unknownType, DatStatus::kCorrupt},
      {"date far past the year 9999", dated(3.88174e130), DatStatus::kCorrupt},
      {"date not a number", dated(std::nan("")), DatStatus::kCorrupt},
      {"date before the year 100", dated(-657435.0), DatStatus::kCorrupt},
      {"date on the first day of the year 100", dated(-657434.5), DatStatus::kOk},
      {"date on the last day of the year 9999", dated(2958465.5), DatStatus::kOk},
      {"text longer than the record", longText, DatStatus::kCorrupt},
      {"text filling the record", edgeText, DatStatus::kCorrupt},
      {"all zero: every member Empty", std::string(dat::kDatRecordLength, '\0'), DatStatus::kOk},
  };
  for (const Case& c : cases) {
    UnitRecord r;
    DatStatus s = dat::DecodeUnitRecord(c.bytes, &r);
    EXPECT_EQ(s.code, c.code) << c.name << ": " << s.message;
    if (!s.ok()) {
      // The message must say which member was unreadable.
      EXPECT_NE(s.message.find("member"), std::string::npos) << c.name;
    }
  }
}

TEST(DatFile, FilesFromOtherPcsAreOpenedOnlyAsRegularFiles) {
  TempDir dir;
  UnitRecord r;
  EXPECT_EQ(dat::ReadDatFile(dir / "none.DAT", &r).code, DatStatus::kOpenFailed);
  std::filesystem::create_directory(dir / "dir.DAT");
  EXPECT_EQ(dat::ReadDatFile(dir / "dir.DAT", &r).code, DatStatus::kOpenFailed);
  ASSERT_TRUE(dat::WriteDatFile(dir / "real.DAT", FixtureRecord()).ok());
  // The link leads to a file that reads well, so the refusal is due to the link itself.
  std::filesystem::create_symlink(dir / "real.DAT", dir / "link.DAT");
  EXPECT_EQ(dat::ReadDatFile(dir / "link.DAT", &r).code, DatStatus::kOpenFailed);

}

// The stamp of a read is the opened file's: another file later under the name has another;
// a file that cannot be opened leaves none.
TEST(DatFile, AReadStampsTheFileItOpened) {
  TempDir dir;
  const std::filesystem::path path = dir / "A.DAT";
  ASSERT_TRUE(dat::WriteDatFile(path, FixtureRecord()).ok());
  UnitRecord r;
  dat::FileStamp read;
  ASSERT_TRUE(dat::ReadDatFile(path, &r, &read).ok());
  EXPECT_TRUE(read.valid);
  // The stamp taken from the opened file must equal one taken by path while the name still leads
  // to the same file.
  EXPECT_EQ(read, dat::StampOfPath(path));
  EXPECT_EQ(read.size, static_cast<std::int64_t>(dat::kDatRecordLength));
  // A delivery by rename is another inode; the writer delivers that way.
  ASSERT_TRUE(dat::WriteDatFile(path, FixtureRecord()).ok());
  // Content and size are the same as before, so the stamp has to tell the files apart by more than
  // those.
  EXPECT_NE(read, dat::StampOfPath(path));
  std::filesystem::create_symlink(path, dir / "link.DAT");
  dat::FileStamp none;
  EXPECT_EQ(dat::ReadDatFile(dir / "link.DAT", &r, &none).code, DatStatus::kOpenFailed);
  // A refused open must not leave a stamp that could later match some file.
  EXPECT_FALSE(none.valid);
  EXPECT_FALSE(dat::StampOfPath(dir / "link.DAT").valid);
  EXPECT_FALSE(dat::StampOfPath(dir / "none.DAT").valid);
}

// A file cut short (a copy that broke off, a full disk) is damaged at any length, even when
// every member it holds reads; an empty one holds no identity; a longer one gives record 1.
TEST(DatFile, AFileShorterThanOneRecordIsDamagedAndNamesItsLength) {
  TempDir dir;
  const std::string golden = GoldenBytes();
  // Runs from a single byte to one byte less than a full record. All of them must be refused, even
  // where only filling zeros are lost.
  for (std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{313}, std::size_t{700},
                             dat::kDatRecordLength - 1}) {
    WriteFile(dir / "cut.DAT", golden.substr(0, length));
    UnitRecord r;
    // A preset value shows that a failed read does not touch the caller's record.
    r.User = "untouched";
    const DatStatus s = dat::ReadDatFile(dir / "cut.DAT", &r);
    EXPECT_EQ(s.code, DatStatus::kShort) << length;
    EXPECT_NE(s.message.find("holds " + std::to_string(length) + " bytes"), std::string::npos)
        << s.message;
    EXPECT_NE(s.message.find((dir / "cut.DAT").string()), std::string::npos) << s.message;
    EXPECT_EQ(r.User.text(), "untouched");
  }
  UnitRecord r;
  WriteFile(dir / "empty.DAT", "");
  ASSERT_TRUE(dat::ReadDatFile(dir / "empty.DAT", &r).ok());
  EXPECT_TRUE(r.User.IsEmpty());
  EXPECT_TRUE(r.PCMAC.IsEmpty());
  // Bytes after the first record are ignored and do not count as damage.
  WriteFile(dir / "long.DAT", golden + "a second record that nobody reads");
  ASSERT_TRUE(dat::ReadDatFile(dir / "long.DAT", &r).ok());
  ExpectSameRecord(r, FixtureRecord());
}

TEST(DatFile, RandomBytesNeverCrashTheReader) {
  // The fixed seed makes every run use the same bytes, so a failure can be repeated.
  std::mt19937 rng(7);
  int decoded = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes(dat::kDatRecordLength, '\0');
    // Mostly small codes and lengths, so that reads get deep into the record.
    const std::size_t used = rng() % 2000;
    // About three quarters of the bytes are 0 to 11 and the others take the full range. Bytes
    // after the used part stay zero and read as Empty members.
    for (std::size_t i = 0; i < used; ++i)
      bytes[i] = static_cast<char>(rng() % 4 == 0 ? rng() % 256 : rng() % 12);
    UnitRecord r;
    if (dat::DecodeUnitRecord(bytes, &r).ok()) ++decoded;
  }
  // If no round decoded, the bytes would be failing too early to test the later members.
  EXPECT_GT(decoded, 0);
}

TEST(SoftwareRecord, CompanionPathAndBothRecordLengths) {
  EXPECT_EQ(dat::SoftwareCompanionPath("/srv/db/00AA11BB22CC.DAT"), "/srv/db/00AA11BB22CC.SOI");
  TempDir dir;
  EXPECT_EQ(dat::FindSoftwareCompanion(dir / "A.DAT"), "");
  // The companion is found with a lower-case extension as well, while the computed path above uses
  // upper case.
  WriteFile(dir / "B.soi", "");
  EXPECT_EQ(dat::FindSoftwareCompanion(dir / "B.DAT"), dir / "B.soi");
  dat::RecordWriter w(dat::kSoiRecordLengthServer);
  // The order matters: the reader skips the first variant and takes the second as Software and the
  // third as RegSoftware.
  w.PutVariant(Variant("ignored"));
  w.PutVariant(Variant(";Word|1.0"));
  w.PutVariant(Variant(std::string(25000, 'r')));
  WriteFile(dir / "A.SOI", w.Finish());

  dat::SoftwareRecord soi;
  ASSERT_TRUE(dat::ReadSoftwareRecord(dir / "A.SOI", dat::kSoiRecordLengthServer, &soi).ok());
  EXPECT_EQ(soi.Software.text(), ";Word|1.0");
  EXPECT_EQ(soi.RegSoftware.text().size(), 25000u);
  // The manager reads 20000 bytes: the long list does not fit and is an error, not a part.
  soi = {};
  // The same file is read again with the shorter length, and 25000 characters cannot fit in 20000
  // bytes.
  DatStatus s = dat::ReadSoftwareRecord(dir / "A.SOI", dat::kSoiRecordLengthManager, &soi);
  EXPECT_EQ(s.code, DatStatus::kCorrupt);
  EXPECT_TRUE(soi.RegSoftware.IsEmpty());
}

// The companion's length is its writer's: members that all lie in the file read, a member that
// runs past the file's end (or an empty file) never gives a partial or empty list.
TEST(SoftwareRecord, ACompanionCutInsideItsMembersIsDamaged) {
  TempDir dir;
  dat::RecordWriter w(dat::kSoiRecordLengthServer);
  w.PutVariant(Variant("x"));
  w.PutVariant(Variant(";Word|1.0"));
  w.PutVariant(Variant(";Excel|2.0"));
  const std::string whole = w.Finish();
  // Counts the bytes taken by the three members, without the filling, which makes it the shortest
  // length that can still be read.
  const std::size_t members = w.Used();
  struct Case {
    std::size_t length;
    DatStatus::Code code;
  } cases[] = {{0, DatStatus::kShort},
               {1, DatStatus::kShort},
               {members - 1, DatStatus::kShort},
               {members, DatStatus::kOk},
               {whole.size(), DatStatus::kOk}};
  // One byte less than the members is refused and the exact length is accepted, although it is far
  // below the record length. Here the end of the last member decides, unlike in the unit record.
  for (const Case& c : cases) {
    WriteFile(dir / "A.SOI", whole.substr(0, c.length));
    // Both readers must reach the same verdict, because the members end well before either length.
    for (std::size_t recordLength : {dat::kSoiRecordLengthManager, dat::kSoiRecordLengthServer}) {
      dat::SoftwareRecord soi;
      const DatStatus s = dat::ReadSoftwareRecord(dir / "A.SOI", recordLength, &soi);
      EXPECT_EQ(s.code, c.code) << c.length << ": " << s.message;
      if (s.ok()) {
        EXPECT_EQ(soi.RegSoftware.text(), ";Excel|2.0");
      } else {
        EXPECT_NE(s.message.find("holds " + std::to_string(c.length) + " bytes"),
                  std::string::npos)
            << s.message;
        // With one byte missing at the end, Software itself is still complete in the file, yet it
        // is not handed out: the read gives all of its members or none.
        EXPECT_TRUE(soi.Software.IsEmpty());
      }
    }
  }
}

}  // namespace
