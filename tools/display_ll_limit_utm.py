#!/usr/bin/env python3
"""Reference table for the longitude/latitude box of UTM views (LL_LIMIT).

Each view's four edges are sampled every quarter pixel and every sample is
taken back to longitude and latitude with PROJ's `proj -I`; the smallest and
largest longitude and latitude are the box. The tolerance of each value is
the largest change of that value between neighbouring samples, the change
over a quarter pixel along the edge.

Usage: python3 tools/display_ll_limit_utm.py > tools/display_ll_limit_utm.csv

Every command line used is written into the table as a '# command:' line.
Rows: name, zone, south (1 or 0), window width and height in pixels,
xmin, xmax, ymin, ymax (metres), then lon_min, lon_max, lat_min, lat_max and
the tolerances of longitude and latitude (degrees).
"""
import sys

sys.dont_write_bytecode = True  # no cache files beside the scripts

from proj_oracle import num, run_proj, write_header  # noqa: E402

GRS80 = '+a=6378137 +b=6356752.31414'

# name, zone, south, width, height, xmin, xmax, ymin, ymax
VIEWS = [
    ('channel', 31, 0, 201, 151, 300000.0, 700000.0, 5500000.0, 5800000.0),
    ('equator', 31, 0, 301, 201, 200000.0, 800000.0, 0.0, 400000.0),
    ('north', 33, 0, 241, 241, 350000.0, 650000.0, 8500000.0, 8800000.0),
    ('south', 56, 1, 181, 121, 250000.0, 700000.0, 6100000.0, 6400000.0),
    ('wide', 31, 0, 321, 161, -200000.0, 1400000.0, 6000000.0, 6800000.0),
]


def edge_points(x0, x1, y0, y1, n):
    """n + 1 points from (x0, y0) to (x1, y1)."""
    return [(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n) for k in range(n + 1)]


def main():
    write_header(['Longitude/latitude box of UTM views: extremes of their edges sampled every quarter pixel'],
                 'display_ll_limit_utm', inverse_input=True)
    print('name,zone,south,width,height,xmin,xmax,ymin,ymax,lon_min,lon_max,lat_min,lat_max,lon_tol,lat_tol')
    for name, zone, south, w, h, xmin, xmax, ymin, ymax in VIEWS:
        definition = '+proj=utm +zone=%d %s%s' % (zone, '+south ' if south else '', GRS80)
        nx, ny = 4 * (w - 1), 4 * (h - 1)
        edges = [edge_points(xmin, xmax, ymin, ymin, nx), edge_points(xmin, xmax, ymax, ymax, nx),
                 edge_points(xmin, xmin, ymin, ymax, ny), edge_points(xmax, xmax, ymin, ymax, ny)]
        lons, lats, lon_tol, lat_tol = [], [], 0.0, 0.0
        for pts in edges:
            cmd, rows = run_proj(definition, pts, inverse=True)
            values = [(float(r[0]), float(r[1])) for r in rows]
            for (a, b), (c, d) in zip(values, values[1:]):
                lon_tol, lat_tol = max(lon_tol, abs(c - a)), max(lat_tol, abs(d - b))
            lons += [v[0] for v in values]
            lats += [v[1] for v in values]
        print('# command: %s' % ' '.join(cmd))
        print(','.join([name, str(zone), str(south), str(w), str(h)] + [num(v, 3) for v in (xmin, xmax, ymin, ymax)] +
                       [num(v, 12) for v in (min(lons), max(lons), min(lats), max(lats), lon_tol, lat_tol)]))


if __name__ == '__main__':
    main()
