// Recordsets: moving, finding with criteria texts, editing, and what a dynaset sees of
// changes made by others.

#include <gtest/gtest.h>

#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "tests/platform/jet/JetTestSupport.h"

namespace {

using jet::Value;

class RecordsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_ / "units.mdb").string();
    ASSERT_TRUE(jettest::MakeUnits(ws_, path_, {"MAC", "Datamaskinnavn", "Order", "Date", "User",
                                                "Level"},
                                   &db_)
                    .ok());
    std::unique_ptr<jet::Recordset> rs;
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Tabell1", &rs).ok());
    const char* rows[][6] = {
        {"00:0C:29:AB:CD:EF", "SRV-01", "1", "12/31/2008", "admin", "Warning"},
        {"00:0C:29:00:00:01", "O'Brien", "2", "1/5/2009", "bø", "Error"},
        {"00:0C:29:00:00:02", "pc-æble", "3", "2/1/2009", "Ærlig", "Info"},
        {"00:0C:29:00:00:03", "PC-04", "4", "3/1/2009", "Anne", "Info"},
    };
    for (auto& r : rows) {
      ASSERT_TRUE(jettest::AddRow(*rs, {r[0], r[1], r[2], r[3], r[4], r[5]}).ok());
    }
  }

  std::unique_ptr<jet::Recordset> Open(const std::string& sql) {
    std::unique_ptr<jet::Recordset> rs;
    jet::Status s = db_->OpenRecordset(sql, &rs);
    EXPECT_TRUE(s.ok()) << sql << ": " << s.Description();
    return rs;
  }

  std::string Text(jet::Recordset& rs, const char* field) {
    Value v;
    jet::Status s = rs.GetValue(field, &v);
    EXPECT_TRUE(s.ok()) << s.Description();
    return v.ToText();
  }

  testsupport::TempDir dir_;
  std::string path_;
  jet::Workspace ws_;
  std::unique_ptr<jet::Database> db_;
};

TEST_F(RecordsetTest, MovesOverTheRowsAndReportsTheEnds) {
  auto rs = Open("SELECT * FROM Tabell1");
  EXPECT_EQ(rs->RecordCount(), 4);
  EXPECT_FALSE(rs->Bof());
  EXPECT_EQ(Text(*rs, "datamaskinnavn"), "SRV-01");
  int n = 0;
  while (!rs->Eof()) {
    ++n;
    ASSERT_TRUE(rs->MoveNext().ok());
  }
  EXPECT_EQ(n, 4);
  EXPECT_EQ(rs->MoveNext().Number(), jet::kNoCurrentRecord);
  Value v;
  EXPECT_EQ(rs->GetValue("MAC", &v).Number(), jet::kNoCurrentRecord);
  ASSERT_TRUE(rs->MoveLast().ok());
  EXPECT_EQ(Text(*rs, "MAC"), "00:0C:29:00:00:03");
  EXPECT_EQ(rs->AbsolutePosition(), 3);
  ASSERT_TRUE(rs->MovePrevious().ok());
  EXPECT_EQ(Text(*rs, "Datamaskinnavn"), "pc-æble");
}

}  // namespace
