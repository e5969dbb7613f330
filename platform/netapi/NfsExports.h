#pragma once
// The exported folders of the NFS server below the system root: etc/exports, then the
// *.exports files of etc/exports.d in name order, each export named by its path.

#include <string>
#include <vector>

namespace netapi {

// True when the NFS server is installed below the system root (usr/sbin/rpc.nfsd or
// usr/sbin/exportfs).
bool NfsServerInstalled();

// The exported paths in file order ("\040" and double quotes give blanks). Files that cannot
// be read give none.
std::vector<std::string> ReadNfsExports();

}  // namespace netapi
