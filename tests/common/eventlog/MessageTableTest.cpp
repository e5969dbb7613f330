/*
 * Loads the built message library at run time and checks, through its exported functions, which
 * event ids have a message and which version it reports.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

TEST(MessageTableTest, IdsOneAndThousandToTenTenAreTheInsertionString) {
  const std::string lib =
      (testsupport::BinaryDir() / "dist/common-files/Zenvolta/zvEventMsg.DLL").string();
  void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  using Fn = const char* (*)(std::uint32_t);
  auto message = reinterpret_cast<Fn>(dlsym(h, "zvEventMessage"));
  ASSERT_NE(message, nullptr);
  for (std::uint32_t id : {1u, 1000u, 1005u, 1007u, 1010u}) {
    ASSERT_NE(message(id), nullptr) << id;
    EXPECT_STREQ(message(id), "%1\r\n") << id;
  }
  // 999 and 1011 lie just outside the range from 1000 to 1010.
  for (std::uint32_t id : {0u, 2u, 999u, 1011u}) EXPECT_EQ(message(id), nullptr) << id;
  auto version = reinterpret_cast<const char* (*)()>(dlsym(h, "zvEventMsgVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version(), "1.0.0.1");
  // The returned texts belong to the library, so it is closed after the last comparison.
  dlclose(h);
}

}  // namespace
