// The page procedures of the projection wizard, in the frame's page table.
// Each answers WM_NOTIFY (PSN_SETACTIVE, PSN_WIZNEXT, ...) through its
// dialog result: -1 refuses, 0 accepts.
#pragma once

#include <cstdint>

#include "platform/messages/msg_types.h"

namespace projtools {

using PageProc = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// The projections the selection page offers, in list order.
struct PROJ_CATALOG_ENTRY {
  std::int32_t code;  // a family key
  char name[36];
};
inline constexpr int kProjCatalogCount = 46;
extern const PROJ_CATALOG_ENTRY Proj_Catalog[kProjCatalogCount];

// Whether a datum is offered when only UTM is.
bool ProjPage_DatumInSubset(int code);

// The datum page's nine edits: enabled or disabled, filled with a datum's
// values, read into the current record's user datum.
void ProjPage_EnableUserDatum(HWND page);
void ProjPage_DisableUserDatum(HWND page);
void ProjPage_ShowDatum(HWND page, int code);
void ProjPage_ReadUserDatum(HWND page);

// Selection pages.
INT_PTR ProjPage_SelectProjection(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_SelectDatum(HWND, UINT, WPARAM, LPARAM);

// Zone pages.
INT_PTR ProjPage_StatePlane(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_UTM(HWND, UINT, WPARAM, LPARAM);

// Predefined pages.
INT_PTR ProjPage_BipolarOblique(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_GS50(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_LeeOblated(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_MillerOblated(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_ModifiedStereographic(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_ModifiedTransverseMercator(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_NotProjected(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_LambertI_North(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_LambertII_Centre(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_LambertIII_Sud(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_LambertIV_Corse(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_LambertI_Carto(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_LambertII_Carto(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_LambertIII_Carto(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_LambertIV_Carto(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_RD(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_OsgbEast(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_OsgbSouth(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_OsgbWest(HWND, UINT, WPARAM, LPARAM);

// Parameter pages.
INT_PTR ProjPage_Albers(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_AzimuthalEquidistant(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_Bonne(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_Cassini(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_CylindricalEqualArea(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_EckertIV(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_EckertVI(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_EquidistantConic(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_EquidistantCylindrical(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_PerspectiveTilted(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_PerspectiveVertical(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_Gnomonic(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_LambertAzimuthal(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_LambertConformal(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_Mercator(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_MillerCylindrical(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_ModifiedPolyconic(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_Mollweide(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_ObliqueMercator(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_Orthographic(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_Polyconic(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_Sinusoidal(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_Stereographic(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_TransverseMercator(HWND, UINT, WPARAM, LPARAM);
INT_PTR ProjPage_VanDerGrinten(HWND, UINT, WPARAM, LPARAM);

}  // namespace projtools
