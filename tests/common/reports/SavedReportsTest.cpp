/*
 * Checks how SaveReport stores a report in the Reports table of a fixture database. The Save
 * helper supplies the callbacks: one hands out the given names in turn, the other notes the rGUID
 * and name of each added node. The tests then read the table again by its path and compare rows,
 * nodes and recorded questions. The one row present at the start has a report type, so turning it
 * into a unit report can be seen.
 */
#include "common/reports/SavedReports.h"

#include <gtest/gtest.h>

#include <regex>

#include "common/reports/Parameters.h"
#include "tests/common/db/DbTestSupport.h"

namespace reports {
namespace {

class unitreport_save : public ::testing::Test {
 protected:
  void SetUp() override {
    dbtest::WriteFixture(path_, 0);
    dbtest::AddRows(path_, "Reports",
                    {dbtest::Row{{"rGUID", jet::Value("{SW}")},
                                 {"DisplayName", jet::Value("Soft")},
                                 {"Parameters", jet::Value("old")},
                                 {"ReportType", jet::Value("Software")}}});
    db_ = dbtest::Open(path_);
    // A fatal failure in SetUp skips the test body, so Save does not dereference an empty rs_.
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Reports", &rs_).ok());
  }
  // Each save answers the names in order; nodes added are logged.
  SaveOutcome Save(std::vector<std::string> names, ui::Prompt& prompt,
                   const std::string& parameters = "p") {
    ReportSave s;
    s.parameters = parameters;
    // The lambda owns its copy of the names and its position in them. Once they run out it returns
    // an empty name, which ends the save as cancelled, so repeated No answers cannot loop forever.
    s.askName = [names, i = std::size_t{0}]() mutable {
      ++asked_;
      return i < names.size() ? names[i++] : std::string();
    };
    s.addNode = [this](const std::string& guid, const std::string& name) {
      nodes_.push_back(guid + " " + name);
    };
    return SaveReport(*rs_, s, prompt);
  }
  std::vector<dbtest::Row> Rows() { return dbtest::ReadRows(path_, "SELECT * FROM Reports"); }
  // dir_ has to stand before path_, whose initializer uses it. Likewise rs_ stands after db_ and
  // is therefore destroyed first.
  testsupport::TempDir dir_;
  std::string path_ = (dir_ / "units.mdb").string();
  std::unique_ptr<jet::Database> db_;
  std::unique_ptr<jet::Recordset> rs_;
  std::vector<std::string> nodes_;
  static inline int asked_ = 0;
};

TEST_F(unitreport_save, NewReportOneRowOneNode) {
  ui::ScriptedPrompt none;
  // The minimal text of a window with only the unit name checked.
  ReportParameters p;
  p.columns = {"x274"};
  p.link = " AND ";
  p.excludeInactive = "0";
  const std::string text = WriteParameters(p);
  EXPECT_EQ(text, "|x274|;|;|||| AND |0");
  ASSERT_EQ(Save({"Test"}, none, text), SaveOutcome::kStored);
  EXPECT_TRUE(none.asked().empty());
  const std::vector<dbtest::Row> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  const std::string guid = rows[1].at("rGUID").ToText();
  // The 36 characters between the braces are 32 upper-case hex digits and 4 hyphens.
  EXPECT_TRUE(std::regex_match(guid, std::regex(R"(\{[0-9A-F-]{36}\})"))) << guid;
  EXPECT_EQ(rows[1].at("ReportType").ToText(), "");
  // The type must be an empty text; this second check tells that from Null.
  EXPECT_FALSE(rows[1].at("ReportType").IsNull());
  EXPECT_EQ(rows[1].at("Parameters").ToText(), text);
  EXPECT_EQ(nodes_, (std::vector<std::string>{guid + " Test"}));
  EXPECT_EQ(ReadParameters(rows[1].at("Parameters").ToText()).columns,
            (std::vector<std::string>{"x274"}));
}

TEST_F(unitreport_save, SameNameAsksNoAgainCancelNothingYesKeepsTheRow) {
  // "soft" counts as the same name as "Soft", so case is ignored and the question appears.
  ui::ScriptedPrompt no({ui::kVbNo});
  // No asks for a name again: the second is new.
  ASSERT_EQ(Save({"soft", "Other"}, no), SaveOutcome::kStored);
  ASSERT_EQ(no.asked().size(), 1u);
  EXPECT_EQ(no.asked()[0].style, ui::kVbYesNoCancel | ui::kVbQuestion);
  // This fixture sets no language, and the question is expected in Norwegian.
  EXPECT_EQ(no.asked()[0].text,
            "Det finnes en rapport med samme navn fra f\xC3\xB8r. Skal denne overskrives?");
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(nodes_.size(), 1u);

  ui::ScriptedPrompt cancel({ui::kVbCancel});
  EXPECT_EQ(Save({"Soft"}, cancel), SaveOutcome::kCancelled);
  EXPECT_EQ(Rows()[0].at("Parameters").ToText(), "old");

  // Yes turns the software report into a unit report under its rGUID, with no new node.
  ui::ScriptedPrompt yes({ui::kVbYes});
  ASSERT_EQ(Save({"Soft"}, yes, "new"), SaveOutcome::kStored);
  const std::vector<dbtest::Row> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("rGUID").ToText(), "{SW}");
  EXPECT_EQ(rows[0].at("DisplayName").ToText(), "Soft");
  EXPECT_EQ(rows[0].at("Parameters").ToText(), "new");
  EXPECT_EQ(rows[0].at("ReportType").ToText(), "");
  // The one node is still that of "Other", from the first save.
  EXPECT_EQ(nodes_.size(), 1u);
}

TEST_F(unitreport_save, EmptyNameNothingTooLongNameBoxNoNode) {
  ui::ScriptedPrompt none;
  EXPECT_EQ(Save({""}, none), SaveOutcome::kCancelled);
  EXPECT_EQ(Rows().size(), 1u);
  ui::ScriptedPrompt box;
  // The name is too long for its field; the box starts with the engine's error number.
  EXPECT_EQ(Save({std::string(300, 'n')}, box), SaveOutcome::kFailed);
  ASSERT_EQ(box.asked().size(), 1u);
  EXPECT_EQ(box.asked()[0].style, ui::kVbCritical);
  EXPECT_EQ(box.asked()[0].text.substr(0, 6), "3163: ");
  // A failed save adds neither a node nor a partly filled row.
  EXPECT_TRUE(nodes_.empty());
  EXPECT_EQ(Rows().size(), 1u);
  // The name enters as a literal: a quote in it is a name like any other.
  ASSERT_EQ(Save({"O'Brien' Or '1'='1"}, none), SaveOutcome::kStored);
  EXPECT_EQ(Rows()[1].at("DisplayName").ToText(), "O'Brien' Or '1'='1");
}

}  // namespace
}  // namespace reports
