#!/usr/bin/env python3
"""Instructions a route or entry of the library and of its direct floor,
counted by callgrind, and what the library's own part is made of:

    bench/instructions.py [--build DIR] [--jobs N]

Each case runs one paired round under callgrind, collecting from the entry
point (or the direct floor) in: the warm-up walk and the round's, two walks.
An instruction is the host's when it runs in the stand-in host, in the C
library's strcmp behind its tag compares or in the dynamic loader; the
library's or the floor's own otherwise (the library's memcpy of next-hop
tables among them).  The host's share moves
a little with where the benchmark's strings lie (strcmp), the own share only
with the code."""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

VO = "ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp"
OV = "ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib"

# name, program, paired filter, entries, library's entry point, direct floor
CASES = [
    ("native route", "vo_bench", "loc-rib/1000$", 1000, VO, "bench::direct_vo_loc_rib*"),
    ("route by prefix", "ov_bench", "routes/1000$", 1000, OV, "bench::direct_ov_routes*"),
    ("neighbor by key", "ov_bench", "neighbors/100$", 100, OV, "bench::direct_ov_neighbors*"),
    ("whole bgp-rib", "ov_bench", "^bgp-rib$", 1, OV, "bench::direct_ov_bgp_rib*"),
]

# The library's own functions by what they do, first match wins.
PARTS = [
    ("leaves", r"parse_(plain_|key_)?leaf|leaf_list|leaf_handler|map_leaf|node_value"),
    ("next-hop tables, with their copies (memcpy)", r"nexthop|nhop|memcpy|memmove"),
    ("augment hooks", r"augment"),
    ("containers and lists, with their child loops", r"parse_(container|top|list_entry|route_list|keyed_list)|container|when|list"),
]
GENERATED = "generated per-node functions"
REST = "the rest"

LINE = re.compile(r"^\s*([\d,]+) \(\s*[\d.]+%\)\s+(.*?):(.*?)(?: \[(.*)\])?$")


def run(build, program, filter_, variants, toggle):
    with tempfile.NamedTemporaryFile(suffix=".callgrind") as out:
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out.name}",
                        f"--toggle-collect={toggle}", os.path.join(build, "bench", program), "--paired=1",
                        f"--paired_filter={filter_}", f"--paired_variants={variants}"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        text = subprocess.run(["callgrind_annotate", "--inclusive=no", "--auto=no", "--threshold=100", out.name],
                              check=True, capture_output=True, text=True).stdout
    costs = []  # (instructions, file, function, object)
    for line in text.splitlines():
        m = LINE.match(line)
        if m and m.group(3) != "" and "PROGRAM TOTALS" not in line:
            costs.append((int(m.group(1).replace(",", "")), m.group(2), m.group(3), m.group(4) or ""))
    return costs


def with_owner(costs):
    """Each cost with whether it is the walk's own: all but the host's (the
    stand-in host, the dynamic loader, and the C library's strcmp, which
    compares tags for the host).  callgrind_annotate names a function's
    object on one of its lines only; where no line of it does, the host's
    sources (host/) tell."""
    objects = {fn: obj for _, _, fn, obj in costs if obj}
    owned = []
    for n, f, fn, obj in costs:
        obj = os.path.basename(obj or objects.get(fn, ""))
        host = obj.startswith(("libzel_host", "ld-linux")) or "strcmp" in fn or (not obj and f.startswith("host/"))
        owned.append((n, f, fn, not host))
    return owned


def part_of(file, function):
    if "/gen/" in file:
        return GENERATED
    for name, pattern in PARTS:
        if re.search(pattern, function):
            return name
    return REST


def measure(build, case):
    name, program, filter_, entries, entry, floor = case
    per = 2 * entries
    lib = with_owner(run(build, program, filter_, "^library, contiguous", entry))
    flo = with_owner(run(build, program, filter_, "^direct floor, contiguous", floor))
    parts = {}
    for n, f, fn, own in lib:
        if own:
            parts[part_of(f, fn)] = parts.get(part_of(f, fn), 0) + n
    return {
        "case": name,
        "library": sum(n for n, *_ in lib) / per,
        "library host": sum(n for n, *_, own in lib if not own) / per,
        "floor": sum(n for n, *_ in flo) / per,
        "floor host": sum(n for n, *_, own in flo if not own) / per,
        "parts": {k: v / per for k, v in parts.items()},
    }


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default="build/default")
    p.add_argument("--jobs", type=int, default=3)
    a = p.parse_args()
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        try:
            results = list(pool.map(lambda c: measure(a.build, c), CASES))
        except subprocess.CalledProcessError as e:
            sys.exit(f"instructions: {' '.join(e.cmd)} failed (exit {e.returncode})")
    rows = [("library", "library"), ("direct floor", "floor"), ("host calls, library's walk", "library host"),
            ("host calls, direct floor's", "floor host")]
    width = 48
    print(f"{'per route or entry':<{width}}" + "".join(f"{r['case']:>17}" for r in results))
    for label, key in rows:
        print(f"{label:<{width}}" + "".join(f"{r[key]:>17,.0f}" for r in results))
    print(f"{'direct floor: own code':<{width}}" + "".join(f"{r['floor'] - r['floor host']:>17,.0f}" for r in results))
    print(f"{'library: own code':<{width}}" + "".join(f"{r['library'] - r['library host']:>17,.0f}" for r in results))
    for part in [n for n, _ in PARTS] + [GENERATED, REST]:
        print(f"{'  ' + part:<{width}}" + "".join(f"{r['parts'].get(part, 0):>17,.0f}" for r in results))


if __name__ == "__main__":
    main()
