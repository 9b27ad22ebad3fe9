#!/usr/bin/env python3
"""Runs PROJ's `proj` over the reference cases of the Mercator, Miller,
equidistant cylindrical, Cassini and cylindrical equal-area families and
writes the table that the geodesy tests compare with. Where PROJ has no
such projection (the ellipsoidal transverse and oblique equal-area aspects,
the spherical oblique aspect with its pole beyond 90 degrees), and for the
Cassini inverse series, this script evaluates the library's formulas
itself.

Usage: python3 tools/geodesy_cyl_proj.py > tools/geodesy_cyl_proj.csv

Every command line used is written into the table as a '# command:' line.
Sections:
  case:  name, proj_code, flag, meridian, parallel1, y0, lat_line1,
         lon_line1, lat_line2, lon_line2, false easting, false northing,
         radius
  point: case, longitude, latitude, PROJ's easting and northing and its
         inverse of them ('nan' without a peer), this script's easting and
         northing ('nan' where it does not evaluate the forward), and this
         script's inverse of the reference easting and northing (PROJ's, or
         its own without a peer; 'nan' where it does not evaluate it)
"""
import math
import sys

sys.dont_write_bytecode = True  # no cache files beside the scripts

from proj_oracle import num as proj_oracle_num, run_proj, write_header  # noqa: E402


def num(v):
    return proj_oracle_num(v, 12)


AXES = {
    1: (6378206.4, 6356583.8),        # Clarke 1866
    2: (6378388.0, 6356911.9),        # International 1924 (b to 0.1 m)
    3: (6378137.0, 6356752.31414),    # GRS 1980
    9: (6377563.396, 6356256.91),     # Airy 1830
}
NAN = float('nan')
K_SPHERE = 0.98
K_TRANSVERSE = 0.99
# Coefficients of F1 (c0-c6), F2 (c0-c6), F3 (c0-c4) by ellipse code.
OBLIQUE = {
    1: [0.9991507126, -0.0008471537, 2.1283e-06, -5.4e-09, -0.000141209, -0.0001411258, 8.39e-08, 6e-10,
        -4.35e-08, -5.79e-08, -1.44e-08],
    2: [0.9991565046, -0.0008413907, 2.0994e-06, -5.3e-09, -0.0001402483, -0.0001401661, 8.27e-08, 6e-10,
        -4.29e-08, -5.71e-08, -1.42e-08],
}


class Case:
    def __init__(self, name, code, flag=0, meridian=0.0, p1=0.0, y0=0.0, line=(0.0, 0.0, 0.0, 0.0), fe=0.0,
                 fn=0.0, radius=6378137.0, points=()):
        self.name, self.code, self.flag, self.meridian, self.p1, self.y0 = name, code, flag, meridian, p1, y0
        self.line, self.fe, self.fn, self.radius = line, fe, fn, radius
        self.family, self.ellipse = code // 100, code % 100
        self.pts = list(points)
        if self.ellipse:
            a, b = AXES[self.ellipse]
            self.a, self.e2 = a, (a * a - b * b) / (a * a)
        else:
            self.a, self.e2 = 0.0, 0.0
        self.e = math.sqrt(self.e2)

    def earth(self):
        return '+a=%r +b=%r' % AXES[self.ellipse] if self.ellipse else '+R=%r' % self.radius

    def proj(self):
        """PROJ's definition, or None where PROJ has no peer."""
        m, f = self.meridian, self.family
        if f == 18:
            return ('+proj=merc +lon_0=%r +lat_ts=%r +x_0=%r +y_0=%r %s'
                    % (m, self.p1, self.fe, self.fn, self.earth()))
        if f == 19:
            return '+proj=mill +R=%r +lon_0=%r' % (self.radius, m)
        if f == 8:
            return '+proj=eqc +lat_ts=%r +R=%r +lon_0=%r' % (self.p1, self.radius, m)
        if f == 5:
            return '+proj=cass +lat_0=%r +lon_0=%r %s' % (self.y0, m, self.earth())
        if self.flag == 1:
            return '+proj=cea +lat_ts=%r +lon_0=%r %s' % (self.p1, m, self.earth())
        if self.ellipse:
            return None
        if self.flag == 2:
            return '+proj=tcea +k_0=%r +lat_0=%r +lon_0=%r +R=%r' % (K_SPHERE, self.y0, m, self.radius)
        lamp, phip = sphere_pole(self)
        if abs(phip) > math.pi / 2:
            return None
        return ('+proj=ob_tran +o_proj=cea +lat_ts=%r +o_lat_p=%r +o_lon_p=90 +lon_0=%r +R=%r'
                % (math.degrees(math.acos(K_SPHERE)), math.degrees(phip), math.degrees(lamp) + 180, self.radius))


def wrap(d):
    return d + 2 * math.pi if d < -math.pi else (d - 2 * math.pi if d > math.pi else d)


def clamp1(v):
    return max(-1.0, min(1.0, v))


# ---- the library's formulas -------------------------------------------------

def meridian_series(e2):
    e4, e6 = e2 * e2, e2 * e2 * e2
    return (1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256, 3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024,
            15 * e4 / 256 + 45 * e6 / 1024, 35 * e6 / 3072)


def meridian(c, phi):
    e0, e1, e2, e3 = meridian_series(c.e2)
    return c.a * (e0 * phi - e1 * math.sin(2 * phi) + e2 * math.sin(4 * phi) - e3 * math.sin(6 * phi))


def footpoint(c, mu):
    r = math.sqrt(1 - c.e2)
    e1 = (1 - r) / (1 + r)
    return (mu + (3 * e1 / 2 - 27 * e1 ** 3 / 32) * math.sin(2 * mu)
            + (21 * e1 ** 2 / 16 - 55 * e1 ** 4 / 32) * math.sin(4 * mu)
            + 151 * e1 ** 3 / 96 * math.sin(6 * mu) + 1097 * e1 ** 4 / 512 * math.sin(8 * mu))


def q(c, phi):
    s, e = math.sin(phi), c.e
    return (1 - c.e2) * (s / (1 - c.e2 * s * s) - math.log((1 - e * s) / (1 + e * s)) / (2 * e))


def qp(c):
    return (1 - c.e2) * (1 / (1 - c.e2) - math.log((1 - c.e) / (1 + c.e)) / (2 * c.e))


def beta(c, phi):
    return math.asin(clamp1(q(c, phi) / qp(c)))


def from_beta(c, b):
    e2, e4, e6 = c.e2, c.e2 ** 2, c.e2 ** 3
    return (b + (e2 / 3 + 31 * e4 / 180 + 517 * e6 / 5040) * math.sin(2 * b)
            + (23 * e4 / 360 + 251 * e6 / 3780) * math.sin(4 * b) + 761 * e6 / 45360 * math.sin(6 * b))


def line_pole(b1, l1, b2, l2):
    """The pole of the central line; its latitude from the second point when
    the first lies on the equator."""
    y = math.cos(b1) * math.sin(b2) * math.cos(l1) - math.sin(b1) * math.cos(b2) * math.cos(l2)
    x = math.sin(b1) * math.cos(b2) * math.sin(l2) - math.cos(b1) * math.sin(b2) * math.sin(l1)
    lamp = math.atan2(y, x)
    b, l = (b1, l1) if math.tan(b1) != 0 else (b2, l2)
    num = -math.cos(lamp - l)
    bp = math.atan(num / math.tan(b))
    if math.tan(b) < 0:
        bp += -math.pi if num < 0 else math.pi
    return lamp, bp


def sphere_pole(c):
    lim = 89.983333333
    la1, lo1, la2, lo2 = c.line
    la1, la2 = max(-lim, min(lim, la1)), max(-lim, min(lim, la2))
    return line_pole(math.radians(la1), math.radians(lo1), math.radians(la2), math.radians(lo2))


def ellipsoid_pole(c):
    la1, lo1, la2, lo2 = c.line
    lamp, bp = line_pole(beta(c, math.radians(la1)), math.radians(lo1), beta(c, math.radians(la2)),
                         math.radians(lo2))
    phip = from_beta(c, bp)
    k = OBLIQUE[c.ellipse]
    f1 = k[0] + k[1] * math.cos(2 * phip) + k[2] * math.cos(4 * phip) + k[3] * math.cos(6 * phip)
    f2 = k[4] + k[5] * math.cos(2 * phip) + k[6] * math.cos(4 * phip) + k[7] * math.cos(6 * phip)
    f3 = k[8] + k[9] * math.cos(2 * phip) + k[10] * math.cos(4 * phip)
    return lamp, bp, f1, f2, f3


def cassini_inverse(c, x, y):
    e0 = meridian_series(c.e2)[0]
    phi1 = footpoint(c, (meridian(c, math.radians(c.y0)) + y) / (c.a * e0))
    t1 = math.tan(phi1) ** 2
    w = 1 - c.e2 * math.sin(phi1) ** 2
    n1, r1 = c.a / math.sqrt(w), c.a * (1 - c.e2) / w ** 1.5
    d = x / n1
    phi = phi1 - n1 * math.tan(phi1) / r1 * (d * d / 2 - (1 + 3 * t1) * d ** 4 / 24)
    dlam = (d - t1 * d ** 3 / 3 + (1 + 3 * t1) * t1 * d ** 5 / 15) / math.cos(phi1)
    return math.degrees(dlam) + c.meridian, math.degrees(phi)


def transverse_forward(c, lon, lat):
    k0, dlam = K_TRANSVERSE, wrap(math.radians(lon - c.meridian))
    b = beta(c, math.radians(lat))
    cl = math.cos(dlam)
    bc = math.atan2(math.tan(b), 0.0 if abs(cl) <= 1e-8 else cl)
    pc = from_beta(c, bc)
    d = k0 * math.cos(bc) * math.sqrt(1 - c.e2 * math.sin(pc) ** 2)
    x = c.a * math.cos(b) * math.cos(pc) * math.sin(dlam) / d
    return x, k0 * (meridian(c, pc) - meridian(c, math.radians(c.y0)))


def transverse_inverse(c, x, y):
    k0 = K_TRANSVERSE
    e0 = meridian_series(c.e2)[0]
    phi1 = footpoint(c, (y / k0 + meridian(c, math.radians(c.y0))) / (c.a * e0))
    b1 = beta(c, phi1)
    bc = -math.asin(clamp1(math.sqrt(1 - c.e2 * math.sin(phi1) ** 2) * math.cos(b1) * k0 * x
                           / (c.a * math.cos(phi1))))
    b = math.asin(clamp1(math.sin(b1) * math.cos(bc)))
    return c.meridian - math.degrees(math.atan2(math.tan(bc), math.cos(b1))), math.degrees(from_beta(c, b))


def oblique_forward(c, lon, lat):
    lamp, bp, f1, f2, f3 = ellipsoid_pole(c)
    dlam = wrap(math.radians(lon) - lamp)
    b = beta(c, math.radians(lat))
    f = math.atan2(math.cos(bp) * math.sin(b) - math.sin(bp) * math.cos(b) * math.cos(dlam),
                   math.sin(dlam) * math.cos(b))
    d = f1 + 2 * f2 * math.cos(2 * f) + 4 * f3 * math.cos(4 * f)
    x = c.a * (f1 * f + f2 * math.sin(2 * f) + f3 * math.sin(4 * f))
    return x, c.a * qp(c) * (math.sin(bp) * math.sin(b) + math.cos(bp) * math.cos(b) * math.cos(dlam)) / (2 * d)


def oblique_inverse(c, x, y):
    lamp, bp, f1, f2, f3 = ellipsoid_pole(c)
    f = x / (c.a * f1)
    for _ in range(100):
        nxt = (x / c.a - f2 * math.sin(2 * f) - f3 * math.sin(4 * f)) / f1
        done = abs(nxt - f) < 1e-8
        f = nxt
        if done:
            break
    b = math.asin(clamp1(2 * y * (f1 + 2 * f2 * math.cos(2 * f) + 4 * f3 * math.cos(4 * f)) / (c.a * qp(c))))
    bg = math.asin(clamp1(math.sin(bp) * math.sin(b) + math.cos(bp) * math.cos(b) * math.sin(f)))
    lon = lamp + math.atan2(math.cos(b) * math.cos(f),
                            math.sin(b) * math.cos(bp) - math.sin(f) * math.cos(b) * math.sin(bp))
    return math.degrees(lon), math.degrees(from_beta(c, bg))


def sphere_oblique_forward(c, lon, lat):
    lamp, phip = sphere_pole(c)
    dlam = wrap(math.radians(lon) - lamp - math.pi / 2)
    phi = math.radians(lat)
    cl = math.cos(dlam)
    cl = 0.0 if abs(cl) <= 1e-8 else cl
    x = c.radius * K_SPHERE * math.atan2(math.tan(phi) * math.cos(phip) + math.sin(phip) * math.sin(dlam), cl)
    y = c.radius / K_SPHERE * (math.sin(phip) * math.sin(phi) - math.cos(phip) * math.cos(phi) * math.sin(dlam))
    return x, y


def sphere_oblique_inverse(c, x, y):
    lamp, phip = sphere_pole(c)
    t = y * K_SPHERE / c.radius
    s = math.sqrt(1 - t * t)
    u = x / (K_SPHERE * c.radius)
    lat = math.asin(clamp1(math.sin(phip) * t + math.cos(phip) * s * math.sin(u)))
    lon = lamp + math.pi / 2 + math.atan2(math.sin(phip) * s * math.sin(u) - math.cos(phip) * t, s * math.cos(u))
    return math.degrees(lon), math.degrees(lat)


def script_forms(c):
    """(forward, inverse) that this script evaluates for a case, or None."""
    if c.family == 5 and c.ellipse:
        return None, cassini_inverse
    if c.family == 6 and c.flag == 2 and c.ellipse:
        return transverse_forward, transverse_inverse
    if c.family == 6 and c.flag == 3:
        if c.ellipse:
            return oblique_forward, oblique_inverse
        return sphere_oblique_forward, sphere_oblique_inverse
    return None, None


# ---- the cases --------------------------------------------------------------

def grid(meridian, lats, offsets):
    return [(meridian + d, lat) for lat in lats for d in offsets]


MERC_LATS = [-85.0, -60.0, -30.0, -1.0, 0.0, 0.5, 20.0, 45.0, 70.0, 84.9, 85.0]
MERC_OFFS = [-179.5, -90.0, -10.0, 0.0, 1.0, 45.0, 120.0, 179.0]
CYL_LATS = [-90.0, -75.0, -40.0, -10.0, 0.0, 5.0, 33.0, 60.0, 89.0, 90.0]
CASS_LATS = [-60.0, -30.0, 0.0, 10.0, 40.5, 52.0, 70.0]
CASS_OFFS = [-3.9, -2.0, -1.0, -0.4, 0.0, 0.6, 1.0, 2.5, 3.9]
TR_LATS = [-80.0, -50.0, -20.0, -3.0, 3.0, 25.0, 45.0, 60.0, 80.0]
TR_OFFS = [-60.0, -30.0, -5.0, 0.0, 2.0, 15.0, 45.0, 75.0]
OB_LATS = [-70.0, -40.0, -10.0, 0.0, 10.0, 40.0, 45.0, 55.0, 70.0]
OB_OFFS = [-150.0, -90.0, -40.0, -10.0, 0.0, 20.0, 60.0, 120.0]

CASES = [
    Case('merc_grs80', 1803, meridian=-60.0, fe=500000.0, fn=1000000.0, points=grid(-60.0, MERC_LATS, MERC_OFFS)),
    Case('merc_grs80_ts45', 1803, meridian=10.0, p1=45.0, points=grid(10.0, MERC_LATS, MERC_OFFS)),
    Case('merc_clarke66_ts_south', 1801, meridian=170.0, p1=-30.0, fe=-200000.0,
         points=grid(170.0, MERC_LATS, MERC_OFFS)),
    Case('merc_sphere', 1800, meridian=0.0, radius=6371000.0, points=grid(0.0, MERC_LATS, MERC_OFFS)),
    Case('merc_sphere_ts45', 1800, meridian=-120.0, p1=45.0, fn=-50000.0, points=grid(-120.0, MERC_LATS, MERC_OFFS)),
    Case('mill', 1900, meridian=-90.0, radius=6371000.0, points=grid(-90.0, CYL_LATS, MERC_OFFS)),
    Case('mill_ellipse_code', 1903, meridian=30.0, points=grid(30.0, CYL_LATS, MERC_OFFS)),
    Case('eqc', 800, meridian=15.0, p1=30.0, radius=6371000.0, points=grid(15.0, CYL_LATS, MERC_OFFS)),
    Case('eqc_equator', 803, meridian=-150.0, points=grid(-150.0, CYL_LATS, MERC_OFFS)),
    Case('cass_grs80', 503, meridian=-3.0, y0=40.0, points=grid(-3.0, CASS_LATS, CASS_OFFS)),
    Case('cass_airy', 509, meridian=-2.0, y0=49.0, points=grid(-2.0, CASS_LATS, CASS_OFFS)),
    Case('cass_sphere', 500, meridian=30.0, y0=20.0,
         points=grid(30.0, [-89.0, -45.0, -1.5, 0.0, 0.5, 1.5, 30.0, 60.0, 89.0],
                     [-88.0, -60.0, -10.0, 0.0, 3.0, 45.0, 88.5])),
    Case('cea_grs80_ts30', 603, flag=1, meridian=0.0, p1=30.0, points=grid(0.0, CYL_LATS, MERC_OFFS)),
    Case('cea_clarke66', 601, flag=1, meridian=100.0, points=grid(100.0, CYL_LATS, MERC_OFFS)),
    Case('cea_sphere_ts45', 600, flag=1, meridian=-45.0, p1=45.0, points=grid(-45.0, CYL_LATS, MERC_OFFS)),
    Case('tcea_sphere', 600, flag=2, meridian=20.0, y0=10.0, points=grid(20.0, TR_LATS + [0.5], TR_OFFS)),
    Case('tcea_clarke66', 601, flag=2, meridian=-75.0, y0=30.0, points=grid(-75.0, TR_LATS, TR_OFFS)),
    Case('tcea_intl', 602, flag=2, meridian=10.0, y0=0.0, points=grid(10.0, TR_LATS, TR_OFFS)),
    Case('ocea_sphere_south_pole', 600, flag=3, line=(40.0, -100.0, 50.0, -60.0),
         points=grid(-80.0, OB_LATS, OB_OFFS)),
    Case('ocea_sphere_north_pole', 600, flag=3, line=(10.0, 30.0, 30.0, 80.0), points=grid(55.0, OB_LATS, OB_OFFS)),
    Case('ocea_sphere_equator_first', 600, flag=3, line=(0.0, 10.0, 35.0, 50.0), points=grid(30.0, OB_LATS, OB_OFFS)),
    Case('ocea_sphere_beyond', 600, flag=3, line=(-20.0, 10.0, -40.0, 60.0), points=grid(35.0, OB_LATS, OB_OFFS)),
    Case('ocea_clarke66', 601, flag=3, line=(40.0, -100.0, 50.0, -60.0), points=grid(-80.0, OB_LATS, OB_OFFS)),
    Case('ocea_intl_equator_first', 602, flag=3, line=(0.0, 20.0, 30.0, 60.0), points=grid(40.0, OB_LATS, OB_OFFS)),
    Case('ocea_intl_south', 602, flag=3, line=(-20.0, 10.0, -40.0, 60.0), points=grid(35.0, OB_LATS, OB_OFFS)),
]


def main():
    write_header(['PROJ reference table for the Mercator, Miller, equidistant cylindrical, Cassini and',
                  'cylindrical equal-area tests.'],
                 'geodesy_cyl_proj', inverse_input=True)
    print('case,proj_code,flag,meridian,parallel1,y0,lat_line1,lon_line1,lat_line2,lon_line2,'
          'false_easting,false_northing,radius')
    for c in CASES:
        print('case,%s,%d,%d,%r,%r,%r,%r,%r,%r,%r,%r,%r,%r' % ((c.name, c.code, c.flag, c.meridian, c.p1, c.y0)
                                                             + tuple(c.line) + (c.fe, c.fn, c.radius)))
    print('point,case,lon,lat,e_proj,n_proj,lon_proj_inv,lat_proj_inv,e_script,n_script,lon_script,lat_script')
    for c in CASES:
        definition = c.proj()
        fwd_form, inv_form = script_forms(c)
        proj_fwd = [None] * len(c.pts)
        proj_inv = [None] * len(c.pts)
        if definition:
            cmd, rows = run_proj(definition, c.pts)
            print('# command: %s' % ' '.join(cmd))
            ok = [i for i, r in enumerate(rows) if r[0] != '*']
            for i in ok:
                proj_fwd[i] = (float(rows[i][0]), float(rows[i][1]))
            cmd, inv = run_proj(definition, [proj_fwd[i] for i in ok], inverse=True)
            print('# command: %s' % ' '.join(cmd))
            for i, r in zip(ok, inv):
                proj_inv[i] = (float(r[0]), float(r[1]))
        for i, (lon, lat) in enumerate(c.pts):
            ours = fwd_form(c, lon, lat) if fwd_form else (NAN, NAN)
            ref = proj_fwd[i] or (ours if fwd_form else None)
            if ref is None:
                continue
            back = inv_form(c, *ref) if inv_form else (NAN, NAN)
            pinv = proj_inv[i] or (NAN, NAN)
            pf = proj_fwd[i] or (NAN, NAN)
            print('point,%s,%r,%r,%s,%s,%s,%s,%s,%s,%s,%s' % (c.name, lon, lat, num(pf[0]), num(pf[1]), num(pinv[0]),
                                                           num(pinv[1]), num(ours[0]), num(ours[1]), num(back[0]),
                                                           num(back[1])))


if __name__ == '__main__':
    sys.exit(main())
