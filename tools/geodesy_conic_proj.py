#!/usr/bin/env python3
"""PROJ reference table for the Albers equal-area conic, equidistant conic,
polyconic, Bonne, bipolar oblique conic conformal and modified polyconic
tests.

PROJ's `proj` projects every point of every case (no false origins); the
command lines are written into the table as '# command:' lines. Peers:
aea, eqdc, poly, bonne (sinu for a standard parallel on the equator), bipc
+ns, and imw_p with its parallels swapped (lat_1 is the library's second
edge parallel) and lon_1 measured from the central meridian.

Usage: python3 tools/geodesy_conic_proj.py > tools/geodesy_conic_proj.csv

Sections:
  case:  name, proj_code, meridian, parallel1, parallel2, lat0, y0,
         lon_line1, radius
  point: case, longitude, latitude, PROJ's easting and northing
"""
import subprocess
import sys

sys.dont_write_bytecode = True  # no cache files beside the scripts

from geodesy_cyl_proj import run_proj

AXES = {
    1: (6378206.4, 6356583.8),        # Clarke 1866
    2: (6378388.0, 6356911.9),        # International 1924 (b to 0.1 m)
    3: (6378137.0, 6356752.31414),    # GRS 1980
}
NAMES = {1: 'aea', 7: 'eqdc', 28: 'poly', 4: 'bonne', 3: 'bipc', 21: 'imw_p'}


class Case:
    def __init__(self, name, code, meridian=0.0, p1=0.0, p2=0.0, lat0=0.0, y0=0.0, lon1=0.0, radius=6371000.0,
                 points=()):
        self.name, self.code, self.meridian, self.p1, self.p2 = name, code, meridian, p1, p2
        self.lat0, self.y0, self.lon1, self.radius, self.pts = lat0, y0, lon1, radius, list(points)
        self.family, self.ellipse = code // 100, code % 100

    def earth(self):
        return '+a=%r +b=%r' % AXES[self.ellipse] if self.ellipse else '+R=%r' % self.radius

    def proj(self):
        f = self.family
        if f in (1, 7):
            lo, hi = sorted((self.p1, self.p2))
            return '+proj=%s +lat_1=%r +lat_2=%r +lat_0=%r +lon_0=%r %s' % (NAMES[f], lo, hi, self.y0, self.meridian,
                                                                          self.earth())
        if f == 28:
            return '+proj=poly +lat_0=%r +lon_0=%r %s' % (self.y0, self.meridian, self.earth())
        if f == 4:
            if self.p1 == 0:
                return '+proj=sinu +lon_0=%r %s' % (self.meridian, self.earth())
            return '+proj=bonne +lat_1=%r +lon_0=%r %s' % (self.p1, self.meridian, self.earth())
        if f == 3:
            return '+proj=bipc +ns +R=%r' % self.radius
        return '+proj=imw_p +lat_1=%r +lat_2=%r +lon_0=%r +lon_1=%r +a=6378388 +b=6356911.9' % (
            self.p2, self.p1, self.meridian, self.lon1 - self.meridian)


def grid(meridian, lats, offsets):
    return [(meridian + d, lat) for lat in lats for d in offsets]


def sheet(name, lat0, meridian, width, code=2102):
    lats = [lat0 - 2, lat0 - 1.3, lat0 - 0.5, lat0, lat0 + 0.7, lat0 + 2]
    offs = [-width, -width / 2, -0.3, 0.0, 0.8, width / 3, width]
    step = {3: 2.0, 6: 4.0, 12: 8.0}[width]
    return Case(name, code, meridian=meridian, p1=lat0 + 2, p2=lat0 - 2, lat0=lat0, lon1=meridian + step,
                points=grid(meridian, lats, offs))


CONIC_LATS = [-60.0, -30.0, -5.0, 0.0, 10.0, 23.0, 29.5, 40.0, 45.5, 60.0, 70.0]
CONIC_OFFS = [-60.0, -20.0, -1.0, 0.0, 0.5, 15.0, 45.0]
SOUTH_LATS = [-70.0, -45.0, -30.0, -20.0, -5.0, 0.0, 10.0]
POLY_LATS = [-50.0, -20.0, -1.0, 0.0, 1e-6, 15.0, 30.0, 45.0, 70.0]
POLY_OFFS = [-30.0, -10.0, -1.0, 0.0, 2.0, 20.0]
BIPC_POINTS = [(-100.0, 40.0), (-75.0, 10.0), (-60.0, -30.0), (-120.0, 50.0), (-150.0, 60.0), (-110.0, 45.0),
               (-90.0, 30.0), (-80.0, 25.0), (-100.0, 15.0), (-70.0, 0.0), (-50.0, -10.0), (-65.0, -50.0),
               (-105.0, -5.0), (-125.0, 35.0), (-40.0, 5.0), (-135.0, 38.0), (-95.0, 20.0), (-100.0, 25.0)]

CASES = [
    Case('aea_grs80', 103, meridian=-96.0, p1=45.5, p2=29.5, y0=23.0, points=grid(-96.0, CONIC_LATS, CONIC_OFFS)),
    Case('aea_clarke_south', 101, meridian=140.0, p1=-20.0, p2=-45.0, y0=-30.0,
         points=grid(140.0, SOUTH_LATS, CONIC_OFFS)),
    Case('aea_tangent', 103, meridian=10.0, p1=40.0, p2=40.0, y0=30.0, points=grid(10.0, CONIC_LATS, CONIC_OFFS)),
    Case('aea_sphere', 100, meridian=10.0, p1=20.0, p2=50.0, y0=0.0, points=grid(10.0, CONIC_LATS, CONIC_OFFS)),
    Case('eqdc_clarke', 701, meridian=-96.0, p1=20.0, p2=60.0, y0=40.0, points=grid(-96.0, CONIC_LATS, CONIC_OFFS)),
    Case('eqdc_grs80_south', 703, meridian=25.0, p1=-10.0, p2=-40.0, y0=-25.0,
         points=grid(25.0, SOUTH_LATS, CONIC_OFFS)),
    Case('eqdc_sphere', 700, meridian=0.0, p1=30.0, p2=30.0, y0=10.0, points=grid(0.0, CONIC_LATS, CONIC_OFFS)),
    Case('poly_clarke', 2801, meridian=-96.0, y0=30.0, points=grid(-96.0, POLY_LATS, POLY_OFFS)),
    Case('poly_grs80_south', 2803, meridian=150.0, y0=-35.0, points=grid(150.0, POLY_LATS, POLY_OFFS)),
    Case('poly_sphere', 2800, meridian=20.0, y0=10.0, points=grid(20.0, POLY_LATS, POLY_OFFS)),
    Case('bonne_grs80', 403, meridian=0.0, p1=45.0, points=grid(0.0, CONIC_LATS, CONIC_OFFS)),
    Case('bonne_clarke_south', 401, meridian=-60.0, p1=-30.0, points=grid(-60.0, SOUTH_LATS, CONIC_OFFS)),
    Case('bonne_sphere', 400, meridian=100.0, p1=60.0, points=grid(100.0, CONIC_LATS, CONIC_OFFS)),
    Case('bonne_equator', 403, meridian=30.0, p1=0.0, points=grid(30.0, CONIC_LATS, CONIC_OFFS)),
    Case('bonne_equator_sphere', 400, meridian=30.0, p1=0.0, points=grid(30.0, CONIC_LATS, CONIC_OFFS)),
    Case('bipc', 300, radius=6370997.0, points=BIPC_POINTS),
    sheet('imw_46', 46.0, 9.0, 3),
    sheet('imw_62', 62.0, -45.0, 6),
    sheet('imw_78', 78.0, 100.0, 12),
    sheet('imw_south_30', -30.0, 135.0, 3),
    sheet('imw_south_70', -70.0, -60.0, 6),
    sheet('imw_grs80', 46.0, 9.0, 3, code=2103),
]


def num(v):
    return 'nan' if v != v else '%.6f' % v


def main():
    version = subprocess.run(['proj'], capture_output=True, text=True).stderr.splitlines()[0]
    print('# PROJ reference table for the Albers, equidistant conic, polyconic, Bonne, bipolar oblique')
    print('# conic conformal and modified polyconic tests.')
    print('# generated by: python3 tools/geodesy_conic_proj.py > tools/geodesy_conic_proj.csv')
    print('# proj: %s' % version)
    print('# point input: one "longitude latitude" line per point')
    print('case,name,proj_code,meridian,parallel1,parallel2,lat0,y0,lon_line1,radius')
    for c in CASES:
        print('case,%s,%d,%r,%r,%r,%r,%r,%r,%r' % (c.name, c.code, c.meridian, c.p1, c.p2, c.lat0, c.y0, c.lon1,
                                                  c.radius))
    print('point,case,lon,lat,e_proj,n_proj')
    for c in CASES:
        cmd, rows = run_proj(c.proj(), c.pts)
        print('# command: %s' % ' '.join(cmd))
        for (lon, lat), r in zip(c.pts, rows):
            e, n = (float('nan'),) * 2 if r[0].startswith('*') else (float(r[0]), float(r[1]))
            print('point,%s,%r,%r,%s,%s' % (c.name, lon, lat, num(e), num(n)))


if __name__ == '__main__':
    sys.exit(main())
