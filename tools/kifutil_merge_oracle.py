"""Expected output of a strip merge, a difference or a side-scan and terrain
combination of KIF files, made with GDAL.

Each input is given as a raw VRT of its data channel (one band, Byte or
UInt16, geotransform of the cell edges). The script

  1. reads every input's size and geotransform with `gdalinfo -json`;
  2. computes the output extent on the world grid of the cell size:
     the union of the inputs' cell-centre extents, or the window when all
     four values are non-zero; for a difference the overlap of the two
     inputs (and of that extent);
  3. puts each input on the output grid with
       gdalwarp -q -overwrite -r near -srcnodata 0 -dstnodata 0 -tr CX CY
                -te XMIN YMIN XMAX YMAX -of ENVI <input.vrt> <aligned_i.bin>
  4. applies the merge operation table in merge order (the last name
     first; for a difference the first file copied, then the second with
     operation 5 or 4) and writes the result as DIR/expected.bin (rows from
     the top, little-endian) with DIR/expected.json: the output's cell
     limits, geotransform, size and the tracked value range.

Merge operations ('in' the input sample, 'out' the output sample; 0 is no
data in both):
  0 overwrite   in != 0: out = in
  1 minimum     in != 0: out = in if out == 0 else min(out, in)
  2 maximum     in != 0: out = in if out == 0 else max(out, in)
  3 average     in != 0: out = in if out == 0 else trunc((out + in) / 2 + 0.5)
  4 abs diff    out = |in - out| + 1 if in, out != 0 and in != out, else 0
  5 pos diff    out = in - out + 1 if in, out != 0 and in > out, else 0
Range: with 16-bit samples every value written under 0 to 3 (where in != 0)
and every difference written under 4 and 5; with 8-bit samples only the
differences. It starts empty (65535, 1) for 16-bit samples, at (1, 255) for
8-bit ones.

With --combine the inputs are a side-scan mosaic and a terrain surface and
--cell is the terrain's: both are put on the terrain's grid over their
overlap as in a difference; DIR/expected.bin holds the terrain value and
DIR/expected2.bin the side-scan value where both are non-zero, 0 in both
elsewhere, and the range is that of the terrain values kept.

usage: python3 tools/kifutil_merge_oracle.py --op N --cell CX CY
           [--window XMIN XMAX YMIN YMAX] [--difference | --combine] --out DIR IN1.vrt IN2.vrt ...
(inputs in name order; --op is the second file's operation of a difference)
"""

import argparse
import array
import json
import math
import os
import subprocess
import sys


def run(cmd):
    return subprocess.run(cmd, capture_output=True, text=True, check=True).stdout


def extent(vrt):
    """Cell-centre extent, sample type and size of an input."""
    info = json.loads(run(['gdalinfo', '-json', vrt]))
    gt = info['geoTransform']
    w, h = info['size']
    cx, cy = gt[1], -gt[5]
    return {'x_min': gt[0] + cx / 2, 'x_max': gt[0] + (w - 0.5) * cx,
            'y_max': gt[3] - cy / 2, 'y_min': gt[3] - (h - 0.5) * cy,
            'type': info['bands'][0]['type']}


def limits(cx, cy, x_min, x_max, y_min, y_max):
    ox, oy = -21000000.0 - cx / 2, 21000000.0 + cy / 2
    idx = lambda v: int(math.trunc(v + 0.5))
    return (idx((x_min - ox) / cx), idx((x_max - ox) / cx), idx((oy - y_max) / cy), idx((oy - y_min) / cy), ox, oy)


def merge(op, out, inp, rng):
    track_copies = rng['track_copies']
    for i, v in enumerate(inp):
        o = out[i]
        written = None
        if op in (0, 1, 2, 3):
            if v == 0:
                continue
            if op == 0 or o == 0:
                n = v
            elif op == 1:
                n = min(o, v)
            elif op == 2:
                n = max(o, v)
            else:
                n = int(math.trunc((o + v) / 2 + 0.5))
            out[i] = n
            if track_copies:
                written = n
        elif op in (4, 5):
            if v != 0 and o != 0 and ((op == 4 and v != o) or (op == 5 and v > o)):
                out[i] = abs(v - o) + 1
                written = out[i]
            else:
                out[i] = 0
        if written is not None:
            rng['min'] = min(rng['min'], written)
            rng['max'] = max(rng['max'], written)


def write_result(a, planes, fields):
    for name, plane in zip(('expected.bin', 'expected2.bin'), planes):
        if sys.byteorder != 'little':
            plane.byteswap()
        with open(os.path.join(a.out, name), 'wb') as f:
            f.write(plane.tobytes())
    with open(os.path.join(a.out, 'expected.json'), 'w') as f:
        json.dump(fields, f, indent=1)


def combine(a, aligned, fc, lc, fr, lr, ulx, uly, cx, cy, w, h, commands):
    side_scan, terrain = aligned
    ch1 = array.array('H', bytes(2 * w * h))
    ch2 = array.array('H', bytes(2 * w * h))
    lo, hi = 65535, 1
    for i in range(w * h):
        s, d = side_scan[i], terrain[i]
        if s and d:
            ch1[i], ch2[i] = d, s
            lo, hi = min(lo, d), max(hi, d)
    write_result(a, [ch1, ch2], {'first_col': fc, 'last_col': lc, 'first_row': fr, 'last_row': lr,
                                 'geotransform': [ulx, cx, 0.0, uly, 0.0, -cy], 'width': w, 'height': h,
                                 'min': lo, 'max': hi, 'commands': commands})


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--op', type=int, required=True)
    p.add_argument('--cell', type=float, nargs=2, required=True)
    p.add_argument('--window', type=float, nargs=4, default=[0, 0, 0, 0])
    p.add_argument('--difference', action='store_true')
    p.add_argument('--combine', action='store_true')
    p.add_argument('--out', required=True)
    p.add_argument('inputs', nargs='+')
    a = p.parse_args()
    cx, cy = a.cell
    ins = [extent(v) for v in a.inputs]
    box = {k: f(e[k] for e in ins) for k, f in (('x_min', min), ('x_max', max), ('y_min', min), ('y_max', max))}
    if all(v != 0 for v in a.window):
        box = dict(zip(('x_min', 'x_max', 'y_min', 'y_max'), a.window))
    if a.difference or a.combine:
        box = {k: f([box[k]] + [e[k] for e in ins]) for k, f in
               (('x_min', max), ('x_max', min), ('y_min', max), ('y_max', min))}
    fc, lc, fr, lr, ox, oy = limits(cx, cy, box['x_min'], box['x_max'], box['y_min'], box['y_max'])
    w, h = lc - fc + 1, lr - fr + 1
    ulx, uly = ox + (fc - 0.5) * cx, oy - (fr - 0.5) * cy
    commands = []
    aligned = []
    for i, vrt in enumerate(a.inputs):
        typecode = 'H' if ins[i]['type'] == 'UInt16' else 'B'
        dst = os.path.join(a.out, 'aligned_%d.bin' % i)
        cmd = ['gdalwarp', '-q', '-overwrite', '-r', 'near', '-srcnodata', '0', '-dstnodata', '0',
               '-tr', repr(cx), repr(cy), '-te', repr(ulx), repr(uly - h * cy), repr(ulx + w * cx), repr(uly),
               '-of', 'ENVI', vrt, dst]
        run(cmd)
        commands.append(' '.join(cmd))
        data = array.array(typecode)
        with open(dst, 'rb') as f:
            data.frombytes(f.read())
        if sys.byteorder != 'little':
            data.byteswap()
        assert len(data) == w * h, (dst, len(data), w, h)
        aligned.append(data)
    if a.combine:
        return combine(a, aligned, fc, lc, fr, lr, ulx, uly, cx, cy, w, h, commands)
    sixteen = typecode == 'H'
    rng = {'min': 65535 if sixteen else 1, 'max': 1 if sixteen else 255, 'track_copies': sixteen}
    out = array.array(typecode, bytes(w * h * (2 if sixteen else 1)))
    if a.difference:
        merge(0, out, aligned[0], rng)
        merge(a.op, out, aligned[1], rng)
    else:
        for data in reversed(aligned):
            merge(a.op, out, data, rng)
    with open(os.path.join(a.out, 'expected.bin'), 'wb') as f:
        if sys.byteorder != 'little':
            out.byteswap()
        f.write(out.tobytes())
    with open(os.path.join(a.out, 'expected.json'), 'w') as f:
        json.dump({'first_col': fc, 'last_col': lc, 'first_row': fr, 'last_row': lr,
                   'geotransform': [ulx, cx, 0.0, uly, 0.0, -cy], 'width': w, 'height': h,
                   'min': rng['min'], 'max': rng['max'], 'commands': commands}, f, indent=1)


if __name__ == '__main__':
    main()
