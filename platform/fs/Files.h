#pragma once
// Finding a file without regard to case, and writing files without following links.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fsys {

// The file of that name in the folder: the exact name when it exists, else the first entry (in
// name order) that matches it without regard to case; empty when there is none.
std::filesystem::path FindNoCase(const std::filesystem::path& folder, std::string_view name);

// A file-name pattern of "*" and "?", matched without regard to case.
class NamePattern {
 public:
  explicit NamePattern(std::string_view pattern);
  bool Matches(std::string_view name) const;

 private:
  std::u32string upper_;
};

// The entries of the folder whose names match a pattern of "*" and "?" without regard to case,
// in name order.
std::vector<std::filesystem::path> FindAllNoCase(const std::filesystem::path& folder,
                                                 std::string_view pattern);

// A path's short form: Linux names have no 8.3 forms, so the path itself when it exists (a
// dangling link counts), else the empty text.
std::string ShortPathName(const std::filesystem::path& path);

// Reads a regular file whole into *out, without waiting on a FIFO or a device put in its
// place; with followLinks false a symbolic link is refused too. A file larger than limit, a
// read error or anything not a regular file gives false with errno set (EINVAL for the file's
// kind or size) and leaves *out as it was.
[[nodiscard]] bool ReadRegularFile(const std::filesystem::path& file, std::size_t limit,
                                   std::string* out, bool followLinks = true);

enum class WriteMode { kTruncate, kAppend };

// Opens a regular file for writing, created with the mode when missing, refusing a symbolic
// link or anything that is not a regular file. The descriptor (close-on-exec), or -1 with errno.
[[nodiscard]] int OpenForWrite(const std::filesystem::path& file, WriteMode mode,
                               mode_t createMode = 0644);

// Writes the whole file under a temporary name in the same folder and renames it over the file,
// so that readers see the old or the new contents, never a part. A file that exists keeps its
// mode. 0, or the errno of the step that failed; *tempMade tells whether the temporary file
// could be made at all.
[[nodiscard]] int WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes,
                                  mode_t createMode = 0644, bool* tempMade = nullptr);

}  // namespace fsys
