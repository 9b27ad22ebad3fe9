#!/usr/bin/env python3
"""Reference texts of the position controls, from the printf conversions
the controls use (Python's % operator follows C's printf for these).

For every value of the list: the position display's text in each format
(latitude symbols), the entry control's edit text in each format (its
masked input data in DMX and DMS), the value read back from that input,
and the position text function's DMX and DMS texts (two decimals, with
symbols). The display rounds the seconds to single precision; seconds or
minutes that would read 60 once rounded carry into the next field.

One line per text: kind, the value (%.17g), then the text as hex cp1252
bytes, or for a read-back kind the value read (%.17g).

Command line used:
    python3 tools/position_texts.py > tools/position_texts.csv
"""
import math
import struct

DEG = "\xb0"
VALUES = [0.0, -12.5, 12.3456789, 45.99999999, -45.99999999, 89.999999999, -179.999,
          0.5, 59.9999, 7.25, -0.0001]
METRIC = [0.0, -1234.5, 654321.125, 0.0005, -7.0]


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def split(v):
    a = abs(v)
    d = math.trunc(a)
    m = math.trunc((a - d) * 60.0)
    s = ((a - d) * 60.0 - m) * 60.0
    return float(d), float(m), s


def convert(v):
    """ConvertPosition from decimal degrees: absolute decimal degrees,
    decimal minutes and seconds."""
    d, m, s = split(v)
    m = m + s / 60.0
    d = d + m / 60.0
    return d, m, s


def carry(value, decimals, upper):
    if float("%.*f" % (decimals, value)) >= 60.0:
        return 0.0, upper + 1.0
    return value, upper


def static_text(v, fmt):
    sym = "N" if v >= 0 else "S"
    deg, mn, sec = convert(v)
    if fmt == "DXX":
        return "%.06f %s %s " % (abs(v), DEG, sym)
    if fmt == "DMX":
        whole = math.trunc(mn)
        return "%d %s %02d.%04d ' %s " % (int(deg), DEG, whole, int((mn - whole) * 10000.0), sym)
    seconds, minutes = carry(f32(sec), 2, float(math.trunc(mn)))
    degrees = float(math.trunc(deg))
    if minutes >= 60.0:
        minutes -= 60.0
        degrees += 1.0
    return "%d %s %02d ' %05.02f \" %s " % (int(degrees), DEG, int(minutes), seconds, sym)


def edit_input(v, fmt):
    deg, mn, sec = convert(v)
    whole = math.trunc(mn)
    if fmt == "DMX":
        return "%03d%02d%05d" % (int(deg), whole, int((mn - whole) * 100000.0))
    return "%03d%02d%05d" % (int(deg), whole, int(sec * 1000.0))


def edit_text(v, fmt):
    if fmt == "DXX":
        return "%.07f" % abs(v)
    data = edit_input(v, fmt)
    if fmt == "DMX":
        return "%s %s %s.%s ' " % (data[0:3], DEG, data[3:5], data[5:10])
    return "%s %s %s ' %s.%s \" " % (data[0:3], DEG, data[3:5], data[5:7], data[7:10])


def read_back(v, fmt):
    data = edit_input(v, fmt)
    degrees = float(data[0:3])
    if fmt == "DMX":
        value = math.trunc(degrees) + float(data[3:5] + "." + data[5:10]) / 60.0
    else:
        value = degrees + (float(data[3:5]) + float(data[5:7] + "." + data[7:10]) / 60.0) / 60.0
    return abs(value) if v >= 0 else -abs(value)


def convert_text(v, out):
    deg, mn, sec = convert(v)
    whole = float(math.floor(deg))
    if out == 1:
        minutes, whole = carry(mn, 4, whole)
        return "%03i%s%07.04f'" % (int(whole), DEG, minutes)
    minutes = float(math.floor(mn))
    seconds, minutes = carry(sec, 2, minutes)
    if minutes >= 60.0:
        minutes -= 60.0
        whole += 1.0
    return "%03i%s%02i'%05.02f\"" % (int(whole), DEG, int(minutes), seconds)


def hexed(text):
    return text.encode("cp1252").hex()


def main():
    print("# command: python3 tools/position_texts.py > tools/position_texts.csv")
    for v in VALUES:
        for fmt in ("DXX", "DMX", "DMS"):
            print("static_%s %.17g %s" % (fmt, v, hexed(static_text(v, fmt))))
            print("edit_%s %.17g %s" % (fmt, v, hexed(edit_text(v, fmt))))
        for fmt in ("DMX", "DMS"):
            print("readback_%s %.17g %.17g" % (fmt, v, read_back(v, fmt)))
        print("convert_DMX %.17g %s" % (v, hexed(convert_text(v, 1))))
        print("convert_DMS %.17g %s" % (v, hexed(convert_text(v, 2))))
    for v in METRIC:
        print("static_Metric %.17g %s" % (v, hexed(" %s : %011.03f m" % ("E", v))))
        print("edit_Metric %.17g %s" % (v, hexed("%.03f" % v)))


if __name__ == "__main__":
    main()
