"""The real OpenConfig description: its totals, its route levels with their
exceptions, the names with traps, and its targets held against the native
description."""

import unittest

import ymap_emit_ov
from harness import OV_PREFIX, native_model, oc_model

LEVELS = "abcdefghij"
AFI = {letter: ("ipv4-unicast" if letter <= "e" else "ipv6-unicast") for letter in LEVELS}
RIB = dict(zip(LEVELS, ["loc-rib", "adj-rib-in-pre", "adj-rib-in-post", "adj-rib-out-pre", "adj-rib-out-post"] * 2))


def native_entry(letter):
    base = f"/oc-bgp/bgp-rib/afi-safi-table/{AFI[letter]}"
    rib = "loc-rib" if RIB[letter] == "loc-rib" else f"open-config-neighbors/open-config-neighbor/{RIB[letter]}"
    return f"{base}/{rib}/routes/route"


class OpenConfigTotals(unittest.TestCase):
    """Independent of the file's own `expect` lines: the exported surface."""

    def test_counts(self):
        c = oc_model().counts
        want = {
            "nodes": 342, "strong": 322, "weak-alias": 322, "default-alias": 20, "hooks": 79,
            "family.container": 53, "family.when-container": 2, "family.cont-no-target": 1, "family.list": 22,
            "family.list-no-target": 1, "family.leaf": 226, "family.unmapped": 6, "family.next-hop": 10,
            "family.mapping": 1, "mark.plain": 220, "mark.key": 13, "mark.leaf-list": 30,
        }
        self.assertEqual({k: c[k] for k in want}, want)

    def test_every_route_level_has_its_whole_subtree(self):
        nodes = oc_model().nodes
        self.assertEqual(sum(n.level is None for n in nodes), 42)
        for letter in LEVELS:
            with self.subTest(level=letter):
                self.assertEqual(sum(n.level == letter for n in nodes), 30)

    def test_handler_names_are_unique(self):
        names = [n.handler_name for n in oc_model().nodes]
        self.assertEqual(len(names), len(set(names)))


class OpenConfigNames(unittest.TestCase):
    def test_names_with_traps(self):
        by_name = {n.handler_name.removeprefix(OV_PREFIX): n for n in oc_model().nodes}
        cases = [
            ("cont_lvla_bgprib", "/bgp-rib"),
            ("cont_lvla_bgprib_afisafis", "/bgp-rib/afi-safis"),
            # pairs naming an AFI container occur once
            ("cont_lvla_bgprib_afisafi_ipv6unicast", "/bgp-rib/afi-safis/afi-safi/ipv6-unicast"),
            ("cont_lvla_bgprib_ipv6unicast_locrib", "/bgp-rib/afi-safis/afi-safi/ipv6-unicast/loc-rib"),
            # pairs of both AFIs: lvla under IPv4, lvlb under IPv6
            ("cont_lvlb_bgprib_locrib_routes", "/bgp-rib/afi-safis/afi-safi/ipv6-unicast/loc-rib/routes"),
            ("leaf_lvlb_bgprib_locrib_numroutes", "/bgp-rib/afi-safis/afi-safi/ipv6-unicast/loc-rib/num-routes"),
            ("list_lvlb_bgprib_neighbors_neighbor", "/bgp-rib/afi-safis/afi-safi/ipv6-unicast/neighbors/neighbor"),
            # route levels count the ten RIBs
            ("list_lvlf_bgprib_routes_route", "/bgp-rib/afi-safis/afi-safi/ipv6-unicast/loc-rib/routes/route"),
            ("leaf_lvlc_bgprib_attributes_nexthop",
             "/bgp-rib/afi-safis/afi-safi/ipv4-unicast/neighbors/neighbor/adj-rib-in-post/routes/route/attributes/next-hop"),
        ]
        for name, path in cases:
            with self.subTest(name):
                self.assertIn(name, by_name)
                self.assertEqual(by_name[name].path, path)

    def test_leaf_parse_functions_call_their_leafs_handler(self):
        for n in oc_model().nodes:
            if n.mark:
                with self.subTest(n.path):
                    self.assertEqual(n.handler_name, n.parse_name.replace(OV_PREFIX, OV_PREFIX + "leaf_", 1))

    def test_keys_are_the_first_child_of_the_three_keyed_lists(self):
        keyed = {n.tag: n.children[0].tag for n in oc_model().nodes if n.key}
        self.assertEqual(set(keyed.items()),
                         {("afi-safi", "afi-safi-name"), ("neighbor", "neighbor-address"),
                          ("unknown-attribute", "attr-type")})
        self.assertTrue(all(n.children[0].mark == "key" for n in oc_model().nodes if n.key))


class OpenConfigTargets(unittest.TestCase):
    def test_the_two_directions_name_the_same_native_tree(self):
        native = {n.path for n in native_model().nodes}
        targets = ymap_emit_ov.ov_targets(oc_model()).split()
        self.assertEqual(len(targets), 322)
        self.assertEqual([t for t in targets if t not in native], [])

    def test_route_level_targets_lie_below_their_levels_entry(self):
        for n in oc_model().nodes:
            if n.level and n.target:
                with self.subTest(n.path):
                    self.assertTrue(n.target.startswith(native_entry(n.level)), n.target)

    def test_per_level_exceptions(self):
        by_path = {n.path: n for n in oc_model().nodes}
        for letter in LEVELS:
            oc = native_entry(letter).replace("/oc-bgp/bgp-rib/afi-safi-table", "/bgp-rib/afi-safis/afi-safi")
            oc = oc.replace("open-config-neighbors/open-config-neighbor", "neighbors/neighbor")
            with self.subTest(level=letter):
                as4 = by_path[oc + "/attributes/as4-path"]
                self.assertEqual(as4.family, "unmapped" if letter in "abcfgh" else "leaf")
                nhop = by_path[oc + "/attributes/next-hop"].nhop
                leaves = [p.rsplit("/", 1)[1] for p in nhop.paths]
                self.assertEqual(leaves, ["ipv4-address"] if letter == "c" else ["ipv4-address", "ipv6-address"])
                for tag in ("last-update-received", "invalid-reason"):
                    self.assertEqual(by_path[oc + "/" + tag].binding, "default")


if __name__ == "__main__":
    unittest.main()
