// dBASE III attribute tables.
#include "gis/vector/dbase_table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/vector/dbase_format.h"
#include "platform/base/file.h"
#include "platform/base/le.h"

namespace krv {

namespace {

// The system fields of the older link scheme.
constexpr const char* kSystemFields[] = {"_UGIS_00_X", "_UGIS_00_", "UGIS_00_A", "UGIS_00_F",
                                         "UGIS_00_I",  "UGIS_00_O", "_UGIS_00_M", "UGIS_ATT"};

// Fixed set of six ASCII blanks, whatever the locale. NUL is not among them, so TrimBlanks stops
// at one.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The name of a descriptor: up to its NUL within the 11 name bytes.
std::string_view DescriptorName(const char* descriptor) {
  // A name that fills all 11 bytes has no NUL, so the search is bounded there. The view points
  // into the descriptor and is valid only as long as that buffer.
  return std::string_view(descriptor, ::strnlen(descriptor, 11));
}

// Checks and normalises one caller descriptor; its field length, or -6.
int NormaliseDescriptor(char* descriptor) {
  auto* bytes = reinterpret_cast<unsigned char*>(descriptor);
  // References to unsigned bytes: a "C" length of 254 must not read as -2, and the values set
  // below land in the caller's own descriptor.
  unsigned char& length = bytes[16];
  unsigned char& decimals = bytes[17];
  switch (descriptor[11]) {
    case 'C':
      if (length == 0 || length == 255) return kErrBadParam;
      decimals = 0;
      break;
    case 'D':
      length = 8;
      decimals = 0;
      break;
    case 'F':
    case 'N':
      if (length < 1 || length > 20 || decimals > length) return kErrBadParam;
      break;
    case 'L':
      length = 1;
      decimals = 0;
      break;
    case 'M':
      length = 10;
      decimals = 0;
      break;
    default: return kErrBadParam;
  }
  // From 1 to 254 here, so DBF_NEW can tell a length from an error code by its sign.
  return length;
}

}  // namespace

// The result is a part of the given text, not a copy; a text of blanks alone gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDbfSystemField(const char* name) {
  const std::string_view trimmed = TrimBlanks(name);
  for (const char* system : kSystemFields) {
    // Whole names are compared and case counts: "UGIS_ATT" matches, "ugis_att" is taken for a user
    // field.
    if (trimmed == system) return true;
  }
  return false;
}

int DbfStop() {
  const int stop = STOPIT(nullptr);
  if (stop == 0) return 0;
  return stop == kErrQuit ? kErrQuit : kErrCancel;
}

int ReadDbfLayout(plat::File& file, DbfLayout* layout) {
  unsigned char header[kDbfHeaderBytes];
  if (file.readExactAt(0, header, sizeof header) != plat::FileStatus::Ok) return kErrDbIo;
  layout->count = le::u32(header, 4);
  layout->header_length = le::u16(header, 8);
  layout->record_length = le::u16(header, 10);
  return 0;
}

int ReadDbfFields(plat::File& file, const DbfLayout& layout, std::vector<DbfField>* fields) {
  fields->clear();
  // The subtraction below is unsigned and would wrap to a huge count for a shorter header; such a
  // table yields no fields.
  if (layout.header_length < kDbfHeaderBytes) return 0;
  // The division drops the closing 0x0D: a header of 129 bytes gives 97 / 32 = 3 descriptors.
  const std::size_t n = (layout.header_length - kDbfHeaderBytes) / kDbfDescriptorBytes;
  std::vector<char> descriptors;
  try {
    descriptors.resize(n * kDbfDescriptorBytes);
    fields->reserve(n);
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  if (n > 0 && file.readExactAt(kDbfHeaderBytes, descriptors.data(), descriptors.size()) != plat::FileStatus::Ok) {
    return kErrDbIo;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const char* d = descriptors.data() + i * kDbfDescriptorBytes;
    DbfField field;
    // Trimmed because DB_Fix compares names exactly, and copied because the descriptor buffer ends
    // with this call.
    field.name = std::string(TrimBlanks(DescriptorName(d)));
    field.type = d[11];
    // Read as an unsigned byte, so lengths above 127 stay positive.
    field.length = le::u8(d, 16);
    field.decimals = le::u8(d, 17);
    fields->push_back(std::move(field));
  }
  return 0;
}

}  // namespace krv

extern "C" {

// Works in two passes over the descriptors: the first checks and normalises them all before any
// file exists, the second writes them.
KRV_API int DBF_NEW(const char* path, int n_fields, char* fields) {
  using namespace krv;
  if (n_fields < 0 || n_fields > 255) return kErrBadParam;
  // Starts at 1 for the deletion byte: fields of 20 and 10 characters make records of 31 bytes.
  unsigned record_length = 1;
  for (int i = 0; i < n_fields; ++i) {
    if (const int stop = DbfStop()) return stop;
    const int length = NormaliseDescriptor(fields + kDbfDescriptorBytes * static_cast<std::size_t>(i));
    if (length < 0) return length;
    record_length += static_cast<unsigned>(length);
  }
  if (record_length > 4096) return kErrBadParam;

  plat::File file;
  // Exclusive creation refuses an existing file, so the removal in fail can only hit a file made
  // by this call.
  if (file.open(path, plat::OpenMode::CreateExclusive) != plat::FileStatus::Ok) return kErrDbOpen;

  // Whatever stops the writing leaves no half-made table behind.
  const auto fail = [&](int code) {
    file.close();
    plat::RemoveFile(path);
    return code;
  };

  // The final 1 is the 0x0D: two fields give 32 + 64 + 1 = 97, with the 0x0D at offset 96.
  const std::size_t header_length = kDbfHeaderBytes + kDbfDescriptorBytes * static_cast<std::size_t>(n_fields) + 1;
  // Zeroed, so the record count at offset 4 starts at 0.
  unsigned char header[kDbfHeaderBytes] = {};
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  header[0] = 3;
  // tm_year counts from 1900 and tm_mon from 0, so 2024 is stored as 124 and January as 1.
  header[1] = static_cast<unsigned char>(utc.tm_year);
  header[2] = static_cast<unsigned char>(utc.tm_mon + 1);
  header[3] = static_cast<unsigned char>(utc.tm_mday);
  le::put<std::uint16_t>(header, 8, static_cast<std::uint16_t>(header_length));
  le::put<std::uint16_t>(header, 10, static_cast<std::uint16_t>(record_length));
  if (file.writeAt(0, header, sizeof header) != plat::FileStatus::Ok) return fail(kErrDbIo);

  for (int i = 0; i < n_fields; ++i) {
    if (const int stop = DbfStop()) return fail(stop);
    const char* given = fields + kDbfDescriptorBytes * static_cast<std::size_t>(i);
    // Built from zeros, so whatever the caller has after the name's NUL or in the other descriptor
    // bytes does not reach the file.
    char descriptor[kDbfDescriptorBytes] = {};
    const std::string_view name = DescriptorName(given);
    std::memcpy(descriptor, name.data(), name.size());
    descriptor[11] = given[11];
    descriptor[16] = given[16];
    descriptor[17] = given[17];
    const std::uint64_t offset = kDbfHeaderBytes + kDbfDescriptorBytes * static_cast<std::uint64_t>(i);
    if (file.writeAt(offset, descriptor, sizeof descriptor) != plat::FileStatus::Ok) return fail(kErrDbIo);
  }
  const char end_of_descriptors = 0x0D;
  // The file now ends at header_length, exactly where DB_ADD puts the first record.
  if (file.writeAt(header_length - 1, &end_of_descriptors, 1) != plat::FileStatus::Ok) return fail(kErrDbIo);
  if (file.close() != plat::FileStatus::Ok) return fail(kErrDbIo);
  return 0;
}

KRV_API int DBF_OPEN(const char* path, int write) {
  using namespace krv;
  // A null path takes the same way out as a file that cannot be opened.
  const int fd = path != nullptr ? plat::OpenDescriptor(path, write != 0 ? plat::OpenMode::ReadWrite : plat::OpenMode::Read) : -1;
  if (fd < 0) return kErrDbOpen;
  unsigned char header[kDbfHeaderBytes];
  if (!plat::ReadExactAt(fd, 0, header, sizeof header)) {
    plat::CloseDescriptor(fd);
    return kErrDbIo;
  }
  // The header length is the only test of a table here; the version byte is not looked at.
  if (le::u16(header, 8) < kDbfHeaderBytes) {
    plat::CloseDescriptor(fd);
    return kErrDbNotDb;
  }
  return fd;
}

KRV_API int DBF_CLOSE(int fd) {
  plat::CloseDescriptor(fd);
  return 0;
}

// Reads the header anew on each call, so the count and the offset come from the file and not from
// an earlier append.
KRV_API int DB_ADD(int fd, const char* record) {
  using namespace krv;
  unsigned char header[kDbfHeaderBytes];
  if (!plat::ReadExactAt(fd, 0, header, sizeof header)) return kErrDbIo;
  const std::uint32_t count = le::u32(header, 4);
  // Keeps count + 1 within the int that is returned.
  if (count >= 0x7FFFFFFFu) return kErrDbIo;
  const std::uint16_t record_length = le::u16(header, 10);
  // Multiplied in 64 bits, as the product can exceed 32. With a header of 97, records of 31 and a
  // count of 10 the new record goes to 407.
  const std::uint64_t offset = le::u16(header, 8) + std::uint64_t{record_length} * count;
  // The new record goes where the records the header counts end: that is
  // the end of the file, or the 0x1A (or whatever else follows the records)
  // before it. A header that counts past the end of the file holds records
  // the file does not have; nothing is written after them.
  const std::int64_t file_size = plat::DescriptorSize(fd);
  if (file_size < 0 || offset > static_cast<std::uint64_t>(file_size)) return kErrDbIo;
  // The bytes the record and its 0x1A go over (the 0x1A, or whatever else
  // follows the records) are kept, so that an append that fails part way
  // (a full disk) can put the table back as it was: its old length, those
  // bytes and the header.
  std::vector<char> covered;
  try {
    // At most what the file still has after the offset: one byte when only the 0x1A follows, none
    // for a table fresh from DBF_NEW.
    covered.resize(std::min<std::uint64_t>(std::uint64_t{record_length} + 1, file_size - offset));
  } catch (const std::bad_alloc&) {
    return kErrDbIo;
  }
  if (!plat::ReadExactAt(fd, offset, covered.data(), covered.size())) return kErrDbIo;
  unsigned char old_header[kDbfHeaderBytes];
  std::memcpy(old_header, header, sizeof header);
  const auto put_back = [&] {
    // Cuts off what the append added beyond the old end; the kept bytes then fit inside the old
    // length.
    plat::TruncateDescriptor(fd, file_size);
    plat::WriteExactAt(fd, offset, covered.data(), covered.size());
    plat::WriteExactAt(fd, 0, old_header, sizeof old_header);
    return kErrDbIo;
  };
  const char end_of_file = 0x1A;
  // The record and its 0x1A go first and the count last, so the header never counts a record that
  // is not yet written.
  if (!plat::WriteExactAt(fd, offset, record, record_length) || !plat::WriteExactAt(fd, offset + record_length, &end_of_file, 1)) {
    return put_back();
  }
  le::put<std::uint32_t>(header, 4, count + 1);
  if (!plat::WriteExactAt(fd, 0, header, sizeof header)) return put_back();
  return static_cast<int>(count + 1);
}

}  // extern "C"

KRV_API int DBF_USER_FIELDS(const char* path) {
  using namespace krv;
  plat::File file;
  if (file.open(path, plat::OpenMode::Read) != plat::FileStatus::Ok) return kErrDbOpen;
  DbfLayout layout;
  std::vector<DbfField> fields;
  if (const int rc = ReadDbfLayout(file, &layout)) return rc;
  if (const int rc = ReadDbfFields(file, layout, &fields)) return rc;
  for (const DbfField& field : fields) {
    // One such field settles it. The type is not looked at, so a memo field alone gives 1 although
    // DB_Fix leaves memo fields out of the link table.
    if (!IsDbfSystemField(field.name.c_str())) return 1;
  }
  return 0;
}
