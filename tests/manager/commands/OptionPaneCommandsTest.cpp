// The display options, export, help, updater and exit commands, and the commands that decide
// what the main window's panes show.

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "common/registry/Registry.h"
#include "common/ui/Prompt.h"
#include "manager/commands/OptionCommands.h"
#include "tests/manager/commands/CommandFixture.h"

namespace cmdtest {
namespace {

// Runs the option, export, updater, help, exit and pane commands, mostly by number through RunId,
// and checks what they leave behind: values in the registry, state in the stub window main_, and
// lines in log_ and the error log. log_ keeps calls in the order they came and grows until a test
// clears it, so a test that compares the whole log clears it first or starts from an empty one.
// Programs that the commands start are replaced by recorder scripts, whose output file is polled
// for.
constexpr const char* kUserKey = "SOFTWARE\\Zenvolta\\Manager";

class OptionCommandsTest : public CommandTest {
 public:
  void SetUp() override {
    CommandTest::SetUp();
    main_.RegisterStubs();
  }
  // An absent value or key reads as an empty string, which the test without the settings key
  // relies on.
  std::string Stored(const char* name) {
    return registry::GetRegValue(reg::kHkeyCurrentUser, kUserKey, name);
  }
  // A script that writes its arguments, one a line, to the file.
  void WriteRecorder(const std::filesystem::path& script, const std::filesystem::path& out) {
    // The script fills a .tmp file and then renames it in the same folder, so a reader polling for
    // the final name never sees half the arguments. /bin/mv has its full path because the help
    // test cuts PATH down to one folder.
    testsupport::WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " +
                                       out.string() + ".tmp\n/bin/mv " + out.string() + ".tmp " +
                                       out.string() + "\n");
    ::chmod(script.c_str(), 0755);
  }
  // Polls up to 200 times at 10 ms, about two seconds, for a file another process writes. If it
  // never appears the result is empty, so the caller's comparison fails instead of hanging.
  static std::string WaitForFile(const std::filesystem::path& p) {
    for (int i = 0; i < 200 && !std::filesystem::exists(p); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::filesystem::exists(p) ? testsupport::ReadFile(p) : std::string();
  }
};

TEST_F(OptionCommandsTest, OptionsAreStoredAsNumbersAndSwitchBack) {
  RunId(1905);
  reg::HKey key = 0;
  ASSERT_EQ(reg::RegOpenKey(reg::kHkeyCurrentUser, kUserKey, &key), 0);
  // Read as a variant, since Stored gives text and could not tell the number 1 from the string
  // "1".
  registry::RegVariant value;
  EXPECT_EQ(registry::QueryRegValue(key, "SoftwareCache", value), 0);
  reg::RegCloseKey(key);
  EXPECT_EQ(value, registry::RegVariant(std::int32_t{1}));
  EXPECT_EQ(Stored("SoftwareCache"), "1");  // as the main window's load reads it
  EXPECT_TRUE(swCacheOn_);

  // Split units starts checked: twice leaves the value where it began, two rebuilds.
  RunId(1435);
  EXPECT_EQ(Stored("ShowSplitItems"), "0");
  RunId(1435);
  EXPECT_EQ(Stored("ShowSplitItems"), "1");
  EXPECT_EQ(log_.Count("LoadTreeView"), 2);

  RunId(1453);
  EXPECT_EQ(Stored("RefreshSystemState"), "1");
  EXPECT_TRUE(main_.options.at(OptionItem::kRefreshSystemState));

  // Without the detail window only the mark and the value change.
  log_.lines.clear();
  RunId(1410, KeyOf("PC7"));
  EXPECT_EQ(Stored("ShowValidItems"), "1");
  EXPECT_FALSE(log_.Has("ShowUnitHardware"));
  main_.Stub("frmHardware");
  // PC8 is passed where PC7 was before, so the logged call shows that the detail window is filled
  // for the unit given with the command.
  RunId(1410, KeyOf("PC8"));
  EXPECT_TRUE(log_.Has("frmHardware.ShowUnitHardware " + IdOf("PC8") + " 11"));
  EXPECT_EQ(ErrLog(), "");
}

TEST_F(OptionCommandsTest, AMissingSettingsKeyKeepsTheMarkForThisRunAndIsLogged) {
  ASSERT_EQ(registry::DeleteRegKey(reg::kHkeyCurrentUser, kUserKey), 0);
  RunId(1453);
  // The mark in memory is set although nothing is stored: the value reads back empty and a single
  // error line names it.
  EXPECT_TRUE(main_.options.at(OptionItem::kRefreshSystemState));
  EXPECT_EQ(Stored("RefreshSystemState"), "");
  ASSERT_EQ(ErrLines().size(), 1u);
  EXPECT_NE(ErrLines()[0].find("RefreshSystemState"), std::string::npos);
}

// Every chosen name is written: "html" in any case as it stands, any other with ".html".
TEST_F(OptionCommandsTest, ExportWritesEveryChosenNameAsAnHtmlFile) {
  // The ending is tested without its dot: the bare name html stays as it is, while x.htm becomes
  // x.htm.html. An empty name leaves only the dialog call in the log.
  const struct {
    const char* chosen;
    const char* written;  // "" for nothing
  } cases[] = {{"/tmp/x.html", "/tmp/x.html"},   {"/tmp/X.HTML", "/tmp/X.HTML"},
               {"/tmp/x.htm.html", "/tmp/x.htm.html"}, {"/tmp/x.htm", "/tmp/x.htm.html"},
               {"", ""},                          {"html", "html"}};
  for (const auto& c : cases) {
    log_.lines.clear();
    reports_.savePath = c.chosen;
    RunId(1459);
    std::vector<std::string> want = {"SaveHtmlDialog"};
    if (*c.written) want.push_back(std::string("WriteSystemReportHtml ") + c.written);
    EXPECT_EQ(log_.lines, want) << c.chosen;
  }
}

TEST_F(OptionCommandsTest, UpdalinkStartsFromTheProgramFolderAndTheManagerEnds) {
  RunId(1451);  // no updater there: nothing said, the manager ends all the same
  EXPECT_TRUE(main_.prompt.asked().empty());
  EXPECT_TRUE(log_.Has("EndApplication"));
  ASSERT_EQ(ErrLines().size(), 1u);
  EXPECT_NE(ErrLines()[0].find("Updalink"), std::string::npos);

  log_.lines.clear();
  const auto out = dir_ / "updalink.args";
  WriteRecorder(env_.programFolder / "Updalink", out);
  RunId(1451);
  EXPECT_TRUE(log_.Has("EndApplication"));
  // The recorder writes one argument to a line, so this text means two separate arguments in this
  // order.
  EXPECT_EQ(WaitForFile(out), "ltx30\nfromParent\n");

  log_.lines.clear();
  RunId(1404);
  EXPECT_EQ(log_.lines, std::vector<std::string>{"EndApplication"});
}

TEST_F(OptionCommandsTest, HelpHandsOnlyWebAddressesToTheOpenerWhole) {
  const auto bin = dir_ / "bin";
  std::filesystem::create_directories(bin);
  const auto out = dir_ / "opened";
  WriteRecorder(bin / commands::kUrlOpener, out);
  // With only this folder on PATH, the opener found by name is the recorder.
  testsupport::ScopedEnv path("PATH", bin.c_str());
  const char* machineKey = "Software\\Zenvolta\\Manager";
  ASSERT_EQ(registry::CreateRegKey(machineKey, reg::kHkeyLocalMachine), 0);

  RunId(1423);  // no setting: our documentation
  EXPECT_EQ(WaitForFile(out), std::string(commands::kDefaultHelpAddress) + "\n");
  std::filesystem::remove(out);

  // A shell would split this at the space, the & and the ;. The recorder gives each argument its
  // own line, so a single matching line means the address arrived as one argument.
  const std::string tricky = "https://docs.example.test/a?x=1&y=2;touch /tmp/lt-owned";
  ASSERT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, machineKey, "HelpAddress", tricky, 1), 0);
  RunId(1423);
  EXPECT_EQ(WaitForFile(out), tricky + "\n");
  std::filesystem::remove(out);

  for (const char* address : {"file:/etc/passwd", "javascript:alert(1)", "-h"}) {
    // The error log starts afresh for each address, so that one refusal gives exactly one line.
    std::filesystem::remove(env_.programFolder / "manager.err");
    ASSERT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, machineKey, "HelpAddress", address, 1),
              0);
    RunId(1423);
    // Absence cannot be polled for, so a fixed pause gives a wrongly started opener time to write
    // its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(out)) << address;
    EXPECT_EQ(ErrLines().size(), 1u) << address;
  }
}

using PaneCommandsTest = OptionCommandsTest;

// The alias shares the fixture, while the pane tests are reported as a suite of their own.
TEST_F(PaneCommandsTest, TheHomePageTakesTheHardwareSection) {
  // The starting state is the opposite of the expected one: another section chosen, the side pane
  // shown and the units splitter hidden.
  main_.sections[2] = true;
  main_.holderVisible[Holder::kSide] = true;
  main_.splitterVisible[Splitter::kUnits] = false;
  Run("Homepage");
  EXPECT_TRUE(main_.sections.at(0));
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(main_.sections.at(i)) << i;
  EXPECT_EQ(main_.ChildFormName(Holder::kMiddle), "frmHomePage");
  EXPECT_FALSE(main_.holderVisible.at(Holder::kSide));
  EXPECT_TRUE(main_.splitterVisible.at(Splitter::kUnits));
  EXPECT_TRUE(log_.Has("frmHomePage.RefreshInfo []"));
  EXPECT_TRUE(log_.Has("LoadtvwMenu Hardware"));
  EXPECT_EQ(main_.locks, 0);
}

TEST_F(PaneCommandsTest, FindOpensAndClosesItsPaneButNotOverTheHomePage) {
  Run("Homepage");
  log_.lines.clear();
  RunId(1407);
  EXPECT_TRUE(log_.lines.empty()) << log_.Text();
  main_.Stub("frmHomePage")->Unload();  // another section was chosen
  RunId(1407);
  EXPECT_TRUE(main_.toolbar.at(2));
  EXPECT_EQ(main_.ChildFormName(Holder::kSide), "frmFind");
  EXPECT_TRUE(main_.holderVisible.at(Holder::kSide));
  EXPECT_TRUE(log_.Has("ThemeBackgroundChild side 1"));
  RunId(1407);
  EXPECT_FALSE(main_.toolbar.at(2));
  EXPECT_FALSE(main_.holderVisible.at(Holder::kSide));
  // The duplicates pane takes the find pane's place.
  RunId(1407);
  RunId(1468);
  EXPECT_EQ(main_.ChildFormName(Holder::kSide), "frmDuplicate");
  EXPECT_FALSE(main_.toolbar.at(2));
  EXPECT_TRUE(main_.holderVisible.at(Holder::kSide));
  EXPECT_TRUE(log_.Has("frmDuplicate.Command1_Click"));
  EXPECT_EQ(main_.locks, 0);
}

TEST_F(PaneCommandsTest, UnitReportReplacesTheChartAndKeepsItself) {
  main_.Attach(Holder::kMiddle, *main_.Stub("frmReport1"));
  RunId(413);
  EXPECT_TRUE(log_.Has("zvBNav_Click 2"));
  EXPECT_EQ(main_.ChildFormName(Holder::kMiddle), "frmReport");
  log_.lines.clear();
  RunId(413);
  // There is no Attach line: the report already in the middle pane is kept and only its section is
  // chosen again.
  EXPECT_EQ(log_.lines, std::vector<std::string>{"zvBNav_Click 2"});
}

TEST_F(PaneCommandsTest, SoftwareReportsAreHostedBeforeTheirSection) {
  RunId(1415);
  RunId(1414);
  EXPECT_EQ(log_.lines,
            (std::vector<std::string>{"Attach middle frmSoftTotalInst", "zvBNav_Click 1",
                                      "Attach middle frmSoftTotal", "zvBNav_Click 1"}));
}

TEST_F(PaneCommandsTest, PrintGoesThroughTheLoadedViewsSoftwareFirst) {
  RunId(1402);
  EXPECT_TRUE(log_.lines.empty());
  // The hardware view is loaded first but printed second, so the order comes from the command and
  // not from the order of loading.
  main_.Stub("frmHardware");
  main_.Stub("frmSoftTotalInst");
  RunId(1402);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"PrintWithDialog frmSoftTotalInst",
                                                  "PrintWithDialog frmHardware"}));
}

TEST_F(PaneCommandsTest, RefreshShowsUnitsAnotherProgramAdded) {
  Run("Homepage");
  AddUnit("OUTSIDE", "10.1.1.1", "{G-1}", "PC");  // through a connection of its own
  log_.lines.clear();
  RunId(1409);
  // This recordset was open before the row existed, so finding the unit needs it to be read again.
  jet::Recordset& rs = *db::Db().rsUnits;
  ASSERT_TRUE(rs.FindFirst("[Datamaskinnavn] = 'OUTSIDE'").ok());
  EXPECT_FALSE(rs.NoMatch());
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"LoadTreeView", "frmHomePage.RefreshInfo []"}));
  EXPECT_EQ(main_.pointer, commands::kPointerDefault);
}

TEST_F(PaneCommandsTest, OpenCancelledKeepsTheDatabaseAndShowsItsHomePage) {
  RunId(1401);
  EXPECT_EQ(db::Db().DatabasePath, path_);
  EXPECT_TRUE(log_.Has("OpenDatabaseDialog"));
  EXPECT_EQ(main_.ChildFormName(Holder::kMiddle), "frmHomePage");
  EXPECT_TRUE(log_.Has("frmHomePage.RefreshInfo []"));
  EXPECT_EQ(main_.pointer, commands::kPointerDefault);
}

}  // namespace
}  // namespace cmdtest
