// Table definitions: creating, appending, renaming and deleting tables, fields and indexes,
// what the engine reports of them, and a file the stock shell reads.

#include <gtest/gtest.h>

#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"
#include "tests/platform/jet/JetTestSupport.h"

namespace {

using jet::Field;
using jet::Value;

// Gives each test its own temporary directory with a newly created database in it, so table names
// can repeat between tests without clashing.
class SchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_ / "Lumitax.mdb").string();
    ASSERT_TRUE(ws_.CreateDatabase(path_, &db_).ok());
  }

  // Accepts "" as a value, unlike a text field built directly with Field, which refuses it unless
  // told otherwise.
  Field TextField(const char* name, int size = 255) {
    Field f(name, jet::kText, size);
    f.SetAllowZeroLength(true);
    return f;
  }

  // Collects the fields in a definition held in memory and stops at the first one refused, so a
  // failed field leaves no table behind. An empty list goes straight to AppendTableDef, which is
  // how kNoFieldDefined is reached.
  jet::Status AddTable(const char* name, std::vector<Field> fields) {
    jet::TableDef td = db_->CreateTableDef(name);
    for (const Field& f : fields) {
      jet::Status s = td.AppendField(f);
      if (!s.ok()) return s;
    }
    return db_->AppendTableDef(td);
  }

  // Pastes args into the command line unescaped, so callers must quote them for the shell. Error
  // output is merged into the returned text and so shows up in failure messages.
  std::string Shell(const std::string& args, int* status = nullptr) {
    return testsupport::RunCommand("sqlite3 '" + path_ + "' " + args + " 2>&1", status);
  }

  // Members are destroyed in reverse order: the database goes first, then the workspace, and the
  // directory holding the file last.
  testsupport::TempDir dir_;
  std::string path_;
  jet::Workspace ws_;
  std::unique_ptr<jet::Database> db_;
};

TEST_F(SchemaTest, ExistingTableFieldOrIndexIsRefused) {
  ASSERT_TRUE(AddTable("Version", {TextField("DBVersion")}).ok());
  EXPECT_EQ(AddTable("Version", {TextField("DBVersion")}).Number(), jet::kTableExists);
  // Names match without regard to case, but the message repeats the name as the caller spelled it.
  jet::Status s = AddTable("VERSION", {TextField("x")});
  EXPECT_EQ(s.Number(), jet::kTableExists);
  EXPECT_EQ(s.Description(), "Table 'VERSION' already exists.");

  jet::TableDef td;
  ASSERT_TRUE(db_->GetTableDef("version", &td).ok());
  EXPECT_EQ(td.Name(), "Version");
  // On a table already in the database a repeated field gives kDuplicateField; on a definition not
  // yet appended, as with Fresh below, it gives kObjectInCollection.
  EXPECT_EQ(td.AppendField(TextField("dbversion")).Number(), jet::kDuplicateField);
  EXPECT_EQ(jet::ErrorText(jet::kDuplicateField), "Can't define field more than once.");

  jet::TableDef fresh = db_->CreateTableDef("Fresh");
  ASSERT_TRUE(fresh.AppendField(TextField("A")).ok());
  EXPECT_EQ(fresh.AppendField(TextField("a")).Number(), jet::kObjectInCollection);
  // The refused field leaves the definition usable, so it is still appended with A alone.
  EXPECT_EQ(db_->AppendTableDef(fresh).Number(), 0);

  jet::Index idx = td.CreateIndex("ByVersion");
  idx.AppendField(idx.CreateField("DBVersion"));
  ASSERT_TRUE(td.AppendIndex(idx).ok());
  EXPECT_EQ(td.AppendIndex(idx).Number(), jet::kIndexExists);
  EXPECT_EQ(db_->GetTableDef("Missing", &td).Number(), jet::kItemNotFound);
  EXPECT_EQ(db_->DeleteTableDef("Missing").Number(), jet::kItemNotFound);
  EXPECT_EQ(AddTable("Bad.Name", {TextField("x")}).Number(), jet::kInvalidName);
  EXPECT_EQ(AddTable("Empty", {}).Number(), jet::kNoFieldDefined);
}

TEST_F(SchemaTest, FieldsReportTypeSizeAttributesAndRulesAfterReopening) {
  Field memo("Info", jet::kMemo);
  memo.SetAllowZeroLength(true);
  Field count("ID", jet::kLong);
  // Adds the counter flag to the attributes the field already has, since SetAttributes alone would
  // replace them.
  count.SetAttributes(count.Attributes() | jet::kAutoIncrField);
  Field status("SystemStatus", jet::kLong);
  status.SetDefaultValue("0");
  Field name("Name", jet::kText, 50);
  name.SetRequired(true);
  Field word("Word", jet::kText);
  // A default is stored as an expression, so a text default carries its own double quotes: "it's"
  // with them yields the value it's. The apostrophe checks that it survives being saved.
  word.SetDefaultValue("\"it's\"");
  ASSERT_TRUE(AddTable("Groups", {name, TextField("gGUID", 50), memo, count, status, word}).ok());
  // Closing and reopening makes the checks below read what the file holds rather than definitions
  // left in memory.
  db_.reset();
  ASSERT_TRUE(ws_.OpenDatabase(path_, &db_).ok());
  jet::TableDef td;
  ASSERT_TRUE(db_->GetTableDef("groups", &td).ok());
  const auto& f = td.Fields();
  ASSERT_EQ(f.size(), 6u);
  EXPECT_EQ(f[0].Name(), "Name");
  EXPECT_EQ(f[0].Type(), jet::kText);
  EXPECT_EQ(f[0].Size(), 50);
  EXPECT_TRUE(f[0].Required());
  EXPECT_FALSE(f[0].AllowZeroLength());
  EXPECT_TRUE(f[1].AllowZeroLength());
  EXPECT_EQ(f[2].Type(), jet::kMemo);
  EXPECT_EQ(f[2].Size(), 0);
  EXPECT_EQ(f[3].Type(), jet::kLong);
  EXPECT_EQ(f[3].Attributes() & jet::kAutoIncrField, jet::kAutoIncrField);
  EXPECT_EQ(f[3].OrdinalPosition(), 3);
  EXPECT_EQ(f[4].DefaultValue(), "0");
  EXPECT_EQ(f[4].Attributes() & jet::kAutoIncrField, 0);
  EXPECT_EQ(f[5].DefaultValue(), "\"it's\"");

  std::unique_ptr<jet::Recordset> rs;
  ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Groups", &rs).ok());
  ASSERT_TRUE(rs->AddNew().ok());
  // Defaults are visible as soon as AddNew returns, before the record is saved.
  EXPECT_EQ(rs->ValueOrNull("SystemStatus"), Value::Long(0));
  // Name is still null here, then an empty string, and each breaks a different rule. A refused
  // Update keeps the new record pending, so the value can be corrected without another AddNew.
  EXPECT_EQ(rs->Update().Number(), jet::kRequiredNull);
  ASSERT_TRUE(rs->SetValue("Name", "").ok());
  EXPECT_EQ(rs->Update().Number(), jet::kZeroLength);
  ASSERT_TRUE(rs->SetValue("Name", "G").ok());
  ASSERT_TRUE(rs->Update().ok());
  ASSERT_TRUE(rs->MoveFirst().ok());
  EXPECT_EQ(rs->ValueOrNull("SystemStatus"), Value::Long(0));
  EXPECT_EQ(rs->ValueOrNull("Word"), Value::Text("it's"));
  // The two refused updates used up no counter values, so the first saved record gets 1.
  EXPECT_EQ(rs->ValueOrNull("ID"), Value::Long(1));
  EXPECT_TRUE(rs->ValueOrNull("Info").IsNull());
}

TEST_F(SchemaTest, CounterAddedToATableWithRowsNumbersThemInOrder) {
  ASSERT_TRUE(AddTable("Tabell1", {TextField("MAC"), TextField("MEM", 10)}).ok());
  // Inserted out of alphabetical order, so numbering by insertion (c1, a2, b3) can be told from
  // numbering by MacIndex (a1, b2, c3).
  for (const char* mac : {"c", "a", "b"}) {
    ASSERT_TRUE(
        db_->Execute(std::string("INSERT INTO Tabell1 (MAC, MEM) VALUES ('") + mac + "', '1')")
            .ok());
  }
  jet::TableDef td;
  ASSERT_TRUE(db_->GetTableDef("tabell1", &td).ok());
  jet::Index idx("MacIndex");
  idx.AppendField(Field("MAC", jet::kText));
  ASSERT_TRUE(td.AppendIndex(idx).ok());
  Field id("ID", jet::kLong);
  id.SetAttributes(jet::kFixedField | jet::kAutoIncrField);
  ASSERT_TRUE(td.AppendField(id).ok());
  Field status("ActiveState", jet::kLong);
  status.SetDefaultValue("1");
  ASSERT_TRUE(td.AppendField(status).ok());
  ASSERT_EQ(td.Fields().size(), 4u);
  EXPECT_TRUE(td.Fields()[2].IsCounter());
  ASSERT_EQ(td.Indexes().size(), 1u);
  EXPECT_EQ(td.Indexes()[0].Name(), "MacIndex");
  std::unique_ptr<jet::Recordset> rs;
  ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Tabell1", &rs).ok());
  std::string seen;
  EXPECT_TRUE(jet::Walk(*rs, [&] {
    seen += rs->ValueOrNull("MAC").ToText() + rs->ValueOrNull("ID").ToText() + ",";
    // A default applies to new records only; rows present before the field was added stay null.
    EXPECT_TRUE(rs->ValueOrNull("ActiveState").IsNull());
  }).ok());
  EXPECT_EQ(seen, "c1,a2,b3,");
  // A second counter is refused.
  Field other("Other", jet::kLong);
  other.SetAttributes(jet::kAutoIncrField);
  EXPECT_EQ(td.AppendField(other).Number(), jet::kInvalidOperation);
}

TEST_F(SchemaTest, TablesAreRenamedWithTheirIndexesAndDeleted) {
  ASSERT_TRUE(AddTable("tabell1", {TextField("MAC")}).ok());
  ASSERT_TRUE(AddTable("TempTable", {TextField("MAC"), TextField("Extra")}).ok());
  jet::TableDef temp;
  ASSERT_TRUE(db_->GetTableDef("TempTable", &temp).ok());
  jet::Index idx("ID");
  idx.SetUnique(true);
  idx.SetPrimary(true);
  idx.AppendField(Field("MAC", jet::kText));
  ASSERT_TRUE(temp.AppendIndex(idx).ok());
  // The clash is found although the existing table is spelled tabell1, so that table must be
  // deleted before the name can be taken.
  EXPECT_EQ(temp.SetName("TABELL1").Number(), jet::kObjectExists);
  ASSERT_TRUE(db_->DeleteTableDef("Tabell1").ok());
  ASSERT_TRUE(temp.SetName("Tabell1").ok());
  // Changing only the case must succeed, though the new name matches the table's own current name.
  ASSERT_TRUE(temp.SetName("tabell1").ok());
  std::vector<jet::TableDef> tables;
  ASSERT_TRUE(db_->GetTableDefs(&tables).ok());
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].Name(), "tabell1");
  ASSERT_EQ(tables[0].Indexes().size(), 1u);
  EXPECT_TRUE(tables[0].Indexes()[0].Primary());
  EXPECT_TRUE(tables[0].Indexes()[0].Unique());
  ASSERT_TRUE(db_->Execute("INSERT INTO Tabell1 (MAC) VALUES ('x')").ok());
  // The unique index still guards the table under its new name, so the second x is refused.
  EXPECT_EQ(db_->Execute("INSERT INTO Tabell1 (MAC) VALUES ('x')").Number(), jet::kDuplicateKey);
  ASSERT_TRUE(tables[0].DeleteField("Extra").ok());
  // MAC is held by the index and cannot go while that exists, whereas Extra is in no index and
  // could be deleted.
  EXPECT_EQ(tables[0].DeleteField("MAC").Number(), jet::kFieldInIndex);
  ASSERT_TRUE(tables[0].DeleteIndex("id").ok());
  EXPECT_TRUE(tables[0].Indexes().empty());
}

// A recordset opens on its table's definition as it stands now, though the connection reads
// a definition once for many opens: another program's change, our own and our own undone.
TEST_F(SchemaTest, RecordsetsSeeEveryChangeOfTheirTablesDefinition) {
  ASSERT_TRUE(AddTable("Rules", {TextField("A")}).ok());
  // Opens a new recordset on each call, and returns -1 if that fails. EXPECT is used because a
  // gtest ASSERT cannot return from a function that yields a value.
  auto fields = [&] {
    std::unique_ptr<jet::Recordset> rs;
    EXPECT_TRUE(db_->OpenRecordset("SELECT * FROM Rules", &rs).ok());
    return rs ? rs->FieldCount() : -1;
  };
  auto required = [&] {
    jet::TableDef td;
    EXPECT_TRUE(db_->GetTableDef("Rules", &td).ok());
    return !td.Fields().empty() && td.Fields()[0].Required();
  };
  // These first reads give the connection a definition that the changes below make out of date.
  EXPECT_EQ(fields(), 1);
  EXPECT_FALSE(required());

  int status = -1;
  Shell("'ALTER TABLE \"Rules\" ADD COLUMN \"B\" VARCHAR(255)'", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(fields(), 2) << "another program's column";
  // Changes only a row in _jet_fields, so the column count stays at 2 and SQLite sees no schema
  // change; the new rule must be noticed all the same. The outer quotes are double here because
  // the SQL contains single ones.
  Shell("\"UPDATE _jet_fields SET required = 1 WHERE tbl = 'Rules' AND fld = 'A'\"", &status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(required()) << "another program's field rule alone";

  ASSERT_TRUE(ws_.BeginTrans().ok());
  jet::TableDef td;
  ASSERT_TRUE(db_->GetTableDef("Rules", &td).ok());
  ASSERT_TRUE(td.AppendField(TextField("C")).ok());
  EXPECT_EQ(fields(), 3) << "our own column, not yet committed";
  ASSERT_TRUE(ws_.Rollback().ok());
  // Back to A and B: the definition read inside the transaction must not outlive the rollback.
  EXPECT_EQ(fields(), 2) << "our own column undone";
}

TEST_F(SchemaTest, StockShellReadsTheFileWithQuotedNames) {
  ASSERT_TRUE(AddTable("Tabell1", {TextField("Order"), TextField("Date"), TextField("User"),
                                   TextField("Level"), Field("Notes", jet::kMemo)})
                  .ok());
  // Order is an SQL keyword, so it needs brackets here and double quotes in the stock shell.
  ASSERT_TRUE(db_->Execute("INSERT INTO Tabell1 ([Order], [Date], [User], [Level]) "
                           "VALUES ('1', '12/31/2008', 'Åse', 'Æ')")
                  .ok());
  // Comes after the insert, so creating and filling the table is tested even where the shell is
  // absent.
  if (!jettest::HaveShell())
    GTEST_SKIP() << "the sqlite3 shell (Debian package sqlite3) is missing";
  int status = -1;
  const std::string schema = Shell(".schema", &status);
  EXPECT_EQ(status, 0) << schema;
  EXPECT_NE(schema.find("\"Tabell1\" (\"Order\" VARCHAR(255), \"Date\" VARCHAR(255), "
                        "\"User\" VARCHAR(255), \"Level\" VARCHAR(255), \"Notes\" LONGTEXT)"),
            std::string::npos)
      << schema;
  // Two layers of escaping: the shell receives \" inside its double quotes and hands sqlite3 a
  // plain "User".
  const std::string rows = Shell(
      "\"SELECT \\\"User\\\", \\\"Level\\\" FROM Tabell1 WHERE \\\"Order\\\" = '1'\"", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rows, "Åse|Æ\n");
  // The layer finds the row without regard to case.
  std::unique_ptr<jet::Recordset> rs;
  // SQLite's built-in case folding covers ASCII only, so matching åSE to Åse and æ to Æ depends on
  // the layer's own comparison.
  ASSERT_TRUE(
      db_->OpenRecordset("SELECT * FROM Tabell1 Where [User] = 'åSE' And Level = 'æ'", &rs).ok());
  EXPECT_EQ(rs->RecordCount(), 1);
}

}  // namespace
