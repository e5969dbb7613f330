/*
 * Checks how versions are compared and held against a range, how they are read out of a unit's
 * software text, and how units and groups are then looked up with them. The plain tests pass
 * literals; the fixture tests first fill a temporary database and open it into the global database
 * state, from which the recordsets come. The chosen group's name is global too and outlives a
 * test, so the fixture clears it before the rows are built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "manager/software/GroupList.h"
#include "manager/software/SoftTotal.h"
#include "manager/software/UnitQueries.h"
#include "tests/manager/software/SoftwareDb.h"

namespace software {
namespace {

// One Software entry as the agent writes it: ";" path ";" name ";" date ";" version.
std::string Entry(const std::string& name, const std::string& version) {
  // The name stands twice, in the path and in its own field, so a search for it finds two places
  // per entry. No ";" follows the version: the one that starts the next entry ends it.
  return ";C:\\Program Files\\App\\" + name + ";" + name + ";2006-01-02;" + version;
}

TEST(softtotal, VersionsCompareAsNumbersWithMissingPartsZero) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // The first part that differs decides: "5.2.3790.1830" is above "5.2.3000" because 3790 > 3000,
  // and "5.10" is above "5.9" because 10 > 9. A part without digits counts as 0, and "5a" counts
  // as 5.
  const Case cases[] = {
      {"5.2", "5.2.0", 0},           {"7", "7.0.0", 0},        {"", "0.0.0", 0},
      {"5.2.0200", "5.2.200", 0},    {"5.10", "5.9", 1},       {"5.2.3790.1830", "5.2.3000", 1},
      {"5.2.9999", "5.2.9999.0", 0}, {"4.9.0.0", "5.0.0", -1}, {"*", "0", 0},
      {" 5 .1", "5.1", 0},           {"5a.1", "5.1", 0},
  };
  for (const Case& c : cases) {
    const int got = CompareVersions(c.a, c.b);
    // Just the sign is compared, so the size of the result is free to change. Swapping the
    // arguments must flip it.
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(-((got > 0) - (got < 0)),
              (CompareVersions(c.b, c.a) > 0) - (CompareVersions(c.b, c.a) < 0));
  }
}

TEST(softtotal, TheRangeHoldsBothBoundsAndAnEmptyBoundIsOpen) {
  struct Case {
    const char* version;
    const char* minVer;
    const char* maxVer;
    bool in;
  };
  // An empty version counts as 0.0.0: it passes a lower bound of "0.0.0" but not one of "5.0.0".
  // An empty bound, in contrast, sets no limit.
  const Case cases[] = {
      {"5.1.2600.0", "5.0.0", "5.2.9999", true},
      {"5.3.0.0", "5.0.0", "5.2.9999", false},
      {"4.9.0.0", "5.0.0", "5.2.9999", false},
      {"5.2.9999", "5.0.0", "5.2.9999", true},
      {"5.0.0", "5.0.0", "5.2.9999", true},
      {"5.2.3790.1830", "5.0.0", "5.2.3000", false},
      {"5.2.0200", "5.0.0", "5.2.3000", true},
      {"5.2", "5.1.0", "5.2.9999", true},  // 5.2.0: above 5.1.0
      {"5.2", "5.0.0", "5.2.9999", true},
      {"", "0.0.0", "5.2.9999", true},
      {"", "", "5.2.9999", true},
      {"", "5.0.0", "5.2.9999", false},
      {"5.7.1", "5.0.0", "", true},  // no upper bound
      {"4.0", "5.0.0", "", false},
      {"99.0", "", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VersionInRange(c.version, c.minVer, c.maxVer), c.in)
        << c.version << " in " << c.minVer << "-" << c.maxVer;
  }
}

TEST(softtotal, EveryPlaceOfTheFileGivesItsVersion) {
  const std::string text = Entry("WINWORD.EXE", "4.0.1") + Entry("winword.exe", "5.1.2");
  // Path and name both hold the name: each place reads the field after its third ";".
  const std::vector<std::string_view> versions = FileVersionsAt(text, "WinWord.exe");
  // Two entries with two places each. versions[1] is left out: counted from the first entry's name
  // field, the third ";" is the one that opens the second entry, so the field read there is a
  // path.
  ASSERT_EQ(versions.size(), 4u);
  EXPECT_EQ(versions[0], "4.0.1");
  EXPECT_EQ(versions[2], "5.1.2");
  EXPECT_EQ(versions[3], "") << "the name field of the last entry has no third \";\"";
  // 4.0.1 is below the range and 5.1.2 is inside it, so one matching place is enough.
  EXPECT_TRUE(SjekkFileVer(text, "WINWORD.EXE", "5.0.0", "5.2.9999")) << "second place in range";
  EXPECT_FALSE(SjekkFileVer(text, "WINWORD.EXE", "6.0.0", ""));
  // Without bounds the answer is true even when the name is not in the text; callers that need the
  // program to be present must look for its name themselves.
  EXPECT_TRUE(SjekkFileVer("", "WINWORD.EXE", "", "")) << "no bounds: any text";
  EXPECT_FALSE(SjekkFileVer("", "WINWORD.EXE", "1.0.0", ""));

  // TOOL*.EXE: the version is read at the first place of TOOL.
  EXPECT_EQ(FileVersionsAt(Entry("TOOLBOX.EXE", "2.1"), "TOOL*.EXE").front(), "2.1");
  // A last entry without a version, and a place without a third ";".
  EXPECT_EQ(FileVersionsAt(";C:\\X.EXE;X.EXE;2006-01-02;", "X.EXE").front(), "");
  EXPECT_EQ(FileVersionsAt(";C:\\X.EXE;X.EXE", "X.EXE").back(), "");
  EXPECT_TRUE(FileVersionsAt(Entry("A.EXE", "1"), "").empty());
}

TEST(softtotal, HentFileVerTakesTheFirstTitleOfTheSameCase) {
  SoftInfo info;
  // Titles that differ just in case are separate programs here, whereas file names match in any
  // case.
  info.programs = {{"Word", "WINWORD.EXE", "8.0.0", "9.0.5"}, {"word", "W.EXE", "1", "2"}};
  EXPECT_EQ(HentFileVer(info, "word").minVer, "1");
  EXPECT_EQ(HentFileVer(info, "Word").maxVer, "9.0.5");
  // An unknown title gives two empty bounds, which VersionInRange treats as open at both ends.
  const VersionRange gone = HentFileVer(info, "Gone");
  EXPECT_TRUE(gone.minVer.empty() && gone.maxVer.empty());
}

// Five units in two groups. The rows are written before the database is opened, so the recordsets
// opened there include them.
class softtotal_db : public testing::Test {
 protected:
  void SetUp() override {
    CurrentGroupName().clear();
    db_.Add("Groups",
            {{{"gGUID", "{G1}"}, {"Name", "Sales"}}, {{"gGUID", "{G2}"}, {"Name", "IT"}}});
    auto unit = [](int id, const char* name, const char* group, std::string software) {
      return dbtest::Row{{"ID", id},
                         {"Datamaskinnavn", name},
                         {"User", "u" + std::to_string(id)},
                         {"MAC", "00:11"},
                         {"gGUID", group},
                         {"Software", std::move(software)},
                         {"UnitType", "Server"},
                         {"SystemStatus", 1},
                         {"ActiveState", 1}};
    };
    // For the range 5.0.0 to 5.2.9999, PC1 is inside, PC2 above, PC3 matches with its second entry
    // and PC4 lacks the program. The ID 40000 exceeds 32767, the largest signed 16-bit number, and
    // must come back unchanged in the list key.
    db_.Add("Tabell1",
            {unit(1, "PC1", "{G1}", Entry("WINWORD.EXE", "5.1.2600.0")),
             unit(2, "PC2", "{G1}", Entry("WINWORD.EXE", "5.3.0.0")),
             unit(3, "PC3", "{G2}", Entry("WINWORD.EXE", "4.0") + Entry("WINWORD.EXE", "5.2")),
             unit(4, "PC4", "{G2}", Entry("ZIP.EXE", "1.0")),
             unit(40000, "PC5", "{G1}", Entry("TOOLKIT.EXE", "2.0"))});
    db_.Open();
  }
  std::vector<std::string> Keys(const std::vector<ui::ListRow>& rows) {
    std::vector<std::string> out;
    for (const ui::ListRow& r : rows) out.push_back(r.key);
    return out;
  }
  swtest::SoftwareDb db_;
};

TEST_F(softtotal_db, ListsTheUnitsInRangeForTheGroupAndLeavesAllUnitsInRsUnits2) {
  const VersionRange range{"5.0.0", "5.2.9999"};
  const auto all = ProgramTotalUnits(db::Db(), "WINWORD.EXE", range, "");
  EXPECT_EQ(Keys(all), (std::vector<std::string>{"1@dbID", "3@dbID"})) << "unit 3 once";
  EXPECT_EQ(all[0].text, "PC1");
  EXPECT_EQ(all[0].smallIcon, "server-ok");
  EXPECT_EQ(all[0].subItems, (std::vector<std::string>{"u1", "00:11"}));
  EXPECT_EQ(Keys(ProgramTotalUnits(db::Db(), "winword.exe", range, "{G1}")),
            (std::vector<std::string>{"1@dbID"}));
  EXPECT_EQ(Keys(ProgramTotalUnits(db::Db(), "TOOL*.EXE", {}, "")),
            (std::vector<std::string>{"40000@dbID"}));
  // An open range accepts any text, so the empty file name has to be turned away separately or all
  // units would be listed.
  EXPECT_TRUE(ProgramTotalUnits(db::Db(), "", {}, "").empty()) << "no file name, no unit";
  ASSERT_TRUE(db::Db().rsUnits2);
  // The calls above filtered by group and by name, yet rsUnits2 must still hold all units. A DAO
  // dynaset counts the records visited so far, hence the move to the last one first.
  EXPECT_TRUE(db::Db().rsUnits2->MoveLast().ok());
  EXPECT_EQ(std::to_string(db::Db().rsUnits2->RecordCount()),
            db_.Sql("select count(*) from Tabell1"));
}

TEST_F(softtotal_db, GroupsAreFoundByNameAsAValue) {
  // The empty entry comes first and the names follow sorted, although Sales was added before IT.
  EXPECT_EQ(GroupListEntries(db::Db().rsGroups.get()),
            (std::vector<std::string>{"", "IT", "Sales"}));
  EXPECT_EQ(GroupListEntries(nullptr), (std::vector<std::string>{""}));
  std::string guid = "{old}";
  // The name is found in any case, but the text as given is remembered, not the stored "Sales".
  EXPECT_TRUE(ChooseGroup(db::Db().rsGroups.get(), "sales", guid));
  EXPECT_EQ(guid, "{G1}");
  EXPECT_EQ(CurrentGroupName(), "sales");
  // Put unescaped into a quoted criterion, this text would make the condition true for other
  // groups; as a value it matches no name.
  EXPECT_FALSE(ChooseGroup(db::Db().rsGroups.get(), "' Or ''='", guid));
  EXPECT_FALSE(ChooseGroup(db::Db().rsGroups.get(), "Sal*", guid)) << "no pattern";
  EXPECT_EQ(guid, "{G1}") << "an unknown name keeps the group";
  EXPECT_EQ(CurrentGroupName(), "sales");
  EXPECT_FALSE(RememberedEntry({"", "IT", "Sales"})) << "the entry's text is compared exactly";
  CurrentGroupName() = "Sales";
  EXPECT_EQ(RememberedEntry({"", "IT", "Sales"}), 2u);
  // The empty name is a valid choice: it succeeds and clears both the key and the remembered name.
  EXPECT_TRUE(ChooseGroup(db::Db().rsGroups.get(), "", guid));
  EXPECT_EQ(guid, "");
  EXPECT_EQ(CurrentGroupName(), "");
}

}  // namespace
}  // namespace software
