#include "manager/unitviews/SoftwareList.h"

#include <filesystem>

#include "base/text/VbStrings.h"
#include "common/software/SoftInfo.h"
#include "common/software/VersionCompare.h"

namespace unitviews {

std::vector<ScannedFile> ReadScannedFiles(const std::string& software) {
  std::vector<ScannedFile> files;
  std::size_t pos = 0;
  while (pos < software.size() && software.find(';', pos) != std::string::npos) {
    ScannedFile f;
    f.start = pos + 1;
    std::string* values[] = {&f.path, &f.size, &f.date, &f.version};
    std::size_t at = software.find(';', pos);
    for (std::string* v : values) {
      if (at == std::string::npos) break;  // a short last entry
      const std::size_t end = software.find(';', at + 1);
      *v = software.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
      at = end;
    }
    files.push_back(std::move(f));
    if (at == std::string::npos) break;
    pos = at;
  }
  return files;
}

void FillSoftwareList(ui::KeyedList& list, const UnitRow& row, const std::string& databaseFolder) {
  list.Clear();
  const jet::Value software = Column(row, "Software");
  if (!software.IsNull()) {
    const software::SoftInfo info = software::ReadSoftInfo(
        std::filesystem::path(databaseFolder) / software::kSoftInfoFile, kSoftwareDefinitionLimit);
    for (const ScannedFile& f : ReadScannedFiles(software.ToText())) {
      const std::string path = text::UCase(f.path);
      for (std::size_t n = 0; n < info.programs.size(); ++n) {
        const software::ProgramDefinition& d = info.programs[n];
        const std::string name = text::UCase(d.progName.substr(0, d.progName.find('*')));
        if (path.find(name) == std::string::npos) continue;
        if ((!d.minVer.empty() || !d.maxVer.empty()) && !f.version.empty() &&
            !software::VersionInRange(f.version, d.minVer, d.maxVer)) {
          continue;
        }
        list.AddRow({f.path + std::to_string(f.start) + std::to_string(n + 1),
                     d.title,
                     "software",
                     {f.version, f.path, "", f.date, f.size}});
      }
    }
  }
  const jet::Value reg = Column(row, "RegSoftware");
  if (reg.IsNull() || reg.ToText().empty()) return;
  std::string listText = reg.ToText();
  if (!listText.empty() && listText[0] == ';') listText.erase(0, 1);
  const std::vector<std::string> entries = text::Split(text::Trim(listText), ";");
  for (std::size_t k = 0; k < entries.size(); ++k) {
    std::vector<std::string> p = text::Split(entries[k], "|");
    if (p.empty() || p[0].empty()) continue;
    if (p.size() == 6 && (!p[4].empty() || !p[5].empty())) continue;  // an update of a program
    p.resize(std::max<std::size_t>(p.size(), 4));
    list.AddRow({p[0] + std::to_string(k), p[0], "software", {p[1], p[2], p[3], "", ""}});
  }
}

}  // namespace unitviews
