#!/usr/bin/env python3
"""Reference table for world line files drawn into a UTM window: the lines of
the test's world line file in longitude and latitude, and PROJ's UTM zone 31
(north, GRS 1980) easting and northing of every vertex.

Usage: python3 tools/display_world_lines_utm.py > tools/display_world_lines_utm.csv

Every command line used is written into the table as a '# command:' line.
Rows: record, vertex, longitude, latitude, easting, northing; the records
are listed north to south by their northern limit.
"""
import math
import sys

sys.dont_write_bytecode = True  # no cache files beside the scripts

from proj_oracle import num, proj_forward, write_header  # noqa: E402

UTM31 = '+proj=utm +zone=31 +a=6378137 +b=6356752.31414'


def coast():
    """A zig-zag coast from the north-west to the south-east of the view."""
    return [(1.2 + 0.3 * k, 52.3 - 0.14 * k + (0.05 if k % 2 else 0.0)) for k in range(13)]


def island():
    """A closed ring of 17 points about (3.0, 51.2)."""
    pts = [(3.0 + 0.3 * math.cos(2 * math.pi * k / 16), 51.2 + 0.2 * math.sin(2 * math.pi * k / 16))
           for k in range(16)]
    return pts + [pts[0]]


RECORDS = [
    ('coast', coast()),
    ('island', island()),
    ('border', [(4.0, 51.0), (5.5, 50.95), (7.0, 50.9)]),  # leaves the view eastward
    ('rock', [(2.2, 50.4)]),
]


def main():
    write_header(['World lines in UTM zone 31 north: PROJ\'s position of every vertex'],
                 'display_world_lines_utm')
    print('record,vertex,longitude,latitude,easting,northing')
    points = [p for _, pts in RECORDS for p in pts]
    en = proj_forward(UTM31, points)
    k = 0
    for name, pts in RECORDS:
        for i, (lon, lat) in enumerate(pts):
            print(','.join([name, str(i), repr(lon), repr(lat), num(en[k][0]), num(en[k][1])]))
            k += 1


if __name__ == '__main__':
    main()
