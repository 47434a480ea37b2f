"""Loading a description: expansion, per-level bindings, and the faults
that must be reported at their line."""

import unittest

from harness import load_text, model_of_text
from ymap_schema import SchemaError

HEADER = """\
model      Small-Model
namespace  urn:small
direction  vo
level a /top/one/routes/route /oc/one/route
level b /top/two/routes/route /oc/two/route
"""

# Two route levels from one template; 'odd' is unmapped at level b only.
TREE = """\
tree
  container top           default
    use rib one /oc/one
    use rib two /oc/two

template rib  name oc
  container $name         container  $oc
    container routes      default
      list route          list       $route
        leaf odd          value      $route/odd  unmapped@b
        leaf-list tag     leaf-list  $route/tag
"""
GOOD = HEADER + TREE


def by_path(model):
    return {n.path: n for n in model.nodes}


class Expansion(unittest.TestCase):
    def test_templates_and_levels(self):
        m = by_path(model_of_text(GOOD))
        self.assertEqual(list(m), [
            "/top", "/top/one", "/top/one/routes", "/top/one/routes/route", "/top/one/routes/route/odd",
            "/top/one/routes/route/tag", "/top/two", "/top/two/routes", "/top/two/routes/route",
            "/top/two/routes/route/odd", "/top/two/routes/route/tag"])
        self.assertEqual(m["/top/two"].target, "/oc/two")
        self.assertEqual(m["/top/two/routes/route/tag"].target, "/oc/two/route/tag")
        self.assertEqual([m[p].level for p in ("/top/one/routes", "/top/one/routes/route/odd", "/top/two/routes/route")],
                         [None, "a", "b"])

    def test_per_level_binding_drops_the_target(self):
        m = by_path(model_of_text(GOOD))
        one, two = m["/top/one/routes/route/odd"], m["/top/two/routes/route/odd"]
        self.assertEqual((one.binding, one.target), ("value", "/oc/one/route/odd"))
        self.assertEqual((two.binding, two.target), ("unmapped", None))
        self.assertEqual(two.alias_of, two.strong_name)  # still generated, still aliased

    def test_occurrence_letters_follow_pairs_in_preorder(self):
        names = {p: n.handler_name.removeprefix("ymap_vo_oc_rib_smallmodel_")
                 for p, n in by_path(model_of_text(GOOD)).items()}
        self.assertEqual(names["/top"], "cont_lvla_top")
        self.assertEqual(names["/top/two"], "cont_lvla_top_two")  # (top, two): a pair of its own
        self.assertEqual(names["/top/two/routes"], "cont_lvla_top_two_routes")
        self.assertEqual(names["/top/two/routes/route"], "list_lvlb_top_routes_route")
        self.assertEqual(names["/top/two/routes/route/tag"], "leaf_lvlb_top_route_tag")

    def test_comments_and_blank_lines_are_ignored(self):
        text = GOOD.replace("tree\n", "# the tree\n\ntree   # top\n")
        self.assertEqual(len(model_of_text(text).nodes), 11)


def edit(old, new, text=GOOD):
    assert old in text, old
    return text.replace(old, new, 1)


# (what, faulty description, text of the line the fault is reported at, message)
FAULTS = [
    ("unknown kind", edit("leaf-list tag", "leaf-set tag"), "leaf-set tag", "unknown kind 'leaf-set'"),
    ("unknown binding", edit("container  $oc", "contianer  $oc"), "contianer", "unknown binding 'contianer'"),
    ("binding of another kind", edit("tag     leaf-list", "tag     value"), "tag     value",
     "a leaf-list cannot be bound 'value'"),
    ("target missing", edit("list       $route", "list"), "list route", "'route' needs an OpenConfig target"),
    ("target on a default node", edit("top           default", "top           default /x"), "default /x",
     "'top' is default: it has no OpenConfig target"),
    ("relative target", edit("container  $oc", "container  oc/x"), "oc/x", "'oc/x' is not an absolute schema path"),
    ("$route above the levels", edit("container  $oc", "container  $route"), "container  $route",
     "$route used outside a route level"),
    ("unknown variable", edit("$route/tag", "$rout/tag"), "$rout/tag", "unknown variable $rout"),
    ("level letter not defined", edit("unmapped@b", "unmapped@b,z"), "unmapped@b,z", "names no route level 'z'"),
    ("level given twice", edit("unmapped@b", "unmapped@b default@b"), "default@b", "route level 'b' given two bindings"),
    ("per-level binding above the levels", edit("routes      default", "routes      default container@a"),
     "container@a", "per-level bindings on a node outside a route level"),
    ("odd indentation", edit("        leaf odd", "         leaf odd"), "leaf odd", "multiple of two spaces"),
    ("indented two levels", edit("      list route", "        list route"), "list route", "indented more than one level"),
    ("child of a leaf", edit("        leaf-list tag", "          leaf-list tag"), "leaf-list tag", "a leaf has no children"),
    ("tab", edit("  container top", "\tcontainer top"), "container top", "tab in line"),
    ("two siblings with one tag", edit("leaf-list tag", "leaf-list odd"), "leaf-list odd", "second child tagged 'odd'"),
    ("unknown template", edit("use rib two", "use ribs two"), "use ribs", "unknown template 'ribs'"),
    ("wrong argument count", edit("use rib two /oc/two", "use rib two"), "use rib two", "takes 2 arguments"),
    ("template that uses itself", GOOD + "        use rib x /y\n", "use rib x", "template 'rib' uses itself"),
    ("two top nodes", edit("tree\n", "tree\n  container other default\n"), "container top", "exactly one top node"),
    ("level nothing enters", edit("level b", "level c /top/three/routes/route /oc/three/route\nlevel b"),
     "level c", "no node of the tree is at /top/three/routes/route"),
    ("level letter against the occurrence", edit("level a /top/one", "level a /top/two", edit("level b /top/two", "level b /top/one")),
     "level a", "route level 'a' is entered at /top/two/routes/route, whose occurrence letter is 'b'"),
    ("count mismatch", edit("tree\n", "expect nodes 10\ntree\n"), "expect nodes", "expected 10 for 'nodes', the tree gives 11"),
    ("unknown count", edit("tree\n", "expect handlers 9\ntree\n"), "expect handlers", "unknown count 'handlers'"),
    ("unknown header line", edit("tree\n", "modle X\ntree\n"), "modle", "unknown line 'modle'"),
    ("second model line", edit("tree\n", "model Other\ntree\n"), "model Other", "second 'model' line"),
    ("missing header line", edit("namespace  urn:small\n", ""), None, "missing 'namespace' line"),
]


class Faults(unittest.TestCase):
    def test_each_fault_is_reported_at_its_line(self):
        for what, text, line_text, message in FAULTS:
            with self.subTest(what):
                line = 1 if line_text is None else next(
                    i for i, ln in enumerate(text.splitlines(), 1) if line_text in ln)
                with self.assertRaises(SchemaError) as cm:
                    model_of_text(text, "bad.schema")
                got = str(cm.exception)
                self.assertRegex(got, rf"^bad\.schema:{line}( \(template [^)]*\))*: ")
                self.assertIn(message, got)

    def test_fault_in_a_template_names_the_use_too(self):
        text = edit("$route/tag", "$nope/tag")
        lines = text.splitlines()
        tag_line = next(i for i, ln in enumerate(lines, 1) if "$nope" in ln)
        use_line = next(i for i, ln in enumerate(lines, 1) if "use rib one" in ln)
        with self.assertRaises(SchemaError) as cm:
            load_text(text, "bad.schema")
        self.assertEqual(str(cm.exception),
                         f"bad.schema:{tag_line} (template rib used at line {use_line}): unknown variable $nope")


if __name__ == "__main__":
    unittest.main()
