#pragma once
// The shares of the Samba configuration below the system root: every section of
// etc/samba/smb.conf but [global], in file order with its includes followed, then the usershare
// files. Only regular files are read, and includes only a few levels deep.

#include <cstdint>
#include <string>
#include <vector>

namespace netapi {

struct SambaShare {
  std::string name;
  std::string path;     // "path" (or "directory"); empty when the section has none
  std::string comment;  // "comment"
  bool printable = false;
};

// True when the Samba server is installed below the system root (usr/sbin/smbd).
bool SambaInstalled();

// The shares of smb.conf, then those of the usershare folder ("usershare path", at most
// "usershare max shares" of them, in file name order). A section named twice keeps its first
// place and takes the later values. False when smb.conf cannot be read.
[[nodiscard]] bool ReadSambaShares(std::vector<SambaShare>* shares);

// How deep includes are followed; an include below that is passed over.
constexpr int kMaxIncludeDepth = 8;

}  // namespace netapi
