#pragma once
// HTTP GET over libcurl for the updater: plain http only, redirects followed (http only, at most
// ten), connect and idle time-outs, the body handed over in blocks of 2048 bytes while the
// caller's event loop keeps running.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace http {

// How a request reaches the server: the system's settings (http_proxy and no_proxy of the
// environment), a direct connection, or the named proxy.
inline constexpr int kAccessPreconfig = 0;
inline constexpr int kAccessDirect = 1;
inline constexpr int kAccessProxy = 3;

inline constexpr std::size_t kBlockSize = 2048;

struct Options {
  int accessType = kAccessPreconfig;
  std::string proxy;  // "host:port", used only with kAccessProxy
  std::string agent;  // the User-Agent header
  std::chrono::milliseconds connectTimeout{15000};
  std::chrono::milliseconds idleTimeout{30000};  // longest wait for the next bytes
  int maxRedirects = 10;
  std::function<void()> yield;  // one turn of the caller's event loop; may be empty
};

struct [[nodiscard]] Outcome {
  bool ok = false;          // status 200 and the whole body
  long status = 0;          // the last answer's status, 0 when none came
  std::uint64_t bytes = 0;  // body bytes handed over
  std::string error;        // why it failed, for logs
};

// Takes one block; false stops the transfer (the outcome then fails).
using BlockSink = std::function<bool(std::string_view block)>;

// Fetches the URL. The sink gets every full block of 2048 bytes, then the remaining bytes when
// there are some, then one empty block at the end, failed or not.
[[nodiscard]] Outcome Get(const std::string& url, const Options& options, const BlockSink& sink);

// True when the server answered the URL at all (any status); no body is read.
[[nodiscard]] bool Opens(const std::string& url, const Options& options);

// Parses "host:port" with a port of 1 to 65535 and a host without blanks, slashes or "@".
bool ParseProxyAddress(std::string_view text, std::string* host, int* port);

// Percent-encodes every byte of a path segment but letters, digits and "-._~".
std::string EncodeSegment(std::string_view segment);

}  // namespace http
