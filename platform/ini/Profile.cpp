#include "platform/ini/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>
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

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const fs::path& file,
                                    std::size_t bufferSize) {
  std::string bytes;
  if (!ReadAll(Resolve(file), &bytes)) return Fallback(defaultValue, bufferSize);
  return GetProfileStringOfText(section, key, defaultValue, bytes, bufferSize);
}

std::string GetProfileStringOfText(std::string_view section, std::string_view key,
                                   std::string_view defaultValue, const std::string& bytes,
                                   std::size_t bufferSize) {
  std::vector<Line> lines = SplitLines(bytes);
  std::size_t at = FindSection(lines, Fold(text::Utf8ToCp1252(section)));
  if (at == std::string::npos) return Fallback(defaultValue, bufferSize);
  const std::string wantKey = Fold(text::Utf8ToCp1252(key));
  for (std::size_t i = at + 1; i < lines.size() && lines[i].kind != Line::kSection; ++i) {
    if (lines[i].kind == Line::kEntry && Fold(lines[i].name) == wantKey) {
      return text::Cp1252ToUtf8(Cut(lines[i].value, bufferSize));
    }
  }
  return Fallback(defaultValue, bufferSize);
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
