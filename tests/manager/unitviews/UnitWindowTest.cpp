// Showing a unit, its data list, its state controls and the field editor, over recording
// stand-ins of the windows and a fixture database that sqlite3 reads and writes as another
// program.

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "manager/unitviews/FieldEdit.h"
#include "manager/unitviews/ShowUnit.h"
#include "manager/unitviews/UnitData.h"
#include "manager/unitviews/UnitState.h"
#include "tests/manager/unitviews/UnitViewsFixture.h"

namespace unitviewstest {
namespace {

using V = std::vector<std::string>;
using unitviews::ShowUnitHardware;

class UnitData : public UnitViewsFixture {
 protected:
  // Passes false for keeping the unit off the recent list and true for filling again, so the lists
  // are refilled even when the unit is already shown.
  void Show(std::int32_t id) { ShowUnitHardware(host_, window_, db::Db(), id, false, true); }
  // The data list's row for a caption and the rows after it without a caption.
  V RowsOf(const std::string& caption) {
    V out;
    bool in = false;
    // Collects from the caption's row for as long as the text stays empty; the next row with text
    // ends it. With MAC Address and MAC Address0 followed by TCP/IP Address it returns the two MAC
    // values. An unknown caption gives an empty result.
    for (const ui::ListRow& r : window_.data.Rows()) {
      if (r.key == caption) {
        in = true;
      } else if (in && !r.text.empty()) {
        break;
      }
      if (in) out.push_back(r.subItems.empty() ? "" : r.subItems[0]);
    }
    return out;
  }
};

// UserValue3 to UserValue5 hold searches: "Disks|a;b" gives the rows Disks and Disks0, "no bar"
// gives none, and "User|x" gives none because the key User is taken. Neither of the last two stops
// the fill.
TEST_F(UnitData, RowsInOrderWithSearchesAndState) {
  AddUnit(7, {{"Datamaskinnavn", T("PC7")},
              {"UnitType", T("PC")},
              {"SystemStatus", L(2)},
              {"ActiveState", L(1)},
              {"User", T("anna")},
              {"OS", T("Debian")},
              {"MAC", T(";00:11;00:22")},
              {"IPAdr", T("10.0.0.5")},
              {"IPMask", T("255.255.0.0")},
              {"Shares", T("")},
              {"UserValue3", T("Disks|a;b")},
              {"UserValue4", T("no bar")},
              {"UserValue5", T("User|x")},
              {"SNMPStat", T("2")},
              {"WBEMStat", T("0")},
              {"Software", T(";x")}});
  OpenDb();
  Show(7);
  V keys;
  for (const ui::ListRow& r : window_.data.Rows()) keys.push_back(r.key);
  // Null columns get no row; the empty Shares gets its caption; a search named like a
  // caption adds nothing.
  EXPECT_EQ(keys, (V{"Computername", "User", "Operatingsystem", "MAC Address", "MAC Address0",
                     "TCP/IP Address", "Shares", "Disks", "Disks0"}));
  EXPECT_EQ(Lines(window_.data)[0], "Computername| Computername|workstation-warning|PC7");
  EXPECT_EQ(RowsOf("TCP/IP Address"), V{"10.0.0.5       255.255.0.0"});
  EXPECT_EQ(window_.data.Find("TCP/IP Address")->smallIcon, "net");
  EXPECT_EQ(RowsOf("Disks"), (V{"a", "b"}));
  EXPECT_EQ(window_.data.Find("Disks")->smallIcon, "default");
  // Rows made by a search have no entry here, while a row made from a column maps to that column's
  // name. A row's key alone therefore does not say that it can be stored.
  EXPECT_EQ(window_.shown.columnOfRow.count("Disks"), 0u);
  EXPECT_EQ(window_.shown.columnOfRow.at("MAC Address"), "MAC");
  // The combo index is one below the stored state, which is 2 here.
  EXPECT_EQ(window_.combo1, 1);
  EXPECT_EQ(window_.check1, 1);
  EXPECT_TRUE(window_.check1Enabled);
  // Button 1 is on for Software and 3 for SNMPStat; a WBEMStat of "0" leaves 5 off.
  EXPECT_EQ(window_.panes,
            (std::map<int, bool>{{1, true}, {3, true}, {4, false}, {5, false}, {6, false}}));
  EXPECT_EQ(window_.caption, "PC7");
  EXPECT_FALSE(host_.filling);
  EXPECT_EQ(window_.calls, (V{"ClearSMBiosTree", "ClearDataChange True", "zvButton2_Click 0",
                              "AutoSizeColumns", "Show"}));
  // The busy pointer and the disabled main window enclose the work, and the filling flag is down
  // again before DoEvents lets waiting events run.
  EXPECT_EQ(host_.calls,
            (V{"Pointer 11", "Disabled", "AddRecentUnit 7 True", "UnitDataFilling True",
               "UnitDataFilling False", "DoEvents", "Enabled", "Pointer 0"}));
  EXPECT_EQ(window_.shown.tag, "7");
}

TEST_F(UnitData, AddressesAndMasks) {
  AddUnit(1, {{"Datamaskinnavn", T("a")},
              {"IPAdr", T("10.0.0.5;10.0.0.6")},
              {"IPMask", T("255.0.0.0;255.255.0.0")}});
  AddUnit(2, {{"Datamaskinnavn", T("b")}, {"IPAdr", T("10.0.0.5")}});
  OpenDb();
  Show(1);
  // The address and mask texts are joined first and split at ';' afterwards, so the first mask
  // lands behind the second address and the second mask gets a row of its own.
  EXPECT_EQ(RowsOf("TCP/IP Address"), (V{"10.0.0.5", "10.0.0.6       255.0.0.0", "255.255.0.0"}));
  Show(2);  // a Null mask joins as ""
  EXPECT_EQ(RowsOf("TCP/IP Address"), V{"10.0.0.5"});
}

TEST_F(UnitData, StatesTypesAndPaneButtons) {
  struct Case {
    Row row;
    const char* nameRow;
    int combo;
    int check;
    bool checkEnabled;
    bool snmp, wmi, user, software, smbios;
  };
  // States 1 and 5 select index 0 and 4, while 0, 6 and Null select 5. ActiveState 0, 1 and Null
  // give the check values 0, 1 and 2, and Null also disables the control. RegSoftware alone turns
  // the software button on; an empty Software does not.
  const Case cases[] = {
      {{{"SystemStatus", L(0)}, {"UnitType", T("Server")}},
       "Servername| Servername|server-inactive|n",
       5,
       0,
       true,
       false,
       false,
       false,
       false,
       false},
      {{{"SystemStatus", L(6)}, {"ActiveState", L(1)}, {"SNMPStat", T("x")}},
       "Unitname| Unitname|unknown|n",
       5,
       1,
       true,
       true,
       false,
       false,
       false,
       false},
      {{{"SystemStatus", jet::Value()},
        {"ActiveState", jet::Value()},
        {"WBEMStat", T("1")},
        {"RegSoftware", T("A|1")},
        {"UserInfo", T(";a|b")},
        {"SMBios", T("x")}},
       "Unitname| Unitname|unknown-inactive|n",
       5,
       2,
       false,
       false,
       true,
       true,
       true,
       true},
      // A Null UnitType is a unit of unknown kind.
      {{{"UnitType", jet::Value()}, {"ActiveState", L(1)}, {"SystemStatus", L(1)}},
       "Unitname| Unitname|unknown-ok|n",
       0,
       1,
       true,
       false,
       false,
       false,
       false,
       false},
      {{{"UnitType", T("Printer")},
        {"SystemStatus", L(5)},
        {"ActiveState", L(1)},
        {"Software", T("")}},
       "Printername| Printername|printer-failure|n",
       4,
       1,
       true,
       false,
       false,
       false,
       false,
       false},
  };
  std::int32_t id = 1;
  for (const Case& c : cases) {
    Row r = c.row;
    r["Datamaskinnavn"] = T("n");
    // Fills in 0 where the case does not name the column; a case that names it with Null has the
    // key and keeps its Null.
    if (!r.count("ActiveState")) r["ActiveState"] = L(0);
    AddUnit(id++, r);
  }
  OpenDb();
  id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(id);
    // No case expects this value, so a fill that leaves the check alone cannot pass unnoticed.
    window_.check1 = -1;
    Show(id++);
    EXPECT_EQ(Lines(window_.data)[0], c.nameRow);
    EXPECT_EQ(window_.combo1, c.combo);
    // The status text must agree with the combo: index 5 goes with string 2305.
    EXPECT_EQ(unitviews::SystemStatusText(window_.shown.row["SystemStatus"]),
              strings::LoadResString("manager", 2300 + c.combo));
    EXPECT_EQ(window_.check1, c.check);
    EXPECT_EQ(window_.check1Enabled, c.checkEnabled);
    EXPECT_EQ(window_.panes[3], c.snmp);
    EXPECT_EQ(window_.panes[5], c.wmi);
    EXPECT_EQ(window_.panes[4], c.user);
    EXPECT_EQ(window_.panes[1], c.software);
    EXPECT_EQ(window_.panes[6], c.smbios);
    // Filling stores nothing: the changed flags of the state controls are left for their
    // handlers, which do nothing while filling.
    EXPECT_FALSE(host_.filling);
  }
}

TEST_F(UnitData, OptionDropsEmptyFieldsAndAFillStoresNothing) {
  // With the option off, User keeps its caption row though it is empty. With it on, User, OS and
  // CPU leave no row, and just Unitname and Memory remain.
  AddUnit(3, {{"Datamaskinnavn", T("x")},
              {"User", T("")},
              {"OS", T(";")},
              {"CPU", T("  ")},
              {"MEM", T("4 GB")},
              {"SystemStatus", L(1)},
              {"ActiveState", L(1)}});
  OpenDb();
  const std::string before = Shell(".dump");
  Show(3);
  EXPECT_TRUE(window_.data.HasRow("User"));
  EXPECT_FALSE(window_.data.HasRow("Processor"));  // blanks leave no entry: no row
  EXPECT_TRUE(window_.data.HasRow("Memory"));       // and the fill goes on
  host_.onlyWithData = true;
  ShowUnitHardware(host_, window_, db::Db(), 3, true, true);
  V keys;
  for (const ui::ListRow& r : window_.data.Rows()) keys.push_back(r.key);
  EXPECT_EQ(keys, (V{"Unitname", "Memory"}));
  // The state controls' handlers run as the controls are set: they store nothing.
  unitviews::Check1_Click(window_, host_, db::Db(), *std::make_unique<ui::ScriptedPrompt>());
  EXPECT_EQ(Shell(".dump"), before);
}

TEST_F(UnitData, Norwegian) {
  // Replaces the English that SetUp chose, before any caption is made; TearDown removes the
  // override.
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  AddUnit(3, {{"Datamaskinnavn", T("x")},
              {"User", T("per")},
              {"SystemStatus", L(3)},
              {"ActiveState", L(1)},
              {"UserInfo", T(";Navn|Per")}});
  OpenDb();
  Show(3);
  EXPECT_EQ(Lines(window_.data)[1], "Bruker| Bruker|user|per");
  EXPECT_EQ(window_.users.columns()[0].caption, "Enhet");
  EXPECT_EQ(unitviews::SystemStatusText(L(3)), "Feil");
}

// 7.101's callers: the unit tree, the recent tree, SelectUnitByDbID, the option and by hand.
TEST_F(UnitData, CallersRefillAndRecentList) {
  AddUnit(5, {{"Datamaskinnavn", T("five")}});
  AddUnit(40000, {{"Datamaskinnavn", T("big")}});
  OpenDb();
  struct Call {
    std::int32_t id;
    bool keepOut, fillAgain;
    bool filled;
    bool recent;
  };
  // A unit is filled when it differs from the shown one or fillAgain is set, and it enters the
  // recent list when it is filled and keepOut is false.
  const Call calls[] = {
      {5, false, false, true, true},      // the first unit is always filled
      {5, false, false, false, false},    // SelectUnitByDbID of the shown unit
      {5, false, true, true, true},       // the unit tree, again
      {5, true, true, true, false},       // the recent tree, the option, by hand
      {40000, false, false, true, true},  // above 16 bits
      {40000, true, false, false, false},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(std::to_string(c.id) + (c.keepOut ? " out" : "") + (c.fillAgain ? " again" : ""));
    window_.calls.clear();
    host_.calls.clear();
    ShowUnitHardware(host_, window_, db::Db(), c.id, c.keepOut, c.fillAgain);
    EXPECT_EQ(host_.Count("AddRecentUnit " + std::to_string(c.id) + " True"), c.recent ? 1 : 0);
    EXPECT_EQ(std::count(window_.calls.begin(), window_.calls.end(), "Show"), c.filled ? 1 : 0);
    EXPECT_EQ(window_.shown.tag, std::to_string(c.id));
  }
  EXPECT_EQ(window_.caption, "big");
  // A unit deleted by another program: nothing changes, the main window is enabled again.
  const V rows = Lines(window_.data);
  Shell("DELETE FROM Tabell1 WHERE ID=5");
  host_.calls.clear();
  window_.calls.clear();
  ShowUnitHardware(host_, window_, db::Db(), 5, false, true);
  // The pointer and the main window are put back although the unit was not found, and neither the
  // recent list nor the filling flag is touched.
  EXPECT_EQ(host_.calls, (V{"Pointer 11", "Disabled", "Enabled", "Pointer 0"}));
  EXPECT_EQ(window_.calls, V{});
  EXPECT_EQ(Lines(window_.data), rows);
  EXPECT_EQ(window_.shown.tag, "40000");
}

TEST_F(UnitData, EmptyTableShowsNothing) {
  OpenDb();
  // With no units at all the call returns before it touches the pointer or the main window, unlike
  // the call for the deleted unit above.
  ShowUnitHardware(host_, window_, db::Db(), 1, false, true);
  EXPECT_EQ(host_.calls, V{});
  EXPECT_EQ(window_.calls, V{});
}

class UnitState : public UnitData {
 protected:
  // The unit is added after the base SetUp has written the database and before OpenDb. Unit 9 is
  // then shown with combo index 0 and check 1, and the host's log is emptied so that tests count
  // their own refreshes.
  void SetUp() override {
    UnitData::SetUp();
    AddUnit(9, {{"Datamaskinnavn", T("nine")},
                {"SystemStatus", L(1)},
                {"ActiveState", L(1)},
                {"User", T("anna")},
                {"DiscoveryStat", T("2")},
                {"MAC", T(";m1;m2")}});
    OpenDb();
    Show(9);
    host_.calls.clear();
  }
  // A new prompt for each pick makes asked() hold that pick's questions alone. The index must
  // differ from the shown one, or SetCombo1 does not raise the changed flag.
  void PickState(int index, const std::vector<int>& answers = {}) {
    prompt_ = ui::ScriptedPrompt(answers);
    window_.SetCombo1(index);
    unitviews::Combo1_Click(window_, host_, db::Db(), prompt_);
  }
  ui::ScriptedPrompt prompt_;
};

TEST_F(UnitState, StoresAndRefreshesIcons) {
  // Index 5 is stored as 6, one above the index. No question comes up, because the database still
  // holds the state that the window was filled with.
  PickState(5);
  EXPECT_EQ(Stored(9, "SystemStatus"), "6\n");
  EXPECT_EQ(host_.Count("RefreshIcons"), 1);
  EXPECT_FALSE(window_.combo1Changed);
  window_.SetCheck1(0);
  unitviews::Check1_Click(window_, host_, db::Db(), prompt_);
  EXPECT_EQ(Stored(9, "ActiveState"), "0\n");
  EXPECT_EQ(host_.Count("RefreshIcons"), 2);
  EXPECT_TRUE(prompt_.asked().empty());
  // Without the changed flag, or while filling, nothing is stored.
  window_.check1 = 1;
  unitviews::Check1_Click(window_, host_, db::Db(), prompt_);
  // These two calls raise the changed flag and leave the check at 1 against the stored 0, so it is
  // the filling flag that must hold the store back.
  window_.SetCheck1(0);
  window_.SetCheck1(1);
  host_.filling = true;
  unitviews::Check1_Click(window_, host_, db::Db(), prompt_);
  EXPECT_EQ(Stored(9, "ActiveState"), "0\n");
  EXPECT_EQ(host_.Count("RefreshIcons"), 2);
}

TEST_F(UnitState, ChangedByAnotherProgramAsks) {
  Shell("UPDATE Tabell1 SET SystemStatus=2 WHERE ID=9");
  // The window was filled with state 1 and the database now holds 2, so the pick asks and quotes
  // the stored state. No keeps the 2 and moves the combo to it.
  PickState(3, {ui::kVbNo});
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_NE(prompt_.asked()[0].text.find("\"Warning\""), std::string::npos)
      << prompt_.asked()[0].text;
  EXPECT_EQ(prompt_.asked()[0].style & 0xF, ui::kVbYesNo);
  EXPECT_EQ(Stored(9, "SystemStatus"), "2\n");
  EXPECT_EQ(window_.combo1, 1);  // shows the stored state
  EXPECT_FALSE(window_.combo1Changed);
  PickState(0);  // compared with the stored 2 now: no question
  EXPECT_EQ(Stored(9, "SystemStatus"), "1\n");
  Shell("UPDATE Tabell1 SET SystemStatus=2 WHERE ID=9");
  PickState(3, {ui::kVbYes});
  EXPECT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(Stored(9, "SystemStatus"), "4\n");
  // Three picks, three refreshes: the one answered No counts too.
  EXPECT_EQ(host_.Count("RefreshIcons"), 3);
}

TEST_F(UnitState, HeldLockStoresNothing) {
  {
    // The lock ends with this block, so the read of the stored state below runs against a free
    // database.
    LockHolder lock(path_);
    ASSERT_TRUE(lock.held());
    PickState(4);
  }
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text, strings::LoadResString("manager", 2312));
  EXPECT_EQ(window_.combo1, 0);
  EXPECT_EQ(Stored(9, "SystemStatus"), "1\n");
}

TEST_F(UnitState, MessageListMenu) {
  unitviews::ListView1_MouseUp(host_, 1);
  EXPECT_EQ(host_.calls, V{});
  unitviews::ListView1_MouseUp(host_, 2);
  EXPECT_EQ(host_.calls, V{"PopupMenu mnu(8)"});
}

class FieldEditor : public UnitState {
 protected:
  // Double-clicks the row and, when the editor opened, types text (unless null) and clicks OK.
  void Edit(const std::string& key, const char* typed, const std::vector<int>& answers = {}) {
    Open(key);
    Ok(typed, answers);
  }
  void Open(const std::string& key) {
    editor_ = RecordingEditor();
    ASSERT_EQ(window_.data.Select(key), 0) << key;
    unitviews::lvwUnitData_DblClick(window_, db::Db(), editor_, edid_);
  }
  // Separate from Open so that a test can change the database between the two. A null text clicks
  // OK without any typing.
  void Ok(const char* typed, const std::vector<int>& answers = {}) {
    prompt_ = ui::ScriptedPrompt(answers);
    if (typed != nullptr) editor_.Type(typed);
    unitviews::Command1_Click(editor_, window_, db::Db(), prompt_);
  }
  unitviews::EdidReporter edid_;
  RecordingEditor editor_;
};

TEST_F(FieldEditor, StoredTexts) {
  struct Case {
    const char* key;
    const char* typed;
    const char* column;
    const char* stored;
  };
  // A line break becomes ';', an empty line inside the text becomes an empty entry, and empty
  // lines at the end are dropped. A single line stays plain in User, but MAC, which held a list,
  // keeps its leading ';'. An empty text is stored as empty.
  const Case cases[] = {
      {"User", "a\r\n\r\nb", "User", ";a;;b\n"}, {"User", "a\r\nb\r\n\r\n", "User", ";a;b\n"},
      {"User", "plain", "User", "plain\n"},      {"MAC Address", "x", "MAC", ";x\n"},
      {"MAC Address", "", "MAC", "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Puts the starting values back, and the Show after it brings them into the window; otherwise
    // the edit would meet a stored value that the window does not know.
    Shell("UPDATE Tabell1 SET MAC=';m1;m2', User='anna' WHERE ID=9");
    Show(9);
    Edit(c.key, c.typed);
    EXPECT_EQ(Stored(9, c.column), c.stored);
    EXPECT_EQ(editor_.closed, 1);
    // The edited row holds the whole typed text, line breaks included, rather than its first
    // entry.
    EXPECT_EQ(window_.data.Find(c.key)->subItems[0], c.typed);
  }
  EXPECT_EQ(Stored(9, "DiscoveryStat"), "1\n");
}

TEST_F(FieldEditor, OpensOnTheRowsColumn) {
  Edit("MAC Address", nullptr);
  // A stored list opens with one line for each entry and without its leading ';'.
  EXPECT_EQ(editor_.text, "m1\r\nm2");
  EXPECT_EQ(editor_.state.lblMultiVal, "1");
  EXPECT_EQ(editor_.state.lblRecord, "MAC");
  EXPECT_EQ(editor_.state.lblDBID, "9");
  EXPECT_EQ(editor_.caption, " MAC Address");
  EXPECT_EQ(editor_.icon, "card");
  EXPECT_TRUE(editor_.okEnabled);
  EXPECT_EQ(editor_.shown, 1);
  // A further row of a list field (empty text) does nothing.
  editor_ = RecordingEditor();
  window_.data.Select("MAC Address0");
  unitviews::lvwUnitData_DblClick(window_, db::Db(), editor_, edid_);
  EXPECT_EQ(editor_.shown, 0);
}

TEST_F(FieldEditor, NothingStoredWithoutTyping) {
  const std::string before = Shell(".dump");
  Edit("User", nullptr);  // OK without typing
  Open("User");
  editor_.Type("typed");  // then Cancel: the window only closes
  EXPECT_EQ(Shell(".dump"), before);
}

TEST_F(FieldEditor, DiscoveryStatKept) {
  // The values 0 and 1 survive an edit, unlike the 2 from SetUp, which StoredTexts sees become 1.
  for (const char* stat : {"0", "1"}) {
    Shell(std::string("UPDATE Tabell1 SET DiscoveryStat='") + stat + "' WHERE ID=9");
    Edit("User", stat);
    EXPECT_EQ(Stored(9, "DiscoveryStat"), std::string(stat) + "\n");
    EXPECT_EQ(Stored(9, "User"), std::string(stat) + "\n");
  }
}

TEST_F(FieldEditor, SearchRowNamedLikeAColumnWritesNothing) {
  // These searches make rows whose keys are also column names. The key must not be taken for a
  // column: lblRecord stays empty, OK is off, and the click that Edit makes all the same stores
  // nothing.
  Shell("UPDATE Tabell1 SET UserValue1='uGUID|x', UserValue2='ActiveState|y' WHERE ID=9");
  Show(9);
  const std::string before = Shell(".dump");
  for (const char* key : {"uGUID", "ActiveState"}) {
    Edit(key, "z");
    EXPECT_EQ(editor_.state.lblRecord, "");
    EXPECT_FALSE(editor_.okEnabled);
  }
  EXPECT_EQ(Shell(".dump"), before);
}

TEST_F(FieldEditor, RefusedValueKeepsTheEditorOpen) {
  // A text of 300 characters is refused for User. The refusal covers the whole edit: DiscoveryStat
  // keeps its 2, the row keeps its old text and the editor stays open.
  Edit("User", std::string(300, 'u').c_str());
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_NE(prompt_.asked()[0].text.find("\"User\""), std::string::npos);
  EXPECT_EQ(editor_.closed, 0);
  EXPECT_EQ(Stored(9, "User"), "anna\n");
  EXPECT_EQ(Stored(9, "DiscoveryStat"), "2\n");
  EXPECT_EQ(window_.data.Find("User")->subItems[0], "anna");
}

TEST_F(FieldEditor, ImportedMeanwhileAsks) {
  Open("User");
  Shell("UPDATE Tabell1 SET User='imported', OS='NewOS' WHERE ID=9");
  // The editor was opened on "anna", so the store finds a different value and asks. No keeps the
  // imported value and brings it into the row.
  Ok("mine", {ui::kVbNo});
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_NE(prompt_.asked()[0].text.find("\"imported\""), std::string::npos);
  EXPECT_EQ(Stored(9, "User") + Stored(9, "OS") + Stored(9, "DiscoveryStat"),
            "imported\nNewOS\n2\n");
  EXPECT_EQ(window_.data.Find("User")->subItems[0], "imported");
  Open("User");
  Shell("UPDATE Tabell1 SET User='again' WHERE ID=9");
  Ok("mine", {ui::kVbYes});
  EXPECT_EQ(prompt_.asked().size(), 1u);
  // Just the edited column is overwritten: NewOS from the other program survives.
  EXPECT_EQ(Stored(9, "User") + Stored(9, "OS"), "mine\nNewOS\n");
}

// While the question is open another program can write (the lock is taken after it); a change
// made meanwhile is asked about again before it is overwritten.
TEST_F(FieldEditor, QuestionAskedBeforeTheLock) {
  struct WritingPrompt : ui::Prompt {
    std::function<void()> during;
    ui::ScriptedPrompt answers{{ui::kVbYes, ui::kVbYes}};
    int MsgBox(const std::string& text, int style, const std::string& title) override {
      // Empties the hook before running it, so the other program writes during the first question
      // and not again during the second.
      if (during) std::exchange(during, nullptr)();
      return answers.MsgBox(text, style, title);
    }
  } prompt;
  prompt.during = [this] { Shell("UPDATE Tabell1 SET User='third', OS='during' WHERE ID=9"); };
  Open("User");
  // The window knows anna, so the first question quotes imported. The write made during it leads
  // to a second question quoting third, and the Yes to that one stores mine.
  Shell("UPDATE Tabell1 SET User='imported' WHERE ID=9");
  editor_.Type("mine");
  unitviews::Command1_Click(editor_, window_, db::Db(), prompt);
  ASSERT_EQ(prompt.answers.asked().size(), 2u);
  EXPECT_NE(prompt.answers.asked()[0].text.find("\"imported\""), std::string::npos);
  EXPECT_NE(prompt.answers.asked()[1].text.find("\"third\""), std::string::npos);
  EXPECT_EQ(Stored(9, "User") + Stored(9, "OS"), "mine\nduring\n");
  EXPECT_EQ(editor_.closed, 1);
}

TEST_F(FieldEditor, MonitorReport) {
  Shell(
      "UPDATE Tabell1 SET Monitor=';DEL A;DEL B', MonitorEDID=';DEL A|00ff;DEL B|11' "
      "WHERE ID=9");
  Show(9);
  std::vector<std::string> seen;
  edid_ = [&](const std::string& m, const std::string& e) {
    seen.push_back(m + "/" + e);
    return std::string("report");
  };
  const std::string before = Shell(".dump");
  Edit("Monitor", "typed");
  // The reporter gets the monitor entries run together, and from MonitorEDID just the part after
  // the bar of the first entry.
  EXPECT_EQ(seen, V{"DEL ADEL B/00ff"});
  EXPECT_EQ(editor_.font, "Courier New 9");
  EXPECT_FALSE(editor_.okEnabled);
  // No object: the Monitor text, OK enabled, and still never stored.
  edid_ = [](const std::string&, const std::string&) { return std::string(); };
  // An empty report makes the editor fall back to the stored text as a list, without the report
  // font.
  Edit("Monitor", "typed");
  EXPECT_EQ(editor_.state.lblMultiVal, "1");
  EXPECT_TRUE(editor_.okEnabled);
  EXPECT_EQ(editor_.font, "");
  EXPECT_EQ(Shell(".dump"), before);
}

}  // namespace
}  // namespace unitviewstest
