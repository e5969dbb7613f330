#pragma once
// A CUPS daemon of the test's own: its configuration, spool, state and logs in a folder of the
// test, reached by a Unix socket there (no port), with one PDF printer. The PDF backend reads
// its settings from one fixed path, so the daemon runs in a mount namespace of its own where
// that path shows the test's settings; the machine's files and daemon are never touched.

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"

namespace testsupport {

class CupsServer {
 public:
  static constexpr const char* kPrinter = "LtPdf";
  static constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

  // Starts the daemon and sets up the printer as the default; Error() says what failed. The
  // printer makes its PostScript with pdftocairo, whose fonts keep their glyph names: the
  // other renderers lose the character map of the fonts Qt embeds, and pdftotext would read
  // glyph numbers only.
  CupsServer() {
    if (!std::filesystem::exists(kPpd)) {
      error_ = "no PDF printer driver (printer-driver-cups-pdf)";
      return;
    }
    namespace fs = std::filesystem;
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    for (const char* d : {"etc", "spool", "cache", "state", "out", "anon", "pdfspool", "log"})
      fs::create_directory(dir_ / d);
    fs::create_directory(dir_ / "tmp");
    ::chmod((dir_ / "tmp").c_str(), 01777);  // the filters run as the daemon's user
    const std::string d = dir_.path().string();
    WriteFile(dir_ / "etc" / "cupsd.conf",
              "Listen " + Socket() +
                  "\nBrowsing No\nDefaultAuthType None\nWebInterface No\nLogLevel debug\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                  "</Policy>\n");
    WriteFile(dir_ / "etc" / "cups-files.conf",
              "ServerRoot " + d + "/etc\nRequestRoot " + d + "/spool\nTempDir " + d +
                  "/tmp\nCacheDir " + d + "/cache\nStateDir " + d + "/state\nErrorLog " + d +
                  "/log/error_log\nAccessLog " + d + "/log/access_log\nPageLog " + d +
                  "/log/page_log\nPrintcap " + d + "/printcap\nFileDevice No\n"
                  "SystemGroup root\n");
    WriteFile(dir_ / "cups-pdf.conf", "Out " + d + "/out\nAnonDirName " + d + "/anon\nSpool " + d +
                                          "/pdfspool\nLog " + d + "/log\nLogType 3\nGrp root\n");
    Start();
    if (!error_.empty()) return;
    int status = -1;
    const std::string out = RunCommand("lpadmin -h " + Socket() + " -p " + kPrinter +
                                           " -E -v cups-pdf:/ -P " + kPpd +
                                           " -o pdftops-renderer-default=pdftocairo 2>&1 && "
                                           "lpadmin -h " + Socket() + " -d " + kPrinter + " 2>&1",
                                       &status);
    if (status != 0) error_ = "lpadmin: " + out;
  }
  ~CupsServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  const std::string& Error() const { return error_; }
  std::string Socket() const { return (dir_ / "cups.sock").string(); }
  // Where the printer leaves its PDF files.
  std::filesystem::path OutFolder() const { return dir_ / "out"; }
  std::string Log() const { return ReadFile(dir_ / "log" / "error_log"); }

  // The PDF files of the printer once count of them are there and every job has ended;
  // fewer when that takes longer than the wait.
  std::vector<std::filesystem::path> WaitForPdfs(std::size_t count,
                                                 std::chrono::seconds wait) const {
    const auto end = std::chrono::steady_clock::now() + wait;
    std::vector<std::filesystem::path> found;
    while (true) {
      found.clear();
      for (const auto& e : std::filesystem::directory_iterator(OutFolder()))
        if (e.path().extension() == ".pdf") found.push_back(e.path());
      int status = -1;
      const std::string pending = RunCommand("lpstat -h " + Socket() + " -o", &status);
      if ((found.size() >= count && status == 0 && pending.empty()) ||
          std::chrono::steady_clock::now() > end)
        return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

 private:
  void Start() {
    const std::string conf = (dir_ / "etc" / "cupsd.conf").string();
    const std::string files = (dir_ / "etc" / "cups-files.conf").string();
    const std::string pdfConf = (dir_ / "cups-pdf.conf").string();
    const std::string log = (dir_ / "log" / "cupsd.out").string();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      error_ = "pipe";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const char* failed = nullptr;
      if (::unshare(CLONE_NEWNS) != 0)
        failed = "unshare";
      else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        failed = "mount private";
      else if (::mount(pdfConf.c_str(), "/etc/cups/cups-pdf.conf", nullptr, MS_BIND, nullptr) != 0)
        failed = "bind mount of the PDF backend's settings";
      if (failed) {
        (void)!::write(fds[1], failed, std::strlen(failed));
        ::_exit(127);
      }
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      const char* argv[] = {"cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
      ::execvp("cupsd", const_cast<char**>(argv));
      (void)!::write(fds[1], "exec cupsd", 10);
      ::_exit(127);
    }
    ::close(fds[1]);
    char buf[128] = {};
    const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);  // ends at exec (close on exec)
    ::close(fds[0]);
    if (pid_ < 0 || n > 0) {
      error_ = pid_ < 0 ? "fork" : std::string(buf);
      if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return;
    }
    // Ready once the socket answers, within ten seconds.
    for (int i = 0; i < 200; ++i) {
      if (Connects()) return;
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        error_ = "cupsd ended: " + ReadFile(log);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = "cupsd does not answer";
  }
  bool Connects() const {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, Socket().c_str(), sizeof a.sun_path - 1);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
  }

  TempDir dir_;
  pid_t pid_ = -1;
  std::string error_;
};

}  // namespace testsupport
