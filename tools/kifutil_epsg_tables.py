#!/usr/bin/env python3
"""Builds the EPSG tables of the GeoTIFF export of kifutil: the projected
coordinate system codes of the UTM zones by datum and of the state-plane
zones, each one checked against PROJ's EPSG registry with `projinfo`.

Usage: python3 tools/kifutil_epsg_tables.py > kifutil/epsg_tables.inc

UTM: for every datum code the export knows, the candidate code of each zone
1 to 60 and hemisphere is base + zone (bases below). A candidate is kept only
when the registry holds it and it describes a transverse Mercator with the
zone's central meridian, scale 0.9996, false easting 500,000 m, false
northing 0 (north) or 10,000,000 m (south), on the expected datum whose
ellipsoid has the datum's semi-major axis.

State plane: the zone lists of the georeference tables
(geodesy/geo_tables.cpp, StatePlane27_Zones and StatePlane83_Zones) are
turned into registry names ("NAD27 / Alabama East"); the name is looked up in
`projinfo --list-crs projected` (deprecated codes excluded) and the code is
kept only when its datum is NAD27 / NAD83, its method fits the zone family
(transverse Mercator, Lambert conic, oblique Mercator) and its origin lies in
the northern hemisphere. Zones without such a code are left out and are
unsupported by the export.

Every command line used is written into the table as a '// command:' line.
"""
import json
import re
import subprocess
import sys

sys.dont_write_bytecode = True

from state_plane_epsg import SP_DATUM, SP_METHOD, registry_name, zone_lists  # noqa: E402

# datum_code: (northern base, southern base, registry datum name, semi-major axis).
# A base of None: no code for that hemisphere. Datum 45 shares the WGS 84
# axes and a zero shift in the datum table and is exported with the WGS 84
# codes; datum 42 shares datum 16's Everest axes and codes.
UTM_BASES = {
    1: (20100, None, "Adindan", 6378249.145),
    3: (20300, 20300, "Australian Geodetic Datum 1984", 6378160.0),
    7: (23000, 23100, "European Datum 1950", 6378388.0),
    16: (23900, None, "Indian 1954", 6377276.345),
    18: (24500, 24600, "Kertau 1968", 6377304.063),
    24: (26300, None, "Minna", 6378249.145),
    25: (26700, 26700, "North American Datum 1927", 6378206.4),
    42: (23900, None, "Indian 1954", 6377276.345),
    45: (32600, 32700, "World Geodetic System 1984", 6378137.0),
    46: (32200, 32300, "World Geodetic System 1972", 6378135.0),
    47: (32600, 32700, "World Geodetic System 1984", 6378137.0),
    49: (24700, None, "La Canoa", 6378388.0),
    101: (20200, 20200, "Australian Geodetic Datum 1966", 6378160.0),
    147: (26900, 26900, "North American Datum 1983", 6378137.0),
}
# Datum 24: only zones 31 and 32 are candidates.
UTM_ZONES = {24: (31, 32)}

COMMANDS = []


def run(args):
    COMMANDS.append(" ".join(args))
    return subprocess.run(args, check=False, capture_output=True, text=True)


def projinfo_json(code):
    r = subprocess.run(["projinfo", f"EPSG:{code}", "-o", "PROJJSON", "-q", "--single-line"],
                       check=False, capture_output=True, text=True)
    if r.returncode != 0 or not r.stdout.strip():
        return None
    try:
        return json.loads(r.stdout)
    except json.JSONDecodeError:
        return None


def datum_of(crs):
    base = crs.get("base_crs", {})
    d = base.get("datum") or base.get("datum_ensemble") or {}
    return d.get("name", ""), d.get("ellipsoid", {}).get("semi_major_axis")


def params(crs):
    out = {}
    for p in crs.get("conversion", {}).get("parameters", []):
        out[p["name"]] = p["value"]
    return out


def utm_rows():
    rows, rejected = [], []
    for datum in sorted(UTM_BASES):
        north, south, dname, axis = UTM_BASES[datum]
        lo, hi = UTM_ZONES.get(datum, (1, 60))
        for hemi, base in ((0, north), (1, south)):
            if base is None:
                continue
            for zone in range(lo, hi + 1):
                code = base + zone
                crs = projinfo_json(code)
                why = None
                if crs is None or crs.get("type") != "ProjectedCRS":
                    why = "not in the registry"
                else:
                    name, a = datum_of(crs)
                    p = params(crs)
                    if crs["conversion"]["method"]["name"] != "Transverse Mercator":
                        why = "not transverse Mercator"
                    elif not name.startswith(dname) or a is None or abs(a - axis) > 1e-3:
                        why = f"datum {name}"
                    elif (abs(p.get("Longitude of natural origin", 999) - (zone * 6 - 183)) > 1e-9
                          or abs(p.get("Scale factor at natural origin", 0) - 0.9996) > 1e-12
                          or p.get("False easting") != 500000
                          or p.get("False northing") != (10000000 if hemi else 0)
                          or p.get("Latitude of natural origin") != 0):
                        why = "other zone or hemisphere"
                if why is None:
                    rows.append((datum, hemi, zone, code, crs["name"]))
                else:
                    rejected.append((datum, hemi, zone, code, why))
    return rows, rejected


def registry_names():
    r = run(["projinfo", "--list-crs", "projected"])
    names = {}
    for line in r.stdout.splitlines():
        m = re.match(r'EPSG:(\d+) "(.*)"$', line)
        if m and m.group(2) not in names:
            names[m.group(2)] = int(m.group(1))
    return names


def state_plane_rows():
    names = registry_names()
    rows, rejected = [], []
    for year, entries in zone_lists().items():
        prefix, dname = SP_DATUM[year]
        for entry, zone, family in entries:
            label = entry.replace(" \\t", " ")
            wanted = registry_name(prefix, entry)
            code = names.get(wanted)
            if code is None:
                rejected.append((zone, family, year, label, f'no "{wanted}"'))
                continue
            crs = projinfo_json(code)
            p = params(crs) if crs else {}
            lat = [v for k, v in p.items() if k.startswith("Latitude of")]
            why = None
            if crs is None or crs.get("name") != wanted:
                why = "registry name differs"
            elif datum_of(crs)[0] != dname:
                why = f"datum {datum_of(crs)[0]}"
            elif crs["conversion"]["method"]["name"] not in SP_METHOD[family]:
                why = f"method {crs['conversion']['method']['name']}"
            elif not lat or min(lat) < 0:
                why = "southern origin"
            if why is None:
                rows.append((zone, family, year, code, label, wanted))
            else:
                rejected.append((zone, family, year, label, f"EPSG:{code} {why}"))
    rows.sort(key=lambda r: (r[3], r[2], r[1], r[0]))
    return rows, rejected


def main():
    r = subprocess.run(["projinfo"], capture_output=True, text=True)
    version = (r.stdout + r.stderr).splitlines()[0]
    utm, utm_rejected = utm_rows()
    sp, sp_rejected = state_plane_rows()
    w = sys.stdout.write
    w("// EPSG projected coordinate system codes of the GeoTIFF export, checked\n")
    w("// against PROJ's EPSG registry. Generated; do not edit.\n")
    w("// generated by: python3 tools/kifutil_epsg_tables.py > kifutil/epsg_tables.inc\n")
    w(f"// projinfo: {version}\n")
    for c in COMMANDS:
        w(f"// command: {c}\n")
    w("// command (every code below and every rejected candidate): projinfo EPSG:<code> -o PROJJSON -q --single-line\n")
    w("\n// UTM zones: {datum_code, southern, zone, EPSG code}.\n")
    w("static constexpr UtmEpsgRow kUtmEpsg[] = {\n")
    for datum, hemi, zone, code, name in utm:
        w(f"    {{{datum}, {hemi}, {zone}, {code}}},  // {name}\n")
    w("};\n")
    w("\n// State-plane zones: {zone, projection code, datum year, EPSG code}.\n")
    w("static constexpr StatePlaneEpsgRow StatePlane_EPSG[] = {\n")
    for zone, family, year, code, label, name in sp:
        w(f"    {{{zone}, {family}, {year}, {code}}},  // {label}: {name}\n")
    w("};\n")
    w("\n// Candidates left out (unsupported by the export):\n")
    spans = {}
    for datum, hemi, zone, code, why in utm_rejected:
        spans.setdefault((datum, hemi, why), []).append(zone)
    for (datum, hemi, why), zones in sorted(spans.items()):
        w(f"//   UTM datum {datum} {'south' if hemi else 'north'}: {why}: zones {compress(zones)}\n")
    for zone, family, year, label, why in sp_rejected:
        w(f"//   state plane {year} {family}/{zone} {label}: {why}\n")


def compress(zones):
    out, start, prev = [], None, None
    for z in zones + [None]:
        if start is None:
            start = prev = z
        elif z is not None and z == prev + 1:
            prev = z
        else:
            out.append(str(start) if start == prev else f"{start}-{prev}")
            start = prev = z
    return ", ".join(out)


if __name__ == "__main__":
    main()
