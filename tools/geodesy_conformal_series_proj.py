#!/usr/bin/env python3
"""Reference table for the conformal series projections: GS50 (family 14),
Lee (17) and Miller (20) oblated stereographic, and the modified
stereographic conformal maps of the conterminous states (22) and Alaska
(23).

Two references for every point:
- PROJ's `proj`: gs50 and alsk on Clarke 1866 (`+ellps=clrk66`; PROJ rounds
  e^2 to 0.00676866, which moves points by millimetres), gs48 with
  `+R=6370997` scaled by R / 6370997 for the record's radius (PROJ fixes
  that radius), lee_os and mil_os with `+R=`. PROJ fixes every centre, so
  records with other centres have no peer ('nan'). PROJ's lee_os has
  A3 = -0.0088162 where the library has -0.00881625: up to 4.6 m apart at
  the corners of the domain, 90 degrees and more from the centre; within
  0.7 m up to 70 degrees.
- this script's own evaluation of the library's formulas in 40-digit
  arithmetic (mpmath): the oblique stereographic projection of the sphere,
  or of Clarke 1866's conformal sphere, and the series summed term by term,
  with the library's coefficients (family 22's A5 = 0.075528).

Every point also carries the result code the domain table gives it (0, or
-1 outside the family's domain); refused points have no values ('nan').

Usage: python3 tools/geodesy_conformal_series_proj.py > tools/geodesy_conformal_series_proj.csv

Every command line used is written into the table as a '# command:' line.
Sections:
  case:  name, proj_code, meridian, lat0, radius
  point: case, longitude, latitude, result code, PROJ's easting and
         northing, this script's easting and northing
"""
import sys

import mpmath as mp

sys.dont_write_bytecode = True  # no cache files beside the scripts

from proj_oracle import num, proj_forward, write_header  # noqa: E402

mp.mp.dps = 40
PI = mp.pi
INF = float('inf')
CLARKE_A, CLARKE_B = mp.mpf('6378206.4'), mp.mpf('6356583.8')
GS48_R = 6370997.0

# family: (ellipsoid, coefficients A_j + i B_j, domain)
# domain: (lat_lo, lat_hi, lon_lo, lon_hi, gap): longitudes in [lo, hi], or
# with gap all but the open interval (lo, hi).
FAMILIES = {
    14: (True, [(0.9827497, 0), (0.0210669, 0.0053804), (-0.1031415, -0.0571664), (-0.0323337, -0.0322847),
                (0.0502303, 0.1211983), (0.0251805, 0.0895678), (-0.0012315, -0.1416121),
                (0.0072202, -0.1317091), (-0.0194029, 0.0759677), (-0.0210072, 0.0834037)],
         (15, 75, -INF, -54.98, False)),
    17: (False, [(0.721316, 0), (0, 0), (-0.00881625, -0.00617325)], (-70, 60, -69.999999999, 100, True)),
    20: (False, [(0.9245, 0), (0, 0), (0.01943, 0)], (-50.98, INF, -40, 80.999999, False)),
    22: (False, [(0.98879, 0), (0, 0), (-0.050909, 0), (0, 0), (0.075528, 0)], (20, 55, -135, -54.98, False)),
    23: (True, [(0.9945303, 0), (0.0052083, -0.0027404), (0.0072721, 0.0048181), (-0.0151089, -0.1932526),
                (0.0642675, -0.1381226), (0.3582802, -0.2884586)], (50, 80, -119.999999999, 160, True)),
}


class Case:
    def __init__(self, name, code, meridian, lat0, radius=6371000.0, proj=None, scale=1.0, points=()):
        self.name, self.code, self.meridian, self.lat0, self.radius = name, code, meridian, lat0, radius
        self.proj, self.scale, self.pts = proj, scale, list(points)
        self.family = code // 100


def rad(deg):
    return mp.mpf(deg) * PI / 180


def accepted(family, lon, lat):
    lat_lo, lat_hi, lon_lo, lon_hi, gap = FAMILIES[family][2]
    if lat < lat_lo or lat > lat_hi:
        return False
    return not (lon_lo < lon < lon_hi) if gap else lon_lo <= lon <= lon_hi


def chi(phi, e):
    es = e * mp.sin(phi)
    return 2 * mp.atan(mp.tan(PI / 4 + phi / 2) * ((1 - es) / (1 + es)) ** (e / 2)) - PI / 2


def forward(c, lon, lat):
    ellipsoid, coefficients, _ = FAMILIES[c.family]
    phi, phi1 = rad(lat), rad(c.lat0)
    dlam = rad(lon) - rad(c.meridian)
    dlam = dlam + 2 * PI if dlam < -PI else (dlam - 2 * PI if dlam > PI else dlam)
    if ellipsoid:
        e = mp.sqrt((CLARKE_A ** 2 - CLARKE_B ** 2) / CLARKE_A ** 2)
        psi, psi1, s = chi(phi, e), chi(phi1, e), CLARKE_A
    else:
        psi, psi1, s = phi, phi1, mp.mpf(c.radius)
    d = 1 + mp.sin(psi1) * mp.sin(psi) + mp.cos(psi1) * mp.cos(psi) * mp.cos(dlam)
    k = 2 / d
    z = mp.mpc(k * mp.cos(psi) * mp.sin(dlam),
               k * (mp.cos(psi1) * mp.sin(psi) - mp.sin(psi1) * mp.cos(psi) * mp.cos(dlam)))
    total = sum(mp.mpc(mp.mpf(a), mp.mpf(b)) * z ** (j + 1) for j, (a, b) in enumerate(coefficients))
    return s * total.real, s * total.imag


def grid(lons, lats):
    return [(lon, lat) for lat in lats for lon in lons]


# The domain limits, and points just beyond them.
EDGES = {
    14: [(-54.98, 40.0), (-54.97, 40.0), (-170.0, 60.0), (-120.0, 75.0), (-120.0, 75.001), (-120.0, 15.0),
         (-120.0, 14.999), (-200.0, 45.0)],
    17: [(-69.999999999, -10.0), (-69.9999999, -10.0), (100.0, -10.0), (99.999, -10.0), (-165.0, 60.0),
         (-165.0, 60.001), (-165.0, -70.0), (-165.0, -70.001), (200.0, 0.0)],
    20: [(-40.0, 18.0), (-40.001, 18.0), (80.999999, 18.0), (81.0, 18.0), (20.0, -50.98), (20.0, -50.981),
         (20.0, 90.0)],
    22: [(-54.98, 20.0), (-54.97, 30.0), (-96.0, 19.999), (-135.0, 55.0), (-135.001, 40.0), (-96.0, 55.001),
         (-55.0, 20.0), (-124.7, 48.4), (-122.42, 37.77)],
    23: [(-119.999999999, 60.0), (-119.9999999, 60.0), (160.0, 60.0), (159.999, 60.0), (-152.0, 80.0),
         (-152.0, 80.001), (-152.0, 50.0), (-152.0, 49.999)],
}

CASES = [
    Case('gs50', 1401, -120.0, 45.0, proj='+proj=gs50 +ellps=clrk66',
         points=grid([-175.0, -160.0, -150.0, -135.0, -120.0, -100.0, -80.0, -67.0, -55.0],
                     [15.0, 20.0, 30.0, 45.0, 60.0, 70.0, 75.0]) + EDGES[14]),
    Case('alsk', 2301, -152.0, 64.0, proj='+proj=alsk +ellps=clrk66',
         points=grid([160.0, 172.5, 180.0, -175.0, -165.0, -152.0, -140.0, -130.0, -120.0],
                     [50.0, 54.0, 58.0, 64.0, 68.0, 72.0, 80.0]) + EDGES[23]),
    Case('alsk_grs80', 2303, -152.0, 64.0, proj='+proj=alsk +ellps=clrk66',
         points=grid([-170.0, -152.0, -141.0], [55.0, 64.0, 70.0])),
    Case('gs48', 2200, -96.0, 39.0, radius=GS48_R, proj='+proj=gs48 +R=6370997',
         points=grid([-135.0, -124.0, -110.0, -96.0, -85.0, -70.0, -54.98], [20.0, 25.0, 33.0, 39.0, 45.0, 50.0, 55.0])
         + EDGES[22]),
    Case('gs48_wgs', 2203, -96.0, 39.0, radius=6378137.0, proj='+proj=gs48 +R=6370997', scale=6378137.0 / GS48_R,
         points=grid([-130.0, -96.0, -60.0], [22.0, 39.0, 52.0])),
    Case('lee_os', 1700, -165.0, -10.0, proj='+proj=lee_os +R=6371000.0',
         points=grid([100.0, 120.0, 140.0, 160.0, 180.0, -165.0, -140.0, -110.0, -80.0, -70.0],
                     [-70.0, -50.0, -30.0, -10.0, 10.0, 30.0, 45.0, 60.0]) + EDGES[17]),
    Case('mil_os', 2000, 20.0, 18.0, proj='+proj=mil_os +R=6371000.0',
         points=grid([-40.0, -20.0, 0.0, 20.0, 40.0, 60.0, 80.0], [-50.98, -35.0, -10.0, 0.0, 18.0, 40.0, 60.0, 75.0])
         + EDGES[20]),
    # Centres that the definition tools do not write: no peer in PROJ.
    Case('gs48_moved', 2200, -100.0, 45.0, radius=6378137.0,
         points=grid([-130.0, -100.0, -70.0], [25.0, 45.0, 54.0])),
    Case('gs50_moved', 1401, -100.0, 40.0, points=grid([-150.0, -100.0, -60.0], [20.0, 40.0, 70.0])),
]


def main():
    write_header(['Reference table for the conformal series projection tests (families 14, 17, 20, 22, 23).'],
                 'geodesy_conformal_series_proj', mp=mp)
    print('case,proj_code,meridian,lat0,radius')
    for c in CASES:
        print('case,%s,%d,%r,%r,%r' % (c.name, c.code, c.meridian, c.lat0, c.radius))
    print('point,case,lon,lat,code,e_proj,n_proj,e_script,n_script')
    for c in CASES:
        proj_en = proj_forward(c.proj, c.pts, c.scale)
        for i, (lon, lat) in enumerate(c.pts):
            if not accepted(c.family, lon, lat):
                print('point,%s,%r,%r,-1,nan,nan,nan,nan' % (c.name, lon, lat))
                continue
            pf = proj_en[i]
            ours = forward(c, lon, lat)
            print('point,%s,%r,%r,0,%s,%s,%s,%s' % (c.name, lon, lat, num(pf[0]), num(pf[1]), num(float(ours[0])),
                                                    num(float(ours[1]))))


if __name__ == '__main__':
    sys.exit(main())
