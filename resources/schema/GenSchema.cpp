// Writes an inventory database file from the schema file:
//   lt_genschema <schema file> <output file> [--version N] [--no-version-table]
// The file is written beside the output under a temporary name and then renamed over it, so a
// failed run leaves no half-written database behind.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "resources/schema/SchemaFile.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <schema file> <output> [--version N] [--no-version-table]\n",
                 argv[0]);
    return 2;
  }
  schema::WriteOptions options;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--version" && i + 1 < argc) {
      options.version = std::atoi(argv[++i]);
    } else if (a == "--no-version-table") {
      options.versionRow = false;
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  schema::Schema s;
  std::string error;
  if (!schema::LoadSchema(argv[1], &s, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::filesystem::path out = argv[2];
  const std::filesystem::path temp = out.string() + ".new";
  std::error_code ec;
  std::filesystem::remove(temp, ec);
  const jet::Status st = schema::WriteDatabase(s, temp.string(), options);
  if (!st.ok()) {
    std::fprintf(stderr, "%s: %d %s\n", temp.c_str(), st.Number(), st.Description().c_str());
    std::filesystem::remove(temp, ec);
    return 1;
  }
  std::filesystem::rename(temp, out, ec);
  if (ec) {
    std::fprintf(stderr, "%s: %s\n", out.c_str(), ec.message().c_str());
    std::filesystem::remove(temp, ec);
    return 1;
  }
  return 0;
}
