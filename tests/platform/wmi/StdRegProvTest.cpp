/*
 * Registry values are written through the reg calls into a temporary store and read back through
 * wmi::StdRegProv, which has to see the same data. The store directory comes from an environment
 * variable, so it is set before CloseRegistry and the first write. Each provider call returns a
 * status code and fills its output through a pointer.
 */
#include <gtest/gtest.h>

#include "platform/registry/Registry.h"
#include "platform/wmi/StdRegProv.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char* kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

void Set(const std::string& key, const std::string& name, std::uint32_t type,
         const std::string& data) {
  reg::HKey h = 0;
  std::uint32_t disposition = 0;
  // A fatal assertion leaves only this helper; the calling test goes on.
  ASSERT_EQ(
      reg::RegCreateKeyEx(reg::kHkeyLocalMachine, key, 0, reg::kKeyAllAccess, &h, &disposition), 0);
  ASSERT_EQ(reg::RegSetValueEx(h, name, type, reinterpret_cast<const std::uint8_t*>(data.data()),
                               static_cast<std::uint32_t>(data.size())),
            0);
  reg::RegCloseKey(h);
}

TEST(StdRegProv, TheFiveCalls) {
  testsupport::TempDir dir;
  testsupport::ScopedEnv env("ZENVOLTA_REGISTRY_DIR", dir.path().c_str());
  reg::CloseRegistry();
  const std::string app = std::string(kKey).append("\\zlib1g");
  // The text ends in one byte above 0x7F and a stored terminator. Read back, E6 becomes the UTF-8
  // pair C3 A6 and the terminator is gone.
  Set(app, "DisplayName", reg::kRegSz, std::string("zlib\xE6", 5) + std::string(1, '\0'));
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  Set(app, "SystemComponent", reg::kRegDword, std::string("\x01\x00\x00\x00", 4));
  Set(app, "Blob", reg::kRegBinary, std::string("\x00\xFF", 2));
  Set(std::string(kKey).append("\\bash"), "DisplayName", reg::kRegSz, "bash");

  wmi::StdRegProv p;
  std::vector<std::string> names;
  ASSERT_EQ(p.EnumKey(reg::kHkeyLocalMachine, std::string(kKey).append("\\"), &names), 0);
  // Keys come back sorted, although zlib1g was created first; values below keep the order of
  // writing.
  EXPECT_EQ(names, (std::vector<std::string>{"bash", "zlib1g"}));
  std::vector<std::int32_t> types;
  ASSERT_EQ(p.EnumValues(reg::kHkeyLocalMachine, app, &names, &types), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"DisplayName", "SystemComponent", "Blob"}));
  EXPECT_EQ(types, (std::vector<std::int32_t>{1, 4, 3}));
  std::string text;
  ASSERT_EQ(p.GetStringValue(reg::kHkeyLocalMachine, app + "\\", "DisplayName", &text), 0);
  EXPECT_EQ(text, "zlib\xC3\xA6");
  std::uint32_t dword = 0;
  ASSERT_EQ(p.GetDWORDValue(reg::kHkeyLocalMachine, app, "SystemComponent", &dword), 0);
  EXPECT_EQ(dword, 1u);
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(p.GetBinaryValue(reg::kHkeyLocalMachine, app, "Blob", &bytes), 0);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 255}));
  // 2 means that the value or key does not exist, 1 that it exists with another type.
  EXPECT_EQ(p.GetStringValue(reg::kHkeyLocalMachine, app, "Missing", &text), 2);
  EXPECT_EQ(p.GetStringValue(reg::kHkeyLocalMachine, app, "SystemComponent", &text), 1);
  EXPECT_EQ(p.GetDWORDValue(reg::kHkeyLocalMachine, app, "DisplayName", &dword), 1);
  EXPECT_EQ(p.EnumKey(reg::kHkeyLocalMachine, "Software\\Nowhere", &names), 2);
  reg::CloseRegistry();
}

}  // namespace
