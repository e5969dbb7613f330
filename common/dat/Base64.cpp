/*
 * Encodes bytes as Base64 in lines of 76 characters, each line preceded by "|". Base64Frame takes
 * the bytes from memory and Base64EncodeFile reads them in chunks; both feed a Framer, which
 * gathers groups into lines. Base64EncodeText does the digit arithmetic and leaves padding to the
 * Framer.
 */
#include "common/dat/Base64.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dat {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineChars = 76;
// 57 bytes are 19 groups of three, giving 19 * 4 = 76 characters, one full line.
constexpr std::size_t kChunk = 57 * 1024;  // whole lines of input

// Encodes bytes into line and result; full groups and, at the end, the padded last group.
class Framer {
 public:
  // Without last, up to two trailing bytes are ignored, so the caller must pass them again with
  // the next bytes.
  void Add(std::string_view bytes, bool last) {
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) Group(bytes.substr(i, 3), 0);
    if (!last) return;
    std::string_view rest = bytes.substr(i);
    if (rest.size() == 1) Group(rest, 2);
    if (rest.size() == 2) Group(rest, 1);
  }
  // The last line gets its "|" even when empty: no input gives "|", and 57 bytes give a full line
  // followed by a lone "|".
  std::string Finish() {
    result_ += '|';
    result_ += line_;
    return std::move(result_);
  }
  // The full lines only, as a failed read leaves them.
  std::string FullLines() { return std::move(result_); }

 private:
  void Group(std::string_view g, int pad) {
    line_ += Base64EncodeText(g);
    line_.append(static_cast<std::size_t>(pad), '=');
    // Each padded group adds four characters, so the length meets 76 exactly and cannot skip past
    // it.
    if (line_.size() == kLineChars) {
      result_ += '|';
      result_ += line_;
      line_.clear();
    }
  }
  std::string result_;
  std::string line_;
};

}  // namespace

std::string Base64Digit(int value) {
  if (value < 0 || value > 63) return {};
  return std::string(1, kAlphabet[value]);
}

// A short last group gives only the digits it needs: the single byte 65 gives "QQ", which Group
// pads to "QQ==".
std::string Base64EncodeText(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    unsigned b1 = static_cast<unsigned char>(bytes[i]);
    unsigned b2 = left > 1 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    unsigned b3 = left > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    out += kAlphabet[b1 / 4];
    out += kAlphabet[(b1 & 3) * 16 + b2 / 16];
    if (left > 1) out += kAlphabet[(b2 & 15) * 4 + b3 / 64];
    if (left > 2) out += kAlphabet[b3 & 63];
  }
  return out;
}

std::string Base64Frame(std::string_view bytes) {
  Framer f;
  f.Add(bytes, true);
  return f.Finish();
}

std::string Base64EncodeFile(const std::filesystem::path& path, Base64Error* error) {
  if (error) *error = {};
  if (path.empty()) return {};
  // O_NOFOLLOW refuses a path whose last part is a symbolic link; that is reported as error 75.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (error)
      *error = {errno == ENOENT ? 53 : 75,
                errno == ENOENT ? "File not found" : std::strerror(errno)};
    return {};
  }
  Framer f;
  std::string pending;
  char buf[kChunk];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data arrived, so it is simply repeated.
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      if (error) *error = {57, std::string("Device I/O error: ") + std::strerror(errno)};
      ::close(fd);
      return f.FullLines();
    }
    if (r == 0) break;
    pending.append(buf, static_cast<std::size_t>(r));
    // Keep the bytes that do not make a whole group for the next read.
    const std::size_t whole = pending.size() / 3 * 3;
    f.Add(std::string_view(pending).substr(0, whole), false);
    pending.erase(0, whole);
  }
  ::close(fd);
  // At most two bytes are left here, and they become the padded last group.
  f.Add(pending, true);
  return f.Finish();
}

}  // namespace dat
