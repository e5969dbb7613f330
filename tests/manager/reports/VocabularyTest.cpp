/*
 * Checks the word lists the report query window is built from: field captions, attribute names,
 * unit types, operators, and the names users give to custom values and searches. Each test runs in
 * English and in Norwegian, and compares captions with the string table instead of fixed words, so
 * a list that ignores the language fails. The custom names are read from a database and a settings
 * file that the last test writes into a temporary folder.
 */
#include "manager/reports/UnitVocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/strings/StringTables.h"
#include "platform/jet/TextCompare.h"
#include "tests/common/db/DbTestSupport.h"

namespace reports {
namespace {

using dbtest::Row;
using jet::Value;

class unitquery_vocab : public ::testing::TestWithParam<strings::Language> {
 protected:
  // The override is global state of the strings module, so it has to be set before a list is built
  // and cleared afterwards, or the next test would run in this one's language.
  void SetUp() override { strings::SetLanguageOverride(GetParam()); }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }
  std::string Res(int id) { return strings::LoadResString(strings::kManager, id); }
  testsupport::TempDir dir_;
};

TEST_P(unitquery_vocab, FieldCaptionsColumnsAndAttributes) {
  const std::vector<VocabularyItem> columns = FieldColumns();
  ASSERT_EQ(columns.size(), 51u) << "x274 and the 50 field captions";
  EXPECT_EQ(columns[0].key, "x274");
  EXPECT_EQ(columns[0].text, Res(274));
  EXPECT_EQ(columns[1].key, "x201");
  EXPECT_EQ(columns.back().key, "x280");
  for (const VocabularyItem& c : columns) {
    // The digits of a key are the string id: x201 gives 201 and must carry the text of string 201.
    EXPECT_EQ(c.text, Res(std::stoi(c.key.substr(1)))) << c.key;
    EXPECT_TRUE(c.tag.empty());
    EXPECT_NE(c.key, "x200") << "the computer name is an attribute only";
    EXPECT_NE(c.key, "x266");
  }
  const std::vector<std::string> attrs = AttributeEntries();
  // The parts add up as 1 + 50 + 1 + 13 = 65.
  ASSERT_EQ(attrs.size(), 65u) << "empty, 50 captions, string 200, 13 raw names";
  EXPECT_EQ(attrs[0], "");
  EXPECT_NE(std::find(attrs.begin(), attrs.end(), Res(200)), attrs.end());
  EXPECT_EQ(std::find(attrs.begin(), attrs.end(), Res(274)), attrs.end()) << "column only";
  const auto at = [&](const std::string& t) { return std::find(attrs.begin(), attrs.end(), t); };
  // The order is by text and not by number, so UserValue10 stands directly between UserValue1 and
  // UserValue2.
  EXPECT_EQ(at("UserValue1") + 1, at("UserValue10"));
  EXPECT_EQ(at("UserValue10") + 1, at("UserValue2"));
  // The empty entry stays in front of the list and is left out of the order check. The comparison
  // is the database engine's own, not a byte compare.
  EXPECT_TRUE(std::is_sorted(attrs.begin() + 1, attrs.end(), [](const auto& a, const auto& b) {
    return jet::CompareText(a, b) < 0;
  }));
}

TEST_P(unitquery_vocab, FixedLists) {
  const std::vector<std::string> types = UnitTypeCaptions();
  ASSERT_EQ(types.size(), 11u);
  EXPECT_EQ(types.front(), Res(1433));
  EXPECT_EQ(types.back(), Res(1438));
  const std::vector<std::string> ops = ConditionOperators();
  EXPECT_EQ(ops, (std::vector<std::string>{"", "=", "<", ">", "<>", Res(1707), Res(1708), Res(1709),
                                           Res(1714)}));
  EXPECT_EQ(BoundOperators(), (std::vector<std::string>{"", "=", "<", ">"}));
  EXPECT_EQ(OsEntries().size(), 14u);
  EXPECT_EQ(OsEntries()[8], "Windows Server 2008");
  EXPECT_EQ(Joiners(), (std::vector<std::string>{" AND ", " OR "}));
}

TEST_P(unitquery_vocab, CustomValuesAndSearches) {
  const std::string path = (dir_ / "units.mdb").string();
  dbtest::WriteFixture(path, 0);
  std::vector<Row> defs;
  // Twelve rows go past the limit of ten, and the row with ID 1 has an empty value.
  for (int i = 0; i < 12; ++i)
    defs.push_back(Row{{"ID", Value(std::int32_t{i})},
                       {"Value", Value(i == 1 ? std::string() : "Def" + std::to_string(i))}});
  // The fixture's own rows must go first, or they would count among the ten that are read.
  testsupport::RunCommand("sqlite3 '" + path + "' 'DELETE FROM CustomDef'");
  dbtest::AddRows(path, "CustomDef", defs);
  auto db = dbtest::Open(path);
  std::unique_ptr<jet::Recordset> rs;
  ASSERT_TRUE(db->OpenRecordset("SELECT * FROM CustomDef", &rs).ok());
  const std::vector<VocabularyItem> values = CustomValueColumns(rs.get());
  ASSERT_EQ(values.size(), 9u) << "ten rows read, the empty second gives none";
  EXPECT_EQ(values[0].key, "x1");
  EXPECT_EQ(values[1].key, "x3") << "the empty row uses up its number";
  EXPECT_EQ(values[1].text, "Def2");
  // The third row gives key x3 but tag 2: the key counts rows from one.
  EXPECT_EQ(values[1].tag, "2");
  // Ten rows less the empty one leave nine items, and the last is row ten under x10. Rows eleven
  // and twelve give nothing.
  EXPECT_EQ(values.back().key, "x10");
  EXPECT_TRUE(CustomValueColumns(nullptr).empty()) << "no database";

  // A cp1252 settings file under another case: only sections 2 and 7 named; 11 never read.
  testsupport::WriteFile(dir_ / "lumitax.ini",
                         "[CustomSearch2]\r\nName=S\xF8k to\r\n[CustomSearch3]\r\nName=\r\n"
                         "[customsearch7]\r\nNAME=Seven\r\n[CustomSearch11]\r\nName=Eleven\r\n");
  const std::vector<VocabularyItem> searches =
      CustomSearchColumns(SettingsFileOf(dir_.path().string() + "/"));
  // Section 3 has a name key without a value and yields no item, while section 7 is found although
  // its section and key are written in another case.
  ASSERT_EQ(searches.size(), 2u);
  EXPECT_EQ(searches[0].key, "UserValue2");
  EXPECT_EQ(searches[0].tag, "UserValue2");
  // The single byte F8 of the file comes back as the two UTF-8 bytes C3 B8.
  EXPECT_EQ(searches[0].text, "S\xC3\xB8k to");
  EXPECT_EQ(searches[1].key, "UserValue7");
  EXPECT_TRUE(CustomSearchColumns(dir_ / "missing" / "LUMITAX.INI").empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, unitquery_vocab,
                         ::testing::Values(strings::Language::kEnglish,
                                           strings::Language::kNorwegian));

}  // namespace
}  // namespace reports
