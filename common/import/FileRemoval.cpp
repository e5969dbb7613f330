#include "common/import/FileRemoval.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <unordered_map>

namespace import {

// The file is first claimed under a name of this process's own in the same folder (a rename
// is atomic, so a delivery that comes after it lands under the old name and stays); a claimed
// file that is not the one read is put back unless a still newer one took the name meanwhile,
// which supersedes it as it would have on its own.
int RemoveIfStamped(const std::filesystem::path& path, const dat::FileStamp& read) {
  static std::atomic<unsigned> serial{0};
  // The name's start tells a person what a claim left by a killed run was; it stays well
  // inside the longest file name.
  const std::string name = path.filename().string().substr(0, 100);
  const std::filesystem::path claim =
      path.parent_path() /
      ("." + name + "." + std::to_string(::getpid()) + "." + std::to_string(serial++) + ".del");
  if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, claim.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL) return errno;
    // A file system without the no-replace rename: the check and the removal come apart.
    if (!(dat::StampOfPath(path) == read)) return 0;
    return std::remove(path.c_str()) == 0 ? 0 : errno;
  }
  if (dat::StampOfPath(claim) == read) return std::remove(claim.c_str()) == 0 ? 0 : errno;
  if (::renameat2(AT_FDCWD, claim.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EEXIST) return errno;  // the unread file stays under the claimed name
  return std::remove(claim.c_str()) == 0 ? 0 : errno;
}

void RemoveFiles(Removal& r) {
  // The companion goes first: a stop between the two leaves the DAT file, which the next run
  // stores again over its unit, rather than a companion that a later DAT file of the same name
  // would take as its own.
  const std::filesystem::path* files[] = {&r.soi, &r.dat};
  const dat::FileStamp* stamps[] = {&r.soiStamp, &r.datStamp};
  for (int i = 0; i < 2; ++i) {
    if (files[i]->empty() || !stamps[i]->valid) continue;
    const int err = RemoveIfStamped(*files[i], *stamps[i]);
    r.errors[i] = err == ENOENT ? 0 : err;
    ++r.removed;
  }
}

void Removals::Start(std::vector<Removal> set) {
  // The caller has taken the set before with Wait; this only joins its threads.
  (void)Wait();
  set_ = std::move(set);
  std::unordered_map<std::string, std::size_t> last;
  for (std::size_t i = 0; i < set_.size(); ++i) {
    auto [it, fresh] = last.try_emplace(set_[i].dat.string(), i);
    if (!fresh) {
      set_[it->second].skip = true;
      it->second = i;
    }
  }
  next_.store(0, std::memory_order_relaxed);
  auto work = [this] {
    for (std::size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < set_.size();) {
      if (!set_[i].skip) RemoveFiles(set_[i]);
    }
  };
  const std::size_t n = std::min(kThreads, set_.size());
  for (std::size_t t = 0; t < n; ++t) {
    try {
      threads_.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the threads there are take the rest
    }
  }
  if (threads_.empty()) work();  // no thread to be had: removed here, at once
}

std::vector<Removal> Removals::Wait() {
  for (std::thread& t : threads_) t.join();
  threads_.clear();
  std::vector<Removal> done = std::move(set_);
  set_.clear();
  return done;
}

}  // namespace import
