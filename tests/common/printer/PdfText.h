#pragma once
// A printed PDF read back with pdftotext: the words of each page with their boxes in twips
// from the page's top-left corner.

#include <filesystem>
#include <string>
#include <vector>

namespace pdftext {

struct Word {
  std::string text;
  double left = 0;  // twips
  double top = 0;
  double right = 0;
};

using Page = std::vector<Word>;

std::vector<Page> ReadPages(const std::filesystem::path& pdf);
// The words of a page joined by blanks, line by line from the top, each line from the left.
std::string PageText(const Page& page);
// The first word on the page equal to text, or null.
const Word* FindWord(const Page& page, const std::string& text);

}  // namespace pdftext
