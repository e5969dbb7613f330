#pragma once
// Small helpers shared by the tests: a private temporary folder, environment overrides and
// whole-file reads and writes.

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// A fresh 0700 folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets (or with nullptr unsets) an environment variable and restores it at scope end.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool hadOld_;
};

std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, std::string_view bytes);

// The source and build trees, as the test runner passes them (LT_SOURCE_DIR, LT_BINARY_DIR).
std::filesystem::path SourceDir();
std::filesystem::path BinaryDir();

// Where tests leave their screenshots: test-artifacts in the build tree (LT_BINARY_DIR), else
// in the system's temporary folder; made when missing.
std::filesystem::path ArtifactsDir();

// Runs a shell command and returns its standard output; the exit status goes to *status.
std::string RunCommand(const std::string& command, int* status = nullptr);

}  // namespace testsupport
