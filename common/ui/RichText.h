#pragma once
// The RTF of the suite's notes and documents in and out of a QTextDocument: one block per
// paragraph, one fragment per run.

#include <string>
#include <string_view>

#include "common/rtf/RtfDocument.h"

class QTextDocument;

namespace ui {

struct RichTextLoad {
  bool error = false;  // damaged RTF: what was read is shown
  bool kept = false;   // pictures or objects the document cannot show
  std::string errorText;
  // A note that comes back unchanged only as its own text: show it, never write it over.
  bool ReadOnly() const { return error || kept; }
};

// Replaces the document's content. A text that is not RTF goes in as plain text.
RichTextLoad SetRtf(QTextDocument& doc, std::string_view text);
std::string GetRtf(const QTextDocument& doc);

void FromRtfDocument(QTextDocument& doc, const rtf::Document& rtf);
rtf::Document ToRtfDocument(const QTextDocument& doc);

}  // namespace ui
