// dBASE attribute tables: open for reading, open for writing and append a
// blank record, and the test for user fields. An append goes where the
// table's records end within the file: the file grows by one record and
// its end mark at most, and a refused append leaves it as it was.
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "gis/vector/dbase_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("table.DBF", data, size);
  DBF_USER_FIELDS(path.c_str());
  DBF_CLOSE(DBF_OPEN(path.c_str(), 0));
  const int fd = DBF_OPEN(path.c_str(), 1);
  if (fd >= 0 && size >= 12) {
    // The record length as the header gives it, for the caller's record.
    const unsigned length = data[10] | (data[11] << 8);
    std::vector<char> record(length + 1u, ' ');
    fuzz::RefusalKeepsFile("DB_ADD", path, [&] { return DB_ADD(fd, record.data()); });
    if (std::filesystem::file_size(path) > size + length + 1) std::abort();
  }
  DBF_CLOSE(fd);
  return 0;
}
