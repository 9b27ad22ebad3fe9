// Project container files: several named binary sub-files in one disk file,
// with one flat directory of chunks.
//
// Layout (little-endian): a 64-byte header, then from offset 64 the chunks
// one after the other up to the header's end offset. Each chunk is a 40-byte
// record (chunk size including the record, sub-file name, used size; used
// size 0 marks a free chunk) followed by its data area. Sub-files move only
// when they outgrow their chunk (SF_Resize) and when the file is packed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gis/krv_export.h"
#include "platform/base/file.h"

// The file header.
struct PROJ_HEAD {
  char banner[16];        // "Kor-V Project"
  char version[8];        // "3.0"
  char processor[8];      // "i86"
  std::int32_t count;     // chunk records, used and free
  std::int32_t first;     // offset of the first chunk: 64
  std::int32_t end;       // the byte after the last chunk
  char reserved[20];      // zero
};
static_assert(sizeof(PROJ_HEAD) == 64);
static_assert(offsetof(PROJ_HEAD, version) == 16 && offsetof(PROJ_HEAD, processor) == 24);
static_assert(offsetof(PROJ_HEAD, count) == 32 && offsetof(PROJ_HEAD, first) == 36 &&
              offsetof(PROJ_HEAD, end) == 40 && offsetof(PROJ_HEAD, reserved) == 44);

// The record in front of each chunk's data area.
struct PROJ_CHUNK {
  std::int32_t size;   // 40 + the data capacity
  char name[32];       // NUL-terminated, at most 31 characters
  std::int32_t used;   // used size of the sub-file; 0 = free chunk
};
static_assert(sizeof(PROJ_CHUNK) == 40);
static_assert(offsetof(PROJ_CHUNK, name) == 4 && offsetof(PROJ_CHUNK, used) == 36);

class KRV_API CProjFile {
 public:
  CProjFile();
  ~CProjFile();
  CProjFile(const CProjFile&) = delete;
  CProjFile& operator=(const CProjFile&) = delete;

  // Creates a new project file (it must not exist); 1, -11, -12.
  int Create(const char* path);
  // Opens a project file, or creates it when missing (then 1); 0, -11, -12,
  // -13 (not a project file).
  int Open(const char* path);

  // Creates a sub-file of size zero bytes; 0, or -14 (no file open), -6 (bad
  // size, existing name), -12 (also a chain of records that ends short of
  // the end offset, where a new sub-file would be appended), -3.
  int SF_New(const char* name, int size);
  // The used size of a sub-file; -14, -6 (no such sub-file), -12.
  int SF_Info(const char* name);
  // Reads or writes size bytes at offset within the used size; the byte
  // count, or -14, -6, -12. A sub-file never grows by writing.
  int SF_Read(const char* name, int offset, char* buf, int size);
  int SF_Write(const char* name, int offset, char* data, int size);
  // 0, or -14, -6 (no such sub-file, new name taken), -12.
  int SF_Rename(const char* old_name, const char* new_name);
  // 0, or -14, -6, -12 (also a broken record after the sub-file's); the
  // chunk becomes free and merges with free neighbours, or is cut off when
  // it is the chain's last.
  int SF_Delete(const char* name);
  // Changes the used size; bytes gained are zero. 0, or -14, -6, -12, -3,
  // -1/-2 when stopped while the sub-file had to move.
  int SF_Resize(const char* name, int size);
  // Rewrites the file without free chunks or slack; 0, or -14, -3, -6, -70,
  // -11, -12, -1/-2. A failed pack leaves the file as it was.
  int Pack();

 private:
  struct CacheEntry {
    std::int32_t offset;  // of the chunk record
    PROJ_CHUNK chunk;
  };
  static constexpr int kCacheSize = 32;

  void CloseFile();
  // The cache index of a used sub-file, looked up on disk when not cached;
  // -6 when there is none, -12 on a read error.
  int SF_Find(const char* name);
  // The file offset of bytes offset..offset+size of a sub-file; 0, or -14,
  // -6 (bad range, no such sub-file), -12.
  int SubFileRange(const char* name, int offset, int size, std::uint64_t* at);
  // Adds a record to the cache, dropping the oldest entry when it is full.
  int CacheAdd(std::int32_t offset, const PROJ_CHUNK& chunk);
  void CacheRemove(int index);
  int ReadChunk(std::int32_t offset, PROJ_CHUNK* chunk);
  int WriteChunk(std::int32_t offset, const PROJ_CHUNK& chunk);
  int WriteHead(const PROJ_HEAD& head);
  int WriteZeros(std::int64_t offset, std::int64_t count);
  // Calls visit(offset, chunk) for each record in file order until it
  // returns something other than kWalkOn; that value, kWalkOn at the end,
  // or -12 for a read error or a broken chain.
  template <typename Visit>
  int Walk(Visit visit);

  plat::File m_file;  // the open file; closed when none
  int m_cached;       // entries in m_cache
  PROJ_HEAD m_head;   // copy of the file's header
  char m_path[260];   // path of the open file
  CacheEntry m_cache[kCacheSize];
};
