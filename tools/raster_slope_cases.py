#!/usr/bin/env python3
"""Evaluates the slope-angle rule of the raster library independently (plain
Python, double precision) over a set of elevation grids, and writes the
table that the slope tests hold KIF_Slope to.

Usage: python3 tools/raster_slope_cases.py > tools/raster_slope_cases.csv

The rule: a cell's gradient is the mean of |z - z_n| / distance over its
eight neighbours (up-left, up, up-right, left, right, down-left, down,
down-right) whose stored values lie in the valid range, the cell's own value
valid too; values are physical ((stored + offset) / divisor when scaled);
distances cell_x, cell_y and the diagonal, or on a geographic grid the
haversine distance on a sphere of radius 6,372,148.8 m with degrees turned
into radians by 0.017453292. The gradient is limited to 57.28996163 and the
angle is atan(g) x 180 / 3.141592654. Stored: unsigned 8-bit
trunc(angle + 1.5), other integers trunc(angle + 0.5), float32 the angle
rounded to single precision, float64 the angle; no valid neighbour gives
the type's fill value. The destination has the source's type.

Rows of the table:
  case,name,type,first_col,last_col,first_row,last_row,origin_x,origin_y,
       cell_x,cell_y,coord_kind,valid_min,valid_max,scaled,offset,divisor,
       x_min,x_max,y_min,y_max   (the window; all four empty for none)
  z,name,row,<stored values of the row, first_col..last_col, blank-separated>
  out,name,row,<expected stored angles over the window's columns>
"""
import math
import struct
import sys

R = 6372148.8
DEG = 0.017453292
MAX_G = 57.28996163
PI = 3.141592654
FILL = {1: 255.0, 2: -127.0, 3: 65535.0, 4: 32767.0, 5: 4294967295.0, 6: -2147483647.0,
        7: -3.4028234663852886e38, 8: -sys.float_info.max}


def f32(v):
    return struct.unpack('<f', struct.pack('<f', v))[0]


def haversine(lat1, lat2, dlon):
    p1, p2 = lat1 * DEG, lat2 * DEG
    sp, sl = math.sin((p2 - p1) / 2), math.sin(dlon * DEG / 2)
    a = sp * sp + math.cos(p1) * math.cos(p2) * sl * sl
    return 2 * R * math.asin(math.sqrt(min(1.0, a)))


def usable(d):
    return d if math.isfinite(d) and d > 0 else 0.0


def distances(c, row):
    if c['coord_kind'] != 1:
        diag = math.sqrt(c['cell_x'] * c['cell_x'] + c['cell_y'] * c['cell_y'])
        return c['cell_x'], c['cell_y'], c['cell_y'], diag, diag
    lat = c['origin_y'] - row * c['cell_y']
    up, down = lat + c['cell_y'], lat - c['cell_y']
    return (usable(haversine(lat, lat, c['cell_x'])), usable(haversine(lat, up, 0)),
            usable(haversine(lat, down, 0)), usable(haversine(lat, up, c['cell_x'])),
            usable(haversine(lat, down, c['cell_x'])))


def physical(c, stored):
    if stored is None or not (c['vmin'] <= stored <= c['vmax']):
        return None
    if c['scaled']:
        v = stored + c['offset']
        return v / c['divisor'] if c['divisor'] != 0 else v
    return stored


def stored_angle(a, t):
    if t == 1:
        return float(math.trunc(a + 1.5))
    if t <= 6:
        return float(math.trunc(a + 0.5))
    if t == 7:
        return f32(a)
    return a


def slope(c, z):
    """z: dict (col, row) -> stored value. Returns dict over the window."""
    fc, lc, fr, lr = c['first_col'], c['last_col'], c['first_row'], c['last_row']

    def value(col, row):
        if col < fc or col > lc or row < fr or row > lr:
            return None
        return physical(c, z[(col, row)])

    w = window_cells(c)
    out = {}
    for row in range(w[2], w[3] + 1):
        side, up, down, up_diag, down_diag = distances(c, row)
        for col in range(w[0], w[1] + 1):
            zc = value(col, row)
            total, n = 0.0, 0
            if zc is not None:
                for dc, dr, d in ((-1, -1, up_diag), (0, -1, up), (1, -1, up_diag), (-1, 0, side), (1, 0, side),
                                  (-1, 1, down_diag), (0, 1, down), (1, 1, down_diag)):
                    zn = value(col + dc, row + dr)
                    if zn is None or d == 0:
                        continue
                    term = abs(zc - zn) / d
                    if math.isnan(term):
                        continue
                    total += term
                    n += 1
            if n == 0:
                out[(col, row)] = FILL[c['type']]
            else:
                g = min(total / n, MAX_G)
                out[(col, row)] = stored_angle(math.atan(g) * 180 / PI, c['type'])
    return out


def column_of(c, x):
    return math.trunc((x - c['origin_x']) / c['cell_x'] + 0.5)


def row_of(c, y):
    return math.trunc((c['origin_y'] - y) / c['cell_y'] + 0.5)


def window_cells(c):
    if c['window'] is None:
        return c['first_col'], c['last_col'], c['first_row'], c['last_row']
    x0, x1, y0, y1 = c['window']
    return (max(c['first_col'], column_of(c, x0)), min(c['last_col'], column_of(c, x1)),
            max(c['first_row'], row_of(c, y1)), min(c['last_row'], row_of(c, y0)))


def grid(name, t, cols, rows, fc=1, fr=1, origin=(0.0, 0.0), cell=(1.0, 1.0), kind=2, valid=(-1e9, 1e9),
         scale=None, window=None):
    return dict(name=name, type=t, first_col=fc, last_col=fc + cols - 1, first_row=fr, last_row=fr + rows - 1,
                origin_x=origin[0], origin_y=origin[1], cell_x=cell[0], cell_y=cell[1], coord_kind=kind,
                vmin=valid[0], vmax=valid[1], scaled=scale is not None, offset=scale[0] if scale else 0.0,
                divisor=scale[1] if scale else 0.0, window=window)


def fill(c, fn):
    z = {}
    for row in range(c['first_row'], c['last_row'] + 1):
        for col in range(c['first_col'], c['last_col'] + 1):
            x = c['origin_x'] + col * c['cell_x']
            y = c['origin_y'] - row * c['cell_y']
            z[(col, row)] = fn(col, row, x, y)
    return z


def cases():
    c = grid('plane_float32', 7, 9, 7, fc=3, fr=2, origin=(500.0, 800.0), cell=(10.0, 5.0))
    yield c, fill(c, lambda col, row, x, y: f32(3.0 * x + 2.0 * y - 1000.0))

    c = grid('plane_steep_uint8', 1, 6, 5, cell=(1.0, 1.0), valid=(1, 255))
    yield c, fill(c, lambda col, row, x, y: 1 + 40 * col + 2 * row)

    c = grid('cone_int16', 4, 15, 13, fc=1, fr=1, origin=(0.0, 0.0), cell=(2.0, 2.0), valid=(-32767, 32767))
    yield c, fill(c, lambda col, row, x, y: math.trunc(1000 - 3 * math.hypot(x - 16, y + 14)))

    c = grid('holes_uint8', 1, 10, 8, origin=(100.0, 100.0), cell=(3.0, 4.0), valid=(1, 255))

    # Holes (0 lies outside the valid range): a gap of three cells, and a
    # valid cell at (8, 2) whose neighbours are all holes.
    gaps = {(4, 4), (5, 4), (4, 5)} | {(8 + dc, 2 + dr) for dc in (-1, 0, 1) for dr in (-1, 0, 1)} - {(8, 2)}

    def holes(col, row, x, y):
        return 0 if (col, row) in gaps else 10 + (col * 7 + row * 3) % 23
    yield c, fill(c, holes)

    c = grid('scaled_int32', 6, 8, 6, cell=(0.5, 0.5), valid=(-1000000, 1000000), scale=(250.0, 100.0))
    yield c, fill(c, lambda col, row, x, y: (col * col * 37 - row * 53) % 2000 - 900)

    c = grid('geographic_float64', 8, 7, 9, fc=1, fr=1, origin=(-3.5, 62.25), cell=(0.5, 0.25), kind=1)
    yield c, fill(c, lambda col, row, x, y: 120.0 * math.sin(x * 0.7) + 15.0 * y * y + 0.125 * col * row)

    c = grid('window_uint16', 3, 12, 10, fc=1, fr=1, origin=(0.0, 100.0), cell=(1.0, 1.0), valid=(0, 60000),
             window=(3.6, 8.4, 92.2, 96.9))
    yield c, fill(c, lambda col, row, x, y: (col * 131 + row * row * 17) % 700)


def num(v):
    if v == int(v) and abs(v) < 1e15:
        return str(int(v))
    return repr(v)


def main():
    print('# Independent evaluation of the slope-angle rule of the raster library.')
    print('# generated by: python3 tools/raster_slope_cases.py > tools/raster_slope_cases.csv')
    print('# python: %d.%d.%d' % sys.version_info[:3])
    for c, z in cases():
        w = c['window'] or ('', '', '', '')
        print(','.join(['case', c['name']] + [num(c[k]) for k in (
            'type', 'first_col', 'last_col', 'first_row', 'last_row', 'origin_x', 'origin_y', 'cell_x', 'cell_y',
            'coord_kind', 'vmin', 'vmax')] + [str(int(c['scaled'])), num(c['offset']), num(c['divisor'])] +
            [num(v) if v != '' else '' for v in w]))
        for row in range(c['first_row'], c['last_row'] + 1):
            print('z,%s,%d,%s' % (c['name'], row, ' '.join(
                num(z[(col, row)]) for col in range(c['first_col'], c['last_col'] + 1))))
        out = slope(c, z)
        wc = window_cells(c)
        for row in range(wc[2], wc[3] + 1):
            print('out,%s,%d,%s' % (c['name'], row, ' '.join(
                num(out[(col, row)]) for col in range(wc[0], wc[1] + 1))))


if __name__ == '__main__':
    main()
