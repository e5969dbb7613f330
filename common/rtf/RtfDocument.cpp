/*
 * Queries and tidies a rich text document; kept RTF groups add nothing to the plain text and are
 * never merged with other runs.
 */
#include "common/rtf/RtfDocument.h"

namespace rtf {

bool Document::HasOpaque() const {
  for (const auto& p : paragraphs)
    for (const auto& r : p.runs)
      if (!r.opaque.empty()) return true;
  return false;
}

std::string Document::PlainText() const {
  std::string out;
  for (const auto& p : paragraphs) {
    for (const auto& r : p.runs) {
      // A line separator (E2 80 A8) becomes a line end.
      for (std::size_t i = 0; i < r.text.size(); ++i) {
        // The separator's three bytes are passed by adding two here and one in the loop header.
        if (r.text.compare(i, 3, "\xE2\x80\xA8") == 0) {
          out += '\n';
          i += 2;
        } else {
          out += r.text[i];
        }
      }
    }
    out += '\n';
  }
  return out;
}

void Normalize(Document& doc) {
  for (auto& p : doc.paragraphs) {
    std::vector<Run> runs;
    for (auto& r : p.runs) {
      // Empty runs go first so that equal formats on both sides of one can join; a kept group
      // between them still holds them apart.
      if (r.text.empty() && r.opaque.empty()) continue;
      if (!runs.empty() && r.opaque.empty() && runs.back().opaque.empty() &&
          runs.back().format == r.format) {
        runs.back().text += r.text;
        continue;
      }
      runs.push_back(std::move(r));
    }
    p.runs = std::move(runs);
  }
}

}  // namespace rtf
