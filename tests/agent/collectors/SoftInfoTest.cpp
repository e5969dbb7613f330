/*
 * Tests the software inventory: a search of the fixed drives for defined program names, and a list
 * of the programs under the registry's Uninstall key. SOFTINFO.INI gives the name patterns and the
 * drives come from a mount table written into a system root, while the hits land in
 * Form5.lstFoundFiles and the registry entries in SoftInfo.Installed. BuildSoftwareLists turns
 * both into the two delimited strings that Lists() returns. Everything passes through the one
 * state, so a test sets up definitions, drives and registry values before it calls the collector.
 */
#include "agent/collectors/SoftInfo.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "agent/collectors/Form5.h"
#include "common/fileinfo/FileInfoModule.h"
#include "common/ui/KeyedTree.h"
#include "common/ui/Prompt.h"
#include "platform/sysinfo/InstalledPrograms.h"
#include "tests/agent/collectors/CollectorFixture.h"
#include "tests/support/MountNamespace.h"

namespace {

namespace stdfs = std::filesystem;
using collectortest::CollectorTest;
using collectortest::Put;
using Files = std::vector<std::string>;

const std::string kUninstall = sysinfo::kUninstallKey;

// Counts what the window is told and can close itself at a chosen folder.
class FakeWindow : public agent::SoftwareWindowView {
 public:
  // Keeps a reference only, so the state has to outlive the window; in these tests it belongs to
  // the fixture.
  explicit FakeWindow(agent::AgentState& s) : state(s) {}
  void ShowWindow() override { shown = true; }
  void HideWindow() override { shown = false; }
  void SetFolder(const std::string& folder) override {
    folders.push_back(folder);
    // The count is taken after the push, so closeAtFolder counts from 1: with 3 the close comes
    // during the report of the third folder. 0 is tested first and turns this off. The request is
    // made from inside the collector's own call, as a click during the search would be.
    if (closeAtFolder && folders.size() == closeAtFolder) agent::Form5CloseRequest(state);
  }
  void AddFile(const std::string& path) override { files.push_back(path); }
  agent::AgentState& state;
  bool shown = false;
  std::size_t closeAtFolder = 0;
  Files folders, files;
};

class SoftInfo : public CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    // A command line that isn't empty makes the run a silent one: the search starts without a
    // question. Tests of the interactive run clear it.
    state.CommandLine = "/tmp/share";
  }
  // SOFTINFO.INI with the General section's lines and then the definitions' sections.
  void Definitions(const std::string& general, const std::string& sections = "") {
    // Every line of general has to end in \r\n, or the first section header would run on from the
    // last key.
    Put(program / "SOFTINFO.INI", "[General]\r\n" + general + sections);
  }
  // The fixed drives C:, D:, ... on these folders.
  void Drives(const std::vector<stdfs::path>& disks) {
    // Writes one mount line per folder and adds its drive letter. For the first folder n is 1: the
    // line starts "27 1 0:61 /", the device is vda1 and the letter is 'B' + 1, which is C. The
    // table is rewritten on each call while FixedDrives grows, so a test passes all its folders in
    // a single call. A folder path must hold no space, because the fields of a mount line are
    // split at spaces.
    std::string mountinfo;
    int n = 0;
    for (const stdfs::path& d : disks) {
      const std::string dev = "vda" + std::to_string(++n);
      mountinfo += std::to_string(26 + n) + " 1 0:" + std::to_string(60 + n) + " / " + d.string() +
                   " rw - ext4 /dev/" + dev + " rw\n";
      stdfs::create_directories(sysroot / "sys/class/block" / dev);
      state.Form1.FixedDrives += std::string(1, static_cast<char>('B' + n)) + ":";
    }
    Put(sysroot / "proc/self/mountinfo", mountinfo);
  }
  void Program(const std::string& subkey,
               const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, text] : values) SetText(kUninstall + "\\" + subkey, name, text);
  }
  std::pair<std::string, std::string> Lists() {
    // Starting from "unset" shows an output that was left alone: it would differ from the empty
    // string a test expects.
    std::string software = "unset", reg = "unset";
    agent::BuildSoftwareLists(state, software, reg);
    return {software, reg};
  }
  // sysroot has to be declared before sysrootEnv, whose initializer uses its path. Members are
  // destroyed in reverse order, so the variable's guard goes before the folder does.
  testsupport::TempDir disk, sysroot;
  testsupport::ScopedEnv sysrootEnv{"ZENVOLTA_SYSROOT", sysroot.path().c_str()};
};

// A definition, a file that fits it and an installed program are all in place, so only SoftInfo=0
// can account for the two empty lists.
TEST_F(SoftInfo, OffGivesTwoEmptyLists) {
  Put(program / "LUMITAX.INI", "[Options]\r\nSoftInfo=0\r\n");
  Definitions("Software1=A\r\n", "[A]\r\nProgName=lumitax\r\n");
  Program("tool", {{"DisplayName", "Tool"}});
  Put(disk / "lumitax", "x");
  Drives({disk.path()});
  agent::CollectSoftware(state);
  EXPECT_FALSE(state.Form5.Loaded || state.Form1.Hidden);
  EXPECT_EQ(Lists(), std::make_pair(std::string(), std::string()));
}

TEST_F(SoftInfo, DefinitionsEndAtTheFirstWithoutAProgramName) {
  struct Case {
    std::string general, sections;
    Files names;
  } cases[] = {
      // No definitions at all, a missing file's defaults.
      {"", "", {}},
      // The second section has no ProgName: the third is never read.
      {"Software1=A\r\nSoftware2=B\r\nSoftware3=C\r\n",
       "[A]\r\nProgName=a.exe\r\n[B]\r\nMinVer=1\r\n[C]\r\nProgName=c.exe\r\n",
       {"a.exe"}},
      // A missing Software2 key ends it the same way.
      {"Software1=A\r\nSoftware3=C\r\n",
       "[A]\r\nProgName=a.exe\r\n[C]\r\nProgName=c.exe\r\n",
       {"a.exe"}},
      // The same name twice is kept once; names compare with their case.
      {"Software1=A\r\nSoftware2=B\r\nSoftware3=C\r\n",
       "[A]\r\nProgName=a.exe\r\n[B]\r\nProgName=a.exe\r\n[C]\r\nProgName=A.exe\r\n",
       {"a.exe", "A.exe"}},
  };
  // One state serves all the cases, so each read has to replace the names of the one before. Names
  // left over would also take places in the table of 256 below and its last entry would no longer
  // be p256.
  for (const Case& c : cases) {
    Definitions(c.general, c.sections);
    agent::ReadProgramNames(state);
    EXPECT_EQ(state.SoftInfo.ProgramNames, c.names) << c.sections;
  }
  // Beyond 256 distinct names the table keeps the first 256.
  std::string general, sections;
  // All 300 names differ, so dropping duplicates can't shorten the table and only the limit does.
  for (int i = 1; i <= 300; ++i) {
    general += "Software" + std::to_string(i) + "=S" + std::to_string(i) + "\r\n";
    sections += "[S" + std::to_string(i) + "]\r\nProgName=p" + std::to_string(i) + "\r\n";
  }
  Definitions(general, sections);
  agent::ReadProgramNames(state);
  ASSERT_EQ(state.SoftInfo.ProgramNames.size(), 256u);
  EXPECT_EQ(state.SoftInfo.ProgramNames.back(), "p256");
}

TEST_F(SoftInfo, NoDefinitionsNoQuestionNoWindowButTheInstalledList) {
  state.CommandLine.clear();
  // The prompt would answer yes, so a question asked by mistake would show up in asked() and go on
  // to open the window.
  ui::ScriptedPrompt prompt({ui::kVbYes});
  state.SoftInfo.Prompt = &prompt;
  Program("tool", {{"DisplayName", "Tool"}});
  agent::CollectSoftware(state);
  EXPECT_TRUE(prompt.asked().empty());
  EXPECT_FALSE(state.Form5.Loaded);
  // An entry with nothing but a name still has its five bars, so the position of a field doesn't
  // depend on which values are present.
  EXPECT_EQ(Lists(), std::make_pair(std::string(), std::string(";Tool|||||")));
  // ScanInstSW other than "1" leaves the installed programs out.
  agent::AgentState other;
  // A fresh state holds nothing from the first run, so Installed is empty only if this run read
  // nothing into it.
  other.ProgramFolder = program.path();
  Definitions("ScanInstSW=0\r\n");
  agent::CollectSoftware(other);
  EXPECT_TRUE(other.SoftInfo.Installed.empty());
}

// Seven keys go in. Reading drops b-nameless, which has no DisplayName, and c-component, whose
// SystemComponent is 1, and so records five. Building the list then passes over d-update for its
// ParentDisplayName and e-hotfix for its ReleaseType, which leaves three. A SystemComponent of 0
// counts like a missing one.
TEST_F(SoftInfo, InstalledProgramsTheListKeepsAndLeavesOut) {
  Program("a-full", {{"DisplayName", "Full"},
                     {"DisplayVersion", "1.2"},
                     {"InstallLocation", "/opt/full"},
                     {"Publisher", "Maker; Co|Ltd"}});
  Program("b-nameless", {{"DisplayVersion", "9"}});
  Program("c-component", {{"DisplayName", "Component"}});
  SetDword(kUninstall + "\\c-component", "SystemComponent", 1);
  Program("d-update", {{"DisplayName", "Update"}, {"ParentDisplayName", "Full"}});
  Program("e-hotfix", {{"DisplayName", "Hotfix"}, {"ReleaseType", "Hotfix"}});
  Program("f-only", {{"DisplayName", "Only"}});
  Program("g-visible", {{"DisplayName", "Visible"}});
  SetDword(kUninstall + "\\g-visible", "SystemComponent", 0);
  agent::ReadInstalledPrograms(state);
  // Parts of other programs are recorded but not listed; values are written as read.
  EXPECT_EQ(state.SoftInfo.Installed.size(), 5u);
  EXPECT_EQ(Lists().second, ";Full|1.2|/opt/full|Maker; Co|Ltd||;Only|||||;Visible|||||");
}

TEST_F(SoftInfo, ResultListRowsInInteractiveRunsOnly) {
  Program("x", {{"DisplayName", "Xeditor"}});
  Program("y", {{"DisplayName", "Yviewer"}});
  ui::MemoryList list;
  state.SoftInfo.ListView2 = &list;
  agent::ReadInstalledPrograms(state);
  EXPECT_TRUE(list.rows().empty());
  state.CommandLine.clear();
  state.SoftInfo.Installed.clear();
  agent::ReadInstalledPrograms(state);
  ASSERT_EQ(list.rows().size(), 2u);
  // The key holds the zero-based position and the name, so two programs of the same name still get
  // different keys. Yviewer comes second and has 1.
  EXPECT_EQ(list.rows()[1].key, "SW@1@Yviewer");
  EXPECT_EQ(list.rows()[1].text, "Yviewer");
  EXPECT_EQ(list.rows()[1].smallIcon, "software");
}

// An Uninstall key of many programs, each with its DisplayName.
class ManyPrograms : public reg::RegistryProvider {
 public:
  explicit ManyPrograms(int count) {
    for (int i = 0; i < count; ++i) {
      char name[16];
      // Four padded digits make the order by text the same as the order by number, so p0255 is the
      // 256th name either way.
      std::snprintf(name, sizeof name, "p%04d", i);
      names_.push_back(name);
    }
  }
  std::vector<std::string> SubKeys(std::string_view path) const override {
    // Paths are relative to the mounted key: an empty one is the Uninstall key itself, and the
    // programs below it have no subkeys.
    return path.empty() ? names_ : std::vector<std::string>{};
  }
  std::vector<Value> Values(std::string_view path) const override {
    if (path.empty()) return {};
    // The subkey's name serves as the DisplayName. The data ends in a zero byte, as REG_SZ data
    // normally does in the registry.
    return {{"DisplayName", reg::kRegSz, std::string(path) + std::string(1, '\0')}};
  }

 private:
  std::vector<std::string> names_;
};

TEST_F(SoftInfo, AKeyOfMoreThan1020ProgramsKeepsItsFirst256) {
  // The counts lie just below, on and above 1020, and the outcome must be the same for all three.
  for (int count : {1019, 1020, 1030}) {
    EXPECT_EQ(reg::MountProvider(kUninstall, std::make_shared<ManyPrograms>(count)), 0);
    state.SoftInfo.Installed.clear();
    agent::ReadInstalledPrograms(state);
    ASSERT_EQ(state.SoftInfo.Installed.size(), 256u) << count;
    EXPECT_EQ(state.SoftInfo.Installed.front().DisplayName, "p0000");
    EXPECT_EQ(state.SoftInfo.Installed.back().DisplayName, "p0255");
  }
  // Takes the provider off the key again, so the mount doesn't outlast the test.
  EXPECT_EQ(reg::MountProvider(kUninstall, nullptr), 0);
}

TEST_F(SoftInfo, FoundFilesAndTheirPieces) {
  // tool* and TOOL.bin both fit tool.bin, so matching a file ignores case, although the table of
  // names keeps spellings that differ in case apart.
  Definitions("Software1=A\r\nSoftware2=B\r\nSoftware3=C\r\n",
              "[A]\r\nProgName=tool*\r\n[B]\r\nProgName=TOOL.bin\r\n[C]\r\nProgName=shell.dll\r\n");
  // 1536 bytes are 1.5 kB, which the size text rounds to "2 kB".
  Put(disk / "tool.bin", std::string(1536, 'x'));
  Put(disk / ".hidden/deep/tool.bin", "small");
  Put(disk / "other.txt", "x");
  // This library gives the one hit that has a version. Where it hasn't been built, the test leaves
  // out that file and its piece.
  const stdfs::path pe = testsupport::BinaryDir() / "tests/platform/fs/pe/xp_shell32.dll";
  const bool havePe = stdfs::exists(pe);
  stdfs::create_directories(disk / "sub");
  if (havePe) stdfs::copy_file(pe, disk / "sub/shell.dll");
  Drives({disk.path()});
  agent::CollectSoftware(state);
  const std::string d = disk.path().string();
  // Each name in table order in a folder, then the subfolders depth first; a file that fits two
  // patterns is listed twice.
  Files want = {d + "/tool.bin", d + "/tool.bin", d + "/.hidden/deep/tool.bin",
                d + "/.hidden/deep/tool.bin"};
  if (havePe) want.push_back(d + "/sub/shell.dll");
  EXPECT_EQ(state.Form5.lstFoundFiles, want);
  EXPECT_TRUE(state.Form5.Loaded);
  EXPECT_FALSE(state.Form5.Visible);
  EXPECT_TRUE(state.Form1.Hidden);

  // ";" path ";" size ";" last write ";" version, the time as the file module writes it.
  auto piece = [](const std::string& path, const std::string& size, const std::string& version) {
    std::string sz, attributes, created, accessed, written;
    fileinfo::GetFileInfo(path, sz, attributes, created, accessed, written, text::Locale::kEnUs);
    EXPECT_FALSE(written.empty()) << path;
    return ";" + path + ";" + (size.empty() ? sz : size) + ";" + written + ";" + version;
  };
  std::string expected = piece(d + "/tool.bin", "2 kB", "") + piece(d + "/tool.bin", "2 kB", "") +
                         piece(d + "/.hidden/deep/tool.bin", "5 bytes", "") +
                         piece(d + "/.hidden/deep/tool.bin", "5 bytes", "");
  if (havePe) expected += piece(d + "/sub/shell.dll", "", "5.01.26002180");
  EXPECT_EQ(Lists().first, expected);

  // A file gone since the search gives its path and three empty values.
  stdfs::remove(disk / "tool.bin");
  // 14 is 1 for the leading ";", 9 for "/tool.bin" and 4 for ";;;;". Three of those four belong to
  // this entry's empty values; the last one opens the next entry.
  EXPECT_EQ(Lists().first.substr(0, d.size() + 14), ";" + d + "/tool.bin;;;;");
}

TEST_F(SoftInfo, InteractiveQuestionAndWindow) {
  state.CommandLine.clear();
  Definitions("Software1=A\r\n", "[A]\r\nProgName=tool.bin\r\n");
  Program("tool", {{"DisplayName", "Tool"}, {"DisplayVersion", "2"}});
  Put(disk / "tool.bin", "x");
  Drives({disk.path()});
  FakeWindow window(state);
  state.SoftInfo.Window = &window;
  for (auto lang : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(lang);
    ui::ScriptedPrompt no({ui::kVbNo});
    // The state holds a pointer to a prompt that lives for one pass, so each run needs its own set
    // before CollectSoftware is called.
    state.SoftInfo.Prompt = &no;
    // Without this the second language's pass could list the programs of the first one again.
    state.SoftInfo.Installed.clear();
    agent::CollectSoftware(state);
    ASSERT_EQ(no.asked().size(), 1u);
    EXPECT_EQ(no.asked()[0].text, strings::LoadResString(strings::kAgent, 500));
    EXPECT_EQ(no.asked()[0].style, ui::kVbYesNo | ui::kVbQuestion);
    EXPECT_TRUE(window.folders.empty());
    // A no stops only the file search; the installed programs are still listed.
    EXPECT_EQ(Lists(), std::make_pair(std::string(), std::string(";Tool|2||||")));
  }
  // The loop ended with Norwegian, so this looks at the Norwegian text of the question.
  EXPECT_NE(strings::LoadResString(strings::kAgent, 500).find("harddisken(e)"), std::string::npos);

  ui::ScriptedPrompt yes({ui::kVbYes});
  state.SoftInfo.Prompt = &yes;
  agent::CollectSoftware(state);
  EXPECT_EQ(window.files, Files{disk.path().string() + "/tool.bin"});
  EXPECT_EQ(window.folders.front(), disk.path().string());
  EXPECT_FALSE(window.shown);  // hidden again once the search ends
  EXPECT_EQ(state.Form5.Label1, window.folders.back());
}

// The reports run d, a/, b/, so the close falls on b/ before 2.bin is listed. c/ is still
// reported, but 3.bin isn't listed and the second drive isn't even reported.
TEST_F(SoftInfo, ClosingTheWindowStopsTheSearch) {
  Definitions("Software1=A\r\n", "[A]\r\nProgName=*.bin\r\n");
  testsupport::TempDir second;
  Put(disk / "a/1.bin", "x");
  Put(disk / "b/2.bin", "x");
  Put(disk / "c/3.bin", "x");
  Put(second / "4.bin", "x");
  Drives({disk.path(), second.path()});
  FakeWindow window(state);
  window.closeAtFolder = 3;  // the user closes it while b is searched
  state.SoftInfo.Window = &window;
  agent::CollectSoftware(state);
  const std::string d = disk.path().string();
  // b's search ends at the start of its next folder: c and the second drive are never listed.
  EXPECT_EQ(state.Form5.lstFoundFiles, Files{d + "/a/1.bin"});
  EXPECT_EQ(window.folders, (Files{d, d + "/a/", d + "/b/", d + "/c/"}));
  EXPECT_FALSE(state.SoftInfo.SearchRunning);
  // Closing hides the window but leaves it loaded, and the file found before the close stays in
  // the list.
  EXPECT_TRUE(state.Form5.Loaded);
  EXPECT_FALSE(state.Form5.Visible);
}

TEST_F(SoftInfo, TheWalkFollowsNoLinkAndEndsOverALoop) {
  // ScanFolder is called directly, so the test itself has to supply the patterns and the running
  // flag, which is false once a search was closed.
  state.SoftInfo.ProgramNames = {"*.bin"};
  state.SoftInfo.SearchRunning = true;
  testsupport::TempDir outside;
  Put(outside / "far.bin", "x");
  Put(disk / "a/near.bin", "x");
  // The target is relative to the link's own folder, so a/loop leads back to the top. Followed, it
  // would give a/loop/a/loop and so on.
  stdfs::create_directory_symlink("..", disk / "a/loop");
  stdfs::create_directory_symlink(outside.path(), disk / "away");
  stdfs::create_symlink(outside / "far.bin", disk / "link.bin");
  agent::ScanFolder(state, disk.path().string());
  const std::string d = disk.path().string();
  // A link that fits the pattern is an entry of its own; what it points at is never searched.
  EXPECT_EQ(state.Form5.lstFoundFiles, (Files{d + "/link.bin", d + "/a/near.bin"}));
}

// A bind mount has the same device number as the folder it shows, so comparing device numbers
// alone would not reveal the border that the walk must keep to.
TEST_F(SoftInfo, TheWalkStaysOnItsMountAndEndsOverABindMount) {
  state.SoftInfo.ProgramNames = {"*.bin"};
  state.SoftInfo.SearchRunning = true;
  Put(disk / "top.bin", "x");
  stdfs::create_directories(disk / "a/again");
  const std::string d = disk.path().string();
  // The hits come back as one string with a path per line; an empty optional means the mount could
  // not be made, and the test is skipped.
  const auto found = testsupport::InMountNamespace([&]() -> std::optional<std::string> {
    // The folder bound below itself: a walk that entered it would never end.
    if (mount(d.c_str(), (d + "/a/again").c_str(), nullptr, MS_BIND, nullptr) != 0)
      return std::nullopt;
    agent::ScanFolder(state, d);
    std::string out;
    for (const auto& f : state.Form5.lstFoundFiles) out += f + "\n";
    return out;
  });
  if (!found) GTEST_SKIP() << "no mount namespace for a bind mount";
  // Entering the bind mount would have added a/again/top.bin as a second hit.
  EXPECT_EQ(*found, d + "/top.bin\n");
}

}  // namespace
