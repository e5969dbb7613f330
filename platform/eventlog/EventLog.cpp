/*
 * Sends events to syslog or to a text file and reads that file back. RegisterEventSource gives a
 * number for a source name, ReportEvent looks the name up by that number, and
 * DeregisterEventSource forgets it. The environment is read at each report, so the target can
 * change while the program runs. FormatSinkLine and ReadSinkFile are the two ends of the file
 * format and must change together.
 */
#include "platform/eventlog/EventLog.h"

#include <syslog.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/fs/Files.h"

namespace evlog {
namespace {

struct Source {
  std::string name;
};

// Guards the source table, the counter and gIdent.
std::mutex gMutex;
std::map<EventSourceHandle, Source> gSources;
EventSourceHandle gNext = 1;
// syslog keeps a pointer to its ident; it must outlive openlog.
std::string gIdent;

std::string Escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      // The backslash is doubled so that a typed backslash and "t" can be told from a real TAB
      // when read back.
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Undoes Escape. A backslash before another character yields that character, and a lone one at the
// end is kept.
std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[++i];
      out += n == 't' ? '\t' : n == 'r' ? '\r' : n == 'n' ? '\n' : n;
    } else {
      out += s[i];
    }
  }
  return out;
}

int SyslogPriority(std::uint16_t type) {
  switch (type) {
    case kEventError:
      return LOG_ERR;
    case kEventWarning:
      return LOG_WARNING;
    // Success, information and unknown types are all logged as information.
    default:
      return LOG_INFO;
  }
}

bool AppendToSink(const char* file, const std::string& line) {
  const int fd = fsys::OpenForWrite(file, fsys::WriteMode::kAppend, 0644);
  if (fd < 0) return false;
  // One write per entry, so that entries of several processes do not interleave.
  const ssize_t n = ::write(fd, line.data(), line.size());
  ::close(fd);
  // A partial write counts as a failure; the rest is not sent, since a second write could land
  // after another process's entry.
  return n == static_cast<ssize_t>(line.size());
}

}  // namespace

std::string SourceKeyPath(std::string_view source) {
  return std::string(kEventLogApplicationKey).append("\\").append(source);
}

EventSourceHandle RegisterEventSource(std::string_view source) {
  std::lock_guard<std::mutex> lock(gMutex);
  const EventSourceHandle h = gNext++;
  gSources[h] = Source{std::string(source)};
  return h;
}

bool ReportEvent(EventSourceHandle handle, std::uint16_t type, std::uint16_t category,
                 std::uint32_t eventId, const std::vector<std::string>& strings) {
  std::string source;
  {
    // The name is copied out so that the lock is free again during file output and can be taken
    // once more below; std::mutex cannot be locked twice by one thread.
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gSources.find(handle);
    if (it == gSources.end()) return false;
    source = it->second.name;
  }
  std::string text;
  for (size_t i = 0; i < strings.size(); ++i) {
    if (i > 0) text += ' ';
    text += strings[i];
  }
  const char* file = std::getenv("ZENVOLTA_EVENTLOG_FILE");
  if (file != nullptr && *file != '\0') {
    return AppendToSink(file, FormatSinkLine(source, type, category, eventId, text));
  }
  // The syslog connection and its ident belong to the whole process, so the lock spans open, log
  // and close. Otherwise another thread could change gIdent while syslog still points at it.
  std::lock_guard<std::mutex> lock(gMutex);
  gIdent = source;
  ::openlog(gIdent.c_str(), LOG_PID, LOG_USER);
  ::syslog(SyslogPriority(type), "[%u] %s", static_cast<unsigned>(eventId), text.c_str());
  ::closelog();
  return true;
}

bool DeregisterEventSource(EventSourceHandle handle) {
  std::lock_guard<std::mutex> lock(gMutex);
  return gSources.erase(handle) > 0;
}

// Source "App", type 1, category 0, id 7 and text "ok" give App, 1, 0, 7 and ok with a TAB between
// them and a line feed at the end.
std::string FormatSinkLine(std::string_view source, std::uint16_t type, std::uint16_t category,
                           std::uint32_t eventId, std::string_view text) {
  return Escape(source) + "\t" + std::to_string(type) + "\t" + std::to_string(category) + "\t" +
         std::to_string(eventId) + "\t" + Escape(text) + "\n";
}

std::vector<SinkEvent> ReadSinkFile(const std::string& path) {
  std::vector<SinkEvent> out;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string_view> parts;
    std::string_view rest(line);
    // Four TABs close the first four fields and what remains is the text. With fewer TABs the line
    // is skipped.
    for (int i = 0; i < 4; ++i) {
      const size_t tab = rest.find('\t');
      if (tab == std::string_view::npos) break;
      parts.push_back(rest.substr(0, tab));
      rest.remove_prefix(tab + 1);
    }
    if (parts.size() != 4) continue;
    SinkEvent e;
    e.source = Unescape(parts[0]);
    // A field without digits reads as 0.
    e.type = static_cast<std::uint16_t>(std::strtoul(std::string(parts[1]).c_str(), nullptr, 10));
    e.category =
        static_cast<std::uint16_t>(std::strtoul(std::string(parts[2]).c_str(), nullptr, 10));
    e.eventId =
        static_cast<std::uint32_t>(std::strtoul(std::string(parts[3]).c_str(), nullptr, 10));
    e.text = Unescape(rest);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace evlog
