/*
 * Checks the delimited text and the HTML pages made from report tables, and the functions that
 * write them to disk. The first tests compare returned strings, byte for byte or after Python's
 * csv and HTML parsers have read them back, so python3 must be found on the PATH. The ExportFile
 * tests write below a temporary folder and answer through a scripted prompt, which hands out
 * preset answers and records the questions. Those records show which boxes appeared, while a
 * counting callback or a stub xdg-open shows whether the viewer was started.
 */
#include "common/reports/Reports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "base/text/Cp1252.h"

#include "common/strings/StringTables.h"
#include "tests/support/TestSupport.h"

namespace reports {
namespace {

// Captions come first, then the rows, each with one cell per caption.
const Table kPrograms = {{"Program Title:", "Count"}, {{"Acme Zip", "3"}, {"Office 97", "12"}}};

// The separator follows the last field of a line too, lines end in CR LF, and one blank line
// closes the text.
TEST(exports, GoldenCsvOfTwoPrograms) {
  EXPECT_EQ(DelimitedText(kPrograms, ';'),
            "Program Title:;Count;\r\nAcme Zip;3;\r\nOffice 97;12;\r\n\r\n");
  // Without rows the caption line and the closing blank line still come out.
  EXPECT_EQ(DelimitedText({{"Program Title:", "Count"}, {}}, ';'), "Program Title:;Count;\r\n\r\n");
  EXPECT_EQ(DelimitedText(kPrograms, '\t'),
            "Program Title:\tCount\t\r\nAcme Zip\t3\t\r\nOffice 97\t12\t\r\n\r\n");
}

// Two treatments are checked: quotes around text that holds the separator, a quote or a line
// break, and an apostrophe before text that a spreadsheet would take for a formula. "=a;b" needs
// both, and the order matters: the apostrophe goes in first, giving '=a;b, and the quotes then
// enclose the whole.
TEST(exports, FieldsThatNeedQuotingOrAGuard) {
  struct Case {
    std::string text;
    char separator;
    std::string field;
  };
  // Only the separator in use calls for quotes: a;b is quoted for ";" and left bare for a tab. The
  // apostrophe depends on the leading character, so 1=1 stays as it is, and empty text gives an
  // empty field without quotes.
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
  // The cells hold a separator, quotes and a leading equals sign, so wrong quoting would change
  // the field count or the texts that the script prints.
  const Table table = {{"Computername", "User", "TCP/IP Address"},
                       {{"PC;1", "say \"hi\"", "10.0.0.1"}, {"=1+1", "ole", "10.0.0.2"}}};
  const auto path = dir.path() / "units.csv";
  testsupport::WriteFile(path, DelimitedText(table, ';'));
  // The script prints each record as its field count and its fields joined by bars. With
  // newline='' the CR LF pairs reach the csv module untouched. The closing blank line comes back
  // as a record without fields, hence the final 0.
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
  // Markup characters stand in a heading line and in the cells and must come back as plain text.
  // The last cell is empty, to show that it still gets a cell of its own.
  const std::string html = ListHtml({{"Computername", "User"}, {{"PC<1>", "a&b"}, {"PC2", ""}}},
                                    {"Installed software report", "<b>x</b>", "Count: 2"});
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.path() / "r.html", html);
  // The parser remembers where it is: strong opens the heading, a br inside it starts the next
  // heading line, td or th starts a cell, and tr adds a slash. Other tags inside the heading are
  // added as text, so an unescaped <b>x</b> would come back as <b>x and fail the comparison.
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

// The four mark-up characters by their named references; every other character as it stands.
TEST(exports, HtmlWritesOnlyTheFourMarkupCharactersAsReferences) {
  // Besides the four markup characters the text has a leading space, an apostrophe, a semicolon
  // and a letter of two UTF-8 bytes, which must pass unchanged.
  const std::string text = " O'Neil & <b>\"x\"</b> \xC3\xA6;";
  const std::string escaped = " O'Neil &amp; &lt;b&gt;&quot;x&quot;&lt;/b&gt; \xC3\xA6;";
  const std::string list = ListHtml({{text}, {{text}}}, {text});
  // The tags around the text pin the place: first the heading, then a caption cell, then a data
  // cell. Each place has to escape its text.
  EXPECT_NE(list.find("<big><big>" + escaped + "</big>"), std::string::npos) << list;
  EXPECT_NE(list.find("<b>" + escaped + "</b></td>"), std::string::npos) << list;
  EXPECT_NE(list.find("face=\"Tahoma\">" + escaped + "</td>"), std::string::npos) << list;
  const std::string system = SystemReportHtml({{text, text}});
  // On the system page the same text serves as caption and as value; the colon and the padding are
  // added after the escaping, or their references would be escaped too.
  EXPECT_NE(system.find("<b>" + escaped + ":&nbsp&nbsp&nbsp; </b>"), std::string::npos);
  EXPECT_NE(system.find("face=\"Tahoma\">" + escaped + "</font>"), std::string::npos);
}

TEST(exports, HtmlCellWidthsAndTheEnd) {
  struct Case {
    std::size_t columns;
    const char* width;
  };
  // The width is 100 divided by the number of columns, rounded to a whole percent with halves
  // going up: 100/3 = 33.3 gives 33, 100/6 = 16.7 gives 17 and 100/8 = 12.5 gives 13.
  for (const Case c : {Case{1, "100%"}, Case{3, "33%"}, Case{6, "17%"}, Case{8, "13%"}}) {
    const std::string html = ListHtml({std::vector<std::string>(c.columns, "C"), {}}, {"T"});
    EXPECT_NE(html.find("<td width=\"" + std::string(c.width) + "\" bgcolor=\"#9FBEFF\""),
              std::string::npos)
        << c.columns;
    // The title line with its CR LF is exactly 40 bytes long, and the closing tag with its two
    // line ends 12.
    EXPECT_EQ(html.substr(0, 40), "<title>Zenvolta Lumitax Report</title>\r\n");
    EXPECT_EQ(html.substr(html.size() - 12), "</table>\r\n\r\n") << "no rows: still closed";
  }
  // A <br> at the end yields a last, empty line instead of being dropped; text without one gives a
  // single line.
  EXPECT_EQ(SplitTitle("a<br>b<br>"), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(SplitTitle("x"), (std::vector<std::string>{"x"}));
}

class ExportFile : public testing::Test {
 protected:
  // The expected questions are in English. The override is set through a free function and not
  // held by the fixture, so TearDown has to take it off again for later tests.
  void SetUp() override { strings::SetLanguageOverride(strings::Language::kEnglish); }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }
  testsupport::TempDir dir_;
};

TEST_F(ExportFile, ThePageIsWrittenThenOffered) {
  const auto path = dir_.path() / "list.html";
  // The file exists already, yet no overwrite question is expected: the single question recorded
  // below is the one about viewing.
  testsupport::WriteFile(path, "old contents that are longer than the page");
  ui::ScriptedPrompt no({ui::kVbNo});
  int opened = 0;
  const auto open = [&](const std::filesystem::path&) { ++opened; };
  // The result tells whether the page was written, so it is true even though the answer is No; the
  // answer only decides whether the callback runs.
  EXPECT_TRUE(WriteListHtmlFile(path, {{"A"}, {{"1"}}}, {"T"}, no, open));
  EXPECT_EQ(testsupport::ReadFile(path), ListHtml({{"A"}, {{"1"}}}, {"T"}));
  ASSERT_EQ(no.asked().size(), 1u);
  EXPECT_EQ(no.asked()[0].text, "Would you like to view the report?");
  EXPECT_EQ(opened, 0);
  ui::ScriptedPrompt yes({ui::kVbYes});
  EXPECT_TRUE(WriteListHtmlFile(path, {{"A"}, {}}, {"T"}, yes, open));
  EXPECT_EQ(opened, 1);
  // The parent folder does not exist, so the write fails: the result is false and the only box is
  // the critical message, with no offer to view.
  ui::ScriptedPrompt box;
  EXPECT_FALSE(
      WriteListHtmlFile(dir_.path() / "missing" / "x.html", {{"A"}, {}}, {"T"}, box, open));
  ASSERT_EQ(box.asked().size(), 1u);
  EXPECT_EQ(box.asked()[0].style, ui::kVbCritical);
}

TEST_F(ExportFile, NoToOverwriteKeepsTheFile) {
  const auto path = dir_.path() / "list.csv";
  testsupport::WriteFile(path, "old contents");
  // The checksum is taken before the question and compared after it, so a change to any byte would
  // show.
  const std::string sum = testsupport::RunCommand("sha256sum '" + path.string() + "'");
  ui::ScriptedPrompt no({ui::kVbNo});
  EXPECT_FALSE(WriteExportFile(path, "new", no, "Lumitax"));
  ASSERT_EQ(no.asked().size(), 1u);
  EXPECT_EQ(no.asked()[0].text, path.string() + " exist. Would you overwrite this file?");
  EXPECT_EQ(no.asked()[0].style, ui::kVbYesNo | ui::kVbQuestion);
  EXPECT_EQ(testsupport::RunCommand("sha256sum '" + path.string() + "'"), sum);

  // The old contents have 12 bytes and the new ones 3, so an exact match also proves that no tail
  // of the old text stays behind.
  ui::ScriptedPrompt yes({ui::kVbYes});
  EXPECT_TRUE(WriteExportFile(path, "new", yes, "Lumitax"));
  EXPECT_EQ(testsupport::ReadFile(path), "new");

  // A path that has no file yet is written without a question.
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
  // The parent of this path is a regular file, so the system answers "Not a directory". The box
  // shows the full path, a colon and that reason.
  EXPECT_FALSE(WriteExportFile(folder / "list.csv", "x", prompt, "Lumitax"));
  ASSERT_EQ(prompt.asked().size(), 1u);
  EXPECT_EQ(prompt.asked()[0].style, ui::kVbCritical);
  EXPECT_EQ(prompt.asked()[0].text, (folder / "list.csv").string() + ": Not a directory");
  EXPECT_EQ(testsupport::ReadFile(folder), "kept");
}

}  // namespace
}  // namespace reports

namespace reports {
namespace {

// Python's own HTML parser reads the page: start and end tags balance (void tags aside) and
// the character data, joined, is returned.
std::string ParsedText(const std::filesystem::path& page) {
  const std::filesystem::path script = page.parent_path() / "parse.py";
  // An end tag other than that of p first drops an open p, because HTML allows the end tag of p to
  // be left out, as the system page's heading row does. The strip names its characters, since a
  // plain strip() would also remove the no-break spaces. A failed assertion ends the script before
  // it prints, so the caller's comparison fails.
  testsupport::WriteFile(script,
                         "import sys, html.parser\n"
                         "class P(html.parser.HTMLParser):\n"
                         "  def __init__(s):\n"
                         "    super().__init__(convert_charrefs=True); s.stack=[]; s.text=[]\n"
                         "  def handle_starttag(s, t, a): s.stack.append(t)\n"
                         "  def handle_endtag(s, t):\n"
                         "    while t != 'p' and s.stack and s.stack[-1] == 'p': s.stack.pop()\n"
                         "    assert s.stack and s.stack.pop() == t, t\n"
                         "  def handle_data(s, d):\n"
                         "    d = d.strip(' \\r\\n\\t')\n"
                         "    if d: s.text.append(d)\n"
                         "p = P(); p.feed(open(sys.argv[1], encoding='cp1252').read()); p.close()\n"
                         "assert not p.stack, p.stack\n"
                         "sys.stdout.buffer.write('|'.join(p.text).encode('utf-8'))\n");
  // Single quotes pass a page name such as a b $(x);.html to the script as one argument, without
  // expansion.
  return testsupport::RunCommand("python3 '" + script.string() + "' '" + page.string() + "'");
}

TEST_F(ExportFile, SystemReportGoldenAndParsed) {
  // The rows cover markup in a value, an empty caption and a letter outside ASCII. The empty
  // caption keeps its cell and font tags but gets no bold text, colon or padding.
  const std::vector<CaptionValue> rows = {
      {"Unitname", "<script>alert(1)</script>"}, {"", "a&b\"c"}, {"Bruker", "\xC3\x98yvind"}};
  const std::string page = SystemReportHtml(rows);
  const std::string golden =
      "<title>Zenvolta Lumitax Report</title>\r\n"
      "<p align=\"center\">\r\n"
      "<font face=\"Tahoma\"><strong><big><big>Zenvolta Lumitax System "
      "Report</big></big></strong></font></p>\r\n"
      "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" style=\"border-collapse: "
      "collapse\" bordercolor=\"#111111\" width=\"100%\" height=\"77\">\r\n"
      "  <tr>\r\n"
      "    <td width=\"100%\" colspan=\"2\" height=\"25\" bgcolor=\"#4A7AC9\"><p "
      "align=\"center\"><font\r\n"
      "    color=\"#FFFFFF\" face=\"Tahoma\"><b>System Informasjon</b></font></td>\r\n"
      "  </tr>\r\n"
      "  <tr>\r\n"
      "    <td width=\"35%\" height=\"15\" align=\"right\" valign=\"top\"></td>\r\n"
      "    <td width=\"65%\" height=\"15\" valign=\"top\"></td>\r\n"
      "  </tr>\r\n"
      "  <tr>\r\n"
      "    <td width=\"35%\" height=\"25\" align=\"right\" valign=\"top\"><font size=\"2\" "
      "face=\"Tahoma\"><b>Unitname:&nbsp&nbsp&nbsp; </b></font></td>\r\n"
      "    <td width=\"65%\" height=\"25\" valign=\"top\"><font size=\"2\" "
      "face=\"Tahoma\">&lt;script&gt;alert(1)&lt;/script&gt;</font></td>\r\n"
      "  </tr>\r\n"
      "  <tr>\r\n"
      "    <td width=\"35%\" height=\"25\" align=\"right\" valign=\"top\"><font size=\"2\" "
      "face=\"Tahoma\"></font></td>\r\n"
      "    <td width=\"65%\" height=\"25\" valign=\"top\"><font size=\"2\" "
      "face=\"Tahoma\">a&amp;b&quot;c</font></td>\r\n"
      "  </tr>\r\n"
      "  <tr>\r\n"
      "    <td width=\"35%\" height=\"25\" align=\"right\" valign=\"top\"><font size=\"2\" "
      "face=\"Tahoma\"><b>Bruker:&nbsp&nbsp&nbsp; </b></font></td>\r\n"
      "    <td width=\"65%\" height=\"25\" valign=\"top\"><font size=\"2\" "
      "face=\"Tahoma\">\xC3\x98yvind</font></td>\r\n"
      "  </tr>\r\n"
      "</table>\r\n\r\n";
  EXPECT_EQ(page, golden);
  const auto path = dir_.path() / "a b $(x);.html";
  ui::ScriptedPrompt no({ui::kVbNo});
  // An empty callback is enough here because the scripted answer is No.
  ASSERT_TRUE(WriteSystemReportHtmlFile(path, rows, no, {}));
  // The page is UTF-8 in memory and is converted on writing: the letter \xC3\x98 becomes the
  // single byte D8.
  EXPECT_EQ(testsupport::ReadFile(path), text::Utf8ToCp1252(golden)) << "written in cp1252";
  // The empty caption adds no text, so its value directly follows the one before it.
  EXPECT_EQ(ParsedText(path),
            "Zenvolta Lumitax Report|Zenvolta Lumitax System Report|System Informasjon|"
            "Unitname:\xC2\xA0\xC2\xA0\xC2\xA0|<script>alert(1)</script>|a&b\"c|"
            "Bruker:\xC2\xA0\xC2\xA0\xC2\xA0|\xC3\x98yvind");
  // An empty list: the heading and spacer rows, closed.
  const std::string empty = SystemReportHtml({});
  EXPECT_TRUE(empty.ends_with("valign=\"top\"></td>\r\n  </tr>\r\n</table>\r\n\r\n")) << empty;
}

TEST_F(ExportFile, ListPagesParseWithTheListsTexts) {
  for (int columns : {1, 3, 8}) {
    Table t;
    for (int c = 0; c < columns; ++c) t.captions.push_back("C" + std::to_string(c));
    // Only the page with three columns gets a data row. The script strips the leading space of "
    // x", so plain x is expected below.
    if (columns == 3) t.rows = {{"<script>alert(1)</script>", "a&b\"c", " x"}};
    const auto path = dir_.path() / ("list" + std::to_string(columns) + ".html");
    ui::ScriptedPrompt no({ui::kVbNo});
    ASSERT_TRUE(WriteListHtmlFile(path, t, {"Unit report (1)"}, no, {}));
    std::string want = "Zenvolta Lumitax Report|Unit report (1)";
    for (const std::string& c : t.captions) want += "|" + c;
    if (columns == 3) want += "|<script>alert(1)</script>|a&b\"c|x";
    EXPECT_EQ(ParsedText(path), want) << columns;
  }
}

TEST_F(ExportFile, TheViewerGetsThePathAsOneArgumentOnlyAfterYes) {
  // A stub opener first on PATH logs its arguments, one a line.
  const auto bin = dir_.path() / "bin";
  std::filesystem::create_directories(bin);
  const auto log = dir_.path() / "argv.log";
  // Because "$@" is quoted, a path split at its spaces would give several lines. The log is
  // appended to, so a second start would add a line as well.
  testsupport::WriteFile(
      bin / "xdg-open",
      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + log.string() + "'\n");
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  // The value is copied, since setenv may replace the memory that getenv points to.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  const auto page = dir_.path() / "a b $(x);.html";
  const auto open = [](const std::filesystem::path& p) { EXPECT_EQ(OpenInViewer(p), 0); };
  // The No comes first: had it started the viewer, the log would hold two lines at the end.
  ui::ScriptedPrompt no({ui::kVbNo});
  ASSERT_TRUE(WriteSystemReportHtmlFile(page, {{"A", "1"}}, no, open));
  ui::ScriptedPrompt yes({ui::kVbYes});
  ASSERT_TRUE(WriteSystemReportHtmlFile(page, {{"A", "1"}}, yes, open));
  // The stub may still be running when OpenInViewer returns, so the log is awaited for up to 200
  // times 10 ms, about 2 seconds. The shell creates the file before printf fills it, hence the
  // further 50 ms.
  for (int i = 0; i < 200 && !std::filesystem::exists(log); ++i) usleep(10000);
  usleep(50000);
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(testsupport::ReadFile(log), page.string() + "\n") << "one argument, once";
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "x")) << "nothing ran through a shell";
}

}  // namespace
}  // namespace reports
