"""The real native description: its totals, its route levels with their
exceptions, and the names other code relies on."""

import unittest

from harness import PREFIX, native_model

LEVELS = "abcdefghij"
AFI = {letter: ("ipv4-unicast" if letter <= "e" else "ipv6-unicast") for letter in LEVELS}
RIB = dict(zip(LEVELS, ["loc-rib", "adj-rib-in-post", "adj-rib-out-post", "adj-rib-out-pre", "adj-rib-in-pre"] * 2))


def native_rib(letter):
    base = f"/oc-bgp/bgp-rib/afi-safi-table/{AFI[letter]}"
    return f"{base}/loc-rib" if RIB[letter] == "loc-rib" else f"{base}/open-config-neighbors/open-config-neighbor/{RIB[letter]}"


def oc_rib(letter):
    base = f"/bgp-rib/afi-safis/afi-safi/{AFI[letter]}"
    return f"{base}/loc-rib" if RIB[letter] == "loc-rib" else f"{base}/neighbors/neighbor/{RIB[letter]}"


class NativeTotals(unittest.TestCase):
    """Independent of the file's own `expect` lines: the exported surface."""

    def test_counts(self):
        c = native_model().counts
        want = {
            "nodes": 501, "strong": 360, "weak-alias": 338, "default-alias": 141,
            "family.container": 56, "family.list": 22, "family.value": 235, "family.leaf-list": 10,
            "family.unmapped": 37, "binding.override-afi": 2, "binding.override-value": 20,
            "default.container": 61, "default.leaf": 60, "default.list": 20,
        }
        self.assertEqual({k: c[k] for k in want}, want)

    def test_upper_tree_and_route_levels(self):
        nodes = native_model().nodes
        self.assertEqual(sum(n.level is None for n in nodes), 51)
        for letter in LEVELS:
            with self.subTest(level=letter):
                self.assertEqual(sum(n.level == letter for n in nodes), 45)

    def test_handler_names_are_unique(self):
        names = [n.handler_name for n in native_model().nodes]
        self.assertEqual(len(names), len(set(names)))


class NativeNames(unittest.TestCase):
    def test_names_with_traps(self):
        by_name = {n.handler_name.removeprefix(PREFIX): n for n in native_model().nodes}
        cases = [
            ("cont_lvla_ocbgp", "/oc-bgp"),
            ("cont_lvla_ocbgp_ipv6unicast_locrib", "/oc-bgp/bgp-rib/afi-safi-table/ipv6-unicast/loc-rib"),
            ("cont_lvlb_ocbgp_locrib_routes", native_rib("f") + "/routes"),
            ("list_lvlf_ocbgp_routes_route", native_rib("f") + "/routes/route"),
            ("leaf_lvli_ocbgp_numroutes_numroutes", native_rib("i") + "/num-routes/num-routes"),
            ("cont_lvla_ocbgp_adjribinpost_routes", native_rib("b") + "/routes"),
            ("list_lvlb_ocbgp_openconfigneighbors_openconfigneighbor",
             "/oc-bgp/bgp-rib/afi-safi-table/ipv6-unicast/open-config-neighbors/open-config-neighbor"),
            ("leaf_lvla_ocbgp_community_objects", native_rib("a") + "/routes/route/route-attr-list/community/objects"),
            ("leaf_lvla_ocbgp_extattributeslist_cluster", native_rib("a") + "/routes/route/ext-attributes-list/cluster"),
            ("leaf_lvle_ocbgp_route_pathid", native_rib("e") + "/routes/route/path-id"),
            ("leaf_lvle_ocbgp_extattributeslist_pathid", native_rib("e") + "/routes/route/ext-attributes-list/path-id"),
        ]
        for name, path in cases:
            with self.subTest(name):
                self.assertIn(name, by_name)
                self.assertEqual(by_name[name].path, path)

    def test_strong_only_handlers_are_the_hand_written_names(self):
        strong_only = [n.handler_name.removeprefix(PREFIX) for n in native_model().nodes
                       if n.strong_name and n.alias_of is None]
        want = ["cont_lvla_ocbgp_afisafitable_ipv4unicast", "cont_lvla_ocbgp_afisafitable_ipv6unicast"]
        want += [f"leaf_lvl{x}_ocbgp_{parent}_objects" for x in LEVELS for parent in ("community", "extcommunity")]
        self.assertEqual(sorted(strong_only), sorted(want))

    def test_walk_names_of_the_upper_tree(self):
        by_path = {n.path: n for n in native_model().nodes}
        afi = by_path["/oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast"]
        self.assertEqual(afi.parse_name, PREFIX + "lvla_ocbgp_afisafitable_ipv4unicast")
        self.assertEqual(afi.hook_strong_name, "__" + PREFIX + "lvla_ocbgp_afisafitable_ipv4unicast_parse_augments")
        self.assertEqual(by_path["/oc-bgp"].parse_name, PREFIX + "lvla_ocbgp")
        neighbor = by_path["/oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast/open-config-neighbors/open-config-neighbor"]
        self.assertEqual(neighbor.list_path, neighbor.path)
        self.assertEqual([c.tag for c in neighbor.children],
                         ["adj-rib-in-post", "adj-rib-out-post", "adj-rib-out-pre", "adj-rib-in-pre", "neighbor-address"])
        leaf = by_path[neighbor.path + "/neighbor-address"]
        self.assertIsNone(leaf.hook_name)
        self.assertIsNone(leaf.list_path)


class RouteLevels(unittest.TestCase):
    def setUp(self):
        self.by_path = {n.path: n for n in native_model().nodes}

    def at(self, letter, below_route):
        return self.by_path[native_rib(letter) + "/routes/route" + below_route]

    def test_each_level_maps_to_the_same_afi_and_rib(self):
        for x in LEVELS:
            with self.subTest(level=x):
                entry = self.at(x, "")
                self.assertEqual((entry.occurrence, entry.level), (x, x))
                self.assertEqual(entry.target, oc_rib(x) + "/routes/route")
                self.assertEqual(entry.list_path, native_rib(x) + "/routes/route")
                count = self.by_path[native_rib(x) + "/num-routes/num-routes"]
                self.assertEqual((count.occurrence, count.target), (x, oc_rib(x) + "/num-routes"))
                self.assertEqual(self.by_path[native_rib(x) + "/num-routes"].binding, "default")

    def test_every_target_below_a_route_is_below_its_oc_route(self):
        for n in native_model().nodes:
            if n.level and n.target:
                self.assertTrue(n.target.startswith(oc_rib(n.level) + "/routes/route"), n.path)

    def test_per_level_exceptions(self):
        # (node below the route entry, levels where it is unmapped, target when mapped)
        cases = [
            ("/route-attr-list/as4-path", "abefgj", "/attributes/as4-path"),
            ("/route-attr-list/next-hop/ipv6-address", "b", "/attributes/next-hop"),
            ("/route-attr-list/next-hop/ipv4-address", "", "/attributes/next-hop"),
        ]
        for below, unmapped, target in cases:
            for x in LEVELS:
                with self.subTest(node=below, level=x):
                    n = self.at(x, below)
                    if x in unmapped:
                        self.assertEqual((n.binding, n.target), ("unmapped", None))
                    else:
                        self.assertEqual((n.binding, n.target), ("value", oc_rib(x) + "/routes/route" + target))

    def test_renamed_targets(self):
        cases = [
            ("/last-modified-date/time-value", "value", "/last-modified-date"),
            ("/last-update-recieved/time-value", "unmapped", None),
            ("/route-attr-list/origin-type", "value", "/attributes/origin"),
            ("/route-attr-list/aggregrator-attributes", "container", "/attributes/aggregator"),
            ("/ext-attributes-list/unknown-attributes/attribute-length", "value", "/ext-attributes/unknown-attribute/attr-len"),
            ("/ext-attributes-list/cluster", "leaf-list", "/ext-attributes/cluster-list"),
            ("/ext-attributes-list/ext-community/objects", "override-value", "/ext-attributes/ext-community"),
            ("/route", "value", "/prefix"),
        ]
        for below, binding, target in cases:
            with self.subTest(below):
                n = self.at("g", below)
                route = oc_rib("g") + "/routes/route"
                self.assertEqual((n.binding, n.target), (binding, target and route + target))

    def test_multi_follows_the_binding_not_the_target(self):
        cases = [("", 1), ("/ext-attributes-list/cluster", 1), ("/route-attr-list/community/objects", 0),
                 ("/ext-attributes-list/unknown-attributes", 1), ("/route-attr-list", 0)]
        for below, multi in cases:
            with self.subTest(below):
                self.assertEqual(self.at("c", below).multi, multi)

    def test_route_children_in_test_order(self):
        self.assertEqual([c.tag for c in self.at("a", "").children], [
            "route", "neighbor-address", "path-id", "prefix-name", "route-attr-list", "ext-attributes-list",
            "last-modified-date", "last-update-recieved", "valid-route", "invalid-reason", "best-path"])
        self.assertEqual([c.tag for c in self.at("a", "/route-attr-list").children], [
            "next-hop", "aggregrator-attributes", "origin-type", "as-path", "as4-path", "med", "local-pref",
            "atomic-aggr", "community"])
        self.assertEqual([c.tag for c in self.at("a", "/ext-attributes-list").children], [
            "originator-id", "aigp", "path-id", "cluster", "ext-community", "unknown-attributes"])


if __name__ == "__main__":
    unittest.main()
