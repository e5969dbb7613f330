/*
 * Writes numbered search definitions into a settings file, runs the search and compares the Info
 * slots. Definition n belongs to slot 42 + n, and a marker in its value picks the registry, an INI
 * file or the environment as source. A result has the form "name|value", and a counter in place of
 * the beep tells how many registry searches were read.
 */
#include "agent/collectors/CustomSearch.h"

#include <sys/stat.h>

#include "tests/agent/collectors/CollectorFixture.h"

namespace {

using collectortest::CollectorTest;
using collectortest::Put;

class CustomSearch : public CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    // Counts the beeps so that a test can check them without a sound.
    state.Beep = [this] { ++beeps; };
  }
  // The settings file with one section per definition (n, Name, Value).
  void Definitions(const std::vector<std::tuple<int, std::string, std::string>>& defs) {
    std::string ini = "[Options]\r\n";
    for (const auto& [n, name, value] : defs) {
      ini +=
          "[CustomSearch" + std::to_string(n) + "]\r\nName=" + name + "\r\nValue=" + value + "\r\n";
    }
    Put(program / "LUMITAX.INI", ini);
  }
  int beeps = 0;
};

TEST_F(CustomSearch, TheThreeSourcesAndTheirSlots) {
  SetText("SOFTWARE\\Acme\\Tool", "Edition", "Pro");
  // The key itself holds a semicolon, so definition 4 finds it only if everything after the
  // section counts as the key.
  Put(temp / "app.ini", "[Main]\r\nColour;Key=red;green\r\n");
  testsupport::ScopedEnv site("LT_TEST_SITE", "Oslo-3");
  testsupport::ScopedEnv unset("LT_TEST_UNSET", nullptr);
  const std::string ini = (temp / "app.ini").string();
  // A registry value or variable that is not found still gives its name with an empty value, but a
  // missing INI key, a malformed definition or an empty name leaves the slot empty. The root's
  // name must be in capitals, yet number 3 beeps like 1 and 2; number 8 does not.
  Definitions({
      {1, "Edition", ";REG;HKEY_LOCAL_MACHINE;SOFTWARE\\Acme\\Tool;Edition"},
      {2, "Missing", ";REG;HKEY_LOCAL_MACHINE;SOFTWARE\\Acme\\Tool;Nope"},
      {3, "Lower", ";REG;hkey_local_machine;SOFTWARE\\Acme\\Tool;Edition"},
      {4, "Colour", ";INI;" + ini + ";Main;Colour;Key"},
      {5, "NoIni", ";INI;" + ini + ";Main;Nope"},
      {6, "Site", ";ENV;LT_TEST_SITE"},
      {7, "Unset", ";ENV;LT_TEST_UNSET"},
      {8, "Bad", ";REG;HKEY_LOCAL_MACHINE;no-second-separator"},
      {9, "Plain", "no marker at all"},
      {10, "", ";ENV;LT_TEST_SITE"},
  });
  agent::RunCustomSearch(state);
  const char* want[] = {"Edition|Pro",
                        "Missing|",
                        "Lower|",
                        "Colour|red;green",
                        "",
                        "Site|Oslo-3",
                        "Unset|",
                        "",
                        "",
                        ""};
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(Slot(42 + n), want[n - 1]) << n;
  EXPECT_EQ(beeps, 3);  // one per registry search that was read
}

TEST_F(CustomSearch, GapsAndTheLaterReaderWins) {
  testsupport::ScopedEnv site("LT_TEST_SITE", "from-env");
  Put(temp / "a.ini", "[S]\r\nK=from-ini\r\n");
  // Number 2 is left out: its slot stays empty and the search goes on to number 3.
  Definitions({
      {1, "One", ";ENV;LT_TEST_SITE"},
      {3, "Both", ";INI;" + (temp / "a.ini").string() + ";S;K;ENV"},
  });
  agent::RunCustomSearch(state);
  EXPECT_EQ(Slot(43), "One|from-env");
  EXPECT_EQ(Slot(44), "");
  // ";ENV" is found too: its reader takes everything after the first five characters.
  EXPECT_EQ(Slot(45), "Both|");
  EXPECT_EQ(beeps, 0);
}

TEST_F(CustomSearch, AFifoNamedAsTheIniFileDoesNotHang) {
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a reader
  // that opened it that way would never return.
  ASSERT_EQ(::mkfifo((temp / "pipe.ini").c_str(), 0600), 0);
  Definitions({{1, "Pipe", ";INI;" + (temp / "pipe.ini").string() + ";S;K"}});
  agent::RunCustomSearch(state);
  EXPECT_EQ(Slot(43), "");
}

TEST_F(CustomSearch, NoSettingsFileNoValues) {
  agent::RunCustomSearch(state);
  for (int slot = 43; slot <= 52; ++slot) EXPECT_EQ(Slot(slot), "");
}

}  // namespace
