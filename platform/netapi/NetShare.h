#pragma once
// NetShareEnum for this computer: the shares of its Samba server (the configuration's
// sections, the usershares, then IPC$) followed by the exports of its NFS server, each named by
// its path. Another server answers 53.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/netapi/NetApi.h"

namespace netapi {

constexpr std::uint32_t kStypeDiskTree = 0;
constexpr std::uint32_t kStypePrintQ = 1;
constexpr std::uint32_t kStypeIpc = 3;
constexpr std::uint32_t kStypeSpecial = 0x80000000u;
constexpr std::uint32_t kShiUsesUnlimited = 0xFFFFFFFFu;

// A level-2 share record; texts are UTF-8.
struct ShareInfo2 {
  std::string netname;
  std::uint32_t type = kStypeDiskTree;
  std::string remark;
  std::uint32_t permissions = 0;
  std::uint32_t maxUses = kShiUsesUnlimited;
  std::uint32_t currentUses = 0;
  std::string path;
  std::string passwd;  // always empty
};

// Level 2 only (else 124). 0 with the shares, possibly none, of this computer; 53 for another
// server.
[[nodiscard]] std::uint32_t NetShareEnum(std::string_view server, std::uint32_t level,
                                         std::vector<ShareInfo2>* shares);

}  // namespace netapi
