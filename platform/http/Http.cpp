/*
 * Fetches http addresses with libcurl on the calling thread, while letting the caller's yield
 * function run during the wait. Get and Opens each set up a handle with Configure and drive it
 * with Run. A Transfer on their stack is the shared state: the callbacks write to it, Run reads
 * its time stamp and Get reads the rest. The body reaches the sink in blocks of kBlockSize, then a
 * shorter rest if there is one, then an empty view as the end mark.
 */
#include "platform/http/Http.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>

namespace http {

namespace {

using Clock = std::chrono::steady_clock;

// libcurl's global set-up has to come before the first handle, so Get and Opens both start here;
// call_once makes simultaneous first calls wait for it.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  const BlockSink* sink = nullptr;
  std::string pending;  // bytes of a block not yet full
  // Counted before the sink is called, so a block the sink refuses is included.
  std::uint64_t handed = 0;
  bool stopped = false;  // the sink asked to stop, or only the answer was wanted
  bool headersOnly = false;
  Clock::time_point lastData;
};

// Recuts libcurl's chunks, whose sizes vary, into full blocks. If pending lacks 10 bytes and 25
// arrive, 10 complete the block for the sink and 15 start the next, given blocks longer than that.
// Pending is below kBlockSize whenever the loop goes round, so take is at least 1 and the loop
// ends.
size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  t->lastData = Clock::now();
  // The first body bytes prove that an answer came; the error return makes libcurl abandon the
  // rest.
  if (t->headersOnly) {
    t->stopped = true;
    return CURL_WRITEFUNC_ERROR;
  }
  std::string_view in(data, n);
  while (!in.empty()) {
    const size_t take = std::min(kBlockSize - t->pending.size(), in.size());
    t->pending.append(in.substr(0, take));
    in.remove_prefix(take);
    if (t->pending.size() == kBlockSize) {
      t->handed += kBlockSize;
      if (!(*t->sink)(t->pending)) {
        t->stopped = true;
        return CURL_WRITEFUNC_ERROR;
      }
      t->pending.clear();
    }
  }
  return n;
}

// Headers count as activity for the idle time-out. Returning anything but the full size would
// abort the transfer.
size_t OnHeader(char*, size_t size, size_t count, void* user) {
  static_cast<Transfer*>(user)->lastData = Clock::now();
  return size * count;
}

// Sets up the handle by the options; false (with the reason) when the proxy is unusable.
bool Configure(CURL* h, const std::string& url, const Options& o, Transfer* t, std::string* why) {
  // libcurl copies string options, so url and the local proxy string below need not outlive this
  // call. It keeps t as a bare pointer, so the Transfer must last as long as the transfer runs.
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(o.maxRedirects));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.connectTimeout.count()));
  // Larger receive buffers than the blocks handed over: fewer passes through the loop.
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 256L * 1024);
  curl_easy_setopt(h, CURLOPT_USERAGENT, o.agent.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnData);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, t);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, t);
  switch (o.accessType) {
    case kAccessPreconfig:
      break;  // libcurl reads http_proxy and no_proxy itself
    case kAccessDirect:
      curl_easy_setopt(h, CURLOPT_PROXY, "");
      break;
    case kAccessProxy: {
      std::string host;
      int port = 0;
      if (!ParseProxyAddress(o.proxy, &host, &port)) {
        *why = "no usable proxy address";
        return false;
      }
      const std::string proxy = "http://" + host + ":" + std::to_string(port);
      curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
      curl_easy_setopt(h, CURLOPT_NOPROXY, "");
      break;
    }
    default:
      *why = "unknown access type";
      return false;
  }
  return true;
}

// Runs the transfer with the event loop turning; the libcurl result or a time-out.
CURLcode Run(CURL* h, const Options& o, Transfer* t, bool* idleExpired) {
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(),
                                                              &curl_multi_cleanup);
  if (!multi) return CURLE_OUT_OF_MEMORY;
  curl_multi_add_handle(multi.get(), h);
  CURLcode result = CURLE_OK;
  int running = 1;
  t->lastData = Clock::now();
  bool connected = false;
  while (running > 0) {
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) break;
    // Waits at most 20 ms, so yield gets its turn even when no data arrives.
    curl_multi_poll(multi.get(), nullptr, 0, 20, nullptr);
    if (o.yield) o.yield();
    curl_off_t connectCode = 0;
    curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectCode);
    // The connect time stays 0 until the connection stands. Restarting the clock here keeps a 9
    // second connect from using up a 5 second idle time-out.
    if (connectCode > 0 && !connected) {
      connected = true;
      t->lastData = Clock::now();
    }
    // The connect has its own time-out; after it, bytes must keep coming.
    if (connected && Clock::now() - t->lastData > o.idleTimeout) {
      *idleExpired = true;
      break;
    }
  }
  // After an idle time-out result is still CURLE_OK; idleExpired is what tells the caller.
  if (!*idleExpired && running == 0) {
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi.get(), &left))
      if (m->msg == CURLMSG_DONE) result = m->data.result;
  }
  curl_multi_remove_handle(multi.get(), h);
  return result;
}

}  // namespace

Outcome Get(const std::string& url, const Options& options, const BlockSink& sink) {
  GlobalInit();
  Outcome out;
  Transfer t;
  t.sink = &sink;
  // Declared after t and so destroyed before it, since the handle points into t.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), &curl_easy_cleanup);
  if (!h) {
    out.error = "no handle";
  } else if (Configure(h.get(), url, options, &t, &out.error)) {
    bool idle = false;
    const CURLcode rc = Run(h.get(), options, &t, &idle);
    curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &out.status);
    // The end of a body that is not a multiple of kBlockSize is still in pending: 2.5 blocks leave
    // half a block. It is handed over after a failed transfer too, so the sink may have received
    // data although ok is false.
    if (!t.pending.empty() && !t.stopped) {
      t.handed += t.pending.size();
      if (!sink(t.pending)) t.stopped = true;
    }
    // The order matters. An idle time-out leaves rc at CURLE_OK, and a stop by the sink shows up
    // in rc as a write error, so both are tested before rc.
    if (idle)
      out.error = "no data within the idle time-out";
    else if (t.stopped)
      out.error = "stopped by the caller";
    else if (rc != CURLE_OK)
      out.error = curl_easy_strerror(rc);
    else if (out.status != 200)
      out.error = "status " + std::to_string(out.status);
    out.ok = out.error.empty();
  }
  out.bytes = t.handed;
  // Reached on failures as well, even without a handle, so the sink can rely on this closing call;
  // its result is ignored.
  sink(std::string_view());
  return out;
}

// Sends a normal GET and ignores Run's result, because stopping at the first body bytes counts as
// an error there. Any status will do, 404 included; 0 means no response came.
bool Opens(const std::string& url, const Options& options) {
  GlobalInit();
  Transfer t;
  t.headersOnly = true;
  const BlockSink none = [](std::string_view) { return true; };
  t.sink = &none;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), &curl_easy_cleanup);
  std::string why;
  if (!h || !Configure(h.get(), url, options, &t, &why)) return false;
  bool idle = false;
  Run(h.get(), options, &t, &idle);
  long status = 0;
  curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &status);
  return status > 0;
}

// Splits at the last colon: "proxy:8080" gives "proxy" and 8080. The outputs are written on
// success alone.
bool ParseProxyAddress(std::string_view text, std::string* host, int* port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view h = text.substr(0, colon);
  const std::string_view p = text.substr(colon + 1);
  // Five digits at most keep value below 100000, so the sum cannot overflow before the range
  // check.
  if (p.empty() || p.size() > 5) return false;
  int value = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  for (char c : h)
    if (std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '@' || c == '\0' ||
        c == ':' || c == '?' || c == '#')
      return false;
  *host = std::string(h);
  *port = value;
  return true;
}

// Expects raw text: "a b/c" becomes "a%20b%2Fc", and since '%' is encoded as well, a second pass
// would change the result.
std::string EncodeSegment(std::string_view segment) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because isalnum does not accept negative values and c >> 4 must stay within kHex.
  for (unsigned char c : segment) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace http
