// The instance nodes of the class tree, the property list of one instance, the associator
// list of a device and the summary's row writer.

#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "platform/wmi/Wql.h"
#include "wmibrowser/DecodeWMIValue.h"
#include "wmibrowser/WMIBrowserCore.h"
#include "wmibrowser/m_WMI.h"

namespace wmibrowser {
namespace {

// Images are named by their index as text. The callers add a severity to a base, 2 for a class, 5
// for an instance and 8 for a list row, so a severity above 2 would run into the next group.
std::string Image(int index) {
  return std::to_string(index);
}

}  // namespace

// The two views point at row and model members of this same object, so a plain copy of the object
// would still write to the first one's rows. The columns are set directly, since no observer is
// attached yet to be told.
WMIBrowserCore::WMIBrowserCore() {
  list_.rows = &listRows_;
  list_.model = &listRows_.model;
  status_.rows = &statusRows_;
  status_.model = &statusRows_.model;
  const std::vector<std::string> columns = {strings::LoadResString("wmibrowser", 101),
                                            strings::LoadResString("wmibrowser", 102)};
  list_.columns = columns;
  status_.columns = columns;
}

// Keeps plain pointers, so the views and the observer must stay valid while this object uses them.
// Nothing already listed is replayed here.
void WMIBrowserCore::AttachViews(ui::KeyedTree* tree, ui::KeyedList* list,
                                 ui::KeyedList* statusList, CoreObserver* observer) {
  tree_.view = tree;
  listRows_.view = list;
  statusRows_.view = statusList;
  observer_ = observer;
}

// Stores the columns before telling the observer, so the view it receives already has the new
// ones. Rows are left alone.
void WMIBrowserCore::ShowColumns(ListView& view, std::vector<std::string> columns) {
  view.columns = std::move(columns);
  if (observer_) observer_->ColumnsChanged(view);
}

// Empties the tree, the remembered tree and sort state and both lists, then hides the status pane.
// The module's host record is not touched; ClearWMIInfo does that.
void WMIBrowserCore::Clear() {
  tree_.Clear();
  selected_.clear();
  expanded_.clear();
  sorted_.clear();
  list_.rows->Clear();
  status_.rows->Clear();
  SetStatusVisible(false);
}

void WMIBrowserCore::ListAllInstances() {
  SetPointer(kPointerHourglass);
  // Every node after the root, in the order of addition; the keys are taken before any node is
  // added, since the tree grows.
  std::vector<std::string> keys;
  // Walks exactly two levels, the top nodes and their children, so instance nodes added deeper
  // down are not taken for classes.
  for (const std::string& top : tree_.model.Children("")) {
    for (const std::string& k : tree_.model.Children(top)) keys.push_back(k);
  }
  // The key of a class node is the class name itself, so it serves as the class to list and as the
  // parent of the new nodes.
  for (const std::string& k : keys) ListInstances(k, k);
  SetPointer(kPointerNormal);
}

// Adds one node for each instance with a caption, keyed by its position and caption: the third
// instance, captioned C:, gets "2|C:". ListProperties takes such a position to find the instance
// again. A class that cannot be listed adds no nodes.
void WMIBrowserCore::ListInstances(const std::string& className, const std::string& parentKey) {
  const WmiModule& m = Module();
  std::vector<wmi::Object> all;
  if (!m.CimService || !m.CimService->InstancesOf(className, &all).ok()) return;
  std::int16_t n = 0;
  for (const wmi::Object& o : all) {
    const std::string caption = o.Get("Caption").ToText();
    const std::string key = std::to_string(n) + "|" + caption;
    // AddNode returns 0 when the node went in. The child below hangs from this key, so it is added
    // only then.
    if (o.Has("Caption") && tree_.AddNode(parentKey, key, caption, Image(5)) == 0) {
      const std::string device = o.Get("DeviceID").ToText();
      if (o.Has("DeviceID") && !device.empty()) {
        // This key joins the class name and the device ID, as in "Win32_LogicalDisk|C:", which are
        // the two values ListAssociators takes.
        tree_.AddNode(key, parentKey + "|" + device, "Assosiates", Image(11));
      }
    }
    // Counts instances without a caption too; otherwise the positions in the keys would no longer
    // match the listing.
    ++n;
  }
}

// Lists the class again and picks the instance by its position from 0. The list is emptied first,
// so a failed listing or a position out of range leaves it empty.
void WMIBrowserCore::ListProperties(const std::string& className, std::int16_t instance,
                                    const std::string& selectedKey) {
  list_.rows->Clear();
  // ListAssociators leaves a single column behind, so the two columns are restored when needed.
  if (list_.columns.size() != 2) {
    ShowColumns(list_, {strings::LoadResString("wmibrowser", 101),
                        strings::LoadResString("wmibrowser", 102)});
  }
  const WmiModule& m = Module();
  std::vector<wmi::Object> all;
  if (!m.CimService || !m.CimService->InstancesOf(className, &all).ok()) return;
  // The class may have fewer instances now than when the tree was filled, so the position is
  // checked against the new listing.
  if (instance < 0 || static_cast<std::size_t>(instance) >= all.size()) return;
  std::vector<std::string> names, texts;
  std::vector<bool> hasValue;
  std::vector<std::int16_t> severities;
  for (const wmi::Property& p : all[static_cast<std::size_t>(instance)].Properties_()) {
    const bool value = !p.value.IsNull() && !p.value.IsEmpty();
    // A property without a value is still decoded, as the text "Null", so that its severity is
    // known. FillPropertyList then leaves it out of the rows.
    const wmi::Value shown = value ? p.value : wmi::Value("Null");
    std::int16_t severity = 0;
    names.push_back(p.Name);
    texts.push_back(DecodeWMIValue(className + "|" + p.Name, shown, severity));
    hasValue.push_back(value);
    severities.push_back(severity);
  }
  FillPropertyList(names, texts, hasValue, severities, selectedKey);
}

// The four vectors run in parallel, one element for each property, and must be as long as names.
void WMIBrowserCore::FillPropertyList(const std::vector<std::string>& names,
                                      const std::vector<std::string>& texts,
                                      const std::vector<bool>& hasValue,
                                      const std::vector<std::int16_t>& severities,
                                      const std::string& selectedKey) {
  // The last non-zero severity of the list marks the instance and its class, so an error
  // followed by a warning leaves the warning images.
  std::int16_t last = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Taken before hidden properties are skipped, so one without a value can still mark the
    // instance.
    if (severities[i] != 0) last = severities[i];
    if (!hasValue[i] || texts[i] == "Null") continue;
    ui::ListRow row;
    row.key = names[i] + std::to_string(i);
    row.text = names[i];
    row.smallIcon = Image(8 + severities[i]);
    row.subItems = {texts[i]};
    list_.rows->AddRow(row);
  }
  if (selectedKey.empty()) return;
  // With a last severity of 2 the class gets image 4 and the instance image 7. With 0 the instance
  // returns to image 5, but the class keeps its image, since another instance may have marked it.
  if (last != 0) {
    const std::string parent = tree_.ParentKey(selectedKey);
    if (!parent.empty()) tree_.SetNodeImage(parent, Image(2 + last));
  }
  tree_.SetNodeImage(selectedKey, Image(5 + last));
}

// Finds the device by its ID and lists what WMI associates with it, by caption in a single column.
void WMIBrowserCore::ListAssociators(const std::string& className, const std::string& deviceId) {
  list_.rows->Clear();
  if (list_.columns.size() != 1) {
    ShowColumns(list_, {strings::LoadResString("wmibrowser", 102)});
    list_.rows->Clear();
  }
  WmiModule& m = Module();
  if (!m.CimService) return;
  std::vector<wmi::Object> found;
  // Device IDs often contain backslashes, which WQL treats as escapes, so the ID goes through
  // QuoteLiteral and not straight into the query.
  const std::string wql =
      "SELECT * FROM " + className + " WHERE DeviceID = " + wmi::QuoteLiteral(deviceId);
  wmi::Error e = m.CimService->ExecQuery(wql, &found);
  if (!e.ok()) {
    if (m.prompt) {
      m.prompt->MsgBox(std::to_string(e.number) + e.description, ui::kVbOkOnly, "");
    }
    return;
  }
  // Makes the row keys differ when captions repeat. It also steps once after each instance: two
  // associators of the first take 0 and 1, and the next instance starts at 3.
  long n = 0;
  for (const wmi::Object& o : found) {
    std::vector<wmi::Object> tied;
    (void)m.CimService->AssociatorsOf(o, &tied);  // an instance without them lists none
    for (const wmi::Object& a : tied) {
      ui::ListRow row;
      const std::string caption = a.Get("Caption").ToText();
      row.key = caption + std::to_string(n);
      row.text = caption;
      row.smallIcon = Image(8);
      list_.rows->AddRow(row);
      ++n;
    }
    ++n;
  }
}

// Writes one member of the record as rows. Without a ";" there is one row, with no value cell when
// the text is empty. Otherwise each entry gets a row, and only the first carries the caption and
// the icon.
void WMIBrowserCore::AddListRow(const std::string& caption, const std::string& values, int icon) {
  ui::ListRow row;
  row.key = caption;
  row.text = " " + caption;
  row.smallIcon = Image(icon);
  std::size_t p = values.find(';');
  if (p == std::string::npos) {
    if (!values.empty()) row.subItems = {values};
    list_.rows->AddRow(row);
    return;
  }
  while (p != std::string::npos) {
    const std::size_t q = values.find(';', p + 1);
    // Takes the text between two separators, or the rest after the last one. For ";A;B" the first
    // round has p at 0 and q at 2 and writes A, and the second writes B. Text in front of the
    // first separator is not shown.
    row.subItems = {values.substr(p + 1, q == std::string::npos ? std::string::npos : q - p - 1)};
    list_.rows->AddRow(row);
    if (q == std::string::npos) break;
    row = ui::ListRow();
    // Later rows need keys of their own: for ";A;B" under Disk the second row gets "Disk6", from 2
    // * (2 + 1). Each separator lies further right, so the number keeps growing.
    row.key = caption + std::to_string(2 * (q + 1));  // positions count from 1
    p = q;
  }
}

}  // namespace wmibrowser
