// Link databases of vector sets: DB_Fix, DB_Copy, DB_VOB.
#include "gis/vector/mdb_links.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/file_utils.h"
#include "gis/core/progress.h"
#include "gis/vector/dbase_format.h"
#include "gis/vector/dbase_table.h"
#include "gis/vector/vec_file.h"
#include "platform/base/file.h"
#include "platform/base/le.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/dao/dao.h"

namespace {

using plat::DaoDatabase;
using plat::DaoRecordset;
using plat::DaoTableDef;
using plat::DaoValue;

constexpr const char kLinkField[] = "ZRB_LINK";
constexpr const char kKeyField[] = "_UGIS_00_";
constexpr const char kAreaField[] = "UGIS_00_A";
constexpr const char kIslandAreaField[] = "UGIS_00_I";
constexpr const char kLengthField[] = "UGIS_00_O";

// The result code of a database failure; DB_Error keeps its description for
// the messages of -61 and -62.
int CodeOf(const plat::DaoException& e) { return DB_Error(&e); }

// A NUL-terminated text of a fixed-size field.
std::string FieldText(const char* field, std::size_t size) { return std::string(field, ::strnlen(field, size)); }

// A link database named in a set: '/' separators, and an existing file of
// the name in another case when there is no exact one.
std::string DatabaseFile(const std::string& path) {
  const std::string normal = plat::NormalizeSeparators(path);
  return plat::FindCompanionFile(normal).value_or(normal);
}

// ---- DB_Fix ---------------------------------------------------------------

// The database field type of a dBASE field type; 0 for types that have none
// (memo fields and unknown types are left out).
short LinkFieldType(char dbf_type) {
  switch (dbf_type) {
    case 'C': return plat::dbText;
    case 'D': return plat::dbDate;
    case 'F':
    case 'N': return plat::dbDouble;
    case 'L': return plat::dbBoolean;
    default: return 0;
  }
}

bool IsUserField(const krv::DbfField& field) {
  return !krv::IsDbfSystemField(field.name.c_str()) && field.name != kLinkField && LinkFieldType(field.type) != 0;
}

// The value of a user field's text: NULL when blank.
DaoValue UserValue(const krv::DbfField& field, std::string_view text) {
  const std::string trimmed(krv::TrimBlanks(text));
  if (trimmed.empty()) return {};
  switch (field.type) {
    case 'C': return DaoValue::Text(trimmed);
    case 'D': {
      // Four year digits, two month digits, two day digits.
      if (trimmed.size() != 8 || !std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return {};
      }
      const auto number = [&](std::size_t at, std::size_t n) { return std::stoi(trimmed.substr(at, n)); };
      double day = 0;
      if (!plat::DaoDateFromYmd(number(0, 4), number(4, 2), number(6, 2), &day)) return {};
      return DaoValue::Date(day);
    }
    case 'L': {
      const char c = trimmed.front();
      return DaoValue::Boolean(c == 'Y' || c == 'y' || c == 'T' || c == 't');
    }
    default: return DaoValue::Double(plat::AtofC(trimmed.c_str()));
  }
}

// The key of a record: the text of its key field read as a whole number.
std::int32_t RecordKey(std::string_view text) {
  const std::string trimmed(krv::TrimBlanks(text));
  const long key = plat::StrToLongC(trimmed.c_str());
  return key >= INT32_MIN && key <= INT32_MAX ? static_cast<std::int32_t>(key) : 0;
}

// The fields of the link table made from a dBASE table's fields: its user
// fields, then the link field, as a table definition takes them. Throws the
// definition's refusal (a name given twice in any case, the link field's
// among them, or a text size outside 1..255).
std::vector<plat::DaoFieldInfo> LinkTableFields(const std::vector<krv::DbfField>& fields) {
  std::vector<plat::DaoFieldInfo> out;
  for (const krv::DbfField& field : fields) {
    if (IsUserField(field)) {
      out.push_back(plat::DaoDefineField(out, {field.name, LinkFieldType(field.type), field.length}));
    }
  }
  out.push_back(plat::DaoDefineField(out, {kLinkField, plat::dbLong, 4}));
  return out;
}

// A dBASE table opened for DB_Fix: its layout, its fields and the columns
// of the link table made from them (LinkTableFields).
struct FixSource {
  plat::File dbf;
  krv::DbfLayout layout;
  std::vector<krv::DbfField> fields;
  std::vector<plat::DaoFieldInfo> columns;
};

int FixTable(FixSource& src, const char* mdb_path) {
  plat::File& dbf = src.dbf;
  const krv::DbfLayout& layout = src.layout;
  const std::vector<krv::DbfField>& fields = src.fields;
  std::vector<char> record;
  try {
    record.resize(layout.record_length);
  } catch (const std::bad_alloc&) {
    return krv::kErrNoMemory;
  }
  DaoDatabase db;
  db.Create(plat::NormalizeSeparators(mdb_path), plat::dbLangGeneral);
  const std::string table = plat::TitleOf(mdb_path);
  DaoTableDef def(&db);
  def.Create(table);
  for (const plat::DaoFieldInfo& field : src.columns) def.CreateField(field);
  def.Append();

  DaoRecordset rs(&db);
  rs.OpenTable(table);
  PRCENT(0, 1, static_cast<int>(std::min<std::uint32_t>(layout.count, INT_MAX)), 1, "Converting database file ...");
  db.BeginTrans();
  for (std::uint32_t i = 0; i < layout.count; ++i) {
    if (const int stop = krv::DbfStop()) return stop;  // closing the database drops the rows
    PRCENT(1, 0, 0, 0, nullptr);
    const std::uint64_t at = layout.header_length + std::uint64_t{layout.record_length} * i;
    if (dbf.readExactAt(at, record.data(), record.size()) != plat::FileStatus::Ok) break;
    if (record[0] == '*') continue;
    rs.AddNew();
    std::int32_t key = 0;
    std::size_t offset = 1;
    for (const krv::DbfField& field : fields) {
      const std::string_view text(record.data() + offset, static_cast<std::size_t>(field.length));
      offset += static_cast<std::size_t>(field.length);
      if (field.name == kKeyField) {
        key = RecordKey(text);
      } else if (IsUserField(field)) {
        rs.SetFieldValue(field.name, UserValue(field, text));
      }
    }
    if (key != 0) rs.SetFieldValue(kLinkField, DaoValue::Long(key));
    rs.Update();
  }
  db.CommitTrans();
  return 0;
}

// ---- DB_VOB ---------------------------------------------------------------

// One object's measures, as kept in the temporary file (32 bytes).
constexpr std::size_t kEntryBytes = 32;
constexpr std::size_t kMaxBlocks = 127;

struct Measures {
  std::int32_t id = 0;
  std::int32_t type = 0;
  double area = 0;
  double length = 0;
  double island_area = 0;
};

void StoreEntry(const Measures& m, unsigned char* out) {
  le::put(out, 0, m.id);
  le::put(out, 4, m.type);
  le::put(out, 8, m.area);
  le::put(out, 16, m.length);
  le::put(out, 24, m.island_area);
}

Measures LoadEntry(const unsigned char* in) {
  return {le::i32(in, 0), le::i32(in, 4), le::f64(in, 8), le::f64(in, 16), le::f64(in, 24)};
}

// Removes the temporary file when the operation ends.
struct TempFile {
  char path[260] = {};
  plat::File file;
  ~TempFile() {
    file.close();
    if (path[0] != '\0') plat::RemoveFile(path);
  }
};

struct ObjectFile {
  int fd = -1;
  ~ObjectFile() { VOB_CLOSE(fd); }
};

// Walks the object records into the temporary file; 0 or a result code.
int ExtractMeasures(int fd, const VEC_HEAD& head, plat::File& temp, std::size_t* entries, std::int32_t* min_id,
                    std::int32_t* max_id) {
  PRCENT(0, 1, std::max(head.count, 1), 1, "Extracting Drawing Link Data");
  std::int64_t offset = head.first;
  std::vector<unsigned char> record;
  for (std::int32_t i = 0; i < head.count && offset < head.end; ++i) {
    if (const int stop = krv::DbfStop()) return stop;
    PRCENT(1, 0, 0, 0, nullptr);
    unsigned char length_bytes[4];
    if (VEC_Read(0, fd, static_cast<int>(offset + offsetof(VO_HEAD, length)), 4, length_bytes) != 0) {
      return krv::kErrObjectIo;
    }
    // A record must hold its three count words and lie inside the records.
    const std::int32_t length = le::i32(length_bytes, 0);
    if (length < vec::kObjectHeadBytes + 8 || offset + length > head.end) return krv::kErrObjectIo;
    record.resize(static_cast<std::size_t>(length));
    if (VEC_Read(0, fd, static_cast<int>(offset), length, record.data()) != 0) return krv::kErrObjectIo;
    const unsigned char* object = record.data();
    const std::int32_t type = le::i32(object, offsetof(VO_HEAD, type));
    if (type == 1 || type == 2 || type == 3) {
      Measures m;
      m.id = le::i32(object, offsetof(VO_HEAD, id));
      m.type = type;
      m.area = le::f64(object, offsetof(VO_HEAD, area));
      m.length = le::f64(object, offsetof(VO_HEAD, lengthM));
      if (type == 3) {
        // The island count follows the string references.
        const std::int64_t strings = le::i32(object, offsetof(VO_HEAD, nStrings));
        const std::int64_t count_at = vec::kObjectHeadBytes + 8 * strings;
        if (strings < 0 || count_at + 4 > length) return krv::kErrObjectIo;
        const std::int64_t islands = le::i32(object, static_cast<std::size_t>(count_at));
        if (islands < 0 || count_at + 4 + 4 * islands > length) return krv::kErrObjectIo;
        for (std::int64_t k = 0; k < islands; ++k) {
          const std::int32_t island = le::i32(object, static_cast<std::size_t>(count_at + 4 + 4 * k));
          unsigned char area[8];
          if (island < head.first || island > head.end - vec::kObjectHeadBytes ||
              VEC_Read(0, fd, island + static_cast<int>(offsetof(VO_HEAD, area)), 8, area) != 0) {
            return krv::kErrObjectIo;
          }
          m.island_area += le::f64(area, 0);
        }
      }
      unsigned char entry[kEntryBytes];
      StoreEntry(m, entry);
      if (temp.writeAt(*entries * kEntryBytes, entry, sizeof entry) != plat::FileStatus::Ok) return krv::kErrTempIo;
      ++*entries;
      *min_id = std::min(*min_id, m.id);
      *max_id = std::max(*max_id, m.id);
    }
    offset += length;
  }
  return 0;
}

// The blocks of the temporary file, each {first id, first entry}, closed by
// {largest id + 1, entry count}, and the block that is loaded.
class MeasureLookup {
 public:
  MeasureLookup(plat::File& temp, std::size_t entries, void* work, unsigned work_size)
      : temp_(temp), work_(static_cast<unsigned char*>(work)), work_size_(work_size), entries_(entries) {}

  int Build(std::int64_t max_id) {
    // Blocks fill the caller's buffer; more than kMaxBlocks of them would be
    // needed, the blocks grow and live in a buffer of our own.
    per_block_ = work_ != nullptr ? work_size_ / kEntryBytes : 0;
    if (per_block_ == 0 || entries_ > kMaxBlocks * per_block_) {
      per_block_ = std::max<std::size_t>(1, (entries_ + kMaxBlocks - 1) / kMaxBlocks);
    }
    try {
      if (work_ == nullptr || per_block_ * kEntryBytes > work_size_) {
        own_.resize(per_block_ * kEntryBytes);
        buffer_ = own_.data();
      } else {
        buffer_ = work_;
      }
      for (std::size_t first = 0; first < entries_; first += per_block_) {
        unsigned char id[4];
        if (temp_.readExactAt(first * kEntryBytes, id, sizeof id) != plat::FileStatus::Ok) return krv::kErrTempIo;
        blocks_.push_back({le::i32(id, 0), first});
      }
      blocks_.push_back({max_id + 1, entries_});
    } catch (const std::bad_alloc&) {
      return krv::kErrNoMemory;
    }
    return 0;
  }

  // Looks id up; 1 found (into *m), 0 not found, or a result code.
  int Find(std::int32_t id, Measures* m) {
    auto it = std::upper_bound(blocks_.begin(), blocks_.end() - 1, id,
                               [](std::int64_t value, const Block& b) { return value < b.first_id; });
    if (it == blocks_.begin()) return 0;
    const std::size_t block = static_cast<std::size_t>(it - blocks_.begin()) - 1;
    const std::size_t first = blocks_[block].first_entry;
    const std::size_t count = blocks_[block + 1].first_entry - first;
    if (block != loaded_) {
      if (temp_.readExactAt(first * kEntryBytes, buffer_, count * kEntryBytes) != plat::FileStatus::Ok) {
        return krv::kErrTempIo;
      }
      loaded_ = block;
    }
    std::size_t lo = 0;
    std::size_t hi = count;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      const std::int32_t mid_id = le::i32(buffer_ + mid * kEntryBytes, 0);
      if (mid_id == id) {
        *m = LoadEntry(buffer_ + mid * kEntryBytes);
        return 1;
      }
      if (mid_id < id) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return 0;
  }

 private:
  struct Block {
    std::int64_t first_id;
    std::size_t first_entry;
  };
  plat::File& temp_;
  unsigned char* work_;
  std::size_t work_size_;
  std::size_t entries_;
  std::size_t per_block_ = 0;
  std::vector<unsigned char> own_;
  unsigned char* buffer_ = nullptr;
  std::vector<Block> blocks_;
  std::size_t loaded_ = SIZE_MAX;
};

int UpdateLinks(const std::string& database, const std::string& table, const std::string& connect,
                MeasureLookup& lookup, std::int32_t min_id, std::int32_t max_id) {
  DaoDatabase db;
  db.Open(DatabaseFile(database), false, false, connect);
  DaoRecordset rs(&db);
  rs.OpenTable(table);
  const long rows = rs.GetRecordCount();
  PRCENT(0, 1, static_cast<int>(std::clamp<long>(rows, 1, INT_MAX)), 1, "Updating DataBase Link Fields");
  db.BeginTrans();
  for (; !rs.IsEOF(); rs.MoveNext()) {
    if (const int stop = krv::DbfStop()) return stop;  // closing the database drops the changes
    PRCENT(1, 0, 0, 0, nullptr);
    const DaoValue key = rs.GetFieldValue(kLinkField);
    if (key.IsNull()) continue;
    const std::int32_t id = key.AsLong();
    Measures m;
    int found = 0;
    if (id >= min_id && id <= max_id) {
      found = lookup.Find(id, &m);
      if (found < 0) return found;
    }
    rs.Edit();
    if (found == 1) {
      rs.SetFieldValue(kAreaField, DaoValue::Double(m.area));
      rs.SetFieldValue(kIslandAreaField, DaoValue::Double(m.island_area));
      rs.SetFieldValue(kLengthField, DaoValue::Double(m.length));
    } else {
      rs.SetFieldValue(kLinkField, DaoValue());
    }
    rs.Update();
  }
  db.CommitTrans();
  return 0;
}

// Opens the dBASE table and reads its layout and fields, and works out the
// link table's columns: 0, or the code of a table DB_Fix cannot convert.
int OpenFixTable(const char* dbf_path, FixSource& src) {
  if (src.dbf.open(dbf_path, plat::OpenMode::Read) != plat::FileStatus::Ok) return krv::kErrDbOpen;
  if (const int rc = krv::ReadDbfLayout(src.dbf, &src.layout)) return rc;
  if (const int rc = krv::ReadDbfFields(src.dbf, src.layout, &src.fields)) return rc;
  // Every field must lie inside the record that it is read from.
  std::size_t record_length = 1;
  for (const krv::DbfField& field : src.fields) record_length += static_cast<std::size_t>(field.length);
  if (src.layout.header_length < krv::kDbfHeaderBytes || record_length > src.layout.record_length) {
    return krv::kErrDbNotDb;
  }
  // The new table must take every field, so that nothing is created for a
  // table whose definition would be refused.
  try {
    src.columns = LinkTableFields(src.fields);
  } catch (const plat::DaoException& e) {
    return CodeOf(e);
  }
  return 0;
}

}  // namespace

extern "C" {

KRV_API int DB_Fix(const char* dbf_path, const char* mdb_path) {
  FixSource src;
  if (const int rc = OpenFixTable(dbf_path, src)) return rc;
  try {
    return FixTable(src, mdb_path);
  } catch (const plat::DaoException& e) {
    return CodeOf(e);
  }
}

KRV_API int DB_Copy(const VEC_NAME* from, const VEC_NAME* to, int n, const int* ids) {
  const std::string from_table = FieldText(from->tableName, sizeof from->tableName);
  const std::string to_table = FieldText(to->tableName, sizeof to->tableName);
  const int* ids_end = ids + std::max(n, 0);
  try {
    // The source table, its link field and its rows are opened before the
    // new database is created, so that a source that cannot be copied
    // leaves no database behind.
    DaoDatabase source;
    source.Open(DatabaseFile(FieldText(from->databasePath, sizeof from->databasePath)), false, true,
                FieldText(from->connect, sizeof from->connect));
    DaoTableDef source_def(&source);
    source_def.Open(from_table);
    source_def.GetFieldInfo(kLinkField);  // 3265 when the table has none
    DaoRecordset in(&source);
    in.OpenTable(from_table);

    DaoDatabase target;
    target.Create(plat::NormalizeSeparators(FieldText(to->databasePath, sizeof to->databasePath)),
                  plat::dbLangGeneral);
    DaoTableDef target_def(&target);
    target_def.Create(to_table);
    for (int i = 0; i < source_def.GetFieldCount(); ++i) target_def.CreateField(source_def.GetFieldInfo(i));
    target_def.Append();

    DaoRecordset out(&target);
    out.OpenTable(to_table);
    const int fields = in.GetFieldCount();
    target.BeginTrans();
    for (; !in.IsEOF(); in.MoveNext()) {
      const DaoValue key = in.GetFieldValue(kLinkField);
      if (key.IsNull()) continue;
      const int* at = std::lower_bound(ids, ids_end, key.AsLong());
      if (at == ids_end || *at != key.AsLong()) continue;
      out.AddNew();
      for (int i = 0; i < fields; ++i) out.SetFieldValue(i, in.GetFieldValue(i));
      out.SetFieldValue(kLinkField, DaoValue::Long(static_cast<std::int32_t>(at - ids) + 1));
      out.Update();
    }
    target.CommitTrans();
    return 0;
  } catch (const plat::DaoException& e) {
    return CodeOf(e);
  }
}

KRV_API int DB_VOB(const char* object_path, void* work, unsigned work_size) {
  ObjectFile object;
  object.fd = VOB_OPEN(object_path, 1);
  if (object.fd < 0) return object.fd;
  unsigned char head_bytes[vec::kHeadBytes];
  unsigned char names[vec::kNamesBytes];
  if (VEC_Read(0, object.fd, 0, sizeof head_bytes, head_bytes) != 0 ||
      VEC_Read(0, object.fd, vec::kNamesOffset, sizeof names, names) != 0) {
    return krv::kErrObjectIo;
  }
  VEC_HEAD head;
  std::memcpy(&head, head_bytes, sizeof head);
  VEC_NAME set{};
  std::memcpy(reinterpret_cast<char*>(&set) + offsetof(VEC_NAME, vertexPath), names, sizeof names);

  TempFile temp;
  if (NEW_FILE(temp.path, nullptr, "ZRB") != 0) return krv::kErrTempCreate;
  if (temp.file.open(temp.path, plat::OpenMode::ReadWrite) != plat::FileStatus::Ok) return krv::kErrTempOpen;

  std::size_t entries = 0;
  std::int32_t min_id = INT32_MAX;
  std::int32_t max_id = INT32_MIN;
  if (const int rc = ExtractMeasures(object.fd, head, temp.file, &entries, &min_id, &max_id)) return rc;
  MeasureLookup lookup(temp.file, entries, work, work_size);
  if (const int rc = lookup.Build(max_id)) return rc;
  try {
    return UpdateLinks(FieldText(set.databasePath, sizeof set.databasePath),
                       FieldText(set.tableName, sizeof set.tableName), FieldText(set.connect, sizeof set.connect),
                       lookup, min_id, max_id);
  } catch (const plat::DaoException& e) {
    return CodeOf(e);
  }
}

}  // extern "C"

KRV_API int DB_FixCheck(const char* dbf_path) {
  FixSource src;
  return OpenFixTable(dbf_path, src);
}
