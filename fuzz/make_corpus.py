#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses (fuzz/corpus/<harness>/):
native trees shaped like the test fixtures for vo_fuzz, requests for ov_fuzz
(the input formats of vo_fuzz_input.h and ov_fuzz_input.h), and RFC 7951
documents for rfc7951_fuzz.  Tags and values are written as text, so seeds
do not depend on the order of the harnesses' tables.  Run from anywhere;
rewrites every seed."""
import os

HAS_VALUE, HAS_OPERATION, HAS_CHILDREN = 0x02, 0x10, 0x40
VALUE_NS_FLAG = 0x04


def text(marker, s):
    b = s.encode()
    return bytes([marker, len(b)]) + b


class Trees:
    """The tree encoding of fuzz_input.h for one direction: its namespace
    codes, and its value-namespace codes when it reads them."""

    def __init__(self, ns, default_ns, value_ns=None):
        self.ns, self.default_ns, self.value_ns = ns, default_ns, value_ns

    def node(self, tag, value=None, kids=None, ns=None, op=None, count_only=None, no_tag=False,
             vns=None, flags=None):
        """One node; kids None makes a leaf, count_only a count without children."""
        if flags is None:
            flags = (HAS_VALUE if value is not None else 0) | (HAS_CHILDREN if kids is not None or count_only else 0)
            if op is not None:
                flags |= HAS_OPERATION
        out = bytes([0xFF]) if no_tag else text(0xF0, tag)
        out += bytes([self.ns[ns or self.default_ns], flags, op or 0])
        out += text(0xF0, value) if value is not None else b"\0"
        if self.value_ns is not None:
            out += bytes([0 if vns is None else self.value_ns[vns] | VALUE_NS_FLAG])
        if count_only is not None:
            return out + bytes([0x10 | count_only])
        kids = kids or []
        n = len(kids)
        out += bytes([n]) if n < 16 else bytes([0x20 | (n & 0x0F), n - (n & 0x0F)])
        return out + b"".join(kids)

    def C(self, tag, *kids, **kw):
        return self.node(tag, kids=list(kids), **kw)

    def L(self, tag, value, **kw):
        return self.node(tag, value=value, **kw)


# ---- vo_fuzz: native trees ----------------------------------------------------

VO = Trees({"native": 0, "foreign": 6, "none": 7}, "native")
C, L = VO.C, VO.L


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

VO_SEEDS = {
    "minimal-route": QUIET + in_afi("ipv4-unicast", C("loc-rib", C("routes", C("route", L("route", "10.0.0.0/8"), L("best-path", "true"))))),
    "full-route-traced": LOUD + in_afi("ipv4-unicast", rib("loc-rib", full_route("10.1.0.0/16"))),
    "foreign-and-strangers": QUIET + in_afi("ipv4-unicast", C("loc-rib", C("routes", C(
        "route", L("bogus", "1"), C("extra", L("best-path", "true"), ns="foreign"),
        L("best-path", "true", ns="foreign"), L("x", "1", ns="none"))))),
    "tag-missing": QUIET + in_afi("ipv4-unicast", C("loc-rib", C("routes", C(
        "route", L("route", "10.0.0.0/8"), L("x", "1", no_tag=True), L("best-path", "true"))))),
    "count-without-children": QUIET + in_afi("ipv4-unicast", C("loc-rib", VO.node("routes", count_only=3))),
    "empty-route-entries": QUIET + in_afi("ipv6-unicast", C("loc-rib", C("routes", C("route"), VO.node("route")))),
    "delete-request": QUIET + in_afi("ipv4-unicast", C("loc-rib", C("routes", C("route", L("route", "10.0.0.0/8"), op=4)))),
    "other-request-kind": bytes([0x08, 0, 0, 0]) + C("oc-bgp", C("bgp-rib", C("afi-safi-table")), C("x", ns="foreign"), L("y", "1")),
    "failing-add": bytes([0x10, 3, 2, 0]) + in_afi("ipv4-unicast", rib("loc-rib", full_route("10.2.0.0/16"), full_route("10.3.0.0/16"))),
    "failing-list-update": bytes([0x20, 0, 1, 255]) + in_afi("ipv4-unicast", rib("loc-rib", full_route("10.2.0.0/16"), full_route("10.3.0.0/16"))),
}
for afi, nh_leaf, prefix, nh in [("ipv4-unicast", "ipv4-address", "10.9.0.0/16", "192.0.2.1"),
                                 ("ipv6-unicast", "ipv6-address", "2001:db8:9::/48", "2001:db8::1")]:
    for r in RIBS:
        VO_SEEDS[f"level-{afi}-{r}"] = QUIET + in_afi(afi, rib(r, full_route(prefix, nh_leaf, nh)))

# ---- ov_fuzz: OpenConfig requests -----------------------------------------------

OV = Trees({"oc": 0, "types": 4, "native": 5, "foreign": 6, "none": 7}, "oc",
           value_ns={"types": 1, "oc": 2, "foreign": 3})
KINDS = {10: 0, 0: 1, 1: 2, "other": 3}
AFI_ANSWERS = {None: 0, "IPV4_UNICAST": 1, "IPV6_UNICAST": 2, "L2VPN_EVPN": 3}
OTHER_ANSWERS = {None: 0, "192.0.2.1": 1, "2001:db8::1": 2, "no value": 3, "not-an-address": 4}
OP_REPLACE, OP_CREATE, OP_DELETE = 1, 2, 4


def N(tag, *kids, **kw):
    return OV.node(tag, kids=list(kids), **kw)


def V(tag, value, **kw):
    return OV.node(tag, value=value, **kw)


def S(tag, **kw):
    return OV.node(tag, **kw)


def afi_safi(name, *kids):
    key = V("afi-safi-name", name, vns="types") if name else S("afi-safi-name")
    return N("bgp-rib", N("afi-safis", N("afi-safi", key, *kids)))


def v4_loc_rib(routes):
    return afi_safi("IPV4_UNICAST", N("ipv4-unicast", N("loc-rib", routes)))


def v4_neighbor(*kids, **kw):
    return afi_safi("IPV4_UNICAST", N("ipv4-unicast", N("neighbors", N("neighbor", *kids, **kw))))


def request(tree, kind=10, trace=False, recording=False, expanding=False, fail_add=None, fail_update=None,
            fail_leafref=None, code=0, afi=None, other=None, pushes=(), level_one=None, start=None):
    """A header, the records pushed (at, callback, entries tree), the level-1
    record (fails, entries tree) and the request tree; start names the
    parse function the walk starts at instead of the entry point, by its
    trace name without prefix."""
    mode = (0x01 if trace else 0) | (0x04 if recording else 0) | KINDS[kind] << 3 | (0x20 if expanding else 0)
    fails = (0x01 if fail_add else 0) | (0x02 if fail_update else 0) | \
            (0x04 if fail_leafref else 0) | (0x10 if level_one else 0)
    nth_update = fail_update or fail_leafref or 1
    out = bytes([mode, fails, (fail_add or 1) - 1, nth_update - 1, code,
                 AFI_ANSWERS[afi] | OTHER_ANSWERS[other] << 3, len(pushes)])
    out += text(0xFF, start) if start is not None else b"\0"
    for at, callback, entries in pushes:
        out += bytes([(at - 1) | (0x80 if callback else 0)]) + entries
    if level_one:
        fails_too, entries = level_one
        out += bytes([0x01 if fails_too else 0]) + entries
    return out + tree


def route(prefix, *kids, **kw):
    return N("route", V("prefix", prefix), *kids, **kw)


RECORD = N("record", route("192.0.2.0/24", S("best-path")), route("198.51.100.0/24"), N("route"))
LOC_ROUTES = v4_loc_rib(N("routes"))

OV_SEEDS = {
    "loc-rib-routes": request(LOC_ROUTES, afi="IPV4_UNICAST"),
    "loc-rib-routes-traced": request(LOC_ROUTES, trace=True, recording=True, afi="IPV4_UNICAST", other="192.0.2.1"),
    "whole-bgp-rib": request(N("bgp-rib")),
    "afi-safi-by-key": request(afi_safi("IPV4_UNICAST")),
    "afi-safi-by-valueless-key": request(afi_safi(None)),
    "afi-safi-foreign-identity": request(N("bgp-rib", N("afi-safis", N("afi-safi", V("afi-safi-name", "X", vns="foreign"))))),
    "neighbor-by-key": request(v4_neighbor(V("neighbor-address", "192.0.2.7")), afi="IPV4_UNICAST"),
    "neighbor-deleted-by-key": request(v4_neighbor(V("neighbor-address", "192.0.2.7"), op=OP_DELETE)),
    "prefix-content-match": request(v4_loc_rib(N("routes", route("192.0.2.0/24"))), afi="IPV4_UNICAST"),
    "next-hop-selected": request(v4_loc_rib(N("routes", N("route", N("attributes", S("next-hop"))))),
                                 other="2001:db8::1"),
    "replace-container": request(v4_loc_rib(N("routes", route("192.0.2.0/24", N(
        "attributes", N("aggregator", V("as", "65000"), S("as4"), op=OP_REPLACE)))))),
    "replace-entry": request(v4_loc_rib(N("routes", route("192.0.2.0/24", N("ext-attributes", N(
        "unknown-attribute", V("attr-type", "7"), V("attr-len", "2"), op=OP_REPLACE)))))),
    "replace-neighbor": request(v4_neighbor(V("neighbor-address", "192.0.2.7"), N("adj-rib-in-pre"), op=OP_REPLACE)),
    "record-with-callback": request(v4_loc_rib(N("routes", route("10.0.0.0/8"))), pushes=[(1, True, RECORD)]),
    "record-without-callback": request(v4_loc_rib(N("routes", route("10.0.0.0/8"))), pushes=[(1, False, RECORD)]),
    "record-without-entries": request(v4_loc_rib(N("routes", route("10.0.0.0/8"))),
                                      pushes=[(1, True, OV.node("record", count_only=2))]),
    "two-records-at-once": request(v4_loc_rib(N("routes", route("10.0.0.0/8"))),
                                   pushes=[(1, True, RECORD), (1, False, RECORD)]),
    "failing-announce": request(v4_loc_rib(N("routes", route("10.0.0.0/8"))), fail_update=4, code=1,
                                pushes=[(1, True, RECORD)]),
    "failing-add": request(LOC_ROUTES, fail_add=1, code=1, afi="IPV4_UNICAST"),
    "kind-1-edit": request(v4_neighbor(V("neighbor-address", "192.0.2.7"), op=OP_CREATE), kind=1),
    "kind-1-neighbor-edit": request(N("neighbor", V("neighbor-address", "192.0.2.7"), N("adj-rib-in-pre"), op=OP_CREATE),
                                    kind=1, start="lvla_bgprib_neighbors_neighbor"),
    "kind-1-failing-leafref": request(N("neighbor", V("neighbor-address", "192.0.2.7")), kind=1, fail_leafref=1,
                                      code=1, start="lvla_bgprib_neighbors_neighbor"),
    "kind-1-list-without-keys": request(N("route"), kind=1, start="lvla_bgprib_routes_route"),
    "kind-1-route-deleted": request(route("10.0.0.0/8", N("attributes", S("next-hop")), op=OP_DELETE), kind=1,
                                    start="lvla_bgprib_routes_route", pushes=[(1, True, RECORD)]),
    "kind-0-request": request(LOC_ROUTES, kind=0, afi="IPV4_UNICAST"),
    "kind-0-routes": request(N("routes", route("10.0.0.0/8")), kind=0, start="lvla_bgprib_locrib_routes"),
    "other-kind": request(LOC_ROUTES, kind="other"),
    "foreign-augment-add": request(v4_loc_rib(N("routes", route("10.0.0.0/8", N("x", ns="foreign", op=OP_CREATE))))),
    "unsupported-and-missing-tags": request(N("bgp-rib", S("bogus"), S("x", no_tag=True))),
    "count-without-children": request(v4_loc_rib(OV.node("routes", count_only=3))),
    "expanding-with-level-one": request(afi_safi("IPV6_UNICAST", N("ipv4-unicast")), expanding=True,
                                        level_one=(False, N("record", V("afi-safi-name", "IPV6_UNICAST")))),
}

# ---- rfc7951_fuzz: RFC 7951 documents -------------------------------------------

NATIVE, OC = "Norvane-Velanos-ipv4-bgp-oc-oper", "openconfig-rib-bgp"


def nested(depth):
    return '{"m:t": ' + '{"a": ' * depth + "1" + "}" * depth + "}"


JSON_SEEDS = {
    "native-route": f'{{"{NATIVE}:oc-bgp": {{"bgp-rib": {{"afi-safi-table": {{"ipv4-unicast": {{"loc-rib": '
                    '{"routes": {"route": [{"route": "10.0.0.0/8", "best-path": true, "med": 100}]}}}}}}}',
    "oc-request": f'{{"{OC}:bgp-rib": {{"afi-safis": {{"afi-safi": [{{"afi-safi-name": '
                  '"openconfig-bgp-types:IPV4_UNICAST", "ipv4-unicast": {"loc-rib": {"routes": {}}}}]}}}',
    "request-selections": f'{{"{OC}:bgp-rib": {{"afi-safis": {{"afi-safi": [{{"afi-safi-name": null, '
                          '"ipv4-unicast": {"loc-rib": {"routes": {"route": [{"prefix": "10.0.0.0/8", '
                          '"attributes": {"next-hop": null, "@next-hop": {"ietf-netconf:operation": "delete"}}}]}}}}]}}}',
    "annotations": '{"m:t": {"@": {"ietf-netconf:operation": "replace"}, "l": [1, 2], '
                   '"@l": [{"ietf-netconf:operation": "delete"}, null], "x": 1, "@x": {"ietf-netconf:operation": "merge"}}}',
    "empty-leaf-and-foreign": '{"m:t": {"e": [null], "other-module:c": {"y": "v"}}}',
    "numbers-and-escapes": '{"m:t": {"i": -7, "f": 1.5e3, "big": 18446744073709551615, '
                           '"s": "a\\"b\\\\c\\u00e9\\ud83d\\ude00", "z": "\\u0000cut"}}',
    "member-twice": '{"m:t": {"a": 1, "a": 2}}',
    "nested-200": nested(200),
    "truncated": '{"m:t": {"a": [1, ',
    "member-twice-qualified": '{"m:t": {"a": 1, "@a": {}, "l": [{"k": 1, "m:k": 2}], "m:a": 2, "@m:a": {}}}',
    "oc-request-values": f'{{"{OC}:bgp-rib": {{"afi-safis": {{"afi-safi": [{{"afi-safi-name": '
                         '"openconfig-bgp-types:IPV4_UNICAST", "ipv4-unicast": {"loc-rib": {"num-routes": "5", '
                         '"routes": {"route": [{"prefix": "10.0.0.0/8", "attributes": {"med": 10, "atomic-aggr": true, '
                         '"community": [65536, "65535:1"], "next-hop": "2001:db8::1", "openconfig-types:x": 1}}]}}, '
                         '"neighbors": {"neighbor": [{"neighbor-address": "192.0.2.1"}, '
                         '{"neighbor-address": "192.0.2.2"}]}}}, {"afi-safi-name": "openconfig-bgp-types:IPV6_UNICAST"}]}}}',
}

CORPORA = {"vo_fuzz": VO_SEEDS, "ov_fuzz": OV_SEEDS,
           "rfc7951_fuzz": {k: v.encode() for k, v in JSON_SEEDS.items()}}


def main():
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    for harness, seeds in CORPORA.items():
        out = os.path.join(top, harness)
        os.makedirs(out, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
