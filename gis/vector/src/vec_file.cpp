// Vector set life cycle: creation, opening with the header check, names,
// re-linking, deletion and block reads.
#include "gis/vector/vec_file.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "gis/core/err_code.h"
#include "gis/vector/src/vec_io.h"
#include "platform/base/file.h"
#include "platform/base/paths.h"

using vec::Kind;

namespace {

constexpr std::size_t kNameField = 256;
constexpr char kObjectExt[] = ".ZRB_VOB";
constexpr char kVertexExt[] = ".ZRB_VTX";
constexpr char kLabelExt[] = ".ZRB_VLB";

std::int32_t NewKey() {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::time(nullptr)));
}

template <std::size_t N>
void SetField(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// The working folder with a closing separator ("" when unknown).
std::string WorkingFolder() {
  const std::string folder = plat::WorkingFolder();
  if (folder.empty()) return {};
  return plat::WithTrailingSeparator(folder);
}

// The path of the names block's file as it exists on disk: the exact name,
// else the same name in another case.
std::string Existing(const std::string& path) {
  auto found = plat::FindCompanionFile(path);
  return found ? *found : path;
}

bool Remove(const std::string& path) { return plat::RemoveFile(path) == plat::FileStatus::Ok; }

// Writes the header and GEO_REC of a new vertex or label file; false on a
// short write.
bool WriteCompanion(int fd, Kind kind, std::int32_t key, const GEO_REC* geo, double xmin, double xmax,
                    double ymin, double ymax) {
  const VEC_HEAD h = vec::NewHeader(kind, key, static_cast<std::uint8_t>(geo->geo_proj_type), xmin, xmax, ymin, ymax);
  return vec::WriteAll(fd, &h, sizeof h) && vec::WriteAll(fd, geo, sizeof *geo);
}

// A file of a set being made: its path, its descriptor (-1 until it is
// open) and whether it was there before (an empty object file).
struct SetFile {
  std::string path;
  int fd = -1;
  bool existed = false;
};

// Closes the files of a set that could not be made and puts back what was
// there: a file the call created is removed, an object file that was there
// empty is emptied again. Files it did not open are not its own. The code.
template <std::size_t N>
int GiveUp(SetFile (&files)[N], int code) {
  for (SetFile& f : files) {
    if (f.fd < 0) continue;
    if (f.existed) plat::TruncateDescriptor(f.fd, 0);
    vec::CloseFd(f.fd);
    if (!f.existed) Remove(f.path);
  }
  return code;
}

int OpenKind(const char* path, int write, Kind kind) {
  return vec::OpenChecked(vec::CopyPath(path), kind, write != 0);
}

}  // namespace

extern "C" {

int NEW_VEC(VEC_NAME* names, GEO_REC* geo, double xmin, double xmax, double ymin, double ymax) {
  if (!names || !geo) return krv::kErrBadParam;
  const std::int32_t key = NewKey();

  // Complete the base path: folder from the working folder when none is
  // given, extension dropped.
  plat::PathParts parts = plat::SplitPath(FieldText(names->objectPath));
  if (parts.folder.empty()) parts.folder = WorkingFolder();
  parts.extension.clear();
  const std::string base = plat::MakePath(parts);
  if (base.size() + std::strlen(kObjectExt) >= kNameField) return krv::kErrBadParam;

  const std::string objectPath = base + kObjectExt;
  const std::string vertexPath = base + kVertexExt;
  const std::string labelPath = base + kLabelExt;
  SetField(names->objectPath, objectPath);
  SetField(names->vertexPath, vertexPath);
  SetField(names->labelPath, labelPath);
  if (names->databasePath[0] == '\0') SetField(names->databasePath, plat::ChangeExtension(objectPath, ".MDB"));
  if (names->tableName[0] == '\0') SetField(names->tableName, "ZRB_VOB");
  if (names->connect[0] == '\0') std::memset(names->connect, 0, sizeof names->connect);

  // The three files are opened before the first byte is written, so that a
  // set that cannot be made (an object file that is not empty, a vertex or
  // label file in the way) is refused with every file as it was.
  SetFile files[3] = {{objectPath}, {vertexPath}, {labelPath}};
  SetFile& object = files[0];
  if (const plat::FileInfo info = plat::PathInfo(objectPath); info.exists) {
    if (!info.isRegular || info.size != 0) return krv::kErrObjectOpen;
    object.existed = true;
    object.fd = vec::OpenFd(objectPath, true);
  } else {
    object.fd = vec::CreateFd(objectPath);
  }
  if (object.fd < 0) return krv::kErrObjectOpen;
  files[1].fd = vec::CreateFd(vertexPath);
  if (files[1].fd < 0) return GiveUp(files, krv::kErrVertexOpen);
  files[2].fd = vec::CreateFd(labelPath);
  if (files[2].fd < 0) return GiveUp(files, krv::kErrLabelOpen);

  const auto geoFlag = static_cast<std::uint8_t>(geo->geo_proj_type);
  const VEC_HEAD oh = vec::NewHeader(Kind::Object, key, geoFlag, xmin, xmax, ymin, ymax);
  if (!vec::WriteAll(object.fd, &oh, sizeof oh) || !vec::WriteAll(object.fd, names->vertexPath, vec::kNamesBytes) ||
      !vec::WriteAll(object.fd, geo, sizeof *geo) || !vec::WriteZeros(object.fd, vec::kCommentBytes + vec::kProductBytes))
    return GiveUp(files, krv::kErrObjectIo);
  if (!WriteCompanion(files[1].fd, Kind::Vertex, key, geo, xmin, xmax, ymin, ymax))
    return GiveUp(files, krv::kErrVertexIo);
  if (!WriteCompanion(files[2].fd, Kind::Label, key, geo, xmin, xmax, ymin, ymax))
    return GiveUp(files, krv::kErrLabelIo);
  for (SetFile& f : files) vec::CloseFd(f.fd);
  return 0;
}

int VOB_OPEN(const char* path, int write) { return OpenKind(path, write, Kind::Object); }
int VTX_OPEN(const char* path, int write) { return OpenKind(path, write, Kind::Vertex); }
int VLB_OPEN(const char* path, int write) { return OpenKind(path, write, Kind::Label); }

int VOB_CLOSE(int fd) {
  vec::CloseFd(fd);
  return 0;
}
int VTX_CLOSE(int fd) { return VOB_CLOSE(fd); }
int VLB_CLOSE(int fd) { return VOB_CLOSE(fd); }

int VLB_NEW(const char* path, GEO_REC* geo, double xmin, double xmax, double ymin, double ymax, int* key) {
  if (!geo) return krv::kErrBadParam;
  const std::int32_t newKey = NewKey();
  const std::string labelPath = vec::CopyPath(path);
  const int fd = vec::CreateFd(labelPath);
  if (fd < 0) return krv::kErrLabelOpen;
  const bool written = WriteCompanion(fd, Kind::Label, newKey, geo, xmin, xmax, ymin, ymax);
  vec::CloseFd(fd);
  if (!written) {
    Remove(labelPath);
    return krv::kErrLabelIo;
  }
  if (key) *key = newKey;
  return 0;
}

int VEC_FILES(VEC_NAME* out, const char* objectPath) {
  if (!out) return krv::kErrBadParam;
  std::memset(out, 0, sizeof *out);
  SetField(out->objectPath, vec::CopyPath(objectPath, kNameField - 1));
  const int fd = vec::OpenChecked(out->objectPath, Kind::Object, false);
  if (fd < 0) return fd;
  char block[vec::kNamesBytes];
  const bool read = vec::ReadAt(fd, vec::kNamesOffset, block, sizeof block);
  vec::CloseFd(fd);
  if (!read) return krv::kErrObjectIo;
  std::memcpy(out->vertexPath, block, sizeof block);
  // The two file names lose trailing blanks and control characters.
  for (char* field : {out->vertexPath, out->labelPath}) {
    for (std::size_t i = kNameField; i > 0 && static_cast<unsigned char>(field[i - 1]) <= ' '; --i) field[i - 1] = '\0';
  }
  // Every text ends inside its field, whatever the file held.
  out->vertexPath[kNameField - 1] = out->labelPath[kNameField - 1] = out->databasePath[kNameField - 1] = '\0';
  out->tableName[sizeof out->tableName - 1] = out->connect[sizeof out->connect - 1] = '\0';
  return 0;
}

int VEC_FIND_FILES(char* objectPath, int flag) {
  const std::string path = vec::CopyPath(objectPath);
  VEC_HEAD objectHead;
  const int fd = vec::OpenChecked(path, Kind::Object, true, &objectHead);
  if (fd < 0) return fd;

  // Checks the companion file of the kind beside the object file: 0 and its
  // path, or the kind's code.
  auto companion = [&](const char* ext, Kind kind, bool write, std::string& found) {
    auto existing = plat::FindCompanionFile(path, ext);
    if (!existing) return vec::CheckCode(kind);
    VEC_HEAD h;
    const int cfd = vec::OpenChecked(*existing, kind, write, &h);
    if (cfd < 0) return cfd;
    vec::CloseFd(cfd);
    if (h.key != objectHead.key) return vec::CheckCode(kind);
    if (existing->size() >= kNameField) return krv::kErrBadParam;
    found = *existing;
    return 0;
  };

  VEC_NAME names{};
  std::string vertexPath, labelPath;
  int rc = companion(kVertexExt, Kind::Vertex, true, vertexPath);
  if (rc == 0) rc = companion(kLabelExt, Kind::Label, false, labelPath);
  if (rc == 0) {
    SetField(names.vertexPath, vertexPath);
    SetField(names.labelPath, labelPath);
    auto database = flag == 0 ? plat::FindCompanionFile(path, ".mdb") : std::nullopt;
    if (database) {
      VEC_NAME stored;
      if (!vec::ReadAt(fd, vec::kNamesOffset, stored.vertexPath, vec::kNamesBytes)) {
        rc = krv::kErrObjectIo;
      } else if (database->size() >= kNameField) {
        rc = krv::kErrBadParam;
      } else {
        SetField(names.databasePath, *database);
        std::memcpy(names.tableName, stored.tableName, sizeof names.tableName);
        std::memcpy(names.connect, stored.connect, sizeof names.connect);
        names.reserved = stored.reserved;
      }
    }
  }
  if (rc == 0 && !vec::WriteAt(fd, vec::kNamesOffset, names.vertexPath, vec::kNamesBytes)) rc = krv::kErrObjectIo;
  vec::CloseFd(fd);
  return rc;
}

int VEC_DEL(const char* objectPath) {
  const std::string path = vec::CopyPath(objectPath);
  if (!plat::FileExists(path)) return 0;
  VEC_NAME names;
  const int rc = VEC_FILES(&names, path.c_str());
  if (rc != 0) return rc;
  if (!Remove(path)) return krv::kErrObjectIo;
  if (!Remove(Existing(names.vertexPath))) return krv::kErrVertexIo;
  if (!Remove(Existing(names.labelPath))) return krv::kErrLabelIo;
  if (names.connect[0] == '\0' && !Remove(Existing(names.databasePath))) return krv::kErrDbIo;
  return 0;
}

int VEC_Read(unsigned kind, int fd, int offset, int size, void* buf) {
  if (kind > 2) return krv::kErrBadParam;
  const int code = vec::IoCode(static_cast<Kind>(kind));
  const std::int64_t at = std::llabs(static_cast<long long>(offset));
  const std::size_t count = static_cast<std::size_t>(std::llabs(static_cast<long long>(size)));
  if (!buf && count > 0) return krv::kErrBadParam;
  if (fd < 0) return code;
  const std::int64_t here = plat::Position(fd);
  if (here < 0) return code;
  const bool read = vec::ReadAt(fd, at, buf, count);
  if (!vec::SeekTo(fd, here) || !read) return code;
  return 0;
}

}  // extern "C"
