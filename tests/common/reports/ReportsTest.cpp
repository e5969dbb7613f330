#include "common/reports/Reports.h"

#include <gtest/gtest.h>

#include "common/strings/StringTables.h"
#include "tests/support/TestSupport.h"

namespace reports {
namespace {

const Table kPrograms = {{"Program Title:", "Count"}, {{"Acme Zip", "3"}, {"Office 97", "12"}}};

TEST(exports, GoldenCsvOfTwoPrograms) {
  EXPECT_EQ(DelimitedText(kPrograms, ';'),
            "Program Title:;Count;\r\nAcme Zip;3;\r\nOffice 97;12;\r\n\r\n");
  EXPECT_EQ(DelimitedText({{"Program Title:", "Count"}, {}}, ';'), "Program Title:;Count;\r\n\r\n");
  EXPECT_EQ(DelimitedText(kPrograms, '\t'),
            "Program Title:\tCount\t\r\nAcme Zip\t3\t\r\nOffice 97\t12\t\r\n\r\n");
}

TEST(exports, FieldsThatNeedQuotingOrAGuard) {
  struct Case {
    std::string text;
    char separator;
    std::string field;
  };
  const Case cases[] = {
      {"plain", ';', "plain"},
      {"a;b", ';', "\"a;b\""},
      {"a;b", '\t', "a;b"},
      {"tab\there", '\t', "\"tab\there\""},
      {"say \"hi\"", ';', "\"say \"\"hi\"\"\""},
      {"two\r\nlines", ';', "\"two\r\nlines\""},
      {"=1+1", ';', "'=1+1"},
      {"+x", ';', "'+x"},
      {"-x", ';', "'-x"},
      {"@SUM(A1)", ';', "'@SUM(A1)"},
      {"=a;b", ';', "\"'=a;b\""},
      {"", ';', ""},
      {"1=1", ';', "1=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DelimitedField(c.text, c.separator), c.field);
  }
}

// Python's csv module reads the file back into the caption's columns.
TEST(exports, ASpreadsheetReaderSeesTheCaptionsColumns) {
  testsupport::TempDir dir;
  const Table table = {{"Computername", "User", "TCP/IP Address"},
                       {{"PC;1", "say \"hi\"", "10.0.0.1"}, {"=1+1", "ole", "10.0.0.2"}}};
  const auto path = dir.path() / "units.csv";
  testsupport::WriteFile(path, DelimitedText(table, ';'));
  const std::string out = testsupport::RunCommand(
      "python3 -c \"import csv,sys\n"
      "for r in csv.reader(open(sys.argv[1], newline=''), delimiter=';'):\n"
      "  print(len(r), '|'.join(r))\" '" +
      path.string() + "'");
  // Each line ends with ";", which a reader takes for one more, empty column.
  EXPECT_EQ(out,
            "4 Computername|User|TCP/IP Address|\n"
            "4 PC;1|say \"hi\"|10.0.0.1|\n"
            "4 '=1+1|ole|10.0.0.2|\n"
            "0 \n");
}

TEST(exports, HtmlHeadingLinesAndRows) {
  const std::string html = ListHtml({{"Computername", "User"}, {{"PC<1>", "a&b"}, {"PC2", ""}}},
                                    {"Installed software report", "<b>x</b>", "Count: 2"});
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.path() / "r.html", html);
  const std::string out = testsupport::RunCommand(
      "python3 -c \"import sys\nfrom html.parser import HTMLParser\n"
      "class P(HTMLParser):\n"
      "  def __init__(s):\n"
      "    super().__init__(); s.where=None; s.h=['']; s.cells=[]\n"
      "  def handle_starttag(s,t,a):\n"
      "    if t=='strong': s.where='h'\n"
      "    elif t=='big': pass\n"
      "    elif t=='br' and s.where=='h': s.h.append('')\n"
      "    elif t in ('td','th'): s.where='c'; s.cells.append('')\n"
      "    elif t=='tr': s.cells.append('/')\n"
      "    elif s.where=='h': s.h[-1]+='<'+t+'>'\n"
      "  def handle_endtag(s,t):\n"
      "    if t in ('strong','td','th'): s.where=None\n"
      "  def handle_data(s,d):\n"
      "    if s.where=='h': s.h[-1]+=d\n"
      "    elif s.where=='c': s.cells[-1]+=d\n"
      "p=P(); p.feed(open(sys.argv[1]).read())\n"
      "print(p.h); print(p.cells)\" '" +
      (dir.path() / "r.html").string() + "'");
  EXPECT_EQ(out,
            "['Installed software report', '<b>x</b>', 'Count: 2']\n"
            "['/', 'Computername', 'User', '/', 'PC<1>', 'a&b', '/', 'PC2', '']\n");
}

TEST(exports, HtmlCellWidthsAndTheEnd) {
  struct Case {
    std::size_t columns;
    const char* width;
  };
  for (const Case c : {Case{1, "100%"}, Case{3, "33%"}, Case{6, "17%"}, Case{8, "13%"}}) {
    const std::string html = ListHtml({std::vector<std::string>(c.columns, "C"), {}}, {"T"});
    EXPECT_NE(html.find("<td width=\"" + std::string(c.width) + "\" bgcolor=\"#9FBEFF\""),
              std::string::npos)
        << c.columns;
    EXPECT_EQ(html.substr(0, 40), "<title>Zenvolta Lumitax Report</title>\r\n");
    EXPECT_EQ(html.substr(html.size() - 12), "</table>\r\n\r\n") << "no rows: still closed";
  }
  EXPECT_EQ(SplitTitle("a<br>b<br>"), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(SplitTitle("x"), (std::vector<std::string>{"x"}));
}

class ExportFile : public testing::Test {
 protected:
  void SetUp() override { strings::SetLanguageOverride(strings::Language::kEnglish); }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }
  testsupport::TempDir dir_;
};

TEST_F(ExportFile, ThePageIsWrittenThenOffered) {
  const auto path = dir_.path() / "list.html";
  testsupport::WriteFile(path, "old contents that are longer than the page");
  ui::ScriptedPrompt no({ui::kVbNo});
  int opened = 0;
  const auto open = [&](const std::filesystem::path&) { ++opened; };
  EXPECT_TRUE(WriteListHtmlFile(path, {{"A"}, {{"1"}}}, {"T"}, no, open));
  EXPECT_EQ(testsupport::ReadFile(path), ListHtml({{"A"}, {{"1"}}}, {"T"}));
  ASSERT_EQ(no.asked().size(), 1u);
  EXPECT_EQ(no.asked()[0].text, "Would you like to view the report?");
  EXPECT_EQ(opened, 0);
  ui::ScriptedPrompt yes({ui::kVbYes});
  EXPECT_TRUE(WriteListHtmlFile(path, {{"A"}, {}}, {"T"}, yes, open));
  EXPECT_EQ(opened, 1);
  ui::ScriptedPrompt box;
  EXPECT_FALSE(
      WriteListHtmlFile(dir_.path() / "missing" / "x.html", {{"A"}, {}}, {"T"}, box, open));
  ASSERT_EQ(box.asked().size(), 1u);
  EXPECT_EQ(box.asked()[0].style, ui::kVbCritical);
}

TEST_F(ExportFile, NoToOverwriteKeepsTheFile) {
  const auto path = dir_.path() / "list.csv";
  testsupport::WriteFile(path, "old contents");
  const std::string sum = testsupport::RunCommand("sha256sum '" + path.string() + "'");
  ui::ScriptedPrompt no({ui::kVbNo});
  EXPECT_FALSE(WriteExportFile(path, "new", no, "Lumitax"));
  ASSERT_EQ(no.asked().size(), 1u);
  EXPECT_EQ(no.asked()[0].text, path.string() + " exist. Would you overwrite this file?");
  EXPECT_EQ(no.asked()[0].style, ui::kVbYesNo | ui::kVbQuestion);
  EXPECT_EQ(testsupport::RunCommand("sha256sum '" + path.string() + "'"), sum);

  ui::ScriptedPrompt yes({ui::kVbYes});
  EXPECT_TRUE(WriteExportFile(path, "new", yes, "Lumitax"));
  EXPECT_EQ(testsupport::ReadFile(path), "new");

  ui::ScriptedPrompt none;
  const auto fresh = dir_.path() / "fresh.csv";
  EXPECT_TRUE(WriteExportFile(fresh, "x", none, "Lumitax"));
  EXPECT_TRUE(none.asked().empty());
}

TEST_F(ExportFile, AFailedWriteShowsFileAndReason) {
  // A folder that is a file fails for root too.
  const auto folder = dir_.path() / "plain.txt";
  testsupport::WriteFile(folder, "kept");
  ui::ScriptedPrompt prompt;
  EXPECT_FALSE(WriteExportFile(folder / "list.csv", "x", prompt, "Lumitax"));
  ASSERT_EQ(prompt.asked().size(), 1u);
  EXPECT_EQ(prompt.asked()[0].style, ui::kVbCritical);
  EXPECT_EQ(prompt.asked()[0].text, (folder / "list.csv").string() + ": Not a directory");
  EXPECT_EQ(testsupport::ReadFile(folder), "kept");
}

}  // namespace
}  // namespace reports
