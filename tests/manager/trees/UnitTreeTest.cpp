/*
 * Compares the whole tree that trees::LoadTreeView builds with expected dumps, once grouped into
 * folders and once as a plain list, and then checks the sort order alone. Fill supplies rows with
 * odd types, names and groups, and it has to run before OpenDb. Dump turns the widget into text,
 * so a changed key, parent, label, icon or position shows up as a difference in one string.
 */
#include <gtest/gtest.h>

#include "tests/manager/trees/TreesFixture.h"

namespace {

using treetest::Dump;

class unittree_build : public treetest::TreeFixture {
 protected:
  // Eleven units, one of each type, a full and an empty group, the odd type texts and a unit
  // whose group row was deleted.
  void Fill() {
    AddGroup("{G-A}", "alpha");
    AddGroup("{G-E}", "empty");
    // The ids are out of step with the names and the order of adding, so the dumps can only match
    // if the nodes are really sorted by text.
    AddUnit(17, "srv1", "Server", "{G-A}");
    AddUnit(2, "ws1", "PC", "");
    AddUnit(3, "lap", "Portable", "{G-A}");
    AddUnit(4, "thin", "ThinClient");
    AddUnit(5, "prn", "Printer", "{G-A}");
    AddUnit(6, "sw", "Network");
    AddUnit(7, "vm1", "VM", "<null>");
    AddUnit(8, "phone", "IP-Phone");
    AddUnit(9, "pda", "PDA");
    AddUnit(10, "gps", "GPS");
    // Types are matched exactly: "pc", "PC " with its trailing blank and a null type all end up in
    // the Unknown folder.
    AddUnit(11, "low", "pc");
    AddUnit(12, "blank", "PC ");
    AddUnit(13, "none", "<null>");
    AddUnit(14, "<null>", "Server");
    // No group row has this key, so the unit is shown in the root's Servers folder, as if it had
    // no group.
    AddUnit(15, "dangling", "Server", "{G-GONE}");
    AddUnit(40000, "Big", "PC", "{G-A}");
  }
};

TEST_F(unittree_build, GroupViewGolden) {
  Fill();
  OpenDb();
  trees::LoadTreeView(main_, cache_);
  // A row reads key, parent key, text and icon, indented by two blanks per level. Folder keys
  // inside a group carry the group's key, as in "server-{G-A}", while the root's folder is plain
  // "server"; this keeps keys apart when several groups hold the same type. Folders without units
  // are dropped, so {G-E} stands there with nothing below it.
  EXPECT_EQ(Dump(main_.widget),
            "Root||Root|root|+\n"
            "  {G-A}|Root|alpha|grp\n"
            "    portable-{G-A}|{G-A}|Portables|portable\n"
            "      3@dbID|portable-{G-A}|lap|portable-ok\n"
            "    printer-{G-A}|{G-A}|Printers|printer\n"
            "      5@dbID|printer-{G-A}|prn|printer-ok\n"
            "    server-{G-A}|{G-A}|Servers|server\n"
            "      17@dbID|server-{G-A}|srv1|server-ok\n"
            "    workstation-{G-A}|{G-A}|Workstations|workstation\n"
            "      40000@dbID|workstation-{G-A}|Big|workstation-ok\n"
            "  {G-E}|Root|empty|grp\n"
            "  gps|Root|GPS|gps\n"
            "    10@dbID|gps|gps|gps-ok\n"
            "  ip-phone|Root|IP-Phones|ip-phone\n"
            "    8@dbID|ip-phone|phone|ip-phone-ok\n"
            "  network|Root|Network|network\n"
            "    6@dbID|network|sw|network-ok\n"
            "  pda|Root|PDA/Mobile|pda\n"
            "    9@dbID|pda|pda|pda-ok\n"
            "  server|Root|Servers|server\n"
            "    14@dbID|server||server-ok\n"
            "    15@dbID|server|dangling|server-ok\n"
            "  thinclient|Root|Thin Client|thinclient\n"
            "    4@dbID|thinclient|thin|thinclient-ok\n"
            "  unknown|Root|Unknown|unknown\n"
            "    12@dbID|unknown|blank|unknown-ok\n"
            "    11@dbID|unknown|low|unknown-ok\n"
            "    13@dbID|unknown|none|unknown-ok\n"
            "  vm|Root|Virtual Machines|vm\n"
            "    7@dbID|vm|vm1|vm-ok\n"
            "  workstation|Root|Workstations|workstation\n"
            "    2@dbID|workstation|ws1|workstation-ok\n");
  EXPECT_TRUE(main_.widget.rootIsDecorated());
  EXPECT_EQ(main_.calls, (std::vector<std::string>{"RefreshIcons", "BuildSoftwareIndex"}));
  const std::string first = Dump(main_.widget);
  // Loading again over a filled tree must give the same dump, so old nodes are cleared and not
  // added to.
  trees::LoadTreeView(main_, cache_);
  EXPECT_EQ(Dump(main_.widget), first);
}

TEST_F(unittree_build, PlainViewGolden) {
  Fill();
  OpenDb();
  main_.split = false;
  trees::LoadTreeView(main_, cache_);
  // Without the split there are no folders and no parents: all sixteen units are top-level rows in
  // name order, whatever their group. The unit with the null name has an empty label and comes
  // first.
  EXPECT_EQ(Dump(main_.widget),
            "14@dbID|||server-ok\n"
            "40000@dbID||Big|workstation-ok\n"
            "12@dbID||blank|unknown-ok\n"
            "15@dbID||dangling|server-ok\n"
            "10@dbID||gps|gps-ok\n"
            "3@dbID||lap|portable-ok\n"
            "11@dbID||low|unknown-ok\n"
            "13@dbID||none|unknown-ok\n"
            "9@dbID||pda|pda-ok\n"
            "8@dbID||phone|ip-phone-ok\n"
            "5@dbID||prn|printer-ok\n"
            "17@dbID||srv1|server-ok\n"
            "6@dbID||sw|network-ok\n"
            "4@dbID||thin|thinclient-ok\n"
            "7@dbID||vm1|vm-ok\n"
            "2@dbID||ws1|workstation-ok\n");
  EXPECT_FALSE(main_.widget.rootIsDecorated());
}

// Sorting folds case over the whole Windows-1252 range and keeps ties in their order.
TEST_F(unittree_build, SortIsCaselessAndStable) {
  // ALPHA (3) and alpha (4) are a tie, as are the two spellings of Ærø (2 and 5), and the lower id
  // was added first in both. Æ is expected after beta, so it is not sorted as "ae".
  AddUnit(1, "beta", "PC");
  AddUnit(2, "Ærø", "PC");
  AddUnit(3, "ALPHA", "PC");
  AddUnit(4, "alpha", "PC");
  AddUnit(5, "ærø", "PC");
  AddUnit(6, "ÿy", "PC");
  // Bytes that are no UTF-8 sort as the node shows them (U+FFFD), not as the bytes they were.
  AddUnit(7, "bytes", "PC");
  // 0xC9 opens a two-byte UTF-8 sequence, but 0x41 ("A") cannot continue it, so the node shows
  // U+FFFD and then A. As a Windows-1252 byte, 0xC9 is É and would sort before ÿ; as U+FFFD it
  // comes last.
  Shell("UPDATE Tabell1 SET Datamaskinnavn=CAST(X'C941' AS TEXT) WHERE ID=7");
  OpenDb();
  main_.split = false;
  trees::LoadTreeView(main_, cache_);
  std::vector<std::string> order;
  for (int i = 0; i < main_.widget.topLevelItemCount(); ++i) {
    order.push_back(main_.widget.topLevelItem(i)->text(0).toStdString());
  }
  // The last literal is split because a hex escape takes every hex digit that follows, and the A
  // would otherwise become part of \xBD.
  EXPECT_EQ(order, (std::vector<std::string>{"ALPHA", "alpha", "beta", "Ærø", "ærø", "ÿy",
                                             "\xEF\xBF\xBD"
                                             "A"}));
}

}  // namespace
