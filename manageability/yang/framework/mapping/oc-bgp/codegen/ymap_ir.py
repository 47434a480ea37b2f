"""The IR (step 2 of the generator): one record per node occurrence of the
described model, holding every name and field an emitter needs, so emitters
do no naming.
"""

from dataclasses import dataclass, field
from typing import Optional

import ymap_naming as nm
from ymap_schema import SchemaError

# Leaf marking rules of the OpenConfig-to-native walk.
MARKS = ("plain", "key", "leaf-list")


@dataclass
class NhopTable:
    """The next-hop path table of one route level."""
    template: str
    wrapper: str
    value_callback: str  # every entry's get_value
    paths: list  # native path of each path entry, in position order


@dataclass
class IrNode:
    path: str  # schema path in the described model
    kind: str  # schema kind: container, list, leaf, leaf-list
    handler_kind: str  # cont, list or leaf: sets the handler signature
    tag: str
    occurrence: str  # letter of its (parent tag, tag) pair
    level: Optional[str]  # route level letter, None above the route entries
    binding: str
    family: str
    target: Optional[str]
    multi: int
    handler_name: str  # the name the walk calls
    strong_name: Optional[str]  # generated definition; None when default-bound
    alias_of: Optional[str]  # what handler_name aliases; None when defined by hand
    list_path: Optional[str]
    parse_name: str
    hook_name: Optional[str]  # containers and list entries only
    hook_strong_name: Optional[str]
    desc_name: Optional[str]  # the generated handler's descriptor, which parse functions name
    words_name: Optional[str]  # its file-local log words
    loc: object
    key: Optional[str] = None  # lists: the key leaf
    mark: Optional[str] = None  # OpenConfig-to-native leaves: one of MARKS
    when_check: Optional[str] = None  # the hand-written check it asks first
    mapping: Optional[str] = None  # the hand-written function it hands its node to
    nhop: Optional[NhopTable] = None
    parent: Optional["IrNode"] = None
    children: list = field(default_factory=list)


@dataclass
class DefaultHandler:
    kind: str  # handler kind: cont, list, leaf
    name: str
    desc_name: str
    words_name: str


@dataclass
class Model:
    schema_file: str
    direction: str
    prefix: str
    namespace: str
    nodes: list  # pre-order, children in test order
    default_handlers: list  # leaf, list, container
    counts: dict

    @property
    def root(self):
        return self.nodes[0]

    @property
    def generated(self):
        return [n for n in self.nodes if n.strong_name is not None]

    @property
    def default_bound(self):
        return [n for n in self.nodes if n.binding == "default"]


def _local(prefix, name):
    return nm.local_name(prefix, name)


def _mark(direction, src, parent):
    if direction != "ov" or src.kind not in ("leaf", "leaf-list"):
        return None
    if src.kind == "leaf-list":
        return "leaf-list"
    return "key" if parent is not None and parent.key == src.tag else "plain"


def _build_node(d, prefix, src, parent, occ):
    letter = occ.next(parent.tag if parent else None, src.tag)
    b = d.bindings[src.binding]
    handler = nm.handler_name(prefix, src.kind, letter, src.path)
    if b.family == "default":
        strong, alias_of = None, nm.default_handler_name(prefix, src.kind)
    else:
        strong = nm.strong(handler)
        alias_of = strong if b.own_alias else None
    hook = nm.hook_name(prefix, letter, src.path) if src.kind in ("container", "list") else None
    node = IrNode(
        path=src.schema_path,
        kind=src.kind,
        handler_kind=nm.HANDLER_KIND[src.kind],
        tag=src.tag,
        occurrence=letter,
        level=src.level.letter if src.level else None,
        binding=src.binding,
        family=b.family,
        target=src.target,
        multi=b.multi,
        handler_name=handler,
        strong_name=strong,
        alias_of=alias_of,
        list_path=src.schema_path if src.kind == "list" else None,
        parse_name=nm.parse_name(prefix, letter, src.path),
        hook_name=hook,
        hook_strong_name=nm.strong(hook) if hook else None,
        desc_name="d_" + _local(prefix, handler) if strong else None,
        words_name="lw_" + _local(prefix, handler) if strong else None,
        loc=src.loc,
        key=src.key,
        mark=_mark(d.direction, src, parent),
        parent=parent,
    )
    if b.family == "when-container":
        node.when_check = nm.when_check_name(handler)
    elif b.family == "mapping":
        node.mapping = nm.mapping_name(prefix, handler)
    elif b.family == "next-hop":
        if src.level is None:
            raise SchemaError(src.loc, f"next hop '{src.tag}' outside a route level")
        try:
            template, wrapper = nm.nhop_names(src.level.source_path)
        except ValueError as e:
            raise SchemaError(src.level.loc, str(e)) from None
        node.nhop = NhopTable(template, wrapper, nm.value_callback_name(prefix),
                              [f"{src.target}/{leaf}" for leaf in b.leaves])
    return node


def _walk(d, prefix, src, parent, occ, out):
    node = _build_node(d, prefix, src, parent, occ)
    out.append(node)
    for child in src.children:
        node.children.append(_walk(d, prefix, child, node, occ, out))
    return node


def count(nodes, bindings):
    """The totals an `expect` line can hold the tree to."""
    c = {
        "nodes": len(nodes),
        "strong": sum(n.strong_name is not None for n in nodes),
        "weak-alias": sum(n.strong_name is not None and n.alias_of == n.strong_name for n in nodes),
        "default-alias": sum(n.binding == "default" for n in nodes),
        "hooks": sum(n.hook_name is not None for n in nodes),
    }
    for fam in dict.fromkeys(b.family for b in bindings.values() if b.family != "default"):
        c[f"family.{fam}"] = sum(n.family == fam for n in nodes)
    for name in bindings:
        c[f"binding.{name}"] = sum(n.binding == name for n in nodes)
    for kind in ("container", "list", "leaf"):
        c[f"default.{kind}"] = sum(
            n.binding == "default" and nm.HANDLER_KIND[n.kind] == nm.HANDLER_KIND[kind] for n in nodes)
    if any(n.mark for n in nodes):
        for mark in MARKS:
            c[f"mark.{mark}"] = sum(n.mark == mark for n in nodes)
    return c


def build(d):
    """Builds the IR of a loaded description; checks its levels and totals."""
    prefix = nm.model_prefix(d.direction, d.model)
    nodes = []
    _walk(d, prefix, d.root, None, nm.OccurrenceCounter(), nodes)

    by_path = {n.path: n for n in nodes}
    for lv in d.levels:
        entry = by_path[lv.source_path]
        if entry.occurrence != lv.letter:
            raise SchemaError(lv.loc, f"route level '{lv.letter}' is entered at {lv.source_path}, "
                                      f"whose occurrence letter is '{entry.occurrence}'")

    counts = count(nodes, d.bindings)
    for e in d.expects:
        if e.key not in counts:
            raise SchemaError(e.loc, f"unknown count '{e.key}' (known: {', '.join(counts)})")
        if counts[e.key] != e.count:
            raise SchemaError(e.loc, f"expected {e.count} for '{e.key}', the tree gives {counts[e.key]}")

    defaults = []
    for kind in ("leaf", "list", "cont"):
        name = prefix + nm.DEFAULT_HANDLER[kind]
        local = _local(prefix, name)
        defaults.append(DefaultHandler(kind, name, "d_" + local, "lw_" + local))
    return Model(d.file, d.direction, prefix, d.namespace, nodes, defaults, counts)
