// Database layer: files, table definitions, recordsets, values and errors,
// checked against what SQLite itself reads from the files.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/tests/test_support.h"
#include "platform/dao/dao.h"
#include "platform/dao/tests/sqlite_rows.h"

namespace {

using plat::DaoDatabase;
using plat::DaoException;
using plat::DaoFieldInfo;
using plat::DaoRecordset;
using plat::DaoTableDef;
using plat::DaoValue;
namespace err = plat::dao_error;

// Each test works on files in its own temporary folder. The tests write through the database layer
// and then read the file back with SqliteRows, so a mistake made alike in storing and loading
// still shows.
class DaoTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.file(name); }

  // Opens a connection of its own, so it sees only what has been committed to the file, even while
  // a test still holds the database open.
  static std::vector<std::string> Raw(const std::string& path, const std::string& sql) {
    return dao_test::SqliteRows(path, sql);
  }

  // A database at `name` holding table "T" with the five field types.
  std::string MakeTypedTable(const std::string& name) {
    const std::string path = Path(name);
    // A local object, so the file is closed on return and callers open it anew, with the field
    // definitions coming from the stored schema.
    DaoDatabase db;
    db.Create(path);
    DaoTableDef def(&db);
    def.Create("T");
    def.CreateField("FLAG", plat::dbBoolean, 1);
    def.CreateField("ID", plat::dbLong, 4);
    def.CreateField("DEPTH", plat::dbDouble, 8);
    def.CreateField("SEEN", plat::dbDate, 8);
    // The attributes 34 are dbUpdatableField (32) plus dbVariableField (2). The size of 5 lets a
    // six-character text exceed the field.
    def.CreateField("NAME", plat::dbText, 5, 34);
    def.Append();
    return path;
  }

  testsupport::TempDir folder_;
};

// Turns a throwing call into a number that can be compared. 0 means nothing was thrown, so
// expecting 0 asserts success; an exception of another type is not caught here and fails the test.
long ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const DaoException& e) {
    return e.error_number;
  }
  return 0;
}

TEST_F(DaoTest, FilesAreCreatedOnlyWhenNewAndOpenedOnlyWhenDatabases) {
  const std::string path = Path("links.MDB");
  {
    DaoDatabase db;
    db.Create(path, plat::dbLangGeneral);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.GetName(), path);
  }
  // A fresh database is a recognisable SQLite file at once.
  EXPECT_EQ(Raw(path, "PRAGMA schema_version").size(), 1u);
  // The unchanged size shows that a refused Create neither truncates nor rewrites the database
  // already there.
  const auto size_before = std::filesystem::file_size(path);
  DaoDatabase db;
  EXPECT_EQ(ErrorOf([&] { db.Create(path); }), err::kDatabaseExists);
  EXPECT_EQ(std::filesystem::file_size(path), size_before);
  EXPECT_FALSE(db.IsOpen());

  // This file exists but lacks SQLite's header string, so Open has to report the format and not a
  // missing file.
  std::ofstream(Path("text.MDB")) << "this is no database, only some text that is long enough to read";
  const struct {
    std::string path;
    std::string connect;
    long error;
  } cases[] = {
      {Path("missing.MDB"), "", err::kFileNotFound},
      {Path("text.MDB"), "", err::kUnrecognizedFormat},
      {folder_.path(), "", err::kInvalidPath},
      {path, "ODBC;DSN=survey", err::kNoInstallableIsam},
      {path, "dBASE III;", err::kNoInstallableIsam},
      {Path("nofolder/x.MDB"), "", err::kFileNotFound},
  };
  // One object goes through all the failures, so each failed Open must leave it closed and ready
  // for the next attempt.
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { db.Open(c.path, false, false, c.connect); }), c.error) << c.path << " " << c.connect;
    EXPECT_FALSE(db.IsOpen());
  }
  // The same path gives 3024 from Open above: a missing folder is a missing file when opening, but
  // an invalid path when creating.
  EXPECT_EQ(ErrorOf([&] { db.Create(Path("nofolder/x.MDB")); }), err::kInvalidPath);
  // Nothing stands before the first ';', so the kind is empty and the database opens; the option
  // behind it is ignored.
  EXPECT_EQ(ErrorOf([&] { db.Open(path, false, false, ";PWD=secret"); }), 0);
  EXPECT_TRUE(db.IsOpen());
}

TEST_F(DaoTest, DeclaredTypesAreStoredAndReadBack) {
  const std::string path = MakeTypedTable("types.MDB");
  EXPECT_EQ(Raw(path, "SELECT name, type FROM pragma_table_info('T')"),
            (std::vector<std::string>{"FLAG|BOOLEAN", "ID|INTEGER", "DEPTH|DOUBLE", "SEEN|DATETIME", "NAME|VARCHAR(5)"}));
  DaoDatabase db;
  db.Open(path);
  DaoTableDef def(&db);
  // The table was created as "T"; table names are found without regard to case, as field names are
  // further down.
  def.Open("t");
  ASSERT_EQ(def.GetFieldCount(), 5);
  // Plain numbers instead of the constants pin the values themselves, so renumbering an enumerator
  // would fail here.
  const struct {
    const char* name;
    short type;
    long size;
    long attributes;
  } expected[] = {{"FLAG", 1, 1, 32}, {"ID", 4, 4, 32}, {"DEPTH", 7, 8, 32}, {"SEEN", 8, 8, 32}, {"NAME", 10, 5, 34}};
  for (int i = 0; i < 5; ++i) {
    const DaoFieldInfo f = def.GetFieldInfo(i);
    EXPECT_EQ(f.name, expected[i].name);
    EXPECT_EQ(f.type, expected[i].type) << f.name;
    EXPECT_EQ(f.size, expected[i].size) << f.name;
    EXPECT_EQ(f.attributes, expected[i].attributes) << f.name;
  }
  EXPECT_EQ(def.GetFieldInfo("depth").type, plat::dbDouble);
  EXPECT_EQ(ErrorOf([&] { def.GetFieldInfo("NOPE"); }), err::kItemNotFound);
  EXPECT_EQ(ErrorOf([&] { def.Open("NOPE"); }), err::kItemNotFound);

  DaoTableDef again(&db);
  // Create and CreateField only build the definition, so the clash with the existing "T" appears
  // no earlier than Append. The failed Append leaves the definition open to further CreateField
  // calls, which the next checks use.
  again.Create("t");
  again.CreateField("X", plat::dbLong, 4);
  EXPECT_EQ(ErrorOf([&] { again.Append(); }), err::kTableExists);
  EXPECT_EQ(ErrorOf([&] { again.CreateField("x", plat::dbDouble, 8); }), err::kFieldDefinedTwice);
  // 256 is one more than the largest text size; 12 in the next check is none of the field types.
  EXPECT_EQ(ErrorOf([&] { again.CreateField("Y", plat::dbText, 256); }), err::kInvalidArgument);
  EXPECT_EQ(ErrorOf([&] { again.CreateField("Y", 12, 0); }), err::kInvalidArgument);
}

TEST_F(DaoTest, ValuesAreStoredInTheirDocumentedForms) {
  const std::string path = MakeTypedTable("values.MDB");
  double day = 0;
  ASSERT_TRUE(plat::DaoDateFromYmd(2024, 2, 29, &day));
  {
    DaoDatabase db;
    db.Open(path);
    DaoRecordset rs(&db);
    rs.OpenTable("T");
    rs.AddNew();
    rs.SetFieldValue("FLAG", DaoValue::Boolean(true));
    rs.SetFieldValue("ID", DaoValue::Double(2.5));  // rounds half to even
    rs.SetFieldValue("DEPTH", DaoValue::Long(-7));
    rs.SetFieldValue("SEEN", DaoValue::Date(day));
    rs.SetFieldValue("NAME", DaoValue::Text("\xB0\x80x"));  // degree sign, euro sign
    rs.Update();
    rs.AddNew();
    rs.SetFieldValue("FLAG", DaoValue::Boolean(false));
    rs.Update();
    EXPECT_EQ(rs.GetRecordCount(), 2);
  }
  // True is stored as -1, and 2.5 became 2 where rounding half up would give 3. DEPTH keeps its
  // ".0" because a DOUBLE column holds reals, while SQLite's numeric affinity for DATETIME turns a
  // whole day number into an integer. In the name, B0 became C2B0, 80 became E282AC and x is 78.
  // The second row ends in nothing instead of NULL because hex(NULL) is an empty string.
  EXPECT_EQ(Raw(path, "SELECT FLAG, ID, DEPTH, SEEN, hex(NAME) FROM T ORDER BY rowid"),
            (std::vector<std::string>{"-1|2|-7.0|45351|C2B0E282AC78", "0|NULL|NULL|NULL|"}));

  // A new connection and recordset, so the values compared below come from the file and not from a
  // leftover edit buffer.
  DaoDatabase db;
  db.Open(path);
  DaoRecordset rs(&db);
  rs.OpenTable("T");
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.GetFieldValue("flag"), DaoValue::Boolean(true));
  EXPECT_EQ(rs.GetFieldValue(1), DaoValue::Long(2));
  EXPECT_EQ(rs.GetFieldValue("DEPTH"), DaoValue::Double(-7));
  EXPECT_EQ(rs.GetFieldValue("SEEN"), DaoValue::Date(45351));
  EXPECT_EQ(rs.GetFieldValue("NAME"), DaoValue::Text("\xB0\x80x"));
  rs.MoveNext();
  EXPECT_TRUE(rs.GetFieldValue("NAME").IsNull());
  // A stored false is 0 and stays distinct from NULL, for which AsLong would throw.
  EXPECT_EQ(rs.GetFieldValue("FLAG").AsLong(), 0);
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  EXPECT_EQ(ErrorOf([&] { rs.GetFieldValue(0); }), err::kNoCurrentRecord);
}

TEST_F(DaoTest, DayNumbersCountFromTheEndOf1899) {
  // 1 March 1900 pins the leap year rule: 1 January is day 2, 31 days later 1 February is day 33,
  // and 28 days after that comes 61. Dates before the origin count downwards, as 1800 shows.
  const struct {
    int y, m, d;
    double day;
  } cases[] = {{1899, 12, 30, 0}, {1900, 1, 1, 2}, {1900, 3, 1, 61}, {1970, 1, 1, 25569},
               {2000, 1, 1, 36526}, {2000, 2, 29, 36585}, {1800, 1, 1, -36522}};
  for (const auto& c : cases) {
    // The first case expects 0, so starting from 0 would hide a function that returns true without
    // writing the result.
    double day = -1e9;
    EXPECT_TRUE(plat::DaoDateFromYmd(c.y, c.m, c.d, &day)) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(day, c.day) << c.y << "-" << c.m << "-" << c.d;
  }
  // 1900 is divisible by 100 but not by 400 and so has no 29 February, unlike 2000 above. Month 0
  // and year 0 are refused as well.
  const int bad[][3] = {{2001, 2, 29}, {1900, 2, 29}, {2000, 13, 1}, {2000, 4, 31}, {2000, 0, 10}, {0, 1, 1}};
  for (const auto& b : bad) {
    double day = 0;
    EXPECT_FALSE(plat::DaoDateFromYmd(b[0], b[1], b[2], &day)) << b[0] << "-" << b[1] << "-" << b[2];
  }
}

TEST_F(DaoTest, ValuesThatDoNotFitAreRefused) {
  const std::string path = MakeTypedTable("fit.MDB");
  DaoDatabase db;
  db.Open(path);
  DaoRecordset rs(&db);
  rs.OpenTable("T");
  EXPECT_EQ(ErrorOf([&] { rs.SetFieldValue("ID", DaoValue::Long(1)); }), err::kUpdateWithoutEdit);
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), err::kUpdateWithoutEdit);
  // The table is still empty, so there is no row to edit.
  EXPECT_EQ(ErrorOf([&] { rs.Edit(); }), err::kNoCurrentRecord);
  rs.AddNew();
  // All cases act on the same new row, so their order matters: a refused value must leave the one
  // set before it. 2147483648 is one above the largest 32-bit long, and -2147483648 is exactly the
  // smallest.
  const struct {
    const char* field;
    DaoValue value;
    long error;
  } cases[] = {
      {"NAME", DaoValue::Text("123456"), err::kFieldTooSmall},
      {"NAME", DaoValue::Text("12345"), 0},
      {"NAME", DaoValue::Long(5), err::kTypeConversion},
      {"ID", DaoValue::Text("5"), err::kTypeConversion},
      {"ID", DaoValue::Double(2147483648.0), err::kNumericOverflow},
      {"ID", DaoValue::Double(-2147483648.0), 0},
      {"DEPTH", DaoValue::Text("1.5"), err::kTypeConversion},
      {"MISSING", DaoValue::Long(1), err::kItemNotFound},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { rs.SetFieldValue(c.field, c.value); }), c.error) << c.field;
  }
  rs.Update();
  // "12345" outlived the refused number that followed it. The row is visible to a second
  // connection because Update outside a transaction commits at once.
  EXPECT_EQ(Raw(path, "SELECT NAME, ID FROM T"), std::vector<std::string>{"12345|-2147483648"});
}

TEST_F(DaoTest, EditDeleteAndSelectionsWalkTheRightRows) {
  const std::string path = MakeTypedTable("rows.MDB");
  DaoDatabase db;
  db.Open(path);
  {
    DaoRecordset rs(&db);
    rs.OpenTable("T");
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_TRUE(rs.IsEOF());
    const char* names[] = {"Alpha", "beta", "BETA", "gamma"};
    for (int i = 0; i < 4; ++i) {
      rs.AddNew();
      rs.SetFieldValue("ID", DaoValue::Long(i + 1));
      rs.SetFieldValue("NAME", DaoValue::Text(names[i]));
      rs.Update();
    }
  }
  DaoRecordset rs(&db);
  // Text compares without case.
  rs.OpenSelection("T", plat::QuoteSqlIdentifier("NAME") + " = ?", {DaoValue::Text("Beta")});
  // "Beta" matches "beta" and "BETA", the rows with ID 2 and 3. Opening already stands on the
  // first match, so no MoveFirst is needed.
  EXPECT_EQ(rs.GetRecordCount(), 2);
  EXPECT_EQ(rs.GetFieldValue("ID").AsLong(), 2);
  rs.Edit();
  rs.SetFieldValue("DEPTH", DaoValue::Double(12.5));
  EXPECT_EQ(rs.GetFieldValue("DEPTH").AsDouble(), 12.5);  // the edit buffer
  rs.Update();
  rs.MoveNext();
  rs.Delete();
  // After Delete the position stays on the deleted row, and reading it gives 3167 until MoveNext
  // leaves it.
  EXPECT_EQ(ErrorOf([&] { rs.GetFieldValue(0); }), err::kRecordDeleted);
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  // The condition has one '?' but no value comes with it; the mismatch is refused instead of
  // comparing with NULL.
  EXPECT_EQ(ErrorOf([&] { rs.OpenSelection("T", "ID > ?", {}); }), err::kInvalidArgument);

  rs.OpenTable("T");
  rs.Delete();  // the first row; the walk goes on with the second
  // One step must land on ID 2. If Delete had already moved on, this would skip to ID 4.
  rs.MoveNext();
  EXPECT_EQ(rs.GetFieldValue("ID").AsLong(), 2);
  rs.Edit();
  // The NULL reaches only the edit buffer; CancelUpdate drops it, and the row reads "beta" again.
  rs.SetFieldValue("NAME", DaoValue());
  rs.CancelUpdate();
  EXPECT_EQ(rs.GetFieldValue("NAME").AsText(), "beta");
  EXPECT_EQ(Raw(path, "SELECT ID, NAME, DEPTH FROM T ORDER BY ID"),
            (std::vector<std::string>{"2|beta|12.5", "4|gamma|NULL"}));
  EXPECT_EQ(ErrorOf([&] { rs.OpenTable("NOPE"); }), err::kInputTableNotFound);
}

TEST_F(DaoTest, NamesWithQuotesAndBracketsCannotChangeStatements) {
  const std::string path = Path("names.MDB");
  // If an embedded quote were not doubled, it would end the identifier and the rest of the name
  // would run as SQL against "keep".
  const std::string table = "links\"; DROP TABLE \"keep\"; --[x]";
  const std::vector<std::string> fields = {"a\"b", "[c]", "d]\"; DELETE FROM \"keep", "e`'f"};
  DaoDatabase db;
  db.Create(path);
  DaoTableDef keep(&db);
  keep.Create("keep");
  keep.CreateField("K", plat::dbLong, 4);
  keep.Append();
  DaoTableDef def(&db);
  def.Create(table);
  for (const std::string& f : fields) def.CreateField(f, plat::dbText, 40);
  def.Append();
  {
    DaoRecordset rs(&db);
    rs.OpenTable("keep");
    rs.AddNew();
    rs.SetFieldValue("K", DaoValue::Long(1));
    rs.Update();
    rs.OpenTable(table);
    for (const char* value : {"x' OR '1'='1", "plain"}) {
      rs.AddNew();
      for (const std::string& f : fields) rs.SetFieldValue(f, DaoValue::Text(value));
      rs.Update();
    }
    rs.MoveFirst();
    rs.Edit();
    rs.SetFieldValue(fields[1], DaoValue::Text("edited"));
    rs.Update();
  }
  // Reads the definition back from the schema, which shows that quoting does not alter the names
  // themselves.
  DaoTableDef read(&db);
  read.Open(table);
  ASSERT_EQ(read.GetFieldCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(read.GetFieldInfo(i).name, fields[static_cast<std::size_t>(i)]);

  DaoRecordset rs(&db);
  rs.OpenSelection(table, plat::QuoteSqlIdentifier(fields[0]) + " = ?", {DaoValue::Text("x' OR '1'='1")});
  ASSERT_EQ(rs.GetRecordCount(), 1);
  EXPECT_EQ(rs.GetFieldValue(fields[1]).AsText(), "edited");
  EXPECT_EQ(rs.GetFieldValue(fields[2]).AsText(), "x' OR '1'='1");
  // Bound as a value, this text equals no stored field and selects nothing; pasted into the
  // condition it would select both rows.
  rs.OpenSelection(table, plat::QuoteSqlIdentifier(fields[3]) + " = ?", {DaoValue::Text("' OR 1=1 --")});
  EXPECT_EQ(rs.GetRecordCount(), 0);
  rs.Close();
  db.Close();
  EXPECT_EQ(Raw(path, "SELECT K FROM keep"), std::vector<std::string>{"1"});
  // The two tables are "keep" and the oddly named one, so no part of a name ran as a statement.
  EXPECT_EQ(Raw(path, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), std::vector<std::string>{"2"});
}

TEST_F(DaoTest, TransactionsCommitOrRollBackTheirRows) {
  const std::string path = MakeTypedTable("trans.MDB");
  const auto add_rows = [&](bool commit) {
    DaoDatabase db;
    db.Open(path);
    DaoRecordset rs(&db);
    rs.OpenTable("T");
    db.BeginTrans();
    // The refused second BeginTrans must leave the first transaction running, since the commit or
    // rollback below still depends on it.
    EXPECT_EQ(ErrorOf([&] { db.BeginTrans(); }), err::kInvalidArgument);
    for (int i = 0; i < 3; ++i) {
      rs.AddNew();
      rs.SetFieldValue("ID", DaoValue::Long(i));
      rs.Update();
    }
    if (commit) db.CommitTrans();
    // The recordset is still open at this point, so closing has to work while one refers to the
    // database.
    db.Close();  // rolls back what is not committed
  };
  add_rows(false);
  EXPECT_EQ(Raw(path, "SELECT count(*) FROM T"), std::vector<std::string>{"0"});
  // Exactly 3 rows also shows that nothing from the rolled back run came back.
  add_rows(true);
  EXPECT_EQ(Raw(path, "SELECT count(*) FROM T"), std::vector<std::string>{"3"});
}

TEST_F(DaoTest, ReadOnlyDatabasesAndClosedObjectsRefuseWork) {
  const std::string path = MakeTypedTable("ro.MDB");
  DaoDatabase db;
  db.Open(path, false, true);
  DaoRecordset rs(&db);
  rs.OpenTable("T");
  rs.AddNew();
  // AddNew fills only a buffer in memory, so a read-only database refuses at Update, the first
  // step that writes.
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), err::kReadOnly);
  db.Close();
  // The recordset outlives the connection and must report 3420 instead of using the closed
  // database.
  EXPECT_EQ(ErrorOf([&] { rs.GetRecordCount(); }), err::kObjectClosed);
  DaoTableDef def(&db);
  EXPECT_EQ(ErrorOf([&] { def.Open("T"); }), err::kObjectClosed);
}

}  // namespace
