#!/usr/bin/env python3
"""Expected projection descriptions and the golden template file, built with
Python's own printf-style formatting (not the C library's).

Usage:
  python3 tools/projtools_oracle.py descriptions > tools/projtools_descriptions.txt
  python3 tools/projtools_oracle.py ini > tools/projtools_ProjWizard.ini

descriptions: one block per case, cp1252 bytes:
  case <name>
  mode <angle mode>
  field <offset> <i|d|s> <value>     (fields of the 512-byte record; others 0)
  result <Proj_Info_Text result>
  line <label>|<value>               (label and value bytes as produced)
  unformed <label>|                  (a label whose value could not be formed)
  fail |<text>                       (the failure that ends the description)
  end
ini: the template file of the 46 built-in records, as written into an
empty folder.
"""
import math
import struct
import sys

sys.dont_write_bytecode = True

DEG = '\xb0'

# Datum rows the cases use: code -> (name, params code or None).
DATUM_NAMES = {
    0: 'Sphere', 3: 'Australian Geodetic Datum (1984)', 20: 'User Defined Datum',
    25: 'North American Datum (1927)', 47: 'WGS Datum (1984)',
    101: 'Australian Geodetic Datum (1966)', 102: 'Geocentric Datum of Australia (1994)',
    147: 'North American Datum (1983)',
}
ALIAS = {101: 3, 102: 47, 147: 47}


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


DATUM_PARAMS = {
    3: (6378160.0, 6356774.71919, f32(-134.0), f32(-48.0), f32(149.0)),
    25: (6378206.4, 6356583.79998, f32(-8.0), f32(160.0), f32(176.0)),
    47: (6378137.0, 6356752.3142, 0.0, 0.0, 0.0),
}

# State-plane rows the cases use: (datum, family * 100, zone) -> name.
STATE_PLANE = {
    (1927, 3000, 1): 'Alabama \tEastern Zone',
    (1927, 3100, 1): 'Alaska \tZone 10',
    (1927, 3200, 1): 'Alaska \tZone 1',
    (1983, 3000, 2): 'Alabama \tWestern Zone',
    (1983, 3100, 2): 'Arkansas \tNorthern Zone',
}

REGIONS = ['Guam', 'Micronesia, Yap', 'Micronesia, Palau', 'Micronesia, Ponape  ', 'Micronesia, Truk',
           'Micronesia, Saipan', 'Micronesia, Rota ', 'Micronesia, Majuro ']

VALUE_MAX = 47  # characters of a value slot without its NUL

# Record fields: name -> (offset, kind).
FIELDS = {
    'cpf': (0, 's'), 'geo_proj_name': (36, 's'), 'geo_points': (72, 'i'), 'geo_revision': (76, 's'),
    'geo_proj_type': (80, 'i'), 'geo_zone': (84, 'i'), 'geo_datum': (88, 'i'), 'geo_proj_code': (92, 'i'),
    'geo_radius': (96, 'd'), 'geo_meridian': (104, 'd'), 'geo_parallel1': (112, 'd'),
    'geo_parallel2': (120, 'd'), 'geo_lat0': (128, 'd'), 'geo_y0': (136, 'd'), 'geo_lat_line1': (144, 'd'),
    'geo_lat_line2': (152, 'd'), 'geo_lon_line1': (160, 'd'), 'geo_lon_line2': (168, 'd'),
    'geo_eccentricity': (176, 'd'), 'geo_perspective': (184, 'd'), 'geo_center_height': (192, 'd'),
    'geo_tilt': (200, 'd'), 'geo_azimuth': (208, 'd'), 'geo_height': (216, 'd'), 'geo_flag': (224, 'i'),
    'geo_reserved': (228, 'i'), 'false_easting': (232, 'd'), 'false_northing': (240, 'd'),
    'datum_code': (248, 'i'), 'not_used': (252, 'i'), 'major_axis': (256, 'd'), 'minor_axis': (264, 'd'),
    'translation_tx': (272, 'd'), 'translation_ty': (280, 'd'), 'translation_tz': (288, 'd'),
    'rotation_rx': (296, 'd'), 'rotation_ry': (304, 'd'), 'rotation_rz': (312, 'd'),
    'scale_factor_ppm': (320, 'd'),
}


def rec_get(rec, name):
    kind = FIELDS[name][1]
    return rec.get(name, '' if kind == 's' else (0 if kind == 'i' else 0.0))


def number(fixed, exponent, v, suffix):
    text = fixed % v
    if len(text) + len(suffix) > VALUE_MAX:
        text = exponent % v
    return text + suffix


def angle(deg, is_lat, mode):
    letter = ('S' if deg < 0 else 'N') if is_lat else ('W' if deg < 0 else 'E')
    v = abs(deg)
    if mode == 1 and v < 2147483648.0:
        d = int(v)
        mf = (v - d) * 60.0
        m = int(mf)
        s = (mf - m) * 60.0
        if '%.3f' % s == '60.000':
            s = 0.0
            m += 1
        if m >= 60:
            m -= 60
            d += 1
        return '%3d%s %2d\' %5.3f" %s' % (d, DEG, m, s, letter)
    return number('%12.5f', '%12.5e', v, DEG + ' ' + letter)


class Failure(Exception):
    def __init__(self, text, unformed=None):
        super().__init__(text)
        self.text = text
        self.unformed = unformed


def family_lines(rec, fam, sphere, mode):
    g = lambda n: rec_get(rec, n)
    lon = lambda label, n: (label, angle(g(n), False, mode))
    lat = lambda label, n: (label, angle(g(n), True, mode))
    length = lambda label, n: (label, number('%-0.7g ', '%-0.7e ', g(n), 'meters'))
    flag, lat0 = g('geo_flag'), g('geo_lat0')
    xc = lon('X Axis Center : \t', 'geo_meridian')
    latc = lat('Latitude of Center : \t', 'geo_lat0')
    xo, yo = lon('X Axis Origin : \t', 'geo_meridian'), lat('Y Axis Origin : \t', 'geo_y0')
    cm = lon('Central Meridian : \t', 'geo_meridian')
    sp1, sp2 = lat('1st Standard Parallel : \t', 'geo_parallel1'), lat('2nd Standard Parallel : \t', 'geo_parallel2')
    central = [lon('1st Central Line Longitude : \t', 'geo_lon_line1'),
               lat('1st Central Line Latitude : \t', 'geo_lat_line1'),
               lon('2nd Central Line Longitude : \t', 'geo_lon_line2'),
               lat('2nd Central Line Latitude : \t', 'geo_lat_line2')]
    aspect = lambda word: ('Aspect : \t', word)
    bad_aspect = Failure('Invalid Aspect Code')

    def poles(extra):
        if flag == 1 and lat0 == 90.0:
            return [aspect('North Pole')] + extra
        if flag == 1 and lat0 == -90.0:
            return [aspect('South Pole')] + extra
        return None

    if fam in (1, 7, 16, 37, 38, 39, 40, 41, 47, 48, 49):
        out = [sp1, sp2, xo, yo]
        if fam not in (1, 7) and not sphere:
            out += [length('False Easting : \t', 'geo_lat_line1'), length('False Northing : \t', 'geo_lat_line2')]
        return out
    if fam == 2:
        p = poles([xc])
        if p:
            return p
        if sphere and flag == 2:
            return [aspect('Oblique'), xc, latc]
        if sphere and flag == 3:
            return [aspect('Equatorial'), xc]
        if flag == 2:
            return [aspect('Oblique'), ('Region : \t', 'Guam')]
        if flag == 3:
            z = g('geo_zone')
            if not 0 <= z <= 7:
                raise Failure('invalid region code', unformed=([aspect('Oblique')], 'Region : \t'))
            return [aspect('Oblique'), ('Region : \t', REGIONS[z])]
        raise bad_aspect
    if fam in (3, 14, 17, 20):
        return []
    if fam in (4, 8):
        return [cm, lat('Standard Parallel : \t', 'geo_parallel1')]
    if fam in (5, 28):
        return [xo, yo]
    if fam == 6:
        return {1: [aspect('Normal'), cm, sp1, sp2], 2: [aspect('Oblique')] + central,
                3: [aspect('Transverse'), xo, yo]}.get(flag, [])
    if fam in (9, 10, 19, 25, 29, 36):
        return [cm]
    if fam in (11, 12):
        out = [xc, latc]
        if fam == 11:
            out += [('Azimuth of Upward Tilt : \t', number('%8.3f', '%8.3e', g('geo_azimuth'), DEG)),
                    ('Tilt of Plane : \t', number('%8.3f', '%8.3e', g('geo_tilt'), DEG))]
        out.append(length('Height of Perspective : \t', 'geo_perspective'))
        if not sphere:
            out.append(length('Height above Ellipsoid : \t', 'geo_center_height'))
        return out
    if fam == 13:
        return [xc, latc]
    if fam in (15, 27, 33):
        p = poles([xc] if fam != 15 else [])
        if p:
            return p
        if flag == 2:
            return [aspect('Oblique'), xc, latc]
        if flag == 3:
            return [aspect('Equatorial'), xc]
        if fam == 33 and flag == 4:
            return [aspect('Polar'), xc, lat('Y Axis Center : \t', 'geo_lat0')]
        if fam == 33 and flag == 5:
            return [aspect('Equatorial'), xc]
        raise bad_aspect
    if fam == 18:
        return [cm, lat('Standard Parallel : \t', 'geo_parallel1'), length('False Easting : \t', 'false_easting'),
                length('False Northing : \t', 'false_northing')]
    if fam == 21:
        return [cm, latc]
    if fam == 22:
        return [('Region : \t', 'Contential United States')]
    if fam == 23:
        return [('Region : \t', 'Alaska')]
    if fam == 24:
        if flag in (1, 2):
            return [('Map\t', 'Alaska B' if flag == 1 else 'Alaska E')]
        raise bad_aspect
    if fam == 26:
        if sphere:
            return central + [('Sphere Radius : \t', number('%-0.8g ', '%-0.8e ', g('geo_radius'), 'meters'))]
        return central + [latc, length('False Easting : \t', 'geo_parallel1'),
                          length('False Northing : \t', 'geo_parallel2')]
    if fam in (30, 31, 32):
        datum = g('geo_datum')
        if datum not in (1927, 1983):
            raise Failure('Invalid Datum Code', unformed=([], 'State Plane :\t'))
        name = STATE_PLANE.get((datum, fam * 100, g('geo_zone')))
        if name is None:
            raise Failure('invalid region code', unformed=([], 'State Plane :\t'))
        return [('State Plane :\t', name)]
    if fam in (34, 42, 43, 44, 45, 50, 51):
        return [xo, yo, length('False Easting : \t', 'false_easting'), length('False Northing : \t', 'false_northing')]
    if fam == 35:
        zone = ('Zone Number : \t', '%-3ld' % g('geo_zone'))
        y0 = g('geo_y0')
        if y0 == 0.0:
            return [zone, ('Hemisphere : \t', 'North')]
        if y0 == -1.0:
            return [zone, ('Hemisphere : \t', 'South')]
        raise Failure('invalid region code', unformed=([zone], None))
    raise Failure('Invalid Projection Code')


def describe(rec, mode):
    """(result of Proj_Info_Text, [(label, value)])."""
    lines = []
    ptype = rec_get(rec, 'geo_proj_type')
    if ptype == 1:
        lines.append(('Projection : \t', 'Not Projected (Longitude,Latitude)'))
    elif ptype == 2:
        lines.append(('Projection : \t', rec_get(rec, 'geo_proj_name')))
    else:
        return -6, [('Projection : \t', '(Undefined)')]
    code = rec_get(rec, 'datum_code')
    try:
        if code not in DATUM_NAMES:
            raise Failure('Invalid Datum Code')
        lines.append(('Datum : \t', DATUM_NAMES[code]))
        code = ALIAS.get(code, code)
        if code == 0:
            lines.append(('Sphere Radius : \t', number('%-0.8g ', '%-0.8e ', rec_get(rec, 'geo_radius'), 'meters')))
            sphere = True
        else:
            if code == 20:
                a, b, tx, ty, tz = (rec_get(rec, n) for n in
                                    ('major_axis', 'minor_axis', 'translation_tx', 'translation_ty', 'translation_tz'))
            else:
                a, b, tx, ty, tz = DATUM_PARAMS[code]
            inv = a / (a - b) if a != b else 0.0
            lines += [('Semi Major Axis:\t', number('%-0.8g ', '%-0.8e ', a, 'meters')),
                      ('Semi Minor Axis:\t', number('%-0.8g ', '%-0.8e ', b, 'meters')),
                      ('Flattening:\t', number('%-0.2f ', '%-0.2e ', inv, '')),
                      ('X Translation to WGS84:\t', number('%-0.2f ', '%-0.2e ', tx, 'meters')),
                      ('Y Translation to WGS84:\t', number('%-0.2f ', '%-0.2e ', ty, 'meters')),
                      ('Z Translation to WGS84:\t', number('%-0.2f ', '%-0.2e ', tz, 'meters'))]
            sphere = False
        if ptype == 2:
            fam = int(rec_get(rec, 'geo_proj_code') / 100)  # truncated toward zero
            if fam <= 0 or fam == 46 or fam > 51:
                raise Failure('Invalid Projection Code')
            lines += family_lines(rec, fam, sphere, mode)
    except Failure as f:
        if f.unformed:
            done, label = f.unformed
            lines += done
            if label:
                lines.append(('unformed', label, ''))
        lines.append(('fail', '', f.text))
        return -6, lines
    return len(lines), lines


from projtools_oracle_cases import CASES, TEMPLATES, TEMPLATE_KEYS  # noqa: E402


def write_descriptions(out):
    out.write(b'# Expected projection descriptions (Proj_Info_Text slots; Proj_Info adds label + value).\n')
    out.write(b'# generated by: python3 tools/projtools_oracle.py descriptions > tools/projtools_descriptions.txt\n')
    out.write(b'# golden file:  python3 tools/projtools_oracle.py ini > tools/projtools_ProjWizard.ini\n')
    for name, mode, rec in CASES:
        result, lines = describe(rec, mode)
        text = ['case %s' % name, 'mode %d' % mode]
        for field, value in rec.items():
            offset, kind = FIELDS[field]
            text.append('field %d %s %s' % (offset, kind, repr(value) if kind == 'd' else value))
        text.append('result %d' % result)
        text += ['%s %s|%s' % ((lv[0], lv[1], lv[2]) if len(lv) == 3 else ('line',) + lv) for lv in lines]
        text.append('end')
        out.write(('\n'.join(text) + '\n').encode('cp1252'))


def write_ini(out):
    text = []
    for rec in TEMPLATES:
        text.append('[Projection %d]' % (int(rec_get(rec, 'geo_proj_code') / 100) * 100))
        for key, field in TEMPLATE_KEYS:
            kind = FIELDS[field][1]
            value = rec_get(rec, field)
            text.append('%s=%s' % (key, {'s': '%s', 'i': '%d', 'd': '%.12f'}[kind] % value))
    out.write(('\n'.join(text) + '\n').encode('cp1252'))


if __name__ == '__main__':
    {'descriptions': write_descriptions, 'ini': write_ini}[sys.argv[1]](sys.stdout.buffer)
