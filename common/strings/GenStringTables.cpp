// Build-time tool: compiles the string table files (resources/strings/<program>.<en|no>.txt)
// into a C++ source, so that the programs read no file at run time.
//
// Usage: GenStringTables <output.cpp> <table files...>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Table {
  std::map<int, std::string> lang[2];  // 0 English, 1 Norwegian
  std::string file[2];
};

bool Fail(const std::string& where, const std::string& why) {
  std::cerr << where << ": error: " << why << "\n";
  return false;
}

bool ValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80             ? 1
              : (b & 0xE0) == 0xC0 ? 2
              : (b & 0xF0) == 0xE0 ? 3
              : (b & 0xF8) == 0xF0 ? 4
                                   : 0;
    if (len == 0 || (len == 2 && b < 0xC2) || i + len > s.size()) return false;
    for (int k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

bool Unescape(const std::string& in, std::string* out, std::string* why) {
  out->clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out->push_back(in[i]);
      continue;
    }
    if (++i == in.size()) return *why = "a lone \\ at the end", false;
    switch (in[i]) {
      case 'n':
        out->push_back('\n');
        break;
      case 'r':
        out->push_back('\r');
        break;
      case 't':
        out->push_back('\t');
        break;
      case 's':
        out->push_back(' ');
        break;
      case '\\':
        out->push_back('\\');
        break;
      default:
        return *why = std::string("unknown escape \\") + in[i], false;
    }
  }
  return true;
}

bool ReadTable(const std::filesystem::path& path, std::map<std::string, Table>* tables) {
  std::string name = path.filename().string();
  std::size_t dot = name.find('.');
  std::string program = name.substr(0, dot);
  std::string rest = dot == std::string::npos ? "" : name.substr(dot);
  int lang = rest == ".en.txt" ? 0 : rest == ".no.txt" ? 1 : -1;
  if (program.empty() || lang < 0) {
    return Fail(path.string(), "the name must be <program>.en.txt or <program>.no.txt");
  }
  for (char c : program) {
    if (!(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9') && c != '_') {
      return Fail(path.string(), "a program name holds only a-z, 0-9 and _");
    }
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(path.string(), "cannot be read");
  Table& t = (*tables)[program];
  t.file[lang] = path.string();
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string where = path.string() + ":" + std::to_string(number);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::size_t tab = line.find('\t');
    std::string digits = line.substr(0, tab);
    if (tab == std::string::npos || digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return Fail(where, "expected a number, a TAB and the text");
    }
    int id = std::stoi(digits);
    std::string raw = line.substr(tab + 1);
    if (!raw.empty() && (raw.front() == ' ' || raw.back() == ' ' || raw.back() == '\t')) {
      return Fail(where, "a blank at either end of a text is written \\s");
    }
    std::string text, why;
    if (!Unescape(raw, &text, &why)) return Fail(where, why);
    if (!ValidUtf8(text)) return Fail(where, "the text is not UTF-8");
    if (!t.lang[lang].emplace(id, text).second) {
      return Fail(where, "string " + digits + " is given twice");
    }
  }
  return true;
}

std::string Literal(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c >= 0x20 && c < 0x7F && c != '?') {
      out += ch;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: GenStringTables <output.cpp> <table files...>\n";
    return 2;
  }
  std::map<std::string, Table> tables;
  std::vector<std::string> files(argv + 2, argv + argc);
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) {
    if (!ReadTable(f, &tables)) return 1;
  }
  bool ok = true;
  for (const auto& [program, t] : tables) {
    for (int l = 0; l < 2; ++l) {
      const int other = 1 - l;
      if (t.file[l].empty()) {
        ok = Fail(t.file[other], "the table of the other language is missing");
        continue;
      }
      for (const auto& [id, text] : t.lang[l]) {
        if (!t.lang[other].count(id) && !t.file[other].empty()) {
          ok = Fail(t.file[other], "string " + std::to_string(id) + " is missing");
        }
      }
    }
  }
  if (!ok) return 1;

  std::ostringstream out;
  out << "// Generated from resources/strings by GenStringTables; do not edit.\n"
      << "#include \"common/strings/StringTableData.h\"\n\n"
      << "namespace strings::data {\nnamespace {\n";
  for (const auto& [program, t] : tables) {
    for (int l = 0; l < 2; ++l) {
      out << "const Entry k_" << program << "_" << l << "[] = {\n";
      for (const auto& [id, text] : t.lang[l])
        out << "    {" << id << ", " << Literal(text) << "},\n";
      out << "    {-1, \"\"},\n};\n";  // past the end, so that no array is empty
    }
  }
  out << "}  // namespace\n\nconst TableData kTables[] = {\n";
  for (const auto& [program, t] : tables) {
    out << "    {\"" << program << "\", {{k_" << program << "_0, " << t.lang[0].size() << "}, {k_"
        << program << "_1, " << t.lang[1].size() << "}}},\n";
  }
  out << "    {nullptr, {{nullptr, 0}, {nullptr, 0}}},\n";  // keeps the array non-empty
  out << "};\nconst std::size_t kTableCount = " << tables.size()
      << ";\n\n}  // namespace strings::data\n";

  // Rewrite only on change, so that a rebuild does not recompile for nothing.
  std::string text = out.str();
  std::ifstream old(argv[1], std::ios::binary);
  std::stringstream oldText;
  oldText << old.rdbuf();
  if (old && oldText.str() == text) return 0;
  std::ofstream o(argv[1], std::ios::binary | std::ios::trunc);
  o << text;
  o.close();
  if (!o) {
    Fail(argv[1], "cannot be written");
    return 1;
  }
  return 0;
}
