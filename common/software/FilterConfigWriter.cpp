/*
 * Stores the software filter in two separate places: the patterns as an XML document, built by
 * FilterConfigText and put on disk by WriteFilterConfig, and the switches as registry values by
 * WriteFilterSwitches. Neither write depends on the other or undoes it.
 */
#include "common/software/FilterConfigWriter.h"

#include <pugixml.hpp>

#include <cstring>
#include <sstream>

#include "common/registry/Registry.h"
#include "common/software/SoftwareFilter.h"
#include "platform/fs/Files.h"

namespace software {

// The list an entry stands in decides its group; its exclude flag is not looked at.
std::string FilterConfigText(const std::vector<FilterEntry>& includes,
                             const std::vector<FilterEntry>& excludes) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("FilterConfig");
  auto group = [&](const char* name, const std::vector<FilterEntry>& entries) {
    // With both lists empty only the root is written. LoadSoftwareFilter reads that as a filter
    // without entries, whereas a missing file would bring in the built-in patterns.
    if (entries.empty()) return;
    pugi::xml_node node = root.append_child(name);
    for (const FilterEntry& e : entries) {
      // The text is set raw and escaped by save, so a pattern with & or < keeps the document
      // well-formed.
      node.append_child("FilterString").text().set(e.software.c_str());
    }
  };
  group("Include", includes);
  group("Exclude", excludes);
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

bool WriteFilterConfig(const std::filesystem::path& file, const std::vector<FilterEntry>& includes,
                       const std::vector<FilterEntry>& excludes, std::string* error) {
  if (int err = fsys::WriteFileAtomic(file, FilterConfigText(includes, excludes)); err != 0) {
    if (error != nullptr) *error = file.string() + ": " + std::strerror(err);
    return false;
  }
  return true;
}

bool WriteFilterSwitches(bool on, bool includeOnly, std::string* error) {
  if (long rc = registry::CreateRegKey(kManagerKey, reg::kHkeyCurrentUser); rc != 0) {
    if (error != nullptr) *error = std::string(kManagerKey).append(": ").append(std::to_string(rc));
    return false;
  }
  // The values are written in this order and the first failure ends the loop, so SoftwareFilter
  // may already be changed when false is returned.
  for (const auto& [name, value] :
       {std::pair{"SoftwareFilter", on}, std::pair{"SoftwareFilterIncludeOnly", includeOnly}}) {
    const long rc = registry::SetRegValue(reg::kHkeyCurrentUser, kManagerKey, name,
                                          std::int32_t{value ? 1 : 0}, reg::kRegDword);
    if (rc != 0) {
      if (error != nullptr) *error = std::string(name) + ": " + std::to_string(rc);
      return false;
    }
  }
  return true;
}

}  // namespace software
