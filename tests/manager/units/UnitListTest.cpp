/*
 * Checks the unit list from its layout to its rows. A node key picks the columns, a unit's type
 * decides which node lists it, and FillUnitList brings both together by walking the unit recordset
 * into a list whose row keys lead back to the unit IDs. The layout, type and key tests call plain
 * functions without a database; the last test fills lists from a fixture database. The language
 * override is shared by the whole program, so a test that changes it must also reset it.
 */
#include "manager/units/UnitList.h"

#include <gtest/gtest.h>

#include "common/db/DbState.h"
#include "platform/jet/Recordset.h"
#include "tests/manager/units/UnitsFixture.h"

namespace {

using jet::Value;

TEST(listunits, EachKeyHasItsColumnsAndWidths) {
  // The three vectors run in parallel, one element per column: the caption's resource id, the
  // width in twips and the database field.
  struct Case {
    const char* key;
    std::vector<int> captions;
    std::vector<int> widths;
    std::vector<std::string> fields;
  };
  const std::vector<std::string> def = {"Datamaskinnavn", "MaskinType", "CPU",
                                        "MemoryTotal",    "OS",         "BiosVer",
                                        "IPAdr",          "Serienummer"};
  const Case cases[] = {
      {"Printer",
       {272, 212, 211, 246},
       {2500, 3000, 1500, 1800},
       {"Datamaskinnavn", "MaskinType", "MemoryTotal", "IPAdr"}},
      {"Network",
       {274, 212, 214, 246},
       {2500, 3000, 3500, 1800},
       {"Datamaskinnavn", "MaskinType", "Serienummer", "IPAdr"}},
      {"IP-Phone",
       {274, 212, 246, 214},
       {1500, 1800, 1800, 1800},
       {"Datamaskinnavn", "MaskinType", "IPAdr", "Serienummer"}},
      {"GPS",
       {274, 212, 246, 214},
       {1500, 1800, 1800, 1800},
       {"Datamaskinnavn", "MaskinType", "IPAdr", "Serienummer"}},
      {"Unknown",
       {274, 244, 243, 246},
       {2000, 1800, 3500, 1800},
       {"Datamaskinnavn", "MAC", "MacVendor", "IPAdr"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const auto layout = units::UnitListLayout(c.key);
    // An ASSERT, because the loop below indexes the expected vectors by the layout's size and
    // would read past their end if the layout were longer.
    ASSERT_EQ(layout.size(), c.captions.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
      EXPECT_EQ(layout[i].caption, c.captions[i]);
      EXPECT_EQ(layout[i].widthTwips, c.widths[i]);
      EXPECT_EQ(layout[i].field, c.fields[i]);
    }
  }
  // Keys without a layout of their own share the eight default columns. The made-up "x" shows that
  // an unknown key gets them too, and not an empty layout.
  for (const char* key : {"Server", "Workstation", "Portable", "ThinClient", "VM", "PDA", "x"}) {
    SCOPED_TRACE(key);
    const auto layout = units::UnitListLayout(key);
    ASSERT_EQ(layout.size(), 8u);
    const int widths[] = {1500, 1800, 1800, 800, 1800, 1800, 1800, 1800};
    const int captions[] = {274, 212, 208, 211, 206, 216, 246, 214};
    for (std::size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(layout[i].widthTwips, widths[i]);
      EXPECT_EQ(layout[i].caption, captions[i]);
      EXPECT_EQ(layout[i].field, def[i]);
    }
  }
}

// The number is the count of columns the list has now. They are kept only when it is the default 8
// and the new key also uses the default layout, so widths set by the user survive such a change.
TEST(listunits, DefaultColumnsStayOnlyBetweenDefaultKeys) {
  EXPECT_TRUE(units::KeepsColumns("Workstation", 8));   // Server -> Workstation keeps widths
  EXPECT_FALSE(units::KeepsColumns("Workstation", 4));  // Printer -> Workstation rebuilds
  // A list without columns has nothing to keep and must be built.
  EXPECT_FALSE(units::KeepsColumns("Workstation", 0));
  EXPECT_FALSE(units::KeepsColumns("Printer", 4));  // special layouts always rebuild
  // Eight columns are there, but Unknown needs its own four, so the count alone does not decide.
  EXPECT_FALSE(units::KeepsColumns("Unknown", 8));
}

TEST(listunits, CaptionsInBothLanguages) {
  strings::SetLanguageOverride(strings::Language::kEnglish);
  // The caption texts are looked up during the call, so the override has to be set before it.
  auto en = units::UnitListColumns("Unknown");
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  auto no = units::UnitListColumns("Unknown");
  // Reset before the first ASSERT, as a failing ASSERT leaves the test at once and the override
  // would stay on for the tests after it.
  strings::SetLanguageOverride(std::nullopt);
  ASSERT_EQ(en.size(), 4u);
  ASSERT_EQ(no.size(), 4u);
  EXPECT_EQ(en[0].caption, "Unitname");
  EXPECT_EQ(en[1].caption, "MAC Address");
  EXPECT_EQ(no[0].caption, "Enhetsnavn");
  EXPECT_EQ(no[2].caption, "MAC ID Leverandør");
  EXPECT_EQ(no[2].widthTwips, 3500);
}

// A node lists the types equal to its key, with case. Beyond that Workstation takes "PC", and
// Unknown takes Null and the empty text. A type such as "pc" matches none of these and is listed
// under no node, not even Unknown.
TEST(listunits, WhichNodeListsWhichType) {
  const Value null = Value::Null();
  struct Case {
    const char* node;
    Value type;
    bool listed;
  };
  const Case cases[] = {
      {"Workstation", Value::Text("PC"), true},
      {"Workstation", Value::Text("pc"), false},
      {"Workstation", Value::Text("Workstation"), true},  // equals the node's key
      {"Unknown", Value::Text(""), true},
      {"Unknown", null, true},
      {"Unknown", Value::Text("pc"), false},  // under neither
      {"Unknown", Value::Text("Unknown"), true},
      {"Unknown", Value::Text("Workstation"), false},
      {"Unknown", Value::Text("PC"), false},
      {"Unknown", Value::Text("Server"), false},
      {"Server", Value::Text("Server"), true},
      {"Server", Value::Text("server"), false},
      {"Server", null, false},
      {"IP-Phone", Value::Text("IP-Phone"), true},
      {"GPS", Value::Text("IP-Phone"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " / " + (c.type.IsNull() ? "Null" : c.type.ToText()));
    EXPECT_EQ(units::NodeListsType(c.node, c.type), c.listed);
  }
}

// The part before "@dbID" must be a whole number that fits. Otherwise the result is 0, so a caller
// can't tell a bad key from the id 0.
TEST(listunits, KeysGiveTheirIds) {
  EXPECT_EQ(units::UnitIdOfKey("17@dbID"), 17);
  EXPECT_EQ(units::UnitIdOfKey("40000@dbID"), 40000);  // beyond 16 bits
  EXPECT_EQ(units::UnitIdOfKey("2147483647@dbID"), 2147483647L);
  EXPECT_EQ(units::UnitIdOfKey("0@dbID"), 0);
  EXPECT_EQ(units::UnitIdOfKey("x@dbID"), 0);
  // Digits followed by a letter are refused as a whole, not read as 12.
  EXPECT_EQ(units::UnitIdOfKey("12a@dbID"), 0);
  // Above 2147483647, the largest 32-bit value, the result is 0 and not a wrapped number.
  EXPECT_EQ(units::UnitIdOfKey("99999999999@dbID"), 0);
  EXPECT_EQ(units::UnitIdOfKey(""), 0);
}

class listunits_db : public unitstest::UnitsTest {};

TEST_F(listunits_db, FillsTheNodesUnitsOfTheGroup) {
  db_.Add("Groups", {{{"Name", Value::Text("Oslo")}, {"gGUID", Value::Text("{G1}")}},
                     {{"Name", Value::Text("Bergen")}, {"gGUID", Value::Text("{G2}")}}});
  AddUnit(1, "ws-a", Value::Text("PC"),
          {{"gGUID", Value::Text("{G1}")},
           {"SystemStatus", Value::Long(1)},
           {"MaskinType", Value::Text("Optiplex")},
           {"MemoryTotal", Value::Long(512)},
           {"IPAdr", Value::Text("10.0.0.1")}});
  AddUnit(2, "ws-b", Value::Text("PC"),
          {{"gGUID", Value::Text("{G2}")}, {"SystemStatus", Value::Long(6)}});
  // ActiveState is given here because AddUnit otherwise sets it to 1. With 0 the inactive icon
  // wins over the state 2.
  AddUnit(3, "ws-c", Value::Text("PC"),
          {{"SystemStatus", Value::Long(2)}, {"ActiveState", Value::Long(0)}});
  AddUnit(40000, "ws-big", Value::Text("PC"), {{"SystemStatus", Value::Long(3)}});
  AddUnit(5, "srv", Value::Text("Server"), {{"gGUID", Value::Text("{G1}")}});
  // The type in small letters and the missing type below are there for the Unknown node: only the
  // missing one belongs to it.
  AddUnit(6, "odd", Value::Text("pc"));
  AddUnit(7, "none", Value::Null());
  db_.Open();
  jet::Recordset& rs = *db::Db().rsUnits;
  ui::MemoryList list;

  // An empty group means no filter. Units 1, 2, 3 and 40000 have the type PC; srv, odd and none do
  // not count.
  EXPECT_EQ(units::FillUnitList("Workstation", "", rs, list), 4);
  // The walk ends past the last record. The next fill finds unit 1 again, so each fill starts from
  // the beginning by itself.
  EXPECT_TRUE(rs.Eof());
  const ui::ListRow* a = list.Find("1@dbID");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text, " ws-a");
  EXPECT_EQ(a->smallIcon, "workstation-ok");
  // The name is the row's own text, so eight columns leave seven sub-items, and sub-item i belongs
  // to column i + 1. IPAdr is column 6 and thus subItems[5].
  ASSERT_EQ(a->subItems.size(), 7u);
  EXPECT_EQ(a->subItems[0], "Optiplex");
  EXPECT_EQ(a->subItems[1], "");  // CPU: Null leaves the cell empty
  EXPECT_EQ(a->subItems[2], "512");
  EXPECT_EQ(a->subItems[5], "10.0.0.1");
  EXPECT_EQ(list.SmallIcon("2@dbID"), "workstation");           // state 6: plain
  EXPECT_EQ(list.SmallIcon("3@dbID"), "workstation-inactive");  // whatever its state
  EXPECT_EQ(list.SmallIcon("40000@dbID"), "workstation-failure");
  EXPECT_EQ(units::UnitIdOfKey(list.rows().back().key), 40000);

  // A group: exactly its units; gGUID is compared as stored.
  EXPECT_EQ(units::FillUnitList("Workstation", "{G1}", rs, list), 1);
  EXPECT_TRUE(list.HasRow("1@dbID"));
  EXPECT_EQ(units::FillUnitList("Workstation", "{g1}", rs, list), 0);

  // Unknown: the unit without a type, with the unknown icon; "pc" is listed nowhere.
  EXPECT_EQ(units::FillUnitList("Unknown", "", rs, list), 1);
  EXPECT_FALSE(list.HasRow("6@dbID"));
  EXPECT_EQ(list.SmallIcon("7@dbID"), "unknown");
  // Four columns for this node, less the name, give three sub-items.
  EXPECT_EQ(list.Find("7@dbID")->subItems.size(), 3u);

  // No unit: no rows, and the title counts 0.
  EXPECT_EQ(units::FillUnitList("Printer", "", rs, list), 0);
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(units::UnitListTitle("View all Printers", 0), "View all Printers (0)");
  EXPECT_EQ(units::UnitListTitle("View all Servers", 1), "View all Servers (1)");
}

}  // namespace
