/*
 * Reads a form's JSON in two ways: Qt parses the values, and a bracket scanner runs over the same
 * text to find where the control objects start and end, because Qt's values carry no positions.
 * The two results are paired by index, which lets a problem in a control be reported with a line.
 * A control is checked against its kind and copied into a ControlSpec; the form reader then checks
 * what concerns several controls, namely unique keys and containers declared earlier. The first
 * failure fills the Problem and is passed up as false.
 */
#include "manager/forms/FormFile.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <set>

#include "manager/forms/FormKinds.h"

namespace forms {

namespace {

// Offsets of the opening and the closing brace, both inclusive, and the 1-based line of the
// opening one.
struct Span {
  int begin = 0;
  int end = 0;
  int line = 1;
};

// Where each element object of the "controls" array starts and ends, in text order: the
// objects directly inside an array at depth two.
std::vector<Span> ControlSpans(std::string_view text) {
  std::vector<Span> spans;
  std::vector<char> stack;
  int line = 1;
  bool inString = false;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (inString) {
      // Skipping the character after a backslash keeps an escaped quote from ending the string, so
      // brackets inside strings are not counted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      // Before the push the stack holds the root's brace and the array's bracket, so this brace
      // opens an element. A bag entry inside a control sees four open brackets and is passed over.
      if (c == '{' && stack.size() == 2 && stack[1] == '[') spans.push_back({i, i, line});
      stack.push_back(c);
    } else if (c == '}' || c == ']') {
      if (!stack.empty()) stack.pop_back();
      // The pop comes first, so a closing brace is tested at the same depth as its opening one.
      if (c == '}' && stack.size() == 2 && stack[1] == '[' && !spans.empty()) spans.back().end = i;
    }
  }
  return spans;
}

int LineOf(std::string_view text, int offset) {
  int line = 1;
  for (int i = 0; i < offset && i < static_cast<int>(text.size()); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

// The line of "key" inside the span, else the span's first line.
int KeyLine(std::string_view text, const Span& span, std::string_view key) {
  const std::string quoted = "\"" + std::string(key) + "\"";
  // The text is cut after the closing brace so that the search cannot run on into the next
  // control.
  const std::size_t at = text.substr(0, span.end + 1).find(quoted, span.begin);
  return at == std::string_view::npos ? span.line : LineOf(text, static_cast<int>(at));
}

// Returns false so that a check can report and leave in one statement.
bool Fail(Problem* problem, int line, std::string message) {
  problem->line = line;
  problem->message = std::move(message);
  return false;
}

// A text of localised kind that names a missing string; its number, else 0.
long MissingString(const QJsonValue& value, const Checks& checks) {
  auto missing = [&](const QJsonValue& v) -> long {
    if (!v.isString() || !checks.stringExists) return 0;
    const long n = LeadingNumber(v.toString().toStdString());
    // Numbers below 100, and texts without a leading number (-1), count as plain text. "1604 Scan"
    // yields 1604 when the table lacks that string; "50 units" yields 0.
    return n >= 100 && !checks.stringExists(static_cast<int>(n)) ? n : 0;
  };
  if (value.isArray()) {
    for (const QJsonValue& v : value.toArray())
      if (long n = missing(v)) return n;
    return 0;
  }
  return missing(value);
}

bool CheckPicture(const QJsonValue& value, const Checks& checks, int line, Problem* problem) {
  // Without the callback even the type of the value goes unchecked. With it, an empty key still
  // passes, as no picture.
  if (!checks.pictureExists) return true;
  if (!value.isString()) return Fail(problem, line, "a picture is the key of an icon");
  const std::string key = value.toString().toStdString();
  if (!key.empty() && !checks.pictureExists(key))
    return Fail(problem, line, "no icon \"" + key + "\"");
  return true;
}

// The fallback covers absent and non-numeric values. A number with a fraction, such as 2.5,
// becomes 0 whatever the fallback, because toInt is given no default.
int IntOf(const QJsonObject& o, const char* key, int fallback = 0) {
  const QJsonValue v = o.value(QLatin1String(key));
  return v.isDouble() ? v.toInt() : fallback;
}

bool ReadControl(std::string_view text, const Span& span, const QJsonObject& o,
                 const Checks& checks, ControlSpec* c, Problem* problem) {
  c->line = span.line;
  const std::string kindName = o.value("kind").toString().toStdString();
  // The kind is settled first because it decides which keys the loop below accepts.
  const Kind* kind = FindKind(kindName);
  if (kind == nullptr)
    return Fail(problem, KeyLine(text, span, "kind"), "unknown kind \"" + kindName + "\"");
  c->kind = kindName;
  c->name = o.value("Name").toString().toStdString();
  if (c->name.empty()) return Fail(problem, span.line, "a control without a Name");
  // QJsonObject iterates in key order, so of several wrong keys the one reported is the first by
  // name, not the first in the text.
  for (auto it = o.begin(); it != o.end(); ++it) {
    const std::string key = it.key().toStdString();
    const int line = KeyLine(text, span, key);
    if (!TakesProperty(*kind, key))
      return Fail(problem, line, "a " + kindName + " has no property \"" + key + "\"");
    if (IsLocalisedText(key))
      if (long n = MissingString(it.value(), checks))
        return Fail(problem, line, "string " + std::to_string(n) + " does not exist");
    if (key == "Picture" && !CheckPicture(it.value(), checks, line, problem)) return false;
  }
  c->index = o.contains("Index") ? IntOf(o, "Index", -1) : -1;
  c->container = o.value("Container").toString().toStdString();
  c->align = IntOf(o, "Align");
  c->left = IntOf(o, "Left");
  c->top = IntOf(o, "Top");
  c->width = IntOf(o, "Width");
  c->height = IntOf(o, "Height");
  if (c->align < 0 || c->align > 4)
    return Fail(problem, KeyLine(text, span, "Align"), "Align is 0 to 4");
  // Starts as the whole object; what has its own field in the ControlSpec is then taken out, along
  // with the bag.
  c->properties = o;
  for (const char* k :
       {"kind", "Name", "Index", "Container", "Align", "Left", "Top", "Width", "Height", "bag"})
    c->properties.remove(QLatin1String(k));
  if (o.contains("bag")) {
    const QJsonValue bag = o.value("bag");
    const int line = KeyLine(text, span, "bag");
    if (!bag.isArray()) return Fail(problem, line, "a bag is an array of saved properties");
    Span inBag = span;  // entries are looked for after the "bag" key
    if (std::size_t at = text.find("\"bag\"", span.begin); at != std::string_view::npos)
      inBag.begin = static_cast<int>(at);
    for (const QJsonValue& entry : bag.toArray()) {
      // An entry that is not an object reads as an empty one, and its empty name is then refused
      // as unknown.
      const QJsonObject e = entry.toObject();
      const std::string name = e.value("name").toString().toStdString();
      const int entryLine = KeyLine(text, inBag, name);
      // Bag names match without regard to case, while property keys must match exactly.
      bool known = false;
      for (std::string_view k : kind->bagKeys)
        known = known || QString::fromUtf8(k.data(), k.size())
                                 .compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0;
      if (!known) return Fail(problem, entryLine, "a " + kindName + " keeps no \"" + name + "\"");
      static const std::set<QString> types = {"Boolean", "Integer", "Long",    "Single", "Double",
                                              "String",  "Font",    "Picture", "Empty"};
      if (!types.count(e.value("type").toString()))
        return Fail(problem, entryLine, "\"" + name + "\" has no known type");
      if ((name == "Caption" || name == "ToolTipText") && e.value("value").isString())
        if (long n = MissingString(e.value("value"), checks))
          return Fail(problem, entryLine, "string " + std::to_string(n) + " does not exist");
    }
    // An empty array is stored as "[]", whereas a control without a bag leaves this string empty.
    c->bag = QJsonDocument(bag.toArray()).toJson(QJsonDocument::Compact).toStdString();
  }
  return true;
}

}  // namespace

// Name "mnu" with index 7 gives "mnu(7)"; with index -1 it gives "mnu". Container references use
// this same form.
std::string ControlSpec::Key() const {
  return index < 0 ? name : name + "(" + std::to_string(index) + ")";
}

long LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // -1 keeps "no number" apart from a text that starts with 0. A sign is not accepted, so "-5"
  // also gives -1.
  if (i == text.size() || text[i] < '0' || text[i] > '9') return -1;
  long n = 0;
  // The bound ends the loop once n has nine digits: "12345678901" gives 123456789. The result
  // therefore fits an int, which MissingString casts it to.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 100000000; ++i)
    n = n * 10 + (text[i] - '0');
  return n;
}

bool ReadFormFile(std::string_view text, const Checks& checks, FormSpec* spec, Problem* problem) {
  QJsonParseError error{};
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error);
  if (error.error != QJsonParseError::NoError)
    return Fail(problem, LineOf(text, error.offset), error.errorString().toStdString());
  if (!doc.isObject()) return Fail(problem, 1, "a form file holds one object");
  const QJsonObject root = doc.object();
  for (auto it = root.begin(); it != root.end(); ++it)
    if (!IsFormKey(it.key().toStdString()))
      return Fail(problem,
                  LineOf(text, static_cast<int>(text.find("\"" + it.key().toStdString() + "\""))),
                  "a form has no property \"" + it.key().toStdString() + "\"");
  spec->kind = root.value("kind").toString().toStdString();
  if (spec->kind != "Form" && spec->kind != "MDIForm")
    return Fail(problem, 1, "a form's kind is Form or MDIForm");
  spec->name = root.value("Name").toString().toStdString();
  if (spec->name.empty()) return Fail(problem, 1, "a form without a Name");
  if (root.contains("Caption"))
    if (long n = MissingString(root.value("Caption"), checks))
      return Fail(problem, 1, "string " + std::to_string(n) + " does not exist");
  if (root.contains("Picture") && !CheckPicture(root.value("Picture"), checks, 1, problem))
    return false;
  // The form's kind and Name stay among its properties, unlike a control's.
  spec->properties = root;
  spec->properties.remove("controls");
  // A missing "controls", or one that is not an array, reads as an empty array and gives a form
  // without controls.
  const QJsonArray controls = root.value("controls").toArray();
  const std::vector<Span> spans = ControlSpans(text);
  std::set<std::string> keys;
  std::set<std::string> containers;
  spec->controls.clear();
  for (qsizetype i = 0; i < controls.size(); ++i) {
    // An element that is not an object gets no span, but it reads as an empty object and fails as
    // an unknown kind, so the loop ends there.
    const Span span = i < static_cast<qsizetype>(spans.size()) ? spans[i] : Span{};
    ControlSpec c;
    if (!ReadControl(text, span, controls[i].toObject(), checks, &c, problem)) return false;
    if (!keys.insert(c.Key()).second) return Fail(problem, c.line, "a second control " + c.Key());
    if (!c.container.empty() && !containers.count(c.container))
      return Fail(problem, KeyLine(text, span, "Container"),
                  "container " + c.container + " is not declared before it");
    // Added after the control's own container check, so a control cannot contain itself. FindKind
    // cannot return null here, as ReadControl has accepted the kind.
    if (FindKind(c.kind)->container) containers.insert(c.Key());
    spec->controls.push_back(std::move(c));
  }
  return true;
}

}  // namespace forms
