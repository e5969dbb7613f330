/*
 * Tests a registry kept in files: user.db for the current user and machine.db for the machine,
 * both in the folder named by ZENVOLTA_REGISTRY_DIR. The fixture gives each test a folder of its
 * own and a log it can search, and its helpers wrap the calls so that tests compare plain strings.
 * CloseRegistry drops the open stores and all handles, so calling it between writing and reading
 * proves that the data reached the file. The last tests bring in a mounted read-only view, other
 * processes and a user without write rights.
 */
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

// Handed to posix_spawn so that the helper process gets the registry folder set by ScopedEnv.
extern char** environ;

namespace {

using namespace reg;

// Kept outside the fixture because the log sink is a plain function with no object to write to. It
// lives as long as the process, so SetUp has to empty it.
std::vector<std::string>& LogLines() {
  static std::vector<std::string> lines;
  return lines;
}

void Capture(std::string_view line) {
  LogLines().emplace_back(line);
}

// The mask drops the file type and keeps the permission bits. The struct starts zeroed, so a
// missing file gives mode 0, which matches no expected value.
mode_t ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A store may still be open from before; closing it makes the next call open one in this
    // test's folder.
    CloseRegistry();
    LogLines().clear();
    SetLogSink(Capture);
  }
  void TearDown() override {
    // Runs while dir_ and env_ still exist, so the files are closed before their folder goes.
    CloseRegistry();
    SetLogSink(nullptr);
  }

  // Reports a failure and gives back 0, since ASSERT cannot be used in a function that returns a
  // value. Many callers leave the handle open; TearDown drops it.
  HKey Create(HKey root, std::string_view path, std::uint32_t* disposition = nullptr) {
    HKey key = 0;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, kKeyAllAccess, &key, disposition), kErrorSuccess)
        << path;
    return key;
  }

  // Sends exactly the bytes given and adds no NUL, so a text must count its own: "1" goes in as 2
  // bytes.
  static long Set(HKey key, std::string_view name, std::uint32_t type, std::string_view bytes) {
    return RegSetValueEx(key, name, type, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                         static_cast<std::uint32_t>(bytes.size()));
  }

  // Status, type and bytes of one value read with a large buffer.
  struct Read {
    long status;
    std::uint32_t type;
    std::string bytes;
  };
  static Read Query(HKey key, std::string_view name) {
    // Filled with 0x55, so that bytes the call claims but did not write show up as a wrong value.
    // 4096 bytes hold the largest value used here, which has 3000.
    std::string buf(4096, '\x55');
    std::uint32_t size = static_cast<std::uint32_t>(buf.size()), type = 99;
    long st = RegQueryValueEx(key, name, &type, reinterpret_cast<std::uint8_t*>(buf.data()), &size);
    // A failed read gives empty bytes, so nothing of the filling gets into a comparison.
    buf.resize(st == kErrorSuccess ? size : 0);
    return {st, type, buf};
  }

  static std::vector<std::string> SubKeys(HKey key) {
    std::vector<std::string> out;
    for (std::uint32_t i = 0;; ++i) {
      char name[256];
      // The size goes in as the room with the NUL and comes out as the length without it, so it
      // has to be set anew in each round. 256 bytes hold the longest key name, 255 characters.
      std::uint32_t size = sizeof name;
      long st = RegEnumKeyEx(key, i, name, &size, nullptr, nullptr);
      if (st == kErrorNoMoreItems) break;
      EXPECT_EQ(st, kErrorSuccess);
      // Any other failure also ends the loop, which has no upper bound of its own.
      if (st != kErrorSuccess) break;
      out.emplace_back(name, size);
    }
    return out;
  }

  // Walks the values as SubKeys walks the keys. The names keep the order of the store, which the
  // tests on rewriting and deleting depend on.
  static std::vector<std::string> ValueNames(HKey key) {
    std::vector<std::string> out;
    for (std::uint32_t i = 0;; ++i) {
      char name[256];
      std::uint32_t size = sizeof name;
      long st = RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr);
      if (st == kErrorNoMoreItems) break;
      EXPECT_EQ(st, kErrorSuccess);
      if (st != kErrorSuccess) break;
      out.emplace_back(name, size);
    }
    return out;
  }

  bool Logged(std::string_view part) const {
    for (const auto& l : LogLines()) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }

  // dir_ has to stand before env_, which takes its path. Members go in reverse order, so the
  // variable is restored before the folder is removed.
  testsupport::TempDir dir_;
  testsupport::ScopedEnv env_{"ZENVOLTA_REGISTRY_DIR", dir_.path().c_str()};
};

TEST_F(RegistryTest, KeysAreFoundWithoutRegardToCase) {
  std::uint32_t disp = 0;
  HKey a = Create(kHkeyCurrentUser, "Software\\Zenvolta\\Manager", &disp);
  EXPECT_EQ(disp, kRegCreatedNewKey);
  // Other case and a backslash at the end still lead to the same key, so it is opened and not
  // created a second time.
  HKey b = Create(kHkeyCurrentUser, "SOFTWARE\\zenvolta\\MANAGER\\", &disp);
  EXPECT_EQ(disp, kRegOpenedExistingKey);
  // Windows-1252 letters beyond ASCII: æ/Æ, ÿ/Ÿ, š/Š.
  HKey c = Create(a, "Sk\xE6rm\xFF\x9A");
  HKey d = 0;
  EXPECT_EQ(RegOpenKeyEx(kHkeyCurrentUser, "software\\ZENVOLTA\\manager\\SK\xC6RM\x9F\x8A", 0,
                         kKeyRead, &d),
            kErrorSuccess);
  // Written through one handle and read through the other, which proves that both spellings
  // reached one key. Value names ignore case as well.
  ASSERT_EQ(Set(c, "V", kRegSz, std::string("1\0", 2)), kErrorSuccess);
  EXPECT_EQ(Query(d, "v").bytes, std::string("1\0", 2));

  HKey e = 0;
  EXPECT_EQ(RegOpenKeyEx(kHkeyCurrentUser, "Software\\Missing", 0, kKeyRead, &e),
            kErrorFileNotFound);
  // A number that was never handed out is refused, and so is the users root, which this layer does
  // not serve.
  EXPECT_EQ(RegOpenKeyEx(0x1234, "", 0, kKeyRead, &e), kErrorInvalidHandle);
  EXPECT_EQ(RegOpenKeyEx(kHkeyUsers, "", 0, kKeyRead, &e), kErrorInvalidHandle);
  // A key name may have up to 255 characters: 256 are refused, and 255 are accepted below.
  EXPECT_EQ(RegCreateKeyEx(kHkeyCurrentUser, std::string(256, 'k'), 0, kKeyAllAccess, &e, nullptr),
            kErrorInvalidParameter);
  Create(kHkeyCurrentUser, std::string(255, 'k'));
  for (HKey k : {a, b, c, d}) EXPECT_EQ(RegCloseKey(k), kErrorSuccess);
  EXPECT_EQ(RegCloseKey(a), kErrorInvalidHandle);
  // Closing a root succeeds although it was never opened; an ordinary handle closes only once.
  EXPECT_EQ(RegCloseKey(kHkeyLocalMachine), kErrorSuccess);
}

// Type and length are stored as given. The cases cover a text without a NUL, a NUL inside binary
// data, the double NUL of a list and a type number with no name here.
TEST_F(RegistryTest, ValuesKeepTheirTypeAndBytes) {
  struct Case {
    std::uint32_t type;
    std::string bytes;
  } cases[] = {
      {kRegSz, std::string("abc\0", 4)},
      {kRegSz, std::string("\xE6\xF8\xE5\x80\0", 5)},
      {kRegSz, std::string()},
      {kRegExpandSz, std::string("%TEMP%\\x\0", 9)},
      {kRegBinary, std::string("\x41\x42\x00\x43", 4)},
      {kRegBinary, std::string(3000, '\xAB')},
      {kRegDword, std::string("\xFF\xFF\xFF\xFF", 4)},
      {kRegMultiSz, std::string("one\0two\0\0", 9)},
      {42, std::string("odd", 3)},
  };
  HKey key = Create(kHkeyCurrentUser, "Software\\Types");
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "v" + std::to_string(n++);
    ASSERT_EQ(Set(key, name, c.type, c.bytes), kErrorSuccess) << name;
  }
  CloseRegistry();  // what was written is in the file
  // Closing the registry made the old handle invalid, so the key has to be opened again.
  key = Create(kHkeyCurrentUser, "Software\\Types");
  n = 0;
  for (const auto& c : cases) {
    Read r = Query(key, "V" + std::to_string(n++));
    EXPECT_EQ(r.status, kErrorSuccess);
    EXPECT_EQ(r.type, c.type);
    EXPECT_EQ(r.bytes, c.bytes);
  }
}

TEST_F(RegistryTest, QueryGivesSizeAndMoreDataForASmallBuffer) {
  HKey key = Create(kHkeyCurrentUser, "Software\\Q");
  ASSERT_EQ(Set(key, "", kRegSz, std::string("default\0", 8)), kErrorSuccess);
  ASSERT_EQ(Set(key, "Name", kRegSz, std::string("abc\0", 4)), kErrorSuccess);

  std::uint32_t type = 0, size = 0;
  // Without a data buffer the call succeeds and gives only type and size.
  EXPECT_EQ(RegQueryValueEx(key, "NAME", &type, nullptr, &size), kErrorSuccess);
  EXPECT_EQ(type, kRegSz);
  EXPECT_EQ(size, 4u);

  std::uint8_t small[3] = {'x', 'x', 'x'};
  size = sizeof small;
  // 3 bytes cannot hold the 4 of "abc" with its NUL. The size then tells how much is needed, so a
  // caller can try again with 4.
  EXPECT_EQ(RegQueryValueEx(key, "Name", &type, small, &size), kErrorMoreData);
  EXPECT_EQ(size, 4u);

  std::uint8_t exact[4];
  size = sizeof exact;
  EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, exact, &size), kErrorSuccess);
  // Compares 4 bytes, so the NUL at the end is checked too.
  EXPECT_EQ(std::memcmp(exact, "abc", 4), 0);

  EXPECT_EQ(Query(key, "").bytes, std::string("default\0", 8));
  EXPECT_EQ(Query(key, "Missing").status, kErrorFileNotFound);
  // A buffer without a size is refused, because the call could not know how much fits.
  EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, exact, nullptr), kErrorInvalidParameter);
}

TEST_F(RegistryTest, RewrittenValueKeepsItsPlaceAndFirstSpelling) {
  HKey key = Create(kHkeyCurrentUser, "Software\\Order");
  ASSERT_EQ(Set(key, "Beta", kRegSz, std::string("1\0", 2)), kErrorSuccess);
  ASSERT_EQ(Set(key, "alpha", kRegSz, std::string("2\0", 2)), kErrorSuccess);
  ASSERT_EQ(Set(key, "Gamma", kRegSz, std::string("3\0", 2)), kErrorSuccess);
  // Replaces type and data but not the name: the value stays in first place and is still spelled
  // "Beta".
  ASSERT_EQ(Set(key, "BETA", kRegDword, std::string("\x05\0\0\0", 4)), kErrorSuccess);
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Beta", "alpha", "Gamma"}));
  Read r = Query(key, "beta");
  EXPECT_EQ(r.type, kRegDword);
  EXPECT_EQ(r.bytes, std::string("\x05\0\0\0", 4));

  EXPECT_EQ(RegDeleteValue(key, "ALPHA"), kErrorSuccess);
  EXPECT_EQ(RegDeleteValue(key, "alpha"), kErrorFileNotFound);
  // A deleted name has lost its place, so setting it again puts it at the end.
  ASSERT_EQ(Set(key, "alpha", kRegSz, std::string("4\0", 2)), kErrorSuccess);
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Beta", "Gamma", "alpha"}));
}

TEST_F(RegistryTest, EnumerationByIndexEndsWithNoMoreItems) {
  HKey key = Create(kHkeyCurrentUser, "Software\\Enum");
  for (const char* sub : {"beta", "Alpha", "gamma", "\xC6gir"}) RegCloseKey(Create(key, sub));
  Create(key, "beta\\deeper");
  // Keys come sorted without regard to case, unlike values, and the key below beta is not listed
  // because only direct children count.
  EXPECT_EQ(SubKeys(key), (std::vector<std::string>{"Alpha", "beta", "gamma", "\xC6gir"}));

  char name[8];
  std::uint32_t size = 5;  // "gamma" needs 6 with its NUL
  EXPECT_EQ(RegEnumKeyEx(key, 2, name, &size, nullptr, nullptr), kErrorMoreData);
  size = 6;
  char cls[4] = "xyz";
  std::uint32_t clsSize = sizeof cls;
  EXPECT_EQ(RegEnumKeyEx(key, 2, name, &size, cls, &clsSize), kErrorSuccess);
  EXPECT_STREQ(name, "gamma");
  // The size went in as 6 with the NUL and comes back as 5 without it.
  EXPECT_EQ(size, 5u);
  EXPECT_STREQ(cls, "");
  EXPECT_EQ(clsSize, 0u);
  size = sizeof name;
  // There are four keys, so index 4 is the first one past the end.
  EXPECT_EQ(RegEnumKeyEx(key, 4, name, &size, nullptr, nullptr), kErrorNoMoreItems);

  // A name of 255 characters does not fit a 255-byte buffer with its NUL.
  HKey longKey = Create(kHkeyCurrentUser, "Software\\Long");
  RegCloseKey(Create(longKey, std::string(255, 'n')));
  char big[256];
  size = 255;
  EXPECT_EQ(RegEnumKeyEx(longKey, 0, big, &size, nullptr, nullptr), kErrorMoreData);
  size = 256;
  EXPECT_EQ(RegEnumKeyEx(longKey, 0, big, &size, nullptr, nullptr), kErrorSuccess);

  ASSERT_EQ(Set(key, "First", kRegSz, std::string("12345\0", 6)), kErrorSuccess);
  ASSERT_EQ(Set(key, "Second", kRegDword, std::string("\x01\0\0\0", 4)), kErrorSuccess);
  std::uint8_t data[6];
  std::uint32_t type = 0, dataSize = 3;
  size = sizeof name;
  // The name fits but the data does not: 3 bytes are offered and 6 are needed, which the size then
  // tells.
  EXPECT_EQ(RegEnumValue(key, 0, name, &size, &type, data, &dataSize), kErrorMoreData);
  EXPECT_EQ(dataSize, 6u);
  size = 5;  // "First" needs 6
  dataSize = sizeof data;
  // Now the data fits and the name does not, which gives the same status.
  EXPECT_EQ(RegEnumValue(key, 0, name, &size, &type, data, &dataSize), kErrorMoreData);
  size = sizeof name;
  EXPECT_EQ(RegEnumValue(key, 1, name, &size, &type, data, &dataSize), kErrorSuccess);
  EXPECT_STREQ(name, "Second");
  EXPECT_EQ(type, kRegDword);
  EXPECT_EQ(dataSize, 4u);
  size = sizeof name;
  EXPECT_EQ(RegEnumValue(key, 2, name, &size, &type, data, &dataSize), kErrorNoMoreItems);
}

TEST_F(RegistryTest, DeleteKeyRefusesSubkeysAndStalesHandles) {
  HKey parent = Create(kHkeyCurrentUser, "Software\\Del");
  HKey child = Create(parent, "Child");
  ASSERT_EQ(Set(child, "v", kRegSz, std::string("x\0", 2)), kErrorSuccess);

  // A key that still has subkeys is kept: Child has to be deleted before Del can go.
  EXPECT_EQ(RegDeleteKey(kHkeyCurrentUser, "Software\\Del"), kErrorAccessDenied);
  EXPECT_TRUE(Logged("status 5"));
  EXPECT_EQ(RegDeleteKey(kHkeyCurrentUser, "Software\\Del\\Nothing"), kErrorFileNotFound);
  // An empty path means the root itself, which cannot be deleted.
  EXPECT_EQ(RegDeleteKey(kHkeyCurrentUser, ""), kErrorAccessDenied);
  EXPECT_EQ(RegDeleteKey(parent, "CHILD"), kErrorSuccess);

  // The handle on the deleted key stays stale, even when the name comes back.
  EXPECT_EQ(Query(child, "v").status, kErrorKeyDeleted);
  RegCloseKey(Create(parent, "Child"));
  EXPECT_EQ(Set(child, "v", kRegSz, std::string("y\0", 2)), kErrorKeyDeleted);
  char name[16];
  std::uint32_t size = sizeof name;
  EXPECT_EQ(RegEnumValue(child, 0, name, &size, nullptr, nullptr, nullptr), kErrorKeyDeleted);
  // The same name is now a new key with no values, while the old handle goes on pointing at the
  // deleted one.
  HKey again = Create(parent, "Child");
  EXPECT_EQ(Query(again, "v").status, kErrorFileNotFound);  // its values went with it
  // A stale handle is still a handle and has to be closed like any other.
  EXPECT_EQ(RegCloseKey(child), kErrorSuccess);
  EXPECT_EQ(RegDeleteKey(parent, "Child"), kErrorSuccess);
  EXPECT_EQ(RegDeleteKey(kHkeyCurrentUser, "Software\\Del"), kErrorSuccess);
}

TEST_F(RegistryTest, HandlesCarryTheirAccessRights) {
  RegCloseKey(Create(kHkeyCurrentUser, "Software\\Rights"));
  // The rights are settled when a handle is opened and checked at each use, so three handles on
  // one key behave differently.
  HKey readOnly = 0, writeOnly = 0, maximum = 0;
  ASSERT_EQ(RegOpenKeyEx(kHkeyCurrentUser, "Software\\Rights", 0, kKeyRead, &readOnly), 0);
  ASSERT_EQ(RegOpenKeyEx(kHkeyCurrentUser, "Software\\Rights", 0, kKeySetValue, &writeOnly), 0);
  // This call names no rights and gives the most that may be had, which for the user's root
  // includes writing.
  ASSERT_EQ(RegOpenKey(kHkeyCurrentUser, "Software\\Rights", &maximum), 0);

  EXPECT_EQ(Set(readOnly, "v", kRegSz, std::string("1\0", 2)), kErrorAccessDenied);
  EXPECT_TRUE(
      Logged("writing value \"v\" of HKEY_CURRENT_USER\\Software\\Rights failed: status 5"));
  EXPECT_EQ(Set(writeOnly, "v", kRegSz, std::string("1\0", 2)), kErrorSuccess);
  // The right to set values does not include reading them, not even one written through the same
  // handle.
  EXPECT_EQ(Query(writeOnly, "v").status, kErrorAccessDenied);
  EXPECT_EQ(Query(readOnly, "v").status, kErrorSuccess);
  EXPECT_EQ(RegDeleteValue(readOnly, "v"), kErrorAccessDenied);
  HKey sub = 0;
  // What counts is the right of the parent's handle, not the rights asked for on the new key.
  EXPECT_EQ(RegCreateKeyEx(readOnly, "Sub", 0, kKeyAllAccess, &sub, nullptr), kErrorAccessDenied);
  EXPECT_EQ(RegCreateKeyEx(maximum, "Sub", 0, kKeyAllAccess, &sub, nullptr), kErrorSuccess);
  EXPECT_EQ(Set(maximum, "w", kRegDword, std::string(4, '\0')), kErrorSuccess);
}

TEST_F(RegistryTest, EachRootIsItsOwnFile) {
  HKey user = Create(kHkeyCurrentUser, "Software\\Zenvolta");
  ASSERT_EQ(Set(user, "Where", kRegSz, std::string("user\0", 5)), kErrorSuccess);
  HKey machine = 0;
  EXPECT_EQ(RegOpenKeyEx(kHkeyLocalMachine, "Software\\Zenvolta", 0, kKeyRead, &machine),
            kErrorFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "machine.db"));  // reading makes no file
  // Deleting what is not there is an ordinary answer: it gives status 2, makes no file and writes
  // no log line.
  EXPECT_EQ(RegDeleteKey(kHkeyLocalMachine, "Software\\Zenvolta"), kErrorFileNotFound);
  EXPECT_EQ(RegDeleteValue(kHkeyLocalMachine, "Nothing"), kErrorFileNotFound);
  EXPECT_FALSE(Logged("HKEY_LOCAL_MACHINE"));
  machine = Create(kHkeyLocalMachine, "Software\\Zenvolta");
  ASSERT_EQ(Set(machine, "Where", kRegSz, std::string("machine\0", 8)), kErrorSuccess);
  // The user's file is closed to everybody else, while the machine's file can be read by all and
  // written by its owner only.
  EXPECT_EQ(ModeOf(dir_ / "user.db"), 0600u);
  EXPECT_EQ(ModeOf(dir_ / "machine.db"), 0644u);

  CloseRegistry();
  // Handles do not survive CloseRegistry, so both keys are opened again below.
  EXPECT_EQ(RegQueryValueEx(user, "Where", nullptr, nullptr, nullptr), kErrorInvalidHandle);
  user = Create(kHkeyCurrentUser, "Software\\Zenvolta");
  machine = Create(kHkeyLocalMachine, "Software\\Zenvolta");
  EXPECT_EQ(Query(user, "Where").bytes, std::string("user\0", 5));
  EXPECT_EQ(Query(machine, "Where").bytes, std::string("machine\0", 8));

  // The classes root is the machine's SOFTWARE\Classes.
  RegCloseKey(Create(kHkeyClassesRoot, "zvSNMPBrowser.SNMPBrowser"));
  HKey cls = 0;
  // Written through the classes root and found through the machine root, so both lead to the same
  // store.
  EXPECT_EQ(RegOpenKeyEx(kHkeyLocalMachine, "SOFTWARE\\Classes\\zvSNMPBrowser.SNMPBrowser", 0,
                         kKeyRead, &cls),
            kErrorSuccess);
}

TEST_F(RegistryTest, UserRootFollowsXdgConfigHomeThenHome) {
  // The folder variable goes before the other two, so it has to be unset for them to count.
  testsupport::ScopedEnv noDir("ZENVOLTA_REGISTRY_DIR", nullptr);
  {
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", (dir_ / "cfg").c_str());
    RegCloseKey(Create(kHkeyCurrentUser, "Software\\A"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "cfg/zenvolta/registry/user.db"));
    EXPECT_EQ(ModeOf(dir_ / "cfg/zenvolta/registry"), 0700u);
    // Closed before the variables change, so that the next call works out its path anew.
    CloseRegistry();
  }
  // With this one unset, the path is built from HOME and its .config folder.
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  testsupport::ScopedEnv home("HOME", (dir_ / "home").c_str());
  RegCloseKey(Create(kHkeyCurrentUser, "Software\\B"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "home/.config/zenvolta/registry/user.db"));
}

// Files that are no store of ours: each call on the root, the enumerations of the root itself
// included, gives 1015; the file is reported and left as it was, and the other root works.
TEST_F(RegistryTest, DamagedFileIsReportedAndLeftAsItIs) {
  const std::filesystem::path file = dir_ / "user.db";
  // A store the layer wrote, whose header then got a negative format version (a bit flipped
  // in the header's user version).
  RegCloseKey(Create(kHkeyCurrentUser, "Software\\X"));
  // Closing makes sure that the whole store is in the file before its bytes are read.
  CloseRegistry();
  std::string negativeVersion = testsupport::ReadFile(file);
  // Bytes 60 to 63 must exist before they are replaced.
  ASSERT_GT(negativeVersion.size(), 64u);
  // Read with the high byte first, ff ff ff fe is -2 as a signed number.
  negativeVersion.replace(60, 4, "\xff\xff\xff\xfe");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"junk", std::string(4096, 'x')}, {"negative version", negativeVersion}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The store must not be open while its file is overwritten, and the next call has to look at
    // the new bytes.
    CloseRegistry();
    LogLines().clear();
    testsupport::WriteFile(file, c.bytes);
    HKey key = 0;
    EXPECT_EQ(RegCreateKeyEx(kHkeyCurrentUser, "Software\\X", 0, kKeyAllAccess, &key, nullptr),
              kErrorRegistryCorrupt);
    EXPECT_EQ(RegOpenKeyEx(kHkeyCurrentUser, "Software\\X", 0, kKeyRead, &key),
              kErrorRegistryCorrupt);
    char name[256];
    std::uint32_t size = sizeof name;
    EXPECT_EQ(RegEnumValue(kHkeyCurrentUser, 0, name, &size, nullptr, nullptr, nullptr),
              kErrorRegistryCorrupt);
    size = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(kHkeyCurrentUser, 0, name, &size, nullptr, nullptr),
              kErrorRegistryCorrupt);
    EXPECT_EQ(Query(kHkeyCurrentUser, "Any").status, kErrorRegistryCorrupt);
    std::vector<RegistryProvider::Value> values;
    EXPECT_EQ(RegReadValues(kHkeyCurrentUser, &values), kErrorRegistryCorrupt);
    EXPECT_TRUE(Logged(file.string()));
    // The same bytes as before: a damaged file is neither repaired nor replaced by an empty store.
    EXPECT_EQ(testsupport::ReadFile(file), c.bytes);
  }
  // The other root is untouched by it.
  RegCloseKey(Create(kHkeyLocalMachine, "Software\\X"));
}

// A fixed read-only tree, standing for keys answered from /proc and /sys.
class FakeProvider : public RegistryProvider {
 public:
  // Paths count from the mount point, so the empty path is the mounted key itself. The comparison
  // here is exact, so the layer has to pass on the spelling the provider listed, whatever case the
  // caller used.
  std::vector<std::string> SubKeys(std::string_view path) const override {
    if (path.empty()) return {"CentralProcessor"};
    if (path == "CentralProcessor") return {"0"};
    return {};
  }
  std::vector<Value> Values(std::string_view path) const override {
    if (path == "CentralProcessor\\0") {
      // The DWORD is stored low byte first: E8 03 00 00 is 0x3E8, or 1000.
      return {{"ProcessorNameString", kRegSz, std::string("Test CPU\0", 9)},
              {"~MHz", kRegDword, std::string("\xE8\x03\0\0", 4)}};
    }
    return {};
  }
};

TEST_F(RegistryTest, MountedProviderAnswersReadsBelowItsKey) {
  // A stored key next to the view, so that the listing of the root below has to join both sources.
  RegCloseKey(Create(kHkeyLocalMachine, "SOFTWARE"));
  ASSERT_EQ(MountProvider("HARDWARE\\DESCRIPTION\\System", std::make_shared<FakeProvider>()), 0);

  HKey cpu = 0;
  ASSERT_EQ(RegOpenKeyEx(kHkeyLocalMachine, "hardware\\description\\SYSTEM\\centralprocessor\\0", 0,
                         kKeyRead, &cpu),
            kErrorSuccess);
  EXPECT_EQ(Query(cpu, "processornamestring").bytes, std::string("Test CPU\0", 9));
  EXPECT_EQ(ValueNames(cpu), (std::vector<std::string>{"ProcessorNameString", "~MHz"}));
  EXPECT_EQ(Query(cpu, "Missing").status, kErrorFileNotFound);

  // Read only: no write rights, no writes, no new keys.
  HKey h = 0;
  // 0x3F asks for write rights too, so it is refused; the open without named rights succeeds below
  // but cannot write.
  EXPECT_EQ(RegOpenKeyEx(kHkeyLocalMachine, "HARDWARE\\DESCRIPTION\\System", 0, 0x3F, &h),
            kErrorAccessDenied);
  ASSERT_EQ(RegOpenKey(kHkeyLocalMachine, "HARDWARE\\DESCRIPTION\\System", &h), 0);
  EXPECT_EQ(Set(h, "x", kRegSz, std::string("1\0", 2)), kErrorAccessDenied);
  EXPECT_EQ(RegCreateKeyEx(kHkeyLocalMachine, "HARDWARE\\DESCRIPTION\\System\\New", 0,
                           kKeyAllAccess, &h, nullptr),
            kErrorAccessDenied);
  // Under the mount a key exists only if the provider lists it in its parent, and Other is not
  // listed.
  EXPECT_EQ(
      RegOpenKeyEx(kHkeyLocalMachine, "HARDWARE\\DESCRIPTION\\System\\Other", 0, kKeyRead, &h),
      kErrorFileNotFound);

  // The keys above the mount point exist and list it.
  HKey hw = 0;
  // HARDWARE was never created; it exists because the mount lies below it, and here it can be
  // opened with full rights.
  ASSERT_EQ(RegOpenKeyEx(kHkeyLocalMachine, "HARDWARE", 0, kKeyAllAccess, &hw), kErrorSuccess);
  EXPECT_EQ(SubKeys(hw), (std::vector<std::string>{"DESCRIPTION"}));
  EXPECT_EQ(SubKeys(kHkeyLocalMachine), (std::vector<std::string>{"HARDWARE", "SOFTWARE"}));
  EXPECT_EQ(RegDeleteKey(kHkeyLocalMachine, "HARDWARE"), kErrorAccessDenied);
  // A value written beside the view lands in the file.
  EXPECT_EQ(Set(hw, "Stored", kRegSz, std::string("s\0", 2)), kErrorSuccess);
  EXPECT_EQ(Query(hw, "Stored").status, kErrorSuccess);

  // A null provider takes the view away. The handle opened on it stays known but finds no value
  // any more.
  ASSERT_EQ(MountProvider("HARDWARE\\DESCRIPTION\\System", nullptr), 0);
  EXPECT_EQ(Query(cpu, "ProcessorNameString").status, kErrorFileNotFound);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  // On a memory file system when there is one: the locking is the same, the syncs are cheap.
  std::error_code ec;
  // The form with an error code does not throw when the folder is missing.
  const bool shm = std::filesystem::is_directory("/dev/shm", ec);
  // Has to be set before raceDir is made, because the temporary folder is placed by it.
  testsupport::ScopedEnv tmp("TMPDIR", shm ? "/dev/shm" : std::getenv("TMPDIR"));
  testsupport::TempDir raceDir;
  testsupport::ScopedEnv env("ZENVOLTA_REGISTRY_DIR", raceDir.path().c_str());
  constexpr int kCount = 1000;
  pid_t pids[2];
  // Different prefixes keep the names apart, so 2 times 1000 values must be in the one key at the
  // end.
  const char* prefixes[2] = {"a", "b"};
  for (int i = 0; i < 2; ++i) {
    std::string count = std::to_string(kCount);
    // The argument list takes pointers to non-const char, though the call does not change the
    // text.
    char* argv[] = {const_cast<char*>(REG_HELPER),
                    const_cast<char*>("write-many"),
                    const_cast<char*>("Software\\Race"),
                    const_cast<char*>(prefixes[i]),
                    count.data(),
                    nullptr};
    ASSERT_EQ(posix_spawn(&pids[i], REG_HELPER, nullptr, nullptr, argv, environ), 0);
  }
  // Waits only after both were started, otherwise they would run one after the other. The helper
  // ends with 0 only if all its writes succeeded.
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  HKey key = Create(kHkeyCurrentUser, "Software\\Race");
  std::vector<std::string> names = ValueNames(key);
  // Two counts are needed: the list shows a lost value, and the set shows a name stored twice.
  std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(names.size(), 2u * kCount);
  EXPECT_EQ(unique.size(), 2u * kCount);
  EXPECT_EQ(Query(key, "a999").bytes, std::string("a999\0", 5));
  EXPECT_EQ(Query(key, "b0").bytes, std::string("b0\0", 3));
}

// A root read before its file existed sees what another process wrote into the new file.
TEST_F(RegistryTest, RootReadBeforeItsFileSeesAnotherWriter) {
  const std::string path = "Software\\Classes\\zvTest.Object\\CLSID";
  HKey key = 0;
  // This first look finds no file, and the layer must not hold on to that answer.
  ASSERT_EQ(RegOpenKeyEx(kHkeyLocalMachine, path, 0, kKeyRead, &key), kErrorFileNotFound);
  ASSERT_FALSE(std::filesystem::exists(dir_ / "machine.db"));
  testsupport::Child writer([&] {
    // The child drops the state it took over from this process, and closes again at the end so
    // that its write is in the file before it exits.
    CloseRegistry();
    HKey k = 0;
    const bool ok =
        RegCreateKeyEx(kHkeyLocalMachine, path, 0, kKeyAllAccess, &k, nullptr) == kErrorSuccess &&
        Set(k, "", kRegSz, std::string("{1}\0", 4)) == kErrorSuccess;
    RegCloseKey(k);
    CloseRegistry();
    return ok;
  });
  ASSERT_TRUE(writer.ok());
  // No CloseRegistry comes before this, so the layer itself has to notice the new file.
  ASSERT_EQ(RegOpenKeyEx(kHkeyLocalMachine, path, 0, kKeyRead, &key), kErrorSuccess);
  EXPECT_EQ(Query(key, "").bytes, std::string("{1}\0", 4));
  RegCloseKey(key);
}

TEST_F(RegistryTest, UserWhoMayNotWriteReadsTheMachineRootAndWritesNothing) {
  // Only root can hand the command below to another user, and the files have to belong to somebody
  // other than that user.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set up a root-owned machine root";
  // A folder that the other user can reach, made here as root like a real installation.
  std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
  const auto regDir = dir_ / "registry";
  testsupport::ScopedEnv env("ZENVOLTA_REGISTRY_DIR", regDir.c_str());
  const std::string path = "Software\\Zenvolta\\Manager\\ImportServer";
  HKey key = Create(kHkeyLocalMachine, path);
  ASSERT_EQ(Set(key, "DBFile", kRegSz, std::string("C:\\x.mdb\0", 9)), kErrorSuccess);
  // The layer made this folder itself. Others may enter and read it but not write, which the rest
  // of the test builds on.
  EXPECT_EQ(ModeOf(regDir), 0755u);
  EXPECT_EQ(ModeOf(regDir / "machine.db"), 0644u);
  CloseRegistry();

  // A copy, because the other user may have no way into the folder where the helper was built.
  const auto helper = dir_ / "reg_helper";
  std::filesystem::copy_file(REG_HELPER, helper);
  std::filesystem::permissions(helper, std::filesystem::perms(0755));
  int status = -1;
  // Switches to user and group 65534 and drops root's extra groups, so that no right of root is
  // left. Error output is joined in, to be shown if a check fails.
  std::string out = testsupport::RunCommand(
      "setpriv --reuid=65534 --regid=65534 --clear-groups " + helper.string() +
          " read-only 'Software\\Zenvolta\\Manager\\ImportServer' DBFile 2>&1",
      &status);
  ASSERT_EQ(status, 0) << out;
  std::map<std::string, std::string> result;
  std::vector<std::string> logs;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    start = end + 1;
    std::size_t blank = line.find(' ');
    // The helper prints a name, a blank and the rest; a line without a blank holds no result.
    if (blank == std::string::npos) continue;
    if (line.compare(0, 4, "log ") == 0) {
      logs.push_back(line);
    } else {
      result[line.substr(0, blank)] = line.substr(blank + 1);
    }
  }
  EXPECT_EQ(result["open-0x3f"], "5") << out;
  EXPECT_EQ(result["open"], "0");
  // Status 0, type 1 and the text: reading works for a user who may not write.
  EXPECT_EQ(result["query"], "0 1 C:\\x.mdb");
  EXPECT_EQ(result["set"], "5");
  EXPECT_EQ(result["delete-value"], "5");
  EXPECT_EQ(result["create"], "5");
  // The key exists already and only read rights are asked for, so this create is no more than an
  // open.
  EXPECT_EQ(result["create-existing-read"], "0");
  EXPECT_EQ(result["delete-key"], "5");
  bool loggedWrite = false;
  for (const auto& l : logs) {
    if (l.find("writing value \"DBFile\"") != std::string::npos &&
        l.find("status 5") != std::string::npos) {
      loggedWrite = true;
    }
  }
  EXPECT_TRUE(loggedWrite) << out;

  // Nothing changed.
  key = Create(kHkeyLocalMachine, path);
  // Read back as root: neither the set nor the delete of the other user had any effect, and NewKey
  // was not made.
  EXPECT_EQ(Query(key, "DBFile").bytes, std::string("C:\\x.mdb\0", 9));
  EXPECT_TRUE(SubKeys(key).empty());

  // Where root has not written yet, the other user finds nothing and makes no file.
  const auto emptyDir = dir_ / "empty";
  std::filesystem::create_directory(emptyDir);
  std::filesystem::permissions(emptyDir, std::filesystem::perms(0755));
  testsupport::ScopedEnv envEmpty("ZENVOLTA_REGISTRY_DIR", emptyDir.c_str());
  out = testsupport::RunCommand("setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                    helper.string() + " read-only 'Software\\Zenvolta' DBFile",
                                &status);
  ASSERT_EQ(status, 0) << out;
  // The blank in the text keeps the line "open-0x3f" from matching.
  EXPECT_NE(out.find("open 2\n"), std::string::npos) << out;
  // The same call that succeeded above would have to make the key here, and is refused.
  EXPECT_NE(out.find("create-existing-read 5\n"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(emptyDir / "machine.db"));
}

}  // namespace
