#pragma once
// The rows of the agent's hardware list: one labelled row per item the collectors found, a
// list text spread over several rows whose later rows have an empty label. The text report is
// made from these rows, and the result viewer shows them.

#include <string>
#include <vector>

#include "agent/state/AgentState.h"

namespace agent {

struct ListRow {
  std::string key;
  std::string text;   // the label: the caption and one blank; empty on continuation rows
  std::string value;  // the first sub-item
  std::string icon;
};

class HardwareList {
 public:
  // Adds the rows of one item: nothing for an empty value; one row for a value without the
  // separator (";" when empty, also for the caller); otherwise one row per entry behind a
  // separator, the text before the first one not shown. An item whose key is already in the
  // list is left out whole.
  void ListViewLoad(const std::string& caption, const std::string& value, const std::string& icon,
                    std::string& separator);
  void Clear() { rows_.clear(); }
  const std::vector<ListRow>& rows() const { return rows_; }

 private:
  bool HasKey(const std::string& key) const;
  std::vector<ListRow> rows_;
};

// Fills the list with the hardware rows of the collected information, then the custom
// searches named in the settings file.
void LoadHWData(const AgentState& state, HardwareList& list);

// Fills the list with the user-data rows: each entry of UserInfo behind a ";" is a caption, "|"
// and a value whose parts each stand behind a ",". An entry without "|", or one whose caption
// is already a row, shows nothing.
void LoadUserData(const AgentState& state, HardwareList& list);

}  // namespace agent
