"""Emitters of the native-to-OpenConfig direction (step 3 of the generator).

They only lay out what the IR holds: every name comes from the IR.
"""

from ymap_emit_common import (CONT_ARGS, FORMAT_CHECK, NODE_ARGS, PARSE_PARAMS, ParseFamily, Routine, banner,
                              bound_declarations, bound_field, bound_handler, c_string, handler_source,
                              hook_shims, includes, node_list, params, parse_call, parse_families_list,
                              signature_of_kind)


def _oc_target(n):
    if n is None:  # a default handler: no target
        return ".target = nullptr, .ns = nullptr, .multi = 0"
    return f".target = {c_string(n.target)}, .ns = YMAP_OC_RIB_BGP_NS, .multi = {n.multi}"


ROUTINES = {
    "container": Routine("ymap_container_handler", "cont", CONT_ARGS, "YMAP_CONT_LP_COUNT", fields=_oc_target,
                         run="container"),
    "list": Routine("ymap_list_handler", "node", NODE_ARGS, "YMAP_LEAF_LP_COUNT", fields=_oc_target, run="list"),
    "value": Routine("ymap_vo_leaf_handler", "node", NODE_ARGS, "YMAP_LEAF_LP_COUNT", fields=_oc_target,
                     run="vo_value"),
    "leaf-list": Routine("ymap_vo_leaf_handler", "node", NODE_ARGS, "YMAP_LEAF_LP_COUNT", fields=_oc_target,
                         run="vo_value"),
    "unmapped": Routine("ymap_accept_handler", "node", NODE_ARGS, "YMAP_LEAF_LP_COUNT", fields=_oc_target,
                        run="accept"),
}
# The default handlers check nothing and add nothing.
_DEFAULT = Routine("ymap_end_only_handler", "node", ("ctx",), "YMAP_END_LP_COUNT", fields=_oc_target,
                   run="end_only")
DEFAULT_ROUTINES = {"leaf": _DEFAULT, "list": _DEFAULT, "cont": _DEFAULT}


def vo_auto(model, schema_rel):
    """The handlers: descriptors, strong handlers, weak aliases, the default
    handlers and the names bound to them."""
    return handler_source(model, schema_rel, ROUTINES, DEFAULT_ROUTINES)


def vo_targets(model):
    """Every distinct OpenConfig target path, sorted."""
    return "".join(t + "\n" for t in sorted({n.target for n in model.nodes if n.target}))


def vo_handlers(model):
    """One line per native node occurrence, in schema order."""
    return node_list(model)


# Parse-function families of the walk, by node kind.
PARSE_FAMILIES = {
    "container": ParseFamily("ymap_vo_parse_container", "ymap_vo_container_desc", "YMAP_CONT_PARSE_LP_COUNT"),
    # the top container's, the entry point
    "top": ParseFamily("ymap_vo_parse_top", "ymap_vo_container_desc", "YMAP_CONT_PARSE_LP_COUNT"),
    "list": ParseFamily("ymap_vo_parse_list_entry", "ymap_vo_list_desc", "YMAP_LIST_PARSE_LP_COUNT"),
    "leaf": ParseFamily("ymap_vo_parse_leaf", "ymap_vo_leaf_desc", "YMAP_LEAF_LP_COUNT"),
    "leaf-list": ParseFamily("ymap_vo_parse_leaf", "ymap_vo_leaf_desc", "YMAP_LEAF_LP_COUNT"),
}
HOOK_ROUTINE = "ymap_vo_augment_hook"


def _parse_family(model, n):
    return "top" if n is model.root else n.kind


def _walk_names(model, n):
    local = n.parse_name[len(model.prefix):]
    return {"desc": "pd_" + local, "words": "pw_" + local, "children": "pc_" + local,
            "hook_desc": "hd_" + local, "hook_words": "hw_" + local}


def _bounds(model):
    """Each node with what its handler name is bound to."""
    return [(n, bound_handler(model, n, ROUTINES, DEFAULT_ROUTINES)) for n in model.nodes]


def _parse_def(model, n, bound, export=""):
    routine = parse_call(PARSE_FAMILIES[_parse_family(model, n)], bound)
    return (f"{export}uint32_t {n.parse_name}({PARSE_PARAMS}) "
            f"{{ return {routine}(ctx, node, out, {_walk_names(model, n)['desc']}); }}")


def vo_parser(model, schema_rel):
    """The walk: one parse function per native node over its descriptor, an
    augment hook per container and list, and the entry point (the top
    container's parse function)."""
    root = model.root
    bounds = _bounds(model)
    bound = {n.path: b for n, b in bounds}
    out = [banner(schema_rel)] + includes((), ("ymap_walk.h",)) + ["", FORMAT_CHECK, "",
           "// The handler names the walk calls, bound when the library is linked.",
           'extern "C" {']
    for n in model.nodes:
        out.append(f"uint32_t {n.handler_name}({params(signature_of_kind(n.handler_kind), ())});")
    out += ["", "// Augment hooks, called through their weak names."]
    for n in model.nodes:
        if n.hook_name:
            out.append(f"uint32_t {n.hook_name}(zel_map_ctx *, zel_map_node *, zel_datatree *);")
    out += ["}", ""] + bound_declarations(model, bounds) + ["", "namespace {", ""]
    for n in model.nodes:
        if n is not root:
            out.append(f"uint32_t {n.parse_name}(zel_map_ctx *, zel_map_node *, zel_datatree *);")
    out.append("")
    for n in model.nodes:
        names = _walk_names(model, n)
        fam = PARSE_FAMILIES[_parse_family(model, n)]
        out.append(f"constinit ymap_log_words<{fam.log_words}> {names['words']};  // {n.path}")
        if n.hook_name:
            out.append(f"constinit ymap_log_words<YMAP_LEAF_LP_COUNT> {names['hook_words']};")
            out.append(f"constexpr ymap_vo_hook_desc {names['hook_desc']}{{.trace_name = \"{n.hook_strong_name}\", "
                       f".log_words = {names['hook_words']}.w}};")
        if n.kind in ("leaf", "leaf-list"):
            out.append(f"constexpr ymap_vo_leaf_desc {names['desc']}{{.trace_name = \"{n.parse_name}\", "
                       f".handler = {n.handler_name}, .log_words = {names['words']}.w"
                       f"{bound_field(bound[n.path])}}};")
            continue
        if n.children:
            out.append(f"constexpr ymap_vo_schema_child {names['children']}[] = {{")
            for c in n.children:
                out.append(f"    {{\"{c.tag}\", {c.parse_name}, {'true' if c.kind == 'list' else 'false'}}},")
            out.append("};")
            children = f"{{{names['children']}, {len(n.children)}, {n.hook_name}}}"
        else:
            children = f"{{nullptr, 0, {n.hook_name}}}"
        list_path = f".list_path = \"{n.list_path}\", " if n.kind == "list" else ""
        out.append(f"constexpr {fam.desc_type} {names['desc']}{{.trace_name = \"{n.parse_name}\", "
                   f".handler = {n.handler_name}, {list_path}.children = {children}, "
                   f".log_words = {names['words']}.w{bound_field(bound[n.path])}}};")
    out += ["", "} // namespace", "", "// Augment hooks: foreign data is accepted and left out.", ""]
    for n in model.nodes:
        if n.hook_name:
            out += hook_shims(n, HOOK_ROUTINE, _walk_names(model, n)["hook_desc"])
    out += ["", "namespace {", ""]
    for n in model.nodes:
        if n is not root:
            out.append(_parse_def(model, n, bound[n.path]))
    out += ["", "} // namespace", "", "// The entry point: the parse function of the top container.",
            _parse_def(model, root, bound[root.path], "YMAP_EXPORT ")]
    return "\n".join(out) + "\n"


def vo_families(model, schema_rel):
    """The parse families the walk's parse functions call, to instantiate."""
    instances = [(PARSE_FAMILIES[_parse_family(model, n)], b) for n, b in _bounds(model)]
    return parse_families_list(schema_rel, PARSE_FAMILIES.values(), instances)
