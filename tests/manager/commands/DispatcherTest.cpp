// The dispatcher: every command by its text in both languages, texts that match nothing, the
// unit key's rules, and windows the registry cannot load.

#include <functional>

#include "manager/commands/OptionCommands.h"
#include "manager/nettools/WakeOnLan.h"
#include "tests/manager/commands/CommandFixture.h"
#include "tests/support/RegistryEnvironment.h"

namespace cmdtest {
namespace {

// The wake-on-LAN port is a setting of the process, not of one test, so the fixture moves it to
// 49009 and puts kWakeOnLanPort back afterwards. Without that, a later test in the same run that
// listens on the usual port would get nothing.
class DispatcherTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    nettools::SetWakeOnLanPort(49009);
  }
  void TearDown() override {
    nettools::SetWakeOnLanPort(nettools::kWakeOnLanPort);
    CommandTest::TearDown();
  }
};

struct Row {
  int string;  // 0: "Homepage"
  std::function<bool(DispatcherTest&, FakeMainWindow&, Log&)> check;
};

// A check that the log holds a line with the text.
auto Logged(std::string part) {
  // The closure keeps its own copy of the part, since the parameter is gone when a row calls it.
  // The match is by substring: "Option 2 " fits both "Option 2 0" and "Option 2 1", and the blank
  // at its end keeps out an "Option 20 1".
  return [part](DispatcherTest&, FakeMainWindow&, Log& log) { return log.Has(part); };
}

TEST_F(DispatcherTest, EveryCommandRunsByItsTextInBothLanguages) {
  main_.RegisterStubs();
  auto typeIs = [](const char* want) {
    return
        [want](DispatcherTest& t, FakeMainWindow&, Log&) { return t.Current("UnitType") == want; };
  };
  const std::vector<Row> rows = {
      {413, Logged("zvBNav_Click 2")},
      {1407, Logged("Attach side frmFind")},
      {1468, Logged("frmDuplicate.Command1_Click")},
      {1409, Logged("LoadTreeView")},
      {1401, Logged("OpenDatabaseDialog")},
      {1402, Logged("PrintWithDialog frmHardware")},
      {1404, Logged("EndApplication")},
      {2102, Logged("ShowModal frmDBTools")},
      {1420, Logged("ShowModal frmOptions")},
      {1425, Logged("ShowModal frmAbout")},
      {1439, Logged("ShowModal frmDiscovery")},
      {1454, Logged("ShowModal frmUpdateInfo")},
      {1458, Logged("ShowModal frmDBImport")},
      {0, Logged("Attach middle frmHomePage")},
      {1406,
       [](DispatcherTest&, FakeMainWindow& m, Log&) {
         // back() on an empty list is undefined, hence the test for emptiness first. The loop
         // clears the log but not the questions, so the last one is what counts.
         return !m.prompt.asked().empty() && m.prompt.asked().back().text == Res(1426);
       }},
      // The monitor has its own tests; here no browser object can be made.
      {1446,
       [](DispatcherTest&, FakeMainWindow& m, Log&) {
         return !m.prompt.asked().empty() && m.prompt.asked().back().text == Res(902) + " PC7";
       }},
      {1705,
       [](DispatcherTest&, FakeMainWindow& m, Log&) {
         return !m.prompt.asked().empty() && m.prompt.asked().back().text == Res(1706);
       }},
      {1802, [](DispatcherTest&, FakeMainWindow&,
                Log& l) { return l.Has("frmMessage.Text3 PC7") && l.Has("ShowModal frmMessage"); }},
      {904,
       [](DispatcherTest&, FakeMainWindow& m, Log&) {
         return !m.prompt.asked().empty() && m.prompt.asked().back().text.rfind("PC7: ", 0) == 0;
       }},
      {905,
       [](DispatcherTest&, FakeMainWindow& m, Log&) {
         return !m.prompt.asked().empty() && m.prompt.asked().back().text == Res(903) + "PC7";
       }},
      {1434, typeIs("Server")},
      {1433, typeIs("PC")},
      {1440, typeIs("Portable")},
      {1436, typeIs("Printer")},
      {1437, typeIs("Network")},
      {1438, typeIs("Unknown")},
      {1447, typeIs("ThinClient")},
      {1455, typeIs("VM")},
      {1456, typeIs("IP-Phone")},
      {1457, typeIs("PDA")},
      {1435, [](DispatcherTest&, FakeMainWindow&,
                Log& l) { return l.Has("Option 1 ") && l.Has("LoadTreeView"); }},
      {1410, Logged("frmHardware.ShowUnitHardware")},
      {1453, Logged("Option 2 ")},
      {1639, Logged("ShowModal frmImport")},
      {1448,
       [](DispatcherTest& t, FakeMainWindow&, Log& l) {
         return l.Has("ShowModal frmEditGroup") && t.editGroupKey_ == t.lastKey_;
       }},
      {1449, Logged("ShowModal frmEditGroup")},
      {1450,
       [](DispatcherTest&, FakeMainWindow& m, Log&) {
         // The text is a literal rather than a Res() string because the same words are expected in
         // both passes of the language loop.
         return !m.prompt.asked().empty() &&
                m.prompt.asked().back().text.rfind("Du kan ikke sletter gruppe", 0) == 0;
       }},
      {1451, Logged("EndApplication")},
      {1415, Logged("Attach middle frmSoftTotalInst")},
      {1414, Logged("Attach middle frmSoftTotal")},
      {1413, Logged("ShowModal frmSoftSetup")},
      {1900, Logged("ShowModal frmSoftFilter")},
      {1905,
       [](DispatcherTest& t, FakeMainWindow&, Log& l) {
         // The expected value is read from the window instead of being fixed, as the options are
         // not set back between the two languages and the second pass may start from the other
         // state.
         return l.Has("Option 3 ") &&
                t.swCacheOn_ == t.main_.options.at(OptionItem::kSoftwareCache);
       }},
      {1423,
       [](DispatcherTest& t, FakeMainWindow&, Log&) {
         return t.ErrLog().find(commands::kUrlOpener) != std::string::npos;  // none on PATH
       }},
      {1459, Logged("SaveHtmlDialog")},
      {1463, Logged("ShowModal frmBrowseTreeview")},
      {2600, Logged("ShowModal frmMultiPing owner")},
      {2700,
       [](DispatcherTest&, FakeMainWindow&, Log& l) {
         // Adding and changing share one form: mode 0 goes with an empty GUID here, mode 1 with
         // the GUID of PC7 in row 2706. The brackets in the log line make the empty value visible.
         return l.Has("ChangeMode 0") && l.Has("UnitGUID []") &&
                l.Has("ShowModal frmAddUnit owner");
       }},
      {2706,
       [](DispatcherTest&, FakeMainWindow&, Log& l) {
         return l.Has("ChangeMode 1") && l.Has("UnitGUID [{U-PC7}]") &&
                l.Has("ShowModal frmAddUnit owner");
       }},
  };
  // With only the test's folder on PATH, row 1423 cannot find a program to open a link with; it
  // leaves the opener's name in the error log, and no browser starts during the test.
  testsupport::ScopedEnv path("PATH", dir_.path().c_str());
  for (strings::Language language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(language);
    main_.UnloadAll();
    for (const Row& row : rows) {
      log_.lines.clear();
      std::filesystem::remove(env_.programFolder / "manager.err");
      // Commands may change the tree, so it is rebuilt for each row. PC7 lies under {G-1}, which
      // means the group that row 1450 gets as its key is not empty.
      main_.trees[units::UnitTreeId::kUnits].Clear();
      main_.trees[units::UnitTreeId::kUnits].AddNode("", "{G-1}", "One", "group");
      main_.trees[units::UnitTreeId::kUnits].AddNode("{G-1}", KeyOf("PC7"), "PC7", "pc");
      main_.selectedMenuKey = "{R-1}";
      // The call is made to bring the form in; the pointer it returns is not needed. The previous
      // row ended with UnloadAll, so these two commands would otherwise start without frmHardware.
      if (row.string == 1402 || row.string == 1410) main_.Stub("frmHardware");
      if (row.string == 1705) dbtest::AddRows(path_, "Reports", {{{"rGUID", "{R-1}"}}});
      if (row.string == 1705) {
        EXPECT_TRUE(db::Db().rsReports->Requery().ok());
      }
      const std::string text = row.string == 0 ? "Homepage" : Res(row.string);
      const std::string key = row.string == 1450 ? "{G-1}" : KeyOf("PC7");
      Run(text, key);
      EXPECT_TRUE(row.check(*this, main_, log_))
          << "string " << row.string << " \"" << text << "\"\n"
          << log_.Text() << ErrLog();
      EXPECT_EQ(main_.locks, 0) << row.string;
      main_.UnloadAll();  // a form left loaded changes what later commands do
    }
  }
}

TEST_F(DispatcherTest, TextsOfNoCommandDoNothing) {
  main_.RegisterStubs();
  for (strings::Language language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(language);
    // Near misses show that the match is exact: a resource string with no command, an id as text,
    // another case, nothing at all, and a real text with one blank too many. The list is built
    // inside the language loop because Res() follows the override.
    for (const std::string& text : {Res(1412), std::string("1401"), std::string("homepage"),
                                    std::string(""), Res(1401) + " "}) {
      Run(text, KeyOf("PC7"));
      EXPECT_TRUE(log_.lines.empty()) << text << "\n" << log_.Text();
      EXPECT_TRUE(main_.prompt.asked().empty()) << text;
    }
  }
  EXPECT_EQ(ErrLog(), "");
  // The home literal is the same in both languages.
  Run("Homepage");
  EXPECT_TRUE(log_.Has("Attach middle frmHomePage"));
}

TEST_F(DispatcherTest, TheEnvironmentsLanguageChoosesTheTexts) {
  // Without an override the environment decides. LC_ALL and LC_MESSAGES outrank LANG, so they are
  // taken away first; a value left in either would hide the Norwegian LANG.
  strings::SetLanguageOverride(std::nullopt);
  testsupport::ScopedEnv all("LC_ALL", nullptr);
  testsupport::ScopedEnv messages("LC_MESSAGES", nullptr);
  testsupport::ScopedEnv lang("LANG", "nb_NO.UTF-8");
  Run("&Exit");
  EXPECT_TRUE(log_.lines.empty());
  Run("&Avslutt");
  EXPECT_EQ(log_.lines, std::vector<std::string>{"EndApplication"});
}

TEST_F(DispatcherTest, AUnitKeyOnAnEmptyUnitsTableEndsEveryCommand) {
  main_.RegisterStubs();
  ASSERT_TRUE(db::Db().DB->Execute("DELETE FROM Tabell1").ok());
  EXPECT_TRUE(db::Db().rsUnits->Requery().ok());
  for (int id : {1409, 1407, 1420}) {
    RunId(id, "5@dbID");
    EXPECT_TRUE(log_.lines.empty()) << id << "\n" << log_.Text();
  }
  // The same command runs once the key is empty, so it was the unit key and not the empty table
  // alone that ended it above.
  RunId(1409, "");
  EXPECT_TRUE(log_.Has("LoadTreeView"));
}

TEST_F(DispatcherTest, KeysThatNameNoUnitLeaveTheRecordsetWhereItStood) {
  main_.RegisterStubs();
  StandOn("PC8");
  // 4294967297 is 2^32 + 1 and would become 1, a possible unit id, if it were cut to 32 bits.
  // {G-1} and Root have no "@dbID" and so are not unit keys.
  for (const std::string& key :
       {std::string("0@dbID"), std::string("{G-1}"), std::string("Root"), std::string("999@dbID"),
        std::string("1 OR 1=1@dbID"), std::string("4294967297@dbID"), std::string("-1@dbID")}) {
    RunId(904, key);  // Ping host
    EXPECT_EQ(Current(), "PC8") << key;
  }
  // The keys with "@" named no unit: no ping for them; the others pinged the unit where the
  // recordset stood.
  ASSERT_EQ(main_.prompt.asked().size(), 3u);
  for (const auto& q : main_.prompt.asked()) EXPECT_EQ(q.text.rfind("PC8: ", 0), 0u) << q.text;

  // A unit that is gone: no ping, but commands without a unit run.
  const std::string gone = KeyOf("PC9");
  // The key was taken first, because PC9 cannot be looked up after the delete. The test does no
  // requery here, so the command itself has to find that the row is gone.
  ASSERT_TRUE(db::Db().DB->Execute("DELETE FROM Tabell1 WHERE Datamaskinnavn = 'PC9'").ok());
  const std::size_t asked = main_.prompt.asked().size();
  RunId(904, gone);
  RunId(1406, gone);
  EXPECT_EQ(main_.prompt.asked().size(), asked);
  // Unlike the test with the empty table, units exist here, and then a key that fits none does not
  // stop a command that needs no unit.
  RunId(1407, "1 OR 1=1@dbID");
  EXPECT_TRUE(log_.Has("Attach side frmFind"));
  EXPECT_EQ(Current(), "PC8");
  RunId(1409, gone);
  EXPECT_TRUE(log_.Has("LoadTreeView"));
  // A key that names a unit makes it current.
  RunId(1802, KeyOf("PC7"));
  EXPECT_EQ(Current(), "PC7");
  EXPECT_TRUE(log_.Has("frmMessage.Text3 PC7"));
}

TEST_F(DispatcherTest, AWindowTheRegistryCannotLoadEndsTheCommandWithOneLogLine) {
  struct Case {
    int string;
    const char* form;
  } cases[] = {
      {2102, "frmDBTools"},       {1420, "frmOptions"},        {1425, "frmAbout"},
      {1439, "frmDiscovery"},     {1454, "frmUpdateInfo"},     {1458, "frmDBImport"},
      {1639, "frmImport"},        {1448, "frmEditGroup"},      {1449, "frmEditGroup"},
      {1413, "frmSoftSetup"},     {1900, "frmSoftFilter"},     {2600, "frmMultiPing"},
      {2700, "frmAddUnit"},       {2706, "frmAddUnit"},        {1802, "frmMessage"},
      {1407, "frmFind"},           {1468, "frmDuplicate"},
      {1415, "frmSoftTotalInst"}, {1414, "frmSoftTotal"},      {0, "frmHomePage"},
      {1401, "frmHomePage"},      {1463, "frmBrowseTreeview"},
  };
  // A form whose load fails counts as one that is not registered.
  main_.forms.Register("frmOptions", [] { return nullptr; });
  // Copied before the commands run, to show at the end that none of them switched an option before
  // its form failed.
  const std::map<OptionItem, bool> options = main_.options;
  for (const Case& c : cases) {
    std::filesystem::remove(env_.programFolder / "manager.err");
    log_.lines.clear();
    // A marker that makes a key set before the failed load show up.
    editGroupKey_ = "untouched";
    const std::string text = c.string == 0 ? "Homepage" : Res(c.string);
    Run(text, KeyOf("PC7"));
    const std::vector<std::string> lines = ErrLines();
    ASSERT_EQ(lines.size(), 1u) << text << "\n" << ErrLog();
    EXPECT_NE(lines[0].find(" Command-error: " + text + ": "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.form), std::string::npos) << lines[0];
    // The form is fetched before anything else is logged: with stubs 1401 leaves an
    // OpenDatabaseDialog line, but here not even that.
    EXPECT_TRUE(log_.lines.empty()) << text << "\n" << log_.Text();
    EXPECT_EQ(editGroupKey_, "untouched") << text;
  }
  EXPECT_EQ(main_.options, options);
  EXPECT_EQ(main_.sections.at(0), false);
  EXPECT_TRUE(main_.hosted.empty());
  // "Unit report" chooses its section first; only the hosting after it fails.
  std::filesystem::remove(env_.programFolder / "manager.err");
  log_.lines.clear();
  RunId(413, KeyOf("PC7"));
  ASSERT_EQ(ErrLines().size(), 1u) << ErrLog();
  EXPECT_NE(ErrLines()[0].find("frmReport"), std::string::npos) << ErrLines()[0];
  EXPECT_EQ(log_.lines, std::vector<std::string>{"zvBNav_Click 2"});
  EXPECT_TRUE(main_.hosted.empty());
}

TEST_F(DispatcherTest, AFormWithoutTheMemberIsLoggedLikeOneThatDoesNotLoad) {
  // This form loads but is a plain Form without the MessageForm interface, so the command fails
  // when it wants to set the recipient, and ShowModal is not reached.
  main_.forms.Register("frmMessage", [] { return new ctlhost::Form("frmMessage"); });
  RunId(1802, KeyOf("PC7"));
  const std::vector<std::string> lines = ErrLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(": 438:frmMessage"), std::string::npos) << lines[0];
  EXPECT_TRUE(log_.lines.empty());
}

}  // namespace
}  // namespace cmdtest
