/*
 * Runs a private OpenLDAP server out of a temporary directory for as long as one object lives. The
 * constructor does the work in a fixed order: it writes the data and the configuration, fills the
 * database with slapadd, picks a port, spawns slapd and polls until a connection succeeds. The
 * steps that can fail return early and leave ok() false, so a test checks ok() before it uses
 * port() or uri(). pid_ is above zero only while there is a child to stop and reap, and both Stop
 * and the polling rely on that.
 */
#pragma once
// A slapd of the test's own on a free loopback port: the directory schema of a Windows domain
// (fixtures/directory.schema), the accounts of fixtures/accounts.ldif loaded by slapadd (with
// @USER@ as the name the test runs under) and, unless told otherwise, a rootDSE that names the
// default naming context. Stopped at scope end. ok() is false where slapd cannot run.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/sysinfo/SystemFacts.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace testsupport {

class SlapdPeer {
 public:
  explicit SlapdPeer(bool withRootDse = true) {
    const std::filesystem::path fixtures = SourceDir() / "tests/platform/ldap/fixtures";
    std::filesystem::create_directories(dir_ / "db");
    std::string ldif = ReadFile(fixtures / "accounts.ldif");
    // The search starts from the beginning after each replacement, so the name put in must not
    // contain @USER@ itself. 6 is the length of the placeholder.
    for (std::size_t at; (at = ldif.find("@USER@")) != std::string::npos;)
      ldif.replace(at, 6, sysinfo::UserName());
    WriteFile(dir_ / "data.ldif", ldif);
    std::string conf =
        "include /etc/ldap/schema/core.schema\n"
        "include /etc/ldap/schema/cosine.schema\n"
        "include /etc/ldap/schema/inetorgperson.schema\n"
        "include " +
        (fixtures / "directory.schema").string() +
        "\n"
        "pidfile " +
        (dir_ / "slapd.pid").string() + "\n";
    // rootDSE is a global directive, so it has to stand before the database line; what follows
    // that line belongs to the database.
    if (withRootDse) conf += "rootDSE " + (fixtures / "rootdse.ldif").string() + "\n";
    conf +=
        "modulepath /usr/lib/ldap\nmoduleload back_mdb\ndatabase mdb\n"
        "suffix \"dc=zenvolta,dc=test\"\nmaxsize 10485760\n"
        "directory " +
        (dir_ / "db").string() + "\n";
    WriteFile(dir_ / "slapd.conf", conf);
    // slapadd writes the database files directly, so it has to finish before slapd opens them.
    int status = -1;
    RunCommand("slapadd -f " + (dir_ / "slapd.conf").string() + " -l " +
                   (dir_ / "data.ldif").string() + " >/dev/null 2>&1",
               &status);
    if (status != 0) return;
    port_ = FreePort();
    const std::string conffile = (dir_ / "slapd.conf").string();
    const std::string url = "ldap://127.0.0.1:" + std::to_string(port_) + "/";
    // With -d, even at level 0, slapd stays in the foreground, so pid_ remains the server's own
    // process. The pointers borrow from conffile and url, which must outlive the spawn.
    const char* argv[] = {
        "/usr/sbin/slapd", "-f", conffile.c_str(), "-h", url.c_str(), "-d", "0", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int err =
        posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // After a failed spawn the content of pid_ is unspecified; -1 keeps Stop from signalling some
    // other process.
    if (err != 0) {
      pid_ = -1;
      return;
    }
    ok_ = WaitUntilListening();
  }
  ~SlapdPeer() { Stop(); }
  SlapdPeer(const SlapdPeer&) = delete;
  SlapdPeer& operator=(const SlapdPeer&) = delete;

  bool ok() const { return ok_; }
  int port() const { return port_; }
  std::string uri() const { return "ldap://127.0.0.1:" + std::to_string(port_) + "/"; }

  // Stops slapd and waits for it; the port then refuses connections.
  void Stop() {
    // Makes a second Stop harmless, and keeps kill away from zero and negative numbers, which
    // address whole process groups.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  // Binds to port 0 so that the kernel chooses, then reads the number back; the result is 0 when
  // either call fails. Nothing holds the port after the close.
  static int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = ntohs(a.sin_port);
    close(fd);
    return port;
  }
  // Makes up to 100 attempts with 50 ms between them, about 5 seconds in all.
  bool WaitUntilListening() {
    for (int i = 0; i < 100; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<std::uint16_t>(port_));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      const bool up = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      close(fd);
      if (up) return true;
      int status = 0;
      // A slapd that has already exited is reaped here, so pid_ is cleared and Stop does not wait
      // for it again.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool ok_ = false;
};

}  // namespace testsupport
