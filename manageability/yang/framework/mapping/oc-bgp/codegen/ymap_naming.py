"""The naming rule of generated functions, and nothing else.

Every exported or internal name the generator writes comes from here, so the
rule (and its trap, the occurrence letters) has one owner and one test.
"""

import re
import string

# Handler kind part of a name, by schema kind: a leaf-list is handled as a leaf.
HANDLER_KIND = {"container": "cont", "list": "list", "leaf": "leaf", "leaf-list": "leaf"}

# Default handler of each handler kind, as the last part of its name.
DEFAULT_HANDLER = {"cont": "duck_map_container", "list": "duck_map_list", "leaf": "duck_map_leaf"}

HOOK_SUFFIX = "_parse_augments"
STRONG_PREFIX = "__"
WHEN_SUFFIX = "_handle_when"
MAPPING_PART = "man_"
VALUE_CALLBACK = "node_value"


def squash(schema_name):
    """A schema name as it stands in a function name: hyphens removed."""
    return schema_name.replace("-", "")


def model_prefix(direction, model):
    """`ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_` for the native model."""
    return f"ymap_{direction}_oc_rib_{squash(model).lower()}_"


def stem(letter, path):
    """`lvl<x>_<top>[_<parent>]_<node>` for the node at `path` (tags from the top).

    The top container names itself only through <top>; a child of the top
    leaves its parent out, because the top never counts as a parent.
    """
    top, *below = path
    return "_".join([f"lvl{letter}", squash(top)] + [squash(t) for t in below[-2:]])


def handler_name(prefix, kind, letter, path):
    return f"{prefix}{HANDLER_KIND[kind]}_{stem(letter, path)}"


def parse_name(prefix, letter, path):
    return prefix + stem(letter, path)


def hook_name(prefix, letter, path):
    return parse_name(prefix, letter, path) + HOOK_SUFFIX


def strong(name):
    return STRONG_PREFIX + name


def default_handler_name(prefix, kind):
    """The default handler a default-bound name of this schema kind aliases."""
    return prefix + DEFAULT_HANDLER[HANDLER_KIND[kind]]


def when_check_name(handler):
    """The hand-written `when` check a container handler asks first."""
    return handler + WHEN_SUFFIX


def mapping_name(prefix, handler):
    """The hand-written function a handler hands its node to: `man_` after
    the model prefix."""
    return prefix + MAPPING_PART + handler[len(prefix):]


def value_callback_name(prefix):
    """The callback that yields a next-hop table entry's value."""
    return prefix + VALUE_CALLBACK


def nhop_names(route_entry):
    """(template, wrapper) of the next-hop path table of the route level whose
    OpenConfig route entry is at `route_entry`: `oc_bgp_v4_nhop_tbl_loc_rib`
    and `oc_bgp_v4_nhop_map_loc_rib` for the IPv4 unicast Loc-RIB."""
    steps = route_entry.strip("/").split("/")
    afis = [s for s in steps if re.fullmatch(r"ipv\d-unicast", s)]
    if len(afis) != 1 or len(steps) < 3 or steps[-2:] != ["routes", "route"]:
        raise ValueError(f"{route_entry} is no route entry below one AFI-SAFI")
    stem = f"v{afis[0][3]}"
    rib = steps[-3].replace("-", "_")
    return f"oc_bgp_{stem}_nhop_tbl_{rib}", f"oc_bgp_{stem}_nhop_map_{rib}"


def local_name(prefix, name):
    """A generated name less the model prefix, for file-local objects."""
    return name[len(prefix):] if name.startswith(prefix) else name


class OccurrenceCounter:
    """Hands out occurrence letters: the n-th time a (parent tag, node tag) pair
    is met, in pre-order over the whole tree, it gets the n-th letter.

    The pair is by tag, not by position, so `locrib/routes` counts across both
    AFIs while `ipv4unicast/locrib` and `ipv6unicast/locrib` are two pairs.
    """

    LETTERS = string.ascii_lowercase

    def __init__(self):
        self._seen = {}

    def next(self, parent_tag, tag):
        n = self._seen.get((parent_tag, tag), 0)
        if n >= len(self.LETTERS):
            raise ValueError(f"pair {parent_tag}/{tag} occurs more than {len(self.LETTERS)} times")
        self._seen[(parent_tag, tag)] = n + 1
        return self.LETTERS[n]
