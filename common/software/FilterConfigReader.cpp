/*
 * Parses the XML with pugixml and flattens it into a list of entries. ReadFilterConfig walks the
 * groups under the root; each node it keeps in a group becomes one entry, whose text AppendText
 * gathers recursively. The group alone decides whether the entry excludes.
 */
#include "common/software/FilterConfigReader.h"

#include <pugixml.hpp>

#include <cstring>

namespace software {
namespace {

bool IsBlank(const char* s) {
  for (; *s != '\0'; ++s) {
    if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
  }
  return true;
}

// The text of a node and everything under it, as the document's text content.
void AppendText(const pugi::xml_node& node, std::string* out) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
    out->append(node.value());
    return;
  }
  for (const pugi::xml_node& child : node.children()) AppendText(child, out);
}

}  // namespace

bool ReadFilterConfig(std::string_view xml, std::vector<FilterEntry>* entries, std::string* error) {
  entries->clear();
  pugi::xml_document doc;
  // A pattern of blanks alone is kept; blanks between the elements are layout.
  const pugi::xml_parse_result result =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!result) {
    if (error != nullptr) {
      *error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
    }
    return false;
  }
  const pugi::xml_node root = doc.document_element();
  if (!root) {
    if (error != nullptr) *error = "No document element found";
    return false;
  }
  for (const pugi::xml_node& group : root.children()) {
    if (group.type() != pugi::node_element) continue;
    const bool include = std::strcmp(group.name(), "Include") == 0;
    const bool exclude = std::strcmp(group.name(), "Exclude") == 0;
    if (!include && !exclude) continue;
    for (const pugi::xml_node& child : group.children()) {
      // The parse flags keep a blank text only when it is its parent's sole child, so this skips
      // the blanks of a group that holds nothing else. Other text directly in a group does become
      // an entry.
      if (child.type() == pugi::node_pcdata && IsBlank(child.value())) continue;
      FilterEntry entry;
      entry.exclude = exclude;
      // The child's element name is not checked, and text in nested elements is joined: "Foo"
      // followed by an element holding "Bar" gives "FooBar". An empty element still adds an entry,
      // with empty text.
      AppendText(child, &entry.software);
      entries->push_back(std::move(entry));
    }
  }
  return true;
}

}  // namespace software
