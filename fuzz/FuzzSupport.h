#pragma once
// What several fuzz targets share: a working folder of the run's own (in memory where the
// machine has /dev/shm, as the database writes would otherwise wait for the disk), whole files
// read and written, and a database file of the inventory schema.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzzsupport {

// A new folder below $TMPDIR, else /dev/shm, else /tmp; removed when the run ends.
inline std::filesystem::path WorkDir(const char* name) {
  static std::filesystem::path made;
  const char* env = std::getenv("TMPDIR");
  std::error_code ec;
  const std::string base = env && *env                                     ? env
                           : std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm"
                                                                           : "/tmp";
  std::string tmpl = base + "/" + name + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  made = tmpl;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(made, ignored);
  });
  return made;
}

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A database file and the journals SQLite may have left beside it, gone.
inline void RemoveDatabase(const std::filesystem::path& file) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    std::filesystem::remove(file.string() + suffix, ec);
}

}  // namespace fuzzsupport

#ifdef LT_SOURCE_DIR
#include "resources/schema/SchemaFile.h"

namespace fuzzsupport {

// A new database of the current schema, as the suite ships it; aborts the run when it cannot.
inline void WriteSchemaDatabase(const std::filesystem::path& file) {
  schema::Schema s;
  std::string error;
  if (!schema::LoadSchema(LT_SOURCE_DIR "/resources/schema/Lumitax.schema", &s, &error) ||
      !schema::WriteDatabase(s, file.string(), {}).ok()) {
    std::fprintf(stderr, "cannot write the database %s: %s\n", file.c_str(), error.c_str());
    std::abort();
  }
}

}  // namespace fuzzsupport
#endif
