"""Transverse Mercator and UTM reference cases shared by the oracle scripts.

Each case is one GEO_REC set-up (projection code, zone, hemisphere, origin,
false origin, scale factor, sphere radius) with its PROJ description and a
grid of (longitude, latitude) points: rows of central-meridian offsets times
latitudes, in both hemispheres where the case allows.
"""

# Axes (a, b) in metres by ellipse code, as the library's ellipse table.
AXES = {
    1: (6378206.4, 6356583.8),        # Clarke 1866
    3: (6378137.0, 6356752.31414),    # GRS 1980
    4: (6378135.0, 6356750.519915),   # WGS 72
    6: (6378245.0, 6356863.0188),     # Krassovsky
    7: (6378388.0, 6356911.94613),    # International 1924
    9: (6377563.396, 6356256.91),     # Airy 1830
    10: (6377397.155, 6356078.96284), # Bessel 1841
}

# Offsets from the central meridian, degrees: up to 3 inside a zone with its
# overlap, beyond 3 where the truncated series departs from the exact
# projection.
NEAR_OFFSETS = [-3.0, -2.5, -1.25, -0.5, 0.0, 0.3, 1.0, 2.0, 2.75, 3.0]
FAR_OFFSETS = [-10.0, -8.0, -6.0, -4.0, 4.0, 6.0, 8.0, 10.0]
NORTH_LATS = [0.0, 0.4, 5.0, 23.5, 45.0, 60.0, 72.5, 84.0]
SOUTH_LATS = [-84.0, -72.5, -60.0, -45.0, -23.5, -5.0, -0.4, 0.0]
BOTH_LATS = [-70.0, -45.0, -12.0, -0.7, 0.0, 0.7, 12.0, 45.0, 70.0]


# Scale factors of the families that keep their own whatever the module's
# value: the British grid (43 to 45) and the New Zealand grids (50, 51).
FIXED_SCALE = {43: 0.999601272, 44: 0.999601272, 45: 0.999601272, 50: 0.9996, 51: 0.9996}


class Case:
    def __init__(self, name, proj_code, zone=0, y0=0.0, meridian=0.0, fe=0.0, fn=0.0,
                 tm_scale=0.9999, radius=0.0, lats=None, proj=None):
        self.name = name
        self.proj_code = proj_code
        self.family = proj_code // 100
        self.ellipse = proj_code % 100
        self.zone = zone
        self.y0 = y0
        self.meridian = meridian if self.family != 35 else 6.0 * zone - 183.0
        self.fe = fe
        self.fn = fn
        self.tm_scale = tm_scale  # the module's scale factor while the case runs
        self.radius = radius
        self.lats = lats
        self.proj = proj  # PROJ description without the algorithm choice

    def axes(self):
        return AXES[self.ellipse] if self.ellipse else (self.radius, self.radius)

    def earth(self):
        if self.ellipse == 0:
            return '+R=%r' % self.radius
        a, b = AXES[self.ellipse]
        return '+a=%r +b=%r' % (a, b)

    def points(self, offsets):
        return [(self.meridian + d, lat) for lat in self.lats for d in offsets]


def utm(name, zone, ellipse, south):
    c = Case(name, 3500 + ellipse, zone=zone, y0=-1.0 if south else 0.0,
             lats=SOUTH_LATS if south else NORTH_LATS)
    c.proj = '+proj=utm +zone=%d%s %s' % (zone, ' +south' if south else '', c.earth())
    return c


def tmerc(name, proj_code, meridian, y0, fe, fn, tm_scale, radius=0.0):
    c = Case(name, proj_code, y0=y0, meridian=meridian, fe=fe, fn=fn, tm_scale=tm_scale,
             radius=radius, lats=BOTH_LATS)
    k = FIXED_SCALE.get(c.family, tm_scale)
    c.proj = '+proj=tmerc +lat_0=%r +lon_0=%r +k_0=%r +x_0=%r +y_0=%r %s' % (
        y0, meridian, k, fe, fn, c.earth())
    return c


CASES = [
    utm('utm31n_grs80', 31, 3, False),
    utm('utm1n_clarke1866', 1, 1, False),
    utm('utm1s_bessel', 1, 10, True),
    utm('utm60n_airy', 60, 9, False),
    utm('utm60s_intl1924', 60, 7, True),
    utm('utm33s_wgs72', 33, 4, True),
    tmerc('tm_airy_k9996', 3409, -2.0, 49.0, 400000.0, -100000.0, 0.9996012717),
    tmerc('tm_krassovsky_south', 3406, 147.0, -10.0, 0.0, 0.0, 0.9999),
    tmerc('tm_grs80_k1', 3403, -117.0, 0.0, 250000.0, 5000.0, 1.0),
    tmerc('tm50_grs80', 5003, 173.0, 0.0, 1600000.0, 10000000.0, 0.9999),
    tmerc('tm_sphere', 3400, 12.0, 0.0, 100000.0, 0.0, 0.9999, radius=6378137.0),
    tmerc('tm_sphere_origin', 3400, -60.0, 30.0, 0.0, 0.0, 1.0, radius=6371000.0),
    tmerc('osgb_east_airy', 4309, -2.0, 49.0, 400000.0, -100000.0, 0.9999),
    tmerc('osgb_west_airy', 4509, -2.0, 49.0, 400000.0, -100000.0, 1.0),
]

# UTM on a sphere: the series with e = 0 on the radius, compared with PROJ's
# exact spherical transverse Mercator with the UTM constants.
_s = Case('utm31n_sphere', 3500, zone=31, radius=6378137.0, lats=NORTH_LATS)
_s.proj = '+proj=tmerc +lon_0=3 +k_0=0.9996 +x_0=500000 +R=6378137.0'
CASES.append(_s)
