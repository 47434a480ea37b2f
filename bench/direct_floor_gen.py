#!/usr/bin/env python3
"""Writes the direct floors from the host calls floor_record recorded:

    bench/direct_floor_gen.py RECORDED OUT.cpp

One function per case, bench::direct_<case>(ctx, out, root), that makes the
library's host calls with their arguments in their order, each from a call
site of its own: the calls before the list's entries, those of each entry in
a loop over the list's children, those after.  Nodes are reached from the
root through the children arrays and fields read from them, as the library
reads them; only the tree's shape is taken as recorded.

What any correct walk does with the answers, the floor does too: at each log
point the gate's answer decides whether it writes the log line, and the
trace flag whether it writes the trace line (both out of line, as the
library's); every other call's result is tested against the one recorded,
and a call that answers otherwise ends the floor with the number of its call
site, since from there the library's calls are not known."""
import argparse
import sys

# Each recorded call: the host function, the type of its result and, per
# argument, how it is passed.  "out:T" is an out parameter of type T, given
# or not.
CALLS = {
    "should_log": ("zel_debug_should_log", "int", ["", ""]),
    "match": ("zel_map_do_these_match", "int", ["", ""]),
    "hier+": ("zel_map_add_to_node_hierarchy", "uint32_t", ["", "", ""]),
    "hier-": ("zel_map_remove_from_node_hierarchy", "uint32_t", ["", ""]),
    "list": ("zel_map_update_current_list_node", "uint32_t", ["", ""]),
    "is_add": ("zel_map_is_request_add", "int", [""]),
    "is_delete": ("zel_map_is_request_delete", "int", [""]),
    "add": ("zel_map_datatree_add_path_flagged", "uint32_t",
            ["", "", "", "", "", "", "out:zel_map_node *", "", ""]),
    "output+": ("zel_add_to_output_list_ctx", "uint32_t", ["", "", ""]),
    "output-": ("zel_remove_from_output_list_ctx", "uint32_t", ["", "", ""]),
    "itree+": ("zel_map_util_itree_stack_push", "uint32_t", ["", "", "", ""]),
    "itree-": ("zel_map_util_itree_stack_pop", "uint32_t", [""]),
    "itree_peak": ("zel_map_util_itree_stack_peak", "uint32_t", ["", "out:zel_itree_rec *"]),
    "itree_peak_level": ("zel_map_util_itree_stack_peak_level", "uint32_t", ["", "", "out:zel_itree_rec *"]),
    "itree_size": ("zel_map_util_itree_stack_size", "uint32_t", [""]),
    "leafref": ("zel_map_check_oc_leafref", "uint32_t", ["", "", "", "", ""]),
    "node_info": ("zel_map_get_node_info", "uint32_t", ["", "", "", "out:const char *"]),
    "validate_ns": ("zel_map_validate_data_ns", "uint32_t", ["", "", "", ""]),
}

FIXED = {"ctx": "ctx", "dbg": "dbg", "out": "out", "null": "nullptr"}
FIELDS = ("tag", "value", "ns", "value_ns")


class Malformed(Exception):
    pass


def c_string(escaped):
    raw = bytearray()
    i = 0
    while i < len(escaped):
        if escaped[i] == "%":
            raw.append(int(escaped[i + 1:i + 3], 16))
            i += 3
        else:
            raw += escaped[i].encode()
            i += 1
    out = '"'
    for b in raw:
        ch = chr(b)
        if ch in '"\\':
            out += "\\" + ch
        elif 32 <= b < 127:
            out += ch
        else:
            out += "\\%03o" % b
    return out + '"'


class Scope:
    """Locals of one block: the nodes reached so far and their child arrays."""

    def __init__(self, lines, indent, bases):
        self.lines = lines
        self.indent = indent
        self.known = set(bases)


class Case:
    def __init__(self, name, list_ref):
        self.name = name
        self.list_ref = list_ref
        self.sections = {}


def parse(path):
    cases = []
    case = section = None
    with open(path) as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if not words:
                continue
            if words[0] == "case":
                case = Case(words[1], None if words[2] == "-" else words[2])
                cases.append(case)
            elif words[0] in ("prefix", "first", "each", "suffix"):
                section = case.sections.setdefault(words[0], [])
            elif words[0] == "end":
                section = None
            elif section is None:
                raise Malformed(f"{path}:{number}: a call outside a section")
            else:
                section.append((number, words))
    return cases


class Emitter:
    def __init__(self, case, texts):
        self.case = case
        self.body = []
        self.outs = {}  # out parameter type -> local name
        self.texts = texts  # recorded text -> constant's name, shared by all cases
        self.top = Scope(self.body, "    ", {"r"})
        self.sites = 0  # call sites so far, log points apart
        self.log_points = 0

    @staticmethod
    def local(ref):
        return ref.replace(".", "_")

    # The local naming node `ref`, declared in `scope` (or, for a node
    # outside the entries, in the function's scope) on its first use.
    def node(self, ref, scope):
        if ref[0] in "rfl":
            scope = self.top
        if ref in scope.known:
            return self.local(ref)
        parent, _, index = ref.rpartition(".")
        if not parent:
            raise Malformed(f"no way to {ref}")
        kids = self.children(parent, scope)
        scope.lines.append(f"{scope.indent}zel_map_node *const {self.local(ref)} = {kids} + {index};")
        scope.known.add(ref)
        return self.local(ref)

    def children(self, ref, scope):
        name = "kids_" + self.local(ref)
        if name not in scope.known:
            parent = self.node(ref, scope)
            scope.lines.append(f"{scope.indent}zel_map_node *const {name} = {parent}->children;")
            scope.known.add(name)
        return name

    def arg(self, word, kind, scope):
        if kind.startswith("out:"):
            if word == "none":
                return "nullptr"
            if word != "given":
                raise Malformed(f"an out parameter recorded as {word}")
            name = self.outs.setdefault(kind[4:], f"out{len(self.outs)}")
            return "&" + name
        if word in FIXED:
            return FIXED[word]
        what, _, rest = word.partition(":")
        if what == "u":
            return rest + "u"
        if what == "s":
            # An array of its own: a literal could share the address of the
            # tree's equal one, where the library's constant does not.
            return self.texts.setdefault(rest, f"text{len(self.texts)}")
        if what == "n":
            return self.node(rest, scope)
        if what in FIELDS:
            return f"{self.node(rest, scope)}->{what}"
        raise Malformed(f"an argument {word}")

    @staticmethod
    def result(number, word, kind):
        if not word.startswith("="):
            raise Malformed(f"line {number}: a call without its result")
        value = int(word[1:])
        if kind == "int":
            return str(value - (1 << 64) if value >= 1 << 63 else value)
        return f"{value}u"

    def call(self, number, words, scope):
        if words[0] not in CALLS:
            raise Malformed(f"line {number}: no direct floor for a call of {words[0]}")
        fn, returns, kinds = CALLS[words[0]]
        if len(words) - 2 != len(kinds):
            raise Malformed(f"line {number}: {words[0]} with {len(words) - 2} arguments")
        args = [self.arg(w, k, scope) for w, k in zip(words[1:-1], kinds)]
        made = f"{fn}({', '.join(args)})"
        i = scope.indent
        if words[0] == "should_log":
            self.log_points += 1
            level, point = args[1], f"{self.log_points}u"
            scope.lines += [f"{i}if ({made} != 0) [[unlikely]]",
                            f"{i}    log_line(ctx, {level}, {point});",
                            f"{i}if (ctx->trace_on != 0) [[unlikely]]",
                            f"{i}    trace_line(ctx, {level}, {point});"]
            return
        self.sites += 1
        scope.lines += [f"{i}if ({made} != {self.result(number, words[-1], returns)}) [[unlikely]]",
                        f"{i}    return {self.sites}u;"]

    def section(self, name, scope):
        for number, words in self.case.sections.get(name, []):
            self.call(number, words, scope)

    # One entry's calls in a block of their own, `e` the entry.
    def entry_block(self, section, head, entry):
        lines = []
        scope = Scope(lines, "        ", {"e"})
        self.section(section, scope)
        self.body.append(f"    {head} {{")
        self.body.append(f"        zel_map_node *const e = {entry};")
        self.body.extend(lines)
        self.body.append("    }")

    def emit(self):
        self.section("prefix", self.top)
        if self.case.list_ref is not None:
            lst = self.node(self.case.list_ref, self.top)
            self.body.append(f"    zel_map_node *const entries = {lst}->children;")
            self.body.append(f"    const uint32_t count = {lst}->child_count;")
            self.body.append("    zel_map_node *const f = entries;")
            self.body.append("    zel_map_node *const l = entries + (count - 1);")
            self.body.append("    (void)f, (void)l;")
            self.top.known.update({"f", "l"})
            first = 0
            if "first" in self.case.sections:
                self.entry_block("first", "if (count != 0)", "entries")
                first = 1
            self.entry_block("each", f"for (uint32_t i = {first}; i < count; i++)", "entries + i")
            self.section("suffix", self.top)
        out = [f"uint32_t direct_{self.case.name}(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *root) {{",
               "    zel_debug_ctx *const dbg = &ctx->_debug_ctx;",
               "    zel_map_node *const r = root;",
               "    (void)dbg;"]
        for kind, name in self.outs.items():
            out.append(f"    [[maybe_unused]] {kind}{name} = nullptr;")
        return out + self.body + ["    return 0;", "}", ""]


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("recorded")
    p.add_argument("out")
    a = p.parse_args()
    try:
        cases = parse(a.recorded)
        texts = {}
        bodies = []
        for case in cases:
            bodies += Emitter(case, texts).emit()
        lines = ["// Generated by bench/direct_floor_gen.py from the calls floor_record recorded.  Do not edit.",
                 '#include "direct_floor.h"', "", "namespace bench {", "", "namespace {", ""]
        for text, name in texts.items():
            lines.append(f"const char {name}[] = {c_string(text)};")
        lines += ["", "} // namespace", ""] + bodies + ["} // namespace bench", ""]
    except Malformed as e:
        sys.exit(f"direct_floor_gen: {e}")
    with open(a.out, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
