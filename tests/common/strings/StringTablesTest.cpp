/*
 * Checks how the language in force is chosen and what the string tables of the two programs then
 * return. The lookup tests go from environment or override to a language, and from program, number
 * and language to a text. The override is state shared by the whole process, so those tests run in
 * a fixture that clears it. The last test instead runs the generator tool as a command on small
 * table files and judges it by exit status, messages and written code.
 */
#include "common/strings/StringTables.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

using strings::Language;
using testsupport::ScopedEnv;

class StringTables : public ::testing::Test {
 protected:
  // An override left behind would hide the environment from the next test, and CurrentLanguage
  // would no longer follow the locale variables there.
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }
};

// The order is LC_ALL, LC_MESSAGES, LANG, and the first non-empty one settles it even when it
// names neither language: "C" before "nb_NO" gives English. The codes nb, nn and no give
// Norwegian, the rest here English.
TEST_F(StringTables, LanguageFollowsTheFirstLocaleVariableThatIsSet) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language want;
  } cases[] = {
      {"nb_NO.UTF-8", nullptr, nullptr, Language::kNorwegian},
      {nullptr, "nn_NO", "en_US", Language::kNorwegian},
      {nullptr, nullptr, "no_NO", Language::kNorwegian},
      {"", "", "nb", Language::kNorwegian},         // empty ones are passed over
      {"C", nullptr, "nb_NO", Language::kEnglish},  // LC_ALL decides
      {nullptr, "en_GB.UTF-8", "nb_NO", Language::kEnglish},
      {nullptr, nullptr, "sv_SE", Language::kEnglish},
      {nullptr, nullptr, nullptr, Language::kEnglish},
  };
  for (const Case& c : cases) {
    // All three variables are given in each round, as one left over from the surrounding shell
    // could decide the row.
    ScopedEnv a("LC_ALL", c.lcAll), m("LC_MESSAGES", c.lcMessages), l("LANG", c.lang);
    EXPECT_EQ(strings::LanguageFromEnvironment(), c.want)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
        << (c.lang ? c.lang : "-");
    // Without an override the answer has to change with the environment from row to row, so the
    // language must not be remembered from an earlier call.
    EXPECT_EQ(strings::CurrentLanguage(), c.want);
  }
}

TEST_F(StringTables, OverrideBeatsTheEnvironment) {
  ScopedEnv a("LC_ALL", "nb_NO.UTF-8");
  strings::SetLanguageOverride(Language::kEnglish);
  EXPECT_EQ(strings::LoadResString(strings::kManager, 1438), "Unknown");
  // LC_ALL is still Norwegian here, so clearing the override is enough to turn "Unknown" into
  // "Ukjent".
  strings::SetLanguageOverride(std::nullopt);
  EXPECT_EQ(strings::LoadResString(strings::kManager, 1438), "Ukjent");
}

// A number has a meaning only together with its program: 259 is "Modem" in one table and "Smart
// Card Reader" in the other. Texts are compared exactly, so double and trailing spaces count.
TEST_F(StringTables, ManagerAndAgentHaveTablesOfTheirOwn) {
  struct Case {
    std::string_view program;
    int id;
    const char* en;
    const char* no;
  } cases[] = {
      {strings::kManager, 100, "us", "no"},
      {strings::kAgent, 100, "us", "no"},
      {strings::kManager, 102,
       "Your  database must be upgraded. Check that no one is using Lumitax Manager. Would you "
       "like to continue?",
       "Databasen må oppgraderes. Sjekk at ingen andre er inne i database med Lumitax Manager. "
       "Vil du fortsette?"},
      {strings::kAgent, 102, "Getting Prosessor Information", "Identifiserer Prosessor"},
      {strings::kManager, 208, "Processor", "Prosessor"},
      {strings::kAgent, 212, "Computertype", "Maskintype"},
      {strings::kManager, 212, "Procuct Type", "Produkt type"},
      {strings::kManager, 259, "Modem", "Modem"},
      {strings::kAgent, 259, "Smart Card Reader", "Smartkortleser"},
      {strings::kAgent, 268, "LUMITAX is saved as ", "LUMITAX er lagret i "},
      {strings::kManager, 243, "MAC ID Vendor", "MAC ID Leverandør"},
      {strings::kManager, 1714, "Not contains", "Ikke inneholder"},
      {strings::kAgent, 1012, "Unitinfo", "Enhetsinfo"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strings::LoadResString(c.program, c.id, Language::kEnglish), c.en) << c.id;
    EXPECT_EQ(strings::LoadResString(c.program, c.id, Language::kNorwegian), c.no) << c.id;
  }
}

// A lookup that finds nothing gives "" rather than an error, so HasResString is the way to tell
// whether a number exists. Number 101 is in the agent's Norwegian table but not in the manager's.
TEST_F(StringTables, MissingNumbersAndTablesGiveTheEmptyText) {
  EXPECT_EQ(strings::LoadResString(strings::kManager, 99999, Language::kEnglish), "");
  EXPECT_FALSE(strings::HasResString(strings::kManager, 99999, Language::kEnglish));
  EXPECT_TRUE(strings::HasResString(strings::kAgent, 1012, Language::kNorwegian));
  EXPECT_TRUE(strings::HasResString(strings::kAgent, 101, Language::kNorwegian));
  EXPECT_FALSE(strings::HasResString(strings::kManager, 101, Language::kNorwegian));
  EXPECT_EQ(strings::LoadResString("nosuchprogram", 100), "");
  EXPECT_EQ(strings::LoadResString(strings::kAgent, -1, Language::kEnglish), "");
}

TEST_F(StringTables, String100ChoosesTheRegionalForms) {
  strings::SetLanguageOverride(Language::kNorwegian);
  EXPECT_EQ(strings::CurrentLocale(strings::kAgent), text::Locale::kNbNo);
  strings::SetLanguageOverride(Language::kEnglish);
  EXPECT_EQ(strings::CurrentLocale(strings::kManager), text::Locale::kEnUs);
}

// The generator refuses table files that would lose or garble a text.
TEST(StringTableFiles, GeneratorRefusesBrokenFiles) {
  const char* tool = LT_GENSTRINGS;
  struct Case {
    const char* en;
    const char* no;
    // Null means the files must be accepted; otherwise this is a piece of the message that the
    // refusal must print.
    const char* message;
  } cases[] = {
      {"1\tone\n", "1\ten\n", nullptr},
      {"# c\n\n1\ta\\nb\\s\r\n", "1\tx\n", nullptr},  // comment, blank line, escapes, CR LF
      {"1\tone\n1\tagain\n", "1\ten\n", "given twice"},
      {"1\tone\n2\ttwo\n", "1\ten\n", "string 2 is missing"},
      {"1\tone \n", "1\ten\n", "\\s"},
      {"1\tbad \\q\n", "1\ten\n", "unknown escape"},
      {"x\tone\n", "1\ten\n", "expected a number"},
      {"1\t\xFF\n", "1\ten\n", "not UTF-8"},
      {"1\tone\n", nullptr, "other language is missing"},
  };
  for (const Case& c : cases) {
    // A new directory for each row keeps the files of one row from being seen by the next.
    testsupport::TempDir dir;
    std::string cmd = std::string(tool)
                          .append(" ")
                          .append((dir / "out.cpp").string())
                          .append(" ")
                          .append((dir / "t.en.txt").string());
    testsupport::WriteFile(dir / "t.en.txt", c.en);
    if (c.no != nullptr) {
      testsupport::WriteFile(dir / "t.no.txt", c.no);
      cmd += " " + (dir / "t.no.txt").string();
    }
    int status = 0;
    // The error stream is joined to the output, so a message is found whichever stream the tool
    // writes it to.
    std::string output = testsupport::RunCommand(cmd + " 2>&1", &status);
    if (c.message == nullptr) {
      EXPECT_EQ(status, 0) << c.en << output;
      // This looks for a backslash followed by n, not a line break, so only the row with escapes
      // matches. There \n must come out as \012 and \s as a blank, with the CR gone. An octal
      // escape ends after three digits, so the b that follows stays a letter.
      if (std::string_view(c.en).find("\\n") != std::string_view::npos) {
        EXPECT_NE(testsupport::ReadFile(dir / "out.cpp").find("{1, \"a\\012b \"}"),
                  std::string::npos);
      }
    } else {
      EXPECT_NE(status, 0) << c.en;
      EXPECT_NE(output.find(c.message), std::string::npos) << c.en << " gave " << output;
    }
  }
}

}  // namespace
