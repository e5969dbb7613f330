#include "common/reports/Reports.h"

#include <cstring>
#include <system_error>

#include "common/strings/StringTables.h"
#include "platform/fs/Files.h"

namespace reports {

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
      case '\'':
        out += "&#39;";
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
  const std::string pageTitle = titleLines.empty() ? std::string() : HtmlEscape(titleLines[0]);
  std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + pageTitle +
                    "</title></head>\n<body>\n<h2 align=\"center\">" + heading +
                    "</h2>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>";
  for (const std::string& c : table.captions) out += "<th>" + HtmlEscape(c) + "</th>";
  out += "</tr>\n";
  for (const auto& row : table.rows) {
    out += "<tr>";
    for (const std::string& cell : row) out += "<td>" + HtmlEscape(cell) + "</td>";
    out += "</tr>\n";
  }
  out += "</table>\n</body></html>\n";
  return out;
}

bool WriteExportFile(const std::filesystem::path& path, const std::string& text, ui::Prompt& prompt,
                     const std::string& title) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    const std::string question = path.string() + strings::LoadResString(strings::kManager, 416);
    if (prompt.MsgBox(question, ui::kVbYesNo | ui::kVbQuestion, title) != ui::kVbYes) {
      return false;
    }
  }
  if (int err = fsys::WriteFileAtomic(path, text); err != 0) {
    prompt.MsgBox(path.string() + ": " + std::generic_category().message(err), ui::kVbCritical,
                  title);
    return false;
  }
  return true;
}

}  // namespace reports
