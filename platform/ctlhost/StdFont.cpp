/*
 * Holds a font's values and tells listeners which property changed. The setters compare first, so
 * storing an equal value causes no notice, and then pass the property's name to Changed, which
 * calls the listeners in the order they were added. Bold is no field of its own but a weight of
 * 700 or more, so SetBold goes through SetWeight.
 */
#include "platform/ctlhost/StdFont.h"

#include <QFont>

#include "platform/gdi/System.h"

namespace ctlhost {

StdFont::StdFont(std::string name, double size, bool bold)
    : name_(std::move(name)), size_(size), weight_(bold ? 700 : 400) {}

StdFont::StdFont(const StdFont& o)
    : name_(o.name_),
      size_(o.size_),
      weight_(o.weight_),
      italic_(o.italic_),
      underline_(o.underline_),
      strikethrough_(o.strikethrough_),
      charset_(o.charset_) {}

// The listeners and tokens of the target stay. Several notices may come from one assignment, and a
// listener called early sees the later properties still at their old values.
StdFont& StdFont::operator=(const StdFont& o) {
  if (this == &o) return *this;
  // Through the setters, so that listeners hear of every change.
  SetName(o.name_);
  SetSize(o.size_);
  SetWeight(o.weight_);
  SetItalic(o.italic_);
  SetUnderline(o.underline_);
  SetStrikethrough(o.strikethrough_);
  SetCharset(o.charset_);
  return *this;
}

void StdFont::Changed(const char* property) {
  // A listener may remove itself; walk a copy.
  const auto listeners = listeners_;
  for (const auto& [token, listener] : listeners) listener(property);
}

void StdFont::SetName(const std::string& v) {
  if (v == name_) return;
  name_ = v;
  Changed("Name");
}

void StdFont::SetSize(double v) {
  if (v == size_) return;
  size_ = v;
  Changed("Size");
}

// Bold set on a weight of 900 lowers it to 700.
void StdFont::SetBold(bool v) { SetWeight(v ? 700 : 400); }

void StdFont::SetItalic(bool v) {
  if (v == italic_) return;
  italic_ = v;
  Changed("Italic");
}

void StdFont::SetUnderline(bool v) {
  if (v == underline_) return;
  underline_ = v;
  Changed("Underline");
}

void StdFont::SetStrikethrough(bool v) {
  if (v == strikethrough_) return;
  strikethrough_ = v;
  Changed("Strikethrough");
}

void StdFont::SetWeight(int v) {
  if (v == weight_) return;
  const bool wasBold = Bold();
  weight_ = v;
  // One notice per change: 400 to 700 reports "Bold", while 700 to 900 and 400 to 500 report
  // "Weight".
  Changed(wasBold != Bold() ? "Bold" : "Weight");
}

void StdFont::SetCharset(int v) {
  if (v == charset_) return;
  charset_ = v;
  Changed("Charset");
}

// Tokens count up and are not reused after a removal, so an old token cannot remove a newer
// listener.
int StdFont::AddListener(Listener listener) {
  listeners_.emplace_back(nextToken_, std::move(listener));
  return nextToken_++;
}

void StdFont::RemoveListener(int token) {
  std::erase_if(listeners_, [token](const auto& l) { return l.first == token; });
}

QFont StdFont::ToQFont() const {
  return gdi::MakeFont(name_, size_, Bold(), italic_, underline_, strikethrough_);
}

bool StdFont::SameAs(const StdFont& o) const {
  return name_ == o.name_ && size_ == o.size_ && weight_ == o.weight_ && italic_ == o.italic_ &&
         underline_ == o.underline_ && strikethrough_ == o.strikethrough_ &&
         charset_ == o.charset_;
}

}  // namespace ctlhost
