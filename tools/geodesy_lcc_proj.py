#!/usr/bin/env python3
"""Runs PROJ's `proj` and `projinfo` over the Lambert conformal conic
reference cases and writes the table that the geodesy tests compare with.

Usage: python3 tools/geodesy_lcc_proj.py > tools/geodesy_lcc_proj.csv

Every command line used is written into the table as a '# command:' line.
Sections:
  case:  name, proj_code, parallel1, parallel2, y0, meridian, false easting,
         false northing, radius
  point: case, longitude, latitude, PROJ's easting and northing, PROJ's
         inverse of them (iterated latitude), and this script's evaluation
         of the library's inverse (conformal-latitude series to e^6)
  epsg:  case, EPSG code, longitude, latitude, easting and northing of the
         EPSG definition (projinfo -o PROJ, without its datum step)
"""
import math
import sys

sys.dont_write_bytecode = True  # no cache files beside the scripts

from proj_oracle import run, run_proj, write_header  # noqa: E402

# Axes (a, b) in metres by ellipse code, as the library's ellipse table.
AXES = {
    1: (6378206.4, 6356583.8),        # Clarke 1866
    3: (6378137.0, 6356752.31414),    # GRS 1980
    7: (6378388.0, 6356911.94613),    # International 1924
    8: (6378249.145, 6356514.86955),  # Clarke 1880
}
PARIS = 2.3372291694444445

LATS = [-80.0, -60.0, -40.0, -20.0, -5.0, 0.0, 5.0, 15.0, 17.5, 20.0, 30.0, 45.0, 60.0, 75.0, 85.0]
OFFSETS = [-40.0, -10.0, -1.0, 0.0, 2.0, 10.0, 35.0]


class Case:
    def __init__(self, name, code, p1, p2, y0, meridian, fe=0.0, fn=0.0, radius=6378137.0, points=None):
        self.name, self.code, self.p1, self.p2, self.y0 = name, code, p1, p2, y0
        self.meridian, self.fe, self.fn, self.radius = meridian, fe, fn, radius
        self.ellipse = code % 100
        if points is None:
            points = [(meridian + d, lat) for lat in LATS for d in OFFSETS]
        self.pts = points

    def proj(self):
        if self.ellipse == 0:
            earth = '+R=%r' % self.radius
        else:
            earth = '+a=%r +b=%r' % AXES[self.ellipse]
        return ('+proj=lcc +lat_1=%r +lat_2=%r +lat_0=%r +lon_0=%r +x_0=%r +y_0=%r %s'
                % (self.p1, self.p2, self.y0, self.meridian, self.fe, self.fn, earth))


def french(code, p1, p2, y0, fe, fn):
    pts = [(lon, y0 + dlat) for lon in (-5.0, -1.0, PARIS, 4.5, 9.5) for dlat in (-1.5, -0.4, 0.0, 0.9, 2.0)]
    return Case('fr%d' % code, code, p1, p2, y0, PARIS, fe, fn, 0.0, pts)


CASES = [
    Case('north_grs80', 1603, 33.0, 45.0, 23.0, -96.0, 1000000.0, 500000.0),
    Case('south_clarke66', 1601, -20.0, -40.0, -30.0, 135.0, 500000.0, 1000000.0),
    Case('one_parallel_intl', 1607, 52.0, 52.0, 52.0, 10.0),
    Case('origin_across_equator', 1608, 10.0, 30.0, -5.0, 30.0, 200000.0, 0.0),
    Case('south_cone_north_origin', 1603, -20.0, -40.0, 10.0, -60.0),
    Case('second_parallel_zero', 1603, -10.0, 0.0, -5.0, 0.0),
    Case('sphere_north', 1600, 30.0, 60.0, 45.0, -100.0, 0.0, 0.0, 6378137.0),
    Case('sphere_south_one', 1600, -45.0, -45.0, -45.0, 170.0, 0.0, 0.0, 6378137.0,
         [(170.0 + d, lat) for lat in LATS for d in OFFSETS]),
    french(3708, 48.598526559722224, 50.3959080125, 49.5, 600000.0, 200000.0),
    french(4708, 48.598526559722224, 50.3959080125, 49.5, 600000.0, 1200000.0),
    french(3808, 45.89891898916667, 47.69601449666666, 46.8, 600000.0, 200000.0),
    french(4108, 45.89891898916667, 47.69601449666666, 46.8, 600000.0, 2200000.0),
    french(3908, 43.19928759166666, 44.99609746638889, 44.1, 600000.0, 200000.0),
    french(4808, 43.19928759166666, 44.99609746638889, 44.1, 600000.0, 3200000.0),
    french(4008, 41.56038784333333, 42.76766346472222, 42.165, 234.358, 185861.369),
    french(4908, 41.56038784333333, 42.76766346472222, 42.165, 234.358, 4185861.369),
]
# The EPSG definitions of the French zones, by the case they match.
EPSG = [('fr3708', 27561), ('fr3808', 27562), ('fr3908', 27563), ('fr4008', 27564),
        ('fr4708', 27571), ('fr4108', 27572), ('fr4808', 27573), ('fr4908', 27574), ('fr4108', 27582)]


def series_inverse(c, e_, n_):
    """The library's inverse evaluated here: the cone of both blocks, then the series."""
    p1, p2 = sorted((math.radians(c.p1), math.radians(c.p2)))
    y0 = math.radians(c.y0)
    if c.ellipse == 0:
        tan1 = math.tan(math.pi / 4 + p1 / 2)
        n = math.sin(p1) if p1 == p2 else (math.log(math.cos(p1) / math.cos(p2))
                                           / math.log(math.tan(math.pi / 4 + p2 / 2) / tan1))
        f = math.cos(p1) * tan1 ** n / n
        rho0 = c.radius * f / math.tan(math.pi / 4 + y0 / 2) ** n
        k = c.radius * f
    else:
        a, b = AXES[c.ellipse]
        e2 = (a * a - b * b) / (a * a)
        e = math.sqrt(e2)
        m = lambda p: math.cos(p) / math.sqrt(1 - e2 * math.sin(p) ** 2)
        t = lambda p: (math.tan(math.pi / 4 - p / 2)
                       / ((1 - e * math.sin(p)) / (1 + e * math.sin(p))) ** (e / 2))
        if p1 == p2:
            n = math.sin(p1)
        else:
            n = (math.log(m(p1)) - math.log(m(p2))) / (math.log(t(p1)) - math.log(t(p2)))
        f = m(p1) / (n * t(p1) ** n)
        rho0 = a * f * t(y0) ** n
        k = a * f
    x = e_ - c.fe
    dy = rho0 - (n_ - c.fn)
    rho = math.copysign(math.hypot(x, dy), n)
    theta = math.atan2(x, dy) if n > 0 else math.atan2(-x, -dy)
    tt = (rho / k) ** (1 / n)
    chi = math.pi / 2 - 2 * math.atan(tt)
    phi = chi
    if c.ellipse != 0:
        e4, e6 = e2 * e2, e2 * e2 * e2
        phi += ((e2 / 2 + 5 * e4 / 24 + e6 / 12) * math.sin(2 * chi)
                + (7 * e4 / 48 + 29 * e6 / 240) * math.sin(4 * chi) + 7 * e6 / 120 * math.sin(6 * chi))
    return math.degrees(math.radians(c.meridian) + theta / n), math.degrees(phi)


def main():
    write_header(['PROJ reference table for the Lambert conformal conic tests.'],
                 'geodesy_lcc_proj', inverse_input=True)
    print('case,proj_code,parallel1,parallel2,y0,meridian,false_easting,false_northing,radius')
    for c in CASES:
        print('case,%s,%d,%r,%r,%r,%r,%r,%r,%r' % (c.name, c.code, c.p1, c.p2, c.y0, c.meridian, c.fe, c.fn,
                                                   c.radius))
    print('point,case,lon,lat,e_proj,n_proj,lon_proj_inv,lat_proj_inv,lon_series,lat_series')
    for c in CASES:
        cmd, fwd = run_proj(c.proj(), c.pts)
        print('# command: %s' % ' '.join(cmd))
        ok = [(p, r) for p, r in zip(c.pts, fwd) if r[0] != '*']
        cmd_inv, inv = run_proj(c.proj(), [(float(r[0]), float(r[1])) for _, r in ok], inverse=True)
        print('# command: %s' % ' '.join(cmd_inv))
        for ((lon, lat), r), q in zip(ok, inv):
            slon, slat = series_inverse(c, float(r[0]), float(r[1]))
            print('point,%s,%r,%r,%s,%s,%s,%s,%.12f,%.12f' % (c.name, lon, lat, r[0], r[1], q[0], q[1], slon, slat))
    print('epsg,case,code,lon,lat,e,n')
    by_name = {c.name: c for c in CASES}
    for name, code in EPSG:
        cmd_info = ['projinfo', '-o', 'PROJ', '-q', 'EPSG:%d' % code]
        definition = run(cmd_info).split()
        # The projection alone: no datum step, no CRS marker.
        args = ' '.join(w for w in definition if not w.startswith(('+towgs84', '+type=')))
        # Within the zone's band of latitude: beyond it the two forms differ by more
        # than a few millimetres (PROJ's own difference of definitions).
        c = by_name[name]
        pts = [(lon, lat) for lon, lat in c.pts if abs(lat - c.y0) <= 1.5]
        cmd, rows = run_proj(args, pts)
        print('# command: %s' % ' '.join(cmd_info))
        print('# command: %s' % ' '.join(cmd))
        for (lon, lat), r in zip(pts, rows):
            print('epsg,%s,%d,%r,%r,%s,%s' % (name, code, lon, lat, r[0], r[1]))


if __name__ == '__main__':
    sys.exit(main())
