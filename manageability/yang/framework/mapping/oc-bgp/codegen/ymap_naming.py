"""The naming rule of generated functions, and nothing else.

Every exported or internal name the generator writes comes from here, so the
rule (and its trap, the occurrence letters) has one owner and one test.
"""

import string

# Handler kind part of a name, by schema kind: a leaf-list is handled as a leaf.
HANDLER_KIND = {"container": "cont", "list": "list", "leaf": "leaf", "leaf-list": "leaf"}

# Default handler of each handler kind, as the last part of its name.
DEFAULT_HANDLER = {"cont": "duck_map_container", "list": "duck_map_list", "leaf": "duck_map_leaf"}

HOOK_SUFFIX = "_parse_augments"
STRONG_PREFIX = "__"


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
