#!/usr/bin/env python3
"""Writes big documents in RFC 7951 JSON for timing ocbgp-map:

    bench/synthetic_rib.py native ROUTES [--ipv6] [--spread] > rib.json
    bench/synthetic_rib.py request ROUTES [--ipv6] > request.json

native: a native oc-bgp tree of ROUTES routes, each with the full attribute
set the routes of examples/native-rib.json have.  They make one list, the
IPv4 (--ipv6: IPv6) Loc-RIB's, the longest list a tree of that many routes
can hold; --spread deals them out over the Loc-RIB and the four Adj-RIBs of
one neighbor instead, so that every route level takes its share.

request: an openconfig-rib-bgp request for the same routes of the Loc-RIB,
each by its prefix."""
import argparse
import json
import sys

RIBS = ["loc-rib", "adj-rib-in-pre", "adj-rib-in-post", "adj-rib-out-pre", "adj-rib-out-post"]


def prefix(afi, i):
    if afi == "ipv4":
        return f"10.{(i >> 16) & 0xff}.{(i >> 8) & 0xff}.{i & 0xff}", 32
    return f"2001:db8::{i >> 16:x}:{i & 0xffff:x}", 128


def route(afi, i):
    address, length = prefix(afi, i)
    nexthop = "192.0.2.1" if afi == "ipv4" else "2001:db8::1"
    return {
        "route": f"{address}/{length}",
        "neighbor-address": "192.0.2.1",
        "path-id": i % 65536,
        "prefix-name": {"prefix": {"afi": afi, f"{afi}-address": address}, "prefix-length": length},
        "route-attr-list": {
            "next-hop": {"afi": afi, f"{afi}-address": nexthop},
            "aggregrator-attributes": {"as": 64512, "as4": 4200000001, "address": "192.0.2.254"},
            "origin-type": "IGP",
            "as-path": "64501 64502 64510",
            "as4-path": "64501 4200000001 64510",
            "med": i % 1000,
            "local-pref": 200,
            "atomic-aggr": i % 2 == 0,
            "community": [{"objects": "65000:100"}, {"objects": f"65000:{i % 65536}"}],
        },
        "ext-attributes-list": {
            "originator-id": "192.0.2.10",
            "aigp": str(1000 + i),
            "path-id": i % 65536,
            "cluster": ["192.0.2.21", "192.0.2.22"],
            "ext-community": [{"objects": "route-target:65000:100"}],
            "unknown-attributes": [{"attribute-type": 99, "attribute-length": 4, "attribute-value": "3q2+7w=="}],
        },
        "last-modified-date": {"time-value": "2024-05-14T09:30:11Z"},
        "valid-route": True,
        "best-path": i % 2 == 0,
    }


def rib(afi, routes):
    return {"routes": {"route": routes}, "num-routes": {"num-routes": str(len(routes))}}


def tree(count, afi, spread):
    ribs = len(RIBS) if spread else 1
    routes = [[] for _ in RIBS]
    for i in range(count):
        routes[i % ribs].append(route(afi, i))
    neighbor = {"neighbor-address": "192.0.2.1"}
    for name, rs in zip(RIBS[1:], routes[1:]):
        if rs:
            neighbor[name] = rib(afi, rs)
    table = {"loc-rib": rib(afi, routes[0]), "open-config-neighbors": {"open-config-neighbor": [neighbor]}}
    return {"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": {"afi-safi-table": {f"{afi}-unicast": table}}}}


def request(count, afi):
    routes = [{"prefix": "%s/%d" % prefix(afi, i)} for i in range(count)]
    entry = {"afi-safi-name": f"openconfig-bgp-types:{afi.upper()}_UNICAST",
             f"{afi}-unicast": {"loc-rib": {"routes": {"route": routes}}}}
    return {"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [entry]}}}


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("document", choices=["native", "request"])
    p.add_argument("routes", type=int)
    p.add_argument("--ipv6", action="store_true", help="IPv6 unicast routes (default: IPv4)")
    p.add_argument("--spread", action="store_true", help="native: over all five RIBs (default: the Loc-RIB)")
    a = p.parse_args()
    afi = "ipv6" if a.ipv6 else "ipv4"
    doc = tree(a.routes, afi, a.spread) if a.document == "native" else request(a.routes, afi)
    json.dump(doc, sys.stdout)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
