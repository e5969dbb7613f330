/*
 * Runs pdftotext on a PDF and turns its bounding-box output into pages of positioned words, which
 * callers can flatten into text or search. Positions are held in twentieths of a point.
 */
#include "tests/common/printer/PdfText.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include "tests/support/TestSupport.h"

namespace pdftext {

namespace {

std::string Unescape(std::string s) {
  // &amp; comes last: "&amp;lt;" has to end as "&lt;", whereas replacing it first would go on to
  // give "<".
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) {
      s.replace(at, std::char_traits<char>::length(from), to);
    }
  }
  return s;
}

}  // namespace

std::vector<Page> ReadPages(const std::filesystem::path& pdf) {
  int status = 0;
  const std::string html =
      testsupport::RunCommand("pdftotext -bbox -enc UTF-8 '" + pdf.string() + "' - 2>&1", &status);
  std::vector<Page> pages;
  // A failed command gives no pages, and its error text is not parsed.
  if (status != 0) return pages;
  // Matches either a page start or a whole word; groups 1 to 4 are left, top, right and text.
  static const std::regex token(
      R"rx(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)rx");
  for (std::sregex_iterator it(html.begin(), html.end(), token), end; it != end; ++it) {
    if ((*it)[0].str() == "<page ") {
      // A page without words still gets its entry, so indexes match page numbers less one.
      pages.emplace_back();
    } else if (!pages.empty()) {
      pages.back().push_back({Unescape((*it)[4].str()), std::stod((*it)[1].str()) * 20,
                              std::stod((*it)[2].str()) * 20, std::stod((*it)[3].str()) * 20});
    }
  }
  return pages;
}

std::string PageText(const Page& page) {
  // Words of one line share their top; the reader's own order follows its columns.
  Page sorted = page;
  // Tops of 1440.2 and 1440.4 both round to 1440 and count as one line, ordered by left edge.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Word& a, const Word& b) {
    const long ta = std::lround(a.top), tb = std::lround(b.top);
    return ta != tb ? ta < tb : a.left < b.left;
  });
  std::string out;
  for (const Word& w : sorted) {
    if (!out.empty()) out += ' ';
    out += w.text;
  }
  return out;
}

// The result points into the page, so it is valid only while that page lives unchanged; null means
// no exact match.
const Word* FindWord(const Page& page, const std::string& text) {
  for (const Word& w : page) {
    if (w.text == text) return &w;
  }
  return nullptr;
}

}  // namespace pdftext
