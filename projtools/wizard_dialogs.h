// The wizard's dialog resources: templates registered under the library's
// module handle by resource id, and the ids of the controls the pages use.
#pragma once

namespace projtools {

// Registers every template of the wizard once per process.
void RegisterWizardDialogs();

// Projection selection (dialog 126) and datum selection (dialog 101).
inline constexpr int kProjectionList = 1501;
inline constexpr int kDatumList = 1201;
inline constexpr int kDatumMajorAxis = 1710;    // then 1711 inverse flattening,
inline constexpr int kDatumInvFlattening = 1711;  // 1712-1714 Tx, Ty, Tz,
inline constexpr int kDatumTx = 1712;           // 1715-1717 Rx, Ry, Rz,
inline constexpr int kDatumScale = 1718;        // 1718 scale in ppm

// State plane (dialog 131) and UTM (dialog 134).
inline constexpr int kStatePlaneList = 1601;
inline constexpr int kNad27Radio = 1602;
inline constexpr int kNad83Radio = 1603;
inline constexpr int kUtmList = 1651;
inline constexpr int kNorthRadio = 1652;
inline constexpr int kSouthRadio = 1653;

// The two variant pages (dialogs 123 and 124).
inline constexpr int kAlaskaRadio = 1481;
inline constexpr int kContinentalRadio = 1482;
inline constexpr int kMapBRadio = 1483;
inline constexpr int kMapERadio = 1484;

}  // namespace projtools
