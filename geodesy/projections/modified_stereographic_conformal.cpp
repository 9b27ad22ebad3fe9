// Modified stereographic conformal: family 22 (centre 96 W, 39 N on the
// sphere) and family 23 (centre 152 W, 64 N on NAD 1927). Only their record
// checks are built so far: the set-ups refuse their records as an invalid
// projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckModifiedStereographicConformal48(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestMeridianIs(r, -96), TestLat0Is(r, 39), TestE0(ellipse), TailS(r)});
}

int CheckModifiedStereographicConformalAlaska(const GEO_REC* r, int, int) {
  using namespace check;
  return First({TestMeridianIs(r, -152), TestLat0Is(r, 64), TailN(r)});
}

}  // namespace

const ProjectionFamily kModifiedStereographicConformal48 = {
    CheckModifiedStereographicConformal48, nullptr, nullptr, nullptr, nullptr};
const ProjectionFamily kModifiedStereographicConformalAlaska = {
    CheckModifiedStereographicConformalAlaska, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
