// Routes and symbols on vector layers: the object, its link row, the
// extents and the windows.
#include "gis/display/routes.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/display/src/display_internal.h"
#include "gis/display/src/tool_support.h"
#include "gis/display/src/vector_files.h"
#include "gis/display/vector_render.h"
#include "gis/vector/vec_dim.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vo_edit.h"
#include "gis/vector/vo_writer.h"
#include "platform/base/fixed_text.h"
#include "platform/dao/dao.h"

namespace {

using plat::DaoValue;

constexpr unsigned kWorkBytes = 16384;
constexpr int kMaxRoutePoints = 1024;
constexpr int kObjectPoint = 1;
constexpr int kObjectLine = 2;
constexpr std::int32_t kMaxColour = 0x1000000;

constexpr const char kLinkField[] = "ZRB_LINK";
constexpr const char kRouteField[] = "ROUTE_NAME";

// ---- the link table ---------------------------------------------------------

// The link table of a set: every operation opens the database, does its
// work and closes it again on every way out; a database failure becomes the
// code of DB_Error.
class LinkTable {
 public:
  explicit LinkTable(const VEC_NAME& names)
      : file_(krv::tools::LinkDatabaseFile(names)),
        table_(plat::FieldText(names.tableName, sizeof names.tableName)),
        connect_(plat::FieldText(names.connect, sizeof names.connect)) {}

  // Adds the row of a new object: "UGIS_00_O" the length, the other
  // measures 0, and the route name when there is one. With `store` false
  // the row is filled and given up: the database, its table, the fields and
  // the route name that fits its field are checked, and nothing is written.
  int Add(std::int32_t id, double length, const char* route_name, bool store = true) {
    return Run([&](plat::DaoDatabase& db) {
      plat::DaoRecordset rs(&db);
      rs.OpenTable(table_);
      rs.AddNew();
      rs.SetFieldValue("UGIS_00_A", DaoValue::Double(0));
      rs.SetFieldValue("UGIS_00_O", DaoValue::Double(length));
      rs.SetFieldValue("UGIS_00_I", DaoValue::Double(0));
      rs.SetFieldValue(kLinkField, DaoValue::Long(id));
      if (route_name != nullptr) rs.SetFieldValue(kRouteField, DaoValue::Text(route_name));
      if (store) {
        rs.Update();
      } else {
        rs.CancelUpdate();
      }
      return 0;
    });
  }

  // Deletes the first row of that route name; its object id in *id. -62
  // when there is no such row or its key is empty.
  int DeleteRoute(const char* route_name, std::int32_t* id) {
    return Run([&](plat::DaoDatabase& db) {
      plat::DaoRecordset rs(&db);
      rs.OpenSelection(table_, plat::QuoteSqlIdentifier(kRouteField) + " = ?", {DaoValue::Text(route_name)});
      if (rs.IsEOF()) return krv::kErrDbIo;
      const DaoValue key = rs.GetFieldValue(kLinkField);
      if (key.IsNull()) return krv::kErrDbIo;
      *id = key.AsLong();
      rs.Delete();
      return 0;
    });
  }

  // Deletes the row of object id; -65 when there is none.
  int DeleteObject(std::int32_t id) {
    return Run([&](plat::DaoDatabase& db) {
      plat::DaoRecordset rs(&db);
      rs.OpenSelection(table_, plat::QuoteSqlIdentifier(kLinkField) + " = ?", {DaoValue::Long(id)});
      rs.Delete();
      return 0;
    });
  }

 private:
  template <typename Fn>
  int Run(Fn fn) {
    try {
      plat::DaoDatabase db;
      db.Open(file_, false, false, connect_);
      return fn(db);
    } catch (const plat::DaoException& e) {
      return DB_Error(&e);
    }
  }

  std::string file_, table_, connect_;
};

// ---- layers and windows -----------------------------------------------------

// The vector entry of that name and its file names: its slot, -16 when
// there is none, -6 when it is not a vector set, or the names' error.
int VectorEntry(const char* name, VEC_NAME* names) {
  if (name == nullptr) return krv::kErrBadParam;
  const int slot = krv::display::FindEntryByName(name);
  if (slot < 0) return slot;
  if (GIS_Entry_Table[slot].type != 'V') return krv::kErrBadParam;
  const int r = VEC_FILES(names, GIS_Entry_Table[slot].path);
  return r < 0 ? r : slot;
}

// Windows that show the entry and whose view meets the rectangle.
template <typename Fn>
int ForShowingWindows(int slot, double xmin, double xmax, double ymin, double ymax, Fn fn) {
  for (IMAGE_CONTEXT& ctx : Image_Context_Table) {
    if (ctx.hwnd == nullptr || ctx.entry_shown[slot] == 0 || !krv::display::HasView(&ctx) ||
        !krv::display::MeetsView(&ctx, xmin, xmax, ymin, ymax)) {
      continue;
    }
    const int r = fn(ctx);
    if (r < 0) return r;
  }
  return 0;
}

void SetEntryExtent(GIS_ENTRY& e, const VEC_HEAD& h) {
  e.xmin = h.xmin;
  e.xmax = h.xmax;
  e.ymin = h.ymin;
  e.ymax = h.ymax;
}

// Measures the set anew after an object has gone; the entry takes the set's
// extent and the GIS's extent is recomputed from all entries.
int RecomputeExtents(int slot, const VEC_NAME& names) {
  std::unique_ptr<double[]> work(new (std::nothrow) double[kWorkBytes / sizeof(double)]);
  if (work == nullptr) return krv::kErrNoMemory;
  VEC_HEAD h;
  const int r = VO_LIMIT(&names, &h, work.get(), kWorkBytes);
  if (r < 0) return r;
  SetEntryExtent(GIS_Entry_Table[slot], h);
  krv::display::RecomputeExtent();
  return 0;
}

// Appends a one-string object of n points to the entry's set with its link
// row, takes the set's new extent and draws the object in the windows. The
// work buffer and the link row (database, table, fields, the route name's
// length) are had and checked before the first string is appended.
int AddObject(const char* entry, int type, int style, int attribute, int n, const double (*pts)[2],
              const char* route_name) {
  VEC_NAME names{};
  const int slot = VectorEntry(entry, &names);
  if (slot < 0) return slot;
  std::unique_ptr<double[]> work(new (std::nothrow) double[kWorkBytes / sizeof(double)]);
  if (work == nullptr) return krv::kErrNoMemory;
  LinkTable links(names);
  int r = links.Add(0, 0.0, route_name, false);
  if (r < 0) return r;
  const int vertex = VV_ADD(names.vertexPath, n, pts);
  if (vertex < 0) return vertex;
  const int id = VO_ADD_3(names.objectPath, type, style, attribute, vertex, n);
  if (id < 0) return id;
  VEC_HEAD h;
  r = VO_CALC2(&names, id, &h, work.get(), kWorkBytes);
  if (r < 0) return r;
  VO_HEAD object;
  r = VO_FIND(&object, names.objectPath, id);
  if (r < 0) return r;
  r = links.Add(id, type == kObjectLine ? object.lengthM : 0.0, route_name);
  if (r < 0) return r;

  GIS_ENTRY& e = GIS_Entry_Table[slot];
  SetEntryExtent(e, h);
  krv::display::WidenExtent(e);

  // Drawn as the layer draws it in each window, so that it looks the same
  // after the next paint.
  r = ForShowingWindows(slot, e.xmin, e.xmax, e.ymin, e.ymax, [&](IMAGE_CONTEXT& ctx) {
    return VO_DISP(&ctx, &names, ctx.entry_colour[slot], ctx.entry_line_style[slot], ctx.entry_line_width[slot],
                   ctx.entry_symbol[slot], id, work.get(), kWorkBytes);
  });
  return r < 0 ? r : id;
}

// Windows that show the layer over the rectangle render anew at their next
// paint (their off-screen bitmap still holds what was there).
void InvalidateShowing(int slot, double xmin, double xmax, double ymin, double ymax) {
  ForShowingWindows(slot, xmin, xmax, ymin, ymax, [](IMAGE_CONTEXT& ctx) {
    ctx.redraw = 1;
    krv::display::InvalidateWindow(ctx.hwnd);
    return 0;
  });
}

}  // namespace

extern "C" {

KRV_API int GIS_Route_Add(const char* entry, const char* route_name, int attribute, int style, int n,
                          const double* pts) {
  if (n < 2 || n > kMaxRoutePoints || style <= 0 || attribute >= kMaxColour || pts == nullptr ||
      route_name == nullptr) {
    return krv::kErrBadParam;
  }
  return AddObject(entry, kObjectLine, style, attribute, n, reinterpret_cast<const double(*)[2]>(pts), route_name);
}

KRV_API int GIS_Symbol_Add(const char* entry, int symbol, double x, double y) {
  if (symbol <= 0) return krv::kErrBadParam;
  const double pt[1][2] = {{x, y}};
  return AddObject(entry, kObjectPoint, symbol, 1, 1, pt, nullptr);
}

KRV_API int GIS_Route_Del(const char* entry, const char* route_name) {
  if (route_name == nullptr) return krv::kErrBadParam;
  VEC_NAME names{};
  const int slot = VectorEntry(entry, &names);
  if (slot < 0) return slot;
  std::int32_t id = 0;
  int r = LinkTable(names).DeleteRoute(route_name, &id);
  if (r < 0) return r;
  VO_HEAD object;
  r = VO_FIND(&object, names.objectPath, id);
  if (r < 0) return r;
  InvalidateShowing(slot, object.xmin, object.xmax, object.ymin, object.ymax);
  r = VO_DEL(names.objectPath, id);
  if (r == 0) return krv::kErrBadParam;
  if (r < 0) return r;
  return RecomputeExtents(slot, names);
}

KRV_API int GIS_Symbol_Del(const char* entry, int id) {
  VEC_NAME names{};
  const int slot = VectorEntry(entry, &names);
  if (slot < 0) return slot;
  VO_HEAD object;
  int r = VO_FIND(&object, names.objectPath, id);
  if (r < 0) return r;
  r = VO_DEL(names.objectPath, id);
  if (r == 0) return krv::kErrBadParam;
  if (r < 0) return r;
  // The object is gone from the set whatever happens to its row: the
  // extents and the windows follow it.
  const int link = LinkTable(names).DeleteObject(id);
  const int extents = RecomputeExtents(slot, names);
  InvalidateShowing(slot, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX);
  return link < 0 ? link : extents;
}

}  // extern "C"
