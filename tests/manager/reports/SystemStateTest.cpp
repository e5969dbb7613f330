/*
 * Checks which units are listed for a system status, and what text and icon a unit's message
 * history gets, against a temporary database file. Before each test the fixture writes eight units
 * with different states, then opens one recordset over them that is handed to the listing
 * function. List results are reduced to a string of unit IDs, so an expectation such as "456"
 * fixes both the units and their order.
 */
#include "manager/reports/SystemState.h"

#include <gtest/gtest.h>

#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "tests/common/db/DbTestSupport.h"

namespace reports {
namespace {

using dbtest::Row;
using jet::Value;

class report3 : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests compare literal English texts, so the language is fixed before anything is read.
    strings::SetLanguageOverride(strings::Language::kEnglish);
    dbtest::WriteFixture(path_, 0);
    std::vector<Row> units;
    // IDs 1-8: states Null, 0, 1, 2, 3, 6, 7, 5; odd IDs in group {G1}.
    const std::vector<Value> states = {Value(),
                                       Value(std::int32_t{0}),
                                       Value(std::int32_t{1}),
                                       Value(std::int32_t{2}),
                                       Value(std::int32_t{3}),
                                       Value(std::int32_t{6}),
                                       Value(std::int32_t{7}),
                                       Value(std::int32_t{5})};
    // The index starts at 0 and the IDs at 1: i = 4 makes pc5 with state 3, and an even i gives an
    // odd ID.
    for (std::size_t i = 0; i < states.size(); ++i)
      units.push_back(Row{{"Datamaskinnavn", Value("pc" + std::to_string(i + 1))},
                          {"UnitType", Value("PC")},
                          {"ActiveState", Value(std::int32_t{1})},
                          {"uGUID", Value("{U" + std::to_string(i + 1) + "}")},
                          {"gGUID", Value(i % 2 == 0 ? "{G1}" : "")},
                          {"SystemStatus", states[i]},
                          {"IPAdr", Value("10.0.0." + std::to_string(i + 1))}});
    dbtest::AddRows(path_, "Tabell1", units);
    db_ = dbtest::Open(path_);
    // A fatal failure here keeps the test body from running, so the tests can dereference units_
    // unchecked.
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Tabell1", &units_).ok());
  }
  // The override is not held by the fixture and would otherwise carry over into later tests.
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }
  // Takes the first character of each row key as the unit's ID, which works only while IDs have
  // one digit.
  std::string Keys(const std::string& group, int n) {
    std::string out;
    for (const ui::ListRow& r : StateRows(*units_, group, n)) out += r.key.substr(0, 1);
    return out;
  }
  // Declaration order matters: path_ is built from dir_, and destruction in reverse closes the
  // recordset before the database and both before the directory object goes.
  testsupport::TempDir dir_;
  std::string path_ = (dir_ / "units.mdb").string();
  std::unique_ptr<jet::Database> db_;
  std::unique_ptr<jet::Recordset> units_;
};

// Unit 6 (state 6) shows up only under the combined entry, and unit 7 (state 7) under none. No
// selection, -1, lists the same units as Unknown.
TEST_F(report3, StatesAndGroups) {
  struct Case {
    int entry;
    const char* all;
    const char* group;
  };
  // Entries: OK, Warning, Failure, In repair, Defect, Warning or Failure, Unknown, none.
  for (const Case& c :
       {Case{0, "3", "3"}, Case{1, "4", ""}, Case{2, "5", "5"}, Case{3, "", ""}, Case{4, "8", ""},
        Case{5, "456", "5"}, Case{6, "12", "1"}, Case{-1, "12", "1"}})
    EXPECT_EQ(Keys("", StateNumberOfEntry(c.entry)), c.all) << c.entry;
  // The second argument is a state number, not an entry index. State 6 selects units 4, 5 and 6,
  // of which only 5 is in {G1}.
  EXPECT_EQ(Keys("{G1}", 6), "5") << "units of other groups and none left out";
  EXPECT_EQ(Keys("{G1}", 0), "1");
  const std::vector<ui::ListRow> rows = StateRows(*units_, "", 1);
  // Must be fatal, since rows[0] is read next.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, " pc3");
  EXPECT_EQ(rows[0].smallIcon, "workstation-ok");
  EXPECT_EQ(rows[0].subItems, (std::vector<std::string>{"", "10.0.0.3", ""}));
  EXPECT_EQ(StateEntries().size(), 7u);
  EXPECT_EQ(StateEntries()[5], "Warning or Failure");
}

TEST_F(report3, MessageHistoryAndItsIcon) {
  dbtest::AddRows(
      path_, "Messages",
      {Row{{"uGUID", Value("{U4}")}, {"Date", Value("2026-01-02")}, {"Message", Value("<b>x</b>")}},
       Row{{"uGUID", Value("{U4}")}, {"Date", Value("2026-01-03")}, {"Message", Value("")}},
       Row{{"uGUID", Value("{U5}")}, {"Date", Value("2026-01-01")}, {"Message", Value("other")}}});
  std::unique_ptr<jet::Recordset> messages;
  ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Messages Order by Date", &messages).ok());
  StateHistory h = MessageHistory(messages.get(), "{U4}", Value(std::int32_t{2}));
  EXPECT_EQ(h.text, "2026-01-02 - <b>x</b>\r\n\r\n") << "empty messages left out, text as is";
  EXPECT_EQ(h.icon, ui::kVbExclamation);
  struct Case {
    Value state;
    const char* text;
    int icon;
  };
  for (const Case& c : {Case{Value(std::int32_t{1}), "System Status: OK!", ui::kVbInformation},
                        // Without messages every state but OK reads Unknown, in its own icon.
                        Case{Value(std::int32_t{2}), "System Status: Unknown!", ui::kVbExclamation},
                        Case{Value(std::int32_t{3}), "System Status: Unknown!", ui::kVbCritical},
                        Case{Value(std::int32_t{4}), "System Status: Unknown!", ui::kVbCritical},
                        Case{Value(std::int32_t{5}), "System Status: Unknown!", ui::kVbCritical},
                        Case{Value(std::int32_t{0}), "System Status: Unknown!", ui::kVbInformation},
                        Case{Value(std::int32_t{7}), "System Status: Unknown!", ui::kVbInformation},
                        Case{Value(), "System Status: Unknown!", ui::kVbInformation}}) {
    // {U1} has no messages, and the recordset is passed on without a rewind, so a result may not
    // depend on where the previous call left it.
    h = MessageHistory(messages.get(), "{U1}", c.state);
    EXPECT_EQ(h.text, c.text);
    EXPECT_EQ(h.icon, c.icon) << c.text;
  }
  // A null recordset counts as having no messages.
  EXPECT_EQ(MessageHistory(nullptr, "{U1}", Value(std::int32_t{1})).text, "System Status: OK!");
}

}  // namespace
}  // namespace reports
