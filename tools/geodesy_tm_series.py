#!/usr/bin/env python3
"""Evaluates the library's transverse Mercator and UTM formulas independently
(plain Python, double precision) over the reference cases, for points near
and far from the central meridian, and writes the table that the geodesy
tests hold the library to where the truncated series departs from the exact
projection.

Usage: python3 tools/geodesy_tm_series.py > tools/geodesy_tm_series.csv

The formulas: Snyder's ellipsoidal series (8-9), (8-10) forward and (8-17),
(8-18) inverse with the meridian distance (3-21) and footpoint latitude
(3-26, three terms); on the sphere the exact forms (8-1), (8-3), (8-6),
(8-7); UTM with the zone meridian, k0 0.9996, its false origin and its
latitude and longitude window (status -1 outside). Columns: case,
longitude, latitude, forward status, easting, northing, and the inverse of
that easting and northing (longitude, latitude, status).
"""
import math
import sys

sys.dont_write_bytecode = True  # no cache files beside the scripts

from geodesy_tm_cases import CASES, FAR_OFFSETS, FIXED_SCALE, NEAR_OFFSETS

D2R = 0.017453292519943295
R2D = 57.29577951308232


class Model:
    def __init__(self, c):
        self.c = c
        self.sphere = c.ellipse == 0
        if self.sphere:
            self.a, self.e2 = (c.radius if c.family == 35 else 0.0), 0.0
        else:
            a, b = c.axes()
            self.a = a
            e = math.sqrt((a * a - b * b) / (a * a))
            self.e2 = e * e
        e2 = self.e2
        self.ep2 = e2 / (1 - e2) if e2 > 0 else 0.0
        e4, e6 = e2 * e2, e2 * e2 * e2
        self.m_e0 = 1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256
        self.m_e1 = 3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024
        self.m_e2 = 15 * e4 / 256 + 45 * e6 / 1024
        self.m_e3 = 35 * e6 / 3072
        r = math.sqrt(1 - e2)
        e1p = (1 - r) / (1 + r)
        self.j1 = 3 * e1p / 2 - 27 * e1p ** 3 / 32
        self.j2 = 21 * e1p ** 2 / 16 - 55 * e1p ** 4 / 32
        self.j3 = 151 * e1p ** 3 / 96
        if c.family == 35:
            self.lam0 = (6.0 * c.zone - 183.0) * D2R
            self.k0 = 0.9996
            self.m0 = 0.0
            self.fe, self.fn = 500000.0, (10000000.0 if c.y0 < 0 else 0.0)
            md = self.lam0 * R2D
            self.lat_win = (-84.0, 0.0) if c.y0 != 0 else (0.0, 84.0)
            self.lon_win = (md - 10, md + 10)
        else:
            self.lam0 = c.meridian * D2R
            self.phi0 = c.y0 * D2R
            if c.family == 34:
                self.k0 = c.tm_scale
            else:
                self.k0 = 1.0 if self.sphere else FIXED_SCALE[c.family]
            self.m0 = self.meridian(self.phi0)
            self.fe, self.fn = c.fe, c.fn

    def meridian(self, phi):
        return self.a * (self.m_e0 * phi - self.m_e1 * math.sin(2 * phi) + self.m_e2 * math.sin(4 * phi)
                         - self.m_e3 * math.sin(6 * phi))

    def forward(self, lon, lat):
        phi = lat * D2R
        dl = lon * D2R - self.lam0
        if dl < -math.pi:
            dl += 2 * math.pi
        elif dl > math.pi:
            dl -= 2 * math.pi
        if self.c.family == 35:
            if lat > self.lat_win[1] or lat < self.lat_win[0]:
                return -1, None, None
            if lon > self.lon_win[1] or lon < self.lon_win[0]:
                return -1, None, None
            x, y = self.series_forward(phi, dl)
            return 0, x + self.fe, y + self.fn
        if self.sphere:
            return self.sphere_forward(phi, dl)
        if phi in (math.pi / 2, -math.pi / 2):
            return 0, self.fe, self.fn + self.k0 * (self.meridian(phi) - self.m0)
        x, y = self.series_forward(phi, dl)
        return 0, x + self.fe, y + self.fn

    def series_forward(self, phi, dl):
        k0, ep2 = self.k0, self.ep2
        m = self.meridian(phi)
        n = self.a / math.sqrt(1 - self.e2 * math.sin(phi) ** 2)
        t = math.tan(phi) ** 2
        c = ep2 * math.cos(phi) ** 2
        aa = dl * math.cos(phi)
        x = k0 * n * (aa + (1 - t + c) * aa ** 3 / 6
                      + (5 - 18 * t + t * t + 72 * c - 58 * ep2) * aa ** 5 / 120)
        y = k0 * (m - self.m0 + n * math.tan(phi) * (
            aa ** 2 / 2 + (5 - t + 9 * c + 4 * c * c) * aa ** 4 / 24
            + (61 - 58 * t + t * t + 600 * c - 330 * ep2) * aa ** 6 / 720))
        return x, y

    def sphere_forward(self, phi, dl):
        r, k0 = self.c.radius, self.k0
        if phi * R2D > 89.98333333:
            phi = 1.570505438528053
        if phi * R2D < -89.98333333:
            phi = -1.570505438528053
        b = math.cos(phi) * math.sin(dl)
        if b in (1.0, -1.0):
            return -1, None, None
        x = 0.5 * r * k0 * math.log((1 + b) / (1 - b))
        c = math.cos(dl)
        if abs(c) <= 1e-8:
            c = 0.0
        t = math.tan(phi)
        ang = 0.0 if (t == 0 and c == 0) else math.atan2(t, c)
        y = r * k0 * (ang - self.phi0)
        return 0, self.fe + x, self.fn + y

    def inverse(self, e, n):
        x, y = e - self.fe, n - self.fn
        if self.sphere and self.c.family != 35:
            rk = self.c.radius * self.k0
            d = y / rk + self.phi0
            u = x / rk
            s = max(-1.0, min(1.0, math.sin(d) / math.cosh(u)))
            return self.finish((self.lam0 + math.atan2(math.sinh(u), math.cos(d))) * R2D, math.asin(s) * R2D)
        mu = (y / self.k0 + self.m0) / (self.a * self.m_e0)
        phi1 = mu + self.j1 * math.sin(2 * mu) + self.j2 * math.sin(4 * mu) + self.j3 * math.sin(6 * mu)
        if phi1 in (math.pi / 2, -math.pi / 2):
            return self.finish(self.lam0 * R2D, 90.0 if y >= 0 else -90.0)
        w = 1 - self.e2 * math.sin(phi1) ** 2
        n1 = self.a / math.sqrt(w)
        r1 = self.a * (1 - self.e2) / math.sqrt(w ** 3)
        ep2 = self.ep2
        c1 = ep2 * math.cos(phi1) ** 2
        t1 = math.tan(phi1) ** 2
        d = x / (self.k0 * n1)
        f = n1 * math.tan(phi1) / r1
        phi = phi1 - f * (d ** 2 / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * ep2) * d ** 4 / 24
                          + (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * ep2 - 3 * c1 * c1) * d ** 6 / 720)
        dl = (d - (1 + 2 * t1 + c1) * d ** 3 / 6
              + (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * ep2 + 24 * t1 * t1) * d ** 5 / 120) / math.cos(phi1)
        return self.finish((self.lam0 + dl) * R2D, phi * R2D)

    @staticmethod
    def finish(lon, lat):
        if 180 < lon < 181:
            lon = 180.0
        elif -181 < lon < -180:
            lon = -180.0
        elif lon > 181:
            lon -= 360
        elif lon < -181:
            lon += 360
        lat = max(-90.0, min(90.0, lat))
        return lon, lat, (0 if -180 <= lon <= 180 else -1)


def main():
    print('# Independent evaluation of the transverse Mercator and UTM formulas.')
    print('# generated by: python3 tools/geodesy_tm_series.py > tools/geodesy_tm_series.csv')
    print('# python: %s' % sys.version.split()[0])
    print('case,lon,lat,status,easting,northing,inv_lon,inv_lat,inv_status')
    for c in CASES:
        m = Model(c)
        for lon, lat in c.points(NEAR_OFFSETS + FAR_OFFSETS):
            st, e, n = m.forward(lon, lat)
            if st != 0:
                print('%s,%r,%r,%d,,,,,' % (c.name, lon, lat, st))
                continue
            il, ip, ist = m.inverse(e, n)
            print('%s,%r,%r,%d,%r,%r,%r,%r,%d' % (c.name, lon, lat, st, e, n, il, ip, ist))


if __name__ == '__main__':
    sys.exit(main())
