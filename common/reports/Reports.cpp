/*
 * Builds delimited text and HTML pages in memory, then writes them to disk. Cell values pass
 * through DelimitedField or HtmlEscape on their way into the text, so separators and markup inside
 * a value can't break the layout. Both page writers finish their page first and hand it to
 * WritePage, which stores it, reports a failure and offers to show it. WriteExportFile takes text
 * that is already built and asks before replacing a file, not after writing. Failures of either
 * kind reach the user through the prompt, and the caller gets just true or false.
 */
#include "common/reports/Reports.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

#include "base/text/Cp1252.h"
#include "common/strings/StringTables.h"
#include "platform/fs/Files.h"
#include "platform/process/Spawn.h"

namespace reports {

// The apostrophe goes in before the quoting test, so it ends up inside the quotes: with ";" as
// separator, =A1;B2 becomes "'=A1;B2". The separator is part of the test, so the same text may be
// quoted in one export and bare in another.
std::string DelimitedField(const std::string& text, char separator) {
  std::string field = text;
  if (!field.empty() && std::strchr("=+-@", field[0]) != nullptr) field.insert(0, 1, '\'');
  if (field.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) {
    return field;
  }
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// The separator follows the last field too: captions A and B give "A;B;" and CR LF. A row shorter
// than the captions isn't padded here, so its line has fewer separators than the caption line.
std::string DelimitedText(const Table& table, char separator) {
  std::string out;
  auto line = [&](const std::vector<std::string>& fields) {
    for (const std::string& f : fields) {
      out += DelimitedField(f, separator);
      out += separator;
    }
    out += "\r\n";
  };
  line(table.captions);
  for (const auto& row : table.rows) line(row);
  out += "\r\n";
  return out;
}

// One pass over the source text, so the "&" of an entity just added is not escaped again: a<b
// gives a&lt;b. Bytes of multi-byte UTF-8 characters match no case and pass unchanged.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string ListHtml(const Table& table, const std::vector<std::string>& titleLines) {
  std::string heading;
  for (std::size_t i = 0; i < titleLines.size(); ++i) {
    if (i > 0) heading += "<br>";
    heading += HtmlEscape(titleLines[i]);
  }
  // Every cell as wide as the others, the share rounded half away from zero.
  const std::size_t columns = std::max<std::size_t>(table.captions.size(), 1);
  // Three captions give 33, eight give 12.5 and so 13. The lower bound of one column above keeps a
  // table without captions from dividing by zero.
  const std::string width = std::to_string(static_cast<long>(std::lround(100.0 / columns)));
  std::string out =
      "<title>Zenvolta Lumitax Report</title>\r\n<p align=\"center\">\r\n<font "
      "face=\"Tahoma\"><strong><big><big>" +
      heading +
      "</big></big></strong></font></p>\r\n<table border=\"2\" cellpadding=\"0\" "
      "cellspacing=\"0\" style=\"border-collapse: collapse\" bordercolor=\"#111111\" "
      "width=\"100%\">\r\n  <tr>\r\n";
  for (const std::string& c : table.captions) {
    out += "    <td width=\"" + width + "%\" bgcolor=\"#9FBEFF\" face=\"Tahoma\"><b>" +
           HtmlEscape(c) + "</b></td>\r\n";
  }
  out += "  </tr>\r\n";
  for (const auto& row : table.rows) {
    out += "  <tr>\r\n";
    // The captions set the number of cells: a short row is filled up with empty cells, and values
    // beyond the last caption are left out.
    for (std::size_t c = 0; c < table.captions.size(); ++c) {
      const std::string cell = c < row.size() ? HtmlEscape(row[c]) : std::string();
      out += "<td width=\"" + width + "%\"" + (c == 0 ? " face=\"Tahoma\"" : "") + ">" + cell +
             "</td>\r\n";
    }
    out += "  </tr>\r\n";
  }
  out += "</table>\r\n\r\n";
  return out;
}

// Splitting has to come before ListHtml, which escapes each line and puts its own <br> between
// them; a title passed in whole would show the tag as text. "A<br>B" gives A and B, a title
// without the tag gives one line, and an empty title gives one empty line.
std::vector<std::string> SplitTitle(const std::string& title) {
  std::vector<std::string> lines;
  for (std::size_t at = 0;;) {
    const std::size_t br = title.find("<br>", at);
    lines.push_back(title.substr(at, br == std::string::npos ? br : br - at));
    if (br == std::string::npos) break;
    at = br + 4;
  }
  return lines;
}

std::string SystemReportHtml(const std::vector<CaptionValue>& rows) {
  std::string out =
      "<title>Zenvolta Lumitax Report</title>\r\n<p align=\"center\">\r\n<font "
      "face=\"Tahoma\"><strong><big><big>Zenvolta Lumitax System "
      "Report</big></big></strong></font></p>\r\n<table border=\"0\" cellpadding=\"0\" "
      "cellspacing=\"0\" style=\"border-collapse: collapse\" bordercolor=\"#111111\" "
      "width=\"100%\" height=\"77\">\r\n  <tr>\r\n    <td width=\"100%\" colspan=\"2\" "
      "height=\"25\" bgcolor=\"#4A7AC9\"><p align=\"center\"><font\r\n    "
      "color=\"#FFFFFF\" face=\"Tahoma\"><b>System Informasjon</b></font></td>\r\n  "
      "</tr>\r\n  <tr>\r\n    <td width=\"35%\" height=\"15\" align=\"right\" "
      "valign=\"top\"></td>\r\n    <td width=\"65%\" height=\"15\" "
      "valign=\"top\"></td>\r\n  </tr>\r\n";
  // The bold tag, colon and spacing belong to the caption and go away with it, but both cells are
  // still written, so the values stay aligned in the second column.
  for (const CaptionValue& row : rows) {
    out +=
        "  <tr>\r\n    <td width=\"35%\" height=\"25\" align=\"right\" valign=\"top\">"
        "<font size=\"2\" face=\"Tahoma\">";
    if (!row.caption.empty()) out += "<b>" + HtmlEscape(row.caption) + ":&nbsp&nbsp&nbsp; </b>";
    out +=
        "</font></td>\r\n    <td width=\"65%\" height=\"25\" valign=\"top\"><font "
        "size=\"2\" face=\"Tahoma\">" +
        HtmlEscape(row.value) + "</font></td>\r\n  </tr>\r\n";
  }
  out += "</table>\r\n\r\n";
  return out;
}

namespace {

// The result tells whether the file was written, not whether it was shown: it is true after a No
// as well. The question comes up even when open is unset; a Yes then does nothing.
bool WritePage(const std::filesystem::path& path, const std::string& page, ui::Prompt& prompt,
               const std::function<void(const std::filesystem::path&)>& open) {
  // Pages are 8-bit text in the code page, as every text file of the manager.
  if (int err = fsys::WriteFileAtomic(path, text::Utf8ToCp1252(page)); err != 0) {
    prompt.MsgBox(path.string() + ": " + std::generic_category().message(err), ui::kVbCritical, "");
    return false;
  }
  if (prompt.MsgBox(strings::LoadResString(strings::kManager, 1460), ui::kVbYesNo | ui::kVbQuestion,
                    "") == ui::kVbYes &&
      open) {
    open(path);
  }
  return true;
}

}  // namespace

bool WriteSystemReportHtmlFile(const std::filesystem::path& path,
                               const std::vector<CaptionValue>& rows, ui::Prompt& prompt,
                               const std::function<void(const std::filesystem::path&)>& open) {
  return WritePage(path, SystemReportHtml(rows), prompt, open);
}

// The result is an int, yet the function still fits the open parameter of the page writers, since
// a std::function returning void drops the result. A caller that needs the errno must call it
// directly.
int OpenInViewer(const std::filesystem::path& page) {
  return proc::OpenWithDesktop(page.string());
}

bool WriteListHtmlFile(const std::filesystem::path& path, const Table& table,
                       const std::vector<std::string>& titleLines, ui::Prompt& prompt,
                       const std::function<void(const std::filesystem::path&)>& open) {
  return WritePage(path, ListHtml(table, titleLines), prompt, open);
}

bool WriteExportFile(const std::filesystem::path& path, const std::string& text, ui::Prompt& prompt,
                     const std::string& title) {
  // With the error code the existence test doesn't throw. If it fails it counts as "no such file",
  // the question is skipped, and the write below reports what is wrong with the path.
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    const std::string question = path.string() + strings::LoadResString(strings::kManager, 416);
    if (prompt.MsgBox(question, ui::kVbYesNo | ui::kVbQuestion, title) != ui::kVbYes) {
      return false;
    }
  }
  // The bytes are written as given, without the code page conversion that WritePage does. A false
  // result can mean a failed write or an answer other than Yes.
  if (int err = fsys::WriteFileAtomic(path, text); err != 0) {
    prompt.MsgBox(path.string() + ": " + std::generic_category().message(err), ui::kVbCritical,
                  title);
    return false;
  }
  return true;
}

}  // namespace reports
