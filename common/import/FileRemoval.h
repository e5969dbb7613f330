#pragma once
// Removal of imported files, only while each is still the file that was read, and the
// removals of a committed batch done on a few threads while the run reads its next files.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "common/dat/DatFile.h"

namespace import {

// Removes the file at path only while it is the one stamped; 0, or the errno of the removal
// that failed (ENOENT when nothing lies under the name).
int RemoveIfStamped(const std::filesystem::path& path, const dat::FileStamp& read);

// One imported file and its companion (empty when none), with the stamps they were read with.
struct Removal {
  std::filesystem::path dat, soi;
  dat::FileStamp datStamp, soiStamp;
  bool skip = false;  // a later removal of the same set stands for it
  // The errno of each failed removal, ENOENT left out: [0] the companion, [1] the DAT file.
  int errors[2] = {0, 0};
  int removed = 0;  // files that were looked at (present and stamped)
};

// Removes the companion, then the DAT file, of one removal.
void RemoveFiles(Removal& r);

// One set of removals at a time, on up to kThreads threads of its own. Only the thread that
// starts a set waits for it; the removals touch nothing but the files and their own entries.
class Removals {
 public:
  static constexpr std::size_t kThreads = 4;
  Removals() = default;
  ~Removals() { (void)Wait(); }
  Removals(const Removals&) = delete;
  Removals& operator=(const Removals&) = delete;

  // Starts removing the set, after waiting for the one before. Of two removals of the same
  // DAT file only the later one removes: its read is the newer.
  void Start(std::vector<Removal> set);
  // The started set once every removal is done, in the order given; empty when none runs.
  std::vector<Removal> Wait();
  bool Running() const { return !threads_.empty(); }

 private:
  std::vector<Removal> set_;
  std::atomic<std::size_t> next_{0};
  std::vector<std::thread> threads_;
};

}  // namespace import
