#!/usr/bin/env python3
"""Runs PROJ's `cs2cs` for the datum shifts and earth-centred conversions of
krv_llne and writes the table that the geodesy tests compare with.

Usage: python3 tools/geodesy_datum_proj.py > tools/geodesy_datum_proj.csv

Every datum is described to cs2cs by its axes and its three translations to
WGS 84 (+towgs84=dx,dy,dz, the translations rounded to single precision as
the library stores them). The three datums with a longitude offset (46, 51,
56) get it added to the longitude given to cs2cs (and 1.4 m to the height of
46), which is where the library applies it. Every command line used is
written into the table as a '# command:' line.

Rows:
  shift,<code>,<direction>,lon,lat,lon_out,lat_out
      direction "to_wgs84": the point on datum <code> moved to WGS 84;
      "from_wgs84": a WGS 84 point moved to datum <code>.
  ecef,<code>,lat,lon,h,x,y,z
      the geodetic point (degrees, metres) on datum <code> and its WGS 84
      ECEF coordinates.
"""
import struct
import subprocess
import sys

sys.dont_write_bytecode = True

# Datum code: (a, b, dx, dy, dz) of the rows whose translations the tests use.
DATUMS = {
    1: (6378249.145, 6356514.86955, -162, -12, 206),
    2: (6378249.145, 6356514.86955, -143, -90, -294),
    3: (6378160, 6356774.71919, -134, -48, 149),
    4: (6377397.155, 6356078.96283, -384, 664, -48),
    5: (6378388, 6356911.94612, -104, -129, 239),
    6: (6377397.155, 6356078.96283, -377, 681, -50),
    7: (6378388, 6356911.94612, -87, -98, -121),
    8: (6378388, 6356911.94612, 84, -22, 209),
    10: (6378206.4, 6356583.79998, -100, -248, 259),
    11: (6377397.155, 6356078.96283, -403, 684, 41),
    13: (6378388, 6356911.94612, -333, -222, 114),
    14: (6378388, 6356911.94612, -73, 46, -86),
    15: (6378388, 6356911.94612, -634, -549, -201),
    16: (6377276.345, 6356075.41334, 173, 750, 264),
    17: (6377340.189, 6356034.44753, 506, -122, 611),
    18: (6377304.063, 6356103.03899, -11, 851, 5),
    19: (6378249.145, 6356514.86955, -90, 40, 88),
    21: (6378206.4, 6356583.79998, -133, -77, -54),
    22: (6378249.145, 6356514.86955, 31, 146, 47),
    24: (6378249.145, 6356514.86955, -92, -93, 122),
    25: (6378206.4, 6356583.79998, -8, 160, 176),
    26: (6378206.4, 6356583.79998, -9, 151, 185),
    27: (6378388, 6356911.94612, 210, -230, -357),
    28: (6378388, 6356911.94612, 201, -224, -349),
    29: (6378388, 6356911.94612, 190, -230, -341),
    30: (6377563.396, 6356256.90926, 375, -111, 431),
    31: (6378388, 6356911.94612, 164, 138, -189),
    33: (6378388, 6356911.94612, -288, 175, -375),
    34: (6378388, 6356911.94612, -206, 172, -6),
    35: (6378388, 6356911.94612, -148, 136, 90),
    36: (6378388, 6356911.94612, -134, 229, -29),
    37: (6378388, 6356911.94612, -155, 171, 37),
    38: (6378388, 6356911.94612, -189, -242, -91),
    39: (6377397.155, 6356078.96283, -639, 583, -55),
    40: (6377397.155, 6356078.96283, -147.54, 507.26, 680.47),
    42: (6377276.345, 6356075.41334, 173, 750, 264),
    43: (6378206.4, 6356583.79998, -133, -77, -54),
    44: (6377397.155, 6356078.96283, -140, 516, 677.5),
    46: (6378135, 6356750.5, 0, 0, 4.5),
    48: (6378388, 6356911.94612, -74.8, -229.2, -90.4),
    49: (6378388, 6356911.94612, 271.1, -121.91, 363.44),
    50: (6378249.145, 6356514.86955, -168, -60, 320),
    51: (6377276.345, 6356075.41334, 199, 931, 321.5),
    52: (6377397.155, 6356078.96283, 577.57, 14.45, 458.65),
    53: (6377563.396, 6356256.912, 375, -111.8, 431),
    54: (6377563.396, 6356256.912, 375.03, -111.54, 434.48),
    55: (6377563.396, 6356256.912, 364.705, -109.42, 429.003),
    56: (6378388, 6356911.94612, -89.5, -93.8, -123.1),
    57: (6377397.155, 6356078.96283, 565.04, 49.91, 465.84),
    58: (6378249.145, 6356514.86955, -239.1, -170.02, 397.5),
    59: (6378245, 6356863.01877, 21, -124, -70),
    60: (6377276.345, 6356075.41334, 204.64, 834.74, 293.8),
    61: (6377397.155, 6356078.96283, -424.3, 80.5, -613.1),
    62: (6378388, 6356911.94612, -59.47, 5.04, -187.44),
    63: (6378137, 6356752.3141, 0, 0, 0),
    64: (6378137, 6356752.3141, 0, 0, 0),
}
WGS84 = '+proj=longlat +a=6378137 +b=6356752.3142 +towgs84=0,0,0 +no_defs'
# PROJ builds its WGS 84 earth-centred system from +datum=WGS84 (its b differs
# from the library's by 0.05 mm); with +towgs84 on a geocentric target it drops
# the source datum's translation.
GEOCENT = '+proj=geocent +datum=WGS84 +no_defs'
LON_OFFSET_DEG = {46: 2.685867793e-06 * 57.29577951308232, 51: 3.946383364e-06 * 57.29577951308232,
                  56: -7.757018898e-07 * 57.29577951308232}
HEIGHT_OFFSET = {46: 1.4}
POINTS = [(-100.0, 40.0), (10.5, 52.25), (135.0, -30.0), (-60.0, -5.5), (179.5, 0.0)]
ECEF_CODES = [7, 25, 40, 46, 47, 51, 61]
ECEF_POINTS = [(40.0, -100.0, 125.5), (-33.5, 18.25, -20.0), (60.0, 10.0, 2500.0), (89.9, 45.0, 0.0)]


def f32(v):
    return struct.unpack('f', struct.pack('f', v))[0]


def datum(code):
    if code == 47:
        return WGS84
    a, b, dx, dy, dz = DATUMS[code]
    return '+proj=longlat +a=%r +b=%r +towgs84=%r,%r,%r +no_defs' % (a, b, f32(dx), f32(dy), f32(dz))


def cs2cs(src, dst, lines):
    cmd = ['cs2cs', '-f', '%.12f'] + src.split() + ['+to'] + dst.split()
    out = subprocess.run(cmd, input=''.join(l + '\n' for l in lines), capture_output=True, text=True,
                         check=True).stdout
    rows = [line.split() for line in out.splitlines()]
    assert len(rows) == len(lines) and all('*' not in r[0] for r in rows), (cmd, out)
    print('# command: %s' % ' '.join(cmd))
    return [[float(v) for v in r] for r in rows]


def main():
    version = subprocess.run(['proj'], capture_output=True, text=True).stderr.splitlines()[0]
    print('# PROJ reference table for the datum shifts and earth-centred conversions.')
    print('# generated by: python3 tools/geodesy_datum_proj.py > tools/geodesy_datum_proj.csv')
    print('# proj: %s' % version)
    print('# point input: one "longitude latitude height" (or "x y z") line per point on standard input')
    for code in sorted(DATUMS):
        off = LON_OFFSET_DEG.get(code, 0.0)
        dh = HEIGHT_OFFSET.get(code, 0.0)
        res = cs2cs(datum(code), WGS84, ['%r %r %r' % (lon + off, lat, dh) for lon, lat in POINTS])
        for (lon, lat), r in zip(POINTS, res):
            print('shift,%d,to_wgs84,%r,%r,%.12f,%.12f' % (code, lon, lat, r[0], r[1]))
        res = cs2cs(WGS84, datum(code), ['%r %r 0' % p for p in POINTS])
        for (lon, lat), r in zip(POINTS, res):
            lon_out = r[0] - off
            if lon_out < -180:
                lon_out += 360
            print('shift,%d,from_wgs84,%r,%r,%.12f,%.12f' % (code, lon, lat, lon_out, r[1]))
    for code in ECEF_CODES:
        off = LON_OFFSET_DEG.get(code, 0.0)
        dh = HEIGHT_OFFSET.get(code, 0.0)
        res = cs2cs(datum(code), GEOCENT, ['%r %r %r' % (lon + off, lat, h + dh) for lat, lon, h in ECEF_POINTS])
        for (lat, lon, h), r in zip(ECEF_POINTS, res):
            print('ecef,%d,%r,%r,%r,%.6f,%.6f,%.6f' % (code, lat, lon, h, r[0], r[1], r[2]))


if __name__ == '__main__':
    sys.exit(main())
