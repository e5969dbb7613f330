#include "snmpbrowser/control/TreeFile.h"

#include <cerrno>
#include <cstdlib>

#include "base/text/Cp1252.h"
#include "base/text/VbStrings.h"
#include "common/text/VbFormat.h"
#include "platform/fs/Files.h"
#include "snmpbrowser/SnmpRequests.h"

namespace snmpbrowser {
namespace {

constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";
constexpr const char* kSysName = "1.3.6.1.2.1.1.5.0";
constexpr const char* kCrLf = "\r\n";

// The lines of a text, each ended by CR LF. A last line without one is left out: a text cut
// inside a line would otherwise add a node of that line and the fields of the line before.
std::vector<std::string_view> CrLfLines(std::string_view data) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  for (std::size_t end; (end = data.find(kCrLf, pos)) != std::string_view::npos; pos = end + 2)
    lines.push_back(data.substr(pos, end - pos));
  return lines;
}

// The characters from 1-based start, count of them: false (field left as it was) for a cut
// of negative length or start, as the runtime refuses them.
bool Cut(std::string_view line, long start, long count, std::string* field) {
  if (start < 1 || count < 0) return false;
  const std::size_t from = static_cast<std::size_t>(start - 1);
  *field = from >= line.size() ? std::string() : std::string(line.substr(from, count));
  return true;
}

long Find1(std::string_view line, const char* marker) {
  const std::size_t at = line.find(marker);
  return at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
}

// The leading number of a text, as the runtime's Val reads it (0 when there is none); any
// number outside the image list is refused alike.
int LeadingNumber(const std::string& s) {
  const double v = text::Val(s);
  return v > -1e6 && v < 1e6 ? static_cast<int>(v) : 0;
}

}  // namespace

void SnmpTree::AddTreeview(std::string& host, std::string&, std::string& snmpObject,
                           std::string& snmpValue, std::string& SNMPCommunity) {
  const SnmpState& s = State();
  const bool inWalk =
      !s.LastAnswerOid.empty() && s.LastAnswerOid.find(s.WalkRoot) != std::string::npos;
  if (!inWalk && s.RequestKind != "GetRequest") return;
  FileAnswer(host, snmpObject, snmpValue, SNMPCommunity);
}

void SnmpTree::FileAnswer(const std::string& host, std::string& oid, std::string& value,
                          const std::string& community) {
  if (value.empty()) return;
  DeviceKnowledge& knowledge = Knowledge();
  std::string image = "default";
  std::string vendor;
  if (oid == kSysObjectId) vendor = knowledge.IdentifyVendor(value, image);
  tree_.AddNode("", host, host, image);
  tree_.AddNode(host, host + "community", "Community: " + community, "default");
  if (oid == kSysObjectId) tree_.AddNode(host, host + oid + oid, vendor, image);
  if (oid == kSysName) {
    const BrowserNode* h = tree_.Find(host);
    if (h && h->text.find(value) == std::string::npos) {
      tree_.SetNodeText(host, h->text + " (" + value + ")");
    }
  }
  image = "default";
  std::string parentOid, keyOid, parentImage;
  bool prepend = false;
  bool replace = false;
  const std::string caption = knowledge.DecodeDeviceInfo(oid, value, parentOid, image, keyOid,
                                                         parentImage, prepend, replace);
  if (!keyOid.empty()) oid = keyOid;
  if (value.empty()) return;
  // The section is the request's caption; an empty one gives the host's own key, refused,
  // so its values go under the host.
  const std::string section = State().RequestCaption;
  tree_.AddNode(host, host + section, section, image);
  const std::string parent = parentOid.empty() ? host + section : host + parentOid;
  const std::string key = host + oid;
  if (tree_.AddNode(parent, key, caption + value, image) == ui::kErrKeyNotUnique) {
    const BrowserNode* n = tree_.Find(key);
    if (!keyOid.empty()) {
      std::string text = prepend ? value + " " + n->text : n->text + " " + value;
      if (replace) text = value;
      tree_.SetNodeText(key, text);
    } else {
      tree_.SetNodeText(key, caption + value);
      if (parentOid.empty()) tree_.SetNodeImage(key, image);
    }
  }
  if (!parentImage.empty()) {
    const std::string up = tree_.ParentKey(key);
    if (!up.empty()) tree_.SetNodeImage(up, parentImage);
  }
}

std::string SafeField(const std::string& field) {
  std::string out;
  out.reserve(field.size() + 1);
  // At the field's start the marker before it would complete one.
  if (!field.empty() && std::string_view("PKTI").find(field[0]) != std::string_view::npos &&
      (field.size() == 1 || field[1] == '|')) {
    out += ' ';
  }
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < field.size() && field[i + 1] == '\n') ++i;
      out += ' ';
    } else if (c == '|' && i + 1 < field.size() &&
               std::string_view("PKTI").find(field[i + 1]) != std::string_view::npos &&
               (i + 2 == field.size() || field[i + 2] == '|')) {
      // Also at the field's end, where the marker that follows would complete it.
      out += "| ";
    } else {
      out += c;
    }
  }
  return out;
}

std::string TreeTextLine(const std::string& parent, const std::string& key, const std::string& text,
                         const std::string& image) {
  return SafeField(parent) + "|P|" + SafeField(key) + "|K|" + SafeField(text) + "|T|" +
         SafeField(image) + "|I|" + kCrLf;
}

std::string SnmpTree::GetDataFile() const {
  std::string out;
  for (const auto& n : tree_.Nodes()) {
    const bool top = !n->parent || n->parent->key.empty();
    out += TreeTextLine(top ? "root" : n->parent->key, n->key, n->text, n->image);
  }
  return out;
}

void SnmpTree::LoadTreeLines(const std::string& data, bool debugOpt) {
  std::string parent, key, text, image;  // a field cut wrongly keeps the line before's
  for (std::string_view line : CrLfLines(data)) {
    const long p = Find1(line, "|P|");
    const long k = Find1(line, "|K|");
    const long t = Find1(line, "|T|");
    const long i = Find1(line, "|I|");
    Cut(line, 1, p - 1, &parent);
    Cut(line, p + 3, k - (p + 3), &key);
    Cut(line, k + 3, t - (k + 3), &text);
    Cut(line, t + 3, i - (t + 3), &image);
    const std::string shown = debugOpt ? text + " - " + key : text;
    const std::string under = parent == "root" ? std::string() : parent;
    // A top node whose parent field is empty would land at the top as well: keep it out.
    if (under.empty() && parent != "root") continue;
    if (tree_.AddNode(under, key, shown, image) == ui::kErrElementNotFound) {
      tree_.AddNodeNumbered(under, key, shown, LeadingNumber(image));
    }
  }
}

void SnmpTree::LoadOlderLines(const std::string& data) {
  const std::vector<std::string_view> lines = CrLfLines(data);
  if (lines.empty()) return;
  const std::string host(lines[0].substr(5));
  const std::string community = lines.size() > 1 ? text::Mid(lines[1], 11) : std::string();
  for (std::string_view line : lines) {
    if (line == "Host:" + host || line == "Community:" + community) continue;
    std::vector<std::string> fields = text::Split(line, "|");
    if (fields.size() >= 2) State().RequestCaption = fields[1];
    if (fields.size() < 3) continue;
    FileAnswer(host, fields[0], fields[2], community);
  }
}

void SnmpTree::LoadText(const std::string& data, bool debugOpt) {
  // A text past the bound is damaged: it adds nothing, as one of neither form.
  const bool readable = data.size() <= kMaxTreeTextBytes;
  if (readable && data.rfind("root|", 0) == 0) {
    LoadTreeLines(data, debugOpt);
  } else if (readable && data.rfind("Host:", 0) == 0) {
    LoadOlderLines(data);
  }
  if (data.empty() || tree_.size() == 0) return;
  const BrowserNode& first = *tree_.Nodes().front();
  tree_.Expand(first.key);
  tree_.SetNodeText(first.key, first.text + " [Offline]");
}

bool ReadZvbFile(const std::filesystem::path& path, std::string* text) {
  std::string bytes;
  if (!fsys::ReadRegularFile(path, kMaxTreeTextBytes, &bytes)) {
    if (errno == EINVAL) {
      std::error_code ec;
      if (std::filesystem::is_regular_file(path, ec)) errno = EFBIG;
    }
    return false;
  }
  // Lines end at CR LF or a lone CR, as the runtime's line input reads them.
  std::string out;
  out.reserve(bytes.size() + 2);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\r', start);
    if (end == std::string::npos) end = bytes.size();
    out += text::Cp1252ToUtf8(std::string_view(bytes).substr(start, end - start));
    out += kCrLf;
    start = end + 1;
    if (start < bytes.size() && end < bytes.size() && bytes[start] == '\n') ++start;
    if (out.size() > kMaxTreeTextBytes) {
      errno = EFBIG;
      return false;
    }
  }
  *text += out;
  return true;
}

int WriteZvbFile(const std::filesystem::path& path, const std::string& text) {
  return fsys::WriteFileAtomic(path, text::Utf8ToCp1252(text), 0600);
}

std::string WithZvbExtension(const std::string& chosen) {
  if (chosen.empty()) return chosen;
  if (text::Len(chosen) < 5 || text::UCase(text::Right(chosen, 4)) != ".ZVB") {
    return chosen + ".zvb";
  }
  return chosen;
}

}  // namespace snmpbrowser
