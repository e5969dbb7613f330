// Build-time tool: checks the form files of a program (resources/forms/<program>/*.json) and
// compiles them, with the icons they name, into a C++ source. A fault stops the build with the
// file and line.
//
// Usage: GenForms <output.cpp> <program> <icon folder> <form files...>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include <QJsonArray>

#include "common/strings/StringTables.h"
#include "manager/forms/FormFile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDelimiter = "zvform";

bool ReadAll(const fs::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

void PictureKeys(const QJsonObject& o, std::set<std::string>* keys) {
  if (o.value("Picture").isString()) keys->insert(o.value("Picture").toString().toStdString());
  for (const QJsonValue& v : o.value("Images").toArray())
    if (v.isString()) keys->insert(v.toString().toStdString());
}

std::string Escaped(const std::string& bytes) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += "\\x";
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: GenForms <output.cpp> <program> <icon folder> <form files...>\n";
    return 2;
  }
  const fs::path output = argv[1];
  const std::string program = argv[2];
  const fs::path icons = argv[3];
  auto iconFile = [&](const std::string& key) { return icons / (key + ".png"); };
  forms::Checks checks;
  checks.stringExists = [&](int id) {
    return strings::HasResString(program, id, strings::Language::kEnglish) &&
           strings::HasResString(program, id, strings::Language::kNorwegian);
  };
  checks.pictureExists = [&](const std::string& key) {
    return key.find('/') == std::string::npos && fs::is_regular_file(iconFile(key));
  };

  std::ostringstream files;
  std::set<std::string> names;
  std::set<std::string> pictures;
  for (int i = 4; i < argc; ++i) {
    const fs::path path = argv[i];
    std::string text;
    if (!ReadAll(path, &text)) {
      std::cerr << path.string() << ": error: cannot be read\n";
      return 1;
    }
    forms::FormSpec spec;
    forms::Problem problem;
    if (!forms::ReadFormFile(text, checks, &spec, &problem)) {
      std::cerr << path.string() << ":" << problem.line << ": error: " << problem.message << "\n";
      return 1;
    }
    if (spec.name != path.stem().string()) {
      std::cerr << path.string() << ":1: error: the form " << spec.name
                << " lies in a file of another name\n";
      return 1;
    }
    if (text.find(std::string(")") + kDelimiter) != std::string::npos) {
      std::cerr << path.string() << ":1: error: the text holds the end mark )" << kDelimiter
                << "\n";
      return 1;
    }
    names.insert(spec.name);
    PictureKeys(spec.properties, &pictures);
    for (const forms::ControlSpec& c : spec.controls) PictureKeys(c.properties, &pictures);
    files << "    {\"" << spec.name << "\", R\"" << kDelimiter << "(" << text << ")" << kDelimiter
          << "\"},\n";
  }

  // A picture drawn at twice its size too (key@2x) goes along with it.
  for (const std::string& key : std::set<std::string>(pictures))
    if (fs::is_regular_file(iconFile(key + "@2x"))) pictures.insert(key + "@2x");
  std::ostringstream iconTable;
  for (const std::string& key : pictures) {
    std::string png;
    if (!ReadAll(iconFile(key), &png)) {
      std::cerr << iconFile(key).string() << ": error: cannot be read\n";
      return 1;
    }
    iconTable << "    {\"" << key << "\", {\"" << Escaped(png) << "\", " << png.size() << "}},\n";
  }

  std::ostringstream out;
  out << "// Generated from resources/forms by GenForms; do not edit.\n"
      << "#include \"manager/forms/FormFileData.h\"\n\n"
      << "namespace forms {\n\n"
      << "const FormFileText kFormFiles[] = {\n"
      << files.str() << "    {{}, {}}};\n"
      << "const std::size_t kFormFileCount = " << names.size() << ";\n\n"
      << "const IconBytes kIcons[] = {\n"
      << iconTable.str() << "    {{}, {}}};\n"
      << "const std::size_t kIconCount = " << pictures.size() << ";\n\n"
      << "}  // namespace forms\n";
  // Only a changed text touches the file, so nothing recompiles for nothing.
  std::string old;
  if (ReadAll(output, &old) && old == out.str()) return 0;
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file << out.str();
  return file ? 0 : 1;
}
