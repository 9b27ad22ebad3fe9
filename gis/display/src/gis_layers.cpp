// The GIS layer list: creating, storing and destroying the GIS, inserting,
// deleting and reordering entries, and the per-entry display settings that
// every image window keeps by slot.
#include "gis/display/gis_layers.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geodesy/projection.h"
#include "gis/core/err_code.h"
#include "gis/core/escape.h"
#include "gis/core/library_state.h"
#include "gis/core/proj_file.h"
#include "gis/core/units.h"
#include "gis/display/map_file_id.h"
#include "gis/display/src/display_internal.h"
#include "platform/base/file.h"

namespace {

using krv::display::GisCreated;

constexpr char kGisSubFile[] = "GIS";
constexpr char kGeoSubFile[] = "GEOREC";
constexpr int kHeadBytes = sizeof(GIS_HEAD);
constexpr int kEntryBytes = sizeof(GIS_ENTRY);
constexpr int kOldEntryBytes = sizeof(GIS_ENTRY_V200);
constexpr int kGeoBytes = sizeof(GEO_REC);
// Where the entries start in a sub-file made by the library, and in a GIS
// created without a project file.
constexpr std::int32_t kFileFirstOffset = 64;
constexpr std::int32_t kMemoryFirstOffset = 320;
constexpr std::int32_t kAllEntriesBytes = GIS_MAX_ENTRIES * kEntryBytes;
constexpr std::int32_t kMaxFirstOffset = INT32_MAX - kAllEntriesBytes;

bool Used(const GIS_ENTRY& e) { return e.type != 0; }

int CountUsed() {
  return static_cast<int>(std::count_if(std::begin(GIS_Entry_Table), std::end(GIS_Entry_Table), Used));
}

// The size of "GIS" sub-file that holds all 4096 entries after the header.
std::int32_t GisSubFileSize(std::int32_t first_offset) {
  return std::max(GIS_SUBFILE_SIZE, first_offset + kAllEntriesBytes);
}

// A path is given when a character other than '.' comes before the first
// character outside ' '..'z' (at most 260 looked at).
bool PathGiven(const char* path) {
  for (int i = 0; path != nullptr && i < 260; ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c < ' ' || c > 'z') return false;
    if (c != '.') return true;
  }
  return false;
}

void EmptyHeader(std::int32_t first_offset) {
  std::memset(&GIS_Header, 0, sizeof GIS_Header);
  std::memcpy(GIS_Header.banner, GIS_BANNER, sizeof GIS_Header.banner);
  GIS_Header.first_offset = first_offset;
  GIS_Header.cell_x = 1;
  GIS_Header.cell_y = 1;
}

// Reads or writes a whole range of a sub-file: 0 or a negative code.
int ReadSub(CProjFile& pf, const char* name, std::int64_t offset, void* buf, int size) {
  if (offset < 0 || offset > INT32_MAX) return krv::kErrGisIo;
  const int rc = pf.SF_Read(name, static_cast<int>(offset), static_cast<char*>(buf), size);
  return rc < 0 ? rc : (rc == size ? 0 : krv::kErrGisIo);
}

int WriteSub(CProjFile& pf, const char* name, std::int64_t offset, const void* buf, int size) {
  if (offset < 0 || offset > INT32_MAX) return krv::kErrGisIo;
  const int rc = pf.SF_Write(name, static_cast<int>(offset), static_cast<char*>(const_cast<void*>(buf)), size);
  return rc < 0 ? rc : (rc == size ? 0 : krv::kErrGisIo);
}

// Makes the sub-file, of `used` bytes (-6 when missing), hold at least size
// bytes; 0 or a code.
int EnsureSubFile(CProjFile& pf, const char* name, int used, int size) {
  if (used == krv::kErrBadParam) return pf.SF_New(name, size);
  if (used < 0) return used;
  return used < size ? pf.SF_Resize(name, size) : 0;
}

// The used size of a sub-file, -6 when it is missing, or the container's
// error (a broken chunk) as a failure.
bool LookUp(CProjFile& pf, const char* name, int* used, int* rc) {
  *used = pf.SF_Info(name);
  *rc = *used == krv::kErrBadParam ? 0 : std::min(*used, 0);
  return *rc == 0;
}

// Reads size bytes at offset of a sub-file of `used` bytes that grows
// before it is written: bytes beyond `used` read as the zeros it gains.
int ReadGrowing(CProjFile& pf, const char* name, int used, std::int64_t offset, void* buf, int size) {
  std::memset(buf, 0, static_cast<std::size_t>(size));
  const std::int64_t n = std::clamp<std::int64_t>(used - offset, 0, size);
  return n == 0 ? 0 : ReadSub(pf, name, offset, buf, static_cast<int>(n));
}

// Text fields of a stored entry end inside their fields.
void TerminateTexts(GIS_ENTRY* e) {
  e->name[sizeof e->name - 1] = '\0';
  e->unit_name[sizeof e->unit_name - 1] = '\0';
  e->path[sizeof e->path - 1] = '\0';
}

// Reads the entries of a "GIS 2.00" list of `used` bytes into the new
// layout. Image entries are refilled from their files (or removed when their
// files are gone). The sub-file grows to the new size only once everything
// has been read and checked; until then bytes beyond its used size read as
// the zeros it gains.
int ConvertOldList(CProjFile& pf, int used) {
  if (pf.SF_Info(kGeoSubFile) >= kGeoBytes) {
    const int geo_rc = ReadSub(pf, kGeoSubFile, 0, &GIS_GeoRec, kGeoBytes);
    if (geo_rc < 0) return geo_rc;
  }
  const int count = GIS_Header.count;
  for (int i = 0; i < count; ++i) {
    GIS_ENTRY_V200 old;
    const int read_rc = ReadGrowing(pf, kGisSubFile, used, GIS_Header.first_offset + std::int64_t{i} * kOldEntryBytes,
                                    &old, kOldEntryBytes);
    if (read_rc < 0) return read_rc;
    GIS_ENTRY& e = GIS_Entry_Table[i];
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.name, old.name, sizeof e.name);
    std::memcpy(e.path, old.path, sizeof e.path);
    TerminateTexts(&e);
    e.xmin = old.xmin;
    e.xmax = old.xmax;
    e.cell_x = old.cell_x;
    e.ymin = old.ymin;
    e.ymax = old.ymax;
    e.cell_y = old.cell_y;
    e.channel = old.channel;
    e.type = old.type;
    e.linked = old.linked;
    if (e.type == 'I') {
      char name[sizeof e.name];
      std::memcpy(name, e.name, sizeof name);
      GIS_Entry_Check(nullptr, -1, name);
    }
  }
  return 0;
}

// Reads the "GIS" sub-file of `used` bytes into the tables; *old_list tells
// a "GIS 2.00" list, whose sub-file still has to grow. Reads only. A list
// whose entries would start past the end of its sub-file is no layer list:
// the sub-file would grow by as much to hold them.
int ReadGis(CProjFile& pf, int used, bool* old_list) {
  GIS_HEAD head;
  const int rc = ReadSub(pf, kGisSubFile, 0, &head, kHeadBytes);
  if (rc < 0) return rc;
  const bool v210 = std::memcmp(head.banner, GIS_BANNER, sizeof head.banner) == 0;
  const bool v200 = std::memcmp(head.banner, GIS_BANNER_V200, sizeof head.banner) == 0;
  if ((!v210 && !v200) || head.count < 0 || head.count > GIS_MAX_ENTRIES || head.first_offset < kHeadBytes ||
      head.first_offset > kMaxFirstOffset || head.first_offset > used)
    return krv::kErrGisNotGis;
  GIS_Header = head;
  std::memcpy(GIS_Header.banner, GIS_BANNER, sizeof GIS_Header.banner);
  *old_list = v200;
  if (v200) return ConvertOldList(pf, used);
  if (head.count == 0) return 0;
  const int read_rc = ReadSub(pf, kGisSubFile, head.first_offset, GIS_Entry_Table, head.count * kEntryBytes);
  if (read_rc < 0) {
    std::memset(GIS_Entry_Table, 0, sizeof GIS_Entry_Table);
    return read_rc;
  }
  for (int i = 0; i < head.count; ++i) TerminateTexts(&GIS_Entry_Table[i]);
  return 0;
}

// Reads the stored record into GIS_GeoRec and sets up its projection
// blocks; -8 when they cannot be set up.
int ReadGeoRec(CProjFile& pf, LLNE_PARAMS blocks[2]) {
  const int rc = ReadSub(pf, kGeoSubFile, 0, &GIS_GeoRec, kGeoBytes);
  if (rc < 0) return rc;
  return LL_NE_DATA(&GIS_GeoRec, &blocks[0], &blocks[1]) != 0 ? krv::kErrFunction : 0;
}

// Reads the GIS from an open project: the list, then the record. Everything
// is read and checked before the first write, so that a list that is not a
// layer list, a record whose projection cannot be set up, a short record or
// a broken chunk leave the project file as it was. Then a missing "GIS"
// sub-file is added with the empty header, an older list's sub-file grows
// to hold every entry and a missing "GEOREC" is added with the zero record.
int ReadProject(CProjFile& pf) {
  int gis_used = 0, geo_used = 0, rc = 0;
  if (!LookUp(pf, kGisSubFile, &gis_used, &rc)) return rc;
  const bool new_list = gis_used == krv::kErrBadParam;
  bool old_list = false;
  if (new_list) {
    EmptyHeader(kFileFirstOffset);
  } else {
    rc = ReadGis(pf, gis_used, &old_list);
  }
  // The table holds what was read; the count says so.
  if (GisCreated()) GIS_Header.count = CountUsed();
  if (rc < 0 || !LookUp(pf, kGeoSubFile, &geo_used, &rc)) return rc;
  LLNE_PARAMS blocks[2] = {};
  if (geo_used != krv::kErrBadParam && (rc = ReadGeoRec(pf, blocks)) < 0) return rc;

  if (new_list) {
    rc = pf.SF_New(kGisSubFile, GIS_SUBFILE_SIZE);
    if (rc == 0) rc = WriteSub(pf, kGisSubFile, 0, &GIS_Header, kHeadBytes);
  } else if (old_list) {
    rc = EnsureSubFile(pf, kGisSubFile, gis_used, GisSubFileSize(GIS_Header.first_offset));
  }
  if (rc == 0 && geo_used == krv::kErrBadParam) {
    rc = pf.SF_New(kGeoSubFile, kGeoBytes);
    if (rc == 0) rc = WriteSub(pf, kGeoSubFile, 0, &GIS_GeoRec, kGeoBytes);
  }
  if (rc < 0) return rc;
  std::memcpy(GIS_Proj_Blocks, blocks, sizeof blocks);
  return 0;
}

// Writes the header, the used entries in table order and the record. Both
// sub-files are looked up before the first write, so that a broken chunk in
// front of either leaves the project file as it was.
int WriteGis(const char* path) {
  CProjFile pf;
  int rc = pf.Open(path);
  if (rc < 0) return rc;
  int geo_used = 0, gis_used = 0;
  if (!LookUp(pf, kGeoSubFile, &geo_used, &rc) || !LookUp(pf, kGisSubFile, &gis_used, &rc)) return rc;
  rc = EnsureSubFile(pf, kGeoSubFile, geo_used, kGeoBytes);
  if (rc == 0) rc = EnsureSubFile(pf, kGisSubFile, gis_used, GisSubFileSize(GIS_Header.first_offset));
  if (rc == 0) rc = WriteSub(pf, kGeoSubFile, 0, &GIS_GeoRec, kGeoBytes);
  if (rc == 0) rc = WriteSub(pf, kGisSubFile, 0, &GIS_Header, kHeadBytes);
  if (rc < 0) return rc;
  std::vector<GIS_ENTRY> used;
  std::copy_if(std::begin(GIS_Entry_Table), std::end(GIS_Entry_Table), std::back_inserter(used), Used);
  if (used.empty()) return 0;
  return WriteSub(pf, kGisSubFile, GIS_Header.first_offset, used.data(), static_cast<int>(used.size()) * kEntryBytes);
}

// Calls fn on each per-entry settings array of a window.
template <typename Fn>
void ForEachSettingsArray(IMAGE_CONTEXT* c, Fn fn) {
  fn(c->entry_shown);
  fn(c->entry_line_style);
  fn(c->entry_colour);
  fn(c->entry_line_width);
  fn(c->entry_fill_style);
  fn(c->entry_fill_colour);
  fn(c->entry_symbol);
  fn(c->entry_labels);
  fn(c->entry_label_colour);
  fn(c->entry_list_file);
  fn(c->entry_list);
}

// Moves element from to position to, shifting those in between by one.
template <typename T>
void MoveElement(T* array, int from, int to) {
  auto* bytes = reinterpret_cast<unsigned char*>(array);
  const std::size_t es = sizeof(T);
  if (to < from)
    std::rotate(bytes + to * es, bytes + from * es, bytes + (from + 1) * es);
  else if (to > from)
    std::rotate(bytes + from * es, bytes + (from + 1) * es, bytes + (to + 1) * es);
}

template <typename Fn>
void ForEachWindow(Fn fn) {
  for (IMAGE_CONTEXT& ctx : Image_Context_Table)
    if (ctx.hwnd != nullptr) fn(&ctx);
}

// The folder of the selection list files.
std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

void RemoveSelectionList(IMAGE_CONTEXT* ctx, int slot) {
  if (ctx->entry_list[slot] == 0) return;
  const char* name = ctx->entry_list_file[slot];
  const std::size_t n = strnlen(name, sizeof ctx->entry_list_file[slot]);
  // Only a plain file name of the temporary folder is removed.
  if (n == 0 || n == sizeof ctx->entry_list_file[slot] || std::strpbrk(name, "/\\") != nullptr ||
      std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
    return;
  plat::RemoveFile(TemporaryFolder() + "/" + name);
}

// Header after a delete: the smallest image cells (1 when there is none)
// and the extent of all used entries.
void RecomputeHeader() {
  double cx = 0, cy = 0;
  bool image = false;
  for (const GIS_ENTRY& e : GIS_Entry_Table) {
    if (e.type != 'I') continue;
    cx = image ? std::min(cx, e.cell_x) : e.cell_x;
    cy = image ? std::min(cy, e.cell_y) : e.cell_y;
    image = true;
  }
  GIS_Header.cell_x = cx == 0 ? 1 : cx;
  GIS_Header.cell_y = cy == 0 ? 1 : cy;
  krv::display::RecomputeExtent();
}

}  // namespace

namespace krv::display {

bool GisCreated() { return std::memcmp(GIS_Header.banner, GIS_BANNER, sizeof GIS_Header.banner) == 0; }

int FindEntryByName(const char* name) {
  if (name == nullptr) return kErrGisEntryNotFound;
  for (int i = 0; i < GIS_MAX_ENTRIES; ++i)
    if (Used(GIS_Entry_Table[i]) && std::strncmp(GIS_Entry_Table[i].name, name, sizeof GIS_Entry_Table[i].name) == 0)
      return i;
  return kErrGisEntryNotFound;
}

int FindEntry(int n, const char* name) {
  if (n < 0) return FindEntryByName(name);
  int seen = 0;
  for (int i = 0; i < GIS_MAX_ENTRIES && n > 0; ++i)
    if (Used(GIS_Entry_Table[i]) && ++seen == n) return i;
  return kErrGisEntryNotFound;
}

void RecomputeExtent() {
  double xmin = DBL_MAX, xmax = -DBL_MAX, ymin = DBL_MAX, ymax = -DBL_MAX;
  for (const GIS_ENTRY& e : GIS_Entry_Table) {
    if (!Used(e)) continue;
    xmin = std::min(xmin, e.xmin);
    xmax = std::max(xmax, e.xmax);
    ymin = std::min(ymin, e.ymin);
    ymax = std::max(ymax, e.ymax);
  }
  GIS_Header.xmin = xmin;
  GIS_Header.xmax = xmax;
  GIS_Header.ymin = ymin;
  GIS_Header.ymax = ymax;
}

void WidenExtent(const GIS_ENTRY& e) {
  GIS_Header.xmin = std::min(GIS_Header.xmin, e.xmin);
  GIS_Header.xmax = std::max(GIS_Header.xmax, e.xmax);
  GIS_Header.ymin = std::min(GIS_Header.ymin, e.ymin);
  GIS_Header.ymax = std::max(GIS_Header.ymax, e.ymax);
}

void SetUnitName(GIS_ENTRY* entry) {
  const C_Krv_Units units(entry->unit_type, entry->unit, entry->unit, 0, 0);
  const char* text = units.Units();
  if (text == nullptr) return;
  std::strncpy(entry->unit_name, text, sizeof entry->unit_name - 1);
  entry->unit_name[sizeof entry->unit_name - 1] = '\0';
}

void ClearEntrySettings(IMAGE_CONTEXT* ctx, int slot) {
  RemoveSelectionList(ctx, slot);
  ForEachSettingsArray(ctx, [slot](auto& array) { std::memset(&array[slot], 0, sizeof array[slot]); });
}

void RemoveSelectionLists(IMAGE_CONTEXT* ctx) {
  for (int slot = 0; slot < GIS_MAX_ENTRIES; ++slot) RemoveSelectionList(ctx, slot);
}

}  // namespace krv::display

extern "C" {

KRV_API int GIS_Create(const char* path) {
  std::memset(GIS_Proj_Blocks, 0, sizeof GIS_Proj_Blocks);
  std::memset(&GIS_GeoRec, 0, sizeof GIS_GeoRec);
  std::memset(GIS_Entry_Table, 0, sizeof GIS_Entry_Table);
  // Until the list has been read there is no GIS.
  std::memset(&GIS_Header, 0, sizeof GIS_Header);
  GIS_Escape(0);
  if (!PathGiven(path)) {
    EmptyHeader(kMemoryFirstOffset);
    return 0;
  }
  CProjFile pf;
  const int rc = pf.Open(path);
  if (rc < 0) return rc;
  const int read = ReadProject(pf);
  return read < 0 ? read : GIS_Header.count;
}

KRV_API int GIS_Save(const char* path) {
  GIS_Escape(0);
  if (!GisCreated()) return krv::kErrGisMissing;
  const int rc = WriteGis(path);
  return rc < 0 ? rc : GIS_Header.count;
}

KRV_API int GIS_Destroy(const char* path) {
  ForEachWindow([](IMAGE_CONTEXT* ctx) {
    ctx->redraw = 1;
    krv::display::RemoveSelectionLists(ctx);
    for (void*& data : ctx->draw_data) std::free(data);
    auto* from = reinterpret_cast<unsigned char*>(&ctx->area_x0);
    std::memset(from, 0, sizeof *ctx - offsetof(IMAGE_CONTEXT, area_x0));
    krv::display::InvalidateWindow(ctx->hwnd);
  });
  if (path != nullptr && path[0] != '\0' && GisCreated()) {
    const int rc = WriteGis(path);
    if (rc < 0) return rc;
  }
  std::memset(GIS_Entry_Table, 0, sizeof GIS_Entry_Table);
  std::memset(&GIS_Header, 0, sizeof GIS_Header);
  std::memset(&Asset_Table, 0, sizeof Asset_Table);
  std::memset(GIS_Proj_Blocks, 0, sizeof GIS_Proj_Blocks);
  std::memset(&GIS_GeoRec, 0, sizeof GIS_GeoRec);
  return 0;
}

KRV_API int GIS_Insert(const char* name, const char* path, int channel) {
  if (!GisCreated()) return krv::kErrGisMissing;
  if (name == nullptr || strnlen(name, sizeof GIS_ENTRY::name) >= sizeof GIS_ENTRY::name) return krv::kErrBadParam;
  int free_slot = -1;
  bool image = false;
  for (int i = 0; i < GIS_MAX_ENTRIES; ++i) {
    const GIS_ENTRY& e = GIS_Entry_Table[i];
    if (!Used(e)) {
      if (free_slot < 0) free_slot = i;
      continue;
    }
    if (std::strcmp(e.name, name) == 0) return krv::kErrGisEntryInUse;
    if (e.type == 'I') image = true;
  }
  if (free_slot < 0) return krv::kErrGisFull;

  GIS_ENTRY e;
  GEO_REC geo;
  const int rc = GIS_File_Check(&e, &geo, path, channel);
  if (rc < 0) return rc;
  if (GIS_Header.count == 0) {
    GIS_GeoRec = geo;
    GIS_Header.xmin = e.xmin;
    GIS_Header.xmax = e.xmax;
    GIS_Header.ymin = e.ymin;
    GIS_Header.ymax = e.ymax;
  } else {
    krv::display::WidenExtent(e);
  }
  if (e.type == 'I') {
    GIS_Header.cell_x = image ? std::min(GIS_Header.cell_x, e.cell_x) : e.cell_x;
    GIS_Header.cell_y = image ? std::min(GIS_Header.cell_y, e.cell_y) : e.cell_y;
  }
  std::memset(e.name, 0, sizeof e.name);
  std::strcpy(e.name, name);
  krv::display::SetUnitName(&e);
  GIS_Entry_Table[free_slot] = e;
  ++GIS_Header.count;
  return free_slot + 1;
}

KRV_API int GIS_Delete(const char* name) {
  if (!GisCreated()) return krv::kErrGisMissing;
  const int slot = krv::display::FindEntryByName(name);
  if (slot < 0) return slot;
  ForEachWindow([slot](IMAGE_CONTEXT* ctx) {
    ctx->redraw = 1;
    krv::display::ClearEntrySettings(ctx, slot);
    krv::display::InvalidateWindow(ctx->hwnd);
  });
  std::memset(&GIS_Entry_Table[slot], 0, sizeof GIS_Entry_Table[slot]);
  --GIS_Header.count;
  RecomputeHeader();
  return GIS_Header.count;
}

KRV_API int GIS_Entry_Move(const char* name, int position, int redraw) {
  if (!GisCreated()) return krv::kErrGisMissing;
  const int from = krv::display::FindEntryByName(name);
  if (from < 0) return from;
  if (position < -1 || position > GIS_MAX_ENTRIES) return krv::kErrBadParam;
  int to = position - 1;
  if (position == 0) {
    to = 0;
  } else if (position == -1) {
    to = from;
    for (int i = from + 1; i < GIS_MAX_ENTRIES; ++i)
      if (Used(GIS_Entry_Table[i])) to = i;
  }
  MoveElement(GIS_Entry_Table, from, to);
  ForEachWindow([from, to, redraw](IMAGE_CONTEXT* ctx) {
    ForEachSettingsArray(ctx, [from, to](auto& array) { MoveElement(array, from, to); });
    ctx->redraw = 1;
    if (redraw != 0) krv::display::InvalidateWindow(ctx->hwnd);
  });
  return position == 0 ? 0 : (position == -1 ? to : position);
}

KRV_API int GIS_Entry_Info(int n, GIS_ENTRY* out) { return GIS_Entry_Info_2(n, nullptr, out); }

KRV_API int GIS_Entry_Info_2(int n, const char* name, GIS_ENTRY* out) {
  if (!GisCreated()) return krv::kErrGisMissing;
  if (out == nullptr) return krv::kErrBadParam;
  const int slot = krv::display::FindEntry(n, name);
  if (slot < 0) return slot;
  *out = GIS_Entry_Table[slot];
  return slot;
}

KRV_API int GIS_VectorEntry_Update(const VEC_HEAD* head, int n, const char* name) {
  if (!GisCreated()) return krv::kErrGisMissing;
  if (head == nullptr) return krv::kErrBadParam;
  const int slot = krv::display::FindEntry(n, name);
  if (slot < 0) return slot;
  GIS_ENTRY& e = GIS_Entry_Table[slot];
  e.xmin = head->xmin;
  e.xmax = head->xmax;
  e.ymin = head->ymin;
  e.ymax = head->ymax;
  krv::display::RecomputeExtent();
  return 0;
}

KRV_API int GIS_Info(GIS_INFO* out) {
  if (!GisCreated()) return krv::kErrGisMissing;
  if (out == nullptr) return krv::kErrBadParam;
  std::memset(out, 0, sizeof *out);
  std::strncpy(out->version, krv::ProductVersion(), sizeof out->version - 1);
  out->count = GIS_Header.count;
  out->max_entries = GIS_MAX_ENTRIES;
  out->assets = Asset_Table.count;
  out->max_assets = GIS_MAX_ASSETS;
  out->max_windows = IMAGE_MAX_WINDOWS;
  std::memcpy(out->proj_name, GIS_GeoRec.geo_proj_name, sizeof out->proj_name);
  out->xmin = GIS_Header.xmin;
  out->xmax = GIS_Header.xmax;
  out->cell_x = GIS_Header.cell_x;
  out->ymin = GIS_Header.ymin;
  out->ymax = GIS_Header.ymax;
  out->cell_y = GIS_Header.cell_y;
  out->geo = GIS_GeoRec;
  return GIS_Header.count;
}

KRV_API int GIS_Info_Set(const GIS_INFO* in) {
  if (!GisCreated()) return krv::kErrGisMissing;
  if (in == nullptr) return krv::kErrBadParam;
  GIS_Header.xmin = in->xmin;
  GIS_Header.xmax = in->xmax;
  GIS_Header.cell_x = in->cell_x;
  GIS_Header.ymin = in->ymin;
  GIS_Header.ymax = in->ymax;
  GIS_Header.cell_y = in->cell_y;
  GIS_GeoRec = in->geo;
  return 0;
}

KRV_API GIS_ENTRY* GIS_Get_Pointer() { return GIS_Entry_Table; }

}  // extern "C"
