/*
 * Checks which shares NetShareEnum reports for a machine whose configuration is laid out in a
 * temporary directory. The fixture points ZENVOLTA_SYSROOT at that directory, the tests put Samba,
 * usershare and NFS files below it, and Enumerate flattens the result into one string, so that a
 * single comparison covers names, paths and order. The first test also holds the Samba part
 * against what testparm prints for the same file.
 */
#include "platform/netapi/NetShare.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::ScopedEnv;
using testsupport::TempDir;

void Put(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  testsupport::WriteFile(file, bytes);
}

// Every entry starts with a semicolon, so listings can be joined by plain appending and no shares
// give an empty string.
std::string Listing(const std::vector<netapi::ShareInfo2>& shares) {
  std::string out;
  for (const auto& s : shares) out += ";" + s.netname + " (Path: " + s.path + ")";
  return out;
}

// The shares and paths that testparm shows for a configuration, in its order.
std::string TestparmListing(const fs::path& conf) {
  int status = -1;
  const std::string out = RunCommand("testparm -s '" + conf.string() + "' 2>/dev/null", &status);
  std::string listing, name, path;
  bool open = false;
  // A section's path comes after its header, so an entry can be written only once the section has
  // ended: at the next header, or after the loop for the last one.
  auto flush = [&] {
    if (open) listing += ";" + name + " (Path: " + path + ")";
    open = false;
  };
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > 2 && line[0] == '[') {
      flush();
      // For "[Data]" the bracket is found at 5, so 4 characters from position 1 give "Data".
      name = line.substr(1, line.find(']') - 1);
      path.clear();
      // The global section is not a share; with open false, flush drops it.
      open = name != "global";
    } else if (line.rfind("\tpath = ", 0) == 0) {
      // 8 is the length of the tab and "path = " together.
      path = line.substr(8);
    }
  }
  flush();
  return listing;
}

class Shares : public ::testing::Test {
 protected:
  void SetUp() override { Put(tree / "proc/sys/kernel/hostname", "ws-042\n"); }
  void InstallSamba(std::string_view extra) {
    // An empty file will do: Samba counts as installed when smbd exists.
    Put(tree / "usr/sbin/smbd", "");
    Put(tree / "etc/samba/smb.conf", ReadFile("/usr/share/samba/smb.conf") + std::string(extra));
  }
  void InstallNfs(std::string_view exports) {
    Put(tree / "usr/sbin/exportfs", "");
    Put(tree / "etc/exports", exports);
  }
  // Uses level 2, the level whose records carry the path.
  std::string Enumerate(std::uint32_t* status = nullptr) {
    std::vector<netapi::ShareInfo2> shares;
    const std::uint32_t st = netapi::NetShareEnum("\\\\127.0.0.1", 2, &shares);
    if (status) *status = st;
    return Listing(shares);
  }

  // tree has to stand before root, which takes its path from it; in reverse order, the variable is
  // restored before the directory goes.
  TempDir tree;
  ScopedEnv root{"ZENVOLTA_SYSROOT", tree.path().c_str()};
};

// "net usershare add" as root inside a mount namespace whose /srv holds the folder, so that
// the usershare file says /srv/docs; false where that cannot be done.
bool AddUsershareWithNet(const fs::path& folder, const std::string& name, const std::string& path) {
  if (geteuid() != 0) return false;
  TempDir conf;
  // A configuration of its own sends the usershare file to the test's folder instead of the
  // system's.
  Put(conf / "net.conf", "[global]\nusershare path = " + folder.string() +
                             "\nusershare max shares = 10\nusershare owner only = no\n");
  // Samba accepts a usershare directory only with the sticky bit set and without write access for
  // others; 01770 meets both.
  chmod(folder.c_str(), 01770);
  int status = -1;
  // The tmpfs is mounted in a new mount namespace, so the machine's real /srv stays as it is. name
  // and path go into the shell line unquoted and must hold no spaces or quotes.
  RunCommand("unshare -m sh -c 'mount -t tmpfs none /srv && mkdir -p " + path + " && net -s " +
                 (conf / "net.conf").string() + " usershare add " + name + " " + path +
                 "' >/dev/null 2>&1",
             &status);
  return status == 0;
}

TEST_F(Shares, SambaSectionsUsersharesIpcThenNfsExports) {
  InstallSamba("\n[Data]\n   path=/srv/data\n");
  const fs::path usershares = tree / "var/lib/samba/usershares";
  fs::create_directories(usershares);
  if (!AddUsershareWithNet(usershares, "Docs", "/srv/docs")) {
    std::cerr << "net usershare needs root and a mount namespace; writing its file by hand\n";
    // The file has the lower-case name, and sharename inside it keeps the spelling to be listed.
    Put(usershares / "docs",
        "#VERSION "
        "2\npath=/srv/docs\ncomment=\nusershare_acl=S-1-1-0:R\nguest_ok=n\nsharename=Docs\n");
  }
  InstallNfs("# exports of this PC\n/srv/nfs 127.0.0.1(ro,sync)\n");

  // 99 is a marker that a successful call has to replace with 0.
  std::uint32_t status = 99;
  const std::string listing = Enumerate(&status);
  EXPECT_EQ(status, 0u);
  const std::string samba = TestparmListing(tree / "etc/samba/smb.conf");
  // Without testparm the listing is empty; stopping here keeps that apart from a wrong list of
  // shares.
  ASSERT_FALSE(samba.empty());
  EXPECT_EQ(samba,
            ";homes (Path: );printers (Path: /var/tmp);print$ (Path: /var/lib/samba/printers)"
            ";Data (Path: /srv/data)");
  EXPECT_EQ(listing, samba + ";Docs (Path: /srv/docs);IPC$ (Path: );/srv/nfs (Path: /srv/nfs)");
}

TEST_F(Shares, NoSambaWithoutSmbd) {
  // The configuration is there but smbd is not, so not even IPC$ is listed.
  Put(tree / "etc/samba/smb.conf", "[Data]\npath = /srv/data\n");
  EXPECT_EQ(Enumerate(), "");
  InstallNfs("/srv/nfs *(ro)\n");
  EXPECT_EQ(Enumerate(), ";/srv/nfs (Path: /srv/nfs)");
}

TEST_F(Shares, AnotherServerCannotBeReached) {
  InstallSamba("");
  std::vector<netapi::ShareInfo2> shares;
  EXPECT_EQ(netapi::NetShareEnum("\\\\fileserver", 2, &shares), netapi::kErrorBadNetPath);
  EXPECT_TRUE(shares.empty());
  // The host name file says ws-042, so the comparison ignores case.
  EXPECT_EQ(netapi::NetShareEnum("\\\\WS-042", 2, &shares), 0u);  // this PC by its name
  EXPECT_EQ(netapi::NetShareEnum("localhost", 2, &shares), 0u);
  EXPECT_EQ(netapi::NetShareEnum("", 1, &shares), netapi::kErrorInvalidLevel);
}

TEST_F(Shares, IncludesAreFollowedInPlaceAndBounded) {
  Put(tree / "usr/sbin/smbd", "");
  Put(tree / "etc/samba/smb.conf",
      "[global]\n include = /etc/samba/shares.conf\n[Last]\n path = /srv/last\n");
  // A second definition of a section keeps its place and takes the later value; a line may go
  // on after a backslash; the file includes itself, which must end.
  Put(tree / "etc/samba/shares.conf",
      "[A]\n path = /srv/a\n[B]\n directory = \\\n   /srv/b\n[a]\n Path = /srv/a2\n"
      "include = shares.conf\n");
  // The include is read where it stands, so A and B come before Last. [a] is the same section as
  // [A]: the path becomes /srv/a2 while the first spelling and place remain. directory is another
  // name for path.
  EXPECT_EQ(Enumerate(),
            ";A (Path: /srv/a2);B (Path: /srv/b);Last (Path: /srv/last);IPC$ (Path: )");
}

TEST_F(Shares, OnlyRegularFilesAreRead) {
  Put(tree / "usr/sbin/smbd", "");
  Put(tree / "etc/samba/smb.conf", "include = /etc/samba/fifo\n[Data]\npath = /srv/data\n");
  ASSERT_EQ(mkfifo((tree / "etc/samba/fifo").c_str(), 0600), 0);
  const fs::path usershares = tree / "var/lib/samba/usershares";
  // The link's target is a valid usershare, so its absence below shows that the link itself is
  // passed over.
  Put(tree / "elsewhere/docs", "#VERSION 2\npath=/srv/docs\nsharename=Docs\n");
  fs::create_directories(usershares);
  fs::create_symlink(tree / "elsewhere/docs", usershares / "docs");
  // The FIFO would block a reader that opened it for a plain read.
  EXPECT_EQ(Enumerate(), ";Data (Path: /srv/data);IPC$ (Path: )");
}

TEST_F(Shares, UsershareRules) {
  Put(tree / "usr/sbin/smbd", "");
  Put(tree / "etc/samba/smb.conf",
      "[global]\nusershare path = /shares\nusershare max shares = 2\n[Data]\npath=/srv/data\n");
  Put(tree / "shares/c", "#VERSION 2\npath=/srv/c\nsharename=C\n");
  Put(tree / "shares/a", "#VERSION 1\npath=/srv/a\n");  // version 1 has no sharename
  Put(tree / "shares/data", "#VERSION 2\npath=/srv/other\nsharename=Data\n");  // smb.conf wins
  Put(tree / "shares/b", "#VERSION 2\npath=/srv/b\nsharename=B\n");
  // Files are taken in name order, not in the order they were written: a and b fill the limit of
  // 2, which leaves out c.
  EXPECT_EQ(Enumerate(), ";Data (Path: /srv/data);a (Path: /srv/a);B (Path: /srv/b);IPC$ (Path: )");
  // A limit of 0 turns usershares off, though the files are still there.
  Put(tree / "etc/samba/smb.conf",
      "[global]\nusershare path = /shares\nusershare max shares = 0\n");
  EXPECT_EQ(Enumerate(), ";IPC$ (Path: )");
}

TEST_F(Shares, ExportFiles) {
  // rpc.nfsd marks an NFS server as installed, just as exportfs does in InstallNfs.
  Put(tree / "usr/sbin/rpc.nfsd", "");
  // Covers a tab after the path, a comment, a quoted path, an octal escape (\040 is a space), a
  // continued line and an entry that is dropped because it does not start with a slash.
  Put(tree / "etc/exports",
      "/srv/one\t10.0.0.0/8(rw)\n  # a comment\n\"/srv/with space\" *(ro)\n"
      "/srv/octal\\040name *(ro)\n/srv/long \\\n   host(ro)\nnot-a-path x\n");
  // b is written before a, and the listing has a first: the directory is read in name order, and
  // only files ending in .exports count.
  Put(tree / "etc/exports.d/b.exports", "/srv/b *(ro)\n");
  Put(tree / "etc/exports.d/a.exports", "/srv/a *(ro)\n");
  Put(tree / "etc/exports.d/ignored.conf", "/srv/ignored *(ro)\n");
  EXPECT_EQ(Enumerate(),
            ";/srv/one (Path: /srv/one);/srv/with space (Path: /srv/with space)"
            ";/srv/octal name (Path: /srv/octal name);/srv/long (Path: /srv/long)"
            ";/srv/a (Path: /srv/a);/srv/b (Path: /srv/b)");
}

}  // namespace
