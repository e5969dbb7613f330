#include "platform/ini/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "base/text/Cp1252.h"
#include "platform/fs/Files.h"

namespace ini {
namespace {

namespace fs = std::filesystem;

// One line of the file as it stands, with its line end, so that a rewrite keeps it.
struct Line {
  std::string raw;     // content without the line end
  std::string ending;  // "\r\n", "\n", "\r" or "" at the end of the file
  enum Kind { kOther, kSection, kEntry } kind = kOther;
  std::string name;   // section or key name, trimmed (bytes)
  std::string value;  // entry value, trimmed and unquoted (bytes)
};

Line Plain(std::string raw) {
  Line l;
  l.raw = std::move(raw);
  l.ending = "\r\n";
  return l;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Names compared as the profile functions do: case folded over the whole code page.
std::string Fold(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) {
    char32_t cp = text::LowerChar(text::Cp1252ToCodePoint(static_cast<std::uint8_t>(c)));
    int b = text::CodePointToCp1252(cp);
    if (b >= 0) c = static_cast<char>(b);
  }
  return out;
}

void Classify(Line& line) {
  std::string_view t = TrimView(line.raw);
  if (t.empty() || t.front() == ';') return;
  if (t.front() == '[') {
    std::size_t close = t.rfind(']');
    if (close == std::string_view::npos) return;  // not a header; ignored as Windows does
    line.kind = Line::kSection;
    line.name = TrimView(t.substr(1, close - 1));
    return;
  }
  line.kind = Line::kEntry;
  std::size_t eq = t.find('=');
  line.name = TrimView(t.substr(0, eq));
  if (eq == std::string_view::npos) return;
  std::string_view v = TrimView(t.substr(eq + 1));
  if (v.size() > 1 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  line.value = v;
}

std::vector<Line> SplitLines(const std::string& bytes) {
  std::vector<Line> lines;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t e = bytes.find_first_of("\r\n", i);
    Line line;
    if (e == std::string::npos) {
      line.raw = bytes.substr(i);
      i = bytes.size();
    } else {
      line.raw = bytes.substr(i, e - i);
      std::size_t len = (bytes[e] == '\r' && e + 1 < bytes.size() && bytes[e + 1] == '\n') ? 2 : 1;
      line.ending = bytes.substr(e, len);
      i = e + len;
    }
    Classify(line);
    lines.push_back(std::move(line));
  }
  return lines;
}

// Only a regular file is read, and without waiting: a FIFO or a device named as a settings
// file must not hang the reader. Larger files than any settings file are refused.
constexpr std::size_t kMaxProfileFile = 16u << 20;

bool ReadAll(const fs::path& p, std::string* out) {
  return fsys::ReadRegularFile(p, kMaxProfileFile, out);
}

// The file itself, or the one entry of its folder whose name differs only in case.
fs::path Resolve(const fs::path& file) {
  std::error_code ec;
  if (fs::exists(file, ec) || file.filename().empty()) return file;
  fs::path dir = file.parent_path();
  std::u32string want = text::Utf8ToU32(file.filename().string());
  for (char32_t& c : want) c = text::LowerChar(c);
  std::vector<fs::path> hits;
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::u32string name = text::Utf8ToU32(it->path().filename().string());
    for (char32_t& c : name) c = text::LowerChar(c);
    if (name == want) hits.push_back(dir / it->path().filename());
  }
  if (hits.empty()) return file;
  std::sort(hits.begin(), hits.end());
  return hits.front();
}

// What a caller finds in its buffer: at most bufferSize - 1 bytes, up to the first NUL.
std::string Cut(std::string bytes, std::size_t bufferSize) {
  std::size_t limit = bufferSize == 0 ? 0 : bufferSize - 1;
  if (bytes.size() > limit) bytes.resize(limit);
  std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  return bytes;
}

// Index of the first header of the section, or npos.
std::size_t FindSection(const std::vector<Line>& lines, const std::string& folded) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == Line::kSection && Fold(lines[i].name) == folded) return i;
  }
  return std::string::npos;
}

bool HasBreak(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos;
}

// Writes bytes to a new file beside target and renames it over target.
bool ReplaceFile(const fs::path& target, const std::string& bytes) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
  return fsys::WriteFileAtomic(target, bytes, 0644) == 0;
}

std::mutex& WriteMutex() {
  static std::mutex m;
  return m;
}

// The default as a caller finds it: trailing blanks dropped, cut like a value.
std::string Fallback(std::string_view defaultValue, std::size_t bufferSize) {
  std::string def = text::Utf8ToCp1252(defaultValue);
  while (!def.empty() && def.back() == ' ') def.pop_back();
  return text::Cp1252ToUtf8(Cut(def, bufferSize));
}

// A file read once for many lookups: each section's first header and, within it, each key's
// first entry, by folded name.
class Parsed {
 public:
  explicit Parsed(const std::string& bytes) {
    std::unordered_map<std::string, std::string>* keys = nullptr;
    for (const Line& line : SplitLines(bytes)) {
      if (line.kind == Line::kSection) {
        auto [it, added] = sections_.try_emplace(Fold(line.name));
        keys = added ? &it->second : nullptr;  // later copies of a section are not read
      } else if (line.kind == Line::kEntry && keys != nullptr) {
        keys->try_emplace(Fold(line.name), line.value);
      }
    }
  }
  // Null when the section or the key is missing.
  const std::string* Find(std::string_view section, std::string_view key) const {
    auto s = sections_.find(Fold(text::Utf8ToCp1252(section)));
    if (s == sections_.end()) return nullptr;
    auto k = s->second.find(Fold(text::Utf8ToCp1252(key)));
    return k == s->second.end() ? nullptr : &k->second;
  }

 private:
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections_;
};

std::string Lookup(const Parsed& parsed, std::string_view section, std::string_view key,
                   std::string_view defaultValue, std::size_t bufferSize) {
  const std::string* value = parsed.Find(section, key);
  if (value == nullptr) return Fallback(defaultValue, bufferSize);
  return text::Cp1252ToUtf8(Cut(*value, bufferSize));
}

// The last few texts parsed, so that reading a file key by key parses it once. A cached
// form is used only for the same bytes: a file is known unchanged without reading it again
// when its identity, size and both times are as they were and its change time lies far enough
// back that a later write within the same clock tick is ruled out.
struct Cached {
  std::string bytes;
  std::shared_ptr<const Parsed> parsed;
  fs::path file;  // empty for texts handed in by the caller
  struct stat st {};
  bool settled = false;  // st alone proves the bytes current
};

constexpr std::size_t kCacheSlots = 8;
constexpr std::size_t kMaxCachedText = 1u << 20;
constexpr std::int64_t kSettleNs = 2'000'000'000;

std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}

std::vector<Cached>& Cache() {
  static std::vector<Cached> cache;
  return cache;
}

bool SameStat(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

timespec Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// now is taken before st: a change after st would carry a later change time.
bool Settled(const struct stat& st, const timespec& now) {
  const std::int64_t ns =
      (static_cast<std::int64_t>(now.tv_sec) - st.st_ctim.tv_sec) * 1'000'000'000 +
      (now.tv_nsec - st.st_ctim.tv_nsec);
  return ns > kSettleNs;
}

// Moves slot i to the front, where the newest use stays.
Cached& Touch(std::vector<Cached>& cache, std::size_t i) {
  std::rotate(cache.begin(), cache.begin() + static_cast<long>(i),
              cache.begin() + static_cast<long>(i) + 1);
  return cache.front();
}

// The parsed form of bytes, from the cache when the same bytes were parsed before.
std::shared_ptr<const Parsed> ParsedText(const std::string& bytes, const fs::path& file,
                                         const struct stat* st, const timespec& before) {
  if (bytes.size() > kMaxCachedText) return std::make_shared<const Parsed>(bytes);
  std::lock_guard<std::mutex> lock(CacheMutex());
  std::vector<Cached>& cache = Cache();
  std::size_t hit = cache.size();
  for (std::size_t i = 0; i < cache.size(); ++i) {
    if (cache[i].file == file && cache[i].bytes == bytes) {
      hit = i;
      break;
    }
  }
  if (hit == cache.size()) {
    if (cache.size() == kCacheSlots) cache.pop_back();
    cache.insert(cache.begin(), Cached{bytes, std::make_shared<const Parsed>(bytes), file});
    hit = 0;
  }
  Cached& c = Touch(cache, hit);
  if (st != nullptr) {
    c.st = *st;
    c.settled = Settled(*st, before);
  }
  return c.parsed;
}

// The parsed form of file when its status shows it unchanged since it was cached.
std::shared_ptr<const Parsed> SettledFile(const fs::path& file, const struct stat& st) {
  std::lock_guard<std::mutex> lock(CacheMutex());
  std::vector<Cached>& cache = Cache();
  for (std::size_t i = 0; i < cache.size(); ++i) {
    if (cache[i].file == file && cache[i].settled && SameStat(cache[i].st, st)) {
      return Touch(cache, i).parsed;
    }
  }
  return nullptr;
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const fs::path& file,
                                    std::size_t bufferSize) {
  // The status is taken before the read: a write after it shows in the next one.
  const timespec before = Now();
  struct stat st {};
  bool exists = ::stat(file.c_str(), &st) == 0;
  const fs::path found = exists ? file : Resolve(file);
  if (!exists && found != file) exists = ::stat(found.c_str(), &st) == 0;
  if (exists && S_ISREG(st.st_mode)) {
    if (auto parsed = SettledFile(found, st)) {
      return Lookup(*parsed, section, key, defaultValue, bufferSize);
    }
  }
  std::string bytes;
  if (!ReadAll(found, &bytes)) return Fallback(defaultValue, bufferSize);
  const bool haveStat = exists && S_ISREG(st.st_mode);
  return Lookup(*ParsedText(bytes, found, haveStat ? &st : nullptr, before), section, key,
                defaultValue, bufferSize);
}

std::string GetProfileStringOfText(std::string_view section, std::string_view key,
                                   std::string_view defaultValue, const std::string& bytes,
                                   std::size_t bufferSize) {
  return Lookup(*ParsedText(bytes, {}, nullptr, {}), section, key, defaultValue, bufferSize);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const fs::path& file) {
  if (HasBreak(section) || HasBreak(key) || HasBreak(value)) return false;
  if (key.find('=') != key.npos) return false;
  std::string_view trimmedKey = TrimView(key);
  if (!trimmedKey.empty() && (trimmedKey.front() == '[' || trimmedKey.front() == ';')) {
    return false;
  }
  const std::string sec = text::Utf8ToCp1252(section);
  const std::string k = text::Utf8ToCp1252(key);
  const std::string v = text::Utf8ToCp1252(value);

  std::lock_guard<std::mutex> lock(WriteMutex());
  fs::path target = Resolve(file);
  std::error_code ec;
  if (fs::is_symlink(target, ec)) {
    fs::path real = fs::canonical(target, ec);
    if (ec) return false;
    target = real;  // write through the link, as Windows does
  }
  std::string bytes;
  if (fs::exists(target, ec) && !ReadAll(target, &bytes)) return false;
  std::vector<Line> lines = SplitLines(bytes);

  std::size_t at = FindSection(lines, Fold(sec));
  if (at == std::string::npos) {
    if (!lines.empty()) {
      if (lines.back().ending.empty()) lines.back().ending = "\r\n";
      if (!TrimView(lines.back().raw).empty()) lines.push_back(Plain(""));
    }
    lines.push_back(Plain("[" + sec + "]"));
    lines.push_back(Plain(k + "=" + v));
  } else {
    const std::string wantKey = Fold(k);
    std::size_t end = at + 1;
    std::size_t lastFilled = at;
    std::size_t found = std::string::npos;
    for (; end < lines.size() && lines[end].kind != Line::kSection; ++end) {
      if (found == std::string::npos && lines[end].kind == Line::kEntry &&
          Fold(lines[end].name) == wantKey) {
        found = end;
      }
      if (!TrimView(lines[end].raw).empty()) lastFilled = end;
    }
    if (found != std::string::npos) {
      std::string newRaw = lines[found].name + "=" + v;
      if (newRaw == lines[found].raw) return true;  // nothing changes
      lines[found].raw = newRaw;
      if (lines[found].ending.empty()) lines[found].ending = "\r\n";
    } else {
      if (lines[lastFilled].ending.empty()) lines[lastFilled].ending = "\r\n";
      lines.insert(lines.begin() + static_cast<long>(lastFilled) + 1, Plain(k + "=" + v));
    }
  }
  std::string out;
  for (const Line& l : lines) out += l.raw + l.ending;
  return ReplaceFile(target, out);
}

}  // namespace ini
