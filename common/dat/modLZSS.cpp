#include "common/dat/modLZSS.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

namespace dat {
namespace {

constexpr int kMaxLength = 255;
constexpr int kWindow = 65535;
constexpr int kHead = 4;

// Every position's k-gram, grouped by hash bucket and ascending within a bucket, so that the
// candidates of a position in its window are one ascending run found by binary search. The
// match search below visits the same first occurrences as a plain scan of the window would.
struct Level {
  int k = 0;
  int bits = 0;
  std::unique_ptr<std::int32_t[]> sorted;  // positions, by bucket, ascending in each
  std::unique_ptr<std::int32_t[]> start;   // first index of each bucket in sorted, and the end
};

constexpr std::uint64_t kHashBase = 0x100000001B3ull;

std::uint32_t Bucket(std::uint64_t h, int bits) {
  return static_cast<std::uint32_t>(((h + 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull) >>
                                    (64 - bits));
}

std::uint64_t HashAt(const unsigned char* t, int p, int k) {
  std::uint64_t h = 0;
  for (int j = 0; j < k; ++j) h = h * kHashBase + t[p + j];
  return h;
}

// Calls f(p, bucket) for every position whose k-gram lies inside the text, in ascending order.
template <typename F>
void ForEachBucket(const unsigned char* t, int count, int k, int bits, F f) {
  std::uint64_t pow = 1;
  for (int j = 1; j < k; ++j) pow *= kHashBase;
  std::uint64_t h = HashAt(t, 0, k);
  for (int p = 0; p < count; ++p) {
    if (p > 0) h = (h - t[p - 1] * pow) * kHashBase + t[p + k - 1];
    f(p, Bucket(h, bits));
  }
}

Level BuildLevel(const unsigned char* t, int n, int k) {
  Level lv;
  lv.k = k;
  const int count = n - k + 1;
  if (count <= 0) return lv;
  lv.bits = 8;
  while ((1 << lv.bits) < count / 4 && lv.bits < 22) ++lv.bits;
  const std::size_t buckets = std::size_t{1} << lv.bits;
  lv.start.reset(new std::int32_t[buckets + 1]());
  lv.sorted.reset(new std::int32_t[static_cast<std::size_t>(count)]);
  std::int32_t* first = lv.start.get();
  ForEachBucket(t, count, k, lv.bits, [&](int, std::uint32_t b) { ++first[b + 1]; });
  for (std::size_t b = 1; b <= buckets; ++b) first[b] += first[b - 1];
  std::unique_ptr<std::int32_t[]> next(new std::int32_t[buckets]);
  std::copy(first, first + buckets, next.get());
  ForEachBucket(t, count, k, lv.bits, [&](int p, std::uint32_t b) {
    lv.sorted[static_cast<std::size_t>(next[b]++)] = p;
  });
  return lv;
}

// The same k-grams as a chain: for every position the previous one in its bucket, or -1. One
// pass builds it; a walk from a position meets its candidates from the nearest back.
struct Chain {
  int bits = 0;
  std::unique_ptr<std::int32_t[]> prev;
};

Chain BuildChain(const unsigned char* t, int n, int k) {
  Chain ch;
  const int count = n - k + 1;
  if (count <= 0) return ch;
  ch.bits = 8;
  while ((1 << ch.bits) < count / 4 && ch.bits < 22) ++ch.bits;
  std::unique_ptr<std::int32_t[]> head(new std::int32_t[std::size_t{1} << ch.bits]);
  std::fill(head.get(), head.get() + (std::size_t{1} << ch.bits), -1);
  ch.prev.reset(new std::int32_t[static_cast<std::size_t>(count)]);
  ForEachBucket(t, count, k, ch.bits, [&](int p, std::uint32_t b) {
    ch.prev[static_cast<std::size_t>(p)] = head[b];
    head[b] = p;
  });
  return ch;
}

// Length of the common prefix of t+a and t+b, at most limit.
int Lcp(const unsigned char* t, int a, int b, int limit) {
  int n = 0;
  while (n + 8 <= limit) {
    std::uint64_t x, y;
    std::memcpy(&x, t + a + n, 8);
    std::memcpy(&y, t + b + n, 8);
    if (x != y) return n + __builtin_ctzll(x ^ y) / 8;
    n += 8;
  }
  while (n < limit && t[a + n] == t[b + n]) ++n;
  return n;
}

constexpr int kLevelK[] = {3, 8, 24, 96};
constexpr int kLevels = 4;
// A level's run of candidates longer than this is first narrowed by the level above.
constexpr std::ptrdiff_t kNarrowAbove = 16;

class Matcher {
 public:
  Matcher(const unsigned char* t, int n) : t_(t), n_(n) {}

  // The longest usable copy for position i: the most characters that an earlier occurrence,
  // lying wholly inside the window and before i, has in common with the text at i (at most
  // cap), and the first such occurrence.
  void Longest(int i, int cap, int* best, int* bestPos) {
    *best = 0;
    *bestPos = -1;
    Search(0, i, cap, std::max(0, i - kWindow), best, bestPos);
  }

 private:
  const Chain& ChainAt(int j) {
    if (!chains_[j].prev) chains_[j] = BuildChain(t_, n_, kLevelK[j]);
    return chains_[j];
  }
  const Level& LevelAt(int j) {
    if (levels_[j].k == 0) levels_[j] = BuildLevel(t_, n_, kLevelK[j]);
    return levels_[j];
  }

  // Candidates in ascending order: keeps the longest copy of at least k characters and, among
  // equally long ones, the first; stops at the cap, which nothing can pass.
  bool Scan(const std::int32_t* c, const std::int32_t* last, int k, int i, int cap, int* best,
            int* bestPos) const {
    for (; c != last; ++c) {
      const int s = *c;
      const int need = *best >= k ? *best + 1 : k;
      if (s > i - need) break;
      const int limit = std::min(cap, i - s);
      if (*best >= k && t_[s + *best] != t_[i + *best]) continue;
      const int l = Lcp(t_, s, i, limit);
      if (l >= need) {
        *best = l;
        *bestPos = s;
        if (l == cap) return true;
      }
    }
    return *best >= k;
  }

  // Finds the copy among the candidates of level j, which all share its first k characters
  // with position i; true when one of at least k characters exists. A long run of candidates
  // is left to the level above when that level finds a copy, since every copy at least as
  // long as its k is among its candidates; failing that, the level's sorted index gives the
  // run in ascending order.
  bool Search(int j, int i, int cap, int ws, int* best, int* bestPos) {
    const int k = kLevelK[j];
    const Chain& ch = ChainAt(j);
    std::int32_t near[kNarrowAbove + 1];
    int count = 0;
    for (std::int32_t s = ch.prev[static_cast<std::size_t>(i)]; s >= ws && count <= kNarrowAbove;
         s = ch.prev[static_cast<std::size_t>(s)])
      near[count++] = s;
    if (count <= kNarrowAbove) {
      std::reverse(near, near + count);
      return Scan(near, near + count, k, i, cap, best, bestPos);
    }
    if (j + 1 < kLevels && kLevelK[j + 1] <= cap && Search(j + 1, i, cap, ws, best, bestPos))
      return true;
    const Level& lv = LevelAt(j);
    const std::uint32_t b = Bucket(HashAt(t_, i, k), lv.bits);
    const std::int32_t* first = lv.sorted.get() + lv.start[b];
    const std::int32_t* bucketEnd = lv.sorted.get() + lv.start[b + 1];
    const std::int32_t* last = std::lower_bound(first, bucketEnd, i);
    return Scan(std::lower_bound(first, last, ws), last, k, i, cap, best, bestPos);
  }

  const unsigned char* t_;
  int n_;
  Chain chains_[kLevels];
  Level levels_[kLevels];
};

void PutBe32(std::string& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

}  // namespace

std::string LzssPack(std::string_view input) {
  const int n = static_cast<int>(input.size());
  if (n <= kHead) return std::string(input);
  const auto* t = reinterpret_cast<const unsigned char*>(input.data());
  Matcher matcher(t, n);

  std::string tokens(input.substr(0, kHead));
  tokens.reserve(input.size() + input.size() / 8);
  std::string flags;
  unsigned flag = 0;
  int bit = 0;
  std::uint32_t count = 0;
  for (int i = kHead; i < n;) {
    // The last character is never part of a match.
    const int cap = std::min(kMaxLength, n - 1 - i);
    int length = 0, pos = -1;
    if (cap >= 3) {
      int best, bestPos;
      matcher.Longest(i, cap, &best, &bestPos);
      // The upward probe in steps of 3 stops at the first length not found. When every step up
      // to the cap was found, only a copy of the cap's full length counts; otherwise the two
      // lengths below the failed step are tried, which gives the longest copy.
      if (best >= 3) {
        if (best / 3 * 3 + 3 > cap) {
          if (best == cap) length = cap, pos = bestPos;
        } else {
          length = best, pos = bestPos;
        }
      }
    }
    if (length > 0) {
      const int distance = i - pos;
      tokens.push_back(static_cast<char>(distance >> 8));
      tokens.push_back(static_cast<char>(distance & 0xFF));
      tokens.push_back(static_cast<char>(length));
      flag |= 1u << bit;
      i += length;
    } else {
      tokens.push_back(static_cast<char>(t[i]));
      ++i;
    }
    if (++bit == 8) {
      flags.push_back(static_cast<char>(flag));
      flag = 0;
      bit = 0;
    }
    ++count;
  }
  if (bit != 0) flags.push_back(static_cast<char>(flag));

  std::string out;
  out.reserve(8 + flags.size() + tokens.size());
  PutBe32(out, count);
  PutBe32(out, static_cast<std::uint32_t>(flags.size()));
  out += flags;
  out += tokens;
  return out;
}

std::filesystem::path PackedPath(const std::filesystem::path& path) {
  std::string s = path.string();
  s.resize(s.size() >= 3 ? s.size() - 3 : 0);
  return s + "WNC";
}

namespace {

bool ReadAll(const std::filesystem::path& p, std::string* out, std::string* error) {
  int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = p.string() + ": " + std::strerror(errno);
    return false;
  }
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      if (error) *error = p.string() + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (r == 0) break;
    data.append(buf, static_cast<std::size_t>(r));
  }
  ::close(fd);
  *out = std::move(data);
  return true;
}

bool WriteAll(const std::filesystem::path& p, std::string_view bytes, std::string* error) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (error) *error = p.string() + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (error) *error = p.string() + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  if (::close(fd) != 0) {
    if (error) *error = p.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

std::filesystem::path PackFile(const std::filesystem::path& path, std::string* error) {
  if (path.empty()) return {};
  std::string data;
  if (!ReadAll(path, &data, error)) return path;
  std::string packed = LzssPack(data);
  packed += "##wnc##";
  std::filesystem::path out = PackedPath(path);
  if (!WriteAll(out, packed, error)) return path;
  return out;
}

}  // namespace dat
