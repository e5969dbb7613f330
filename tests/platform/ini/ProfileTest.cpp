/*
 * Exercises the reading and writing of INI entries against small files laid down byte by byte in a
 * temporary directory. Tests put raw bytes on disk, read them back through the profile functions,
 * or write an entry and compare the whole file with the bytes expected. Names and values pass
 * through the calls as UTF-8 while the files hold Windows-1252, so lengths and expected strings
 * differ between the two sides. The last tests alternate changes and reads, because an answer from
 * an earlier parse must not outlive the file it came from.
 */
#include "platform/ini/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "base/text/Cp1252.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using ini::GetPrivateProfileString;
using ini::WritePrivateProfileString;
using testsupport::ReadFile;
using testsupport::WriteFile;

// The file does not exist until a test creates it, which lets tests start from a missing file, a
// FIFO, a directory or a link at the same path.
class Profile : public ::testing::Test {
 protected:
  fs::path Write(std::string_view bytes) {
    WriteFile(file_, bytes);
    return file_;
  }
  // The default "def" tells a missing entry from one that is present but empty, which reads as "".
  // No size is passed, so results stop at 254 characters.
  std::string Get(std::string_view section, std::string_view key, std::string_view def = "def") {
    return GetPrivateProfileString(section, key, def, file_);
  }
  testsupport::TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in declaration
  // order.
  fs::path file_ = dir_ / "LUMITAX.INI";
};

TEST_F(Profile, LongValueReadsAs254Characters) {
  Write("[Options]\r\nLong=" + std::string(300, 'x') + "\r\nNordic=" + std::string(300, '\xE6') +
        "\r\n");
  EXPECT_EQ(Get("Options", "Long"), std::string(254, 'x'));
  // Counted in encoded bytes: "æ" is one byte on disk and two in UTF-8.
  std::string nordic = Get("Options", "Nordic");
  // 254 characters of two UTF-8 bytes each make 508; a limit counted on the converted text would
  // give 254 bytes.
  EXPECT_EQ(nordic.size(), 508u);
  EXPECT_EQ(nordic.substr(0, 2), "æ");
  // The size counts a terminator as the Windows call does, so 11 leaves room for 10 characters and
  // 0 leaves room for none.
  EXPECT_EQ(GetPrivateProfileString("Options", "Long", "", file_, 11), std::string(10, 'x'));
  EXPECT_EQ(GetPrivateProfileString("Options", "Long", "", file_, 0), "");
  // The explicit length 22 carries the bytes after the NUL; built from the literal alone, the
  // string would end at "ab".
  Write(std::string("[Options]\r\nNul=ab\0cd\r\n", 22));
  EXPECT_EQ(Get("Options", "Nul"), "ab");  // the text up to the first NUL
}

TEST_F(Profile, SectionsAndKeysIgnoreCase) {
  Write(text::Utf8ToCp1252("[Options]\r\nDebug=1\r\n[ÆRFUGL]\r\nØye=blått\r\n"));
  EXPECT_EQ(Get("options", "debug"), "1");
  EXPECT_EQ(Get("OPTIONS", "DEBUG"), "1");
  // Folding has to cover the Windows-1252 letters too: Æ matches æ and Ø matches ø, not just A to
  // Z.
  EXPECT_EQ(Get("ærfugl", "øYE"), "blått");
}

TEST_F(Profile, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(Get("Options", "Debug", "0"), "0");  // no file
  Write("[Options]\r\nDebug=\r\nOther=2\r\n[Empty]\r\n");
  EXPECT_EQ(Get("Nope", "Debug", "0"), "0");
  EXPECT_EQ(Get("Options", "Nope", "0"), "0");
  EXPECT_EQ(Get("Empty", "Debug", "0"), "0");
  EXPECT_EQ(Get("Options", "Debug", "0"), "");          // present but empty is not missing
  EXPECT_EQ(Get("Options", "Nope", "dflt  "), "dflt");  // trailing blanks of the default go
  // A default is cut to the same 254 characters as a value from the file.
  EXPECT_EQ(Get("Options", "Nope", std::string(300, 'd')), std::string(254, 'd'));
  EXPECT_EQ(Get("", "", ""), "");
}

TEST_F(Profile, OnlyRegularFilesAreReadAndNothingWaits) {
  // A plain blocking open for reading would wait here until a writer came, and the test would
  // hang.
  ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);  // a FIFO nobody writes to
  EXPECT_EQ(Get("Options", "Debug", "0"), "0");
  fs::remove(file_);
  fs::create_directory(file_);
  EXPECT_EQ(Get("Options", "Debug", "0"), "0");
  fs::remove(file_);
  // This device never reaches an end of file, so reading it whole would not finish.
  EXPECT_EQ(GetPrivateProfileString("Options", "Debug", "0", "/dev/zero"), "0");
}

TEST_F(Profile, LinesAreReadAsTheProfileFunctionsDo) {
  Write(
      "; leading comment\r\n"
      "Orphan=before any section\r\n"
      "  [ Options ]  ; trailing text after the header\r\n"
      "  Spaced   =   value with  blanks   \r\n"
      "Quoted=\"  in quotes  \"\r\n"
      "Single='x'\r\n"
      "HalfQuote=\"open\r\n"
      "Semi=a;b ; not a comment\r\n"
      ";Commented=1\r\n"
      "Bare\r\n"
      "Dup=first\r\n"
      "Dup=second\r\n"
      "Eq=a=b\r\n"
      "[Options]\r\n"
      "Late=in the second copy\r\n"
      "[Unix]\n"
      "Lf=only\n"
      "[Broken\r\n"
      "Key=still Unix\r\n");
  EXPECT_EQ(Get("Options", "Spaced"), "value with  blanks");
  // One matching pair of quotes is taken off, and the blanks inside it survive, unlike those
  // around an unquoted value.
  EXPECT_EQ(Get("Options", "Quoted"), "  in quotes  ");
  EXPECT_EQ(Get("Options", "Single"), "x");
  EXPECT_EQ(Get("Options", "HalfQuote"), "\"open");
  // A semicolon starts a comment only at the head of a line; inside a value it is ordinary text.
  EXPECT_EQ(Get("Options", "Semi"), "a;b ; not a comment");
  EXPECT_EQ(Get("Options", "Commented"), "def");
  EXPECT_EQ(Get("Options", ";Commented"), "def");
  // A line without "=" counts as a key with an empty value, hence "" and not the default.
  EXPECT_EQ(Get("Options", "Bare"), "");
  EXPECT_EQ(Get("Options", "Dup"), "first");
  // The line is split at its first "=", so later ones belong to the value.
  EXPECT_EQ(Get("Options", "Eq"), "a=b");
  EXPECT_EQ(Get("Options", "Late"), "def");  // only the first copy of a section counts
  EXPECT_EQ(Get("Options", "Orphan"), "def");
  EXPECT_EQ(Get("Unix", "Lf"), "only");
  EXPECT_EQ(Get("Unix", "Key"), "still Unix");  // a header without "]" is ignored
}

TEST_F(Profile, TextIsWindows1252OnDisk) {
  // The literal is split after \xE5 because the "b" that follows would otherwise be read as a
  // further hex digit.
  Write(
      "[Options]\r\nNavn=Bl\xE5"
      "b\xE6r \x80\r\n");
  EXPECT_EQ(Get("Options", "Navn"), "Blåbær €");
  ASSERT_TRUE(WritePrivateProfileString("Options", "Ny", "æøå中", file_));
  // The character with no place in Windows-1252 is stored as "?", and the write still reports
  // success.
  EXPECT_NE(ReadFile(file_).find("Ny=\xE6\xF8\xE5?\r\n"), std::string::npos);
}

TEST_F(Profile, WritesKeepTheRestOfTheFile) {
  const std::string before =
      "; settings\r\n"
      "[Options]\r\n"
      "Logo=1\r\n"
      "  debug = 0 \r\n"
      "\r\n"
      "[CustomSearch1]\n"
      "Name=Printer queue\n"
      "\n"
      "[Last]\r\n"
      "X=1";
  Write(before);
  // The whole line is rewritten, so the blanks around "debug = 0" go while its lower-case spelling
  // stays.
  ASSERT_TRUE(WritePrivateProfileString("options", "DEBUG", "1", file_));
  // The new line goes after the section's last entry and before its blank line. It ends in CRLF
  // even though its neighbours end in LF, which stay as they are.
  ASSERT_TRUE(WritePrivateProfileString("CUSTOMSEARCH1", "Value", ";ENV;PATH", file_));
  // The file ends at "X=1" without a line break, so one has to be added first or the two entries
  // would run together.
  ASSERT_TRUE(WritePrivateProfileString("Last", "Y", "2", file_));
  ASSERT_TRUE(WritePrivateProfileString("New", "SoftInfo", "1", file_));
  EXPECT_EQ(ReadFile(file_),
            "; settings\r\n"
            "[Options]\r\n"
            "Logo=1\r\n"
            "debug=1\r\n"  // the key keeps its own spelling
            "\r\n"
            "[CustomSearch1]\n"
            "Name=Printer queue\n"
            "Value=;ENV;PATH\r\n"
            "\n"
            "[Last]\r\n"
            "X=1\r\n"
            "Y=2\r\n"
            "\r\n"
            "[New]\r\n"
            "SoftInfo=1\r\n");
  EXPECT_EQ(Get("Options", "Debug"), "1");
  EXPECT_EQ(Get("CustomSearch1", "Value"), ";ENV;PATH");
}

TEST_F(Profile, WriteCreatesTheFileAndReplacesItAtomically) {
  ASSERT_TRUE(WritePrivateProfileString("Options", "Debug", "1", file_));
  EXPECT_EQ(ReadFile(file_), "[Options]\r\nDebug=1\r\n");
  ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
  ASSERT_TRUE(WritePrivateProfileString("Options", "Debug", "2", file_));
  struct stat st {};
  ASSERT_EQ(::stat(file_.c_str(), &st), 0);
  // The mask drops the file type bits. A replacement file has a mode of its own, so the old one
  // must be carried over.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.path())) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST_F(Profile, FileNamesAreFoundWithoutRegardToCase) {
  const fs::path lower = dir_ / "lumitax.ini";
  WriteFile(lower, "[Options]\r\nDebug=1\r\n");
  EXPECT_EQ(Get("Options", "Debug"), "1");  // asked as LUMITAX.INI
  ASSERT_TRUE(WritePrivateProfileString("Options", "Logo", "0", file_));
  // Holds on both kinds of file system: the upper-case name is either absent or the very same
  // file, never a second one beside it.
  EXPECT_FALSE(fs::exists(file_) && !fs::equivalent(file_, lower));
  EXPECT_EQ(ReadFile(lower), "[Options]\r\nDebug=1\r\nLogo=0\r\n");
}

TEST_F(Profile, WritesThroughALink) {
  const fs::path real = dir_ / "real.ini";
  WriteFile(real, "[A]\r\nk=1\r\n");
  fs::create_symlink(real, file_);
  ASSERT_TRUE(WritePrivateProfileString("A", "k", "2", file_));
  // Renaming a new file onto the link's own path would turn the link into a plain file and leave
  // real.ini at k=1.
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(ReadFile(real), "[A]\r\nk=2\r\n");
}

TEST_F(Profile, FailedWritesReturnFalseAndChangeNothing) {
  Write("[Options]\r\nDebug=0\r\n");
  // Written as it is, this value would end its line and start a section header of its own.
  EXPECT_FALSE(WritePrivateProfileString("Options", "Debug", "1\r\n[Evil]", file_));
  EXPECT_FALSE(WritePrivateProfileString("Options", "De\nbug", "1", file_));
  EXPECT_FALSE(WritePrivateProfileString("Opt\rions", "Debug", "1", file_));
  // Read back, "a=b=1" would be key "a" with value "b=1", so such a key could not be found again.
  EXPECT_FALSE(WritePrivateProfileString("Options", "a=b", "1", file_));
  EXPECT_FALSE(WritePrivateProfileString("Options", "[x", "1", file_));
  // The length 2 keeps the NUL in the key; without it the view would be just "D".
  EXPECT_FALSE(WritePrivateProfileString("Options", std::string_view("D\0", 2), "1", file_));
  EXPECT_EQ(ReadFile(file_), "[Options]\r\nDebug=0\r\n");

  // A missing parent folder is not created; the write fails.
  EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", dir_ / "missing" / "x.ini"));
  WriteFile(dir_ / "plain", "not a folder");
  EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", dir_ / "plain" / "x.ini"));
  fs::create_directory(dir_ / "folder.ini");
  EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", dir_ / "folder.ini"));
  EXPECT_EQ(GetPrivateProfileString("A", "k", "d", dir_ / "folder.ini"), "d");
}

// Reads are answered from a parse kept between calls; a file changed by another program in
// between, however it was changed, must still be read anew.
TEST_F(Profile, AFileChangedBetweenCallsIsReadAnew) {
  Write("[Options]\r\nDebug=0\r\nLogo=1\r\n");
  EXPECT_EQ(Get("Options", "Debug"), "0");
  EXPECT_EQ(Get("Options", "Logo"), "1");

  // The value of Debug rewritten in place: same size, same inode; with keepTimes the
  // modification time put back as it was.
  const auto patch = [&](char value, bool keepTimes) {
    // Taken before the write, so that the old times are at hand to be put back.
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    std::fstream f(file_, std::ios::in | std::ios::out | std::ios::binary);
    // "[Options]\r\n" takes 11 bytes and "Debug=" 6, so offset 17 is the single digit of the
    // value. Changing the text laid down above moves it.
    f.seekp(17);
    f.put(value);
    // Closed before the times are set, since a later flush would move the modification time again.
    f.close();
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (keepTimes) {
      ASSERT_EQ(::utimensat(AT_FDCWD, file_.c_str(), times, 0), 0);
    }
  };
  patch('7', false);  // within the same second
  EXPECT_EQ(Get("Options", "Debug"), "7");
  patch('8', true);
  EXPECT_EQ(Get("Options", "Debug"), "8");

  // A file left alone for a while is trusted by its status alone; a change that puts the
  // size and the modification time back still moves the change time.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(Get("Options", "Debug"), "8");
  EXPECT_EQ(Get("Options", "Logo"), "1");
  patch('9', true);
  EXPECT_EQ(Get("Options", "Debug"), "9");

  Write("[Options]\r\nDebug=longer now\r\n");  // replaced whole
  EXPECT_EQ(Get("Options", "Debug"), "longer now");
  EXPECT_EQ(Get("Options", "Logo"), "def");
  ASSERT_TRUE(WritePrivateProfileString("Options", "Logo", "2", file_));
  EXPECT_EQ(Get("Options", "Logo"), "2");
  const fs::path other = dir_ / "other.ini";
  WriteFile(other, "[Options]\r\nDebug=moved\r\n");
  // The rename brings in another inode with times of its own, and the next read must follow the
  // path, not the old file.
  fs::rename(other, file_);
  EXPECT_EQ(Get("Options", "Debug"), "moved");
  fs::remove(file_);
  EXPECT_EQ(Get("Options", "Debug"), "def");

  // Texts handed in are parsed per text: two texts read in turn never mix.
  const std::string a = "[S]\r\nk=a\r\n", b = "[S]\r\nk=b\r\n";
  for (int i = 0; i < 3; ++i) {
    // Both texts are 10 bytes long and differ in one letter, so length alone cannot tell them
    // apart.
    EXPECT_EQ(ini::GetProfileStringOfText("S", "K", "", a), "a");
    EXPECT_EQ(ini::GetProfileStringOfText("s", "k", "", b), "b");
  }
}

// The parse kept between calls answers like a fresh one for every lookup of a larger file:
// first copies of sections and keys, case folding and cut values among many sections.
TEST_F(Profile, ManyLookupsOfOneFileAnswerAsSingleOnes) {
  std::string bytes;
  for (int i = 0; i < 200; ++i) {
    const std::string n = std::to_string(i);
    bytes +=
        "[Sec\xC6" + n + "]\r\nKey=v" + n + "\r\nkey=dup\r\nLong=" + std::string(300, 'x') + "\r\n";
  }
  // This header folds to the same name as the first section, so it is a second copy and its Late
  // must stay unseen.
  bytes +=
      "[SEC\xE6"
      "0]\r\nLate=1\r\n";
  Write(bytes);
  for (int i = 0; i < 200; ++i) {
    const std::string n = std::to_string(i);
    ASSERT_EQ(Get("sec\xC3\xA6" + n, "KEY"), "v" + n);
    ASSERT_EQ(Get("SEC\xC3\x86" + n, "Long").size(), 254u);
    // Size 4 gives three characters right after a 254-character read of the same entry: the cut
    // belongs to the call, not to the kept parse.
    ASSERT_EQ(GetPrivateProfileString("Sec\xC3\x86" + n, "Long", "", file_, 4), "xxx");
  }
  EXPECT_EQ(Get("sec\xC3\xA6"
                "0",
                "Late"),
            "def");
  // The text is handed over in Windows-1252 while the section name is UTF-8, and the first "Key"
  // wins over the later "key=dup".
  EXPECT_EQ(ini::GetProfileStringOfText("Sec\xC3\x86"
                                        "7",
                                        "key", "", bytes),
            "v7");
}

}  // namespace
