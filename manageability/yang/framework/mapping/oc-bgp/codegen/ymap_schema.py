"""Loading and checking a schema description (step 1 of the generator).

The result is the expanded tree of the described model: templates used,
route levels found, per-level bindings chosen and targets resolved.  Any
fault is a SchemaError that names the line it comes from; nothing is
generated from a description that has one.
"""

import re
from dataclasses import dataclass, field
from typing import Optional

KINDS = ("container", "list", "leaf", "leaf-list")


@dataclass(frozen=True)
class Binding:
    kinds: frozenset  # schema kinds it applies to
    family: str  # handler family of the generated handler; "default" for none
    has_target: bool
    multi: int  # the add's multi in the generated handler
    own_alias: bool  # the plain name is a weak alias of the generated strong name
    leaves: tuple = ()  # next hop: the target's leaves, one table entry each


def _b(kinds, *rest):
    return Binding(frozenset(kinds), *rest)


# The one table of bindings per direction: everything a binding decides is a
# column here.
BINDINGS = {
    "vo": {
        "container": _b({"container"}, "container", True, 0, True),
        # override-*: hand-written code defines the plain name and calls the strong one
        "override-afi": _b({"container"}, "container", True, 0, False),
        "list": _b({"list"}, "list", True, 1, True),
        "value": _b({"leaf"}, "value", True, 0, True),
        "override-value": _b({"leaf"}, "value", True, 0, False),
        "leaf-list": _b({"leaf-list"}, "leaf-list", True, 1, True),
        "unmapped": _b({"leaf", "leaf-list"}, "unmapped", False, 0, True),
        "default": _b(KINDS, "default", False, 0, False),
    },
    "ov": {
        "container": _b({"container"}, "container", True, 0, True),
        # the target only while the YANG `when` of the AFI-SAFI name holds
        "when": _b({"container"}, "when-container", True, 0, True),
        "cont-no-target": _b({"container"}, "cont-no-target", False, 0, True),
        "list": _b({"list"}, "list", True, 1, True),
        "list-no-target": _b({"list"}, "list-no-target", False, 0, True),
        "leaf": _b({"leaf"}, "leaf", True, 0, True),
        "leaf-list": _b({"leaf-list"}, "leaf", True, 1, True),
        "unmapped": _b({"leaf"}, "unmapped", False, 0, True),
        # target: the native next-hop container; the address family picks a leaf
        "next-hop": _b({"leaf"}, "next-hop", True, 0, True, ("ipv4-address", "ipv6-address")),
        "next-hop-v4": _b({"leaf"}, "next-hop", True, 0, True, ("ipv4-address",)),
        # the hand-written afi-safi-name mapping picks the target
        "afi-safi-name": _b({"leaf"}, "mapping", False, 0, True),
        "default": _b(KINDS, "default", False, 0, False),
    },
}

HEADER_KEYS = ("model", "namespace", "direction")
LEVEL_VAR = "route"  # $route: the other model's route entry of the node's level
KEY_ATTR = "key="  # on a list: its key leaf, the first child

_TAG_RE = re.compile(r"^[A-Za-z_][A-Za-z0-9_.-]*$")
_VAR_RE = re.compile(r"\$([a-z_][a-z0-9_]*)")
_PARAM_RE = re.compile(r"^[a-z_][a-z0-9_]*$")


@dataclass(frozen=True)
class Loc:
    file: str
    line: int
    via: tuple = ()  # (template name, line of its use), innermost first

    def __str__(self):
        where = f"{self.file}:{self.line}"
        return where + "".join(f" (template {t} used at line {n})" for t, n in self.via)


class SchemaError(Exception):
    def __init__(self, loc, message):
        super().__init__(f"{loc}: {message}")
        self.loc = loc
        self.message = message


@dataclass
class Level:
    letter: str
    source_path: str  # the route entry in the described model
    target_path: str  # the same route entry in the other model
    loc: Loc
    used: bool = False


@dataclass
class Expect:
    key: str
    count: int
    loc: Loc


@dataclass
class Node:
    kind: str
    tag: str
    path: tuple  # tags from the top container down to this node
    binding: str  # the one in force at this node's route level
    target: Optional[str]
    level: Optional[Level]
    loc: Loc
    key: Optional[str] = None  # lists: the key leaf
    children: list = field(default_factory=list)

    @property
    def schema_path(self):
        return "/" + "/".join(self.path)


@dataclass
class Description:
    file: str
    model: str
    namespace: str
    direction: str
    levels: list
    expects: list
    root: Node

    @property
    def bindings(self):
        return BINDINGS[self.direction]


# ---- reading lines -------------------------------------------------------


@dataclass
class _Line:
    depth: int
    words: list
    loc: Loc
    children: list = field(default_factory=list)


@dataclass
class _Template:
    name: str
    params: list
    body: list
    loc: Loc


def _strip_comment(text):
    # '#' opens a comment at the start of a line or after blank space
    m = re.search(r"(^|\s)#", text)
    return text[: m.start()] if m else text


def _nest(lines, block_loc):
    """Turns a block's body lines (flat, with depths) into a tree of lines."""
    roots, stack = [], []
    for ln in lines:
        if ln.depth > len(stack):
            raise SchemaError(ln.loc, "indented more than one level below the line above")
        del stack[ln.depth:]
        (stack[-1].children if stack else roots).append(ln)
        stack.append(ln)
    if not roots:
        raise SchemaError(block_loc, "block has no body")
    return roots


class _Reader:
    def __init__(self, file, text):
        self.file = file
        self.text = text
        self.header = {}
        self.levels = []
        self.expects = []
        self.templates = {}
        self.tree = None

    def read(self):
        block = None  # (words of its first line, loc, body lines)
        blocks = []
        for n, raw in enumerate(self.text.splitlines(), start=1):
            loc = Loc(self.file, n)
            text = _strip_comment(raw).rstrip()
            if not text.strip():
                continue
            if "\t" in text:
                raise SchemaError(loc, "tab in line; indent with spaces")
            indent = len(text) - len(text.lstrip(" "))
            words = text.split()
            if indent == 0:
                if words[0] in ("template", "tree"):
                    block = (words, loc, [])
                    blocks.append(block)
                else:
                    block = None
                    self._header_line(words, loc)
                continue
            if block is None:
                raise SchemaError(loc, "indented line outside a template or tree block")
            if indent % 2:
                raise SchemaError(loc, "indentation must be a multiple of two spaces")
            block[2].append(_Line(indent // 2 - 1, words, loc))
        for words, loc, body in blocks:
            self._block(words, loc, _nest(body, loc))
        for key in HEADER_KEYS:
            if key not in self.header:
                raise SchemaError(Loc(self.file, 1), f"missing '{key}' line")
        if self.tree is None:
            raise SchemaError(Loc(self.file, 1), "missing 'tree' block")

    def _header_line(self, words, loc):
        key, args = words[0], words[1:]
        if key in HEADER_KEYS:
            if len(args) != 1:
                raise SchemaError(loc, f"'{key}' takes one value")
            if key in self.header:
                raise SchemaError(loc, f"second '{key}' line")
            if key == "direction" and args[0] not in BINDINGS:
                raise SchemaError(loc, f"unknown direction '{args[0]}' (known: {', '.join(BINDINGS)})")
            self.header[key] = args[0]
        elif key == "level":
            if len(args) != 3:
                raise SchemaError(loc, "'level' takes a letter, the route entry path of this model "
                                       "and that of the other model")
            letter, source, target = args
            if not re.fullmatch(r"[a-z]", letter):
                raise SchemaError(loc, f"level letter '{letter}' is not one lower-case letter")
            if any(lv.letter == letter for lv in self.levels):
                raise SchemaError(loc, f"level '{letter}' defined twice")
            if any(lv.source_path == source for lv in self.levels):
                raise SchemaError(loc, f"path {source} belongs to two levels")
            for p in (source, target):
                _check_path(p, loc)
            self.levels.append(Level(letter, source, target, loc))
        elif key == "expect":
            if len(args) != 2 or not args[1].isdigit():
                raise SchemaError(loc, "'expect' takes a count name and a number")
            self.expects.append(Expect(args[0], int(args[1]), loc))
        else:
            raise SchemaError(loc, f"unknown line '{key}'")

    def _block(self, words, loc, body):
        if words[0] == "tree":
            if len(words) != 1:
                raise SchemaError(loc, "'tree' takes no arguments")
            if self.tree is not None:
                raise SchemaError(loc, "second 'tree' block")
            if len(body) != 1:
                raise SchemaError(body[1].loc if len(body) > 1 else loc, "the tree has exactly one top node")
            self.tree = body
            return
        if len(words) < 2:
            raise SchemaError(loc, "'template' needs a name")
        name, params = words[1], words[2:]
        if name in self.templates:
            raise SchemaError(loc, f"template '{name}' defined twice")
        for p in params:
            if not _PARAM_RE.match(p) or p == LEVEL_VAR:
                raise SchemaError(loc, f"bad template parameter name '{p}'")
        if len(set(params)) != len(params):
            raise SchemaError(loc, "template parameter named twice")
        self.templates[name] = _Template(name, params, body, loc)


def _check_path(path, loc):
    if not path.startswith("/") or not all(_TAG_RE.match(seg) for seg in path[1:].split("/")):
        raise SchemaError(loc, f"'{path}' is not an absolute schema path")


# ---- expanding the tree --------------------------------------------------


class _Expander:
    def __init__(self, reader):
        self.r = reader
        self.bindings = BINDINGS[reader.header["direction"]]
        self.levels_by_path = {lv.source_path: lv for lv in reader.levels}
        self.letters = {lv.letter for lv in reader.levels}

    def subst(self, text, env, level, loc):
        def one(m):
            var = m.group(1)
            if var in env:
                return env[var]
            if var == LEVEL_VAR:
                if level is None:
                    raise SchemaError(loc, f"${LEVEL_VAR} used outside a route level")
                return level.target_path
            raise SchemaError(loc, f"unknown variable ${var}")

        return _VAR_RE.sub(one, text)

    def expand(self, lines, parent_path, env, level, via, active):
        nodes = []
        for ln in lines:
            loc = Loc(ln.loc.file, ln.loc.line, via)
            if ln.words[0] == "use":
                nodes.extend(self.use(ln, loc, parent_path, env, level, via, active))
            else:
                nodes.append(self.node(ln, loc, parent_path, env, level, via, active))
        seen = {}
        for n in nodes:
            if n.tag in seen:
                raise SchemaError(n.loc, f"second child tagged '{n.tag}' (first at line {seen[n.tag].loc.line})")
            seen[n.tag] = n
        return nodes

    def use(self, ln, loc, parent_path, env, level, via, active):
        if ln.children:
            raise SchemaError(ln.children[0].loc, "a 'use' line has no children")
        if len(ln.words) < 2:
            raise SchemaError(loc, "'use' needs a template name")
        name, args = ln.words[1], ln.words[2:]
        tpl = self.r.templates.get(name)
        if tpl is None:
            raise SchemaError(loc, f"unknown template '{name}'")
        if name in active:
            raise SchemaError(loc, f"template '{name}' uses itself")
        if len(args) != len(tpl.params):
            wanted = " ".join(tpl.params) or "none"
            raise SchemaError(loc, f"template '{name}' takes {len(tpl.params)} arguments ({wanted}), got {len(args)}")
        inner_env = {p: self.subst(a, env, level, loc) for p, a in zip(tpl.params, args)}
        inner_via = ((name, ln.loc.line),) + via
        return self.expand(tpl.body, parent_path, inner_env, level, inner_via, active | {name})

    def node(self, ln, loc, parent_path, env, level, via, active):
        words = ln.words
        if len(words) < 3:
            raise SchemaError(loc, "a node line needs a kind, a tag and a binding")
        kind, tag, binding = words[0], self.subst(words[1], env, level, loc), words[2]
        if kind not in KINDS:
            raise SchemaError(loc, f"unknown kind '{kind}'")
        if not _TAG_RE.match(tag):
            raise SchemaError(loc, f"bad tag '{tag}'")
        self.check_binding(binding, kind, loc)
        target, overrides, key = None, {}, None
        for w in words[3:]:
            if w.startswith(KEY_ATTR):
                if key is not None:
                    raise SchemaError(loc, "a list has one key")
                key = self.key_of(w, kind, loc)
            elif "@" in w:
                alt, _, letters = w.partition("@")
                self.check_binding(alt, kind, loc)
                for letter in letters.split(","):
                    if letter not in self.letters:
                        raise SchemaError(loc, f"'{w}' names no route level '{letter}'")
                    if letter in overrides:
                        raise SchemaError(loc, f"route level '{letter}' given two bindings")
                    overrides[letter] = alt
            elif target is None:
                target = w
            else:
                raise SchemaError(loc, f"unexpected '{w}' after the target")

        path = parent_path + (tag,)
        entry = self.levels_by_path.get("/" + "/".join(path))
        if entry is not None:
            if level is not None:
                raise SchemaError(loc, f"route level '{entry.letter}' inside route level '{level.letter}'")
            if entry.used:
                raise SchemaError(loc, f"route level '{entry.letter}' entered twice")
            entry.used = True
            level = entry
        if overrides and level is None:
            raise SchemaError(loc, "per-level bindings on a node outside a route level")

        takes_target = [self.bindings[b].has_target for b in (binding, *overrides.values())]
        if any(takes_target) and target is None:
            raise SchemaError(loc, f"'{tag}' needs an OpenConfig target")
        if target is not None and not any(takes_target):
            raise SchemaError(loc, f"'{tag}' is {binding}: it has no OpenConfig target")

        effective = overrides.get(level.letter, binding) if level else binding
        resolved = None
        if target is not None:
            resolved = self.subst(target, env, level, loc)
            _check_path(resolved, loc)
            if not self.bindings[effective].has_target:
                resolved = None
        if ln.children and kind not in ("container", "list"):
            raise SchemaError(ln.children[0].loc, f"a {kind} has no children")
        node = Node(kind, tag, path, effective, resolved, level, loc, key)
        node.children = self.expand(ln.children, path, env, level, via, active)
        if key is not None and (not node.children or node.children[0].tag != key
                                or node.children[0].kind != "leaf"):
            raise SchemaError(loc, f"the key '{key}' of '{tag}' is not its first child, a leaf")
        return node

    @staticmethod
    def key_of(word, kind, loc):
        if kind != "list":
            raise SchemaError(loc, f"a {kind} has no key")
        key = word[len(KEY_ATTR):]
        if not _TAG_RE.match(key):
            raise SchemaError(loc, f"bad key '{key}'")
        return key

    def check_binding(self, binding, kind, loc):
        rule = self.bindings.get(binding)
        if rule is None:
            raise SchemaError(loc, f"unknown binding '{binding}'")
        if kind not in rule.kinds:
            raise SchemaError(loc, f"a {kind} cannot be bound '{binding}'")


def load(file, text=None):
    """Reads, checks and expands the description in `file` (or in `text`,
    reported under the name `file`)."""
    if text is None:
        with open(file, encoding="utf-8") as f:
            text = f.read()
    reader = _Reader(file, text)
    reader.read()
    root = _Expander(reader).expand(reader.tree, (), {}, None, (), frozenset())[0]
    for lv in reader.levels:
        if not lv.used:
            raise SchemaError(lv.loc, f"no node of the tree is at {lv.source_path}")
    h = reader.header
    return Description(file, h["model"], h["namespace"], h["direction"], reader.levels, reader.expects, root)
