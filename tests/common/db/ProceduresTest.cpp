// The small database procedures: identity texts, date texts, column values and column names.

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "common/db/m_DB.h"
#include "common/strings/StringTables.h"
#include "tests/common/db/DbTestSupport.h"

namespace {

TEST(NewGuidTest, GivesDistinctRegistryFormTexts) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string g = db::NewGUID();
    ASSERT_EQ(g.size(), 38u);
    EXPECT_EQ(g.front(), '{');
    EXPECT_EQ(g.back(), '}');
    for (size_t pos = 1; pos < 37; ++pos) {
      // The opening brace shifts the usual 8-4-4-4-12 grouping by one: eight digits fill positions
      // 1 to 8 and the first hyphen is at 9. With both braces the length is 38.
      if (pos == 9 || pos == 14 || pos == 19 || pos == 24) {
        EXPECT_EQ(g[pos], '-') << g;
      } else {
        // The casts are needed because the character functions are undefined for negative values
        // of char.
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(g[pos])) &&
                    !std::islower(static_cast<unsigned char>(g[pos])))
            << g;
      }
    }
    seen.insert(g);
  }
  // The set drops duplicates, so a repeated text would make it smaller than 200.
  EXPECT_EQ(seen.size(), 200u);
}

TEST(LocalDateTextTest, ReordersToTheRunningLanguage) {
  struct Case {
    strings::Language language;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {strings::Language::kEnglish, "31.12.2008 14:22:10", "12/31/2008"},
      {strings::Language::kEnglish, "12/31/2008", "12/31/2008"},
      {strings::Language::kEnglish, "2008-12-31", "2008-12-31"},
      {strings::Language::kEnglish, "1.2.3.4", "2/1/3"},
      {strings::Language::kEnglish, "31.12", "31.12"},
      {strings::Language::kEnglish, " 31.12.2008", ""},
      {strings::Language::kEnglish, "", ""},
      {strings::Language::kNorwegian, "12/31/2008 2:22:10 PM", "31.12.2008"},
      {strings::Language::kNorwegian, "31.12.2008", "31.12.2008"},
      {strings::Language::kNorwegian, "12/31", "12/31"},
      {strings::Language::kNorwegian, "", ""},
  };
  for (const Case& c : cases) {
    strings::SetLanguageOverride(c.language);
    std::string t = c.in;
    EXPECT_EQ(db::LocalDateText(t), c.out) << c.in;
    // The function changes its argument in place as well as returning the result.
    EXPECT_EQ(t, c.out);
  }
  strings::SetLanguageOverride(std::nullopt);
}

// The one row sets just IPAdr and CPUSpeed, so MAC can serve as the null column. db_ is declared
// before rs_, so the recordset is destroyed before its database.
class ColumnProceduresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_ / "Lumitax.mdb").string();
    dbtest::WriteFixture(path_, 0);
    dbtest::AddRows(path_, "Tabell1", {{{"IPAdr", "10.1.2.3"}, {"CPUSpeed", jet::Value::Long(7)}}});
    db_ = dbtest::Open(path_);
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Tabell1", &rs_).ok());
  }
  testsupport::TempDir dir_;
  std::string path_;
  std::unique_ptr<jet::Database> db_;
  std::unique_ptr<jet::Recordset> rs_;
};

TEST_F(ColumnProceduresTest, FieldValueGivesTheValueOrTheNeutralOne) {
  EXPECT_EQ(db::FieldValue(rs_.get(), "IPAdr"), jet::Value::Text("10.1.2.3"));
  EXPECT_EQ(db::FieldValue(rs_.get(), "cpuspeed"), jet::Value::Long(7));
  EXPECT_TRUE(db::FieldValue(rs_.get(), "MAC").IsNull());
  EXPECT_EQ(db::FieldValue(rs_.get(), "MAC").ToText(), "");
  EXPECT_TRUE(db::FieldValue(rs_.get(), "NoSuchColumn").IsNull());
  // The cast gives the null a plain pointer type, since FieldValue is also called with a
  // RecordsetPtr.
  EXPECT_TRUE(db::FieldValue(static_cast<jet::Recordset*>(nullptr), "IPAdr").IsNull());
  // There is a single row, so one step moves past the end, where no record can be read.
  EXPECT_TRUE(rs_->MoveNext().ok());
  ASSERT_TRUE(rs_->Eof());
  EXPECT_TRUE(db::FieldValue(rs_.get(), "IPAdr").IsNull());
  EXPECT_TRUE(rs_->Close().ok());
  EXPECT_TRUE(db::FieldValue(rs_.get(), "IPAdr").IsNull());
}

TEST_F(ColumnProceduresTest, FieldExistsComparesNamesWithoutCase) {
  EXPECT_TRUE(db::FieldExists(rs_.get(), "ipadr"));
  EXPECT_TRUE(db::FieldExists(rs_.get(), "IPADR"));
  EXPECT_TRUE(db::FieldExists(rs_.get(), "ActiveState"));
  // Case is ignored but spaces are not.
  EXPECT_FALSE(db::FieldExists(rs_.get(), "IP Adr"));
  EXPECT_FALSE(db::FieldExists(rs_.get(), ""));
  EXPECT_FALSE(db::FieldExists(static_cast<jet::Recordset*>(nullptr), "IPAdr"));
}

}  // namespace
