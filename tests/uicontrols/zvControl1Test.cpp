// The control library registers the four controls' identifiers and nothing else.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/ClassId.h"
#include "platform/com/ControlLibrary.h"
#include "platform/com/LibraryLoader.h"
#include "platform/com/ObjectFactory.h"
#include "platform/registry/Registry.h"
#include "tests/support/RegistryEnvironment.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Loads the control library, calls the named entry and unloads it again. It returns -1 when the
// library does not load and -2 when the entry is missing. The call must come before the release,
// because the entry lies inside the library.
int RunEntry(const char* name) {
  com::LibraryHandle lib = com::LoadControlLibrary(ZV_CONTROL1);
  if (!lib) return -1;
  auto entry = reinterpret_cast<com::RegisterEntry>(com::FindEntry(lib, name));
  const int r = entry ? entry() : -2;
  com::ReleaseLibrary(lib);
  return r;
}

// The default value of a key under Software\Classes of the registering root; "" when missing.
std::string Default(const std::string& path) {
  // Root works on the machine-wide classes and other users on their own, so the lookup has to
  // follow the effective user.
  const reg::HKey root = geteuid() == 0 ? reg::kHkeyLocalMachine : reg::kHkeyCurrentUser;
  reg::HKey k = 0;
  if (reg::RegOpenKeyEx(root, "Software\\Classes\\" + path, 0, reg::kKeyQueryValue, &k) !=
      reg::kErrorSuccess) {
    return {};
  }
  char buf[1024] = {};
  // One byte is held back so that the buffer stays terminated. After the query, size is the length
  // read, which may include stored terminators; these are trimmed below.
  std::uint32_t type = 0, size = sizeof buf - 1;
  const long r = reg::RegQueryValueEx(k, "", &type, reinterpret_cast<std::uint8_t*>(buf), &size);
  reg::RegCloseKey(k);
  if (r != reg::kErrorSuccess) return {};
  std::string s(buf, size);
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

TEST(zvcontrol1, RegistersTheFourIdentifiersAndCreatesNothing) {
  std::vector<com::CoClassInfo> classes;
  ASSERT_TRUE(com::ListCoClasses(ZV_CONTROL1, &classes));
  ASSERT_EQ(classes.size(), 4u);
  const char* const names[] = {"zvFormHolder", "zvSplit", "zvButton", "AnimatedChart"};
  // The order matters too: the loop below pairs each name with the class at the same index.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(classes[i].ClassName, names[i]);

  ASSERT_EQ(RunEntry(com::kRegisterName), com::kSOk);
  const std::string library = fs::canonical(ZV_CONTROL1).string();
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string progId = std::string("zvControl1.") + names[i];
    const std::string clsid = Default(progId + "\\CLSID");
    EXPECT_EQ(clsid, com::ClassIdToText(classes[i].ClassId)) << progId;
    EXPECT_EQ(Default("CLSID\\" + clsid + "\\InprocServer32"), library) << progId;
    EXPECT_EQ(Default("CLSID\\" + clsid + "\\ProgID"), progId);
    std::string why;
    // Registration is complete at this point, yet asking for an instance must still yield null.
    EXPECT_EQ(com::CreateInstanceByProgId(progId, "_" + std::string(names[i]), &why), nullptr);
  }

  ASSERT_EQ(RunEntry(com::kUnregisterName), com::kSOk);
  // Default returns an empty string for a key that cannot be opened, which is how the removal
  // shows.
  for (const char* name : names) {
    EXPECT_EQ(Default(std::string("zvControl1.") + name + "\\CLSID"), "") << name;
  }
}

}  // namespace
