// Reference tables of the georeference record: datums, state-plane zone
// lists, the US SPCS zone-code indexes, the canonical projection names and
// the CRC-32 table. Internal to krv_llne (the projection wizard lives in the
// same library); nothing here is exported.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geodesy/llne_export.h"

// One datum: its name, its datum_code and the ellipse code of its earth model.
struct DATUM_ENTRY {
  char name[40];
  std::int32_t code;
  std::int32_t ellipse;
};
static_assert(sizeof(DATUM_ENTRY) == 48);

// One state-plane zone: "State \tZone text" (or the state alone), the zone
// number within its family, and the family * 100 (3000 transverse Mercator,
// 3100 Lambert, 3200 oblique Mercator zones).
struct SPZONE_ENTRY {
  char name[48];
  std::int32_t zone;
  std::int32_t family;
};
static_assert(sizeof(SPZONE_ENTRY) == 56);

// US SPCS zone code -> (family, zone) as three parallel arrays; the first
// entry (0 -> 0/0) opens the list, code -1 marks a zone without an SPCS code.
template <std::size_t N>
struct SPCS_INDEX {
  std::int16_t code[N];
  std::int16_t family[N];
  std::int16_t zone[N];
  static constexpr std::size_t size = N;
};

inline constexpr int kDatumCount = 68;
inline constexpr int kStatePlane27Count = 137;
inline constexpr int kStatePlane83Count = 123;
inline constexpr int kProjFamilyCount = 52;  // families 0 to 51

extern const DATUM_ENTRY Datum_Table[kDatumCount];
extern const SPZONE_ENTRY StatePlane27_Zones[kStatePlane27Count];
extern const SPZONE_ENTRY StatePlane83_Zones[kStatePlane83Count];
extern const SPCS_INDEX<138> SPCS27_Index;
extern const SPCS_INDEX<124> SPCS83_Index;

// The name Geo_Rec_Check requires in geo_proj_name, by family; nullptr for
// the families whose name is free (34, 37 to 41, 47 to 51) or that have none.
// Exported for krv_main, which names the families of converted records.
LLNE_API extern const char* const Proj_Canonical_Names[kProjFamilyCount];

// Reflected CRC-32 table of the polynomial 0xEDB88320.
extern const std::uint32_t Crc32_Table[256];

// The Datum_Table row of a datum code, or nullptr.
const DATUM_ENTRY* Find_Datum(std::int32_t code);
