// The database layer on SQLite.
#include "platform/dao/dao.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "platform/base/cp1252.h"
#include "platform/base/file.h"

namespace plat {

namespace {

// Because this never returns, functions with a result can end in a call to it without a return
// statement after it.
[[noreturn]] void Throw(long number, std::string text) { throw DaoException(number, std::move(text)); }

// The engine's error number for an SQLite failure.
long NumberOf(int sqlite_code) {
  // The low byte is SQLite's primary code; the higher bits only refine it. SQLITE_IOERR_READ, 266,
  // becomes 10, which is SQLITE_IOERR, and so counts as a disk error.
  switch (sqlite_code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return dao_error::kExclusivelyLocked;
    case SQLITE_READONLY: return dao_error::kReadOnly;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return dao_error::kUnrecognizedFormat;
    case SQLITE_FULL:
    case SQLITE_IOERR: return dao_error::kDiskError;
    case SQLITE_CANTOPEN: return dao_error::kCannotOpenFile;
    default: return dao_error::kInvalidArgument;
  }
}

// The connection's own message says more than the general text for the code, but there is no
// connection to ask when opening failed before one was made. The message is copied into the
// exception before unwinding can close the connection that owns it.
[[noreturn]] void ThrowSqlite(sqlite3* db, int code) {
  const char* text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  Throw(NumberOf(code), Utf8ToCp1252(text != nullptr ? text : "database error"));
}

std::string ToUtf8(std::string_view cp1252) { return Cp1252ToUtf8(cp1252); }
std::string FromUtf8(const unsigned char* utf8, int bytes) {
  // SQLite gives a null pointer for a NULL value and when it runs out of memory; both become an
  // empty text here. The explicit byte count keeps any zero bytes inside the text.
  if (utf8 == nullptr) return {};
  return Utf8ToCp1252(std::string_view(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(bytes)));
}

}  // namespace

// An open connection and its prepared statements, kept for reuse: link
// tables are walked and updated row by row with the same few statements.
struct DaoDatabase::Impl {
  // One cache entry, found by its exact SQL text. While in_use is set, a Statement object is
  // stepping it, and a second user must not reset or rebind it.
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    bool in_use = false;
  };
  sqlite3* db = nullptr;
  bool in_transaction = false;
  std::unordered_map<std::string, Cached> statements;
  ~Impl() {
    // The statements belong to the connection, so they are finalized before it is closed. Closing
    // a null connection does nothing, which covers an open that failed early.
    for (auto& [sql, cached] : statements) sqlite3_finalize(cached.stmt);
    sqlite3_close_v2(db);
  }
};

namespace {

// A prepared statement of a connection: taken from the connection's cache
// (or prepared and cached) and given back reset when it goes. A statement
// that is in use already is prepared anew for the time being.
class Statement {
 public:
  // There are three outcomes. A free cached statement is borrowed, an unknown text is prepared and
  // cached, and a text whose cached statement is busy gets a private copy in own_. The object must
  // not outlive the Impl, since it points into its cache.
  Statement(DaoDatabase::Impl& d, const std::string& sql) : db_(d.db) {
    auto it = d.statements.find(sql);
    if (it != d.statements.end() && !it->second.in_use) {
      cached_ = &it->second;
    } else {
      sqlite3_stmt* stmt = nullptr;
      const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
      if (rc != SQLITE_OK) ThrowSqlite(db_, rc);
      if (it == d.statements.end()) {
        // The pointer into the map stays valid while other statements are added, because an
        // unordered_map does not move its elements when it rehashes.
        cached_ = &d.statements.emplace(sql, DaoDatabase::Impl::Cached{stmt, false}).first->second;
      } else {
        own_ = stmt;
      }
    }
    if (cached_ != nullptr) cached_->in_use = true;
    stmt_ = cached_ != nullptr ? cached_->stmt : own_;
  }
  ~Statement() {
    if (cached_ != nullptr) {
      // Resetting ends the statement's read, so a query left after its first row, as in
      // TableExists, does not keep a lock. Clearing the bindings keeps old values from leaking
      // into the next use.
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
      cached_->in_use = false;
    }
    // own_ is null for a cached statement, and finalizing null does nothing, so the cache keeps
    // what belongs to it.
    sqlite3_finalize(own_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() const { return stmt_; }

  // Parameter numbers start at 1. Booleans are stored as -1 or 0, and dates as a floating-point
  // count of days, the same forms that DaoValue holds.
  void Bind(int index, const DaoValue& value) {
    int rc = SQLITE_OK;
    switch (value.kind()) {
      case DaoValue::Kind::Null: rc = sqlite3_bind_null(stmt_, index); break;
      case DaoValue::Kind::Boolean: rc = sqlite3_bind_int64(stmt_, index, value.AsBool() ? -1 : 0); break;
      case DaoValue::Kind::Long: rc = sqlite3_bind_int64(stmt_, index, value.AsLong()); break;
      case DaoValue::Kind::Double:
      case DaoValue::Kind::Date: rc = sqlite3_bind_double(stmt_, index, value.AsDouble()); break;
      case DaoValue::Kind::Text: {
        const std::string utf8 = ToUtf8(value.AsText());
        // SQLITE_TRANSIENT makes SQLite take its own copy; the converted text is a local that is
        // gone before the statement is stepped.
        rc = sqlite3_bind_text64(stmt_, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
    }
    if (rc != SQLITE_OK) ThrowSqlite(db_, rc);
  }
  void BindRowId(int index, std::int64_t row) {
    const int rc = sqlite3_bind_int64(stmt_, index, row);
    if (rc != SQLITE_OK) ThrowSqlite(db_, rc);
  }
  // True while there is a row.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    ThrowSqlite(db_, rc);
  }
  void Run() {
    while (Step()) {
    }
  }
  // Gives the column's UTF-8 bytes unconverted, with NULL read as an empty text. Callers that need
  // cp1252 convert the result themselves.
  std::string ColumnText(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "");
  }

 private:
  sqlite3* db_;
  DaoDatabase::Impl::Cached* cached_ = nullptr;
  sqlite3_stmt* own_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

// The text must hold a single statement, because SQLite prepares only the first one. The statement
// is cached like the others, so repeated BEGIN and COMMIT calls are not parsed again.
void Exec(DaoDatabase::Impl& d, const std::string& sql) {
  Statement statement(d, sql);
  statement.Run();
}

// The declared type of a field, and back.
std::string DeclaredType(const DaoFieldInfo& field) {
  switch (field.type) {
    case dbBoolean: return "BOOLEAN";
    case dbLong: return "INTEGER";
    case dbDouble: return "DOUBLE";
    case dbDate: return "DATETIME";
    default: return "VARCHAR(" + std::to_string(field.size) + ") COLLATE NOCASE";
  }
}

// Matches on parts of the type name, so tables made by other programs get a usable type too:
// "BIGINT" becomes dbLong, "TIMESTAMP" dbDate and "DECIMAL(10,2)" falls through to dbDouble. A
// column declared without a type counts as text.
void SetTypeFromDeclared(std::string declared, DaoFieldInfo* field) {
  for (char& c : declared) c = static_cast<char>(ToUpper1252(static_cast<unsigned char>(c)));
  const auto has = [&](const char* part) { return declared.find(part) != std::string::npos; };
  field->attributes = dbUpdatableField;
  if (has("BOOL") || declared == "BIT") {
    field->type = dbBoolean;
    field->size = 1;
  } else if (has("INT")) {
    field->type = dbLong;
    field->size = 4;
  } else if (has("DATE") || has("TIME")) {
    field->type = dbDate;
    field->size = 8;
  } else if (has("CHAR") || has("TEXT") || has("CLOB") || declared.empty()) {
    field->type = dbText;
    field->attributes = dbUpdatableField | dbVariableField;
    field->size = 255;
    const std::size_t open = declared.find('(');
    if (open != std::string::npos) {
      // "VARCHAR(50)" gives 50. A size outside 1 to 255, as in "VARCHAR(1000)", or one that is no
      // number leaves the 255 set above.
      const long size = std::strtol(declared.c_str() + open + 1, nullptr, 10);
      if (size >= 1 && size <= 255) field->size = size;
    }
  } else {
    field->type = dbDouble;
    field->size = 8;
  }
}

// The fields of a table as its schema declares them; empty when there is
// no such table.
std::vector<DaoFieldInfo> ReadFields(DaoDatabase::Impl& db, const std::string& table) {
  Statement statement(db, "SELECT name, type FROM pragma_table_info(?)");
  statement.Bind(1, DaoValue::Text(table));
  std::vector<DaoFieldInfo> fields;
  while (statement.Step()) {
    DaoFieldInfo field;
    field.name = Utf8ToCp1252(statement.ColumnText(0));
    SetTypeFromDeclared(statement.ColumnText(1), &field);
    fields.push_back(std::move(field));
  }
  return fields;
}

bool TableExists(DaoDatabase::Impl& db, const std::string& table) {
  Statement statement(db, "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE");
  statement.Bind(1, DaoValue::Text(table));
  return statement.Step();
}

// A value read from a column, as the field's type.
DaoValue ColumnValue(sqlite3_stmt* stmt, int column, short type) {
  if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return {};
  switch (type) {
    case dbBoolean: return DaoValue::Boolean(sqlite3_column_int64(stmt, column) != 0);
    case dbLong: return DaoValue::Long(static_cast<std::int32_t>(sqlite3_column_int64(stmt, column)));
    case dbDouble: return DaoValue::Double(sqlite3_column_double(stmt, column));
    case dbDate: return DaoValue::Date(sqlite3_column_double(stmt, column));
    default: {
      // The text is fetched before its length, because fetching may convert the stored value and
      // so change the byte count.
      const unsigned char* text = sqlite3_column_text(stmt, column);
      return DaoValue::Text(FromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
  }
}

// A value converted to a field's type.
DaoValue Convert(const DaoValue& value, const DaoFieldInfo& field) {
  if (value.IsNull()) return value;
  const bool text = value.kind() == DaoValue::Kind::Text;
  if (field.type == dbText) {
    if (!text) Throw(dao_error::kTypeConversion, "Data type conversion error.");
    // The text is cp1252, one byte per character, so this compares characters with the declared
    // size. SQLite does not enforce the size in VARCHAR(n) itself.
    if (static_cast<long>(value.AsText().size()) > field.size) {
      Throw(dao_error::kFieldTooSmall, "The field '" + field.name + "' is too small to accept the amount of data.");
    }
    return value;
  }
  if (text) Throw(dao_error::kTypeConversion, "Data type conversion error.");
  const double number = value.AsDouble();
  switch (field.type) {
    case dbBoolean: return DaoValue::Boolean(number != 0.0);
    case dbLong: {
      // NaN needs its own test, since both range comparisons below are false for it and it would
      // reach the cast.
      if (std::isnan(number)) Throw(dao_error::kTypeConversion, "Data type conversion error.");
      // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5
      // becomes 4. The range is checked after rounding, so 2147483647.4 still fits while
      // 2147483647.5 overflows.
      const double rounded = std::nearbyint(number);
      if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max()) {
        Throw(dao_error::kNumericOverflow, "Numeric field overflow.");
      }
      return DaoValue::Long(static_cast<std::int32_t>(rounded));
    }
    case dbDate: return DaoValue::Date(number);
    default: return DaoValue::Double(number);
  }
}

bool SameName(const std::string& a, const std::string& b) { return CompareNoCase1252(a, b) == 0; }

}  // namespace

// ---- dates and values -----------------------------------------------------

bool DaoDateFromYmd(int year, int month, int day, double* days) {
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // 29 February passes for 2000 and 2024 but not for 1900, which is divisible by 100 and not by
  // 400.
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  // Days since 1 March of year 0 (proleptic Gregorian), then moved to the
  // epoch 30 December 1899.
  const int y = month <= 2 ? year - 1 : year;
  // Counting months from March as 0 puts the leap day at the end of the counted year, so no month
  // needs a correction for it. (153 * m + 2) / 5 is the number of days before month m: 31 for
  // April (m = 1) and 61 for May (m = 2).
  const int m = month <= 2 ? month + 9 : month - 3;
  const long era_days = 365L * y + y / 4 - y / 100 + y / 400 + (153L * m + 2) / 5 + day - 1;
  // The same sum for the epoch day, with December as month 9. For 1 January 1900 the year is also
  // 1899, the month term is 306 against 275 here and the day term 0 against 29, so the result is
  // 306 - 304 = 2.
  constexpr long kEpoch = 365L * 1899 + 1899 / 4 - 1899 / 100 + 1899 / 400 + (153L * 9 + 2) / 5 + 30 - 1;
  *days = static_cast<double>(era_days - kEpoch);
  return true;
}

DaoValue DaoValue::Boolean(bool value) {
  DaoValue v;
  v.kind_ = Kind::Boolean;
  v.number_ = value ? -1.0 : 0.0;
  return v;
}
DaoValue DaoValue::Long(std::int32_t value) {
  DaoValue v;
  v.kind_ = Kind::Long;
  // A double holds each 32-bit integer exactly, so one number field serves all the numeric kinds
  // without loss.
  v.number_ = value;
  return v;
}
DaoValue DaoValue::Double(double value) {
  DaoValue v;
  v.kind_ = Kind::Double;
  v.number_ = value;
  return v;
}
DaoValue DaoValue::Date(double days) {
  DaoValue v;
  v.kind_ = Kind::Date;
  v.number_ = days;
  return v;
}
DaoValue DaoValue::Text(std::string cp1252) {
  DaoValue v;
  v.kind_ = Kind::Text;
  v.text_ = std::move(cp1252);
  return v;
}

bool DaoValue::AsBool() const { return AsDouble() != 0.0; }
// Cuts off the fraction, so 2.9 gives 2, whereas Convert rounds when a value is stored into a
// dbLong field.
std::int32_t DaoValue::AsLong() const { return static_cast<std::int32_t>(AsDouble()); }
// AsBool and AsLong go through here too, so Null and Text raise the same conversion error for all
// three. Check IsNull first where a field may be empty.
double DaoValue::AsDouble() const {
  if (kind_ == Kind::Null || kind_ == Kind::Text) Throw(dao_error::kTypeConversion, "Data type conversion error.");
  return number_;
}
// The reference points into this value. Keep the DaoValue alive while using it, as GetFieldValue
// returns a temporary.
const std::string& DaoValue::AsText() const {
  if (kind_ != Kind::Text) Throw(dao_error::kTypeConversion, "Data type conversion error.");
  return text_;
}

// Table and field names cannot be bound as parameters, so they go into the SQL in double quotes
// with inner quotes doubled: a"b becomes "a""b". Spaces and reserved words work as names this way.
std::string QuoteSqlIdentifier(std::string_view cp1252_name) {
  const std::string utf8 = ToUtf8(cp1252_name);
  std::string quoted = "\"";
  for (const char c : utf8) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// ---- database -------------------------------------------------------------


DaoDatabase::DaoDatabase() = default;
DaoDatabase::~DaoDatabase() { Close(); }

namespace {

std::unique_ptr<DaoDatabase::Impl> OpenFile(const std::string& path, int flags) {
  auto impl = std::make_unique<DaoDatabase::Impl>();
  const int rc = sqlite3_open_v2(path.c_str(), &impl->db, flags, nullptr);
  // SQLite usually hands back a connection even when opening fails. It is in impl already, so the
  // exception closes it.
  if (rc != SQLITE_OK) ThrowSqlite(impl->db, rc);
  sqlite3_extended_result_codes(impl->db, 0);
  // Waits up to 1000 milliseconds for another connection's lock before a call fails as busy.
  sqlite3_busy_timeout(impl->db, 1000);
  return impl;
}

}  // namespace

void DaoDatabase::Create(const std::string& path, const std::string& /*locale*/) {
  Close();
  // The file is made exclusively first, so that an existing file (even one
  // made a moment ago by someone else) is never taken over.
  File file;
  switch (file.open(path, OpenMode::CreateExclusive)) {
    case FileStatus::Ok: break;
    case FileStatus::AlreadyExists: Throw(dao_error::kDatabaseExists, "Database '" + path + "' already exists.");
    case FileStatus::NotFound: Throw(dao_error::kInvalidPath, "'" + path + "' is not a valid path.");
    default: Throw(dao_error::kCannotOpenFile, "Cannot create the file '" + path + "'.");
  }
  // Closed before SQLite opens the same path. The open flags below leave out creation, so SQLite
  // works on the file made here or fails.
  file.close();
  try {
    impl_ = OpenFile(path, SQLITE_OPEN_READWRITE);
    // A page size and schema written at once make the new file a database
    // that every reader recognises, even while it has no tables.
    Exec(*impl_, "PRAGMA user_version = 0");
  } catch (...) {
    // The connection is closed before its file is removed. This point is reached only after the
    // exclusive creation succeeded, so the file removed is one this call made.
    impl_.reset();
    RemoveFile(path);
    throw;
  }
  path_ = path;
}

void DaoDatabase::Open(const std::string& path, bool exclusive, bool read_only, const std::string& connect) {
  Close();
  const std::size_t semicolon = connect.find(';');
  // The part before the first semicolon names a foreign format. "Text;x" gives "Text" and is
  // refused, while an empty string and ";x" both give an empty kind and go on.
  const std::string kind = connect.substr(0, semicolon);
  if (!kind.empty()) Throw(dao_error::kNoInstallableIsam, "Could not find installable ISAM '" + kind + "'.");
  if (!FileExists(path)) {
    if (DirectoryExists(path)) Throw(dao_error::kInvalidPath, "'" + path + "' is not a valid path.");
    Throw(dao_error::kFileNotFound, "Could not find file '" + path + "'.");
  }
  auto impl = OpenFile(path, read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
  // Set before the first read below, so that the lock this read takes is kept instead of being
  // released afterwards.
  if (exclusive) Exec(*impl, "PRAGMA locking_mode = EXCLUSIVE");
  // SQLite reads the file lazily: a file that is no database shows here.
  Exec(*impl, "SELECT count(*) FROM sqlite_master");
  // The members change only after the checks have passed. If one throws, the local impl closes the
  // connection and the object stays closed.
  impl_ = std::move(impl);
  path_ = path;
}

void DaoDatabase::Close() {
  if (!impl_) return;
  // Uncommitted changes are dropped. The result is ignored because the destructor runs this as
  // well and must not throw.
  if (impl_->in_transaction) sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);
  impl_.reset();
  path_.clear();
}

bool DaoDatabase::IsOpen() const { return impl_ != nullptr; }

DaoDatabase::Impl& DaoDatabase::impl() const {
  if (!impl_) Throw(dao_error::kObjectClosed, "Object invalid or no longer set.");
  return *impl_;
}

void DaoDatabase::BeginTrans() {
  Impl& d = impl();
  if (d.in_transaction) Throw(dao_error::kInvalidArgument, "A transaction is already open.");
  Exec(d, "BEGIN");
  d.in_transaction = true;
}

void DaoDatabase::CommitTrans() {
  Impl& d = impl();
  if (!d.in_transaction) Throw(dao_error::kInvalidArgument, "Commit without a transaction.");
  Exec(d, "COMMIT");
  // Cleared only after COMMIT succeeded. If it fails, for example because the file is busy, the
  // transaction still counts as open and can be committed again or rolled back.
  d.in_transaction = false;
}

void DaoDatabase::Rollback() {
  Impl& d = impl();
  if (!d.in_transaction) Throw(dao_error::kInvalidArgument, "Rollback without a transaction.");
  // Cleared before the statement runs, because SQLite may already have rolled back by itself after
  // a serious error such as a full disk. ROLLBACK then fails, but a new transaction can still be
  // started.
  d.in_transaction = false;
  Exec(d, "ROLLBACK");
}

// ---- table definitions ----------------------------------------------------

void DaoTableDef::Create(const std::string& name) {
  // Called for its check alone: it throws when the database is closed. The definition is built in
  // memory, and Append writes it to the file.
  db_->impl();
  name_ = name;
  fields_.clear();
  appended_ = false;
}

void DaoTableDef::CreateField(const std::string& name, short type, long size, long attributes) {
  CreateField(DaoFieldInfo{name, type, size, attributes});
}

void DaoTableDef::CreateField(const DaoFieldInfo& field) {
  // Fields can be added only until Append or Open has tied the definition to an existing table.
  if (appended_) Throw(dao_error::kInvalidArgument, "The table '" + name_ + "' exists already.");
  fields_.push_back(DaoDefineField(fields_, field));
}

// Checks one field against those defined before it and returns it with size and attributes filled
// in. Only text keeps the given size: a dbLong passed with size 10 comes back with 4. The
// attributes passed in are replaced by those that follow from the type.
DaoFieldInfo DaoDefineField(const std::vector<DaoFieldInfo>& before, const DaoFieldInfo& field) {
  DaoFieldInfo f = field;
  switch (f.type) {
    case dbBoolean: f.size = 1; break;
    case dbLong: f.size = 4; break;
    case dbDouble:
    case dbDate: f.size = 8; break;
    case dbText:
      if (f.size < 1 || f.size > 255) Throw(dao_error::kInvalidArgument, "Invalid size of the field '" + f.name + "'.");
      break;
    default: Throw(dao_error::kInvalidArgument, "Invalid type of the field '" + f.name + "'.");
  }
  if (f.name.empty()) Throw(dao_error::kInvalidArgument, "A field needs a name.");
  for (const DaoFieldInfo& other : before) {
    if (SameName(other.name, f.name)) Throw(dao_error::kFieldDefinedTwice, "The field '" + f.name + "' is defined twice.");
  }
  f.attributes = dbUpdatableField | (f.type == dbText ? dbVariableField : 0);
  return f;
}

void DaoTableDef::Append() {
  DaoDatabase::Impl& db = db_->impl();
  if (name_.empty() || fields_.empty()) Throw(dao_error::kInvalidArgument, "A table needs a name and fields.");
  if (TableExists(db, name_)) Throw(dao_error::kTableExists, "Table '" + name_ + "' already exists.");
  std::string sql = "CREATE TABLE " + QuoteSqlIdentifier(name_) + " (";
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += QuoteSqlIdentifier(fields_[i].name) + " " + DeclaredType(fields_[i]);
  }
  sql += ")";
  Exec(db, sql);
  // Set last, so a failed CREATE TABLE leaves the definition open for further fields or another
  // try.
  appended_ = true;
}

void DaoTableDef::Open(const std::string& name) {
  DaoDatabase::Impl& db = db_->impl();
  if (!TableExists(db, name)) Throw(dao_error::kItemNotFound, "Item '" + name + "' not found in this collection.");
  name_ = name;
  // The fields come from the schema in the file and replace any defined in memory before.
  fields_ = ReadFields(db, name);
  appended_ = true;
}

DaoFieldInfo DaoTableDef::GetFieldInfo(int index) const {
  if (index < 0 || index >= GetFieldCount()) Throw(dao_error::kItemNotFound, "Item not found in this collection.");
  return fields_[static_cast<std::size_t>(index)];
}

DaoFieldInfo DaoTableDef::GetFieldInfo(const std::string& name) const {
  for (const DaoFieldInfo& field : fields_) {
    if (SameName(field.name, name)) return field;
  }
  Throw(dao_error::kItemNotFound, "Item '" + name + "' not found in this collection.");
}

// ---- recordsets -----------------------------------------------------------

DaoRecordset::DaoRecordset(DaoDatabase* database) : db_(database) {}
DaoRecordset::~DaoRecordset() = default;

void DaoRecordset::OpenTable(const std::string& table) { OpenRows(table, "", {}); }

void DaoRecordset::OpenSelection(const std::string& table, const std::string& condition,
                                 const std::vector<DaoValue>& params) {
  OpenRows(table, condition, params);
}

// Takes a snapshot of the matching row ids, in row id order; field values are fetched later by
// LoadCurrent. Rows that others add afterwards do not appear. The condition goes into the SQL
// unchanged, so values belong in params, with one ? for each, as in "Size > ?".
void DaoRecordset::OpenRows(const std::string& table, const std::string& condition,
                            const std::vector<DaoValue>& params) {
  Close();
  DaoDatabase::Impl& db = db_->impl();
  if (!TableExists(db, table)) Throw(dao_error::kInputTableNotFound, "Cannot find the input table '" + table + "'.");
  std::vector<DaoFieldInfo> fields = ReadFields(db, table);
  std::string sql = "SELECT rowid FROM " + QuoteSqlIdentifier(table);
  if (!condition.empty()) sql += " WHERE " + condition;
  sql += " ORDER BY rowid";
  Statement statement(db, sql);
  // Checked because SQLite treats an unbound parameter as NULL, and a comparison with NULL matches
  // no row without any error.
  if (sqlite3_bind_parameter_count(statement.get()) != static_cast<int>(params.size())) {
    Throw(dao_error::kInvalidArgument, "The selection needs as many values as it has parameters.");
  }
  for (std::size_t i = 0; i < params.size(); ++i) statement.Bind(static_cast<int>(i) + 1, params[i]);
  std::vector<std::int64_t> rows;
  while (statement.Step()) rows.push_back(sqlite3_column_int64(statement.get(), 0));

  // Filled in only once the query has run to its end. After an exception the recordset stays
  // closed, as Close left it.
  table_ = table;
  fields_ = std::move(fields);
  rows_ = std::move(rows);
  pos_ = 0;
  on_deleted_ = false;
  mode_ = Mode::None;
  loaded_ = false;
  open_ = true;
}

void DaoRecordset::Close() {
  open_ = false;
  table_.clear();
  fields_.clear();
  rows_.clear();
  pos_ = 0;
  mode_ = Mode::None;
  loaded_ = false;
}

void DaoRecordset::CheckOpen() const {
  if (!open_ || !db_->IsOpen()) Throw(dao_error::kObjectClosed, "Object invalid or no longer set.");
}

void DaoRecordset::CheckCurrent() const {
  CheckOpen();
  // Tested before the position, because after a delete pos_ already points at the following row,
  // which must not be taken for the current one.
  if (on_deleted_) Throw(dao_error::kRecordDeleted, "Record is deleted.");
  if (pos_ >= rows_.size()) Throw(dao_error::kNoCurrentRecord, "No current record.");
}

long DaoRecordset::GetRecordCount() const {
  CheckOpen();
  return static_cast<long>(rows_.size());
}

bool DaoRecordset::IsBOF() const {
  CheckOpen();
  // The position starts on the first row, so this is true only for an empty set.
  return rows_.empty();
}

bool DaoRecordset::IsEOF() const {
  CheckOpen();
  return pos_ >= rows_.size();
}

void DaoRecordset::MoveFirst() {
  CheckOpen();
  if (rows_.empty()) Throw(dao_error::kNoCurrentRecord, "No current record.");
  mode_ = Mode::None;
  pos_ = 0;
  on_deleted_ = false;
  loaded_ = false;
}

// Drops a pending AddNew or Edit without saving it. Moving on from the last row is allowed and
// leads to EOF; a further move throws.
void DaoRecordset::MoveNext() {
  CheckOpen();
  mode_ = Mode::None;
  loaded_ = false;
  if (on_deleted_) {
    on_deleted_ = false;  // the next row has moved into the deleted one's place
    return;
  }
  if (pos_ >= rows_.size()) Throw(dao_error::kNoCurrentRecord, "No current record.");
  ++pos_;
}

int DaoRecordset::GetFieldCount() const {
  CheckOpen();
  return static_cast<int>(fields_.size());
}

DaoFieldInfo DaoRecordset::GetFieldInfo(int index) const {
  CheckOpen();
  if (index < 0 || index >= static_cast<int>(fields_.size())) {
    Throw(dao_error::kItemNotFound, "Item not found in this collection.");
  }
  return fields_[static_cast<std::size_t>(index)];
}

// Compares names without regard to case and returns the first match, or throws instead of giving
// an invalid index.
int DaoRecordset::FieldIndex(const std::string& name) const {
  CheckOpen();
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (SameName(fields_[i].name, name)) return static_cast<int>(i);
  }
  Throw(dao_error::kItemNotFound, "Item '" + name + "' not found in this collection.");
}

// Reads the current row once and keeps it until a move or delete clears loaded_. Callers run
// CheckCurrent first, since pos_ is used here unchecked. The SQL is the same for each row of the
// table, so the cached statement is reused with another row id.
void DaoRecordset::LoadCurrent() const {
  if (loaded_) return;
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += QuoteSqlIdentifier(fields_[i].name);
  }
  sql += " FROM " + QuoteSqlIdentifier(table_) + " WHERE rowid = ?";
  Statement statement(db_->impl(), sql);
  statement.BindRowId(1, rows_[pos_]);
  // The row id comes from the snapshot taken at opening, so the row itself may have been deleted
  // since.
  if (!statement.Step()) Throw(dao_error::kRecordDeleted, "Record is deleted.");
  current_.clear();
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    current_.push_back(ColumnValue(statement.get(), static_cast<int>(i), fields_[i].type));
  }
  loaded_ = true;
}

DaoValue DaoRecordset::GetFieldValue(int index) const {
  CheckOpen();
  if (index < 0 || index >= static_cast<int>(fields_.size())) {
    Throw(dao_error::kItemNotFound, "Item not found in this collection.");
  }
  // During AddNew or Edit the pending values are returned, including those not saved yet. No
  // current row is needed then, so this works in an empty set after AddNew.
  if (mode_ != Mode::None) return buffer_[static_cast<std::size_t>(index)];
  CheckCurrent();
  LoadCurrent();
  return current_[static_cast<std::size_t>(index)];
}

DaoValue DaoRecordset::GetFieldValue(const std::string& name) const { return GetFieldValue(FieldIndex(name)); }

void DaoRecordset::SetFieldValue(int index, const DaoValue& value) {
  CheckOpen();
  if (index < 0 || index >= static_cast<int>(fields_.size())) {
    Throw(dao_error::kItemNotFound, "Item not found in this collection.");
  }
  if (mode_ == Mode::None) Throw(dao_error::kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
  const auto i = static_cast<std::size_t>(index);
  // Convert throws before anything is assigned, so a refused value leaves both the buffer and the
  // changed mark as they were.
  buffer_[i] = Convert(value, fields_[i]);
  changed_[i] = true;
}

void DaoRecordset::SetFieldValue(const std::string& name, const DaoValue& value) {
  SetFieldValue(FieldIndex(name), value);
}

void DaoRecordset::AddNew() {
  CheckOpen();
  // All fields start as Null but unmarked. Update names only the marked ones in its INSERT, so the
  // others get the column defaults.
  buffer_.assign(fields_.size(), DaoValue());
  changed_.assign(fields_.size(), false);
  mode_ = Mode::AddNew;
}

void DaoRecordset::Edit() {
  CheckCurrent();
  LoadCurrent();
  // Works on a copy, so CancelUpdate can return to the values in current_ just by leaving the edit
  // mode.
  buffer_ = current_;
  changed_.assign(fields_.size(), false);
  mode_ = Mode::Edit;
}

void DaoRecordset::CancelUpdate() {
  CheckOpen();
  if (mode_ == Mode::None) Throw(dao_error::kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
  mode_ = Mode::None;
}

void DaoRecordset::Update() {
  CheckOpen();
  if (mode_ == Mode::None) Throw(dao_error::kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
  DaoDatabase::Impl& db = db_->impl();
  // Only assigned fields are written. With fields A, B and C and values set for A and C, an insert
  // becomes INSERT INTO "T" ("A", "C") VALUES (?, ?), bound in that same order.
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (changed_[i]) changed.push_back(i);
  }
  const std::string table = QuoteSqlIdentifier(table_);
  if (mode_ == Mode::AddNew) {
    std::string sql = "INSERT INTO " + table;
    if (changed.empty()) {
      // SQL allows no empty column list, so a record with nothing assigned needs this form.
      sql += " DEFAULT VALUES";
    } else {
      std::string names;
      std::string marks;
      for (const std::size_t i : changed) {
        names += (names.empty() ? "" : ", ") + QuoteSqlIdentifier(fields_[i].name);
        marks += marks.empty() ? "?" : ", ?";
      }
      sql += " (" + names + ") VALUES (" + marks + ")";
    }
    Statement statement(db, sql);
    int n = 1;
    for (const std::size_t i : changed) statement.Bind(n++, buffer_[i]);
    statement.Run();
    // Read straight after the insert, as the id is kept per connection and the next insert
    // replaces it. The new row goes to the end of the snapshot and pos_ does not move.
    rows_.push_back(sqlite3_last_insert_rowid(db.db));
  } else if (!changed.empty()) {
    std::string sql = "UPDATE " + table + " SET ";
    bool first = true;
    for (const std::size_t i : changed) {
      sql += (first ? "" : ", ") + QuoteSqlIdentifier(fields_[i].name) + " = ?";
      first = false;
    }
    sql += " WHERE rowid = ?";
    Statement statement(db, sql);
    int n = 1;
    for (const std::size_t i : changed) statement.Bind(n++, buffer_[i]);
    // After the loop n is the number of the last parameter, the one in the WHERE clause.
    statement.BindRowId(n, rows_[pos_]);
    statement.Run();
    // Keeps the cached row in step with the table, since loaded_ is still set from Edit.
    current_ = buffer_;
  }
  // Reached only on success. After an exception the mode and the buffer remain, so the caller can
  // correct a value and call Update again, or cancel.
  mode_ = Mode::None;
}

void DaoRecordset::Delete() {
  CheckCurrent();
  mode_ = Mode::None;
  Statement statement(db_->impl(), "DELETE FROM " + QuoteSqlIdentifier(table_) + " WHERE rowid = ?");
  statement.BindRowId(1, rows_[pos_]);
  statement.Run();
  // The following row slides into this position. With rows 10, 20, 30 and pos_ 1, deleting 20
  // leaves 10, 30 with pos_ on 30. on_deleted_ bars access to it until MoveNext clears the flag
  // without advancing, so a loop that deletes and moves on skips no row.
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pos_));
  on_deleted_ = true;
  loaded_ = false;
}

}  // namespace plat
