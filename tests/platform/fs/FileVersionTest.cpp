/*
 * Reads version numbers out of PE images, both from a path and from bytes in memory, and checks
 * that other inputs give none. The images come from the folder named by TEST_PE_DIR at build time;
 * without it the tests that need them skip themselves, while the one on other kinds of file still
 * runs. Results are compared as text, with "none" for no version.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/fs/FileVersion.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

#ifdef TEST_PE_DIR
const stdfs::path kPe = TEST_PE_DIR;
#define REQUIRE_PE()
#else
const stdfs::path kPe;
// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which has
// to be the test body.
#define REQUIRE_PE() GTEST_SKIP() << "the MinGW binutils that link the PE fixtures are missing"
#endif

std::string Text(const std::optional<fsys::FileVersion>& v) {
  if (!v) return "none";
  return std::to_string(v->major) + "." + std::to_string(v->minor) + "." +
         std::to_string(v->build) + "." + std::to_string(v->revision);
}

// Every fixture exists as a 32-bit and a 64-bit image, and both readers must agree on it. The
// build number 40000 exceeds 32767, so it would turn negative in a signed 16-bit field.
TEST(FileVersionTest, FixedVersionOfBothImageFormats) {
  REQUIRE_PE();
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {
      {"xp_shell", "5.1.2600.2180"}, {"one", "6.0.0.1"}, {"plain", "1.0.0.0"},
      {"small", "1.2.3.4"},          {"highbuild", "1.0.40000.5"}, {"noversion", "none"},
  };
  for (const Case& c : cases) {
    for (const char* bits : {"32", "64"}) {
      const stdfs::path file = kPe / (std::string(c.name) + bits + ".dll");
      EXPECT_EQ(Text(fsys::ReadFileVersion(file)), c.want) << file;
      EXPECT_EQ(Text(fsys::ParseFileVersion(ReadFile(file))), c.want) << file;
    }
  }
}

TEST(FileVersionTest, OtherFilesHaveNoVersion) {
  TempDir dir;
  WriteFile(dir / "script.sh", "#!/bin/sh\necho MZ\n");
  WriteFile(dir / "mz", "MZ");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  stdfs::create_directory(dir / "folder");
  for (const stdfs::path& p : {stdfs::path("/proc/self/exe"), dir / "script.sh", dir / "mz",
                               dir / "fifo", dir / "folder", dir / "missing"}) {
    EXPECT_FALSE(fsys::ReadFileVersion(p)) << p;  // a FIFO must not block the read either
  }
}

TEST(FileVersionTest, ALinkIsNotFollowed) {
  REQUIRE_PE();
  TempDir dir;
  stdfs::create_symlink(kPe / "small32.dll", dir / "link.dll");
  EXPECT_FALSE(fsys::ReadFileVersion(dir / "link.dll"));
}

TEST(FileVersionTest, EveryTruncationOrDamageIsReadSafely) {
  REQUIRE_PE();
  for (const char* name : {"xp_shell32.dll", "xp_shell64.dll"}) {
    const std::string image = ReadFile(kPe / name);
    // A prefix either lacks the version or, once the version lies inside it, gives it whole.
    for (std::size_t n = 0; n < image.size(); ++n) {
      // The view shortens the image without copying it, so the parser sees n as the full length.
      const auto v = fsys::ParseFileVersion(std::string_view(image).substr(0, n));
      if (v) {
        EXPECT_EQ(Text(v), "5.1.2600.2180") << name << " cut at " << n;
      }
    }
    // One damaged byte anywhere never leads outside the image (the fuzz target goes further).
    for (std::size_t i = 0; i < image.size(); ++i) {
      // A fresh copy each round keeps the damage to one byte. XOR with 0xFF flips all its bits, so
      // the byte always changes. The result is not compared, since a hit inside the version itself
      // may still parse.
      std::string damaged = image;
      damaged[i] = static_cast<char>(damaged[i] ^ 0xFF);
      (void)fsys::ParseFileVersion(damaged);
    }
  }
}

}  // namespace
