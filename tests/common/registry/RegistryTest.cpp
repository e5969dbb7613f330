/*
 * Checks the registry procedures against a registry kept in a temporary directory. Store and
 * Stored go through the lower reg layer with raw bytes, so reading and writing are each tested
 * without relying on the other. Log lines are caught in one shared list, which shows which
 * failures are reported and which are passed over in silence. The last test runs a helper program
 * as another user to see writes to a machine key refused.
 */
#include "common/registry/Registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

using namespace registry;
using reg::kHkeyCurrentUser;
using reg::kHkeyLocalMachine;

// One list for the whole process, since the sink is a plain function with no object to write to.
// SetUp empties it for each test.
std::vector<std::string>& LogLines() {
  static std::vector<std::string> lines;
  return lines;
}

void Capture(std::string_view line) {
  // Copies the line, because the view need not outlive the call.
  LogLines().emplace_back(line);
}

// Keeps the many small writes of these tests off the disk's syncs when a memory file system
// is there; the registry's locking is the same.
const char* FastTempDir() {
  // With an error code the check does not throw when the directory is absent. The fallback is null
  // when TMPDIR is not set.
  std::error_code ec;
  return std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::getenv("TMPDIR");
}

class CommonRegistryTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so ZENVOLTA_REGISTRY_DIR already names the new directory
  // when the registry is closed and later used again.
  void SetUp() override {
    reg::CloseRegistry();
    LogLines().clear();
    reg::SetLogSink(Capture);
  }
  void TearDown() override {
    // Closed here while the temporary directory still exists; the members are destroyed only after
    // TearDown.
    reg::CloseRegistry();
    reg::SetLogSink(nullptr);
  }

  // Stores raw bytes through the layer, making the key when needed.
  static void Store(HKey root, const std::string& path, const std::string& name, std::uint32_t type,
                    const std::string& bytes) {
    // The bytes go in exactly as given, so a text needs its closing NUL written out by the caller,
    // and a case may leave it off on purpose.
    HKey key;
    ASSERT_EQ(reg::RegCreateKeyEx(root, path, 0, reg::kKeyAllAccess, &key, nullptr), 0);
    ASSERT_EQ(
        reg::RegSetValueEx(key, name, type, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                           static_cast<std::uint32_t>(bytes.size())),
        0);
    reg::RegCloseKey(key);
  }

  // What the layer holds for one value. Type and bytes mean something only when status is 0.
  struct Raw {
    long status = -1;
    std::uint32_t type = 0;
    std::string bytes;
  };
  static Raw Stored(HKey root, const std::string& path, const std::string& name) {
    Raw r;
    HKey key;
    // An absent key and an absent value both end as a status other than 0 with empty bytes, so
    // callers can check either with one comparison.
    r.status = reg::RegOpenKey(root, path, &key);
    if (r.status != 0) return r;
    std::string buf(4096, '\0');
    // Goes in as the room in the buffer and comes back as the length of the data, which is what
    // the buffer is cut to.
    std::uint32_t size = static_cast<std::uint32_t>(buf.size());
    r.status = reg::RegQueryValueEx(key, name, &r.type, reinterpret_cast<std::uint8_t*>(buf.data()),
                                    &size);
    if (r.status == 0) r.bytes = buf.substr(0, size);
    reg::RegCloseKey(key);
    return r;
  }

  // A part of a line is enough, so a test need not know the text around it.
  static bool Logged(std::string_view part) {
    for (const auto& l : LogLines()) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }

  // The order of these three matters: TMPDIR is set before dir_ is made, and env_ takes its path
  // from dir_.
  testsupport::ScopedEnv tmp_{"TMPDIR", FastTempDir()};
  testsupport::TempDir dir_;
  testsupport::ScopedEnv env_{"ZENVOLTA_REGISTRY_DIR", dir_.path().c_str()};
};

const std::string kKey = "SOFTWARE\\Zenvolta\\manager";

TEST_F(CommonRegistryTest, ReadsEachTypeAsTheProceduresDo) {
  // One stored value and what three ways of reading make of it. A text loses its NUL in
  // GetRegValue but keeps it in GetRegValueRaw and the variant. Texts are stored in the code page
  // and read as UTF-8: the bytes E6 F8 E5 80 become 2 + 2 + 2 + 3 bytes, ten with the NUL. Binary
  // data counts only up to a zero byte and gives nothing without one, and 300 bytes end in
  // kErrorMoreData.
  struct Case {
    const char* what;
    std::uint32_t type;
    std::string bytes;
    std::string get;   // GetRegValue
    std::string raw;   // GetRegValueRaw
    long queryStatus;  // QueryRegValue
    RegVariant queryValue;
  } cases[] = {
      {"text", reg::kRegSz, std::string("abc\0", 4), "abc", std::string("abc\0", 4), 0,
       std::string("abc\0", 4)},
      {"empty text", reg::kRegSz, "", "", "", 0, std::string()},
      {"text in the code page", reg::kRegSz, std::string("\xE6\xF8\xE5\x80\0", 5),
       "\xC3\xA6\xC3\xB8\xC3\xA5\xE2\x82\xAC",
       std::string("\xC3\xA6\xC3\xB8\xC3\xA5\xE2\x82\xAC\0", 10), 0,
       std::string("\xC3\xA6\xC3\xB8\xC3\xA5\xE2\x82\xAC\0", 10)},
      {"expandable, not expanded", reg::kRegExpandSz, std::string("%TEMP%\\x\0", 9), "%TEMP%\\x",
       std::string("%TEMP%\\x\0", 9), 0, std::string("%TEMP%\\x\0", 9)},
      {"number 0", reg::kRegDword, std::string(4, '\0'), "0", "0", 0, std::int32_t{0}},
      {"number -1", reg::kRegDword, std::string(4, '\xFF'), "-1", "-1", 0, std::int32_t{-1}},
      {"number 7", reg::kRegDword, std::string("\x07\0\0\0", 4), "7", "7", 0, std::int32_t{7}},
      {"multi-string gives its first", reg::kRegMultiSz, std::string("one\0two\0\0", 9), "one",
       "one", 0, std::string("one")},
      {"binary cut at its zero byte", reg::kRegBinary, std::string("\x41\x42\x00\x43", 4), "AB",
       "AB", 0, std::string("AB")},
      {"binary without a zero byte", reg::kRegBinary, "\x41\x42", "", "", 0, RegVariant()},
      {"longer than the fixed buffer", reg::kRegBinary, std::string(300, '\0'), "", "",
       reg::kErrorMoreData, RegVariant()},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A name for each case, so that no case reads what an earlier one left.
    const std::string name = "v" + std::to_string(n++);
    Store(kHkeyCurrentUser, kKey, name, c.type, c.bytes);
    EXPECT_EQ(GetRegValue(kHkeyCurrentUser, kKey, name), c.get) << c.what;
    EXPECT_EQ(GetRegValueRaw(kHkeyCurrentUser, kKey, name), c.raw) << c.what;
    HKey key;
    ASSERT_EQ(reg::RegOpenKey(kHkeyCurrentUser, kKey, &key), 0);
    // Starts out Empty, and must still be so after the cases that yield no value.
    RegVariant v;
    EXPECT_EQ(QueryRegValue(key, name, v), c.queryStatus) << c.what;
    EXPECT_EQ(v, c.queryValue) << c.what;
    reg::RegCloseKey(key);
  }

  // The import server reads an expandable text through the fixed buffer: cut, no NUL.
  Store(kHkeyCurrentUser, kKey, "Expand", reg::kRegExpandSz, std::string("%TEMP%\\x\0", 9));
  // The same bytes read in the default form above keep their NUL; a plain text keeps it in this
  // form too.
  EXPECT_EQ(GetRegValueRaw(kHkeyCurrentUser, kKey, "Expand", QueryForm::kImportServer),
            "%TEMP%\\x");
  Store(kHkeyCurrentUser, kKey, "Plain", reg::kRegSz, std::string("abc\0", 4));
  EXPECT_EQ(GetRegValueRaw(kHkeyCurrentUser, kKey, "Plain", QueryForm::kImportServer),
            std::string("abc\0", 4));

  // Absent value, absent key: the empty text; the variant is left as it was.
  EXPECT_EQ(GetRegValue(kHkeyCurrentUser, kKey, "missing"), "");
  EXPECT_EQ(GetRegValueRaw(kHkeyCurrentUser, kKey + "\\Missing", "v0"), "");
  HKey key;
  ASSERT_EQ(reg::RegOpenKey(kHkeyCurrentUser, kKey, &key), 0);
  // Filled beforehand to show that a failed query does not clear it.
  RegVariant kept = std::string("before");
  EXPECT_EQ(QueryRegValue(key, "missing", kept), reg::kErrorFileNotFound);
  EXPECT_EQ(kept, RegVariant(std::string("before")));
  reg::RegCloseKey(key);
  EXPECT_TRUE(LogLines().empty());  // reading is never a failure to log
}

TEST_F(CommonRegistryTest, WritesEachTypeAsTheProceduresDo) {
  // Needed first, because SetRegValue does not make a missing key.
  ASSERT_EQ(CreateRegKey(kKey, kHkeyCurrentUser), 0);
  // One value to write and the bytes that must be stored. Texts go from UTF-8 to the code page and
  // gain a NUL, a multi-string two. For a number, halves round to the even neighbour: 12.5 gives
  // 12 (0C) and 13.5 gives 14 (0E), lowest byte first. "&HFF" gives 255, while 3000000000 is above
  // 2147483647 and is refused.
  struct Case {
    const char* what;
    RegVariant value;
    std::uint32_t type;
    long status;
    std::string bytes;  // stored with that type; "-" when nothing may be stored
  } cases[] = {
      {"text", std::string("x"), reg::kRegSz, 0, std::string("x\0", 2)},
      {"text in the code page", std::string("\xC3\xA6\xC3\xB8\xC3\xA5"), reg::kRegSz, 0,
       std::string("\xE6\xF8\xE5\0", 4)},
      {"number as text", std::int32_t{42}, reg::kRegSz, 0, std::string("42\0", 3)},
      {"expandable text is written", std::string("%TEMP%"), reg::kRegExpandSz, 0,
       std::string("%TEMP%\0", 7)},
      {"binary as text and zero", std::string("AB"), reg::kRegBinary, 0, std::string("AB\0", 3)},
      {"multi-string with two NULs", std::string("one"), reg::kRegMultiSz, 0,
       std::string("one\0\0", 5)},
      {"number from text", std::string("12"), reg::kRegDword, 0, std::string("\x0C\0\0\0", 4)},
      {"number -1", std::int32_t{-1}, reg::kRegDword, 0, std::string(4, '\xFF')},
      {"number with blanks, half to even", std::string(" 12.5 "), reg::kRegDword, 0,
       std::string("\x0C\0\0\0", 4)},
      {"half to even upwards", std::string("13.5"), reg::kRegDword, 0,
       std::string("\x0E\0\0\0", 4)},
      {"hexadecimal", std::string("&HFF"), reg::kRegDword, 0, std::string("\xFF\0\0\0", 4)},
      {"Empty is 0", RegVariant(), reg::kRegDword, 0, std::string(4, '\0')},
      {"not a number", std::string("abc"), reg::kRegDword, reg::kErrorInvalidData, "-"},
      {"empty text is not a number", std::string(""), reg::kRegDword, reg::kErrorInvalidData, "-"},
      {"too large", std::string("3000000000"), reg::kRegDword, reg::kErrorInvalidData, "-"},
      {"type not written", std::string("x"), 5, reg::kErrorInvalidParameter, "-"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "w" + std::to_string(n++);
    EXPECT_EQ(SetRegValue(kHkeyCurrentUser, kKey, name, c.value, c.type), c.status) << c.what;
    // Read through the layer and not with GetRegValue, so that type, NULs and byte order are seen
    // as stored.
    Raw r = Stored(kHkeyCurrentUser, kKey, name);
    if (c.bytes == "-") {
      // A refused write must leave no value behind, not even an empty one.
      EXPECT_EQ(r.status, reg::kErrorFileNotFound) << c.what;
    } else {
      EXPECT_EQ(r.type, c.type) << c.what;
      EXPECT_EQ(r.bytes, c.bytes) << c.what;
    }
  }
  EXPECT_TRUE(Logged("\"abc\" is not a 32-bit number"));

  // A text rewritten as a number.
  EXPECT_EQ(SetRegValue(kHkeyCurrentUser, kKey, "w0", std::string("7"), reg::kRegDword), 0);
  // Written as "w0" and read as "W0": value names are found whatever their case.
  EXPECT_EQ(GetRegValue(kHkeyCurrentUser, kKey, "W0"), "7");
}

TEST_F(CommonRegistryTest, SetRegValueWritesOnlyIntoAKeyThatExists) {
  const std::string path = "Software\\Zenvolta\\Updalink";
  EXPECT_EQ(SetRegValue(kHkeyCurrentUser, path, "Connection", std::string("1"), reg::kRegSz),
            reg::kErrorFileNotFound);
  // The failed write must not have stored anything on the way.
  EXPECT_EQ(Stored(kHkeyCurrentUser, path, "Connection").status, reg::kErrorFileNotFound);
  EXPECT_TRUE(
      Logged("writing value \"Connection\" of HKEY_CURRENT_USER\\" + path + " failed: status 2"));
  EXPECT_EQ(CreateRegKey(path, kHkeyCurrentUser), 0);
  EXPECT_EQ(CreateRegKey(path, kHkeyCurrentUser), 0);  // opening an existing key is fine
  EXPECT_EQ(SetRegValue(kHkeyCurrentUser, path, "Connection", std::string("1"), reg::kRegSz), 0);
  EXPECT_EQ(GetRegValue(kHkeyCurrentUser, path, "connection"), "1");

  EXPECT_EQ(DeleteRegValue(kHkeyCurrentUser, path, "CONNECTION"), 0);
  EXPECT_EQ(GetRegValue(kHkeyCurrentUser, path, "Connection"), "");
  // The failed write at the top was logged, so the list is emptied before checking that the
  // deletions below add nothing.
  LogLines().clear();
  EXPECT_EQ(DeleteRegValue(kHkeyCurrentUser, path, "Connection"), reg::kErrorFileNotFound);
  EXPECT_EQ(DeleteRegValue(kHkeyCurrentUser, path + "\\Missing", "Connection"),
            reg::kErrorFileNotFound);
  EXPECT_TRUE(LogLines().empty());  // nothing there to delete is no failure
}

// The result is the last index, not the count: three values give 2. No key and no values both give
// -1 and leave the vectors alone.
TEST_F(CommonRegistryTest, EnumRegValuesListsEveryIndexIntoVectorsThatGrow) {
  std::vector<std::string> names{"untouched"}, values{"untouched"};
  EXPECT_EQ(EnumRegValues(kHkeyCurrentUser, kKey, names, values), -1);  // no key
  ASSERT_EQ(CreateRegKey(kKey, kHkeyCurrentUser), 0);
  EXPECT_EQ(EnumRegValues(kHkeyCurrentUser, kKey, names, values), -1);  // no values
  EXPECT_EQ(names, std::vector<std::string>{"untouched"});

  Store(kHkeyCurrentUser, kKey, "One", reg::kRegSz, std::string("1\0", 2));
  Store(kHkeyCurrentUser, kKey, "Two", reg::kRegSz, std::string("a\0b\0", 4));
  Store(kHkeyCurrentUser, kKey, "Three", reg::kRegSz, std::string("\xF8\0", 2));
  names.clear();
  values.clear();
  EXPECT_EQ(EnumRegValues(kHkeyCurrentUser, kKey, names, values), 2);
  // Values come in the order they were stored, not sorted; each text is cut at its first NUL, so
  // "a\0b" gives "a".
  EXPECT_EQ(names, (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_EQ(values, (std::vector<std::string>{"1", "a", "\xC3\xB8"}));

  // Other types as hexadecimal digits without leading zeros, after what the caller held.
  Store(kHkeyCurrentUser, kKey, "Dword", reg::kRegDword, std::string("\x01\0\0\0", 4));
  Store(kHkeyCurrentUser, kKey, "Binary", reg::kRegBinary, std::string("\x00\x05\xAB", 3));
  // Name or data beyond 255 bytes: skipped, still counted.
  Store(kHkeyCurrentUser, kKey, std::string(255, 'n'), reg::kRegSz, std::string("x\0", 2));
  Store(kHkeyCurrentUser, kKey, "Long", reg::kRegSz, std::string(300, 'd') + '\0');
  Store(kHkeyCurrentUser, kKey, "Last", reg::kRegSz, std::string("end\0", 4));
  // Eight values are stored by now, so the last index is 7 and both vectors must grow to 8 from
  // different lengths.
  names.assign(2, "");
  values.assign(5, "pre");
  EXPECT_EQ(EnumRegValues(kHkeyCurrentUser, kKey, names, values), 7);
  ASSERT_EQ(names.size(), 8u);
  ASSERT_EQ(values.size(), 8u);
  // Hexadecimal digits are added to what the element held, byte by byte without padding: 01 00 00
  // 00 gives "1000" and 00 05 AB gives "05AB".
  EXPECT_EQ(values[3], "pre1000");
  EXPECT_EQ(names[4], "Binary");
  EXPECT_EQ(values[4], "pre05AB");
  // Indexes 5 and 6 are the long name and the long data. Their places stay empty, so that "Last"
  // keeps its own index 7.
  EXPECT_EQ(names[5], "");
  EXPECT_EQ(names[6], "");
  EXPECT_EQ(names[7], "Last");
  EXPECT_EQ(values[7], "end");
}

// Three results to tell apart: 1019 when the key cannot be opened, -1 when it has no subkeys, and
// otherwise the last index.
TEST_F(CommonRegistryTest, EnumRegKeysListsSubkeysAndTellsAMissingKey) {
  std::vector<std::string> names;
  EXPECT_EQ(EnumRegKeys(kHkeyCurrentUser, kKey, names), 1019);  // cannot be opened
  EXPECT_TRUE(names.empty());
  ASSERT_EQ(CreateRegKey(kKey, kHkeyCurrentUser), 0);
  EXPECT_EQ(EnumRegKeys(kHkeyCurrentUser, kKey, names), -1);
  EXPECT_TRUE(names.empty());

  for (const char* sub : {"zeta", "Alpha", "mid"}) {
    ASSERT_EQ(CreateRegKey(kKey + "\\" + sub, kHkeyCurrentUser), 0);
  }
  EXPECT_EQ(EnumRegKeys(kHkeyCurrentUser, kKey, names), 2);
  // Sorted by name, although "zeta" was made first.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "mid", "zeta"}));

  // A name that does not fit 255 bytes is skipped but counted.
  ASSERT_EQ(CreateRegKey(kKey + "\\" + std::string(255, 'z'), kHkeyCurrentUser), 0);
  names.clear();
  EXPECT_EQ(EnumRegKeys(kHkeyCurrentUser, kKey, names), 3);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[3], "");
}

// A key of many subkeys (an uninstall list of a well-used PC) is listed whole; only a key that
// cannot be opened leaves the names untouched.
TEST_F(CommonRegistryTest, EnumRegKeysListsEverySubkeyOfALargeKey) {
  const std::string path = "Software\\Many";
  // Adds only the subkeys from the previous count up to the new one, so the key grows from case to
  // case. A failed ASSERT leaves just this lambda, not the test.
  auto fill = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      char sub[8];
      std::snprintf(sub, sizeof sub, "k%04d", i);
      ASSERT_EQ(CreateRegKey(path + "\\" + sub, kHkeyCurrentUser), 0);
    }
  };
  // 1020 subkeys have the last index 1019, the same number that reports a key that cannot be
  // opened. The cases sit on that number, just above it and well above it.
  const struct {
    int count;
    long last;
  } kCases[] = {{1020, 1019}, {1021, 1020}, {1500, 1499}};
  int made = 0;
  for (const auto& c : kCases) {
    fill(made, c.count);
    made = c.count;
    std::vector<std::string> names;
    EXPECT_EQ(EnumRegKeys(kHkeyCurrentUser, path, names), c.last) << c.count;
    ASSERT_EQ(names.size(), static_cast<std::size_t>(c.count));
    EXPECT_EQ(names[0], "k0000");
    // Four digits with leading zeros make the sorted order the numeric one. The last index is at
    // least 1000 in each case, so it needs no padding here.
    EXPECT_EQ(names.back(), "k" + std::to_string(c.count - 1));
    // The number alone cannot decide at 1020 subkeys, which is why KeyNotOpened is given the names
    // as well.
    EXPECT_FALSE(KeyNotOpened(EnumRegKeys(kHkeyCurrentUser, path, names), names)) << c.count;
  }
  std::vector<std::string> none;
  // The names start empty and stay so, which together with 1019 means a key that was not opened.
  EXPECT_TRUE(KeyNotOpened(EnumRegKeys(kHkeyCurrentUser, path + "\\absent", none), none));
}

TEST_F(CommonRegistryTest, DeleteRegKeyDeletesLeavesOnly) {
  // Makes the missing parent "Branch" along the way. A key with a subkey is then refused, so
  // deleting a branch has to go from the leaf upwards.
  EXPECT_EQ(CreateRegKey("Software\\Branch\\Leaf", kHkeyCurrentUser), 0);
  EXPECT_EQ(DeleteRegKey(kHkeyCurrentUser, "Software\\Branch"), reg::kErrorAccessDenied);
  EXPECT_TRUE(Logged("deleting key HKEY_CURRENT_USER\\Software\\Branch failed: status 5"));
  EXPECT_EQ(DeleteRegKey(kHkeyCurrentUser, "Software\\Branch\\Leaf"), 0);
  EXPECT_EQ(DeleteRegKey(kHkeyCurrentUser, "Software\\Branch"), 0);
  std::vector<std::string> names;
  EXPECT_EQ(EnumRegKeys(kHkeyCurrentUser, "Software\\Branch", names), 1019);
  EXPECT_EQ(DeleteRegKey(kHkeyCurrentUser, "Software\\Branch"), reg::kErrorFileNotFound);
}

TEST_F(CommonRegistryTest, StripNulCutsAtTheFirstNul) {
  // The length is given because a string built from the bare literal would already end at the
  // first NUL.
  EXPECT_EQ(StripNul(std::string("abc\0def", 7)), "abc");
  EXPECT_EQ(StripNul("abc"), "abc");
  EXPECT_EQ(StripNul(std::string("\0x", 2)), "");
  EXPECT_EQ(StripNul(""), "");
}

TEST_F(CommonRegistryTest, MachineKeyIsReadButNotWrittenByAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set up a root-owned machine root";
  // The other user must be able to enter the directory and read the files in it.
  std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
  const std::string path = "Software\\Zenvolta\\Manager\\ImportServer";
  ASSERT_EQ(CreateRegKey(path + "\\Sub", kHkeyLocalMachine), 0);
  ASSERT_EQ(SetRegValue(kHkeyLocalMachine, path, "DBFile", std::string("C:\\db.mdb"), reg::kRegSz),
            0);
  // Lets go of the registry in this process before the helper opens the same directory.
  reg::CloseRegistry();
  // A copy in the opened directory, because the other user may have no way to the place the helper
  // was built in.
  const auto helper = dir_ / "registry_helper";
  std::filesystem::copy_file(REGISTRY_HELPER, helper);
  std::filesystem::permissions(helper, std::filesystem::perms(0755));
  int status = -1;
  const std::string out =
      testsupport::RunCommand("setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                  helper.string() + " '" + path + "' 2>&1",
                              &status);
  ASSERT_EQ(status, 0) << out;
  std::map<std::string, std::string> result;
  int logged = 0;
  std::size_t start = 0;
  // Splits the output into lines, and each line at its first blank into name and result. Log lines
  // are only counted. A last line without a newline is still taken, and start then lies past the
  // end and stops the loop.
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    start = end + 1;
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    if (line.compare(0, 4, "log ") == 0) {
      ++logged;
    } else {
      result[line.substr(0, blank)] = line.substr(blank + 1);
    }
  }
  // A name the helper never printed gives an empty text here and so fails the comparison.
  EXPECT_EQ(result["get"], "C:\\db.mdb") << out;
  EXPECT_EQ(result["raw"], "C:\\db.mdb<NUL>");
  EXPECT_EQ(result["set"], "5");
  EXPECT_EQ(result["create"], "5");
  EXPECT_EQ(result["delete-value"], "5");
  EXPECT_EQ(result["delete-key"], "5");
  EXPECT_EQ(result["enum-values"], "-1");  // asks for write rights, as it always did
  // Index 0 and the name "Sub": the subkey has survived the attempt to delete it.
  EXPECT_EQ(result["enum-keys"], "0 Sub");
  EXPECT_GE(logged, 4) << out;  // every refused write says so

  // Read again in this process to see that the refused writes changed nothing: nine characters and
  // the NUL, and still a single subkey, so "New" was not made.
  EXPECT_EQ(GetRegValueRaw(kHkeyLocalMachine, path, "DBFile"), std::string("C:\\db.mdb\0", 10));
  std::vector<std::string> names;
  EXPECT_EQ(EnumRegKeys(kHkeyLocalMachine, path, names), 0);
}

}  // namespace
