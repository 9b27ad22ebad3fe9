// Link databases: converting dBASE tables, copying rows of selected
// objects, writing object measures into their rows, cancel, and the result
// codes of database failures. Databases and object files are built and read
// back here with SQLite itself and at literal byte offsets.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/escape.h"
#include "gis/vector/mdb_links.h"
#include "gis/vector/tests/dbase_bytes.h"
#include "platform/dao/tests/sqlite_rows.h"
#include "testing/temp_folder.h"

namespace {

using dbase_test::Field;

using dao_test::SqliteRows;

// An SQL string literal or identifier for the fixtures.
std::string Quoted(const std::string& text, char quote) {
  std::string out(1, quote);
  for (const char c : text) {
    if (c == quote) out += quote;
    out += c;
  }
  return out + quote;
}

// An object of a test object file.
struct TestObject {
  int id;
  int type;  // negative: deleted
  double area;
  double length;
  std::vector<int> islands;  // ids of island objects
};

void Put32(std::vector<unsigned char>& b, std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); }
void PutF64(std::vector<unsigned char>& b, std::size_t at, double v) { std::memcpy(&b[at], &v, 8); }
void PutText(std::vector<unsigned char>& b, std::size_t at, const std::string& text) {
  std::memcpy(&b[at], text.data(), text.size());
}

// An object file: 3200-byte header area, then one record per object with
// one string reference, its islands and no labels.
std::vector<unsigned char> ObjectFile(const std::vector<TestObject>& objects, const std::string& database,
                                      const std::string& table) {
  std::vector<unsigned char> b(3200, 0);
  PutText(b, 0, "Kor-V Vector Objects");
  PutText(b, 24, "i86");
  PutText(b, 32, "2.0");
  PutText(b, 640, database);
  PutText(b, 896, table);
  std::vector<std::int32_t> offsets;
  std::int32_t at = 3200;
  for (const TestObject& o : objects) {
    offsets.push_back(at);
    at += 92 + 8 + 4 * static_cast<std::int32_t>(o.islands.size());
  }
  Put32(b, 64, static_cast<std::int32_t>(objects.size()));
  Put32(b, 68, 3200);
  Put32(b, 72, objects.empty() ? 3200 : offsets.back());
  Put32(b, 76, at);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const TestObject& o = objects[i];
    const std::size_t r = b.size();
    const std::int32_t length = 92 + 8 + 4 * static_cast<std::int32_t>(o.islands.size());
    b.resize(r + static_cast<std::size_t>(length), 0);
    Put32(b, r + 0, i == 0 ? 0 : offsets[i] - offsets[i - 1]);
    Put32(b, r + 4, length);
    Put32(b, r + 8, o.id);
    Put32(b, r + 12, o.type);
    PutF64(b, r + 64, o.area);
    PutF64(b, r + 72, o.length);
    Put32(b, r + 80, 1);
    Put32(b, r + 84, 640);
    Put32(b, r + 88, 32);
    Put32(b, r + 92, static_cast<std::int32_t>(o.islands.size()));
    for (std::size_t k = 0; k < o.islands.size(); ++k) {
      std::int32_t island = 0;
      for (std::size_t j = 0; j < objects.size(); ++j) {
        if (objects[j].id == o.islands[k]) island = offsets[j];
      }
      Put32(b, r + 96 + 4 * k, island);
    }
    Put32(b, r + static_cast<std::size_t>(length) - 4, 0);  // no labels
  }
  return b;
}

VEC_NAME Names(const std::string& database, const std::string& table, const std::string& connect = "") {
  VEC_NAME n{};
  database.copy(n.databasePath, sizeof n.databasePath - 1);
  table.copy(n.tableName, sizeof n.tableName - 1);
  connect.copy(n.connect, sizeof n.connect - 1);
  return n;
}

class MdbLinksTest : public dbase_test::ScratchFolderTest {
 protected:
  void TearDown() override {
    GIS_Escape(0);
    ScratchFolderTest::TearDown();
  }

  // A record of the older table: each text padded to its field's width
  // (numbers to the right, as dBASE writes them).
  static std::string Record(char deletion, const std::vector<std::string>& texts) {
    const std::size_t widths[] = {6, 20, 8, 4, 8, 1};
    std::string r(1, deletion);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string pad(widths[i] - texts[i].size(), ' ');
      r += (i == 0 || i == 2 || i == 3) ? pad + texts[i] : texts[i] + pad;
    }
    return r;
  }

  // The older attribute table of the worked example: key, two system
  // fields and the user fields NAME (C 20), DEPTH (N 8.2), SEEN (D), OK (L).
  std::string OlderTable() {
    const std::string path = Path("older.dbf");
    dbase_test::WriteBytes(path, dbase_test::Table(
        {Field("_UGIS_00_", 'N', 6), Field("NAME", 'C', 20), Field("DEPTH", 'N', 8, 2), Field("UGIS_00_A", 'N', 4),
         Field("SEEN", 'D', 8), Field("OK", 'L', 1)},
        {
            Record(' ', {"17", "  Wreck \xB0 north", "12.50", "1", "20240229", "T"}),
            Record(' ', {"0", "", "", "", "", " "}),
            Record('*', {"5", "deleted", "1.00", "", "20000101", "Y"}),
            Record(' ', {"-4", "Rock", "-3.5", "", "20011301", "n"}),
        }));
    return path;
  }

  // A link database with the table `table` and rows {name, key}.
  void MakeLinkDatabase(const std::string& path, const std::string& table,
                        const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string sql = "CREATE TABLE " + Quoted(table, '"') +
                      " (\"NAME\" VARCHAR(10) COLLATE NOCASE, \"ZRB_LINK\" INTEGER, \"UGIS_00_A\" DOUBLE,"
                      " \"UGIS_00_O\" DOUBLE, \"UGIS_00_I\" DOUBLE);";
    for (const auto& [name, key] : rows) {
      sql += "INSERT INTO " + Quoted(table, '"') + " (NAME, ZRB_LINK) VALUES (" + Quoted(name, '\'') + ", " + key + ");";
    }
    SqliteRows(path, sql);
  }
};

TEST_F(MdbLinksTest, FixTurnsAnOlderTableIntoALinkTable) {
  const std::string mdb = Path("Survey \"Links\" [1].MDB");
  const std::string table = "Survey \"Links\" [1]";
  ASSERT_EQ(DB_Fix(OlderTable().c_str(), mdb.c_str()), 0);
  // The table is named after the database file; system fields are gone.
  EXPECT_EQ(SqliteRows(mdb, "SELECT name, type FROM pragma_table_info(" + Quoted(table, '\'') + ")"),
            (std::vector<std::string>{"NAME|VARCHAR(20)", "DEPTH|DOUBLE", "SEEN|DATETIME", "OK|BOOLEAN",
                                      "ZRB_LINK|INTEGER"}));
  EXPECT_EQ(SqliteRows(mdb, "SELECT NAME, DEPTH, SEEN, OK, ZRB_LINK FROM " + Quoted(table, '"') + " ORDER BY rowid"),
            (std::vector<std::string>{
                "Wreck \xC2\xB0 north|12.5|45351|-1|17",  // text stored as UTF-8
                "NULL|NULL|NULL|NULL|NULL",               // blank fields and key 0
                "Rock|-3.5|NULL|0|-4",                    // month 13 is no date
            }));
}

TEST_F(MdbLinksTest, FixRefusesWhatItCannotReadOrCreate) {
  const std::string older = OlderTable();
  const std::string existing = Path("existing.MDB");
  SqliteRows(existing, "CREATE TABLE keep (x INTEGER); INSERT INTO keep VALUES (1);");
  const auto before = dbase_test::Bytes(existing);
  EXPECT_EQ(DB_Fix(older.c_str(), existing.c_str()), krv::kErrDbIo);
  EXPECT_EQ(dbase_test::Bytes(existing), before);

  EXPECT_EQ(DB_Fix(Path("missing.dbf").c_str(), Path("a.MDB").c_str()), krv::kErrDbOpen);
  EXPECT_EQ(DB_Fix(older.c_str(), Path("no/folder.MDB").c_str()), krv::kErrDbNotDb);
  // Fields running past the record are not read.
  auto overrun = dbase_test::Table({Field("NAME", 'C', 20)}, {});
  overrun[10] = 11;
  dbase_test::WriteBytes(Path("overrun.dbf"), overrun);
  EXPECT_EQ(DB_Fix(Path("overrun.dbf").c_str(), Path("b.MDB").c_str()), krv::kErrDbNotDb);
  // Fields the new table would not take: no database is begun for them.
  const struct {
    const char* name;
    std::vector<std::array<char, 32>> fields;
  } untaken[] = {
      {"twice.dbf", {Field("NAME", 'C', 5), Field("name", 'C', 5)}},
      {"empty.dbf", {Field("NAME", 'C', 5), Field("EMPTY", 'C', 0)}},
      {"link.dbf", {Field("Zrb_Link", 'N', 4)}},
  };
  for (const auto& t : untaken) {
    dbase_test::WriteBytes(Path(t.name), dbase_test::Table(t.fields, {}));
    EXPECT_EQ(DB_Fix(Path(t.name).c_str(), Path("c.MDB").c_str()), krv::kErrDbIo) << t.name;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("a.MDB")));
  EXPECT_FALSE(std::filesystem::exists(Path("b.MDB")));
  EXPECT_FALSE(std::filesystem::exists(Path("c.MDB")));

  // The same checks on their own, for callers that replace a database.
  dbase_test::WriteBytes(Path("short.dbf"), std::vector<unsigned char>(20, 3));
  const struct {
    std::string table;
    int code;
  } checks[] = {{older, 0},
                {Path("missing.dbf"), krv::kErrDbOpen},
                {Path("short.dbf"), krv::kErrDbIo},
                {Path("overrun.dbf"), krv::kErrDbNotDb},
                {Path("twice.dbf"), krv::kErrDbIo},
                {Path("empty.dbf"), krv::kErrDbIo},
                {Path("link.dbf"), krv::kErrDbIo}};
  for (const auto& c : checks) EXPECT_EQ(DB_FixCheck(c.table.c_str()), c.code) << c.table;
}

TEST_F(MdbLinksTest, CancelledFixClosesTheDatabaseWithoutRows) {
  const std::string mdb = Path("cancel.MDB");
  GIS_Escape(1);
  EXPECT_EQ(DB_Fix(OlderTable().c_str(), mdb.c_str()), krv::kErrCancel);
  GIS_Escape(0);
  // Closed: another connection can take an exclusive lock at once.
  EXPECT_EQ(SqliteRows(mdb, "PRAGMA busy_timeout = 0; BEGIN EXCLUSIVE; SELECT count(*) FROM cancel; COMMIT;").size(), 0u);
  EXPECT_EQ(SqliteRows(mdb, "SELECT count(*) FROM cancel"), std::vector<std::string>{"0"});
}

TEST_F(MdbLinksTest, CopyTakesTheRowsOfTheGivenIdsAndRenumbersThem) {
  // Table names with quotes and brackets, on both sides.
  const std::string from_table = "links \"a\" [b]";
  const std::string to_table = "x]\"; DROP TABLE \"links \"\"a\"\" [b]\"; --";
  const std::string from = Path("from.MDB");
  MakeLinkDatabase(from, from_table, {{"five", "5"}, {"seven", "7"}, {"none", "NULL"}, {"nine", "9"}, {"one", "1"}});
  const VEC_NAME from_names = Names(from, from_table);
  const VEC_NAME to_names = Names(Path("to.MDB"), to_table);
  const int ids[] = {2, 5, 9};
  ASSERT_EQ(DB_Copy(&from_names, &to_names, 3, ids), 0);
  EXPECT_EQ(SqliteRows(Path("to.MDB"), "SELECT NAME, ZRB_LINK FROM " + Quoted(to_table, '"') + " ORDER BY rowid"),
            (std::vector<std::string>{"five|2", "nine|3"}));
  EXPECT_EQ(SqliteRows(Path("to.MDB"), "SELECT name, type FROM pragma_table_info(" + Quoted(to_table, '\'') + ")"),
            (std::vector<std::string>{"NAME|VARCHAR(10)", "ZRB_LINK|INTEGER", "UGIS_00_A|DOUBLE", "UGIS_00_O|DOUBLE",
                                      "UGIS_00_I|DOUBLE"}));
  EXPECT_EQ(SqliteRows(from, "SELECT count(*) FROM " + Quoted(from_table, '"')), std::vector<std::string>{"5"});
}

// A copy that fails comes back as its database code and leaves every file
// as it was: no new database, and one in the way unchanged.
TEST_F(MdbLinksTest, DatabaseFailuresComeBackAsTheirCodes) {
  const std::string from = Path("from.MDB");
  MakeLinkDatabase(from, "links", {{"a", "1"}});
  SqliteRows(Path("nolink.MDB"), "CREATE TABLE links (NAME VARCHAR(10)); INSERT INTO links VALUES ('a');");
  SqliteRows(Path("taken.MDB"), "CREATE TABLE t (x INTEGER);");
  const int ids[] = {1};
  const struct {
    VEC_NAME from, to;
    int code;
    const char* message;  // the kept description, for -61 and -62
  } cases[] = {
      {Names(Path("missing.MDB"), "links"), Names(Path("t1.MDB"), "t"), krv::kErrDbIo, "Could not find file"},
      {Names(from, "links", "ODBC;DSN=survey"), Names(Path("t2.MDB"), "t"), krv::kErrDbIo, "ISAM"},
      {Names(from, "links"), Names(Path("taken.MDB"), "t"), krv::kErrDbIo, "already exists"},
      {Names(Path("nolink.MDB"), "links"), Names(Path("t3.MDB"), "t"), krv::kErrDbFieldNotFound, nullptr},
      {Names(from, "no such table"), Names(Path("t4.MDB"), "t"), krv::kErrDbFieldNotFound, nullptr},
      {Names(from, "links"), Names(Path("no/folder.MDB"), "t"), krv::kErrDbNotDb, nullptr},
  };
  for (const auto& c : cases) {
    const auto before = krv_testing::SnapshotFolder(folder_.path());
    EXPECT_EQ(DB_Copy(&c.from, &c.to, 1, ids), c.code) << c.from.databasePath << " -> " << c.to.databasePath;
    EXPECT_TRUE(krv_testing::SnapshotFolder(folder_.path()) == before) << "files changed: " << c.to.databasePath;
    if (c.message != nullptr) {
      char text[320] = {};
      Error_String(c.code, text);
      EXPECT_NE(std::string(text).find(c.message), std::string::npos) << text;
    }
  }
}

class DbVobTest : public MdbLinksTest {
 protected:
  // Objects: a line, an area with an island, the island, a deleted area
  // and a point (points and lines get their measures, other types none).
  void MakeSet(const std::string& table) {
    database_ = Path("set.MDB");
    dbase_test::WriteBytes(object_path_, ObjectFile({{1, 2, 0.0, 100.0, {}},
                                                     {2, 3, 500.0, 90.0, {3}},
                                                     {3, 3, 50.0, 30.0, {}},
                                                     {4, -3, 7.0, 7.0, {}},
                                                     {5, 1, 0.0, 0.0, {}}},
                                                    database_, table));
    MakeLinkDatabase(database_, table,
                     {{"line", "1"}, {"area", "2"}, {"island", "3"}, {"dead", "4"}, {"point", "5"},
                      {"beyond", "99"}, {"free", "NULL"}, {"below", "0"}});
  }
  std::vector<std::string> Rows(const std::string& table) {
    return SqliteRows(database_, "SELECT NAME, ZRB_LINK, UGIS_00_A, UGIS_00_O, UGIS_00_I FROM " + Quoted(table, '"') +
                              " ORDER BY rowid");
  }

  void SetUp() override {
    MdbLinksTest::SetUp();
    object_path_ = Path("set.ZRB_VOB");
  }

  std::string object_path_;
  std::string database_;
};

const std::vector<std::string> kUpdatedRows = {
    "line|1|0.0|100.0|0.0",  "area|2|500.0|90.0|50.0", "island|3|50.0|30.0|0.0", "dead|NULL|NULL|NULL|NULL",
    "point|5|0.0|0.0|0.0", "beyond|NULL|NULL|NULL|NULL", "free|NULL|NULL|NULL|NULL",
    "below|NULL|NULL|NULL|NULL"};

TEST_F(DbVobTest, MeasuresGoIntoTheRowsOfLiveLinesAndAreas) {
  const std::string table = "set \"links\" [1]";
  MakeSet(table);
  // Lookup blocks of one entry: the caller's buffer holds exactly one.
  auto work = std::make_unique<unsigned char[]>(32);
  ASSERT_EQ(DB_VOB(object_path_.c_str(), work.get(), 32), 0);
  EXPECT_EQ(Rows(table), kUpdatedRows);
}

TEST_F(DbVobTest, ManyObjectsGrowTheLookupBeyondASmallWorkBuffer) {
  std::vector<TestObject> objects;
  std::vector<std::pair<std::string, std::string>> rows;
  for (int id = 1; id <= 400; ++id) {
    objects.push_back({id, 2, 0.0, id * 2.0, {}});
    if (id % 37 == 0) rows.push_back({"r" + std::to_string(id), std::to_string(id)});
  }
  database_ = Path("set.MDB");
  dbase_test::WriteBytes(object_path_, ObjectFile(objects, database_, "links"));
  MakeLinkDatabase(database_, "links", rows);
  // 400 entries in at most 127 blocks need four entries a block; the
  // caller's buffer holds one, so it must not be written past.
  auto work = std::make_unique<unsigned char[]>(32);
  ASSERT_EQ(DB_VOB(object_path_.c_str(), work.get(), 32), 0);
  ASSERT_EQ(DB_VOB(object_path_.c_str(), nullptr, 0), 0);
  const auto result = SqliteRows(database_, "SELECT ZRB_LINK, UGIS_00_O FROM links ORDER BY rowid");
  ASSERT_EQ(result.size(), 10u);
  for (std::size_t i = 0; i < result.size(); ++i) {
    const int id = 37 * static_cast<int>(i + 1);
    EXPECT_EQ(result[i], std::to_string(id) + "|" + std::to_string(id * 2) + ".0");
  }
}

TEST_F(DbVobTest, FailuresAndCancelLeaveTheRowsAlone) {
  MakeSet("links");
  const auto before = Rows("links");
  EXPECT_EQ(DB_VOB(Path("missing.ZRB_VOB").c_str(), nullptr, 0), krv::kErrObjectOpen);
  auto wrong = dbase_test::Bytes(object_path_);
  wrong[33] = '1';  // version "2.0" becomes "210"
  dbase_test::WriteBytes(Path("wrong.ZRB_VOB"), wrong);
  EXPECT_EQ(DB_VOB(Path("wrong.ZRB_VOB").c_str(), nullptr, 0), krv::kErrObjectNotObject);
  auto cut = dbase_test::Bytes(object_path_);
  cut.resize(cut.size() - 10);
  dbase_test::WriteBytes(Path("cut.ZRB_VOB"), cut);
  EXPECT_EQ(DB_VOB(Path("cut.ZRB_VOB").c_str(), nullptr, 0), krv::kErrObjectIo);

  GIS_Escape(1);
  EXPECT_EQ(DB_VOB(object_path_.c_str(), nullptr, 0), krv::kErrCancel);
  GIS_Escape(0);
  EXPECT_EQ(Rows("links"), before);

  // A database that another connection holds locked.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(database_.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(DB_VOB(object_path_.c_str(), nullptr, 0), krv::kErrDbOpen);
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(Rows("links"), before);

  ASSERT_TRUE(std::filesystem::remove(database_));
  EXPECT_EQ(DB_VOB(object_path_.c_str(), nullptr, 0), krv::kErrDbIo);
}

TEST_F(DbVobTest, TheDatabaseIsFoundWhateverTheCaseOfItsName) {
  MakeSet("links");
  std::filesystem::rename(database_, Path("SET.mdb"));
  database_ = Path("SET.mdb");
  ASSERT_EQ(DB_VOB(object_path_.c_str(), nullptr, 0), 0);
  EXPECT_EQ(Rows("links"), kUpdatedRows);
}

}  // namespace
