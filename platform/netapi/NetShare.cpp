/*
 * Builds one list of level-2 records from Samba and then NFS, after checking the level and the
 * server, and empties the list first so that a refused call leaves no old records.
 */
#include "platform/netapi/NetShare.h"

#include "platform/netapi/NetApi.h"
#include "platform/netapi/NfsExports.h"
#include "platform/netapi/SambaConfig.h"

namespace netapi {

std::uint32_t NetShareEnum(std::string_view server, std::uint32_t level,
                           std::vector<ShareInfo2>* shares) {
  shares->clear();
  if (level != 2) return kErrorInvalidLevel;
  if (!IsLocalServer(server)) return kErrorBadNetPath;
  if (SambaInstalled()) {
    std::vector<SambaShare> samba;
    // An unreadable smb.conf lists no Samba shares; the server's IPC$ and NFS exports still are.
    (void)ReadSambaShares(&samba);
    for (const SambaShare& s : samba) {
      ShareInfo2 info;
      info.netname = s.name;
      info.type = s.printable ? kStypePrintQ : kStypeDiskTree;
      // A trailing dollar sign adds the special bit to the type, so a printer LP$ gets 1 |
      // 0x80000000 = 0x80000001.
      if (!s.name.empty() && s.name.back() == '$') info.type |= kStypeSpecial;
      info.remark = s.comment;
      info.path = s.path;
      shares->push_back(std::move(info));
    }
    ShareInfo2 ipc;
    ipc.netname = "IPC$";
    ipc.type = kStypeIpc | kStypeSpecial;
    ipc.remark = "IPC Service";
    shares->push_back(std::move(ipc));
  }
  if (NfsServerInstalled()) {
    for (std::string& path : ReadNfsExports()) {
      ShareInfo2 info;
      // The name is copied before the path is moved; in the other order netname would take a
      // moved-from string.
      info.netname = path;
      info.path = std::move(path);
      shares->push_back(std::move(info));
    }
  }
  return kNerrSuccess;
}

}  // namespace netapi
