// The database layer under the link databases: databases, table definitions
// with typed fields, recordsets over a table or a selection of its rows, and
// typed field values with NULL.
//
// A link database is an SQLite file. Every field keeps its declared type in
// the schema and is read back from it: BOOLEAN (stored -1/0), INTEGER (32-bit
// long), DOUBLE, DATETIME (a day number, see DaoDateFromYmd) and VARCHAR(n)
// (text of at most n characters, compared without case). Text crosses this
// layer as cp1252 bytes and is stored as UTF-8. Table and field names are
// always quoted as identifiers and values always bound as parameters, so no
// name or value can change a statement.
//
// Failures throw DaoException with the engine's error numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/dao_exception.h"

namespace plat {

// Field types and attributes of a table definition.
enum DaoFieldType : short {
  dbBoolean = 1,
  dbLong = 4,
  dbDouble = 7,
  dbDate = 8,
  dbText = 10,
};
inline constexpr long dbVariableField = 2;
inline constexpr long dbUpdatableField = 32;

// The locale string of new databases: general (English) sort order, cp1252.
inline constexpr const char* dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";

struct DaoFieldInfo {
  std::string name;  // cp1252
  short type = dbText;
  long size = 0;  // text: the most characters it holds; others: the value's width in bytes
  long attributes = dbUpdatableField;
};

// The day number of a calendar date: days since 30 December 1899 (so
// 1 January 1900 is day 2). False for a date that does not exist.
bool DaoDateFromYmd(int year, int month, int day, double* days);

// One field value: NULL or a value of one of the field types.
class DaoValue {
 public:
  enum class Kind { Null, Boolean, Long, Double, Date, Text };

  DaoValue() = default;  // NULL
  static DaoValue Boolean(bool value);
  static DaoValue Long(std::int32_t value);
  static DaoValue Double(double value);
  static DaoValue Date(double days);
  static DaoValue Text(std::string cp1252);

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  // Numbers of any numeric kind (a boolean is -1 or 0); text and NULL
  // throw a type conversion error.
  bool AsBool() const;
  std::int32_t AsLong() const;
  double AsDouble() const;
  // Text only.
  const std::string& AsText() const;

  bool operator==(const DaoValue& other) const = default;

 private:
  Kind kind_ = Kind::Null;
  double number_ = 0.0;
  std::string text_;
};

// A cp1252 name as a quoted SQL identifier (UTF-8, embedded quotes doubled).
std::string QuoteSqlIdentifier(std::string_view cp1252_name);

class DaoDatabase {
 public:
  DaoDatabase();
  ~DaoDatabase();
  DaoDatabase(const DaoDatabase&) = delete;
  DaoDatabase& operator=(const DaoDatabase&) = delete;

  // Creates a new database file; the file must not exist (3204). Only the
  // general locale exists here, so `locale` is accepted as it is.
  void Create(const std::string& path, const std::string& locale = dbLangGeneral);
  // Opens an existing database. A connect string names the kind of an
  // outside database before its first ';' ("ODBC;...", "dBASE III;"); only
  // link databases of this system (an empty kind) can be opened, others give
  // 3170. Options after the kind are ignored.
  void Open(const std::string& path, bool exclusive = false, bool read_only = false,
            const std::string& connect = "");
  // Closes; a transaction still open is rolled back.
  void Close();
  bool IsOpen() const;
  const std::string& GetName() const { return path_; }

  // One transaction at a time.
  void BeginTrans();
  void CommitTrans();
  void Rollback();

  struct Impl;
  Impl& impl() const;  // throws 3420 when closed

 private:
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

// The field as a table definition that holds `before` takes it (its size
// set from its type); throws what DaoTableDef::CreateField throws for it.
// Lets a caller check a whole definition before it creates anything.
DaoFieldInfo DaoDefineField(const std::vector<DaoFieldInfo>& before, const DaoFieldInfo& field);

class DaoTableDef {
 public:
  explicit DaoTableDef(DaoDatabase* database) : db_(database) {}

  // A new definition, made real by Append.
  void Create(const std::string& name);
  // Field types dbBoolean, dbLong, dbDouble, dbDate, dbText (size 1 to 255);
  // other types or sizes give 3001, a name given twice 3191.
  void CreateField(const DaoFieldInfo& field);
  void CreateField(const std::string& name, short type, long size, long attributes = dbUpdatableField);
  // Creates the table; 3010 when a table of that name exists.
  void Append();

  // The definition of an existing table; 3265 when there is none.
  void Open(const std::string& name);

  const std::string& GetName() const { return name_; }
  int GetFieldCount() const { return static_cast<int>(fields_.size()); }
  // 3265 for an index or name that is not a field.
  DaoFieldInfo GetFieldInfo(int index) const;
  DaoFieldInfo GetFieldInfo(const std::string& name) const;

 private:
  DaoDatabase* db_;
  std::string name_;
  std::vector<DaoFieldInfo> fields_;
  bool appended_ = false;
};

// The rows of a table, in the order they were added, or the rows for which a
// condition holds. Rows added through the recordset join it at its end;
// rows deleted through it leave it.
class DaoRecordset {
 public:
  explicit DaoRecordset(DaoDatabase* database);
  ~DaoRecordset();
  DaoRecordset(const DaoRecordset&) = delete;
  DaoRecordset& operator=(const DaoRecordset&) = delete;

  // All rows of `table`; 3078 when there is no such table.
  void OpenTable(const std::string& table);
  // The rows of `table` for which `condition` holds. The condition is SQL of
  // the program with a '?' for each value of `params` (bound, never pasted);
  // names in it go through QuoteSqlIdentifier.
  void OpenSelection(const std::string& table, const std::string& condition,
                     const std::vector<DaoValue>& params);
  void Close();
  bool IsOpen() const { return open_; }

  long GetRecordCount() const;
  bool IsBOF() const;
  bool IsEOF() const;
  void MoveFirst();
  void MoveNext();

  int GetFieldCount() const;
  DaoFieldInfo GetFieldInfo(int index) const;
  // The value of the current row, or of the edit buffer while editing or
  // adding. 3021 without a current row, 3265 for an unknown field.
  DaoValue GetFieldValue(int index) const;
  DaoValue GetFieldValue(const std::string& name) const;
  // Only while editing or adding (3020). The value is converted to the
  // field's type (3421 when it cannot be, 3349 when a number does not fit);
  // text longer than the field gives 3163.
  void SetFieldValue(int index, const DaoValue& value);
  void SetFieldValue(const std::string& name, const DaoValue& value);

  void AddNew();  // an empty (all NULL) new row
  void Edit();    // edits the current row
  void Update();  // stores the new or edited row (3020 without AddNew or Edit)
  void CancelUpdate();
  void Delete();  // deletes the current row; MoveNext goes on to the next

 private:
  enum class Mode { None, Edit, AddNew };
  void OpenRows(const std::string& table, const std::string& condition, const std::vector<DaoValue>& params);
  int FieldIndex(const std::string& name) const;
  void CheckOpen() const;
  void CheckCurrent() const;
  void LoadCurrent() const;

  DaoDatabase* db_;
  bool open_ = false;
  std::string table_;
  std::vector<DaoFieldInfo> fields_;
  std::vector<std::int64_t> rows_;  // row ids
  std::size_t pos_ = 0;
  bool on_deleted_ = false;
  Mode mode_ = Mode::None;
  std::vector<DaoValue> buffer_;
  std::vector<bool> changed_;
  mutable std::vector<DaoValue> current_;
  mutable bool loaded_ = false;
};

}  // namespace plat
