/*
 * Fetches update files to disk and the list into memory over HTTP, each request with options built
 * afresh from the state and the waits. Both kinds of download work through a sink that gets the
 * body block by block, stores it, lets the view yield and returns false to give up. DownloadToFile
 * also moves the two progress bars, which live in the state.
 */
#include "updater/core/mWinInet.h"

#include "base/text/Cp1252.h"
#include "platform/http/Http.h"
#include "updater/core/UpdaterState.h"
#include "updater/core/UpdaterView.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

namespace updater {

namespace {

constexpr std::size_t kWriteChunk = 256 * 1024;

http::Options Options() {
  const UpdaterState& s = State();
  const Waits w = CurrentWaits();
  http::Options o;
  o.accessType = s.ConnectionType;
  o.proxy = s.ProxyAddress;
  o.agent = kAgentName;
  o.connectTimeout = w.connectTimeout;
  o.idleTimeout = w.idleTimeout;
  o.yield = [] { View().Yield(); };
  return o;
}

ProgressBar& Bar(int which) {
  return which == 1 ? State().ProgressBar1 : State().ProgressBar2;
}

// The sum comes in as 64 bits and is held to the 32-bit range, so a count past 2147483647 stays
// there instead of wrapping to a negative value.
void SetBarValue(int which, std::int64_t value) {
  ProgressBar& bar = Bar(which);
  bar.SetValue(static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX)));
  View().ShowBar(which, bar);
}

// write may take only part of the bytes: 100000 of 262144 leaves 162144 for the next turn. A
// result of 0 counts as failure, which keeps the loop from running forever.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

// A value of 1536 and a maximum of 10240 give "(2KB / 10KB)", as 1.5 rounds to 2.
std::string SizeText(const ProgressBar& overall) {
  const auto kb = [](std::int32_t v) {
    return static_cast<long long>(std::round(static_cast<double>(v) / 1024.0));
  };
  return "(" + std::to_string(kb(overall.Value())) + "KB / " + std::to_string(kb(overall.Max())) +
         "KB)";
}

bool DownloadToFile(const std::string& url, const std::filesystem::path& path, int overallBar,
                    int fileBar) {
  SetBarValue(fileBar, 0);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool written = true;
  // Blocks are gathered into larger writes; the last (empty) block flushes the rest.
  std::string pending;
  const http::BlockSink sink = [&](std::string_view block) {
    pending.append(block);
    if ((block.empty() || pending.size() >= kWriteChunk) && !pending.empty()) {
      if (!WriteAll(fd, pending)) written = false;
      pending.clear();
    }
    SetBarValue(fileBar, std::int64_t{Bar(fileBar).Value()} + block.size());
    SetBarValue(overallBar, std::int64_t{Bar(overallBar).Value()} + block.size());
    View().SetSize(SizeText(Bar(overallBar)));
    View().Yield();
    return written;
  };
  const http::Outcome out = http::Get(url, Options(), sink);
  // The flush at the last block can fail too, so written is tested besides the transfer's outcome;
  // fsync comes last and is reached only when both are good.
  const bool ok = out.ok && written && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) ::unlink(path.c_str());
  return ok;
}

std::string DownloadBytes(const std::string& url, std::string* why) {
  std::string body;
  bool tooLong = false;
  const http::BlockSink sink = [&](std::string_view block) {
    // Tested before the append, so the body never grows past 4194304 bytes; exactly that many
    // still pass.
    if (body.size() + block.size() > kMaxTextBytes) {
      tooLong = true;
      return false;
    }
    body.append(block);
    View().Yield();
    return true;
  };
  const http::Outcome out = http::Get(url, Options(), sink);
  if (out.ok) return body;
  // On success *why is left untouched, so a caller that clears it first can tell an empty body
  // from a failure.
  if (why) {
    *why = tooLong ? "longer than " + std::to_string(kMaxTextBytes) + " bytes" : out.error;
  }
  return {};
}

std::string DownloadText(const std::string& url) {
  return text::Cp1252ToUtf8(DownloadBytes(url));
}

bool UrlExists(const std::string& url) {
  return http::Opens(url, Options());
}

}  // namespace updater
