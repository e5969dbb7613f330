#pragma once
// The browser tree's answers and its text: how one answer becomes nodes, the tree text that
// GetDataFile writes, and the reading of that text (and of the older "Host:" text) back into
// the tree. The text is UTF-8 here and Windows-1252 in files.

#include <filesystem>
#include <string>

#include "platform/com/LibraryLoader.h"
#include "snmpbrowser/SnmpHooks.h"
#include "snmpbrowser/control/BrowserTree.h"

namespace snmpbrowser {

// The longest tree text (or file) that is read: the text of the largest walk is a few
// megabytes, and the tree cuts off far sooner (kMaxTreeNodes). A longer one is taken as a
// damaged file and adds nothing.
constexpr std::size_t kMaxTreeTextBytes = 16u << 20;

// Files answers in a browser tree; installed for the thread by the control that sent last.
class SnmpTree : public AnswerTree {
 public:
  explicit SnmpTree(BrowserTree& tree) : tree_(tree) {}
  // Files the answer when the request state accepts it: every answer of a get, the answers
  // of a walk while they stay under its root.
  void AddTreeview(std::string& host, std::string& snmpErrorStatus, std::string& snmpObject,
                   std::string& snmpValue, std::string& SNMPCommunity) override;
  // Files an answer whatever the request state (the older text's entries).
  void FileAnswer(const std::string& host, std::string& oid, std::string& value,
                  const std::string& community);

  std::string GetDataFile() const;
  // Adds the nodes of a tree text or an older text; a non-empty text marks the first node
  // " [Offline]" and expands it. A text longer than kMaxTreeTextBytes adds nothing.
  void LoadText(const std::string& data, bool debugOpt);

 private:
  void LoadTreeLines(const std::string& data, bool debugOpt);
  void LoadOlderLines(const std::string& data);
  BrowserTree& tree_;
};

// One line of the tree text. CR and LF in a field become a blank, and a marker inside a field
// (or one that the field would complete with the marker beside it) is broken with a blank, so
// a stored text cannot make lines or nodes of its own.
std::string TreeTextLine(const std::string& parent, const std::string& key, const std::string& text,
                         const std::string& image);
std::string SafeField(const std::string& field);

// The file's text, line by line, each line ended by CR LF; false when it cannot be read or
// is longer than kMaxTreeTextBytes (errno EFBIG).
bool ReadZvbFile(const std::filesystem::path& path, std::string* text);
// Writes the text as the file (mode 0600 when created) through a temporary name; 0 or errno.
int WriteZvbFile(const std::filesystem::path& path, const std::string& text);

// The file dialogs of the control, behind an interface so that window-less runs and tests
// choose without a window. Empty: cancelled.
class FileChooser {
 public:
  virtual ~FileChooser() = default;
  virtual std::string ShowOpenDialog() = 0;
  virtual std::string ShowSaveDialog() = 0;
};

// Without a display nobody chooses: both dialogs are cancelled.
class NoFileChooser : public FileChooser {
 public:
  std::string ShowOpenDialog() override { return {}; }
  std::string ShowSaveDialog() override { return {}; }
};

// A chosen name shorter than 5 characters, or not ending in ".ZVB" in any case, gains ".zvb".
std::string WithZvbExtension(const std::string& chosen);
// The dialogs' start folder: the folder of the control library's own file, where its window
// module lies too (each module holds its own copy of this function).
inline std::filesystem::path LibraryFolder() {
  const std::filesystem::path self =
      com::FileHolding(reinterpret_cast<const void*>(&LibraryFolder));
  return self.empty() ? std::filesystem::current_path() : self.parent_path();
}

}  // namespace snmpbrowser
