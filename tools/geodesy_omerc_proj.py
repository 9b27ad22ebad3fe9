#!/usr/bin/env python3
"""Reference tables for the oblique Mercator (family 26) and the modified
transverse Mercator (family 24) tests.

Usage: python3 tools/geodesy_omerc_proj.py > tools/geodesy_omerc_proj.csv

Family 26 on the ellipsoid: PROJ's two-point omerc always applies its offset
along the central line, so the table uses PROJ's centre form
(+no_uoff +lat_0 +lonc +alpha +gamma +k_0=0.9996), with lonc and alpha from
this script's evaluation of the library's two-point set-up; the script
checks that evaluation against PROJ's two-point form (the same points, less
the offset along the central line) before it writes anything.
Family 26 on the sphere: PROJ's ob_tran about the pole of the great circle.
Family 24 has no peer: the table holds this script's evaluation of its
formulas, forward and inverse.

Every PROJ command line used is written into the table as a '# command:' line.
Sections:
  case:  name, proj_code, lat0 (centre), lat1, lon1, lat2, lon2, false
         easting, false northing, radius
  point: case, longitude, latitude, PROJ's easting and northing, PROJ's
         inverse of them
  mtm:   geo_flag, longitude, latitude, x, y, longitude and latitude of the
         inverse of (x, y)
"""
import math
import subprocess
import sys

AXES = {
    1: (6378206.4, 6356583.8),        # Clarke 1866
    3: (6378137.0, 6356752.31414),    # GRS 1980
    7: (6378388.0, 6356911.94613),    # International 1924
}
K0 = 0.9996


class Case:
    def __init__(self, name, code, lat0, lat1, lon1, lat2, lon2, fe=0.0, fn=0.0, radius=6378137.0):
        self.name, self.code, self.lat0 = name, code, lat0
        self.lat1, self.lon1, self.lat2, self.lon2 = lat1, lon1, lat2, lon2
        self.fe, self.fn, self.radius = fe, fn, radius
        self.ellipse = code % 100


CASES = [
    Case('two_points', 2603, 40.0, 35.0, -110.0, 45.0, -95.0, 500000.0, 0.0),
    Case('two_points_reversed', 2603, 40.0, 45.0, -95.0, 35.0, -110.0, 500000.0, 0.0),
    Case('south', 2601, -30.0, -25.0, 140.0, -38.0, 150.0, 0.0, 10000000.0),
    Case('across_antimeridian', 2607, 60.0, 55.0, 170.0, 65.0, -170.0),
    Case('equal_latitudes', 2603, 45.0, 45.0, 0.0, 45.0, 10.0),
    Case('sphere', 2600, 0.0, 35.0, -110.0, 45.0, -95.0),
    Case('sphere_first_on_equator', 2600, 0.0, 0.0, 10.0, 30.0, 40.0),
]


def wrap(x):
    return x + 2 * math.pi if x < -math.pi else (x - 2 * math.pi if x > math.pi else x)


def tfun(phi, e):
    es = e * math.sin(phi)
    return math.tan(math.pi / 4 - phi / 2) / ((1 - es) / (1 + es)) ** (e / 2)


def ellipsoid_setup(c):
    """The library's two-point set-up: lam0, gamma0, alpha_c and the centre's B, D, F."""
    a, b_ax = AXES[c.ellipse]
    e2 = (a * a - b_ax * b_ax) / (a * a)
    e = math.sqrt(e2)
    phic = math.radians(c.lat0)
    p1, p2 = math.radians(c.lat1), math.radians(c.lat2)
    l1, l2 = math.radians(c.lon1), math.radians(c.lon2)
    B = math.sqrt(1 + e2 * math.cos(phic) ** 4 / (1 - e2))
    D = B * math.sqrt(1 - e2) / (math.sqrt(1 - e2 * math.sin(phic) ** 2) * math.cos(phic))
    D = max(D, 1.0)
    F = D + math.sqrt(D * D - 1) if phic >= 0 else D - math.sqrt(D * D - 1)
    E = F * tfun(phic, e) ** B
    H, L = tfun(p1, e) ** B, tfun(p2, e) ** B
    Fp = E / H
    G = (Fp - 1 / Fp) / 2
    J = (E * E - L * H) / (E * E + L * H)
    P = (L - H) / (L + H)
    d12 = l1 - l2
    if d12 < -math.pi:
        d12 += 2 * math.pi
        l2 -= 2 * math.pi
    elif d12 > math.pi:
        d12 -= 2 * math.pi
        l2 += 2 * math.pi
    num = J * math.tan(B * d12 / 2)
    at = math.atan(num / P) if P != 0 else math.copysign(math.pi / 2, num)
    lam0 = wrap((l1 + l2) / 2 - at / B)
    gamma0 = math.atan(math.sin(B * wrap(l1 - lam0)) / G)
    alpha = math.asin(D * math.sin(gamma0))
    Gc = (F - 1 / F) / 2
    lonc = lam0 + math.asin(Gc * math.tan(gamma0)) / B
    A = a * B * K0 * math.sqrt(1 - e2) / (1 - e2 * math.sin(phic) ** 2)
    uoff = abs(A * math.atan(math.sqrt(D * D - 1) / math.cos(alpha)) / B) * (1 if phic >= 0 else -1)
    return math.degrees(lonc), math.degrees(alpha), alpha, uoff


def sphere_pole(c):
    p1, p2 = math.radians(c.lat1), math.radians(c.lat2)
    l1, l2 = math.radians(c.lon1), math.radians(c.lon2)
    num = math.cos(p1) * math.sin(p2) * math.cos(l1) - math.sin(p1) * math.cos(p2) * math.cos(l2)
    den = math.sin(p1) * math.cos(p2) * math.sin(l2) - math.cos(p1) * math.sin(p2) * math.sin(l1)
    lamp = math.atan2(num, den)
    if math.tan(p1) != 0:
        phip = math.atan(-math.cos(lamp - l1) / math.tan(p1))
    else:
        phip = math.atan(-math.cos(lamp - l2) / math.tan(p2))
    return math.degrees(phip), math.degrees(lamp)


def earth(c):
    return '+R=%r' % c.radius if c.ellipse == 0 else '+a=%r +b=%r' % AXES[c.ellipse]


def points(c):
    if c.ellipse == 0:
        lat, lon = (c.lat1 + c.lat2) / 2, (c.lon1 + c.lon2) / 2
    else:
        lat = c.lat0
        d = c.lon2 - c.lon1
        d = d - 360 if d > 180 else (d + 360 if d < -180 else d)
        lon = c.lon1 + d / 2
    # Between two points of equal latitude the central line's natural origin
    # lies a quarter turn away, and the mean longitude is the edge of the
    # map (B dlam = 90 degrees), where either sheet is right: not compared.
    offsets = (-12.0, -4.0, 1.5, 9.0) if c.lat1 == c.lat2 else (-12.0, -4.0, 0.0, 1.5, 9.0)
    out = []
    for dlat in (-8.0, -3.0, 0.0, 2.5, 7.0):
        for dlon in offsets:
            x = lon + dlon
            out.append((x - 360 if x > 180 else (x + 360 if x < -180 else x), lat + dlat))
    return out


def run(cmd, pts, fmt):
    out = subprocess.run(cmd + ['-f', fmt], input=''.join('%r %r\n' % p for p in pts), capture_output=True,
                         text=True, check=True).stdout
    rows = [line.split() for line in out.splitlines()]
    assert len(rows) == len(pts), (cmd, out)
    return rows


def proj_args(c):
    if c.ellipse == 0:
        phip, lamp = sphere_pole(c)
        return ['+proj=ob_tran', '+o_proj=merc', '+o_lat_p=%r' % phip, '+o_lon_p=90',
                '+lon_0=%r' % (lamp + 180), earth(c)]
    lonc, alpha_deg, alpha, uoff = ellipsoid_setup(c)
    centre = ['+proj=omerc', '+no_uoff', '+lat_0=%r' % c.lat0, '+lonc=%r' % lonc, '+alpha=%r' % alpha_deg,
              '+gamma=%r' % alpha_deg, '+k_0=%r' % K0, '+x_0=%r' % c.fe, '+y_0=%r' % c.fn] + earth(c).split()
    # The same projection in PROJ's two-point form, which keeps its offset
    # along the central line: the centre form less that offset.
    two = ['+proj=omerc', '+lat_0=%r' % c.lat0, '+lat_1=%r' % c.lat1, '+lon_1=%r' % c.lon1,
           '+lat_2=%r' % c.lat2, '+lon_2=%r' % c.lon2, '+k_0=%r' % K0, '+x_0=%r' % c.fe,
           '+y_0=%r' % c.fn] + earth(c).split()
    if c.lat1 == c.lat2:
        return centre  # PROJ's two-point form refuses points of equal latitude
    pts = points(c)
    a = run(['proj'] + centre, pts, '%.6f')
    b = run(['proj'] + two, pts, '%.6f')
    for r, s in zip(a, b):
        dx = float(r[0]) - uoff * math.sin(alpha) - float(s[0])
        dy = float(r[1]) - uoff * math.cos(alpha) - float(s[1])
        assert abs(dx) < 1e-3 and abs(dy) < 1e-3, (c.name, r, s, dx, dy)
    print('# checked against: %s' % ' '.join(['proj'] + two))
    return centre


def mtm_forward(lon, lat, flag):
    dl = wrap(math.radians(lon) + 2.6179938779914944)
    theta = 0.8625111 * dl
    rho = 4.1320402 - 0.04441727 * lat + 0.0064816 * math.sin(2 * math.radians(lat))
    x, y = rho * math.sin(theta), 1.561664 - rho * math.cos(theta)
    return (x * 1.5782828282828283, y * 1.5782828282828283) if flag == 1 else (x, y)


def mtm_inverse(x, y, flag):
    if flag == 1:
        x, y = x / 1.5782828282828283, y / 1.5782828282828283
    d = 1.561664 - y
    theta = math.atan(x / d) if d != 0 else 0.0
    if d < 0:
        theta += math.pi if x > 0 else (-math.pi if x < 0 else 0)
    lon = theta * 1.1594053688120651 * 57.29577951308232 - 150
    rho = math.hypot(x, d)
    phi = math.radians(60)
    for _ in range(100):
        nxt = ((0.0064816 * math.sin(2 * phi) + 4.1320402 - rho) / 0.04441727) * 0.017453292519943295
        done = abs(nxt - phi) <= 1e-7
        phi = nxt
        if done:
            break
    return lon, math.degrees(phi)


def main():
    version = subprocess.run(['proj'], capture_output=True, text=True).stderr.splitlines()[0]
    print('# Reference table for the oblique Mercator and modified transverse Mercator tests.')
    print('# generated by: python3 tools/geodesy_omerc_proj.py > tools/geodesy_omerc_proj.csv')
    print('# proj: %s' % version)
    print('case,proj_code,lat0,lat1,lon1,lat2,lon2,false_easting,false_northing,radius')
    for c in CASES:
        print('case,%s,%d,%r,%r,%r,%r,%r,%r,%r,%r' % (c.name, c.code, c.lat0, c.lat1, c.lon1, c.lat2, c.lon2,
                                                      c.fe, c.fn, c.radius))
    print('point,case,lon,lat,e_proj,n_proj,lon_proj_inv,lat_proj_inv')
    for c in CASES:
        args = proj_args(c)
        pts = points(c)
        fwd = run(['proj'] + args, pts, '%.6f')
        inv = run(['proj', '-I'] + args, [(float(r[0]), float(r[1])) for r in fwd], '%.12f')
        print('# command: %s' % ' '.join(['proj'] + args + ['-f', '%.6f']))
        print('# command: %s' % ' '.join(['proj', '-I'] + args + ['-f', '%.12f']))
        for (lon, lat), r, q in zip(pts, fwd, inv):
            print('point,%s,%r,%r,%s,%s,%s,%s' % (c.name, lon, lat, r[0], r[1], q[0], q[1]))
    print('mtm,flag,lon,lat,x,y,inv_lon,inv_lat')
    for flag in (1, 2):
        for lon in (-175.0, -160.0, -151.0, -150.0, -141.5, -130.0):
            for lat in (50.0, 54.5, 58.0, 63.0, 71.0):
                x, y = mtm_forward(lon, lat, flag)
                ilon, ilat = mtm_inverse(x, y, flag)
                print('mtm,%d,%r,%r,%.15g,%.15g,%.12f,%.12f' % (flag, lon, lat, x, y, ilon, ilat))


if __name__ == '__main__':
    sys.exit(main())
