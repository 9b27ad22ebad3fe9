#!/usr/bin/env python3
"""Reference table for the azimuthal projections: stereographic (33),
orthographic (27), gnomonic (13), azimuthal equidistant with Guam and the
Micronesian zones (2), Lambert azimuthal equal area (15) and the general
perspective, vertical (12) and tilted (11).

Two references for every point:
- PROJ's `proj` with the same projection where PROJ has it (stere, ortho,
  gnom, aeqd with +guam and the zone origins, laea, nsper and tpers on
  spheres); 'nan' where PROJ has no peer or refuses the point;
- this script's own evaluation of the library's formulas in 50-digit
  arithmetic (mpmath), with the library's result code: it judges what PROJ
  cannot (the ellipsoidal perspective and its horizon, the Micronesian
  series beyond 100 km, windows across the 180th meridian, antipodes).

Usage: python3 tools/geodesy_azimuthal_proj.py > tools/geodesy_azimuthal_proj.csv

Every command line used is written into the table as a '# command:' line.
Sections:
  case:  name, proj_code, flag, meridian, lat0, zone, radius, perspective
         height, centre height, tilt, azimuth, and the built-in false
         easting and northing of Guam and the zones
  point: case, longitude, latitude, PROJ's easting and northing, the
         script's result code, easting and northing
"""
import sys

import mpmath as mp

sys.dont_write_bytecode = True  # no cache files beside the scripts

from proj_oracle import num, proj_forward, write_header  # noqa: E402

mp.mp.dps = 50
PI = mp.pi
NAN = float('nan')

AXES = {
    0: None,
    1: (6378206.4, 6356583.8),        # Clarke 1866
    3: (6378137.0, 6356752.31414),    # GRS 1980
    10: (6377397.155, 6356078.96284), # Bessel 1841
}
GUAM = (mp.mpf('2.5263422879681667'), mp.mpf('0.23513889622400264'))
ZONES = {
    1: ('2.4114975932643', '0.16662511954864243', 39987.92, 60022.98),
    2: ('2.3466029460215476', '0.12830302988235806', 50000.0, 150000.0),
    3: ('2.761273178312831', '0.12156350351092907', 80122.82, 80747.24),
    4: ('2.650078134731212', '0.1301354336107344', 60000.0, 70000.0),
    5: ('2.5436718051234974', '0.2650267099783996', 28657.52, 67199.99),
    6: ('2.53307017084673', '0.24666767797046926', 5000.0, 5000.0),
    7: ('2.9910798222209323', '0.12369536259440851', 85000.0, 40000.0),
}


def deg(x):
    return x * 180 / PI


def rad(d):
    return mp.mpf(d) * PI / 180


class Case:
    def __init__(self, name, code, flag=0, meridian=0.0, lat0=0.0, zone=0, radius=6378137.0, h=0.0, h0=0.0,
                 tilt=0.0, azimuth=0.0, points=(), proj=True):
        self.name, self.code, self.flag, self.meridian, self.lat0, self.zone = name, code, flag, meridian, lat0, zone
        self.radius, self.h, self.h0, self.tilt, self.azimuth = radius, h, h0, tilt, azimuth
        self.pts, self.use_proj = list(points), proj
        self.family, self.ellipse = code // 100, code % 100
        self.sphere = self.ellipse == 0 or self.family in (13, 27)
        if self.ellipse:
            a, b = (mp.mpf(v) for v in AXES[self.ellipse])
            self.a, self.e2 = a, (a * a - b * b) / (a * a)
        else:
            self.a, self.e2 = mp.mpf(0), mp.mpf(0)
        self.e = mp.sqrt(self.e2)
        self.lam0, self.phi1 = rad(meridian), rad(lat0)
        self.fe = self.fn = 0.0
        if self.family == 2 and not self.sphere and flag == 2:
            self.lam0, self.phi1 = GUAM
            self.fe = self.fn = 50000.0
        if self.family == 2 and not self.sphere and flag == 3:
            lam, phi, self.fe, self.fn = ZONES[zone]
            self.lam0, self.phi1 = mp.mpf(lam), mp.mpf(phi)

    def earth(self):
        return '+a=%r +b=%r' % AXES[self.ellipse] if not self.sphere else '+R=%r' % self.radius

    def origin(self):
        return '+lat_0=%s +lon_0=%s' % (mp.nstr(deg(self.phi1), 17), mp.nstr(deg(self.lam0), 17))

    def proj(self):
        if not self.use_proj:
            return None
        f, e = self.family, self.earth()
        if f == 33:
            if self.flag == 4:
                ts = '+lat_0=%d +lat_ts=%r' % (-90 if self.lat0 < 0 else 90, self.lat0)
                return '+proj=stere %s +lon_0=%r %s' % (ts, self.meridian, e)
            k = '' if self.sphere else ('+k_0=0.994' if self.flag == 1 else '+k_0=0.9999')
            return '+proj=stere %s %s %s' % (self.origin(), k, e)
        if f == 27:
            return '+proj=ortho %s %s' % (self.origin(), e)
        if f == 13:
            return '+proj=gnom %s %s' % (self.origin(), e)
        if f == 2:
            if self.flag == 2 and not self.sphere:
                return '+proj=aeqd +guam %s +x_0=50000 +y_0=50000 %s' % (self.origin(), e)
            return '+proj=aeqd %s +x_0=%r +y_0=%r %s' % (self.origin(), self.fe, self.fn, e)
        if f == 15:
            return '+proj=laea %s %s' % (self.origin(), e)
        if f == 12:
            return '+proj=nsper %s +h=%r %s' % (self.origin(), self.h, e)
        if f == 11:
            return '+proj=tpers %s +h=%r +tilt=%r +azi=%r %s' % (self.origin(), self.h, self.tilt, self.azimuth, e)
        return None


def wrapped(c, lon):
    d = rad(lon) - c.lam0
    return d + 2 * PI if d < -PI else (d - 2 * PI if d > PI else d)


def window_out(c, lon, half):
    d = mp.mpf(lon) - mp.mpf(c.meridian)
    d = d - 360 if d > 180 else (d + 360 if d < -180 else d)
    return abs(d) > half


def tsfn(c, phi):
    es = c.e * mp.sin(phi)
    return mp.tan(PI / 4 - phi / 2) / ((1 - es) / (1 + es)) ** (c.e / 2)


def msfn(c, phi):
    return mp.cos(phi) / mp.sqrt(1 - c.e2 * mp.sin(phi) ** 2)


def stere(c, lon, lat):
    phi, dl = rad(lat), wrapped(c, lon)
    polar = c.flag in (1, 4)
    if polar:
        south = c.lat0 < 0
        if (lat > 80) if south else (lat < -80):
            return -1, None
    elif window_out(c, lon, 170 if c.flag == 2 else 90):
        return -1, None
    if c.sphere:
        r = mp.mpf(c.radius)
        if polar:
            f = r * (1 + mp.sin(abs(rad(c.lat0)))) if c.flag == 4 else 2 * r
            t = mp.tan(PI / 4 + (phi if south else -phi) / 2)
            return 0, (f * t * mp.sin(dl), (f if south else -f) * t * mp.cos(dl))
        p1 = c.phi1
        k = 2 / (1 + mp.sin(p1) * mp.sin(phi) + mp.cos(p1) * mp.cos(phi) * mp.cos(dl))
        return 0, (r * k * mp.cos(phi) * mp.sin(dl),
                   r * k * (mp.cos(p1) * mp.sin(phi) - mp.sin(p1) * mp.cos(phi) * mp.cos(dl)))
    a = c.a
    if polar:
        s = -1 if south else 1
        ph, d = s * phi, s * dl
        t = tsfn(c, ph)
        pole = mp.sqrt((1 + c.e) ** (1 + c.e) * (1 - c.e) ** (1 - c.e))
        if c.flag == 1:
            rho = 2 * a * mp.mpf('0.994') * t / pole
        elif abs(c.lat0) == 90:  # true scale at the pole: scale 1 there
            rho = 2 * a * t / pole
        else:
            pc = abs(rad(c.lat0))
            rho = a * msfn(c, pc) * t / tsfn(c, pc)
        return 0, (s * rho * mp.sin(d), -s * rho * mp.cos(d))
    k0 = mp.mpf('0.9999')
    chi = PI / 2 - 2 * mp.atan(tsfn(c, phi))
    chi1 = PI / 2 - 2 * mp.atan(tsfn(c, c.phi1))
    m1 = msfn(c, c.phi1)
    big_a = 2 * a * k0 * m1 / (mp.cos(chi1) * (1 + mp.sin(chi1) * mp.sin(chi) + mp.cos(chi1) * mp.cos(chi) * mp.cos(dl)))
    return 0, (big_a * mp.cos(chi) * mp.sin(dl),
               big_a * (mp.cos(chi1) * mp.sin(chi) - mp.sin(chi1) * mp.cos(chi) * mp.cos(dl)))


def cos_c(c, phi, dl):
    return mp.sin(c.phi1) * mp.sin(phi) + mp.cos(c.phi1) * mp.cos(phi) * mp.cos(dl)


def oblique_xy(c, phi, dl, k):
    p1 = c.phi1
    return k * mp.cos(phi) * mp.sin(dl), k * (mp.cos(p1) * mp.sin(phi) - mp.sin(p1) * mp.cos(phi) * mp.cos(dl))


def ortho(c, lon, lat):
    phi, dl = rad(lat), wrapped(c, lon)
    cc = cos_c(c, phi, dl)
    tol = mp.mpf('1e-9') if c.lat0 in (0, 90, -90) else mp.mpf('1e-11')
    if abs(cc) < tol:
        cc = 0
    if cc < 0:
        return -1, None
    return 0, oblique_xy(c, phi, dl, mp.mpf(c.radius))


def gnom(c, lon, lat):
    phi, dl = rad(lat), wrapped(c, lon)
    cc = cos_c(c, phi, dl)
    if cc <= 0:
        return -1, (0, 0)
    if abs(c.lat0) == 90:
        if (lat > -30) if c.lat0 < 0 else (lat < 30):
            return -1, (0, 0)
    elif lat < c.lat0 - 60 or lat > c.lat0 + 60 or window_out(c, lon, 60):
        return -1, None
    return 0, oblique_xy(c, phi, dl, mp.mpf(c.radius) / cc)


def meridian_distance(c, phi):
    return geodesic_meridian(c, phi)


def geodesic_meridian(c, phi):
    e2 = c.e2
    e4, e6 = e2 * e2, e2 ** 3
    e0 = 1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256
    e1 = 3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024
    e2c = 15 * e4 / 256 + 45 * e6 / 1024
    e3 = 35 * e6 / 3072
    return c.a * (e0 * phi - e1 * mp.sin(2 * phi) + e2c * mp.sin(4 * phi) - e3 * mp.sin(6 * phi))


def aeqd(c, lon, lat):
    phi, dl = rad(lat), wrapped(c, lon)
    if c.sphere:
        r = mp.mpf(c.radius)
        if c.flag not in (2, 3):
            north = c.lat0 == 90
            rho = r * (PI / 2 - phi if north else PI / 2 + phi)
            return 0, (rho * mp.sin(dl), (-rho if north else rho) * mp.cos(dl))
        cc = cos_c(c, phi, dl)
        if abs(cc + 1) < mp.mpf('1e-40'):
            return -2, None
        cc = max(min(cc, 1), -1)
        cv = mp.acos(cc)
        k = cv / mp.sin(cv) if cv != 0 else 1
        return 0, oblique_xy(c, phi, dl, r * k)
    if c.flag == 1:
        north = c.lat0 == 90
        mp_ = meridian_distance(c, PI / 2)
        m = meridian_distance(c, phi)
        rho = mp_ - m if north else mp_ + m
        return 0, (rho * mp.sin(dl), (-rho if north else rho) * mp.cos(dl))
    box = (15, 150) if c.flag == 2 else (30, 180)
    if lat < 0 or lat > box[0] or lon < 135 or lon > box[1]:
        return -1, None
    a, e2 = c.a, c.e2
    if c.flag == 2:
        w = 1 - e2 * mp.sin(phi) ** 2
        x = a * dl * mp.cos(phi) / mp.sqrt(w)
        y = meridian_distance(c, phi) - meridian_distance(c, c.phi1) + x * x * mp.tan(phi) * mp.sqrt(w) / (2 * a)
        return 0, (x + 50000, y + 50000)
    p1 = c.phi1
    n1 = a / mp.sqrt(1 - e2 * mp.sin(p1) ** 2)
    n = a / mp.sqrt(1 - e2 * mp.sin(phi) ** 2)
    g = c.e * mp.sin(p1) / mp.sqrt(1 - e2)
    hc = c.e * mp.cos(p1) / mp.sqrt(1 - e2)
    psi = mp.atan((1 - e2) * mp.tan(phi) + e2 * n1 * mp.sin(p1) / (n * mp.cos(phi)))
    az = mp.atan2(mp.sin(dl), mp.cos(p1) * mp.tan(psi) - mp.sin(p1) * mp.cos(dl))
    if mp.sin(dl) == 0 or mp.sin(az) == 0:
        s = mp.asin(mp.cos(p1) * mp.sin(psi) - mp.sin(p1) * mp.cos(psi))
        s = -s if mp.cos(az) < 0 else s
    else:
        s = mp.asin(max(min(mp.sin(dl) * mp.cos(psi) / mp.sin(az), 1), -1))
    h = hc * mp.cos(az)
    cv = n1 * s * (1 - s * s * h * h * (1 - h * h) / 6 + (s * s / 8) * g * h * (1 - 2 * h * h) +
                   (s * s / 120) * (h * h * (4 - 7 * h) - 3 * g * g * (1 - 7 * h * h)) - (s ** 5 / 48) * g * h)
    return 0, (cv * mp.sin(az) + c.fe, cv * mp.cos(az) + c.fn)


def qfn(c, phi):
    s = mp.sin(phi)
    if c.e == 0:
        return 2 * s
    return (1 - c.e2) * (s / (1 - c.e2 * s * s) - mp.log((1 - c.e * s) / (1 + c.e * s)) / (2 * c.e))


def laea(c, lon, lat):
    phi, dl = rad(lat), wrapped(c, lon)
    g = mp.cos(phi) * mp.cos(dl) if c.flag == 3 else cos_c(c, phi, dl)
    if abs(g + 1) < mp.mpf('1e-40'):
        return -3, None
    polar = c.flag not in (2, 3)
    north = c.lat0 == 90
    if c.sphere:
        r = mp.mpf(c.radius)
        if polar:
            rho = 2 * r * (mp.sin(PI / 4 - phi / 2) if north else mp.cos(PI / 4 - phi / 2))
            return 0, (rho * mp.sin(dl), (-rho if north else rho) * mp.cos(dl))
        return 0, oblique_xy(c, phi, dl, r * mp.sqrt(2 / (1 + g)))
    a = c.a
    q, qp = qfn(c, phi), qfn(c, PI / 2)
    if polar:
        rho = a * mp.sqrt(qp - q if north else qp + q)
        return 0, (rho * mp.sin(dl), (-rho if north else rho) * mp.cos(dl))
    beta, beta1 = mp.asin(q / qp), mp.asin(qfn(c, c.phi1) / qp)
    rq = a * mp.sqrt(qp / 2)
    d = a * msfn(c, c.phi1) / (rq * mp.cos(beta1))
    b = rq * mp.sqrt(2 / (1 + mp.sin(beta1) * mp.sin(beta) + mp.cos(beta1) * mp.cos(beta) * mp.cos(dl)))
    return 0, (b * d * mp.cos(beta) * mp.sin(dl),
               (b / d) * (mp.cos(beta1) * mp.sin(beta) - mp.sin(beta1) * mp.cos(beta) * mp.cos(dl)))


def tilt(c, x, y, h):
    gm, om = rad(c.azimuth), rad(c.tilt)
    up = y * mp.cos(gm) + x * mp.sin(gm)
    big_a = up * mp.sin(om) / h + mp.cos(om)
    return (x * mp.cos(gm) - y * mp.sin(gm)) * mp.cos(om) / big_a, up / big_a


def perspective(c, lon, lat):
    phi, dl = rad(lat), wrapped(c, lon)
    h = mp.mpf(c.h)
    if c.sphere:
        r = mp.mpf(c.radius)
        p = 1 + h / r
        cc = cos_c(c, phi, dl)
        if 1 / p > cc:
            return -1, (0, 0)
        x, y = oblique_xy(c, phi, dl, r * (p - 1) / (p - cc))
    else:
        # The point seen from the perspective point in earth-centred
        # coordinates (the meridian of the centre as x-z plane), projected
        # from it onto the plane through the centre's foot normal to the
        # vertical there: the ellipsoidal vertical perspective, without
        # Snyder's iteration.
        a, e2, p1 = c.a, c.e2, c.phi1
        h0 = mp.mpf(c.h0)
        n1 = a / mp.sqrt(1 - e2 * mp.sin(p1) ** 2)
        n = a / mp.sqrt(1 - e2 * mp.sin(phi) ** 2)
        eye = ((n1 + h0 + h) * mp.cos(p1), 0, ((1 - e2) * n1 + h0 + h) * mp.sin(p1))
        foot = ((n1 + h0) * mp.cos(p1), 0, ((1 - e2) * n1 + h0) * mp.sin(p1))
        pt = (n * mp.cos(phi) * mp.cos(dl), n * mp.cos(phi) * mp.sin(dl), (1 - e2) * n * mp.sin(phi))
        up = (mp.cos(p1), 0, mp.sin(p1))
        normal = (mp.cos(phi) * mp.cos(dl), mp.cos(phi) * mp.sin(dl), mp.sin(phi))
        if sum((eye[i] - pt[i]) * normal[i] for i in range(3)) < 0:
            return -1, (0, 0)
        # The plane through the centre's foot normal to `up`; the ray from the
        # eye through the point meets it at eye + t (pt - eye).
        ray = [pt[i] - eye[i] for i in range(3)]
        t = -sum((eye[i] - foot[i]) * up[i] for i in range(3)) / sum(ray[i] * up[i] for i in range(3))
        hit = [eye[i] + t * ray[i] - foot[i] for i in range(3)]
        east = (0, 1, 0)
        north = (-mp.sin(p1), 0, mp.cos(p1))
        x = sum(hit[i] * east[i] for i in range(3))
        y = sum(hit[i] * north[i] for i in range(3))
    if c.family == 11:
        x, y = tilt(c, x, y, h)
    return 0, (x, y)


FORMS = {33: stere, 27: ortho, 13: gnom, 2: aeqd, 15: laea, 12: perspective, 11: perspective}


def around(lon0, lat0, dlons, dlats):
    return [(lon0 + dl, max(-90.0, min(90.0, lat0 + dp))) for dp in dlats for dl in dlons]


def ring(lon0, lats, dlons):
    return [(lon0 + dl, lat) for lat in lats for dl in dlons]


OBL = around(0, 0, [-100.0, -60.0, -20.0, -1.0, 0.0, 0.5, 15.0, 45.0, 89.0, 150.0, 179.0],
             [-70.0, -30.0, -5.0, 0.0, 0.001, 10.0, 40.0])
POLE_N = [-80.0, -60.0, -10.0, 0.0, 35.0, 60.0, 75.0, 89.9, 90.0]
DLONS = [-179.0, -120.0, -45.0, 0.0, 30.0, 90.0, 180.0]


def shifted(lon0, lat0, pts):
    return [(lon0 + x, max(-90.0, min(90.0, lat0 + y))) for x, y in pts]


def zone_points(z):
    lam, phi = (float(deg(mp.mpf(v))) for v in ZONES[z][:2])
    return around(lam, phi, [-2.0, -0.9, -0.3, 0.0, 0.2, 0.6, 1.0], [-2.0, -0.9, -0.25, 0.0, 0.4, 0.9, 1.5])


GEO = 35786000.0
CASES = [
    Case('stere_n_clarke66', 3301, 1, -100.0, 90.0, points=ring(-100.0, POLE_N + [-80.001], DLONS)),
    Case('stere_s_grs80', 3303, 1, 140.0, -90.0, points=ring(140.0, [-p for p in POLE_N] + [80.001], DLONS)),
    Case('stere_ts_s71', 3303, 4, 0.0, -71.0, points=ring(0.0, [-90.0, -85.0, -71.0, -40.0, 0.0, 60.0, 80.0],
                                                           DLONS)),
    Case('stere_ts_n60', 3310, 4, 10.0, 60.0, points=ring(10.0, [-80.0, -20.0, 45.0, 60.0, 88.0, 90.0], DLONS)),
    Case('stere_ts_pole', 3303, 4, 0.0, 90.0, points=ring(0.0, [-30.0, 50.0, 89.0, 90.0], DLONS)),
    Case('stere_oblique', 3303, 2, 8.0, 46.0, points=shifted(8.0, 46.0, [(x, y) for x, y in
                                                                        [(p[0], p[1] / 1.5) for p in OBL]])
         + [(-162.0, 0.0), (178.0, 0.0), (-161.999, 10.0)]),
    Case('stere_equatorial', 3303, 3, 150.0, 0.0, points=shifted(150.0, 0.0, OBL) + [(-120.0, 0.0), (-120.001, 5.0)]),
    Case('stere_sphere_obl', 3300, 2, 10.0, 30.0, points=shifted(10.0, 30.0, OBL) + [(-170.0, -30.0)]),
    Case('stere_sphere_ts', 3300, 4, 0.0, -60.0, points=ring(0.0, [-90.0, -60.0, -10.0, 50.0, 80.0], DLONS)),
    Case('stere_sphere_n', 3300, 1, 45.0, 90.0, points=ring(45.0, POLE_N, DLONS)),
    Case('ortho_oblique', 2703, 0, -100.0, 40.0, radius=6371000.0, points=shifted(-100.0, 40.0, OBL)),
    Case('ortho_south', 2700, 0, 60.0, -90.0, points=ring(60.0, [-90.0, -50.0, -1.0, 0.0, 0.5], DLONS)),
    Case('ortho_equatorial', 2700, 0, 170.0, 0.0, points=shifted(170.0, 0.0, OBL)),
    Case('gnom_oblique', 1300, 0, 0.0, 45.0, points=shifted(0.0, 45.0, OBL) + [(10.0, 45.0), (60.0, 50.0)]),
    Case('gnom_south', 1300, 0, -30.0, -90.0, points=ring(-30.0, [-90.0, -80.0, -45.0, -30.0, -29.999], DLONS)),
    Case('gnom_equatorial', 1300, 0, 170.0, 0.0, points=shifted(170.0, 0.0, OBL) + [(-130.0, 0.0), (-129.999, 0.0)]),
    Case('aeqd_sphere_obl', 200, 2, 60.0, -30.0, points=shifted(60.0, -30.0, OBL) + [(-120.0, 30.0)]),
    Case('aeqd_sphere_eq', 200, 3, -170.0, 0.0, points=shifted(-170.0, 0.0, OBL) + [(10.0, 0.0)]),
    Case('aeqd_sphere_n', 200, 1, 0.0, 90.0, points=ring(0.0, POLE_N + [-90.0], DLONS)),
    Case('aeqd_south_clarke66', 201, 1, 20.0, -90.0, points=ring(20.0, [-p for p in POLE_N] + [90.0], DLONS)),
    Case('aeqd_guam', 201, 2, points=around(144.748750706, 13.472466353, [-9.7, -1.0, -0.3, 0.0, 0.2, 1.0, 5.2],
                                            [-13.4, -1.0, -0.2, 0.0, 0.3, 1.0, 1.5, 2.6])),
]
CASES += [Case('micronesia_%d' % z, 201, 3, zone=z, points=zone_points(z)) for z in range(1, 8)]
CASES += [
    Case('laea_sphere_n', 1500, 1, -40.0, 90.0, points=ring(-40.0, POLE_N + [-90.0], DLONS)),
    Case('laea_sphere_obl', 1500, 2, 100.0, 35.0, points=shifted(100.0, 35.0, OBL) + [(-80.0, -35.0)]),
    Case('laea_sphere_eq', 1500, 3, -20.0, 0.0, points=shifted(-20.0, 0.0, OBL) + [(160.0, 0.0), (160.0, 20.0)]),
    Case('laea_s_grs80', 1503, 1, 0.0, -90.0, points=ring(0.0, [-p for p in POLE_N], DLONS)),
    Case('laea_n_clarke66', 1501, 1, -100.0, 90.0, points=ring(-100.0, POLE_N, DLONS)),
    Case('laea_obl_grs80', 1503, 2, 10.0, 52.0, points=shifted(10.0, 52.0, OBL) + [(-170.0, -52.0)]),
    Case('laea_eq_bessel', 1510, 3, 170.0, 0.0, points=shifted(170.0, 0.0, OBL)),
    Case('nsper_sphere', 1200, 0, -100.0, 40.0, radius=6371000.0, h=GEO, points=shifted(-100.0, 40.0, OBL)),
    Case('nsper_sphere_low', 1200, 0, 20.0, -10.0, h=5 * 6378137.0, points=shifted(20.0, -10.0, OBL)),
    Case('tpers_sphere', 1100, 0, 10.0, 50.0, h=1000000.0, tilt=30.0, azimuth=60.0,
         points=shifted(10.0, 50.0, [(x / 10, y / 10) for x, y in OBL])),
    Case('tpers_sphere_up', 1100, 0, -75.0, -20.0, h=2500000.0, tilt=-15.0, azimuth=200.0,
         points=shifted(-75.0, -20.0, [(x / 8, y / 8) for x, y in OBL])),
    Case('nsper_grs80', 1203, 0, -100.0, 40.0, h=GEO, proj=False,
         points=shifted(-100.0, 40.0, OBL) + [(80.0, -40.0), (-100.0, -60.0)]),
    Case('nsper_grs80_h0', 1203, 0, 140.0, -35.0, h=800000.0, h0=1500.0, proj=False,
         points=shifted(140.0, -35.0, [(x / 4, y / 4) for x, y in OBL])),
    Case('tpers_grs80', 1103, 0, 10.0, 50.0, h=1000000.0, tilt=30.0, azimuth=60.0, proj=False,
         points=shifted(10.0, 50.0, [(x / 10, y / 10) for x, y in OBL])),
]


def main():
    write_header(['Reference table for the azimuthal projection tests.'], 'geodesy_azimuthal_proj', mp=mp)
    print('case,proj_code,flag,meridian,lat0,zone,radius,perspective,center_height,tilt,azimuth,false_easting,'
          'false_northing')
    for c in CASES:
        print('case,%s,%d,%d,%r,%r,%d,%r,%r,%r,%r,%r,%r,%r' % (c.name, c.code, c.flag, c.meridian, c.lat0, c.zone,
                                                             c.radius, c.h, c.h0, c.tilt, c.azimuth, c.fe, c.fn))
    print('point,case,lon,lat,e_proj,n_proj,code,e_script,n_script')
    for c in CASES:
        proj_en = proj_forward(c.proj(), c.pts)
        for i, (lon, lat) in enumerate(c.pts):
            pf = proj_en[i]
            code, xy = FORMS[c.family](c, lon, lat)
            xy = (NAN, NAN) if xy is None else (float(xy[0]), float(xy[1]))
            print('point,%s,%r,%r,%s,%s,%d,%s,%s' % (c.name, lon, lat, num(pf[0]), num(pf[1]), code, num(xy[0]),
                                                    num(xy[1])))


if __name__ == '__main__':
    sys.exit(main())
