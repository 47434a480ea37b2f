"""The IR (step 2 of the generator): one record per native node occurrence,
holding every name and field an emitter needs, so emitters do no naming.
"""

from dataclasses import dataclass, field
from typing import Optional

import ymap_naming as nm
from ymap_schema import BINDINGS, SchemaError


@dataclass
class IrNode:
    native_path: str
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
    desc_name: Optional[str]  # file-local descriptor and log-word objects
    words_name: Optional[str]
    loc: object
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


def _build_node(prefix, src, parent, occ):
    letter = occ.next(parent.tag if parent else None, src.tag)
    b = BINDINGS[src.binding]
    handler = nm.handler_name(prefix, src.kind, letter, src.path)
    if b.family == "default":
        strong, alias_of = None, nm.default_handler_name(prefix, src.kind)
    else:
        strong = nm.strong(handler)
        alias_of = strong if b.own_alias else None
    hook = nm.hook_name(prefix, letter, src.path) if src.kind in ("container", "list") else None
    return IrNode(
        native_path=src.native_path,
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
        list_path=src.native_path if src.kind == "list" else None,
        parse_name=nm.parse_name(prefix, letter, src.path),
        hook_name=hook,
        hook_strong_name=nm.strong(hook) if hook else None,
        desc_name="d_" + _local(prefix, handler) if strong else None,
        words_name="lw_" + _local(prefix, handler) if strong else None,
        loc=src.loc,
        parent=parent,
    )


def _walk(prefix, src, parent, occ, out):
    node = _build_node(prefix, src, parent, occ)
    out.append(node)
    for child in src.children:
        node.children.append(_walk(prefix, child, node, occ, out))
    return node


def count(nodes):
    """The totals an `expect` line can hold the tree to."""
    c = {
        "nodes": len(nodes),
        "strong": sum(n.strong_name is not None for n in nodes),
        "weak-alias": sum(n.strong_name is not None and n.alias_of == n.strong_name for n in nodes),
        "default-alias": sum(n.binding == "default" for n in nodes),
    }
    for fam in dict.fromkeys(b.family for b in BINDINGS.values() if b.family != "default"):
        c[f"family.{fam}"] = sum(n.family == fam for n in nodes)
    for name in BINDINGS:
        c[f"binding.{name}"] = sum(n.binding == name for n in nodes)
    for kind in ("container", "list", "leaf"):
        c[f"default.{kind}"] = sum(
            n.binding == "default" and nm.HANDLER_KIND[n.kind] == nm.HANDLER_KIND[kind] for n in nodes)
    return c


def build(d):
    """Builds the IR of a loaded description; checks its levels and totals."""
    prefix = nm.model_prefix(d.direction, d.model)
    nodes = []
    _walk(prefix, d.root, None, nm.OccurrenceCounter(), nodes)

    by_path = {n.native_path: n for n in nodes}
    for lv in d.levels:
        entry = by_path[lv.native_path]
        if entry.occurrence != lv.letter:
            raise SchemaError(lv.loc, f"route level '{lv.letter}' is entered at {lv.native_path}, "
                                      f"whose occurrence letter is '{entry.occurrence}'")

    counts = count(nodes)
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
    return Model(d.file, prefix, d.namespace, nodes, defaults, counts)
