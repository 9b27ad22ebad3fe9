"""The state-plane zone lists of the georeference tables
(geodesy/geo_tables.cpp, StatePlane27_Zones and StatePlane83_Zones) and the
names PROJ's EPSG registry gives their zones ("NAD27 / Alabama East").
Shared by the scripts that look the zones up in the registry.
"""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SP_DATUM = {1927: ("NAD27", "North American Datum 1927"), 1983: ("NAD83", "North American Datum 1983")}
SP_METHOD = {3000: ("Transverse Mercator",), 3100: ("Lambert Conic Conformal (2SP)", "Lambert Conic Conformal (1SP)",
                   "Lambert Conic Conformal (2SP Michigan)"),
             3200: ("Hotine Oblique Mercator (variant B)", "Hotine Oblique Mercator (variant A)")}

# Zone texts of the lists -> the registry's wording.
ZONE_WORDS = {
    "Eastern Zone": "East", "Western Zone": "West", "Northern Zone": "North", "Southern Zone": "South",
    "Central Zone": "Central", "North Central Zone": "North Central", "South Central Zone": "South Central",
    "East Central Zone": "East Central", "West Central Zone": "West Central", "Mainland Zone": "Mainland",
    "Island Zone": "Island", "Long Island Zone": "Long Island", "Offshore Zone": "Offshore",
}
# Whole names that the registry words differently.
SPECIAL = {
    ("NAD27", "Michigan (Old)", "Eastern Zone"): "NAD27 / Michigan East",
    ("NAD27", "Michigan (Old)", "Central Zone"): "NAD27 / Michigan Old Central",
    ("NAD27", "Michigan (Old)", "Western Zone"): "NAD27 / Michigan West",
    ("NAD83", "Puerto Rico/Virgin Islands", "Zone 1"): "NAD83 / Puerto Rico & Virgin Is.",
    ("NAD83", "Puerto Rico/Virgin Islands", "Zone 2 (St Croix)"): "NAD83 / Puerto Rico & Virgin Is.",
}

ROMAN = ["I", "II", "III", "IV", "V", "VI", "VII"]


def zone_lists():
    src = open(os.path.join(ROOT, "geodesy", "geo_tables.cpp"), encoding="latin-1").read()
    lists = {}
    for year, var in ((1927, "StatePlane27_Zones"), (1983, "StatePlane83_Zones")):
        m = re.search(var + r"\[\d+\] = \{(.*?)\n\};", src, re.S)
        lists[year] = [(n, int(z), int(f)) for n, z, f in
                       re.findall(r'\{"([^"]*)", (\d+), (\d+)\}', m.group(1))]
    return lists


def registry_name(prefix, entry):
    state, _, zone = entry.partition(" \\t")
    if (prefix, state, zone) in SPECIAL:
        return SPECIAL[(prefix, state, zone)]
    state = state.replace(" (New)", "")
    if not zone:
        return f"{prefix} / {state}"
    if zone in ZONE_WORDS:
        return f"{prefix} / {state} {ZONE_WORDS[zone]}"
    m = re.match(r"Zone (\w+)$", zone)
    if m:
        number = m.group(1)
        # NAD83 numbers the California zones in Arabic numerals.
        if prefix == "NAD83" and number in ROMAN:
            number = str(ROMAN.index(number) + 1)
        return f"{prefix} / {state} zone {number}"
    return f"{prefix} / {state} {zone}"
