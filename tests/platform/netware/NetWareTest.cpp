/*
 * Checks the connection calls of the netware layer without a client and with one that fills the
 * name buffer to its last byte. SetBackend swaps a backend shared by the whole process, so the
 * last test sets it back to nullptr.
 */
#include "platform/netware/NetWare.h"

#include <gtest/gtest.h>

namespace {

using namespace netware;

TEST(NetWareConnection, WithoutAClientEveryCallFailsAsAMissingLibrary) {
  SetBackend(nullptr);
  // The outputs start with old contents, so the checks on name and node show that a failed call
  // clears them.
  std::uint32_t handle = 9;
  std::uint16_t number = 9;
  std::string name = "old";
  InternetAddress address;
  address.node[0] = 0xAA;
  EXPECT_EQ(NWCallsInit(), kErrorFileNotFound);
  EXPECT_EQ(NWGetPrimaryConnectionID(&handle), kErrorFileNotFound);
  EXPECT_EQ(NWGetConnectionNumber(handle, &number), kErrorFileNotFound);
  EXPECT_EQ(NWGetConnectionInformation(handle, number, &name), kErrorFileNotFound);
  EXPECT_EQ(NWGetInetAddr(handle, number, &address), kErrorFileNotFound);
  // The buffers stay as the caller's zeroed ones: no name, an all-zero node address.
  EXPECT_EQ(name, "");
  EXPECT_EQ(address.node, (std::array<std::uint8_t, 6>{}));
}

// A client that fills the whole name buffer, with or without a NUL.
class FullBuffer : public Backend {
 public:
  explicit FullBuffer(std::string fill) : fill_(std::move(fill)) {}
  int Init() override { return 0; }
  int PrimaryConnectionId(std::uint32_t* h) override {
    *h = 1;
    return 0;
  }
  int ConnectionNumber(std::uint32_t, std::uint16_t* n) override {
    *n = 1;
    return 0;
  }
  int ConnectionInformation(std::uint32_t, std::uint16_t,
                            std::array<char, kObjectNameSize>* name) override {
    // Repeats the fill, which must not be empty because its size is the divisor. With
    // "ADMIN\0junk" the byte at index 5 is NUL, and the name has to end there.
    for (std::size_t i = 0; i < name->size(); ++i) (*name)[i] = fill_[i % fill_.size()];
    return 0;
  }
  int InetAddr(std::uint32_t, std::uint16_t, InternetAddress*) override { return 0; }

 private:
  std::string fill_;
};

TEST(NetWareConnection, NamesAreReadWithinTheirBuffer) {
  // The length 10 is given because a plain literal would stop at the inner NUL.
  const std::pair<std::string, std::string> cases[] = {
      {"x", std::string(kObjectNameSize, 'x')},
      {std::string("ADMIN\0junk", 10), "ADMIN"},
  };
  for (const auto& [fill, expected] : cases) {
    SetBackend(std::make_shared<FullBuffer>(fill));
    std::string name;
    EXPECT_EQ(NWGetConnectionInformation(1, 1, &name), 0);
    EXPECT_EQ(name, expected);
  }
  SetBackend(nullptr);
}

}  // namespace
