/*
 * Checks the way from collected values to the written report. ListViewLoad turns one value text
 * into list rows, LoadHWData fills a list from the state, ReportText lays rows out in columns, and
 * LagreFil writes the report to a file. The tests built on CollectorTest also have a state,
 * folders and a log to look at.
 */
#include <gtest/gtest.h>

#include "agent/core/HardwareList.h"
#include "agent/core/TextReport.h"
#include "common/crypto/CryptText.h"
#include "tests/agent/collectors/CollectorFixture.h"

namespace {

using agent::HardwareList;
using agent::ListRow;
using collectortest::CollectorTest;
using collectortest::Put;

// Keeps only caption and value, so one EXPECT_EQ can compare a whole list, row count and order
// included.
std::vector<std::pair<std::string, std::string>> TextsAndValues(const HardwareList& list) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& r : list.rows()) out.emplace_back(r.text, r.value);
  return out;
}

TEST(ListViewLoad, ListTextsSpreadOverRows) {
  using Rows = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* value;
    // Captions come out with a space added, and only the first row of a value carries one; the
    // rows after it have an empty text. An empty item, as in ;A;;C, still takes a row.
    Rows rows;
  } cases[] = {
      {";D:;E:", {{"CDROM ", "D:"}, {"", "E:"}}},
      {"D:", {{"CDROM ", "D:"}}},
      {"D:;E:", {{"CDROM ", "E:"}}},  // the text before the first separator is not shown
      {";A;;C", {{"CDROM ", "A"}, {"", ""}, {"", "C"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    HardwareList list;
    std::string separator;
    list.ListViewLoad("CDROM", c.value, "cdrom", separator);
    // Set by the call even when the value is empty.
    EXPECT_EQ(separator, ";");
    EXPECT_EQ(TextsAndValues(list), c.rows) << c.value;
  }
}

TEST(ListViewLoad, SecondItemOfTheSameCaptionIsLeftOut) {
  HardwareList list;
  std::string separator;
  list.ListViewLoad("Printer", ";a;b", "printer", separator);
  // The caption Printer is already in the list, so c adds no row and b stays last.
  list.ListViewLoad("Printer", "c", "default", separator);
  ASSERT_EQ(list.rows().size(), 2u);
  EXPECT_EQ(list.rows()[1].value, "b");
}

class HardwareRows : public CollectorTest {};

TEST_F(HardwareRows, RowsOfTheCollectedValues) {
  strings::SetLanguageOverride(strings::Language::kEnglish);
  state.Info[17] = dat::Variant("PC-01");
  state.Info[40] = dat::Variant("server");  // not exactly "Server": a workstation's icon
  state.Info[11] = dat::Variant("10.0.0.5");
  state.Info[37] = dat::Variant("255.255.255.0");
  // Slot 45 belongs to section CustomSearch3, whose Name becomes the caption; section 4 has no
  // Name and adds no row.
  state.Info[45] = dat::Variant("Printer queue|5");
  Put(program / "LUMITAX.INI",
      "[CustomSearch3]\r\nName=Printer queue\r\n[CustomSearch4]\r\nPath=x\r\n");
  HardwareList list;
  agent::LoadHWData(state, list);
  ASSERT_EQ(list.rows().size(), 3u);
  EXPECT_EQ(list.rows()[0].text, "Computername ");
  EXPECT_EQ(list.rows()[0].icon, "workstation");
  EXPECT_EQ(list.rows()[1].text, "TCP/IP Address ");
  EXPECT_EQ(list.rows()[1].value, "10.0.0.5       255.255.255.0");
  EXPECT_EQ(list.rows()[2].text, "Printer queue ");
  EXPECT_EQ(list.rows()[2].value, "Printer queue|5");

  state.Info[40] = dat::Variant("Server");
  state.AgentFields.DiskRaidDisk = dat::Variant(";Disk 0;Disk 1");
  // The same list is loaded again. The disk rows now stand at 1 and 2, where the address row was,
  // so a load replaces the old rows instead of adding to them.
  agent::LoadHWData(state, list);
  EXPECT_EQ(list.rows()[0].icon, "server");
  EXPECT_EQ(list.rows()[1].text, "Disk Raid Harddisk ");
  EXPECT_EQ(list.rows()[2].value, "Disk 1");
}

TEST(ReportText, HeaderRuleAndLabelColumn) {
  strings::SetLanguageOverride(strings::Language::kEnglish);
  // Labels fill 23 characters: 21 letters and a space get one dot, 30 letters are cut to 23, and
  // an empty label becomes 23 blanks without dots.
  const std::vector<ListRow> rows = {
      {"a", std::string(21, 'A') + " ", "twenty-two", ""},
      {"b", std::string(30, 'B') + " ", "thirty", ""},
      {"b2", "", "continued", ""},
  };
  const std::string text = agent::ReportText(rows);
  // Reset before the first ASSERT, which leaves the test on failure and would keep the override
  // for later tests.
  strings::SetLanguageOverride(std::nullopt);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  // Four header lines, then a text line and a blank one for each of the three rows: 4 + 3 * 2 =
  // 10.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "Report from Lumitax v. " + std::to_string(agent::ProgramMajorVersion()) +
                          "." + std::to_string(agent::ProgramMinorVersion()) + " - Zenvolta");
  EXPECT_NE(lines[1].find(", 20"), std::string::npos);  // "Wednesday, December 16, 2026  ..."
  EXPECT_NE(lines[1].find("  "), std::string::npos);
  EXPECT_EQ(lines[2], std::string(53, '_'));
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], std::string(21, 'A') + " .twenty-two");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], std::string(23, 'B') + "thirty");
  EXPECT_EQ(lines[8], std::string(23, ' ') + "continued");
  EXPECT_EQ(text.size() - text.rfind("continued"), std::string("continued\r\n\r\n").size());

  const std::string empty = agent::ReportText({});
  EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 4);
}

class LagreFil : public CollectorTest {};

TEST_F(LagreFil, WritesTheReportAsCp1252WithAClosingLineEnd) {
  const std::vector<ListRow> rows = {{"u", "User ", "Bjørn", "user"}};
  const auto path = temp / "r.txt";
  Put(path, "an older, longer report that is replaced whole");
  ASSERT_EQ(agent::LagreFil(state, rows, "Fil", path.string()), 0);
  const std::string bytes = testsupport::ReadFile(path);
  // The letter ø is the single byte F8 in cp1252. The row brings its own line end and a blank
  // line; the file adds the third line end.
  EXPECT_NE(bytes.find("User ..................Bj\xF8rn\r\n\r\n\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("older"), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "\r\n\r\n\r\n");
}

TEST_F(LagreFil, UnwritablePathIsLoggedAndWritesNothing) {
  const auto path = temp / "no-such-folder" / "r.txt";
  std::string error;
  EXPECT_EQ(agent::LagreFil(state, {}, "Fil", path.string(), &error), 76);
  EXPECT_EQ(error, "Path not found");
  EXPECT_EQ(Log(), "LagreFil " + path.string() + ": 76:Path not found\r\n");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(LagreFil, IdentityValuesAreUnscrambled) {
  std::string scrambled = "00:0C:29:3A:4B:5C";
  cipher::CryptText(scrambled, "", "encrypt", false);
  // Without this check the test would also pass if CryptText changed nothing.
  ASSERT_NE(scrambled, "00:0C:29:3A:4B:5C");
  state.Info[6] = dat::Variant(scrambled);
  state.Info[7] = dat::Variant("plain user");
  ASSERT_EQ(agent::LagreFil(state, {}, "Fil", (temp / "r.txt").string()), 0);
  EXPECT_EQ(Slot(6), "00:0C:29:3A:4B:5C");
  EXPECT_EQ(Slot(7), "plain user");
}

}  // namespace
