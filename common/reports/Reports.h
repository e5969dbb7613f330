#pragma once
// The manager's list exports: one delimited-text writer for every export (";" for the
// installed-software lists, TAB for the query result) and the HTML page of a list.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/ui/Prompt.h"

namespace reports {

struct Table {
  std::vector<std::string> captions;
  std::vector<std::vector<std::string>> rows;  // each as long as captions or shorter
};

// One field as written: quoted ('"' doubled) when it holds the separator, '"', CR or LF; a
// text starting "=", "+", "-" or "@" gets a leading "'" so that no spreadsheet takes it for
// a formula (the names come from the PCs).
std::string DelimitedField(const std::string& text, char separator);

// The caption line and one line per row, every field followed by the separator, each line
// ended by CR LF, and one more CR LF at the end.
std::string DelimitedText(const Table& table, char separator);

// Text as HTML character data.
std::string HtmlEscape(const std::string& text);

// The page: the title lines escaped and joined by <br> as a centred heading, then one table
// with a header row of the captions and one row per row, every cell 100 / columns % wide;
// lines end with CR LF, the text with one more.
std::string ListHtml(const Table& table, const std::vector<std::string>& titleLines);

// A heading given as one text: its lines are the parts between "<br>".
std::vector<std::string> SplitTitle(const std::string& title);

// Writes the page whole, then asks (string 1460, Yes/No) whether to show it and on Yes calls
// open. A failed write shows the file and the system's text; false then, nothing asked.
bool WriteListHtmlFile(const std::filesystem::path& path, const Table& table,
                       const std::vector<std::string>& titleLines, ui::Prompt& prompt,
                       const std::function<void(const std::filesystem::path&)>& open);

// The "System Report" page of a caption and value list (the unit window's data list): a spacer
// row, then one row per pair; an empty caption gets an empty cell. Lines end with CR LF, the
// text with one more.
struct CaptionValue {
  std::string caption;
  std::string value;
};
std::string SystemReportHtml(const std::vector<CaptionValue>& rows);

// Writes the page whole, then asks (string 1460) and on Yes calls open, as WriteListHtmlFile.
bool WriteSystemReportHtmlFile(const std::filesystem::path& path,
                               const std::vector<CaptionValue>& rows, ui::Prompt& prompt,
                               const std::function<void(const std::filesystem::path&)>& open);

// Hands a written page to the desktop's opener (xdg-open found on PATH), the path as its one
// argument and no shell between; 0, or the errno of the failed start.
int OpenInViewer(const std::filesystem::path& page);

// Writes text to path, asking first (string 416, Yes/No) when the file exists: No writes
// nothing. The text is written whole under a temporary name and renamed over the file; a
// failure shows the file and the system's text in a critical box. True when written.
bool WriteExportFile(const std::filesystem::path& path, const std::string& text, ui::Prompt& prompt,
                     const std::string& title);

}  // namespace reports
