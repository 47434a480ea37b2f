"""The naming rule and the occurrence letters."""

import unittest

import harness  # noqa: F401  (puts codegen/ on the path)
import ymap_naming as nm
from harness import PREFIX

ROUTE = ("oc-bgp", "bgp-rib", "afi-safi-table", "ipv4-unicast", "loc-rib", "routes", "route")


class NamingRule(unittest.TestCase):
    def test_model_prefix(self):
        cases = [
            ("vo", "Norvane-Velanos-ipv4-bgp-oc-oper", PREFIX),
            ("ov", "openconfig-rib-bgp", "ymap_ov_oc_rib_openconfigribbgp_"),
        ]
        for direction, model, want in cases:
            with self.subTest(model=model):
                self.assertEqual(nm.model_prefix(direction, model), want)

    def test_handler_names(self):
        # (schema kind, letter, path from the top, name less the prefix)
        cases = [
            ("container", "a", ("oc-bgp",), "cont_lvla_ocbgp"),
            ("container", "a", ("oc-bgp", "bgp-rib"), "cont_lvla_ocbgp_bgprib"),
            ("container", "a", ("oc-bgp", "bgp-rib", "afi-safi-table"), "cont_lvla_ocbgp_bgprib_afisafitable"),
            ("list", "f", ROUTE, "list_lvlf_ocbgp_routes_route"),
            ("leaf", "a", ROUTE + ("route",), "leaf_lvla_ocbgp_route_route"),
            ("leaf", "c", ROUTE + ("route-attr-list", "as4-path"), "leaf_lvlc_ocbgp_routeattrlist_as4path"),
            # objects take their list as parent, cluster its container; a leaf-list is a leaf
            ("leaf", "a", ROUTE + ("route-attr-list", "community", "objects"), "leaf_lvla_ocbgp_community_objects"),
            ("leaf-list", "a", ROUTE + ("ext-attributes-list", "cluster"), "leaf_lvla_ocbgp_extattributeslist_cluster"),
        ]
        for kind, letter, path, want in cases:
            with self.subTest(want=want):
                self.assertEqual(nm.handler_name(PREFIX, kind, letter, path), PREFIX + want)

    def test_parse_and_hook_names_drop_the_kind(self):
        path = ("oc-bgp", "bgp-rib", "afi-safi-table", "ipv4-unicast")
        self.assertEqual(nm.parse_name(PREFIX, "a", path), PREFIX + "lvla_ocbgp_afisafitable_ipv4unicast")
        self.assertEqual(nm.hook_name(PREFIX, "a", path),
                         PREFIX + "lvla_ocbgp_afisafitable_ipv4unicast_parse_augments")
        self.assertEqual(nm.parse_name(PREFIX, "a", ("oc-bgp",)), PREFIX + "lvla_ocbgp")
        self.assertEqual(nm.strong(PREFIX + "x"), "__" + PREFIX + "x")

    def test_default_handler_of_each_kind(self):
        for kind, want in [("container", "duck_map_container"), ("list", "duck_map_list"),
                           ("leaf", "duck_map_leaf"), ("leaf-list", "duck_map_leaf")]:
            with self.subTest(kind=kind):
                self.assertEqual(nm.default_handler_name(PREFIX, kind), PREFIX + want)

    def test_top_tag_deeper_down_still_counts_as_a_parent(self):
        # only the position of the top container drops it, not its spelling
        self.assertEqual(nm.stem("a", ("oc-bgp", "x", "oc-bgp", "y")), "lvla_ocbgp_ocbgp_y")


class HandWrittenNames(unittest.TestCase):
    """The names of hand-written functions that generated code calls."""

    OV = "ymap_ov_oc_rib_openconfigribbgp_"

    def test_when_check_and_mapping(self):
        handler = self.OV + "cont_lvla_bgprib_afisafi_ipv4unicast"
        self.assertEqual(nm.when_check_name(handler), handler + "_handle_when")
        self.assertEqual(nm.mapping_name(self.OV, self.OV + "leaf_lvla_bgprib_afisafi_afisafiname"),
                         self.OV + "man_leaf_lvla_bgprib_afisafi_afisafiname")

    def test_next_hop_table_and_wrapper(self):
        cases = [
            ("/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route", "v4", "loc_rib"),
            ("/bgp-rib/afi-safis/afi-safi/ipv6-unicast/neighbors/neighbor/adj-rib-out-post/routes/route",
             "v6", "adj_rib_out_post"),
        ]
        for path, afi, rib in cases:
            with self.subTest(path):
                self.assertEqual(nm.nhop_names(path),
                                 (f"oc_bgp_{afi}_nhop_tbl_{rib}", f"oc_bgp_{afi}_nhop_map_{rib}"))

    def test_next_hop_names_need_a_route_entry_of_one_afi(self):
        for path in ("/bgp-rib/afi-safis/afi-safi/loc-rib/routes/route",
                     "/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes"):
            with self.subTest(path), self.assertRaises(ValueError):
                nm.nhop_names(path)


class Occurrences(unittest.TestCase):
    def test_letters_count_each_pair_on_its_own(self):
        occ = nm.OccurrenceCounter()
        seq = [(("loc-rib", "routes"), "a"), (("routes", "route"), "a"), (("routes", "route"), "b"),
               (("ipv4-unicast", "loc-rib"), "a"), (("ipv6-unicast", "loc-rib"), "a"),
               (("loc-rib", "routes"), "b"), (("routes", "route"), "c"), ((None, "oc-bgp"), "a")]
        self.assertEqual([occ.next(*pair) for pair, _ in seq], [want for _, want in seq])

    def test_pair_beyond_the_alphabet_is_refused(self):
        occ = nm.OccurrenceCounter()
        for _ in range(26):
            occ.next("p", "n")
        with self.assertRaises(ValueError):
            occ.next("p", "n")


if __name__ == "__main__":
    unittest.main()
