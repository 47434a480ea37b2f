#!/usr/bin/env python3
"""Writes the seed corpus of the vo_fuzz harness (fuzz/corpus/): native trees
shaped like the test fixtures, in the input format of vo_fuzz_input.h.  Tags
and values are written as text, so seeds do not depend on the order of the
harness's tables.  Run from anywhere; rewrites every seed."""
import os

HAS_VALUE, HAS_OPERATION, HAS_CHILDREN = 0x02, 0x10, 0x40
NS = {"native": 0, "foreign": 6, "none": 7}


def text(marker, s):
    b = s.encode()
    return bytes([marker, len(b)]) + b


def node(tag, value=None, kids=None, ns="native", op=None, count_only=None, no_tag=False):
    """One node; kids None makes a leaf, count_only a count without children."""
    flags = (HAS_VALUE if value is not None else 0) | (HAS_CHILDREN if kids is not None or count_only else 0)
    if op is not None:
        flags |= HAS_OPERATION
    out = bytes([0xFF]) if no_tag else text(0xF0, tag)
    out += bytes([NS[ns], flags, op or 0])
    out += text(0xF0, value) if value is not None else b"\0"
    if count_only is not None:
        return out + bytes([0x10 | count_only])
    kids = kids or []
    n = len(kids)
    out += bytes([n]) if n < 16 else bytes([0x20 | (n & 0x0F), n - (n & 0x0F)])
    return out + b"".join(kids)


def C(tag, *kids, **kw):
    return node(tag, kids=list(kids), **kw)


def L(tag, value, **kw):
    return node(tag, value=value, **kw)


def in_afi(afi, rib):
    if not rib.startswith(text(0xF0, "loc-rib")):
        rib = C("open-config-neighbors", C("open-config-neighbor", rib, L("neighbor-address", "192.0.2.2")))
    return C("oc-bgp", C("bgp-rib", C("afi-safi-table", C(afi, rib))))


def full_route(prefix, nh_leaf="ipv4-address", nh="192.0.2.1"):
    return C("route",
             L("route", prefix),
             C("prefix-name", C("prefix", L("afi", "ipv4"), L("ipv4-address", prefix.split("/")[0])),
               L("prefix-length", prefix.split("/")[1])),
             C("route-attr-list",
               C("next-hop", L(nh_leaf, nh)),
               C("aggregrator-attributes", L("as", "65001"), L("as4", "65001"), L("address", "192.0.2.9")),
               L("origin-type", "IGP"), L("as-path", "65001 65002"), L("as4-path", "65001 65002"),
               L("med", "100"), L("local-pref", "200"), L("atomic-aggr", "true"),
               C("community", L("objects", "65000:1")), C("community", L("objects", "65000:2"))),
             C("ext-attributes-list",
               L("originator-id", "192.0.2.7"), L("aigp", "1000"), L("path-id", "7"),
               L("cluster", "192.0.2.8"), L("cluster", "192.0.2.9"),
               C("ext-community", L("objects", "route-target:65000:1")),
               C("unknown-attributes", L("attribute-type", "99"), L("attribute-length", "3"),
                 L("attribute-value", "AAEC"))),
             C("last-modified-date", L("time-value", "12345")),
             L("valid-route", "true"), L("best-path", "true"))


def rib(name, *routes):
    return C(name, C("num-routes", L("num-routes", str(len(routes)))), C("routes", *routes))


RIBS = ["loc-rib", "adj-rib-in-post", "adj-rib-out-post", "adj-rib-out-pre", "adj-rib-in-pre"]
QUIET = bytes([0, 0, 0, 0])
LOUD = bytes([0x07, 0, 0, 0])  # trace, log and recording on

SEEDS = {
    "minimal-route": QUIET + in_afi("ipv4-unicast", C("loc-rib", C("routes", C("route", L("route", "10.0.0.0/8"), L("best-path", "true"))))),
    "full-route-traced": LOUD + in_afi("ipv4-unicast", rib("loc-rib", full_route("10.1.0.0/16"))),
    "foreign-and-strangers": QUIET + in_afi("ipv4-unicast", C("loc-rib", C("routes", C(
        "route", L("bogus", "1"), C("extra", L("best-path", "true"), ns="foreign"),
        L("best-path", "true", ns="foreign"), L("x", "1", ns="none"))))),
    "tag-missing": QUIET + in_afi("ipv4-unicast", C("loc-rib", C("routes", C(
        "route", L("route", "10.0.0.0/8"), L("x", "1", no_tag=True), L("best-path", "true"))))),
    "count-without-children": QUIET + in_afi("ipv4-unicast", C("loc-rib", node("routes", count_only=3))),
    "empty-route-entries": QUIET + in_afi("ipv6-unicast", C("loc-rib", C("routes", C("route"), node("route")))),
    "delete-request": QUIET + in_afi("ipv4-unicast", C("loc-rib", C("routes", C("route", L("route", "10.0.0.0/8"), op=4)))),
    "other-request-kind": bytes([0x08, 0, 0, 0]) + C("oc-bgp", C("bgp-rib", C("afi-safi-table")), C("x", ns="foreign"), L("y", "1")),
    "failing-add": bytes([0x10, 3, 2, 0]) + in_afi("ipv4-unicast", rib("loc-rib", full_route("10.2.0.0/16"), full_route("10.3.0.0/16"))),
    "failing-list-update": bytes([0x20, 0, 1, 255]) + in_afi("ipv4-unicast", rib("loc-rib", full_route("10.2.0.0/16"), full_route("10.3.0.0/16"))),
}
for afi, nh_leaf, prefix, nh in [("ipv4-unicast", "ipv4-address", "10.9.0.0/16", "192.0.2.1"),
                                 ("ipv6-unicast", "ipv6-address", "2001:db8:9::/48", "2001:db8::1")]:
    for r in RIBS:
        SEEDS[f"level-{afi}-{r}"] = QUIET + in_afi(afi, rib(r, full_route(prefix, nh_leaf, nh)))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
