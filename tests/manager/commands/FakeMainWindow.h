/*
 * Gives the commands a window to act on and the tests a record of what they did. Window, reports
 * and stub forms refer to a Log handed to them; sharing one puts their lines in the order of the
 * calls, and it must outlive them. Many setters also keep their value in public members, which the
 * matching getters read back, so a test can set these before a command and look at them after it.
 * A few calls, such as SetMousePointer, change state without a line. RegisterStubs has to run
 * before a command that needs a form, because the registry starts without these.
 */
#pragma once
// A main window for the command tests: every call it gets becomes a line of its log, the forms
// come from a real registry, and one stub form class stands for every form the commands use.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/ui/KeyedTree.h"
#include "common/ui/Prompt.h"
#include "manager/commands/Forms.h"
#include "manager/commands/MainWindow.h"
#include "platform/ctlhost/Form.h"

namespace cmdtest {

using commands::Holder;
using commands::OptionItem;
using commands::Splitter;

class Log {
 public:
  void Add(const std::string& line) { lines.push_back(line); }
  // The search is by substring and minds the case: "Lock" is found in the line "Lock" but not in
  // "Unlock".
  bool Has(const std::string& part) const {
    for (const auto& l : lines) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
  int Count(const std::string& part) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  std::string Text() const {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
  }
  std::vector<std::string> lines;
};

// Every form member the commands call, recorded; the selection is a list of keys.
class StubForm : public ctlhost::Form,
                 public commands::HomePageForm,
                 public commands::HardwareForm,
                 public commands::DuplicateForm,
                 public commands::MessageForm,
                 public commands::AddUnitForm,
                 public commands::BrowseTreeviewForm,
                 public commands::CiscoCpuMonForm,
                 public commands::PerfMonForm {
 public:
  // A stub offers every interface listed above whatever its name is, so a missing member cannot be
  // tried out with it; a plain ctlhost::Form is needed for that.
  StubForm(std::string name, Log& log) : ctlhost::Form(name), log_(log) {}

  void RefreshInfo(const std::string& level) override { Rec("RefreshInfo [" + level + "]"); }
  // The two flags are written without a blank between them: id 5 with noRecent true and refill
  // false gives "ShowUnitHardware 5 10".
  void ShowUnitHardware(std::int32_t id, bool noRecent, bool refill) override {
    Rec("ShowUnitHardware " + std::to_string(id) + " " + std::to_string(noRecent) +
        std::to_string(refill));
  }
  std::vector<std::string> ItemKeys() const override { return items; }
  bool ItemSelected(const std::string& key) const override { return selected.count(key) != 0; }
  // Takes the key out of items but leaves it in selected, so ItemSelected still says true for a
  // removed key that was selected. ItemKeys returns a copy, so a caller can remove while it walks
  // its own list.
  void RemoveItem(const std::string& key) override {
    Rec("RemoveItem " + key);
    std::erase(items, key);
  }
  void Command1_Click() override { Rec("Command1_Click"); }
  void SetRecipient(const std::string& text) override { Rec("Text3 " + text); }
  void SetChangeMode(bool change) override { Rec("ChangeMode " + std::to_string(change)); }
  void SetUnitGUID(const std::string& g) override { Rec("UnitGUID [" + g + "]"); }
  std::string SelectedKey() const override { return selectedKey; }
  void SetUnitIP(const std::string& ip) override { Rec("UnitIP " + ip); }
  void SetUnitCommunity(const std::string& c) override { Rec("UnitCommunity " + c); }
  void SetButtonCaption(const std::string& c) override { Rec("Caption " + c); }
  void StartCPUMon() override { Rec("StartCPUMon"); }
  void ResetCounters() override { Rec("ResetCounters"); }
  // Reading the language leaves no line. A test that finds no CounterLanguage line after a second
  // run can still look at the value the first run stored.
  std::string CounterLanguage() const override { return language; }
  void SetCounterLanguage(const std::string& l) override {
    language = l;
    Rec("CounterLanguage " + l);
  }
  void SetUnitMemoryTotal(std::int32_t t) override { Rec("UnitMemoryTotal " + std::to_string(t)); }
  void SetUnitName(const std::string& n) override { Rec("UnitName " + n); }
  void StartPerfMon() override { Rec("StartPerfMon"); }

  std::vector<std::string> items;
  std::set<std::string> selected;
  std::string selectedKey;
  std::string language;

 private:
  void Rec(const std::string& what) { log_.Add(Name() + "." + what); }
  Log& log_;
};

class FakeReports : public commands::ReportServices {
 public:
  explicit FakeReports(Log& log) : log_(log) {}
  bool WriteSystemReportHtml(const std::string& path) override {
    log_.Add("WriteSystemReportHtml " + path);
    return true;
  }
  bool PrintWithDialog(const std::string& form) override {
    log_.Add("PrintWithDialog " + form);
    return true;
  }
  std::string SaveHtmlDialog() override {
    log_.Add("SaveHtmlDialog");
    return savePath;
  }
  std::string savePath;

 private:
  Log& log_;
};

class FakeMainWindow : public commands::MainWindow {
 public:
  explicit FakeMainWindow(Log& log) : log_(log) {}

  // Every form of the commands as a stub.
  void RegisterStubs() {
    for (const char* name : {"frmReport",     "frmReport1",   "frmFind",
                             "frmDuplicate",  "frmHomePage",  "frmDBTools",
                             "frmOptions",    "frmAbout",     "frmDiscovery",
                             "frmUpdateInfo", "frmDBImport",  "frmMessage",
                             "frmImport",     "frmEditGroup", "frmSoftTotalInst",
                             "frmSoftTotal",  "frmSoftSetup", "frmSoftFilter",
                             "frmMultiPing",  "frmAddUnit",   "frmBrowseTreeview",
                             "frmHardware",   "frmListUnits", "frmCiscoCPUMon",
                             "frmpdh"}) {
      // The factory runs later than this loop, so it holds the name as its own string. It also
      // holds the window's address, which is why the window must stay in place while forms can be
      // made.
      const std::string n = name;
      forms.Register(n, [this, n] { return new StubForm(n, log_); });
    }
  }
  // Null when the registry gives no form or one of another class, so a test that uses the result
  // directly has to call RegisterStubs first.
  StubForm* Stub(const char* name) { return dynamic_cast<StubForm*>(forms.Get(name)); }
  void UnloadAll() {
    for (ctlhost::Form* f : forms.Forms()) f->Unload();
    // Only names are kept in hosted, so they are cleared by hand; otherwise ChildFormName would go
    // on naming a form that is no longer loaded.
    hosted.clear();
  }

  // DbShell
  ui::Prompt& Prompt() override { return prompt; }
  std::string OpenDatabaseDialog(const std::string&) override {
    log_.Add("OpenDatabaseDialog");
    return {};
  }
  void DoEvents() override {}
  void LockMainWindowUpdate(bool lock) override {
    // Back to 0 when each lock has had its unlock; a 1 left over after a command means a window
    // that is still locked.
    locks += lock ? 1 : -1;
    log_.Add(lock ? "Lock" : "Unlock");
  }
  void LoadTreeView() override { log_.Add("LoadTreeView"); }
  void SplashNotTopMost() override { log_.Add("SplashNotTopMost"); }
  void LoadtvwMenu2() override { log_.Add("LoadtvwMenu2"); }
  bool MainWindowVisible() const override { return true; }
  void zvBNav_Click(int index) override {
    log_.Add("zvBNav_Click " + std::to_string(index));
    // One section at a time: index 2 sets 2 to true and 0, 1, 3 and 4 to false. An index outside 0
    // to 4 clears all five.
    for (int i = 0; i < 5; ++i) sections[i] = i == index;
  }
  void EndProgram() override { log_.Add("EndProgram"); }

  // UnitViews
  bool IsFormLoaded(std::string_view name) const override { return forms.IsFormLoaded(name); }
  std::string HostedFormName() const override { return ChildFormName(Holder::kMiddle); }
  bool SplitUnits() const override { return options.at(OptionItem::kSplitUnits); }
  // operator[] makes an empty tree at the first request, so the pointer is never null, and a
  // std::map keeps it valid while other trees are added.
  ui::KeyedTree* Tree(units::UnitTreeId id) override { return &trees[id]; }
  ui::KeyedList* List(units::UnitListId id) override { return &lists[id]; }

  // MainWindow
  ctlhost::FormRegistry& Forms() override { return forms; }
  void ShowModal(ctlhost::Form& form, bool owner) override {
    log_.Add("ShowModal " + form.Name() + (owner ? " owner" : ""));
  }
  void Attach(Holder h, ctlhost::Form& form) override {
    log_.Add(std::string("Attach ") + HolderName(h) + " " + form.Name());
    // A second form in the same holder takes the place of the first name. The visibility of the
    // holder stays as it was.
    hosted[h] = form.Name();
  }
  std::string ChildFormName(Holder h) const override {
    auto it = hosted.find(h);
    return it == hosted.end() ? std::string() : it->second;
  }
  void SetHolderVisible(Holder h, bool v) override {
    holderVisible[h] = v;
    log_.Add(std::string("HolderVisible ") + HolderName(h) + " " + std::to_string(v));
  }
  bool HolderVisible(Holder h) const override { return holderVisible.at(h); }
  void SetThemeBackgroundChild(Holder h, bool on) override {
    log_.Add(std::string("ThemeBackgroundChild ") + HolderName(h) + " " + std::to_string(on));
  }
  void SetHolderWidth(Holder h, int twips) override {
    log_.Add(std::string("HolderWidth ") + HolderName(h) + " " + std::to_string(twips));
  }
  void SetSplitterVisible(Splitter s, bool v) override {
    splitterVisible[s] = v;
    log_.Add(std::string("SplitterVisible ") + (s == Splitter::kUnits ? "zvSplit2 " : "zvSplit1 ") +
             std::to_string(v));
  }
  bool SplitterVisible(Splitter s) const override { return splitterVisible.at(s); }
  // With InnerWidth at 12000 and this at 3000, the performance monitor test expects the middle
  // holder at 12000 - 3000 = 9000.
  int SplitterWidth(Splitter) const override { return 3000; }
  int InnerWidth() const override { return 12000; }
  bool SectionChecked(int i) const override { return sections.at(i); }
  void SetSectionChecked(int i, bool c) override { sections[i] = c; }
  bool ToolbarChecked(int i) const override { return toolbar.count(i) ? toolbar.at(i) : false; }
  void SetToolbarChecked(int i, bool c) override {
    toolbar[i] = c;
    log_.Add("Toolbar " + std::to_string(i) + " " + std::to_string(c));
  }
  int ToolbarIndexByCaption(const std::string&) const override { return 2; }
  bool OptionChecked(OptionItem item) const override { return options.at(item); }
  void SetOptionChecked(OptionItem item, bool c) override {
    options[item] = c;
    // The item appears as its enum number and the state as 0 or 1, so tests look for "Option 3 "
    // when only the item matters.
    log_.Add("Option " + std::to_string(static_cast<int>(item)) + " " + std::to_string(c));
  }
  std::string SelectedMenuKey() const override { return selectedMenuKey; }
  void RemoveMenuNode(const std::string& key) override { log_.Add("RemoveMenuNode " + key); }
  void LayoutMainWindow() override { log_.Add("LayoutMainWindow"); }
  void LoadtvwMenu(const std::string& section) override { log_.Add("LoadtvwMenu " + section); }
  void SetMousePointer(int p) override { pointer = p; }
  void EndApplication() override { log_.Add("EndApplication"); }

  static const char* HolderName(Holder h) { return h == Holder::kMiddle ? "middle" : "side"; }

  ctlhost::FormRegistry forms;
  ui::ScriptedPrompt prompt;
  std::map<Holder, std::string> hosted;
  // HolderVisible and the getters for splitters, sections and options read with at(), which throws
  // for a missing key. An entry left out of these starting values would therefore end a command
  // with an exception.
  std::map<Holder, bool> holderVisible{{Holder::kMiddle, true}, {Holder::kSide, false}};
  std::map<Splitter, bool> splitterVisible{{Splitter::kTree, true}, {Splitter::kUnits, true}};
  std::map<int, bool> sections{{0, false}, {1, false}, {2, false}, {3, false}, {4, false}};
  std::map<int, bool> toolbar;
  std::map<OptionItem, bool> options{{OptionItem::kShowValidItems, false},
                                     {OptionItem::kSplitUnits, true},
                                     {OptionItem::kRefreshSystemState, false},
                                     {OptionItem::kSoftwareCache, false}};
  std::map<units::UnitTreeId, ui::MemoryTree> trees;
  std::map<units::UnitListId, ui::MemoryList> lists;
  std::string selectedMenuKey;
  int locks = 0;
  int pointer = 0;

 private:
  Log& log_;
};

}  // namespace cmdtest
