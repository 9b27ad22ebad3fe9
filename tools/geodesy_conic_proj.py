#!/usr/bin/env python3
"""PROJ reference table for the Albers equal-area conic, equidistant conic,
polyconic, Bonne, bipolar oblique conic conformal and modified polyconic
tests.

Two references for every point: PROJ's `proj` (no false origins; the
command lines are written into the table as '# command:' lines) and this
script's own evaluation of the library's formulas in 40-digit arithmetic
(mpmath), which judges everywhere, also where PROJ is a weak peer (the
bipolar map near the line between its cones). Peers:
aea, eqdc, poly, bonne (sinu for a standard parallel on the equator), bipc
+ns, and imw_p with its parallels swapped (lat_1 is the library's second
edge parallel) and lon_1 measured from the central meridian.

Usage: python3 tools/geodesy_conic_proj.py > tools/geodesy_conic_proj.csv

Sections:
  case:  name, proj_code, meridian, parallel1, parallel2, lat0, y0,
         lon_line1, radius
  point: case, longitude, latitude, PROJ's easting and northing, this
         script's easting and northing
"""
import sys

import mpmath as mp

sys.dont_write_bytecode = True  # no cache files beside the scripts

from proj_oracle import num, run_proj, write_header  # noqa: E402

AXES = {
    1: (6378206.4, 6356583.8),        # Clarke 1866
    2: (6378388.0, 6356911.9),        # International 1924 (b to 0.1 m)
    3: (6378137.0, 6356752.31414),    # GRS 1980
}
mp.mp.dps = 40
PI = mp.pi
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


def rad(deg):
    return mp.mpf(deg) * PI / 180


def wrapped(c, lon):
    d = rad(lon) - rad(c.meridian)
    return d + 2 * PI if d < -PI else (d - 2 * PI if d > PI else d)


class Earth:
    def __init__(self, c):
        axes = (6378388.0, 6356911.9) if c.family == 21 else AXES.get(c.ellipse)
        self.sphere = c.ellipse == 0 and c.family != 21
        self.r = mp.mpf(c.radius)
        if not self.sphere:
            a, b = (mp.mpf(v) for v in axes)
            self.a, self.e2 = a, (a * a - b * b) / (a * a)
            self.e = mp.sqrt(self.e2)
            e2 = self.e2
            e4, e6 = e2 * e2, e2 * e2 * e2
            self.k = (1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256, 3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024,
                      15 * e4 / 256 + 45 * e6 / 1024, 35 * e6 / 3072)

    def m(self, phi):
        return mp.cos(phi) / mp.sqrt(1 - self.e2 * mp.sin(phi) ** 2)

    def q(self, phi):
        s, e = mp.sin(phi), self.e
        return (1 - self.e2) * (s / (1 - self.e2 * s * s) - mp.log((1 - e * s) / (1 + e * s)) / (2 * e))

    def big_m(self, phi):
        k = self.k
        return self.a * (k[0] * phi - k[1] * mp.sin(2 * phi) + k[2] * mp.sin(4 * phi) - k[3] * mp.sin(6 * phi))

    def ncot(self, phi):
        return self.a * mp.cos(phi) / mp.sin(phi) / mp.sqrt(1 - self.e2 * mp.sin(phi) ** 2)


def sign_of(v, phi0):
    return abs(v) if phi0 >= 0 else -abs(v)


def albers(c, lon, lat):
    w = Earth(c)
    p1, p2 = sorted((rad(c.p1), rad(c.p2)))
    p0, phi = rad(c.y0), rad(lat)
    if w.sphere:
        n = sign_of(mp.sin(p1) if p1 == p2 else (mp.sin(p1) + mp.sin(p2)) / 2, p0)
        cc = mp.cos(p1) ** 2 + 2 * n * mp.sin(p1)
        rho0 = w.r * mp.sqrt(cc - 2 * n * mp.sin(p0)) / n
        rho = w.r * mp.sqrt(max(cc - 2 * n * mp.sin(phi), 0)) / n
    else:
        m1, m2 = w.m(p1), w.m(p2)
        n = sign_of(mp.sin(p1) if p1 == p2 else (m1 * m1 - m2 * m2) / (w.q(p2) - w.q(p1)), p0)
        cc = m1 * m1 + n * w.q(p1)
        rho0 = w.a * mp.sqrt(cc - n * w.q(p0)) / n
        rho = w.a * mp.sqrt(max(cc - n * w.q(phi), 0)) / n
    rho = sign_of(rho, p0)
    t = n * wrapped(c, lon)
    return rho * mp.sin(t), rho0 - rho * mp.cos(t)


def eqdc(c, lon, lat):
    w = Earth(c)
    p1, p2 = sorted((rad(c.p1), rad(c.p2)))
    p0, phi = rad(c.y0), rad(lat)
    if w.sphere:
        n = mp.sin(p1) if p1 == p2 else (mp.cos(p1) - mp.cos(p2)) / (p2 - p1)
        g = mp.cos(p1) / n + p1
        rho0, rho = w.r * (g - p0), w.r * (g - phi)
    else:
        mm1, mm2 = w.big_m(p1), w.big_m(p2)
        n = mp.sin(p1) if p1 == p2 else w.a * (w.m(p1) - w.m(p2)) / (mm2 - mm1)
        g = w.m(p1) / n + mm1 / w.a
        rho0, rho = w.a * g - w.big_m(p0), w.a * g - w.big_m(phi)
    t = n * wrapped(c, lon)
    return rho * mp.sin(t), rho0 - rho * mp.cos(t)


def poly(c, lon, lat):
    w = Earth(c)
    phi, dl, p0 = rad(lat), wrapped(c, lon), rad(c.y0)
    if w.sphere:
        if phi == 0:
            return w.r * dl, -w.r * p0
        e, cot = dl * mp.sin(phi), 1 / mp.tan(phi)
        return w.r * cot * mp.sin(e), w.r * (phi - p0 + cot * (1 - mp.cos(e)))
    if phi == 0:
        return w.a * dl, -w.big_m(p0)
    e, nc = dl * mp.sin(phi), w.ncot(phi)
    return nc * mp.sin(e), w.big_m(phi) - w.big_m(p0) + nc * (1 - mp.cos(e))


def bonne(c, lon, lat):
    w = Earth(c)
    phi, dl, p1 = rad(lat), wrapped(c, lon), rad(c.p1)
    if p1 == 0:
        if w.sphere:
            return w.r * dl * mp.cos(phi), w.r * phi
        return w.a * w.m(phi) * dl, w.big_m(phi)
    if w.sphere:
        apex = w.r / mp.tan(p1)
        rho = w.r * (1 / mp.tan(p1) + p1 - phi)
        arc = w.r * dl * mp.cos(phi)
    else:
        apex = w.a * w.m(p1) / mp.sin(p1)
        rho = apex + w.big_m(p1) - w.big_m(phi)
        arc = w.a * w.m(phi) * dl
    e = arc / rho
    return rho * mp.sin(e), apex - rho * mp.cos(e)


def bipc(c, lon, lat):
    r = mp.mpf(c.radius)
    pa, la, pb, ab = rad(-20), rad(-110), rad(45), rad(104)
    lb = mp.acos((mp.cos(ab) - mp.sin(pb) * mp.sin(pa)) / (mp.cos(pb) * mp.cos(pa))) + la
    n = (mp.log(mp.sin(rad(31))) - mp.log(mp.sin(rad(73)))) / (mp.log(mp.tan(rad(15.5))) - mp.log(mp.tan(rad(36.5))))
    tt = mp.tan(rad(15.5)) ** n + mp.tan(rad(36.5)) ** n
    rf, rhoc = r * mp.mpf('1.89725'), r * mp.mpf('1.20709')
    az_ab = mp.acos((mp.cos(pa) * mp.sin(pb) - mp.sin(pa) * mp.cos(pb) * mp.cos(lb - la)) / mp.sin(ab))
    az_ba = mp.acos((mp.cos(pb) * mp.sin(pa) - mp.sin(pb) * mp.cos(pa) * mp.cos(lb - la)) / mp.sin(ab))
    zc = 2 * mp.atan((tt / 2) ** (1 / n))
    phic = mp.asin(mp.sin(pa) * mp.cos(zc) + mp.cos(pa) * mp.sin(zc) * mp.cos(az_ab))
    azc = mp.asin(mp.sin(az_ab) * mp.cos(pa) / mp.cos(phic))
    phi, lam = rad(lat), rad(lon)
    az_b = mp.atan2(mp.sin(lb - lam), mp.cos(pb) * mp.tan(phi) - mp.sin(pb) * mp.cos(lb - lam))
    side_a = az_b > az_ba
    if side_a:
        z = mp.acos(mp.sin(pa) * mp.sin(phi) + mp.cos(pa) * mp.cos(phi) * mp.cos(lam - la))
        az = mp.atan2(mp.sin(lam - la), mp.cos(pa) * mp.tan(phi) - mp.sin(pa) * mp.cos(lam - la))
        u = n * (az_ab - az)
    else:
        z = mp.acos(mp.sin(pb) * mp.sin(phi) + mp.cos(pb) * mp.cos(phi) * mp.cos(lb - lam))
        u = n * (az_ba - az_b)
    rho = rf * mp.tan(z / 2) ** n
    alpha = mp.acos((mp.tan(z / 2) ** n + mp.tan((ab - z) / 2) ** n) / tt)
    if abs(u) < alpha:
        rho = rho / mp.cos(alpha + u if side_a else alpha - u)
    xp = rho * mp.sin(u)
    yp = rhoc - rho * mp.cos(u) if side_a else rho * mp.cos(u) - rhoc
    return -xp * mp.cos(azc) - yp * mp.sin(azc), xp * mp.sin(azc) - yp * mp.cos(azc)


def imw(c, lon, lat):
    """The sheet construction, the equator as the line y = yB(0)."""
    w = Earth(c)
    a = w.a
    p1, p2, d1 = rad(c.p1), rad(c.p2), rad(c.lon1) - rad(c.meridian)

    def edge(phi):
        if phi == 0:
            return mp.mpf(0), a * d1, mp.mpf(0)
        nc = w.ncot(phi)
        e = d1 * mp.sin(phi)
        return nc, mp.sin(e) * nc, (1 - mp.cos(e)) * nc
    nc1, x1, y1 = edge(p1)
    nc2, x2, y2 = edge(p2)
    m1, m2 = w.big_m(p1), w.big_m(p2)
    yt = mp.sqrt(max((m2 - m1) ** 2 - (x1 - x2) ** 2, 0)) + y2
    dd = m1 - m2
    yb0, ybs, xb0, xbs = (m1 * y2 - m2 * yt) / dd, (yt - y2) / dd, (m1 * x2 - m2 * x1) / dd, (x1 - x2) / dd
    d, phi = wrapped(c, lon), rad(lat)

    def point(pe, nc, north):
        if pe == 0:
            return a * d, north
        return nc * mp.sin(d * mp.sin(pe)), nc * (1 - mp.cos(d * mp.sin(pe))) + north
    q1, q2 = point(p1, nc1, yt - y1), point(p2, nc2, mp.mpf(0))
    m = (q1[0] - q2[0]) / (q1[1] - q2[1])
    if phi == 0:
        return (yb0 - q2[1]) * m + q2[0], yb0
    nc, mer = w.ncot(phi), w.big_m(phi)
    xb, yb = xbs * mer + xb0, ybs * mer + yb0
    root = mp.sqrt(max(nc * nc - xb * xb, 0))
    yc = yb - nc + root if phi > 0 else yb - nc - root
    cen = yc + nc
    x0 = (cen - q2[1]) * m + q2[0]
    sq = mp.sqrt((1 + m * m) * nc * nc - x0 * x0)
    sg = 1 if phi > 0 else -1
    x = (x0 - sg * m * sq) / (1 + m * m)
    return x, cen - sg * mp.sqrt(nc * nc - x * x)


FORMS = {1: albers, 7: eqdc, 28: poly, 4: bonne, 3: bipc, 21: imw}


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
    # Sheets on and across the equator: the script alone judges them.
    sheet('imw_equator_south', -2.0, 20.0, 3),
    sheet('imw_equator_across', 1.0, -50.0, 3),
]
CASES[-1].pts += [(-50.0 + d, 0.0) for d in (-3.0, -0.3, 0.0, 1.1, 3.0)]


def main():
    write_header(['PROJ reference table for the Albers, equidistant conic, polyconic, Bonne, bipolar oblique',
                  'conic conformal and modified polyconic tests.'],
                 'geodesy_conic_proj', mp=mp)
    print('case,name,proj_code,meridian,parallel1,parallel2,lat0,y0,lon_line1,radius')
    for c in CASES:
        print('case,%s,%d,%r,%r,%r,%r,%r,%r,%r' % (c.name, c.code, c.meridian, c.p1, c.p2, c.lat0, c.y0, c.lon1,
                                                  c.radius))
    print('point,case,lon,lat,e_proj,n_proj,e_script,n_script')
    for c in CASES:
        cmd, rows = run_proj(c.proj(), c.pts)
        print('# command: %s' % ' '.join(cmd))
        for (lon, lat), r in zip(c.pts, rows):
            e, n = (float('nan'),) * 2 if r[0].startswith('*') else (float(r[0]), float(r[1]))
            ours = FORMS[c.family](c, lon, lat)
            print('point,%s,%r,%r,%s,%s,%s,%s' % (c.name, lon, lat, num(e), num(n), num(float(ours[0])),
                                                 num(float(ours[1]))))


if __name__ == '__main__':
    sys.exit(main())
