#pragma once
// The unit sheet: a title and a heavy rule on the first page, a rule and the program's footer
// on every page, and one line per row with the caption and ":" at the left and the value at
// x 2800, 300 twips apart; rows continue on further pages. Shared by the agent's and the
// manager's windows, which give the title and the footer.

#include <string>
#include <vector>

#include "common/printer/Printer.h"

namespace printer {

struct SheetRow {
  std::string text;  // the caption; empty on the continuation rows of a list
  std::string value;
};

struct RowPlace {
  int page = 1;
  int y = 0;  // twips from the top of the printable area
};

// Where each of count rows lands: the first page from y 2000, a new page from y 800 once the
// row position is above 14500, one row every 300 twips (42 rows, then 46 a page).
std::vector<RowPlace> SheetRowPlaces(std::size_t count);

// The footer line: the "Report from" text, " Zenvolta Lumitax v. ", major "." minor.
std::string SheetFooter(const std::string& reportFrom, int major, int minor);

// Prints one whole document. On a failure the document is aborted (nothing is printed) and
// the printer's error number is returned; the caller shows its box.
int PrintUnitSheet(Printer& printer, const std::string& title, const std::string& footer,
                   const std::vector<SheetRow>& rows);

// One document per copy on the chosen printer; stops at the first failing copy.
int PrintUnitSheetCopies(const PrinterChoice& choice, const std::string& title,
                         const std::string& footer, const std::vector<SheetRow>& rows,
                         std::string* error = nullptr);

}  // namespace printer
