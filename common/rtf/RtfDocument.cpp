#include "common/rtf/RtfDocument.h"

namespace rtf {

bool Document::HasOpaque() const {
  for (const auto& p : paragraphs)
    for (const auto& r : p.runs)
      if (!r.opaque.empty()) return true;
  return false;
}

std::string Document::PlainText() const {
  static const std::string kLs = "\xE2\x80\xA8";
  std::string out;
  for (const auto& p : paragraphs) {
    for (const auto& r : p.runs) {
      std::string t = r.text;
      for (std::size_t at = t.find(kLs); at != std::string::npos; at = t.find(kLs, at + 1))
        t.replace(at, kLs.size(), "\n");
      out += t;
    }
    out += '\n';
  }
  return out;
}

void Normalize(Document& doc) {
  for (auto& p : doc.paragraphs) {
    std::vector<Run> runs;
    for (auto& r : p.runs) {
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
