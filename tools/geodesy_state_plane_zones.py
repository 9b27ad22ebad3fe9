#!/usr/bin/env python3
"""Builds the per-zone constants of the state-plane families from PROJ's EPSG
registry.

Usage: python3 tools/geodesy_state_plane_zones.py > geodesy/projections/state_plane_zones.inc

Every zone of the zone lists (geodesy/geo_tables.cpp) is looked up under its
registry name (tools/state_plane_epsg.py) or under the codes of EXTRA, read
with `projinfo EPSG:<code> -o PROJJSON`, and checked: the method fits the
family, the ellipsoid is Clarke 1866 (1927; both axes x 1.0000382 for the
Michigan zones) or GRS 1980 (1983). The constants are written at full
precision, one row per zone number, with the code in a comment. A few
published values stand against the registry (OVERRIDE); the Great Lakes
zones 2 to 4 have no published constants and keep the all-zero row, which
the set-ups refuse.
"""
import json
import subprocess
import sys

sys.dont_write_bytecode = True

from state_plane_epsg import SP_DATUM, SP_METHOD, registry_name, zone_lists  # noqa: E402

CLARKE_1866 = (6378206.4, 6356583.8)
GRS_1980 = (6378137.0, 6356752.31414)
MICHIGAN_SCALE = 1.0000382

# (year, family * 100, zone) -> EPSG code, for zones the registry holds
# under other datums or names.
EXTRA = {
    **{(1927, 3000, 19 + i): 3561 + i for i in range(5)},       # Old Hawaiian, zones 1-5
    (1927, 3100, 51): 3991, (1927, 3100, 52): 3992,              # Puerto Rico, St Croix
    (1927, 3100, 53): 3102,                                      # American Samoa 1962
    **{(1927, 3000, 33 + i): 26801 + i for i in range(3)},      # NAD Michigan, TM zones
    **{(1927, 3100, 28 + i): 26811 + i for i in range(3)},      # NAD Michigan, Lambert zones
}
MICHIGAN = {(1927, 3000, 33), (1927, 3000, 34), (1927, 3000, 35),
            (1927, 3100, 28), (1927, 3100, 29), (1927, 3100, 30)}

# Values that stand against the registry's: Delaware's published k0 (the
# registry rounds it to 0.999995); Samoa's cone of one standard parallel
# with its origin on the equator (the registry's is a 1SP cone at the
# parallel); Great Lakes zone 4 (Superior), which the registry lacks.
OVERRIDE = {
    (1927, 3000, 14): {"k0": 0.9999950281},
    (1927, 3100, 53): {"phi2": 0.0, "phi0": 0.0},
    (1927, 3200, 5): {"phi_c": 47.20598722, "lam_c": -88.83340444, "alpha_c": -285.6951647},
}
NO_CONSTANTS = {(1927, 3200, 2), (1927, 3200, 3), (1927, 3200, 4)}

# Published values the rows must match (to the 7 to 10 decimals given).
TELLING = {
    (1927, 3000, 1): {"lam0": -85.83333333, "phi0": 30.5, "k0": 0.99996},
    (1927, 3000, 33): {"lam0": -83.66666667, "phi0": 41.5},
    (1983, 3000, 23): {"lam0": -160.1666667, "phi0": 21.66666667, "k0": 0.9999999999},
    (1927, 3100, 53): {"phi1": -14.26666667, "phi2": 0, "phi0": 0, "lam0": -170.0},
    (1983, 3100, 53): {"phi1": 34.65, "phi2": 36.18333333, "phi0": 34.0, "lam0": -101.5},
    (1927, 3200, 1): {"phi_c": 57.0, "lam_c": -133.6666667, "alpha_c": -36.86989765},
}

COLUMNS = {3000: ("lam0", "phi0", "k0"), 3100: ("phi1", "phi2", "phi0", "lam0"), 3200: ("phi_c", "lam_c", "alpha_c")}
PARAMS = {
    "lam0": ("Longitude of natural origin", "Longitude of false origin"),
    "phi0": ("Latitude of natural origin", "Latitude of false origin"),
    "k0": ("Scale factor at natural origin",),
    "phi1": ("Latitude of 1st standard parallel",),
    "phi2": ("Latitude of 2nd standard parallel",),
    "phi_c": ("Latitude of projection centre",),
    "lam_c": ("Longitude of projection centre",),
    "alpha_c": ("Azimuth of initial line",),
}
TABLES = [(3000, 1927, "kTm27"), (3000, 1983, "kTm83"), (3100, 1927, "kLcc27"), (3100, 1983, "kLcc83"),
          (3200, 1927, "kOblique")]
TYPES = {3000: "TmZone", 3100: "LccZone", 3200: "ObliqueZone"}

PROJINFO = ["projinfo", "-o", "PROJJSON", "-q", "--single-line"]


def projinfo_json(code):
    r = subprocess.run(PROJINFO[:1] + [f"EPSG:{code}"] + PROJINFO[1:], check=True, capture_output=True, text=True)
    return json.loads(r.stdout)


def registry_codes():
    r = subprocess.run(["projinfo", "--list-crs", "projected"], check=True, capture_output=True, text=True)
    names = {}
    for line in r.stdout.splitlines():
        head, _, rest = line.partition(" ")
        if head.startswith("EPSG:") and rest.startswith('"') and rest.endswith('"'):
            names.setdefault(rest[1:-1], int(head[5:]))
    return names


def metres(v):
    if isinstance(v, dict):
        return v["value"] * v["unit"]["conversion_factor"]
    return v


def zone_codes():
    """(year, family, zone) -> (code or None, zone label), every zone of both lists."""
    names = registry_codes()
    out = {}
    for year, entries in zone_lists().items():
        prefix = SP_DATUM[year][0]
        for entry, zone, family in entries:
            key = (year, family, zone)
            code = EXTRA.get(key, names.get(registry_name(prefix, entry)))
            if key in NO_CONSTANTS:
                code = None
            out[key] = (code, entry.replace(" \\t", " "))
    return out


def check_ellipsoid(key, crs):
    ell = crs["base_crs"]["datum"]["ellipsoid"]
    a = metres(ell["semi_major_axis"])
    if "semi_minor_axis" in ell:
        b = metres(ell["semi_minor_axis"])
    else:
        b = a * (1 - 1 / ell["inverse_flattening"])
    want = CLARKE_1866 if key[0] == 1927 or key[1] == 3200 else GRS_1980
    if key in MICHIGAN:
        want = (want[0] * MICHIGAN_SCALE, want[1] * MICHIGAN_SCALE)
    if abs(a - want[0]) > 1e-3 or abs(b - want[1]) > 2e-3:
        raise SystemExit(f"{key}: ellipsoid {a} {b}, expected {want}")


def row_of(key, code):
    values = dict.fromkeys(COLUMNS[key[1]], 0.0)
    if code is not None:
        crs = projinfo_json(code)
        method = crs["conversion"]["method"]["name"]
        if method not in SP_METHOD[key[1]]:
            raise SystemExit(f"{key}: EPSG:{code} method {method}")
        check_ellipsoid(key, crs)
        given = {p["name"]: p["value"] for p in crs["conversion"]["parameters"]}
        for col in values:
            hit = [given[n] for n in PARAMS[col] if n in given]
            if hit:
                values[col] = float(hit[0])
            elif col == "phi2" and "Latitude of 1st standard parallel" not in given:
                values[col] = 0.0
        if key[1] == 3100 and method.endswith("(1SP)"):
            values["phi1"] = float(given["Latitude of natural origin"])
        if key[1] == 3100 and values["phi2"] != 0 and values["phi2"] < values["phi1"]:
            # The southern parallel first, as the published constants give them.
            values["phi1"], values["phi2"] = values["phi2"], values["phi1"]
        if key[1] == 3200 and values["alpha_c"] > 180:
            values["alpha_c"] -= 360
    values.update(OVERRIDE.get(key, {}))
    for col, v in TELLING.get(key, {}).items():
        if abs(values[col] - v) > 5e-8:
            raise SystemExit(f"{key}: {col} {values[col]} against the published {v}")
    return values


def main():
    r = subprocess.run(["projinfo"], capture_output=True, text=True)
    version = (r.stdout + r.stderr).splitlines()[0]
    codes = zone_codes()
    w = sys.stdout.write
    w("// Constants of the state-plane zones, one row per zone number (row 0 and\n")
    w("// the zones without published constants all zero), degrees.\n")
    w("// Generated; do not edit.\n")
    w("// generated by: python3 tools/geodesy_state_plane_zones.py > geodesy/projections/state_plane_zones.inc\n")
    w(f"// projinfo: {version}\n")
    w("// command: projinfo --list-crs projected\n")
    w(f"// command (every code below): {PROJINFO[0]} EPSG:<code> {' '.join(PROJINFO[1:])}\n")
    for family, year, name in TABLES:
        keys = sorted(k for k in codes if k[0] == year and k[1] == family)
        count = max(k[2] for k in keys) + 1
        w(f"\n// {TYPES[family]}: {', '.join(COLUMNS[family])}\n")
        w(f"constexpr {TYPES[family]} {name}[{count}] = {{\n")
        w("    {" + ", ".join("0" for _ in COLUMNS[family]) + "},\n")
        for key in keys:
            code, label = codes[key]
            values = row_of(key, code)
            if code is not None:
                note = f"EPSG:{code}" + (", published values stand" if key in OVERRIDE else "")
            else:
                note = "not in the registry" + (", published values" if key in OVERRIDE else ", no published constants")
            w("    {" + ", ".join(repr(values[c]) for c in COLUMNS[family]) + f"}},  // {key[2]} {label}: {note}\n")
        w("};\n")


if __name__ == "__main__":
    main()
