#!/usr/bin/env python3
"""Reference table for the wizard's angle rows: how a magnitude splits into
degrees, minutes and seconds (seconds rounded to 4 decimals, carried into
minutes and degrees), and which entries the angle checks accept.

Exact rational arithmetic: each magnitude is the double the page holds,
taken exactly; seconds are rounded half away from zero.

Usage: python3 tools/projtools_angle_split.py > tools/projtools_angle_split.csv

Sections:
  split: magnitude (17 significant digits), degrees, minutes, seconds (4 decimals)
  check: lat|lon, degrees, minutes, seconds, 1 refused / 0 accepted
  dec:   lat|lon, value, 1 refused / 0 accepted
"""
import random
from fractions import Fraction


def split(v):
    tenth_ms = Fraction(v) * 3600 * 10000
    n = int(tenth_ms + Fraction(1, 2))  # v >= 0: half away from zero
    d, rest = divmod(n, 3600 * 10000)
    m, s = divmod(rest, 60 * 10000)
    return d, m, "%d.%04d" % divmod(s, 10000)


def check_dms(limit, d, m, s):
    s = Fraction(s)
    if d < 0 or d > limit or m < 0 or m > 59 or s < 0 or s >= 60:
        return 1
    return 1 if d == limit and (m != 0 or s != 0) else 0


def check_dec(limit, v):
    return 0 if 0 <= Fraction(v) <= limit else 1


def main():
    rnd = random.Random(51)
    values = [12.5125, 1.2, 89.999999999, 0.0, 90.0, 180.0, 0.5 / 3600, 179.99999999, 45.00001388888]
    values += [k / 60.0 for k in range(0, 91 * 60, 13)]
    values += [round(rnd.uniform(0, 180), rnd.randint(0, 9)) for _ in range(300)]
    print("# python3 tools/projtools_angle_split.py > tools/projtools_angle_split.csv")
    for v in values:
        d, m, s = split(v)
        print("split,%.17g,%d,%d,%s" % (v, d, m, s))
    entries = [(90, 0, "0"), (90, 0, "0.5"), (89, 60, "0"), (180, 0, "0"), (89, 59, "59.9999"),
               (89, 0, "60"), (0, 0, "0"), (95, 0, "0"), (91, 0, "0"), (180, 1, "0"), (0, 0, "-1")]
    for kind, limit in (("lat", 90), ("lon", 180)):
        for d, m, s in entries:
            print("check,%s,%d,%d,%s,%d" % (kind, d, m, s, check_dms(limit, d, m, s)))
        for v in ("-45", "0", "90", "90.0000001", "95", "180", "180.5"):
            print("dec,%s,%s,%d" % (kind, v, check_dec(limit, v)))


if __name__ == "__main__":
    main()
