// Routes and symbols drawn onto a vector layer while the host runs: a route
// is a line object, a symbol a point object, each with a row in the layer's
// link table keyed by the object's id ("ZRB_LINK"; a route's row also holds
// its name in "ROUTE_NAME" and its length in "UGIS_00_O"). Adding one
// widens the layer's and the GIS's extent and draws it at once in every
// window that shows the layer; removing one recomputes the extents and has
// those windows painted again.
//
// Results: -6 bad argument, not a vector layer, or no live object with that
// id; -16 no entry of that name; -3 no memory; -62 no route of that name;
// vector-file errors and link-database errors (-60 to -65) are passed on.
// An add checks the arguments, the work buffer and the link row it will
// store (database, table, fields, a route name that fits its field) before
// it appends anything: such a refusal leaves every file as it was. A later
// failure (an I/O error) leaves the object in the set. A remove deletes
// what is there and reports what is missing: the object goes although its
// row cannot be removed, and a route's row goes although its object is
// missing or already deleted.
#pragma once

#include "gis/krv_export.h"

extern "C" {

// Appends a line of n (2..1024) points {x, y} in map coordinates with its
// style (> 0) and colour word (below 0x1000000) and a link row holding the
// route's name; the new object's id.
KRV_API int GIS_Route_Add(const char* entry, const char* route_name, int attribute, int style, int n,
                          const double* pts);
// Appends a point object showing symbol number `symbol` (> 0) at (x, y)
// and its link row; the new object's id.
KRV_API int GIS_Symbol_Add(const char* entry, int symbol, double x, double y);
// Removes the route of the first link row with that name, and the row; 0.
KRV_API int GIS_Route_Del(const char* entry, const char* route_name);
// Removes the object with that id and its link row; 0. The extents and
// windows are brought up to date also when the link row cannot be removed,
// whose error is then returned.
KRV_API int GIS_Symbol_Del(const char* entry, int id);

}  // extern "C"
