/*
 * Checks the mapping of hardware types to interface types, then the address and interface tables
 * of a private network namespace. The second test builds its links with ip, enters the namespace,
 * takes both tables and leaves before it compares anything. The tables are joined by interface
 * index, so an address leads to its link.
 */
#include "platform/sysinfo/IpHelper.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if_arp.h>

#include <algorithm>

#include "tests/platform/sysinfo/NetNamespace.h"

namespace {

// inet_addr gives network byte order, so the expected values are in the byte order of the rows
// they are compared with.
std::uint32_t Addr(const char* dotted) {
  return inet_addr(dotted);
}

// The result points into rows and is valid only while that vector is unchanged; null means no row
// has the index.
const sysinfo::IfRow* Interface(const std::vector<sysinfo::IfRow>& rows, std::uint32_t index) {
  for (const auto& r : rows)
    if (r.index == index) return &r;
  return nullptr;
}

TEST(IpHelper, HardwareTypesMapToInterfaceTypes) {
  EXPECT_EQ(sysinfo::IfTypeOfHardware(ARPHRD_ETHER), sysinfo::kIfTypeEthernet);
  EXPECT_EQ(sysinfo::IfTypeOfHardware(ARPHRD_LOOPBACK), sysinfo::kIfTypeSoftwareLoopback);
  EXPECT_EQ(sysinfo::IfTypeOfHardware(ARPHRD_PPP), sysinfo::kIfTypePpp);
  EXPECT_EQ(sysinfo::IfTypeOfHardware(ARPHRD_SLIP), sysinfo::kIfTypeSlip);
  EXPECT_EQ(sysinfo::IfTypeOfHardware(ARPHRD_NONE), sysinfo::kIfTypeOther);
}

// In a namespace of its own: the loopback and two dummy links, whose addresses come back
// sorted, each with its interface, mask and physical address.
TEST(IpHelper, TablesOfANamespaceWithDummyLinks) {
  testsupport::ScopedNetNamespace ns("iphelper");
  if (!ns.ok()) GTEST_SKIP() << "network namespaces need root";
  // lt1 is created first but has the higher address, so creation order cannot pass for sorted
  // order.
  ASSERT_TRUE(ns.AddDummy("lt1", "02:11:22:33:44:55", "10.77.0.5/24"));
  ASSERT_TRUE(ns.AddDummy("lt0", "08:00:27:11:22:33", "10.9.8.7/16"));
  ASSERT_TRUE(ns.Ip("addr add 10.77.0.9/24 dev lt1 label lt1:x"));
  ASSERT_TRUE(ns.Enter());
  std::vector<sysinfo::IpAddrRow> addrs;
  std::vector<sysinfo::IfRow> ifs;
  ASSERT_EQ(sysinfo::GetIpAddrTable(&addrs, true), 0);
  ASSERT_EQ(sysinfo::GetIfTable(&ifs, true), 0);
  // Leaves before the checks. If one of the two asserts above returns early, the destructor of ns
  // leaves instead.
  ns.Leave();

  ASSERT_EQ(addrs.size(), 4u);
  EXPECT_EQ(addrs[0].addr, Addr("10.9.8.7"));
  EXPECT_EQ(addrs[0].mask, Addr("255.255.0.0"));
  EXPECT_EQ(addrs[1].addr, Addr("10.77.0.5"));
  EXPECT_EQ(addrs[1].mask, Addr("255.255.255.0"));
  EXPECT_EQ(addrs[2].addr, Addr("10.77.0.9"));
  EXPECT_EQ(addrs[2].index, addrs[1].index);  // the labelled address belongs to its link
  EXPECT_EQ(addrs[3].addr, Addr("127.0.0.1"));

  ASSERT_TRUE(std::is_sorted(ifs.begin(), ifs.end(),
                             [](const auto& a, const auto& b) { return a.index < b.index; }));
  const auto* lo = Interface(ifs, addrs[3].index);
  ASSERT_NE(lo, nullptr);
  EXPECT_EQ(lo->type, sysinfo::kIfTypeSoftwareLoopback);
  const auto* lt1 = Interface(ifs, addrs[1].index);
  ASSERT_NE(lt1, nullptr);
  EXPECT_EQ(lt1->name, "lt1");
  EXPECT_EQ(lt1->type, sysinfo::kIfTypeEthernet);
  EXPECT_EQ(lt1->physAddr, std::string("\x02\x11\x22\x33\x44\x55", 6));
  const auto* lt0 = Interface(ifs, addrs[0].index);
  ASSERT_NE(lt0, nullptr);
  EXPECT_EQ(lt0->physAddr, std::string("\x08\x00\x27\x11\x22\x33", 6));
}

}  // namespace
