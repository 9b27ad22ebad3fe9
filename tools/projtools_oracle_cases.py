"""Records of the projection-description cases and the built-in templates
(used by projtools_oracle.py)."""

NAN = float('nan')
INF = float('inf')


def proj(name, code, datum=47, **fields):
    rec = {'geo_proj_type': 2, 'geo_proj_name': name, 'geo_proj_code': code, 'datum_code': datum}
    rec.update(fields)
    return rec


# The angles every family shows, each in a different quadrant.
ANGLES = dict(geo_meridian=-0.25, geo_parallel1=51.47788, geo_parallel2=-33.5, geo_y0=12.75, geo_lat0=45.5,
              geo_lat_line1=-10.125, geo_lat_line2=20.0, geo_lon_line1=1.2, geo_lon_line2=-179.999999,
              geo_tilt=-12.5, geo_azimuth=275.125, geo_perspective=35786000.0, geo_center_height=12.5,
              false_easting=500000.0, false_northing=-10000000.25, geo_radius=6370997.0)

# Plain families: number -> name.
PLAIN = {1: 'ALBERS EQUAL AREA CONIC', 3: 'BIPOLAR OBLIQUE CONIC CONFORMAL', 4: 'BONNE', 5: 'CASSINI',
         7: 'EQUIDISTANT CONIC', 8: 'EQUIDISTANT CYLINDRICAL', 9: 'ECKERT IV', 10: 'ECKERT VI',
         11: 'GENERAL PERSPECTIVE TILTED', 12: 'GENERAL PERSPECTIVE VERTICAL', 13: 'GNOMONIC', 14: 'GS50',
         16: 'LAMBERT CONFORMAL CONIC', 17: 'LEE OBLATED', 18: 'MERCATOR', 19: 'MILLER CYLINDRICAL',
         20: 'MILLER OBLATED', 21: 'MODIFIED POLYCONIC', 22: 'MODIFIED STEREOGRAPHIC CONFORMAL',
         23: 'MODIFIED STEREOGRAPHIC CONFORMAL', 25: 'MOLLWEIDE', 26: 'OBLIQUE MERCATOR', 28: 'POLYCONIC',
         29: 'SINUSOIDAL', 34: 'TRANSVERSE MERCATOR', 36: 'VAN der GRINTEN', 37: 'Lambert I   North',
         38: 'Lambert II  Centre', 39: 'Lambert III Sud', 40: 'Lambert IV  Corse', 41: 'Lambert II  Carto',
         42: 'RD PROJECTION', 43: 'OSGB', 44: 'OSGB 2', 45: 'OSGB 3', 47: 'Lambert I   Carto',
         48: 'Lambert III Carto', 49: 'Lambert IV  Carto', 50: 'FAMILY 50', 51: 'FAMILY 51'}

# Families with aspects: number -> (name, [(flag, lat0)]).
ASPECTS = {2: ('AZIMUTHAL EQUIDISTANT', [(1, 90.0), (1, -90.0), (1, 45.0), (2, 45.5), (3, 0.0), (4, 0.0)]),
           6: ('CYLINDRICAL EQUAL AREA', [(0, 0.0), (1, 0.0), (2, 0.0), (3, 0.0), (4, 0.0)]),
           15: ('LAMBERT AZIMUTHAL EQUAL AREA', [(1, 90.0), (1, -90.0), (1, 89.0), (2, 45.5), (3, 0.0), (5, 0.0)]),
           24: ('MODIFIED TRANSVERSE MERCATOR', [(0, 0.0), (1, 0.0), (2, 0.0), (3, 0.0)]),
           27: ('ORTHOGRAPHIC', [(1, 90.0), (1, -90.0), (2, 45.5), (3, 0.0), (4, 0.0)]),
           33: ('STEREOGRAPHIC', [(1, 90.0), (1, -90.0), (1, 45.0), (2, 45.5), (3, 0.0), (4, 60.0), (5, 0.0),
                                  (6, 0.0)])}


def build_cases():
    cases = []
    for mode in (1, 0):
        for datum, model in ((0, 'sphere'), (47, 'wgs84')):
            for fam, name in PLAIN.items():
                cases.append(('f%d-%s-m%d' % (fam, model, mode), mode, proj(name, fam * 100, datum, **ANGLES)))
            for fam, (name, aspects) in ASPECTS.items():
                for flag, lat0 in aspects:
                    fields = dict(ANGLES, geo_flag=flag, geo_lat0=lat0)
                    cases.append(('f%d-flag%d-lat%r-%s-m%d' % (fam, flag, lat0, model, mode), mode,
                                  proj(name, fam * 100 + 1, datum, **fields)))
    # Geographic records and the datums with aliases and their own values.
    for datum in (47, 0, 3, 25, 101, 102, 147):
        cases.append(('geographic-datum%d' % datum, 1, {'geo_proj_type': 1, 'datum_code': datum, 'geo_radius': 6e6}))
    cases.append(('user-datum', 0, {'geo_proj_type': 1, 'datum_code': 20, 'major_axis': 6378388.0,
                                    'minor_axis': 6356911.94612, 'translation_tx': -87.5,
                                    'translation_ty': -98.25, 'translation_tz': -121.125}))
    cases.append(('user-datum-equal-axes', 0, {'geo_proj_type': 1, 'datum_code': 20, 'major_axis': 6371000.0,
                                               'minor_axis': 6371000.0}))
    # Failures.
    for ptype in (0, 3, -1):
        cases.append(('undefined-type%d' % ptype, 1, {'geo_proj_type': ptype, 'datum_code': 47}))
    for code in (0, 4600, 5200, -100, -150, 99, 2147483647):
        cases.append(('bad-code%d' % code, 1, proj('BAD', code)))
    for datum in (999, -1, 65):
        cases.append(('bad-datum%d' % datum, 1, proj('UTM', 3501, datum, geo_zone=31)))
    for zone in (0, 1, 7, 8, -1):
        cases.append(('ae-region%d' % zone, 1, proj('AZIMUTHAL EQUIDISTANT', 201, 25, geo_flag=3, geo_zone=zone)))
    for code, datum, zone in ((3000, 1927, 1), (3100, 1927, 1), (3200, 1927, 1), (3000, 1983, 2),
                              (3100, 1983, 2), (3200, 1983, 1), (3000, 1927, 99), (3100, 1950, 1)):
        cases.append(('state-plane-%d-%d-%d' % (code, datum, zone), 1,
                      proj('STATE PLANE', code, 25, geo_datum=datum, geo_zone=zone)))
    for y0 in (0.0, -1.0, 1.0, -0.0):
        cases.append(('utm-y0%r' % y0, 1, proj('UNIVERSAL TRANSVERSE MERCATOR', 3501, geo_zone=31, geo_y0=y0)))
    cases.append(('utm-zone-negative', 1, proj('UTM', 3501, geo_zone=-2147483648)))
    # Angles: rounding carries, zero, negative zero, hemispheres.
    for i, lon in enumerate((1.2, 0.0, -0.0, 359.9999999, 89.99999999, 12.016666666666667, -0.0001, 51.47788)):
        for mode in (1, 0):
            cases.append(('angle%d-m%d' % (i, mode), mode, proj('CASSINI', 500, 0, geo_meridian=lon, geo_y0=-lon)))
    # Extreme values: NaN, infinities and magnitudes beyond the buffers.
    for i, v in enumerate((NAN, INF, -INF, 1e300, -1e300, 1e40, 1e35, 2147483648.0, 2147483647.5, 5e-324)):
        for mode in (1, 0):
            fields = {k: v for k in ANGLES}
            cases.append(('extreme%d-m%d' % (i, mode), mode, proj('GENERAL PERSPECTIVE TILTED', 1101, 0, **fields)))
            cases.append(('extreme%d-om-m%d' % (i, mode), mode, proj('OBLIQUE MERCATOR', 2601, 47, **fields)))
        cases.append(('extreme%d-user-datum' % i, 0,
                      {'geo_proj_type': 1, 'datum_code': 20, 'major_axis': v, 'minor_axis': 6356752.0,
                       'translation_tx': v, 'translation_ty': -v, 'translation_tz': v}))
    cases.append(('name-full-36', 0, proj('N' * 35, 1800, 0)))
    return cases


CASES = build_cases()

# The 39 keys of a template section, in file order, with their fields.
TEMPLATE_KEYS = [
    ('CPF', 'cpf'), ('Geo proj name', 'geo_proj_name'), ('Geo points', 'geo_points'),
    ('Geo revision', 'geo_revision'), ('Geo proj type', 'geo_proj_type'), ('Geo zone', 'geo_zone'),
    ('Geo datum', 'geo_datum'), ('Geo Proj code', 'geo_proj_code'), ('Geo radius', 'geo_radius'),
    ('Geo meridian', 'geo_meridian'), ('Geo parallel1', 'geo_parallel1'), ('Geo parallel2', 'geo_parallel2'),
    ('Geo Lat0', 'geo_lat0'), ('Geo Y0', 'geo_y0'), ('Geo Lat line1', 'geo_lat_line1'),
    ('Geo Lat line2', 'geo_lat_line2'), ('Geo Lon line1', 'geo_lon_line1'), ('Geo Lon line2', 'geo_lon_line2'),
    ('Geo eccentricity', 'geo_eccentricity'), ('Geo perspective', 'geo_perspective'),
    ('Geo center height', 'geo_center_height'), ('Geo tilt', 'geo_tilt'), ('Geo azimuth', 'geo_azimuth'),
    ('Geo height', 'geo_height'), ('Geo flag', 'geo_flag'), ('Geo reserved', 'geo_reserved'),
    ('False easting', 'false_easting'), ('False northing', 'false_northing'), ('Not used', 'not_used'),
    ('Datum code', 'datum_code'), ('Major Axis', 'major_axis'), ('Minor Axis', 'minor_axis'),
    ('Translation Tx', 'translation_tx'), ('Translation Ty', 'translation_ty'),
    ('Translation Tz', 'translation_tz'), ('Rotation Rx', 'rotation_rx'), ('Rotation Ry', 'rotation_ry'),
    ('Rotation Rz', 'rotation_rz'), ('Scale factor ppm', 'scale_factor_ppm'),
]


def template(name, code, **fields):
    rec = {'geo_proj_name': name, 'geo_proj_code': code, 'geo_proj_type': 2, 'geo_revision': '2.9 '}
    rec.update(fields)
    return rec


R = 6e6
TEMPLATES = [
    {'datum_code': 47},
    template('ALBERS EQUAL AREA CONIC', 103, geo_meridian=-96.0, geo_parallel1=29.5, geo_parallel2=45.5,
             geo_y0=23.0, datum_code=147),
    template('AZIMUTHAL EQUIDISTANT', 201, geo_zone=3, geo_flag=3, datum_code=25),
    template('BIPOLAR OBLIQUE CONIC CONFORMAL', 300, geo_radius=R),
    template('BONNE', 400, geo_radius=R),
    template('CASSINI', 500, geo_radius=R),
    template('CYLINDRICAL EQUAL AREA', 601, geo_flag=3, datum_code=25),
    template('EQUIDISTANT CONIC', 700, geo_radius=R),
    template('EQUIDISTANT CYLINDRICAL', 800, geo_radius=R),
    template('ECKERT IV', 900, geo_radius=R),
    template('ECKERT VI', 1000, geo_radius=R),
    template('GENERAL PERSPECTIVE TILTED', 1100, geo_radius=R, geo_perspective=1.0),
    template('GENERAL PERSPECTIVE VERTICAL', 1200, geo_radius=R, geo_perspective=1.0),
    template('GNOMONIC', 1300, geo_radius=R),
    template('GS50', 1400, geo_meridian=-120.0, geo_lat0=45.0, datum_code=25),
    template('LAMBERT AZIMUTHAL EQUAL AREA', 1501, geo_lat0=-90.0, geo_flag=1, datum_code=25),
    template('LAMBERT CONFORMAL CONIC', 1601, datum_code=25),
    template('LEE OBLATED', 1700, geo_radius=R, geo_meridian=-165.0, geo_lat0=-10.0),
    template('MERCATOR', 1800, geo_radius=R),
    template('MILLER CYLINDRICAL', 1900, geo_radius=R),
    template('MILLER OBLATED', 2000, geo_radius=R, geo_meridian=20.0, geo_lat0=18.0),
    template('MODIFIED POLYCONIC', 2100, geo_parallel1=2.0, geo_parallel2=-2.0, geo_lat0=2.0),
    template('MODIFIED STEREOGRAPHIC CONFORMAL', 2300, geo_meridian=-152.0, geo_lat0=64.0, datum_code=25),
    template('MODIFIED TRANSVERSE MERCATOR', 2400, geo_flag=2),
    template('MOLLWEIDE', 2500, geo_radius=R),
    template('OBLIQUE MERCATOR', 2600, geo_radius=R),
    template('ORTHOGRAPHIC', 2700, geo_radius=R, geo_lat0=-90.0, geo_flag=1),
    template('POLYCONIC', 2800, geo_radius=R),
    template('SINUSOIDAL', 2900, geo_radius=R),
    template('STATE PLANE', 3100, geo_zone=15, geo_datum=1927, datum_code=25),
    template('STEREOGRAPHIC', 3301, geo_lat0=-90.0, geo_flag=1, datum_code=25),
    template('TRANSVERSE MERCATOR', 3401, datum_code=25),
    template('UNIVERSAL TRANSVERSE MERCATOR', 3501, geo_zone=15, datum_code=47),
    template('VAN der GRINTEN', 3600, geo_radius=R),
] + [{'geo_proj_code': code, 'datum_code': 52} if code == 4200 else {'geo_proj_code': code}
     for code in (3708, 3808, 3908, 4008, 4108, 4200, 4309, 4409, 4509, 4908, 4708, 4808)]
