/*
 * Exercises the path from a program identifier or a library file to a live control object: loading
 * the library, calling its registration entries, finding the class and asking for an interface.
 * The tests share one registry, so those that register the test library also unregister it before
 * they end; the checks that no class entries exist depend on that. Creation straight from a file
 * takes the same objects without touching the registry. Further tests cover the text form of class
 * identifiers and the owner and mode rules that a library file has to meet.
 */
#include "platform/com/ObjectFactory.h"

#include "platform/com/ClassId.h"
#include "platform/com/ControlLibrary.h"
#include "platform/com/LibraryLoader.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "platform/registry/Registry.h"
#include "tests/support/RegistryEnvironment.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Calls one entry of the library and returns its result, or -1 when the library does not load and
// -2 when the entry is missing. The handle is released only after the call, since the entry's code
// lives in the library.
int RunEntry(const fs::path& library, const char* name) {
  com::LibraryHandle lib = com::LoadControlLibrary(library);
  if (!lib) return -1;
  auto entry = reinterpret_cast<com::RegisterEntry>(com::FindEntry(lib, name));
  const int r = entry ? entry() : -2;
  com::ReleaseLibrary(lib);
  return r;
}

// Opens the key just for querying and closes it again. Any failure to open counts as absent, not
// only a missing key.
bool KeyExists(reg::HKey root, const std::string& path) {
  reg::HKey k = 0;
  if (reg::RegOpenKeyEx(root, path, 0, reg::kKeyQueryValue, &k) != reg::kErrorSuccess) {
    return false;
  }
  reg::RegCloseKey(k);
  return true;
}

// Any of the test library's registration keys, under either root.
bool AnyClassEntries() {
  // The keys must match the class table of the test library. A class added there needs its two
  // keys here, or entries left behind would go unnoticed.
  for (reg::HKey root : {reg::kHkeyLocalMachine, reg::kHkeyCurrentUser}) {
    for (const char* key : {"Software\\Classes\\zvTestControl.SNMPBrowser",
                            "Software\\Classes\\zvTestControl.WMIBrowser",
                            "Software\\Classes\\CLSID\\{6A1D3C20-0B47-4C6E-9E21-5A0F3B7C1D01}",
                            "Software\\Classes\\CLSID\\{6A1D3C20-0B47-4C6E-9E21-5A0F3B7C1D02}"}) {
      if (KeyExists(root, key)) return true;
    }
  }
  return false;
}

// A copy of the test library in a folder of the given mode.
fs::path CopyLibrary(const testsupport::TempDir& dir, const char* sub, mode_t folderMode,
                     mode_t fileMode) {
  const fs::path folder = dir / sub;
  fs::create_directories(folder);
  const fs::path file = folder / "zvTestControl.ocx";
  fs::copy_file(TEST_CONTROL, file, fs::copy_options::overwrite_existing);
  // Set explicitly, so that the modes are exact whatever the umask and the mode of the source
  // file.
  chmod(file.c_str(), fileMode);
  chmod(folder.c_str(), folderMode);
  return file;
}

TEST(ClassId, TextForms) {
  com::ClassId id;
  ASSERT_TRUE(com::ClassIdFromText("{00112233-4455-6677-8899-aabbccddeeff}", &id));
  // The second and third groups are swapped in the same way, 4455 giving 0x55 at byte 4, while the
  // last two groups keep the order of the text, from 88 at byte 8 to ff at byte 15.
  EXPECT_EQ(id[0], 0x33);  // first group little-endian
  EXPECT_EQ(id[4], 0x55);
  EXPECT_EQ(id[6], 0x77);
  EXPECT_EQ(id[8], 0x88);
  EXPECT_EQ(id[15], 0xFF);
  EXPECT_EQ(com::ClassIdToText(id), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  // In turn: nothing at all, no braces, a last digit that is not hexadecimal, and a plus where a
  // dash belongs.
  for (const char* bad :
       {"", "00112233-4455-6677-8899-aabbccddeeff", "{00112233-4455-6677-8899-aabbccddeefg}",
        "{00112233+4455-6677-8899-aabbccddeeff}"}) {
    EXPECT_FALSE(com::ClassIdFromText(bad, &id)) << bad;
  }
}

TEST(ObjectFactory, RegisterCreateAndUnregister) {
  ASSERT_EQ(RunEntry(TEST_CONTROL, com::kRegisterName), com::kSOk);
  EXPECT_TRUE(KeyExists(reg::kHkeyLocalMachine, "Software\\Classes\\zvTestControl.SNMPBrowser"));

  // Starts nonzero, so that the 0 below proves that a successful creation writes it.
  long err = -1;
  auto snmp = com::CreateObject<com::SNMPBrowser>("zvTestControl.SNMPBrowser", &err);
  ASSERT_TRUE(snmp);
  EXPECT_EQ(err, 0);
  snmp->SetDetailView(false);
  snmp->SetBorderStyle(0);
  EXPECT_FALSE(snmp->DetailView());
  EXPECT_EQ(snmp->BorderStyle(), 0);
  bool answered = false;
  // The test control answers only for the loopback host with this community, which makes the
  // result predictable without a network.
  snmp->AddHost("127.0.0.1", "public", answered);
  EXPECT_TRUE(answered);

  auto wmi = com::CreateControl<com::WMIBrowser>("ZVTESTCONTROL.wmibrowser", &err);
  ASSERT_TRUE(wmi);  // identifiers are names of keys: without regard to case
  wmi->SetHost("pc1");
  wmi->Connect();
  // The prefix is added by the library's own Connect, so the call really went through the
  // interface into the loaded code.
  EXPECT_EQ(wmi->host(), "connected:pc1");

  // A class asked for an interface it does not have.
  EXPECT_FALSE(com::CreateObject<com::WMIBrowser>("zvTestControl.SNMPBrowser", &err));
  EXPECT_EQ(err, com::kErrCantCreateObject);

  ASSERT_EQ(RunEntry(TEST_CONTROL, com::kUnregisterName), com::kSOk);
  EXPECT_FALSE(com::CreateObject<com::SNMPBrowser>("zvTestControl.SNMPBrowser", &err));
  EXPECT_EQ(err, com::kErrCantCreateObject);
  // The same missing registration has a different error number here than with CreateObject above.
  EXPECT_FALSE(com::CreateControl<com::SNMPBrowser>("zvTestControl.SNMPBrowser", &err));
  EXPECT_EQ(err, com::kErrControlNotRegistered);
  EXPECT_FALSE(AnyClassEntries());
  // Objects made before keep working: the library stays loaded.
  snmp->AddHost("10.0.0.1", "public", answered);
  // The flag was still true from the first call, so false shows that the old object ran its code
  // again.
  EXPECT_FALSE(answered);
}

TEST(ObjectFactory, UnregisteredOrStaleIdentifiers) {
  long err = 0;
  std::string why;
  // An unknown name, an empty one and one holding a key separator must all end in the same error.
  for (const char* id : {"zvNothing.Here", "", "a\\b"}) {
    EXPECT_FALSE(com::CreateObject<com::SNMPBrowser>(id, &err, &why)) << id;
    EXPECT_EQ(err, 429);
  }
  EXPECT_NE(why.find("not registered"), std::string::npos);

  // Registered from a copy that is gone since.
  testsupport::TempDir dir;
  const fs::path copy = CopyLibrary(dir, "lib", 0755, 0644);
  ASSERT_EQ(RunEntry(copy, com::kRegisterName), com::kSOk);
  // The registry entries outlive the file they lead to, so creation has to fail cleanly when the
  // library cannot be loaded.
  fs::remove(copy);
  EXPECT_FALSE(com::CreateObject<com::SNMPBrowser>("zvTestControl.SNMPBrowser", &err));
  EXPECT_EQ(err, 429);
  // The original can remove what its copy registered, because both carry the same class table.
  ASSERT_EQ(RunEntry(TEST_CONTROL, com::kUnregisterName), com::kSOk);
}

// The files mapped into this process, each with its number of mapped segments.
std::map<std::string, int> MappedFiles() {
  std::ifstream maps("/proc/self/maps");
  std::map<std::string, int> files;
  for (std::string line; std::getline(maps, line);) {
    // The path starts at the first slash of the line. Lines without one, such as those of
    // anonymous memory, are left out.
    const std::size_t slash = line.find('/');
    if (slash != std::string::npos) ++files[line.substr(slash)];
  }
  return files;
}

TEST(ObjectFactory, CreationFromTheFileLeavesNoEntries) {
  // Entries left by an earlier test would make the later checks of this one meaningless.
  ASSERT_FALSE(AnyClassEntries());
  auto wmi = com::CreateObjectFromFile<com::WMIBrowser>(TEST_CONTROL, "wmiBROWSER");
  ASSERT_TRUE(wmi);
  wmi->SetHost("pc2");
  EXPECT_EQ(wmi->host(), "pc2");
  EXPECT_FALSE(AnyClassEntries());
  // Loading the same file again uses the module already there: nothing more is mapped.
  const std::map<std::string, int> mapped = MappedFiles();
  // The system lists resolved paths, hence the canonical form. The count is that of map keys, so
  // it is 1 however many segments the file has.
  EXPECT_EQ(mapped.count(fs::canonical(TEST_CONTROL).string()), 1u);
  auto again = com::CreateObjectFromFile<com::WMIBrowser>(TEST_CONTROL, "WMIBrowser");
  ASSERT_TRUE(again);
  // A new object, not the first one handed out again: its host is the constructor's dot and not
  // pc2.
  EXPECT_EQ(again->host(), ".");
  // The segment counts are compared too, so a second mapping of the same path would show.
  EXPECT_EQ(MappedFiles(), mapped);

  std::string why;
  EXPECT_FALSE(com::CreateObjectFromFile<com::WMIBrowser>(TEST_CONTROL, "NoSuchClass", &why));
  EXPECT_NE(why.find("no class"), std::string::npos);
  // The class exists but lacks the interface asked for. The calls after it fail earlier, on a
  // library without entries, a file that is no library and a missing file, and all give a null
  // result.
  EXPECT_FALSE(com::CreateObjectFromFile<com::WMIBrowser>(TEST_CONTROL, "SNMPBrowser"));
  EXPECT_FALSE(com::CreateObjectFromFile<com::WMIBrowser>(NO_ENTRIES, "WMIBrowser"));
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "text.ocx", "not a library");
  EXPECT_FALSE(com::CreateObjectFromFile<com::WMIBrowser>(dir / "text.ocx", "WMIBrowser"));
  EXPECT_FALSE(com::CreateObjectFromFile<com::WMIBrowser>(dir / "missing.ocx", "WMIBrowser"));
  EXPECT_FALSE(AnyClassEntries());
}

TEST(ObjectFactory, ListCoClassesInLibraryOrder) {
  std::vector<com::CoClassInfo> list;
  ASSERT_TRUE(com::ListCoClasses(TEST_CONTROL, &list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].ClassName, "SNMPBrowser");
  EXPECT_EQ(com::ClassIdToText(list[0].ClassId), "{6A1D3C20-0B47-4C6E-9E21-5A0F3B7C1D01}");
  EXPECT_EQ(list[1].ClassName, "WMIBrowser");
  EXPECT_FALSE(com::ListCoClasses(NO_ENTRIES, &list));
}

TEST(LibraryLoader, OnlyFilesAndFoldersNobodyElseCanWrite) {
  testsupport::TempDir dir;
  struct Case {
    const char* sub;
    mode_t folder;
    mode_t file;
    bool trusted;
  };
  const Case cases[] = {{"ok", 0755, 0644, true},
                        {"ok-private", 0700, 0600, true},
                        {"group-file", 0755, 0664, false},
                        {"other-file", 0755, 0646, false},
                        {"group-folder", 0775, 0644, false},
                        {"other-folder", 0757, 0644, false}};
  // Each row has its own subfolder, so the modes of one case cannot affect another. One write bit
  // for group or others, on the file (0664, 0646) or on its folder (0775, 0757), is enough for a
  // refusal.
  for (const Case& c : cases) {
    const fs::path lib = CopyLibrary(dir, c.sub, c.folder, c.file);
    std::string why;
    EXPECT_EQ(com::IsTrustedLibrary(lib, &why), c.trusted) << c.sub << ": " << why;
    // The rule has to hold at creation as well, not just when the check is called by itself.
    EXPECT_EQ(com::CreateObjectFromFile<com::WMIBrowser>(lib, "WMIBrowser") != nullptr, c.trusted)
        << c.sub;
  }
  // A link is judged by what it points at.
  const fs::path unsafe = dir / "group-folder" / "zvTestControl.ocx";
  // The link lies in the folder that passes and its target in the one the group can write to. Both
  // folders were made by the loop above.
  fs::create_symlink(unsafe, dir / "ok" / "link.ocx");
  EXPECT_FALSE(com::IsTrustedLibrary(dir / "ok" / "link.ocx"));
  // Someone else's file.
  if (geteuid() == 0) {
    // Giving a file away needs root. The modes are the accepted ones, so the owner is the only
    // ground for refusal.
    const fs::path other = CopyLibrary(dir, "other-owner", 0755, 0644);
    ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
    std::string why;
    EXPECT_FALSE(com::IsTrustedLibrary(other, &why));
    EXPECT_NE(why.find("another user"), std::string::npos);
  }
  EXPECT_FALSE(com::IsTrustedLibrary(dir / "none.ocx"));
  EXPECT_FALSE(com::IsTrustedLibrary(dir.path()));  // a folder
}

}  // namespace
