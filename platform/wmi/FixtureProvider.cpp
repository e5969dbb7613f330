/*
 * Answers queries for WMI classes, instances and logins from a text file instead of a live system.
 * Load reads the file and Parse goes through it line by line: "@" directives declare hosts,
 * logins, namespaces and classes, a "[namespace:class]" header starts an instance, and the
 * property lines below it fill that instance. Lines that do not parse are counted and skipped, so
 * parsing goes on after them. The lookups then work on the stored data, and FindNamespace may add
 * a standard namespace even during a lookup.
 */
#include "platform/wmi/FixtureProvider.h"

#include <fstream>
#include <sstream>

#include "base/text/Ascii.h"
#include "platform/wmi/Wql.h"

namespace wmi {
namespace {

std::string Trimmed(const std::string& s) {
  return std::string(text::TrimSet(s, " \t\r"));
}

// Only a doubled backslash and backslash-n are escapes; any other backslash stays, also one at the
// end. The index skips both characters of a pair, so two backslashes followed by n give one
// backslash and a plain n, not a line break.
std::string Unescaped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == 'n')) {
      out += s[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// One element of the given type; false when the text does not fit it.
bool Element(const std::string& type, const std::string& text, Value* v, CimType* cim) {
  // Requires the whole text to be used: "12x" stops after 2 of 3 characters and is refused. stoll
  // throws on text without digits or out of 64-bit range, which also ends as false.
  auto whole = [&](CimType t) {
    try {
      std::size_t used = 0;
      long long n = std::stoll(text, &used);
      if (used != text.size()) return false;
      *v = Value::Integer(n);
      *cim = t;
      return true;
    } catch (...) {
      return false;
    }
  };
  if (type == "s" || type == "key") {
    *v = Value(Unescaped(text));
    *cim = CimType::kString;
    return true;
  }
  if (type == "dt") {
    *v = Value(text);
    *cim = CimType::kDatetime;
    return true;
  }
  if (type == "ref") {
    *v = Value(text);  // a path keeps its own escapes
    *cim = CimType::kReference;
    return true;
  }
  // Kept as text so that counts above the signed 64-bit range survive; a sign or an empty text is
  // refused.
  if (type == "u64") {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *v = Value(text);
    *cim = CimType::kUint64;
    return true;
  }
  if (type == "b") {
    if (text != "true" && text != "false") return false;
    *v = Value::Boolean(text == "true");
    *cim = CimType::kBoolean;
    return true;
  }
  if (type == "r") {
    try {
      std::size_t used = 0;
      double d = std::stod(text, &used);
      if (used != text.size()) return false;
      *v = Value::Real(d);
      *cim = CimType::kReal64;
      return true;
    } catch (...) {
      return false;
    }
  }
  if (type == "i") return whole(CimType::kSint32);
  if (type == "u8") return whole(CimType::kUint8);
  if (type == "u16") return whole(CimType::kUint16);
  if (type == "u32") return whole(CimType::kUint32);
  return false;
}

}  // namespace

bool FixtureProvider::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str());
}

// An entry already stored wins, before the missing list is looked at. Without create, a standard
// namespace that is not listed as missing is added on first use, so a lookup can change the stored
// data; other unknown names give null.
FixtureProvider::NamespaceData* FixtureProvider::FindNamespace(const std::string& nameSpace,
                                                               bool create) {
  for (NamespaceData& n : namespaces_) {
    if (SameName(n.name, nameSpace)) return &n;
  }
  if (!create) {
    // Every machine has the three namespaces the callers open, unless the file says otherwise.
    bool standard = false;
    for (const char* s : {"root\\cimv2", "root\\WMI", "root\\default"}) {
      standard = standard || SameName(s, nameSpace);
    }
    for (const std::string& m : missing_) standard = standard && !SameName(m, nameSpace);
    if (!standard) return nullptr;
  }
  namespaces_.push_back(NamespaceData{nameSpace, {}});
  // The registry class comes with this namespace however it was created, so a file need not
  // declare it.
  if (SameName(nameSpace, "root\\default")) {
    ClassData reg;
    reg.info.name = "StdRegProv";
    namespaces_.back().classes.push_back(std::move(reg));
  }
  return &namespaces_.back();
}

// With create the result is never null, which Parse relies on. The class keeps the spelling of its
// first mention.
FixtureProvider::ClassData* FixtureProvider::FindClass(const std::string& nameSpace,
                                                       const std::string& className, bool create) {
  NamespaceData* n = FindNamespace(nameSpace, create);
  if (!n) return nullptr;
  for (ClassData& c : n->classes) {
    if (SameName(c.info.name, className)) return &c;
  }
  if (!create) return nullptr;
  ClassData c;
  c.info.name = className;
  n->classes.push_back(std::move(c));
  return &n->classes.back();
}

// Returns true whatever the lines hold; problems show only in the bad line count. A property line
// needs an open instance, so current and instance are set and cleared together.
bool FixtureProvider::Parse(const std::string& text) {
  std::istringstream in(text);
  ClassData* current = nullptr;
  Object* instance = nullptr;
  std::string nsOfCurrent, classOfCurrent;
  for (std::string raw; std::getline(in, raw);) {
    // Trimming also removes the carriage return that a binary read leaves at the end of a line.
    std::string line = Trimmed(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '@') {
      std::vector<std::string> w = Words(line);
      // The line starts with "@", so there is at least one word and w[0] exists.
      if (w[0] == "@host" && w.size() == 2) {
        hosts_.push_back(w[1]);
      } else if (w[0] == "@login" && w.size() == 4) {
        logins_[text::AsciiUpper(w[1])] = {w[2], w[3]};
      } else if ((w[0] == "@class" || w[0] == "@unsupported") && w.size() == 3) {
        // Declares the class even without instances, so that a query for it succeeds with an empty
        // list. Property lines that follow need a new header first.
        ClassData* c = FindClass(w[1], w[2], true);
        c->unsupported = w[0] == "@unsupported";
        current = nullptr;
        instance = nullptr;
      } else if (w[0] == "@missing" && w.size() == 2) {
        missing_.push_back(w[1]);
      } else if (w[0] == "@namespace" && w.size() == 2) {
        FindNamespace(w[1], true);
      } else {
        ++badLines_;
      }
      continue;
    }
    if (line[0] == '[') {
      std::size_t colon = line.find(':');
      if (line.back() != ']' || colon == std::string::npos) {
        ++badLines_;
        current = nullptr;
        instance = nullptr;
        continue;
      }
      nsOfCurrent = line.substr(1, colon - 1);
      // The length leaves out the closing bracket: in "[a:bc]" the size is 6 and the colon is at
      // 2, so 2 characters from position 3 give "bc".
      classOfCurrent = line.substr(colon + 1, line.size() - colon - 2);
      current = FindClass(nsOfCurrent, classOfCurrent, true);
      // Each header adds a new instance, also when the same class was named before.
      current->instances.emplace_back(current->info.name);
      instance = &current->instances.back();
      continue;
    }
    if (!instance) {
      ++badLines_;
      continue;
    }
    // Name [: type] [= value]
    std::size_t eq = line.find('=');
    std::string head = Trimmed(line.substr(0, eq));
    std::string value = eq == std::string::npos ? std::string() : Trimmed(line.substr(eq + 1));
    std::string name = head, type = "s";
    // The colon is sought left of the "=" only, so times and paths in the value are left alone.
    if (std::size_t c = head.find(':'); c != std::string::npos) {
      name = Trimmed(head.substr(0, c));
      type = Trimmed(head.substr(c + 1));
    }
    if (name.empty()) {
      ++badLines_;
      continue;
    }
    // Anything after the "=" is ignored for a null property.
    if (type == "null") {
      instance->Set(name, Value::Null());
      continue;
    }
    const bool array = type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0;
    if (array) type.resize(type.size() - 2);
    CimType cim = CimType::kString;
    Value v;
    bool ok = true;
    if (array) {
      std::vector<Value> items;
      std::size_t start = 0;
      // An empty value gives an empty array. Splitting comes before unescaping, so an element
      // cannot contain "|"; "a||b" gives three texts, the middle one empty.
      while (!value.empty() && ok) {
        std::size_t bar = value.find('|', start);
        Value item;
        // For the last element bar is npos and the count becomes huge; substr cuts it at the end
        // of the text.
        ok = Element(type, value.substr(start, bar - start), &item, &cim);
        items.push_back(item);
        if (bar == std::string::npos) break;
        start = bar + 1;
      }
      v = Value::Array(std::move(items));
    } else {
      ok = Element(type, value, &v, &cim);
    }
    if (!ok) {
      ++badLines_;
      continue;
    }
    instance->Set(name, v, cim, type == "key");
    // One reference property in one instance marks the whole class as an association.
    if (cim == CimType::kReference) current->info.association = true;
  }
  return true;
}

bool FixtureProvider::NamesHost(const std::string& host) const {
  for (const std::string& h : hosts_) {
    if (SameName(h, host)) return true;
  }
  return false;
}

// The namespace is checked before the class so that the caller can tell the two errors apart. On
// any error the list stays empty, and an unsupported class is refused even if the file gives it
// instances.
HResult FixtureProvider::Instances(const std::string& nameSpace, const std::string& className,
                                   std::vector<Object>* out) {
  out->clear();
  if (!FindNamespace(nameSpace, false)) return kInvalidNamespace;
  ClassData* c = FindClass(nameSpace, className, false);
  if (!c) return kInvalidClass;
  if (c->unsupported) return kNotSupported;
  *out = c->instances;
  return kOk;
}

bool FixtureProvider::Classes(const std::string& nameSpace, std::vector<ClassInfo>* out) {
  out->clear();
  NamespaceData* n = FindNamespace(nameSpace, false);
  if (!n) return false;
  // Unsupported classes are listed too; only asking for their instances fails.
  for (const ClassData& c : n->classes) out->push_back(c.info);
  return true;
}

bool FixtureProvider::Login(const std::string& host, std::string* user, std::string* password) {
  // Parse stores the host in upper case, so the lookup must do the same.
  auto it = logins_.find(text::AsciiUpper(host));
  if (it == logins_.end()) return false;
  *user = it->second.first;
  *password = it->second.second;
  return true;
}

}  // namespace wmi
