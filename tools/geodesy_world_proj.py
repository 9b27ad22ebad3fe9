#!/usr/bin/env python3
"""Reference table for the world maps (Eckert IV and VI, Mollweide,
sinusoidal, Van der Grinten) and the RD projection.

Two references for every point:
- PROJ's `proj` with the same projection (none for RD on the sphere, the
  library's RD with ellipse code 0);
- this script's own evaluation of the library's formulas in 60-digit
  arithmetic (mpmath): the auxiliary angles solved by bisection to full
  precision, Van der Grinten in its textbook form (its cancellation does not
  matter at 40 digits), RD and the sinusoidal series as the library states
  them, Mollweide with the ten-digit roots of 8 and 2 that the library uses.
  It judges where PROJ is loose (Eckert IV within a minute of the poles,
  Van der Grinten very near the equator) or has no peer.

Usage: python3 tools/geodesy_world_proj.py > tools/geodesy_world_proj.csv

Every command line used is written into the table as a '# command:' line.
Sections:
  case:  name, proj_code, meridian, y0, false easting, false northing, radius
  point: case, longitude, latitude, PROJ's easting and northing ('nan'
         without a peer), this script's easting and northing
"""
import sys

import mpmath as mp

sys.dont_write_bytecode = True  # no cache files beside the scripts

from proj_oracle import num, proj_forward, write_header  # noqa: E402

mp.mp.dps = 60
PI = mp.pi

AXES = {
    1: (6378206.4, 6356583.8),        # Clarke 1866
    3: (6378137.0, 6356752.31414),    # GRS 1980
    10: (6377397.155, 6356078.96284), # Bessel 1841
}
RD_PROJ = ('+proj=sterea +lat_0=52.156160556 +lon_0=5.387638889 +k=0.9999079 +x_0=155000 +y_0=463000 '
           '+ellps=bessel')


class Case:
    def __init__(self, name, code, meridian=0.0, y0=0.0, fe=0.0, fn=0.0, radius=6371000.0, points=()):
        self.name, self.code, self.meridian, self.y0, self.fe, self.fn = name, code, meridian, y0, fe, fn
        self.radius, self.pts = radius, list(points)
        self.family, self.ellipse = code // 100, code % 100
        if self.ellipse:
            a, b = (mp.mpf(v) for v in AXES[self.ellipse])
            self.a, self.e2 = a, (a * a - b * b) / (a * a)
        else:
            self.a, self.e2 = mp.mpf(0), mp.mpf(0)

    def earth(self):
        return '+a=%r +b=%r' % AXES[self.ellipse] if self.ellipse else '+R=%r' % self.radius

    def proj(self):
        names = {9: 'eck4', 10: 'eck6', 25: 'moll', 29: 'sinu', 36: 'vandg'}
        if self.family in names:
            return '+proj=%s +lon_0=%r %s' % (names[self.family], self.meridian, self.earth())
        if self.family == 42 and self.ellipse == 10:
            return RD_PROJ
        return None


def rad(deg):
    return mp.mpf(deg) * PI / 180


def wrapped(c, lon):
    d = rad(lon) - rad(c.meridian)
    return d + 2 * PI if d < -PI else (d - 2 * PI if d > PI else d)


def bisect(f, target, lo, hi):
    """The root of the rising f(t) = target in [lo, hi]."""
    for _ in range(200):
        mid = (lo + hi) / 2
        if f(mid) < target:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def eckert4(c, lon, lat):
    phi = rad(lat)
    theta = bisect(lambda t: t + mp.sin(t) * mp.cos(t) + 2 * mp.sin(t), (2 + PI / 2) * mp.sin(phi), -PI / 2, PI / 2)
    r = c.radius
    return (2 / mp.sqrt(PI * (4 + PI)) * r * wrapped(c, lon) * (1 + mp.cos(theta)),
            2 * mp.sqrt(PI / (4 + PI)) * r * mp.sin(theta))


def eckert6(c, lon, lat):
    theta = bisect(lambda t: t + mp.sin(t), (1 + PI / 2) * mp.sin(rad(lat)), -PI / 2, PI / 2)
    r = c.radius
    return r * wrapped(c, lon) * (1 + mp.cos(theta)) / mp.sqrt(2 + PI), 2 * r * theta / mp.sqrt(2 + PI)


def mollweide(c, lon, lat):
    t = bisect(lambda v: v + mp.sin(v), PI * mp.sin(rad(lat)), -PI, PI)
    r = c.radius
    return mp.mpf('2.828427125') / PI * r * wrapped(c, lon) * mp.cos(t / 2), mp.mpf('1.414213562') * r * mp.sin(t / 2)


def sinusoidal(c, lon, lat):
    phi, dl = rad(lat), wrapped(c, lon)
    if not c.ellipse:
        return c.radius * dl * mp.cos(phi), c.radius * phi
    e2 = c.e2
    e4, e6 = e2 * e2, e2 * e2 * e2
    e0 = 1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256
    e1 = 3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024
    e2c = 15 * e4 / 256 + 45 * e6 / 1024
    e3 = 35 * e6 / 3072
    m = c.a * (e0 * phi - e1 * mp.sin(2 * phi) + e2c * mp.sin(4 * phi) - e3 * mp.sin(6 * phi))
    return c.a * dl * mp.cos(phi) / mp.sqrt(1 - e2 * mp.sin(phi) ** 2), m


def van_der_grinten(c, lon, lat):
    """The textbook forms, without a band at the central meridian."""
    phi, dl = rad(lat), wrapped(c, lon)
    r = c.radius
    theta = mp.asin(min(mp.mpf(1), abs(2 * phi / PI)))
    if phi == 0:
        return r * dl, mp.mpf(0)
    if abs(phi) >= PI / 2 or dl == 0:
        return mp.mpf(0), mp.sign(phi) * PI * r * mp.tan(theta / 2)
    a = abs(PI / dl - dl / PI) / 2
    g = mp.cos(theta) / (mp.sin(theta) + mp.cos(theta) - 1)
    p = g * (2 / mp.sin(theta) - 1)
    q = a * a + g
    y = PI * r * (p * q - a * mp.sqrt(max(0, (a * a + 1) * (p * p + a * a) - q * q))) / (p * p + a * a)
    x = PI * r * (a * (g - p * p) + mp.sqrt(max(0, a * a * (g - p * p) ** 2 - (p * p + a * a) * (g * g - p * p)))) \
        / (p * p + a * a)
    return mp.sign(dl) * x, mp.sign(phi) * y


def rd(c, lon, lat):
    n, m, b0 = mp.mpf('1.00047585668'), mp.mpf('0.003773953832'), mp.mpf('0.9096847567472088')
    k, r = mp.mpf('0.9999079'), mp.mpf('6382644.571')
    e = mp.sqrt(c.e2)
    s = mp.sin(rad(lat))
    q = mp.log((1 + s) / (1 - s)) / 2 - e / 2 * mp.log((1 + e * s) / (1 - e * s))
    b = 2 * mp.atan(mp.exp(n * q + m)) - PI / 2
    lam = n * (rad(lon) - rad(c.meridian))
    h = mp.sin((b - b0) / 2) ** 2 + mp.sin(lam / 2) ** 2 * mp.cos(b) * mp.cos(b0)
    if h == 0:
        return mp.mpf(c.fe), mp.mpf(c.fn)
    sin_psi, cos_psi = 2 * mp.sqrt(h) * mp.sqrt(1 - h), 1 - 2 * h
    sin_a = mp.cos(b) * mp.sin(lam) / sin_psi
    cos_a = (mp.sin(b) - mp.sin(b0) * cos_psi) / (mp.cos(b0) * sin_psi)
    rr = 2 * k * r * mp.sqrt(h) / mp.sqrt(1 - h)
    return rr * sin_a + c.fe, rr * cos_a + c.fn


FORMS = {9: eckert4, 10: eckert6, 25: mollweide, 29: sinusoidal, 36: van_der_grinten, 42: rd}


def grid(meridian, lats, offsets):
    return [(meridian + d, lat) for lat in lats for d in offsets]


WORLD_LATS = [-90.0, -89.999, -89.99, -75.0, -40.0, -1.0, 0.0, 0.5, 20.0, 60.0, 89.98, 89.983333, 89.9964,
              89.999, 90.0]
WORLD_OFFS = [-179.5, -120.0, -45.0, -1.0, 0.0, 0.01, 30.0, 90.0, 179.9]
VDG_LATS = [-90.0, -60.0, -45.0, -1e-06, 0.0, 1e-06, 0.001, 0.5, 30.0, 45.0, 75.0, 89.999, 90.0]
VDG_OFFS = [-175.0, -90.0, -0.04, -1e-07, 0.0, 1e-07, 0.02, 0.04, 1.0, 60.0, 120.0, 170.0, 180.0]
RD_LATS = [50.7, 51.2, 51.9, 52.156160556, 52.5, 53.1, 53.6]
RD_OFFS = [-2.0, -1.0, -0.3, 0.0, 0.4, 1.2, 2.0]
SINU_LATS = [-90.0, -80.0, -45.0, -10.0, 0.0, 3.0, 33.0, 66.0, 85.0, 90.0]

CASES = [
    Case('eck4', 900, meridian=0.0, points=grid(0.0, WORLD_LATS, WORLD_OFFS)),
    Case('eck4_east', 900, meridian=170.0, radius=6378137.0, points=grid(170.0, WORLD_LATS, WORLD_OFFS)),
    Case('eck6', 1000, meridian=-30.0, points=grid(-30.0, WORLD_LATS, WORLD_OFFS)),
    Case('moll', 2500, meridian=0.0, points=grid(0.0, WORLD_LATS, WORLD_OFFS)),
    Case('moll_east', 2500, meridian=170.0, radius=6378137.0, points=grid(170.0, WORLD_LATS, WORLD_OFFS)),
    Case('sinu_sphere', 2900, meridian=-100.0, points=grid(-100.0, SINU_LATS, WORLD_OFFS)),
    Case('sinu_grs80', 2903, meridian=20.0, points=grid(20.0, SINU_LATS, WORLD_OFFS)),
    Case('sinu_clarke66', 2901, meridian=-170.0, points=grid(-170.0, SINU_LATS, WORLD_OFFS)),
    Case('vandg', 3600, meridian=0.0, points=grid(0.0, VDG_LATS, VDG_OFFS)),
    Case('vandg_west', 3600, meridian=-100.0, radius=6378137.0, points=grid(-100.0, VDG_LATS, VDG_OFFS)),
    Case('rd_bessel', 4210, meridian=5.387638889, y0=52.156160556, fe=155000.0, fn=463000.0,
         points=grid(5.387638889, RD_LATS, RD_OFFS)),
    Case('rd_sphere', 4200, meridian=5.387638889, y0=52.156160556, fe=155000.0, fn=463000.0,
         points=grid(5.387638889, RD_LATS, RD_OFFS)),
]


def main():
    write_header(['Reference table for the Eckert IV and VI, Mollweide, sinusoidal, Van der Grinten and RD tests.'],
                 'geodesy_world_proj', mp=mp)
    print('case,proj_code,meridian,y0,false_easting,false_northing,radius')
    for c in CASES:
        print('case,%s,%d,%r,%r,%r,%r,%r' % (c.name, c.code, c.meridian, c.y0, c.fe, c.fn, c.radius))
    print('point,case,lon,lat,e_proj,n_proj,e_script,n_script')
    for c in CASES:
        proj_en = proj_forward(c.proj(), c.pts)
        for i, (lon, lat) in enumerate(c.pts):
            pf = proj_en[i]
            ours = FORMS[c.family](c, lon, lat)
            print('point,%s,%r,%r,%s,%s,%s,%s' % (c.name, lon, lat, num(pf[0]), num(pf[1]), num(float(ours[0])),
                                                 num(float(ours[1]))))


if __name__ == '__main__':
    sys.exit(main())
