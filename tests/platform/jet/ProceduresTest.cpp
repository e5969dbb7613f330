// The layer driven the way the database procedures drive it: a column retyped through a copy of
// its table, and date fields compared with date literals.

#include <gtest/gtest.h>

#include "platform/jet/TextCompare.h"
#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"
#include "tests/platform/jet/JetTestSupport.h"

namespace {

using jet::Field;
using jet::Value;

// Copies table into "TempTable" with field's type changed, moves the rows, and puts the copy in
// the table's place, as the retype procedure does.
jet::Status Retype(jet::Database& db, const std::string& table, const std::string& field,
                   int type) {
  // A leftover of an earlier call goes; mostly there is none.
  (void)db.DeleteTableDef("TempTable");
  jet::TableDef old;
  jet::Status s = db.GetTableDef(table, &old);
  if (!s.ok()) return s;
  jet::TableDef temp = db.CreateTableDef("TempTable");
  for (const Field& f : old.Fields()) {
    // The caller may write the field in any case: "mem" hits the field MEM. The other fields keep
    // the type they had.
    const bool target = jet::SameName(f.Name(), field);
    Field nf = temp.CreateField(f.Name(), target ? type : f.Type());
    nf.SetDefaultValue(f.DefaultValue());
    nf.SetRequired(f.Required());
    // The branches go by the new type. A text field turned into a memo therefore takes only the
    // empty-text setting along and not its size of 255.
    if (nf.Type() == jet::kText) {
      nf.SetSize(f.Size());
      nf.SetAttributes(f.Attributes());
      nf.SetAllowZeroLength(f.AllowZeroLength());
    } else if (nf.Type() == jet::kMemo) {
      nf.SetAllowZeroLength(f.AllowZeroLength());
    } else if (nf.Type() == jet::kLong) {
      // The counter flag is one of these attributes; without this line ID would become a plain
      // number and the new rows would get no numbers.
      nf.SetAttributes(f.Attributes());
    }
    s = temp.AppendField(nf);
    if (!s.ok()) return s;
  }
  for (const jet::Index& i : old.Indexes()) {
    jet::Index ni = temp.CreateIndex(i.Name());
    ni.SetPrimary(i.Primary());
    // An index called ID becomes unique in the copy even if it was not before. The test below
    // relies on this: it makes its index without setting Unique and finds it unique afterwards.
    ni.SetUnique(i.Name() == "ID" ? true : i.Unique());
    for (const Field& f : i.Fields()) ni.AppendField(ni.CreateField(f.Name()));
    s = temp.AppendIndex(ni);
    if (!s.ok()) return s;
  }
  s = db.AppendTableDef(temp);
  if (!s.ok()) return s;
  std::unique_ptr<jet::Recordset> from, to;
  s = db.OpenRecordset("select * from " + table, &from);
  // Runs only if the first open succeeded, so one check below serves both.
  if (s.ok()) s = db.OpenRecordset("Select * from TempTable", &to, jet::kOpenDynaset);
  if (!s.ok()) return s;
  s = jet::Walk(*from, [&] {
    EXPECT_TRUE(to->AddNew().ok());
    for (int i = 0; i < from->FieldCount(); ++i) {
      // The counter cannot be set, so the copy numbers its rows anew from 1. Gaps left by deleted
      // rows close, and a row's old ID is lost.
      if (from->FieldInfo(i).Name() == "ID") continue;
      Value v;
      EXPECT_TRUE(from->GetValue(i, &v).ok());
      // The index i fits both recordsets because the copy's fields were appended in the order of
      // the old ones.
      if (jet::Status set = to->SetValue(i, v); !set.ok()) return set;
    }
    return to->Update();
  });
  if (!s.ok()) return s;
  // Both recordsets go before the table is dropped and the copy renamed, so neither outlives the
  // table name it was opened on.
  from.reset();
  to.reset();
  s = db.DeleteTableDef(table);
  if (!s.ok()) return s;
  // Read afresh, because temp so far was the definition built here and not the one belonging to
  // the table in the database.
  s = db.GetTableDef("TempTable", &temp);
  if (!s.ok()) return s;
  // The name comes from the old definition and not from the argument, so a call with "tabell1"
  // still leaves a table called "Tabell1".
  return temp.SetName(old.Name());
}

TEST(ProceduresTest, RetypeKeepsRowsIndexesAndCounterAndRenumbers) {
  testsupport::TempDir dir;
  jet::Workspace ws;
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jettest::MakeUnits(ws, (dir / "inv.mdb").string(), {"MAC", "MEM"}, &db).ok());
  jet::TableDef units;
  ASSERT_TRUE(db->GetTableDef("Tabell1", &units).ok());
  jet::Index id("ID");
  id.AppendField(Field("ID", jet::kLong));
  ASSERT_TRUE(units.AppendIndex(id).ok());
  // The table has no rows yet, so this changes nothing, but the statement must still succeed.
  ASSERT_TRUE(db->Execute("UPDATE Tabell1 SET MEM = 'x'").ok());
  std::unique_ptr<jet::Recordset> rs;
  ASSERT_TRUE(db->OpenRecordset("SELECT * FROM Tabell1", &rs).ok());
  for (const char* mac : {"a", "b", "c", "d", "e"})
    ASSERT_TRUE(jettest::AddRow(*rs, {mac, "256 MB"}).ok());
  // Leaves the IDs 1, 2 and 5, a gap that the copy is expected to close.
  ASSERT_TRUE(db->Execute("DELETE FROM Tabell1 WHERE ID = 3 OR ID = 4").ok());
  rs.reset();

  ASSERT_TRUE(Retype(*db, "tabell1", "mem", jet::kMemo).ok());

  jet::TableDef after;
  ASSERT_TRUE(db->GetTableDef("Tabell1", &after).ok());
  EXPECT_EQ(after.Name(), "Tabell1");
  ASSERT_EQ(after.Fields().size(), 3u);
  EXPECT_EQ(after.Fields()[1].Type(), jet::kMemo);
  EXPECT_TRUE(after.Fields()[2].IsCounter());
  ASSERT_EQ(after.Indexes().size(), 1u);
  EXPECT_TRUE(after.Indexes()[0].Unique());
  std::vector<jet::TableDef> all;
  ASSERT_TRUE(db->GetTableDefs(&all).ok());
  // One table is left, so TempTable took the old table's place and did not stay beside it.
  EXPECT_EQ(all.size(), 1u);
  ASSERT_TRUE(db->OpenRecordset("SELECT * FROM Tabell1", &rs).ok());
  std::string seen;
  EXPECT_TRUE(jet::Walk(*rs, [&] {
    seen += rs->ValueOrNull("MAC").ToText() + rs->ValueOrNull("ID").ToText() +
            rs->ValueOrNull("MEM").ToText() + ",";
  }).ok());
  // Each piece is MAC, ID and MEM run together: "e3256 MB" is row e, whose ID went from 5 to 3,
  // with its "256 MB" intact.
  EXPECT_EQ(seen, "a1256 MB,b2256 MB,e3256 MB,");
}

TEST(ProceduresTest, DateFieldsCompareWithDateLiterals) {
  testsupport::TempDir dir;
  jet::Workspace ws;
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(ws.CreateDatabase((dir / "d.mdb").string(), &db).ok());
  jet::TableDef td = db->CreateTableDef("Messages");
  ASSERT_TRUE(td.AppendField(Field("Header", jet::kText)).ok());
  ASSERT_TRUE(td.AppendField(Field("When", jet::kDate)).ok());
  ASSERT_TRUE(db->AppendTableDef(td).ok());
  std::unique_ptr<jet::Recordset> rs;
  ASSERT_TRUE(db->OpenRecordset("SELECT * FROM Messages", &rs).ok());
  ASSERT_TRUE(
      jettest::AddRow(*rs, {"old", Value::FromDate(jet::MakeDate(2008, 12, 31, 14, 0, 0))}).ok());
  // The date is given as text here and converted to the field's type when it is set.
  ASSERT_TRUE(jettest::AddRow(*rs, {"new", "1/15/2009"}).ok());
  EXPECT_EQ(rs->AddNew().Number(), 0);
  // Text that is no date is refused by SetValue itself, before any Update. The new row stays open
  // after that and has to be cancelled.
  EXPECT_EQ(rs->SetValue("When", "not a date").Number(), jet::kConversionError);
  ASSERT_TRUE(rs->CancelUpdate().ok());
  // A date literal without a time is midnight. The old row has serial 39813 plus 14/24, about
  // 39813.58, and so falls between the literals 39813 and 39814.
  ASSERT_TRUE(rs->FindFirst("[When] > #12/31/2008# And [When] < #1/1/2009#").ok());
  ASSERT_FALSE(rs->NoMatch());
  EXPECT_EQ(rs->ValueOrNull("Header").ToText(), "old");
  EXPECT_EQ(rs->ValueOrNull("When"), Value::FromDate(jet::MakeDate(2008, 12, 31, 14, 0, 0)));
  // A quoted text is compared as a date too, in another notation than the one the row was entered
  // with.
  ASSERT_TRUE(rs->FindFirst("When = '2009-01-15'").ok());
  EXPECT_EQ(rs->ValueOrNull("Header").ToText(), "new");
  std::unique_ptr<jet::Recordset> ordered;
  ASSERT_TRUE(db->OpenRecordset("SELECT * FROM Messages Order by [When] DESC", &ordered).ok());
  EXPECT_EQ(ordered->ValueOrNull("Header").ToText(), "new");
}

}  // namespace
