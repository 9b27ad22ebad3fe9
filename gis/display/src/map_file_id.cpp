// Map file identification: checks the headers of a KIF or QAF image, a
// vector set or a data log against the GIS and fills a layer entry from
// them.
#include "gis/display/map_file_id.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gis/core/err_code.h"
#include "gis/display/gis_layers.h"
#include "gis/display/src/display_internal.h"
#include "gis/display/src/raster_values.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/kif_upgrade.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vec_records.h"
#include "platform/base/file.h"
#include "platform/base/fixed_text.h"
#include "platform/base/paths.h"

namespace {

// The data log's georeference differs from the GIS's.
constexpr int kErrLogProjection = -134;

// True when the header field holds text and its terminating NUL.
bool FieldIs(const char* field, std::size_t size, const char* text) {
  const std::size_t n = std::strlen(text);
  return n < size && std::memcmp(field, text, n + 1) == 0;
}

// A map file opened read-only; paths written with '\' are taken as well.
class MapFile {
 public:
  explicit MapFile(const std::string& path) { Open(path); }
  bool Open(const std::string& path) {
    return file_.open(plat::NormalizeSeparators(path), plat::OpenMode::Read) == plat::FileStatus::Ok;
  }
  void Close() { file_.close(); }
  bool open() const { return file_.isOpen(); }
  bool Read(std::int64_t offset, void* buf, std::size_t size) {
    return offset >= 0 && file_.readExactAt(static_cast<std::uint64_t>(offset), buf, size) == plat::FileStatus::Ok;
  }
  // The file's length in bytes; -1 when it cannot be had.
  std::int64_t Length() { return file_.size(); }

 private:
  plat::File file_;
};

// A companion file (label, vertex) named in a header: the exact name, else
// the same name in another case.
std::string CompanionPath(const char* named) {
  const std::string path = plat::NormalizeSeparators(named);
  auto found = plat::FindCompanionFile(path);
  return found ? *found : path;
}

// Header of a vector file of the given banner: 0, or open, read, header code.
int ReadVectorHead(const std::string& path, const char* banner, VEC_HEAD* head, int open_code, int io_code,
                   int head_code) {
  MapFile f(path);
  if (!f.open()) return open_code;
  if (!f.Read(0, head, sizeof *head)) return io_code;
  if (!FieldIs(head->cpu, sizeof head->cpu, "i86") || !FieldIs(head->banner, sizeof head->banner, banner) ||
      !FieldIs(head->version, sizeof head->version, "2.0"))
    return head_code;
  return 0;
}

// The label file of a set or channel must carry the given key.
int CheckLabelFile(const char* named, std::int32_t key, GIS_ENTRY* e) {
  char path[260];
  krv::display::CopyFilePath(path, named);
  VEC_HEAD head;
  const int rc = ReadVectorHead(CompanionPath(path), "Kor-V Vector Labels", &head, krv::kErrLabelOpen,
                                krv::kErrLabelIo, krv::kErrLabelNotLabel);
  if (rc < 0) return rc;
  if (head.key != key) return krv::kErrLabelKey;
  e->labels = 1;
  return 0;
}

// Georeference of an image: needed when the GIS holds entries (it must be
// the GIS's) or when the caller wants it (it must exist).
int CheckImageGeo(MapFile& f, std::int64_t offset, int coord_kind, bool want, GEO_REC* rec, bool* have) {
  const bool gis_has_entries = GIS_Header.count > 0;
  if (!gis_has_entries && !want) return 0;
  if (!f.Read(offset, rec, sizeof *rec)) return krv::kErrImageIo;
  if (coord_kind == 0) return krv::kErrImageProjection;
  if (gis_has_entries && Geo_Rec_Cmp(rec, &GIS_GeoRec) != 0) return krv::kErrImageProjection;
  *have = true;
  return 0;
}

// Display and value scaling shared by both image kinds.
void FillImageValues(GIS_ENTRY* e, bool eight_bit, int scaled, double scale_offset, double scale_factor) {
  e->scaled = static_cast<std::uint8_t>(scaled);
  e->value_offset = e->scaled == 1 ? scale_offset : 0.0;
  e->value_factor = e->scaled == 1 ? scale_factor : 1.0;
  if (eight_bit) {
    e->display_offset = 0.0;
    e->display_scale = 1.0;
  } else {
    e->display_offset = e->valid_min;
    e->display_scale = e->valid_max == e->valid_min ? 0.0 : (e->valid_max - e->valid_min) / 254.0;
  }
}

// The map extent of an image's cells. Files of coordinate kind 0 have no
// map grid: they lie on the unit grid at the origin, as they are drawn.
void FillImageExtent(GIS_ENTRY* e, int coord_kind, std::int32_t c0, std::int32_t c1, std::int32_t r0,
                     std::int32_t r1, double ox, double oy, double cx, double cy) {
  const krv::display::FileGrid g = krv::display::GridOf(coord_kind, ox, oy, cx, cy);
  const krv::display::Edges edges = krv::display::EdgesOf(g, c0, c1, r0, r1);
  e->xmin = edges.left;
  e->xmax = edges.right;
  e->ymin = edges.bottom;
  e->ymax = edges.top;
  e->cell_x = g.cell_x;
  e->cell_y = g.cell_y;
}

// Main header, channel header and the channel's file-name block.
struct KifHeaders {
  KIF_HEAD head;
  KIF_CHAN_HEAD chan;
  char names[768];
};

int ReadKifHeaders(MapFile& f, int channel, KifHeaders* h) {
  if (!f.Read(0, &h->head, sizeof h->head)) return krv::kErrImageIo;
  if (channel < 1 || channel > h->head.n_channels) return krv::kErrBadParam;
  const std::int64_t block = kif::ChanBlockOffset(h->head, channel);
  if (!f.Read(block, &h->chan, sizeof h->chan) || !f.Read(block + kif::kBlockLabelPath, h->names, sizeof h->names))
    return krv::kErrImageIo;
  return 0;
}

int CheckKif(GIS_ENTRY* e, GEO_REC* rec, bool* have, const std::string& path, int channel, bool want_geo) {
  KifHeaders h;
  MapFile f(path);
  if (!f.open()) return krv::kErrImageOpen;
  int rc = ReadKifHeaders(f, channel, &h);
  if (rc < 0) return rc;
  if (FieldIs(h.head.version, sizeof h.head.version, kif::kVersion30)) {
    // The upgrade replaces the file (one that does not hold what its header
    // declares it refuses as it stands): everything is read again from the
    // new one.
    f.Close();
    if (KIF_30_To_31(path.c_str()) != 0) return krv::kErrImageIo;
    if (!f.Open(path)) return krv::kErrImageOpen;
    rc = ReadKifHeaders(f, channel, &h);
    if (rc < 0) return rc;
  }
  if (!FieldIs(h.head.banner, sizeof h.head.banner, kif::kBanner) ||
      !FieldIs(h.head.version, sizeof h.head.version, kif::kVersion) ||
      !FieldIs(h.head.cpu, sizeof h.head.cpu, kif::kCpu))
    return krv::kErrImageNotImage;
  // The entry's extent comes from the header's limits, and the renderers
  // and queries read the file by them: a file that does not hold what its
  // header declares (limits running backwards, strips cut short) is no map.
  if (!kif::HoldsDeclaredData(h.head, f.Length())) return krv::kErrImageIo;
  const int geo_rc = CheckImageGeo(f, h.head.georec_offset, h.head.coord_kind, want_geo, rec, have);
  if (geo_rc < 0) return geo_rc;

  const KIF_CHAN_HEAD& c = h.chan;
  plat::CopyToField(e->name, sizeof e->name, c.title, sizeof c.title);
  e->channel = channel;
  FillImageExtent(e, h.head.coord_kind, h.head.first_col, h.head.last_col, h.head.first_row, h.head.last_row,
                  h.head.origin_x, h.head.origin_y, h.head.cell_x, h.head.cell_y);
  e->valid_min = c.valid_min;
  e->valid_max = c.valid_max;
  e->unit_type = c.unit_type;
  e->unit = c.unit;
  plat::CopyToField(e->unit_name, sizeof e->unit_name, c.unit_name, sizeof c.unit_name);
  e->value_class = static_cast<std::uint8_t>(c.value_class);
  e->decimals = static_cast<std::uint8_t>(c.decimals);
  e->linked = c.has_database;
  FillImageValues(e, c.data_type == 1, c.scaled & 0xFF, c.scale_offset, c.scale_divisor);
  if (c.has_label != 0) {
    // The label path is the first field (256 bytes) of the name block.
    char label[257];
    std::memcpy(label, h.names, 256);
    label[256] = '\0';
    return CheckLabelFile(label, c.label_key, e);
  }
  return 0;
}

// QAF main header (256 bytes); the channel headers have the layout of a
// version 3.0 KIF channel header.
#pragma pack(push, 4)
struct QafHead {
  char banner[16];
  char version[8];
  char cpu[8];
  std::int32_t first_col, last_col, first_row, last_row, n_channels;
  std::int16_t data_type;
  std::int16_t bytes_per_sample;
  double origin_x, origin_y, cell_x, cell_y;
  std::uint8_t unused[128];
  std::int16_t coord_kind;
  std::uint8_t projection_class;
  std::uint8_t unused2;
  std::int32_t data_offset, line_bytes, chan_offset, chan_size, comment_offset, georec_offset;
  std::uint8_t unused3[12];
};
#pragma pack(pop)
static_assert(sizeof(QafHead) == 256 && offsetof(QafHead, data_type) == 52 && offsetof(QafHead, origin_x) == 56 &&
              offsetof(QafHead, coord_kind) == 216 && offsetof(QafHead, georec_offset) == 240);

int CheckQaf(GIS_ENTRY* e, GEO_REC* rec, bool* have, const std::string& path, int channel, bool want_geo) {
  MapFile f(path);
  if (!f.open()) return krv::kErrAppOpen;
  QafHead h;
  if (!f.Read(0, &h, sizeof h)) return krv::kErrAppIo;
  if (channel < 1 || channel > h.n_channels) return krv::kErrBadParam;
  KIF_CHAN_HEAD_30 c;
  if (!f.Read(std::int64_t{channel} * 4096 - 1024, &c, sizeof c)) return krv::kErrAppIo;
  if (std::memcmp(h.banner, "Nevira BIP Image", 16) != 0 || !FieldIs(h.version, sizeof h.version, "3.0") ||
      !FieldIs(h.cpu, sizeof h.cpu, "80i86"))
    return krv::kErrAppNotApp;
  const int geo_rc = CheckImageGeo(f, h.georec_offset, h.coord_kind, want_geo, rec, have);
  if (geo_rc < 0) return geo_rc;

  plat::CopyToField(e->name, sizeof e->name, c.title, sizeof c.title);
  e->channel = channel;
  FillImageExtent(e, h.coord_kind, h.first_col, h.last_col, h.first_row, h.last_row, h.origin_x, h.origin_y,
                  h.cell_x, h.cell_y);
  e->valid_min = c.valid_min;
  e->valid_max = c.valid_max;
  e->unit_type = c.unit_type;
  e->unit = c.unit;
  plat::CopyToField(e->unit_name, sizeof e->unit_name, c.unit_name, sizeof c.unit_name);
  e->linked = c.has_database;
  FillImageValues(e, h.data_type == 1, c.scaled & 0xFF, c.scale_offset, c.scale_divisor);
  return 0;
}

int CheckVectorSet(GIS_ENTRY* e, GEO_REC* rec, bool* have, const std::string& path) {
  VEC_HEAD object;
  {
    MapFile f(path);
    if (!f.open()) return krv::kErrObjectOpen;
    if (!f.Read(0, &object, sizeof object)) return krv::kErrObjectIo;
    if (!FieldIs(object.cpu, sizeof object.cpu, "i86") ||
        !FieldIs(object.banner, sizeof object.banner, "Kor-V Vector Objects") ||
        !FieldIs(object.version, sizeof object.version, "2.0"))
      return krv::kErrObjectNotObject;
    if (!f.Read(1152, rec, sizeof *rec)) return krv::kErrObjectIo;
  }
  if (GIS_Header.count > 0 && Geo_Rec_Cmp(rec, &GIS_GeoRec) != 0) return krv::kErrObjectProjection;
  *have = true;
  VEC_NAME names;
  const int names_rc = VEC_FILES(&names, path.c_str());
  if (names_rc < 0) return names_rc;
  VEC_HEAD vertex;
  const int vtx_rc = ReadVectorHead(CompanionPath(names.vertexPath), "Kor-V Vector Vertices", &vertex,
                                    krv::kErrVertexOpen, krv::kErrVertexIo, krv::kErrVertexNotVertex);
  if (vtx_rc < 0) return vtx_rc;
  if (vertex.key != object.key) return krv::kErrVertexKey;

  e->xmin = object.xmin;
  e->xmax = object.xmax;
  e->ymin = object.ymin;
  e->ymax = object.ymax;
  e->linked = 1;
  return CheckLabelFile(names.labelPath, object.key, e);
}

int CheckDataLog(GIS_ENTRY* e, GEO_REC* rec, bool* have, const std::string& path) {
  MapFile f(path);
  if (!f.open()) return krv::kErrLoggerOpen;
  GIS_LOG_HEAD h;
  if (!f.Read(0, &h, sizeof h)) return krv::kErrLoggerIo;
  if (!FieldIs(h.banner, sizeof h.banner, "QLog98") || !FieldIs(h.version, sizeof h.version, "2.0") ||
      !FieldIs(h.cpu, sizeof h.cpu, "i86"))
    return krv::kErrLoggerNotLogger;
  if (GIS_Header.count > 0 && Geo_Rec_Cmp(&h.geo, &GIS_GeoRec) != 0) return kErrLogProjection;
  *rec = h.geo;
  *have = true;
  e->xmin = h.xmin;
  e->xmax = h.xmax;
  e->ymin = h.ymin;
  e->ymax = h.ymax;
  return 0;
}

}  // namespace

namespace krv::display {

void CopyFilePath(char out[260], const char* path) {
  int n = 0;
  for (; path != nullptr && n < 259; ++n) {
    const auto c = static_cast<unsigned char>(path[n]);
    if (c < ' ' || c == 0x7F) break;
    out[n] = static_cast<char>(c);
  }
  out[n] = '\0';
}

}  // namespace krv::display

extern "C" {

KRV_API int GIS_File_Check(GIS_ENTRY* out, GEO_REC* geo, const char* path, int channel) {
  if (!krv::display::GisCreated()) return krv::kErrGisMissing;
  if (out == nullptr) return krv::kErrBadParam;
  std::memset(out, 0, sizeof *out);
  char copied[260] = {};  // the whole field is stored, so no byte may stay undefined
  krv::display::CopyFilePath(copied, path);
  const char* dot = std::strrchr(copied, '.');
  if (dot == nullptr) return krv::kErrBadParam;

  GEO_REC rec{};
  bool have = false;
  int rc = 0;
  if (plat::EqualNoCase(dot, ".ZRB_QIF")) {
    rc = CheckKif(out, &rec, &have, copied, channel, geo != nullptr);
    out->type = 'I';
  } else if (plat::EqualNoCase(dot, ".QAF")) {
    rc = CheckQaf(out, &rec, &have, copied, channel, geo != nullptr);
    out->type = 'A';
  } else if (plat::EqualNoCase(dot, ".ZRB_VOB")) {
    rc = CheckVectorSet(out, &rec, &have, copied);
    out->type = 'V';
  } else if (plat::EqualNoCase(dot, ".ZRB_LOG")) {
    rc = CheckDataLog(out, &rec, &have, copied);
    out->type = 'L';
  } else {
    return krv::kErrBadParam;
  }
  if (rc < 0) return rc;
  std::memcpy(out->path, copied, sizeof copied);
  if (geo != nullptr && have) *geo = rec;
  return 0;
}

KRV_API int GIS_Entry_Check(GIS_ENTRY* out, int n, const char* name) {
  if (!krv::display::GisCreated()) return krv::kErrGisMissing;
  const int slot = krv::display::FindEntry(n, name);
  if (slot < 0) return slot;
  GIS_ENTRY& entry = GIS_Entry_Table[slot];
  GIS_ENTRY fresh;
  GEO_REC rec;
  const int rc = GIS_File_Check(&fresh, &rec, entry.path, entry.channel);
  if (out != nullptr) *out = fresh;
  if (rc < krv::kErrBadParam) {
    char gone[sizeof entry.name];
    std::memcpy(gone, entry.name, sizeof gone);
    return GIS_Delete(gone);
  }
  if (rc < 0) return rc;

  entry.xmin = fresh.xmin;
  entry.xmax = fresh.xmax;
  entry.ymin = fresh.ymin;
  entry.ymax = fresh.ymax;
  entry.type = fresh.type;
  entry.valid_min = fresh.valid_min;
  entry.valid_max = fresh.valid_max;
  entry.channel = fresh.channel;
  entry.scaled = fresh.scaled;
  entry.linked = fresh.linked;
  entry.unit_type = fresh.unit_type;
  entry.unit = fresh.unit;
  std::memcpy(entry.unit_name, fresh.unit_name, sizeof entry.unit_name);
  entry.value_class = fresh.value_class;
  entry.decimals = fresh.decimals;
  entry.display_offset = fresh.display_offset;
  entry.display_scale = fresh.display_scale;
  entry.value_offset = fresh.value_offset;
  entry.value_factor = fresh.value_factor;
  krv::display::SetUnitName(&entry);
  krv::display::RecomputeExtent();
  return 0;
}

}  // extern "C"
