#pragma once
// Another process that writes one row every interval through a workspace of its own, from
// Begin() until Stop(): for tests and benchmarks of what a writer beside the import waits and
// whether its writes are kept. It reports how long each write transaction took.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/jet/Database.h"
#include "platform/jet/Workspace.h"

namespace testsupport {

class OtherWriter {
 public:
  struct Report {
    int writes = 0;  // transactions tried
    int failed = 0;  // of them, not committed
    double maxMs = 0;
    double p95Ms = 0;
  };

  // Each write is "INSERT INTO Messages (Date, Level) VALUES ('now', level)".
  OtherWriter(const std::string& dbPath, std::string level = "OtherWriter",
              std::chrono::milliseconds interval = std::chrono::milliseconds(20)) {
    if (pipe2(go_, O_CLOEXEC) != 0 || pipe2(back_, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ != 0) return;
    char c;
    if (read(go_[0], &c, 1) != 1) _exit(1);
    std::vector<double> ms;
    Report r;
    {
      jet::Workspace ws;
      std::unique_ptr<jet::Database> db;
      if (!ws.OpenDatabase(dbPath, &db).ok()) _exit(1);
      fcntl(go_[0], F_SETFL, O_NONBLOCK);
      const std::string sql = "INSERT INTO Messages (Date, Level) VALUES ('now', '" + level + "')";
      while (read(go_[0], &c, 1) != 1) {
        usleep(static_cast<useconds_t>(interval.count() * 1000));
        const auto t0 = std::chrono::steady_clock::now();
        jet::Transaction t(ws);
        const bool ok = t.Started().ok() && db->Execute(sql).ok() && t.Commit().ok();
        if (!ok) ++r.failed;
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
      }
    }
    std::sort(ms.begin(), ms.end());
    r.writes = static_cast<int>(ms.size());
    if (!ms.empty()) {
      r.maxMs = ms.back();
      r.p95Ms = ms[static_cast<size_t>(0.95 * static_cast<double>(ms.size() - 1))];
    }
    (void)!write(back_[1], &r, sizeof r);
    _exit(0);
  }
  ~OtherWriter() { Stop(); }
  OtherWriter(const OtherWriter&) = delete;
  OtherWriter& operator=(const OtherWriter&) = delete;

  void Begin() { (void)!write(go_[1], "g", 1); }
  // Ends the writer (which finishes its write under way) and gives its figures.
  Report Stop() {
    Report r;
    if (pid_ <= 0) return r;
    (void)!write(go_[1], "s", 1);
    if (read(back_[0], &r, sizeof r) != sizeof r) r = Report();
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    for (int fd : {go_[0], go_[1], back_[0], back_[1]}) close(fd);
    return r;
  }

 private:
  int go_[2] = {-1, -1};
  int back_[2] = {-1, -1};
  pid_t pid_ = -1;
};

}  // namespace testsupport
