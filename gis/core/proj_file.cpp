// Project container files.
#include "gis/core/proj_file.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <cstdio>
#include <string>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/file_utils.h"
#include "gis/core/progress.h"

namespace {

constexpr char kBanner[] = "Kor-V Project";
constexpr char kVersion[] = "3.0";
constexpr char kProcessor[] = "i86";
constexpr std::int32_t kFirstChunk = 64;
constexpr std::int32_t kRecordSize = static_cast<std::int32_t>(sizeof(PROJ_CHUNK));
// Data moves in pieces of at most this many bytes.
constexpr std::int32_t kPiece = 65535;
constexpr int kWalkOn = 1;
// A sub-file made while another one moves to a larger chunk.
constexpr char kMoveName[] = "Temp*&^%????";
constexpr std::size_t kNameChars = 31;

// Names are kept to 31 characters, so they are compared on those.
std::string KeptName(const char* name) { return std::string(name, strnlen(name, kNameChars)); }
bool NameIs(const PROJ_CHUNK& chunk, const char* name) {
  return std::string(chunk.name, strnlen(chunk.name, kNameChars)) == KeptName(name);
}

PROJ_CHUNK MakeChunk(std::int32_t size, const char* name, std::int32_t used) {
  PROJ_CHUNK chunk{};
  chunk.size = size;
  if (name != nullptr) std::memcpy(chunk.name, name, strnlen(name, kNameChars));
  chunk.used = used;
  return chunk;
}

bool FieldIs(const char* field, std::size_t width, const char* text) {
  return std::string(field, strnlen(field, width)) == text;
}

// The header's chunk area lies after the header and inside the file of
// `length` bytes, so that new sub-files are appended to the file's own end
// and a pack copies no more than the file holds.
bool ChunksInside(const PROJ_HEAD& head, std::int64_t length) {
  return head.count >= 0 && head.first >= kFirstChunk && head.first <= head.end && head.end <= length;
}

// The folder of a path with its closing separator ("" when it has none).
std::string FolderOfPath(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

CProjFile::CProjFile() : m_cached(0), m_head{}, m_path{}, m_cache{} {}

CProjFile::~CProjFile() { CloseFile(); }

void CProjFile::CloseFile() {
  m_file.close();
  m_cached = 0;
}

int CProjFile::ReadChunk(std::int32_t offset, PROJ_CHUNK* chunk) {
  return m_file.readExactAt(static_cast<std::uint64_t>(offset), chunk, sizeof *chunk) == plat::FileStatus::Ok
             ? 0
             : krv::kErrGisIo;
}

int CProjFile::WriteChunk(std::int32_t offset, const PROJ_CHUNK& chunk) {
  return m_file.writeAt(static_cast<std::uint64_t>(offset), &chunk, sizeof chunk) == plat::FileStatus::Ok
             ? 0
             : krv::kErrGisIo;
}

int CProjFile::WriteHead(const PROJ_HEAD& head) {
  if (m_file.writeAt(0, &head, sizeof head) != plat::FileStatus::Ok) return krv::kErrGisIo;
  m_head = head;
  return 0;
}

int CProjFile::WriteZeros(std::int64_t offset, std::int64_t count) {
  std::unique_ptr<char[]> zeros(new (std::nothrow) char[kPiece]());
  if (!zeros) return krv::kErrNoMemory;
  while (count > 0) {
    const std::int64_t n = std::min<std::int64_t>(count, kPiece);
    if (m_file.writeAt(static_cast<std::uint64_t>(offset), zeros.get(), static_cast<std::size_t>(n)) !=
        plat::FileStatus::Ok) {
      return krv::kErrGisIo;
    }
    offset += n;
    count -= n;
  }
  return 0;
}

template <typename Visit>
int CProjFile::Walk(Visit visit) {
  std::int32_t offset = m_head.first;
  // The chain ends after the header's record count or at its end offset,
  // whichever comes first; a record that does not fit before the end offset
  // breaks the chain.
  for (std::int32_t i = 0; i < m_head.count && offset < m_head.end; ++i) {
    PROJ_CHUNK chunk;
    if (ReadChunk(offset, &chunk) != 0) return krv::kErrGisIo;
    if (chunk.size < kRecordSize || chunk.size > m_head.end - offset || chunk.used < 0 ||
        chunk.used > chunk.size - kRecordSize) {
      return krv::kErrGisIo;
    }
    const int rc = visit(offset, chunk);
    if (rc != kWalkOn) return rc;
    offset += chunk.size;
  }
  return kWalkOn;
}

int CProjFile::CacheAdd(std::int32_t offset, const PROJ_CHUNK& chunk) {
  if (m_cached == kCacheSize) CacheRemove(0);
  m_cache[m_cached] = CacheEntry{offset, chunk};
  return m_cached++;
}

void CProjFile::CacheRemove(int index) {
  std::copy(m_cache + index + 1, m_cache + m_cached, m_cache + index);
  --m_cached;
}

int CProjFile::Create(const char* path) {
  CloseFile();
  if (path == nullptr || std::strlen(path) >= sizeof m_path) return krv::kErrGisOpen;
  if (m_file.open(path, plat::OpenMode::CreateExclusive) != plat::FileStatus::Ok) return krv::kErrGisOpen;
  PROJ_HEAD head{};
  std::memcpy(head.banner, kBanner, sizeof kBanner);
  std::memcpy(head.version, kVersion, sizeof kVersion);
  std::memcpy(head.processor, kProcessor, sizeof kProcessor);
  head.count = 0;
  head.first = kFirstChunk;
  head.end = kFirstChunk;
  if (WriteHead(head) != 0) {
    // The file was made here and holds no valid header: it goes again.
    CloseFile();
    plat::RemoveFile(path);
    return krv::kErrGisIo;
  }
  std::strcpy(m_path, path);
  return 1;
}

int CProjFile::Open(const char* path) {
  if (path == nullptr || std::strlen(path) >= sizeof m_path) return krv::kErrGisOpen;
  if (!plat::FileExists(path) && !plat::DirectoryExists(path)) return Create(path);
  CloseFile();
  if (m_file.open(path, plat::OpenMode::ReadWrite) != plat::FileStatus::Ok) return krv::kErrGisOpen;
  PROJ_HEAD head;
  if (m_file.readExactAt(0, &head, sizeof head) != plat::FileStatus::Ok) {
    CloseFile();
    return krv::kErrGisIo;
  }
  if (!FieldIs(head.banner, sizeof head.banner, kBanner) || !FieldIs(head.version, sizeof head.version, kVersion) ||
      !FieldIs(head.processor, sizeof head.processor, kProcessor) || !ChunksInside(head, m_file.size())) {
    CloseFile();
    return krv::kErrGisNotGis;
  }
  m_head = head;
  std::strcpy(m_path, path);
  return 0;
}

int CProjFile::SF_Find(const char* name) {
  for (int i = 0; i < m_cached; ++i) {
    if (NameIs(m_cache[i].chunk, name)) return i;
  }
  std::int32_t found_offset = -1;
  PROJ_CHUNK found{};
  const int rc = Walk([&](std::int32_t offset, const PROJ_CHUNK& chunk) {
    if (chunk.used == 0 || !NameIs(chunk, name)) return kWalkOn;
    found_offset = offset;
    found = chunk;
    return 0;
  });
  if (rc < 0) return rc;
  if (found_offset < 0) return krv::kErrBadParam;
  return CacheAdd(found_offset, found);
}

int CProjFile::SF_New(const char* name, int size) {
  if (!m_file.isOpen()) return krv::kErrGisMissing;
  if (size <= 0 || size > INT32_MAX - kRecordSize) return krv::kErrBadParam;
  const int existing = SF_Find(name);
  if (existing >= 0) return krv::kErrBadParam;
  if (existing != krv::kErrBadParam) return existing;

  // First fit: the first free chunk that holds the sub-file, taken whole.
  std::int32_t offset = -1;
  std::int32_t chunk_size = 0;
  std::int32_t chain_end = m_head.first;
  const int rc = Walk([&](std::int32_t at, const PROJ_CHUNK& chunk) {
    chain_end = at + chunk.size;
    if (chunk.used != 0 || chunk.size - kRecordSize < size) return kWalkOn;
    offset = at;
    chunk_size = chunk.size;
    return 0;
  });
  if (rc < 0) return rc;
  const bool append = offset < 0;
  if (append) {
    // A record appended at the end offset joins the chain only when the
    // chain reaches it: records that end short of it (a count too small)
    // would make the bytes between part of a broken chain.
    if (chain_end != m_head.end) return krv::kErrGisIo;
    if (m_head.end > INT32_MAX - kRecordSize - size) return krv::kErrBadParam;
    offset = m_head.end;
    chunk_size = size + kRecordSize;
  }

  // The data first, then the record, then the header: an interrupted call
  // leaves either a record beyond the end offset, which nothing reads, or a
  // complete sub-file.
  if (const int zeros = WriteZeros(static_cast<std::int64_t>(offset) + kRecordSize, size); zeros != 0) return zeros;
  const PROJ_CHUNK chunk = MakeChunk(chunk_size, name, size);
  if (WriteChunk(offset, chunk) != 0) return krv::kErrGisIo;
  if (append) {
    PROJ_HEAD head = m_head;
    head.count += 1;
    head.end = offset + chunk_size;
    if (WriteHead(head) != 0) return krv::kErrGisIo;
  }
  CacheAdd(offset, chunk);
  return 0;
}

int CProjFile::SF_Info(const char* name) {
  if (!m_file.isOpen()) return krv::kErrGisMissing;
  const int index = SF_Find(name);
  return index < 0 ? index : m_cache[index].chunk.used;
}

int CProjFile::SubFileRange(const char* name, int offset, int size, std::uint64_t* at) {
  if (!m_file.isOpen()) return krv::kErrGisMissing;
  if (offset < 0 || size <= 0) return krv::kErrBadParam;
  const int index = SF_Find(name);
  if (index < 0) return index;
  const CacheEntry& entry = m_cache[index];
  if (static_cast<std::int64_t>(offset) + size > entry.chunk.used) return krv::kErrBadParam;
  *at = static_cast<std::uint64_t>(entry.offset) + kRecordSize + static_cast<std::uint64_t>(offset);
  return 0;
}

int CProjFile::SF_Read(const char* name, int offset, char* buf, int size) {
  std::uint64_t at = 0;
  if (const int rc = SubFileRange(name, offset, size, &at); rc != 0) return rc;
  return m_file.readExactAt(at, buf, static_cast<std::size_t>(size)) == plat::FileStatus::Ok ? size : krv::kErrGisIo;
}

int CProjFile::SF_Write(const char* name, int offset, char* data, int size) {
  std::uint64_t at = 0;
  if (const int rc = SubFileRange(name, offset, size, &at); rc != 0) return rc;
  return m_file.writeAt(at, data, static_cast<std::size_t>(size)) == plat::FileStatus::Ok ? size : krv::kErrGisIo;
}

int CProjFile::SF_Rename(const char* old_name, const char* new_name) {
  if (!m_file.isOpen()) return krv::kErrGisMissing;
  const int index = SF_Find(old_name);
  if (index < 0) return index;
  const std::int32_t offset = m_cache[index].offset;
  // Two sub-files of one name would hide one of them: a taken name is refused.
  const int taken = SF_Find(new_name);
  if (taken >= 0 && m_cache[taken].offset != offset) return krv::kErrBadParam;
  if (taken < 0 && taken != krv::kErrBadParam) return taken;

  // The lookup of the new name may have moved the cache entries.
  int entry = -1;
  for (int i = 0; i < m_cached; ++i) {
    if (m_cache[i].offset == offset) entry = i;
  }
  PROJ_CHUNK chunk = entry >= 0 ? m_cache[entry].chunk : PROJ_CHUNK{};
  if (entry < 0 && ReadChunk(offset, &chunk) != 0) return krv::kErrGisIo;
  std::memset(chunk.name, 0, sizeof chunk.name);
  std::memcpy(chunk.name, new_name, strnlen(new_name, kNameChars));
  if (WriteChunk(offset, chunk) != 0) return krv::kErrGisIo;
  if (entry >= 0) m_cache[entry].chunk = chunk;
  return 0;
}

int CProjFile::SF_Delete(const char* name) {
  if (!m_file.isOpen()) return krv::kErrGisMissing;
  if (m_head.count <= 0) return krv::kErrBadParam;

  // The sub-file's record with the records on either side: the one after
  // it is walked as well, so that a broken one is refused before anything
  // is merged with it. Without one after it the chunk is the chain's last.
  std::int32_t prev_offset = -1;
  PROJ_CHUNK prev{};
  std::int32_t offset = -1;
  PROJ_CHUNK chunk{};
  std::int32_t next_offset = -1;
  PROJ_CHUNK next{};
  const int rc = Walk([&](std::int32_t at, const PROJ_CHUNK& record) {
    if (offset >= 0) {
      next_offset = at;
      next = record;
      return 0;
    }
    if (record.used != 0 && NameIs(record, name)) {
      offset = at;
      chunk = record;
      return kWalkOn;
    }
    prev_offset = at;
    prev = record;
    return kWalkOn;
  });
  if (rc < 0) return rc;
  if (offset < 0) return krv::kErrBadParam;

  const bool prev_free = prev_offset >= 0 && prev.used == 0;
  std::int32_t start = prev_free ? prev_offset : offset;
  std::int32_t size = (prev_free ? prev.size : 0) + chunk.size;
  std::int32_t dropped = prev_free ? 1 : 0;
  PROJ_HEAD head = m_head;

  if (next_offset < 0) {
    // The last chunk (with a free one before it) is cut off the file. The
    // header goes first: a file longer than its end offset still reads well.
    head.count -= 1 + dropped;
    head.end = start;
    if (WriteHead(head) != 0) return krv::kErrGisIo;
    if (m_file.truncate(static_cast<std::uint64_t>(start)) != plat::FileStatus::Ok) return krv::kErrGisIo;
  } else {
    if (next.used == 0) {
      size += next.size;
      ++dropped;
    }
    // One free record over the whole region, then the header: until the
    // header is written its larger count only stops the walks at the end.
    if (WriteChunk(start, MakeChunk(size, nullptr, 0)) != 0) return krv::kErrGisIo;
    head.count -= dropped;
    if (WriteHead(head) != 0) return krv::kErrGisIo;
  }
  for (int i = 0; i < m_cached; ++i) {
    if (m_cache[i].offset == offset) {
      CacheRemove(i);
      break;
    }
  }
  return 0;
}

int CProjFile::SF_Resize(const char* name, int size) {
  if (!m_file.isOpen()) return krv::kErrGisMissing;
  if (size <= 0) return krv::kErrBadParam;
  const int index = SF_Find(name);
  if (index < 0) return index;
  CacheEntry& entry = m_cache[index];
  const std::int32_t used = entry.chunk.used;
  if (size == used) return 0;

  if (size <= entry.chunk.size - kRecordSize) {
    // In place; bytes gained from the slack are cleared first.
    if (size > used) {
      const int rc = WriteZeros(static_cast<std::int64_t>(entry.offset) + kRecordSize + used, size - used);
      if (rc != 0) return rc;
    }
    PROJ_CHUNK chunk = entry.chunk;
    chunk.used = size;
    if (WriteChunk(entry.offset, chunk) != 0) return krv::kErrGisIo;
    entry.chunk = chunk;
    return 0;
  }

  // Into a new chunk: copy, delete the old sub-file, take over its name.
  const std::int32_t from = entry.offset + kRecordSize;
  const std::string kept_name = KeptName(name);
  if (const int rc = SF_New(kMoveName, size); rc != 0) return rc;
  const int temp = SF_Find(kMoveName);
  if (temp < 0) return temp;
  const std::int32_t to = m_cache[temp].offset + kRecordSize;

  int rc = 0;
  std::unique_ptr<char[]> piece(new (std::nothrow) char[kPiece]);
  if (!piece) rc = krv::kErrNoMemory;
  for (std::int32_t done = 0; rc == 0 && done < used;) {
    rc = STOPIT(nullptr);
    if (rc != 0) break;
    const std::int32_t n = std::min(kPiece, used - done);
    if (m_file.readExactAt(static_cast<std::uint64_t>(from) + done, piece.get(), n) != plat::FileStatus::Ok ||
        m_file.writeAt(static_cast<std::uint64_t>(to) + done, piece.get(), n) != plat::FileStatus::Ok) {
      rc = krv::kErrGisIo;
    }
    done += n;
  }
  if (rc != 0) {
    SF_Delete(kMoveName);
    return rc;
  }
  if ((rc = SF_Delete(kept_name.c_str())) != 0) return rc;
  return SF_Rename(kMoveName, kept_name.c_str());
}

int CProjFile::Pack() {
  if (!m_file.isOpen()) return krv::kErrGisMissing;
  std::unique_ptr<char[]> piece(new (std::nothrow) char[kPiece]);
  if (!piece) return krv::kErrNoMemory;

  char new_path[260];
  const std::string folder = FolderOfPath(m_path);
  if (const int rc = NEW_FILE(new_path, folder.empty() ? "." : folder.c_str(), nullptr); rc != 0) return rc;
  plat::File packed;
  if (packed.open(new_path, plat::OpenMode::ReadWrite) != plat::FileStatus::Ok) {
    plat::RemoveFile(new_path);
    return krv::kErrGisOpen;
  }

  // New places of the sub-files, given to the cache once the pack is done.
  struct Moved {
    std::int32_t old_offset;
    std::int32_t new_offset;
    PROJ_CHUNK chunk;
  };
  std::vector<Moved> moved;
  PROJ_HEAD head = m_head;
  head.first = kFirstChunk;
  std::int32_t out = kFirstChunk;
  int rc = Walk([&](std::int32_t at, const PROJ_CHUNK& chunk) {
    if (const int stop = STOPIT(nullptr); stop != 0) return stop;
    if (chunk.used == 0) {
      --head.count;
      return kWalkOn;
    }
    const PROJ_CHUNK packed_chunk = MakeChunk(chunk.used + kRecordSize, chunk.name, chunk.used);
    if (packed.writeAt(static_cast<std::uint64_t>(out), &packed_chunk, sizeof packed_chunk) != plat::FileStatus::Ok) {
      return krv::kErrGisIo;
    }
    for (std::int32_t done = 0; done < chunk.used;) {
      if (const int stop = STOPIT(nullptr); stop != 0) return stop;
      const std::int32_t n = std::min(kPiece, chunk.used - done);
      if (m_file.readExactAt(static_cast<std::uint64_t>(at) + kRecordSize + done, piece.get(), n) !=
              plat::FileStatus::Ok ||
          packed.writeAt(static_cast<std::uint64_t>(out) + kRecordSize + done, piece.get(), n) !=
              plat::FileStatus::Ok) {
        return krv::kErrGisIo;
      }
      done += n;
    }
    moved.push_back({at, out, packed_chunk});
    out += packed_chunk.size;
    return kWalkOn;
  });
  if (rc == kWalkOn) {
    head.end = out;
    rc = packed.writeAt(0, &head, sizeof head) == plat::FileStatus::Ok && packed.sync() == plat::FileStatus::Ok &&
                 packed.close() == plat::FileStatus::Ok
             ? 0
             : krv::kErrGisIo;
  }
  if (rc != 0) {
    // The project file stays as it was; the half-made copy goes.
    packed.close();
    plat::RemoveFile(new_path);
    m_cached = 0;
    return rc;
  }

  // The packed file replaces the project file in one step.
  m_file.close();
  const std::string path = m_path;
  if (std::rename(new_path, path.c_str()) != 0) {
    plat::RemoveFile(new_path);
    m_cached = 0;
    return m_file.open(path, plat::OpenMode::ReadWrite) == plat::FileStatus::Ok ? krv::kErrGisIo
                                                                                : krv::kErrGisOpen;
  }
  if (m_file.open(path, plat::OpenMode::ReadWrite) != plat::FileStatus::Ok) {
    m_cached = 0;
    return krv::kErrGisOpen;
  }
  m_head = head;
  for (int i = 0; i < m_cached; ++i) {
    for (const Moved& m : moved) {
      if (m.old_offset == m_cache[i].offset) m_cache[i] = CacheEntry{m.new_offset, m.chunk};
    }
  }
  return 0;
}
