"""Emitters of the OpenConfig-to-native direction (step 3 of the generator).

They only lay out what the IR holds: every name comes from the IR.
"""

import ymap_naming as nm
from ymap_emit_common import (CONT_ARGS, FORMAT_CHECK, NODE_ARGS, PARSE_PARAMS, ParseFamily, Routine, banner,
                              bound_declarations, bound_field, bound_handler, c_string, handler_source,
                              hook_shims, includes, node_list, params, parse_call, parse_families_list,
                              signature_of_kind)

NATIVE_NS = "YMAP_NATIVE_NS"
NHOP_TERMINATOR = "NULL"  # path and ns of the entry after the path entries


def _native_target(n):
    if n is None:  # a default handler: no target
        return ".target = nullptr, .ns = nullptr, .multi = 0"
    ns = NATIVE_NS if n.target else "nullptr"
    return f".target = {c_string(n.target)}, .ns = {ns}, .multi = {n.multi}"


def _when(n):
    return f".target = {c_string(n.target)}, .when = {n.when_check}"


def _mapping(n):
    return f".mapping = {n.mapping}"


def _nhop(n):
    t = n.nhop
    return (f".table = {t.template}, .table_size = std::size({t.template}), .paths = {len(t.paths)}, "
            f".wrapper = {t.wrapper}")


_LEAF_LP = "YMAP_LEAF_LP_COUNT"
ROUTINES = {
    "container": Routine("ymap_container_handler", "cont", CONT_ARGS, "YMAP_CONT_LP_COUNT", fields=_native_target,
                         run="container"),
    "when-container": Routine("ymap_ov_when_container_handler", "cont", CONT_ARGS, "YMAP_OV_WHEN_LP_COUNT",
                              "ymap_ov_when_desc", _when),
    "cont-no-target": Routine("ymap_accept_handler", "cont", NODE_ARGS, _LEAF_LP, fields=_native_target,
                              run="accept"),
    "list": Routine("ymap_list_handler", "node", NODE_ARGS, _LEAF_LP, fields=_native_target, run="list"),
    "list-no-target": Routine("ymap_end_only_handler", "node", ("ctx",), "YMAP_END_LP_COUNT",
                              fields=_native_target, run="end_only"),
    "leaf": Routine("ymap_ov_leaf_handler", "node", NODE_ARGS, _LEAF_LP, fields=_native_target, run="ov_value"),
    "unmapped": Routine("ymap_ov_unmapped_leaf_handler", "node", NODE_ARGS, _LEAF_LP, fields=_native_target,
                        run="ov_unmapped"),
    "next-hop": Routine("ymap_ov_nexthop_handler", "node", NODE_ARGS, "YMAP_OV_NHOP_LP_COUNT",
                        "ymap_ov_nhop_desc", _nhop),
    "mapping": Routine("ymap_ov_mapping_leaf_handler", "node", NODE_ARGS, _LEAF_LP, "ymap_ov_mapping_desc",
                       _mapping),
}
# The default handlers take the steps of the families without a counterpart.
DEFAULT_ROUTINES = {
    "leaf": ROUTINES["unmapped"],
    "list": ROUTINES["list-no-target"],
    "cont": Routine("ymap_accept_handler", "cont", NODE_ARGS, _LEAF_LP, fields=_native_target, run="accept"),
}


def _nhop_entry(path, ns, get_value, aux):
    return (f"    {{.path = {c_string(path)}, .ns = {ns}, .get_value = {get_value}, .enabled = 0, "
            f".add_flag = 0, .aux_text = \"{aux}\"}},")


def _handwritten_and_tables(model):
    """Declarations of the hand-written functions the handlers call, the value
    callback and the next-hop path table templates."""
    whens = [n.when_check for n in model.nodes if n.when_check]
    mappings = [n.mapping for n in model.nodes if n.mapping]
    tables = [n.nhop for n in model.nodes if n.nhop]
    out = ["// Hand-written functions the handlers call.", 'extern "C" {']
    out += [f"uint32_t {w}(zel_map_ctx *, zel_map_node *);" for w in whens]
    out += [f"uint32_t {m}(zel_map_ctx *, zel_map_node *, zel_datatree *);" for m in mappings]
    out += [f"uint32_t {t.wrapper}(zel_map_ctx *, uint32_t, oc_bgp_nhop_entry *);" for t in tables]
    for callback in dict.fromkeys(t.value_callback for t in tables):
        out += ["", "// The value callback of every next-hop path table entry: the node's own value.",
                f"const char *{callback}(zel_map_node *node) {{ return node->value; }}"]
    out += ["", "// Next-hop path table templates, one per route level: the path entries in",
            "// position order (ipv4-address, ipv6-address), then the terminator.  Never",
            "// written: each next-hop handler call copies its own.", ""]
    for t in tables:
        value = t.value_callback
        out.append(f"extern constinit const oc_bgp_nhop_entry {t.template}[] = {{")
        out += [_nhop_entry(p, NATIVE_NS, value, "NULL") for p in t.paths]
        out.append(_nhop_entry(NHOP_TERMINATOR, c_string(NHOP_TERMINATOR), value, "None"))
        out.append("};")
        out.append(f"static_assert(std::size({t.template}) <= YMAP_NHOP_TABLE_MAX);")
        out.append("")
    out += ["} // extern \"C\"", ""]
    return out


def ov_auto(model, schema_rel):
    """The handlers: descriptors, strong handlers, weak aliases, the default
    handlers and the names bound to them, the next-hop path table templates
    and their value callback."""
    return handler_source(model, schema_rel, ROUTINES, DEFAULT_ROUTINES, _handwritten_and_tables(model),
                          ("iterator",), ("ymap_handlers.h", "ymap_nhop.h"))


# Parse-function families of the walk, by node kind (leaves by marking rule).
PARSE_FAMILIES = {
    "container": ParseFamily("ymap_ov_parse_container", "ymap_ov_container_desc", "YMAP_OV_CONT_PARSE_LP_COUNT"),
    # the top container's, the entry point
    "top": ParseFamily("ymap_ov_parse_top", "ymap_ov_container_desc", "YMAP_OV_CONT_PARSE_LP_COUNT"),
    "route-list": ParseFamily("ymap_ov_parse_route_list", "ymap_ov_list_desc", "YMAP_OV_ROUTE_LIST_LP_COUNT"),
    "keyed-list": ParseFamily("ymap_ov_parse_keyed_list", "ymap_ov_list_desc", "YMAP_OV_KEYED_LIST_LP_COUNT"),
    "plain": ParseFamily("ymap_ov_parse_plain_leaf", "ymap_ov_leaf_desc", "YMAP_LEAF_LP_COUNT"),
    "key": ParseFamily("ymap_ov_parse_key_leaf", "ymap_ov_leaf_desc", "YMAP_LEAF_LP_COUNT"),
    "leaf-list": ParseFamily("ymap_ov_parse_leaf_list", "ymap_ov_leaf_desc", "YMAP_LEAF_LP_COUNT"),
}
HOOK_ROUTINE = "ymap_ov_augment_hook"
# The namespace of the internal parse functions: a named one, hidden like
# every name but the exports, so that the parse index, a source of the
# static archive only, can name them.
PARSE_NAMESPACE = "ymap_ov_parse_functions"


def _parse_family(model, n):
    if n is model.root:
        return "top"
    if n.kind == "container":
        return "container"
    if n.kind == "list":
        return "keyed-list" if n.key else "route-list"
    return n.mark


def _local(model, name):
    return nm.local_name(model.prefix, name)


def _bound(model, n):
    return bound_handler(model, n, ROUTINES, DEFAULT_ROUTINES)


def _parse_desc(model, n):
    """The descriptor (and its schema-child table) of a node's parse function."""
    local = _local(model, n.parse_name)
    desc_type = PARSE_FAMILIES[_parse_family(model, n)].desc_type
    head = f'.trace_name = "{n.parse_name}", .handler = {n.handler_name}'
    bound = bound_field(_bound(model, n))
    if n.kind not in ("container", "list"):
        return [f"constexpr {desc_type} pd_{local}{{{head}, .log_words = pw_{local}.w{bound}}};"]
    lines = []
    if n.children:
        lines.append(f"constexpr ymap_ov_schema_child pc_{local}[] = {{")
        lines += [f'    {{"{c.tag}", {c.parse_name}}},' for c in n.children]
        lines.append("};")
        children = f"{{pc_{local}, {len(n.children)}, {n.hook_name}}}"
    else:
        children = f"{{nullptr, 0, {n.hook_name}}}"
    list_path = f', .list_path = "{n.list_path}"' if n.kind == "list" else ""
    lines.append(f"constexpr {desc_type} pd_{local}{{{head}{list_path}, .children = {children}, "
                 f".log_words = pw_{local}.w{bound}}};")
    return lines


def _parse_def(model, n, export=""):
    routine = parse_call(PARSE_FAMILIES[_parse_family(model, n)], _bound(model, n))
    return (f"{export}uint32_t {n.parse_name}({PARSE_PARAMS}) "
            f"{{ return {routine}(ctx, node, out, pd_{_local(model, n.parse_name)}); }}")


def _internal_declarations(model):
    """The declarations of the internal parse functions, in their namespace,
    and the using-directive that names them unqualified."""
    out = [f"namespace {PARSE_NAMESPACE} {{", ""]
    out += [f"uint32_t {n.parse_name}({PARSE_PARAMS});" for n in model.nodes if n is not model.root]
    return out + ["", f"}} // namespace {PARSE_NAMESPACE}", f"using namespace {PARSE_NAMESPACE};"]


def ov_parser(model, schema_rel):
    """The walk: one parse function per node over its descriptor, an augment
    hook per container and list, and the entry point (the top container's
    parse function)."""
    root = model.root
    internal = [n for n in model.nodes if n is not root]
    out = [banner(schema_rel)] + includes((), ("ymap_walk.h",)) + ["", FORMAT_CHECK, "",
           "// The handler names the walk calls, bound when the library is linked.", 'extern "C" {']
    for n in model.nodes:
        out.append(f"uint32_t {n.handler_name}({params(signature_of_kind(n.handler_kind), ())});")
    out += ["", "// Augment hooks, called through their weak names."]
    out += [f"uint32_t {n.hook_name}({PARSE_PARAMS});" for n in model.nodes if n.hook_name]
    out += ["}", ""] + bound_declarations(model, [(n, _bound(model, n)) for n in model.nodes])
    out += ["", "// The internal parse functions, in a namespace the parse index can name."]
    out += _internal_declarations(model) + ["", "namespace {", ""]
    for n in model.nodes:
        local = _local(model, n.parse_name)
        words = PARSE_FAMILIES[_parse_family(model, n)].log_words
        out.append(f"constinit ymap_log_words<{words}> pw_{local};  // {n.path}")
        if n.hook_name:
            out.append(f"constinit ymap_log_words<YMAP_LEAF_LP_COUNT> hw_{local};")
            out.append(f'constexpr ymap_ov_hook_desc hd_{local}{{.trace_name = "{n.hook_strong_name}", '
                       f".log_words = hw_{local}.w}};")
        out += _parse_desc(model, n)
    out += ["", "} // namespace", "", "// Augment hooks: what no schema child takes, if foreign.", ""]
    for n in model.nodes:
        if n.hook_name:
            out += hook_shims(n, HOOK_ROUTINE, f"hd_{_local(model, n.parse_name)}")
    out += ["", f"namespace {PARSE_NAMESPACE} {{", ""]
    out += [_parse_def(model, n) for n in internal]
    out += ["", f"}} // namespace {PARSE_NAMESPACE}", "",
            "// The entry point: the parse function of the top container.", _parse_def(model, root, "YMAP_EXPORT ")]
    return "\n".join(out) + "\n"


def ov_parse_index(model, schema_rel):
    """The index of every parse function of the walk by trace name, with its
    family: the entry point and the internal ones."""
    out = [banner(schema_rel)] + includes(("iterator",), ("ymap_handlers.h", "ymap_ov_parse_index.h")) + ["", FORMAT_CHECK, "",
           "// The parse functions, defined by the walk's source: the entry point, then",
           "// the internal ones.", f'extern "C" uint32_t {model.root.parse_name}({PARSE_PARAMS});', ""]
    out += _internal_declarations(model) + ["", "extern const ymap_ov_parse_entry ymap_ov_parse_index[] = {"]
    out += [f'    {{"{n.parse_name}", {n.parse_name}, "{_parse_family(model, n)}"}},' for n in model.nodes]
    out += ["};", "extern const std::size_t ymap_ov_parse_index_size = std::size(ymap_ov_parse_index);"]
    return "\n".join(out) + "\n"


def ov_families(model, schema_rel):
    """The parse families the walk's parse functions call, to instantiate."""
    instances = [(PARSE_FAMILIES[_parse_family(model, n)], _bound(model, n)) for n in model.nodes]
    return parse_families_list(schema_rel, PARSE_FAMILIES.values(), instances)


def ov_nodes(model):
    """One line per OpenConfig node occurrence, in schema order."""
    return node_list(model)


def ov_targets(model):
    """Every distinct native path a handler adds, sorted."""
    paths = {n.target for n in model.nodes if n.target and not n.nhop}
    for n in model.nodes:
        if n.nhop:
            paths.update(n.nhop.paths)
    return "".join(p + "\n" for p in sorted(paths))
