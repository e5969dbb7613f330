/*
 * Checks the directory calls of the netware layer, first with no backend and then over a fake held
 * in memory. The backend is one setting shared by the whole process, so the second test puts
 * nullptr back when it is done. A read goes through its buffers in order: allocate both, init the
 * request, put the attribute names, read, then take count, name and values from the reply.
 */
#include "platform/netware/NetWareDirectory.h"

#include <gtest/gtest.h>

#include "tests/platform/netware/FakeDirectory.h"

namespace {

using namespace netware;

TEST(NetWareDirectory, WithoutAClientEveryCallFailsAsAMissingLibrary) {
  SetDirectoryBackend(nullptr);
  std::uint32_t connection = 0;
  ConnectionStatus status;
  LocaleConvention convention;
  std::string text;
  EXPECT_EQ(NWGetDefaultConnectionID(&connection), kDirectoryMissing);
  EXPECT_EQ(NWGetConnectionStatus(connection, &status), kDirectoryMissing);
  EXPECT_EQ(status.flags, 0);
  EXPECT_EQ(NWLlocaleconv(&convention), kDirectoryMissing);
  EXPECT_EQ(NWInitUnicodeTables(0, 0), kDirectoryMissing);
  EXPECT_LT(NWDSCreateContext(), 0);
  EXPECT_EQ(NWDSWhoAmI(0, &text), kDirectoryMissing);
  DirectoryBuffer request, reply;
  std::int32_t iteration = -1;
  EXPECT_EQ(NWDSRead(0, "x", kAttributeValues, false, &request, &iteration, &reply),
            kDirectoryMissing);
}

TEST(NetWareDirectory, ValuesAreReadWithinTheirBuffer) {
  auto fake = std::make_shared<testsupport::FakeDirectory>();
  // 1500 bytes overrun the 1024-byte value buffer, so the first value has to be cut; the second
  // fits with room to spare.
  fake->attributes["Description"] = {std::string(1500, 'x'), "short"};
  SetDirectoryBackend(fake);
  std::unique_ptr<DirectoryBuffer> request, reply;
  ASSERT_EQ(NWDSAllocBuf(4096, &request), 0);
  ASSERT_EQ(NWDSAllocBuf(4096, &reply), 0);
  ASSERT_EQ(NWDSInitBuf(7, kReadOperation, request.get()), 0);
  ASSERT_EQ(NWDSPutAttrName(7, request.get(), "Description"), 0);
  std::int32_t iteration = -1;
  ASSERT_EQ(NWDSRead(7, "CN=kari", kAttributeValues, false, request.get(), &iteration, reply.get()),
            0);
  std::uint32_t count = 0, values = 0, syntax = 0;
  std::string name;
  ASSERT_EQ(NWDSGetAttrCount(7, reply.get(), &count), 0);
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(NWDSGetAttrName(7, reply.get(), &name, &values, &syntax), 0);
  EXPECT_EQ(name, "Description");
  EXPECT_EQ(values, 2u);
  std::array<char, kAttributeValueSize> value;
  // The reply keeps its own position: the same call made again gives the next value, in stored
  // order.
  ASSERT_EQ(NWDSGetAttrVal(7, reply.get(), syntax, &value), 0);
  EXPECT_EQ(std::string(value.data(), value.size()), std::string(1024, 'x'));  // cut, no NUL
  ASSERT_EQ(NWDSGetAttrVal(7, reply.get(), syntax, &value), 0);
  EXPECT_STREQ(value.data(), "short");                           // the rest of the buffer is NUL
  EXPECT_NE(NWDSGetAttrVal(7, reply.get(), syntax, &value), 0);  // no third value
  // The only attribute has been taken, so asking for another name fails as well.
  EXPECT_NE(NWDSGetAttrName(7, reply.get(), &name, &values, &syntax), 0);
  NWDSFreeBuf(&request);
  EXPECT_EQ(request, nullptr);
  SetDirectoryBackend(nullptr);
}

}  // namespace
