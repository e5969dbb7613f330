/*
 * Prints a list of caption and value rows as a sheet through the Printer interface. Row positions
 * are worked out first, then the rows are drawn one by one, with a page break wherever the
 * computed page number changes. Each drawing step returns 0 or an error number that is passed
 * straight up, and the outermost call for a document aborts it when that number is not 0. For
 * several copies the whole document is printed anew on a fresh printer object.
 */
#include "common/printer/UnitSheet.h"

#include <algorithm>

namespace printer {

namespace {

constexpr int kScaleLeft = -800;
constexpr int kRuleRight = 10000;
constexpr int kValueX = 2800;
constexpr int kRowStep = 300;
constexpr int kFirstRowBase = 1700;  // the first row lands one step below
constexpr int kPageTop = 800;
constexpr int kLastRowY = 14500;  // a row position above this starts a new page

// Thickens the rule by drawing count lines one twip apart, so top 1300 with count 26 covers y 1300
// to 1325.
int Rule(Printer& p, int top, int count) {
  for (int k = 0; k < count; ++k) {
    if (int rc = p.Line(0, top + k, kRuleRight, top + k); rc != 0) return rc;
  }
  return 0;
}

int Footer(Printer& p, const std::string& footer) {
  if (int rc = Rule(p, 15200, 16); rc != 0) return rc;
  p.SetCurrentY(15400);
  p.SetCurrentX(7000);
  p.SetFontSize(8);
  p.SetFontItalic(true);
  if (int rc = p.Print(footer); rc != 0) return rc;
  // The rows rely on this reset: the title leaves the size at 18, and only the footer brings it
  // back to 10.
  p.SetFontItalic(false);
  p.SetFontSize(10);
  return 0;
}

int Sheet(Printer& p, const std::string& title, const std::string& footer,
          const std::vector<SheetRow>& rows) {
  p.SetScaleLeft(kScaleLeft);
  if (int rc = Rule(p, 1300, 26); rc != 0) return rc;
  p.SetScaleLeft(kScaleLeft);
  p.SetFontName("Arial");
  if (int rc = p.Print(""); rc != 0) return rc;
  p.SetFontBold(true);
  p.SetFontSize(18);
  p.SetCurrentX(3000);
  p.SetCurrentY(800);
  if (int rc = p.Print(title); rc != 0) return rc;
  p.SetFontBold(false);
  if (int rc = Footer(p, footer); rc != 0) return rc;

  const std::vector<RowPlace> places = SheetRowPlaces(rows.size());
  int page = 1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (places[i].page != page) {
      page = places[i].page;
      if (int rc = p.NewPage(); rc != 0) return rc;
      if (int rc = Footer(p, footer); rc != 0) return rc;
    }
    p.SetCurrentX(0);
    p.SetCurrentY(places[i].y);
    if (!rows[i].text.empty()) {
      if (int rc = p.Print(rows[i].text + ":", false); rc != 0) return rc;
    }
    // The caption was printed without ending its line, so y still holds and the value lands on the
    // same line.
    p.SetCurrentX(kValueX);
    if (int rc = p.Print(rows[i].value); rc != 0) return rc;
  }
  return p.EndDoc();
}

}  // namespace

std::vector<RowPlace> SheetRowPlaces(std::size_t count) {
  std::vector<RowPlace> places;
  places.reserve(count);
  int page = 1;
  int y = kFirstRowBase + kRowStep;
  for (std::size_t i = 0; i < count; ++i) {
    // After 42 rows y is 14600, past the limit, so the 43rd goes to page 2 at y 800.
    if (y > kLastRowY) {
      ++page;
      y = kPageTop;
    }
    places.push_back({page, y});
    y += kRowStep;
  }
  return places;
}

std::string SheetFooter(const std::string& reportFrom, int major, int minor) {
  return reportFrom + " Zenvolta Lumitax v. " + std::to_string(major) + "." + std::to_string(minor);
}

int PrintUnitSheet(Printer& printer, const std::string& title, const std::string& footer,
                   const std::vector<SheetRow>& rows) {
  const int rc = Sheet(printer, title, footer, rows);
  if (rc != 0) printer.KillDoc();
  return rc;
}

int PrintUnitSheetCopies(const PrinterChoice& choice, const std::string& title,
                         const std::string& footer, const std::vector<SheetRow>& rows,
                         std::string* error) {
  // A copy count of zero or less still prints one document.
  for (int copy = 0; copy < std::max(1, choice.copies); ++copy) {
    QtPrinter printer(choice);
    if (int rc = PrintUnitSheet(printer, title, footer, rows); rc != 0) {
      if (error != nullptr) *error = printer.ErrorText();
      return rc;
    }
  }
  return 0;
}

}  // namespace printer
