// The labelled-value rows, the user information and the software list, over in-memory lists.

#include <gtest/gtest.h>

#include "manager/unitviews/AddMultiValueRows.h"
#include "manager/unitviews/SoftwareList.h"
#include "manager/unitviews/UserInfo.h"
#include "tests/manager/unitviews/UnitViewsFixture.h"

namespace unitviewstest {
namespace {

using unitviews::AddMultiValueRows;
using V = std::vector<std::string>;

// Each case runs on a fresh list and expects a return of 0 as well as the rows. The first entry's
// row carries the caption as its key and, after a blank, as its text; further rows have empty text
// and icon.
TEST(MultiValue, EdgeCases) {
  struct Case {
    const char* name;
    std::string value;
    std::string separator;
    bool onlyWithData;
    V rows;
  };
  // Further rows are keyed by the caption and a count from 0, so "C:;D:;E:" gives Disk(s),
  // Disk(s)0 and Disk(s)1. One separator at either end is dropped and other empty entries stay:
  // "a;b;;" loses its last ';' and keeps a, b and an empty entry.
  const Case cases[] = {
      {"three entries",
       "C:;D:;E:",
       ";",
       false,
       {"Disk(s)| Disk(s)|disk|C:", "Disk(s)0|||D:", "Disk(s)1|||E:"}},
      {"one leading separator dropped",
       ";a;b",
       ";",
       false,
       {"Disk(s)| Disk(s)|disk|a", "Disk(s)0|||b"}},
      {"two in a row",
       "a;;b",
       ";",
       false,
       {"Disk(s)| Disk(s)|disk|a", "Disk(s)0|||", "Disk(s)1|||b"}},
      {"one trailing", "a;b;", ";", false, {"Disk(s)| Disk(s)|disk|a", "Disk(s)0|||b"}},
      {"two trailing",
       "a;b;;",
       ";",
       false,
       {"Disk(s)| Disk(s)|disk|a", "Disk(s)0|||b", "Disk(s)1|||"}},
      {"separator alone", ";", ";", false, {"Disk(s)| Disk(s)|disk|"}},
      {"separator alone, option on", ";", ";", true, {}},
      {"empty", "", ";", false, {"Disk(s)| Disk(s)|disk|"}},
      {"empty, option on", "", ";", true, {}},
      {"only the whole value is trimmed",
       "  a ; b  ",
       ";",
       false,
       {"Disk(s)| Disk(s)|disk|a ", "Disk(s)0||| b"}},
      {"',' leaves ';' alone", "x;y,z", ",", false, {"Disk(s)| Disk(s)|disk|x;y", "Disk(s)0|||z"}},
      {"empty separator is ';'", "a;b", "", false, {"Disk(s)| Disk(s)|disk|a", "Disk(s)0|||b"}},
  };
  for (const Case& c : cases) {
    ui::MemoryList list;
    EXPECT_EQ(AddMultiValueRows("Disk(s)", c.value, "disk", c.separator, &list, c.onlyWithData), 0)
        << c.name;
    EXPECT_EQ(Lines(list), c.rows) << c.name;
  }
  EXPECT_EQ(AddMultiValueRows("Disk(s)", "a", "disk", ";", nullptr, false), 0);
  // Blanks, or a separator and blanks, leave no entry: an error and no row, option or not.
  for (const char* blanks : {"   ", ";  "}) {
    for (const bool onlyWithData : {false, true}) {
      ui::MemoryList list;
      // Unlike "", which with the option off still gets its caption row, blanks give an error that
      // a caller can tell apart from 0.
      EXPECT_EQ(AddMultiValueRows("Disk(s)", blanks, "disk", ";", &list, onlyWithData),
                unitviews::kErrNoEntries)
          << blanks;
      EXPECT_EQ(Lines(list), V{}) << blanks;
    }
  }
}

TEST(MultiValue, RefusalsEndTheCallAndKeepWhatWasAdded) {
  ui::MemoryList list;
  ASSERT_EQ(AddMultiValueRows("Disk(s)", "a;b", "disk", ";", &list, false), 0);
  // A repeated caption adds nothing.
  EXPECT_EQ(AddMultiValueRows("Disk(s)", "c", "disk", ";", &list, false), ui::kErrKeyNotUnique);
  // A further row's key that a caption took: the first rows stay.
  ASSERT_EQ(AddMultiValueRows("Net0", "x", "net", ";", &list, false), 0);
  // p goes in under the key Net; q then needs Net0, which an earlier caption took, so the call
  // ends there and r gets no row. Nothing is rolled back.
  EXPECT_EQ(AddMultiValueRows("Net", "p;q;r", "net", ";", &list, false), ui::kErrKeyNotUnique);
  EXPECT_EQ(Lines(list),
            (V{"Disk(s)| Disk(s)|disk|a", "Disk(s)0|||b", "Net0| Net0|net|x", "Net| Net|net|p"}));
  // An icon the image list lacks.
  list.SetImageKeys({"disk", "net"});
  EXPECT_EQ(AddMultiValueRows("Sound", "s", "nosuchicon", ";", &list, false),
            ui::kErrElementNotFound);
  EXPECT_FALSE(list.HasRow("Sound"));
}

unitviews::UnitRow UserInfoRow(const jet::Value& v) {
  return {{"UserInfo", v}};
}

TEST(UserInfo, EntriesAndTheirParts) {
  struct Case {
    const char* name;
    jet::Value userInfo;
    bool onlyWithData;
    V rows;
  };
  // An entry runs from one ';' to the next and is split at '|' into caption and value; commas in
  // the value then make further rows, so "Groups|Admins,Users" gives Groups and Groups0. Text with
  // no ';' is taken whole, bar and comma included.
  const Case cases[] = {
      {"null", jet::Value(), false, {}},
      {"empty", T(""), false, {}},
      {"name and groups",
       T(";Name|John;Groups|Admins,Users"),
       false,
       {"Name| Name|default|John", "Groups| Groups|default|Admins", "Groups0|||Users"}},
      {"entry without bar", T(";just text"), false, {"| |default|just text"}},
      {"no ';' at all: one row, no caption",
       T("Name|John,Jane"),
       false,
       {"| |default|Name|John,Jane"}},
      {"trailing ';', option off",
       T(";Name|John;"),
       false,
       {"Name| Name|default|John", "| |default|"}},
      {"trailing ';', option on", T(";Name|John;"), true, {"Name| Name|default|John"}},
      {"text before the first ';' is not an entry",
       T("x;Name|John"),
       false,
       {"Name| Name|default|John"}},
      {"';' inside a value ends the entry",
       T(";A|1,2;B|3"),
       false,
       {"A| A|default|1", "A0|||2", "B| B|default|3"}},
  };
  for (const Case& c : cases) {
    ui::MemoryList list;
    // This row must be gone after the fill, also for Null and empty values, since no expected list
    // contains it.
    list.AddRow({"old", "old", "", {}});
    unitviews::FillUserInfo(list, UserInfoRow(c.userInfo), c.onlyWithData);
    EXPECT_EQ(Lines(list), c.rows) << c.name;
    ASSERT_EQ(list.columns().size(), 2u);
    EXPECT_EQ(list.columns()[0].caption, "Unit");
    EXPECT_EQ(list.columns()[0].widthTwips, 1800);
    EXPECT_EQ(list.columns()[1].caption, "Value");
    EXPECT_EQ(list.columns()[1].widthTwips, 4400);
  }
}

class SoftwareList : public ::testing::Test {
 protected:
  // SOFTINFO.INI in Windows-1252, its name in lower case (found without regard to case).
  void WriteIni(const std::string& bytes) {
    testsupport::WriteFile(dir_.path() / "softinfo.ini", bytes);
  }
  // Fills a list that already holds a row, so the results also show that old rows are cleared.
  // Without the second argument RegSoftware is Null and adds no rows.
  V Fill(const jet::Value& software, const jet::Value& reg = jet::Value()) {
    ui::MemoryList list;
    list.AddRow({"old", "old", "", {}});
    unitviews::FillSoftwareList(list, {{"Software", software}, {"RegSoftware", reg}},
                                dir_.path().string() + "/");
    return Lines(list);
  }
  // GoogleTest makes a new fixture object for each test, so an ini file written by one test is not
  // there for the next.
  testsupport::TempDir dir_;
};

// A file entry is a path, two further fields and a version, and it gets one row for each
// definition it matches. The key is the path, the position of the entry's leading ';' counted from
// 1, and the definition's number: in the second call the calc2.exe entry starts at position 34, so
// its rows for definitions 2 and 3 end in 342 and 343.
TEST_F(SoftwareList, FilesAgainstDefinitions) {
  // Version parts compare as numbers: 5.1.2600.10 lies above a MaxVer of 5.1.2600.9, though as
  // text it would sort below it.
  WriteIni(
      "[General]\r\nSoftware1=Word\r\nSoftware2=All files\r\nSoftware3=Kalkyle \xE6\xF8\xE5\r\n"
      "Software4=Old\r\n"
      "[Word]\r\nProgName=winword*.exe\r\nMinVer=8\r\nMaxVer=1.2.9\r\n"
      "[All files]\r\nProgName=*\r\n"
      "[Kalkyle \xE6\xF8\xE5]\r\nProgName=CALC\r\nMaxVer=5.1.2600.9\r\n"
      "[Old]\r\nProgName=OFFICE\r\nMinVer=9\r\n");
  // WINWORD 1.2.10 lies above MaxVer 1.2.9 (and below MinVer 8): not under Word.
  EXPECT_EQ(Fill(T(";C:\\Office\\WINWORD.EXE;100;1/2/2003;1.2.10")),
            (V{"C:\\Office\\WINWORD.EXE12|All files|software|1.2.10|C:\\Office\\WINWORD.EXE||"
               "1/2/2003|100"}));
  // Two titles, one path; 5.1.2600.10 lies above 5.1.2600.9; an empty version is not tested.
  EXPECT_EQ(Fill(T(";C:\\calc\\calc.exe;1;d;5.1.2600.10;C:\\calc\\calc2.exe;2;e;")),
            (V{"C:\\calc\\calc.exe12|All files|software|5.1.2600.10|C:\\calc\\calc.exe||d|1",
               "C:\\calc\\calc2.exe342|All files|software||C:\\calc\\calc2.exe||e|2",
               "C:\\calc\\calc2.exe343|Kalkyle \xC3\xA6\xC3\xB8\xC3\xA5|software||"
               "C:\\calc\\calc2.exe||e|2"}));
  // A version equal to MaxVer still matches, so the limit is inclusive. The title's Windows-1252
  // bytes E6 F8 E5 come out as UTF-8.
  EXPECT_EQ(Fill(T(";C:\\calc\\calc.exe;1;d;5.1.2600.9")),
            (V{"C:\\calc\\calc.exe12|All files|software|5.1.2600.9|C:\\calc\\calc.exe||d|1",
               "C:\\calc\\calc.exe13|Kalkyle \xC3\xA6\xC3\xB8\xC3\xA5|software|5.1.2600.9|"
               "C:\\calc\\calc.exe||d|1"}));
  // A short last entry leaves its values empty.
  EXPECT_EQ(Fill(T(";C:\\a.exe;5")), (V{"C:\\a.exe12|All files|software||C:\\a.exe|||5"}));
  EXPECT_EQ(Fill(T("")), V{});
}

TEST_F(SoftwareList, RegistryEntries) {
  // The key takes the entry's index from 0, skipped entries included, so the two Editor entries
  // become Editor0 and Editor6 and do not collide. Patch and Update are left out because their
  // fifth or sixth part is filled; Six has both empty and stays. An empty name gets no row either.
  const V rows =
      Fill(jet::Value(), T(";Editor|2.0|/opt/ed|Ed Inc;Patch|1|p|q|Editor|;Update|1|p|q||Hotfix;"
                           "Tool|3.1;|nameless;Six|1|a|b||;Editor|2.1"));
  EXPECT_EQ(rows, (V{"Editor0|Editor|software|2.0|/opt/ed|Ed Inc||", "Tool3|Tool|software|3.1||||",
                     "Six5|Six|software|1|a|b||", "Editor6|Editor|software|2.1||||"}));
  EXPECT_EQ(Fill(jet::Value(), T("")), V{});
  EXPECT_EQ(Fill(jet::Value(), jet::Value()), V{});
  // The leading ';' is optional: this single entry still gets index 0.
  EXPECT_EQ(Fill(jet::Value(), T("A|1")), (V{"A0|A|software|1||||"}));
}

TEST_F(SoftwareList, NoIniAndTheDefinitionLimits) {
  // Without SOFTINFO.INI no file rows; the registry rows still come.
  EXPECT_EQ(Fill(T(";C:\\x.exe;1;d;1"), T("A|1")), (V{"A0|A|software|1||||"}));
  // 257 definitions: the 256th and later are not read. A title is cut at 254 bytes. Titles
  // without a section have an empty name part, which matches every path.
  std::string ini = "[General]\r\n";
  const std::string longTitle(300, 'T');
  for (int i = 1; i <= 257; ++i) {
    ini += "Software" + std::to_string(i) + "=" + (i == 1 ? longTitle : "P" + std::to_string(i)) +
           "\r\n";
  }
  ini += "[" + longTitle.substr(0, 254) + "]\r\nProgName=X.EXE\r\n";
  // The call above found no ini file and the next one does, so the file is looked up anew when a
  // list is filled.
  WriteIni(ini);
  const V rows = Fill(T(";C:\\X.EXE;1;d;1"));
  // Definitions 1 to 255 each match the one path, the first through its ProgName and the rest
  // through their empty name part. The last key ends in 1255: position 1 followed by definition
  // 255.
  ASSERT_EQ(rows.size(), 255u);
  EXPECT_EQ(rows.front(), "C:\\X.EXE11|" + longTitle.substr(0, 254) + "|software|1|C:\\X.EXE||d|1");
  EXPECT_EQ(rows.back(), "C:\\X.EXE1255|P255|software|1|C:\\X.EXE||d|1");
}

}  // namespace
}  // namespace unitviewstest
