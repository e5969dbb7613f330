/*
 * Reads and writes the program definitions as INI text, and one switch in a second INI file. A
 * program's title is both the value of its numbered Software key and the name of the section with
 * its details, which is how ReadSoftInfo gets from one to the other. WriteSoftInfo checks the
 * titles, then has SoftInfoText lay out the whole file.
 */
#include "common/software/SoftInfo.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "base/text/Cp1252.h"
#include "base/text/VbStrings.h"
#include "platform/fs/Files.h"
#include "platform/ini/Profile.h"

namespace software {

SoftInfo ReadSoftInfo(const std::filesystem::path& file, std::size_t limit) {
  SoftInfo info;
  // Read once: a lookup per value would read the file again each time.
  std::string bytes;
  // When no file is found bytes stays empty, and the lookups below fall back on their defaults:
  // scanning on, no programs.
  if (const std::filesystem::path found =
          fsys::FindNoCase(file.parent_path(), file.filename().string());
      !found.empty()) {
    std::ifstream in(found, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  auto get = [&](const std::string& section, const std::string& key, const char* def) {
    return ini::GetProfileStringOfText(section, key, def, bytes);
  };
  info.scanInstSW = get("General", "ScanInstSW", "1") == "1";
  for (std::size_t i = 1; i <= limit; ++i) {
    const std::string title = get("General", "Software" + std::to_string(i), "");
    // The first gap ends the list: with Software1 and Software3 present, only Software1 is read.
    if (title.empty()) break;
    info.programs.push_back(
        {title, get(title, "ProgName", ""), get(title, "MinVer", ""), get(title, "MaxVer", "")});
  }
  return info;
}

std::string JoinVersion(const std::string& a, const std::string& b, const std::string& c) {
  // "5", "" and "2" give "5.0.2". Three empty parts give "0.0.0", not the empty text that
  // VersionInRange takes as an open bound.
  auto part = [](const std::string& s) { return s.empty() ? std::string("0") : s; };
  return part(a) + "." + part(b) + "." + part(c);
}

std::string TitleProblem(const std::string& title) {
  if (title.find(']') != std::string::npos) return "\"]\"";
  // The length 3 is needed: without it the set would end before its NUL character.
  if (title.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return "line break";
  return {};
}

std::string SoftInfoText(const SoftInfo& info) {
  std::vector<ProgramDefinition> programs;
  std::map<std::string, std::size_t> at;  // upper-cased title
  for (const ProgramDefinition& p : info.programs) {
    // programs.size() is the index the row gets if it is pushed below; for a title already seen,
    // the stored index stays.
    auto [it, added] = at.try_emplace(text::UCase(p.title), programs.size());
    if (added) {
      programs.push_back(p);
    } else {
      // Saved before the row is overwritten, so the first spelling survives: "Foo" with MinVer 1
      // and then "FOO" with MinVer 2 leave one program "Foo" with MinVer 2.
      const std::string title = programs[it->second].title;
      programs[it->second] = p;
      programs[it->second].title = title;
    }
  }
  std::string out = "[General]\r\nScanInstSW=";
  out += info.scanInstSW ? "1" : "0";
  out += "\r\n";
  for (std::size_t i = 0; i < programs.size(); ++i) {
    // Numbered after the merging, from 1 and without gaps, because ReadSoftInfo stops at the first
    // missing number.
    out += "Software" + std::to_string(i + 1) + "=" + programs[i].title + "\r\n";
  }
  for (const ProgramDefinition& p : programs) {
    out += "[" + p.title + "]\r\nProgName=" + p.progName + "\r\nMinVer=" + p.minVer +
           "\r\nMaxVer=" + p.maxVer + "\r\n";
  }
  return text::Utf8ToCp1252(out);
}

bool WriteSoftInfo(const std::filesystem::path& file, const SoftInfo& info, std::string* error) {
  // All titles are checked before anything is written, so one refused title leaves the file
  // untouched.
  for (const ProgramDefinition& p : info.programs) {
    if (const std::string problem = TitleProblem(p.title); !problem.empty()) {
      if (error != nullptr) *error = p.title + ": " + problem;
      return false;
    }
  }
  if (int err = fsys::WriteFileAtomic(file, SoftInfoText(info)); err != 0) {
    if (error != nullptr) *error = file.string() + ": " + std::strerror(err);
    return false;
  }
  return true;
}

bool ReadSoftInfoSwitch(const std::filesystem::path& agentIni) {
  // Only the exact text "1" is on; "01" or "yes" reads as off.
  return ini::GetPrivateProfileString("Options", "SoftInfo", "1", agentIni) == "1";
}

bool WriteSoftInfoSwitch(const std::filesystem::path& agentIni, bool on) {
  return ini::WritePrivateProfileString("Options", "SoftInfo", on ? "1" : "0", agentIni);
}

}  // namespace software
