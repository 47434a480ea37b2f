#!/usr/bin/env python3
"""Hold the exported dynamic symbols of a shared library against golden lists.

    abi_check.py [--readelf PROG] [--nm PROG] LIBRARY GOLDEN...

Each golden file has one symbol a line ('#' comments and blank lines are
skipped):

    <symbol> strong           a GLOBAL FUNC definition
    <symbol> alias <target>   a WEAK FUNC at the address of <target>, which is
                              itself exported and listed as strong
    <symbol> absent           must not be exported

The defined exported symbols must be exactly the strong and alias lines of all
golden files together; a symbol may be listed once only.  The library must
also carry no static constructor.  Exit status: 0 when everything matches,
1 on any difference, 2 when the golden files or the tools fail.
"""

import argparse
import collections
import subprocess
import sys

# binutils 2.40 linking g++ 12 output adds none of the linker's own symbols
# (_init, _fini, _edata, _end, __bss_start) to .dynsym, so none is excused:
# should a toolchain bring them back, the check reports them as unexpected.
LINKER_OWN_SYMBOLS = frozenset()

# The static initializer g++ emits for a translation unit with dynamic
# initialization.  Sanitizer module constructors are named _sub_I_00099_*
# and so do not match.
STATIC_CTOR_PREFIX = "_GLOBAL__sub_I_"

Expect = collections.namedtuple("Expect", "binding target where")
Sym = collections.namedtuple("Sym", "name value type bind ndx")


class GoldenError(Exception):
    pass


def load_golden(paths):
    """Map each listed symbol to its Expect; the files' order does not matter."""
    golden = {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for lineno, line in enumerate(f, 1):
                where = f"{path}:{lineno}"
                words = line.split()
                if not words or words[0].startswith("#"):
                    continue
                if len(words) == 2 and words[1] in ("strong", "absent"):
                    exp = Expect(words[1], None, where)
                elif len(words) == 3 and words[1] == "alias":
                    exp = Expect("alias", words[2], where)
                else:
                    raise GoldenError(f"{where}: expected '<symbol> strong', "
                                      f"'<symbol> alias <target>' or '<symbol> absent'")
                if words[0] in golden:
                    raise GoldenError(f"{where}: {words[0]} already listed at "
                                      f"{golden[words[0]].where}")
                golden[words[0]] = exp
    for name, exp in golden.items():
        target = golden.get(exp.target)
        if exp.binding == "alias" and (target is None or target.binding != "strong"):
            raise GoldenError(f"{exp.where}: alias target {exp.target} of {name} "
                              f"is not listed as strong")
    return golden


def run_tool(argv):
    try:
        proc = subprocess.run(argv, capture_output=True, text=True, check=False)
    except OSError as err:
        raise GoldenError(f"cannot run {argv[0]}: {err}") from err
    if proc.returncode != 0:
        raise GoldenError(f"{' '.join(argv)} failed: {proc.stderr.strip()}")
    return proc.stdout


def parse_dynsyms(readelf_out):
    """Defined, non-local .dynsym entries by name; undefined ones are imports."""
    syms = {}
    for line in readelf_out.splitlines():
        fields = line.split(None, 7)
        if len(fields) < 8 or not fields[0].endswith(":") or not fields[0][:-1].isdigit():
            continue
        _, value, _size, typ, bind, _vis, ndx, name = fields
        name = name.split("@", 1)[0]
        if ndx == "UND" or bind == "LOCAL" or name in LINKER_OWN_SYMBOLS:
            continue
        syms[name] = Sym(name, int(value, 16), typ, bind, ndx)
    return syms


def parse_static_ctors(nm_out):
    """Names of static initializers, or None when there is no symbol table."""
    names = [line.split()[-1] for line in nm_out.splitlines() if line.strip()]
    if not names:
        return None
    return sorted(n for n in names if n.startswith(STATIC_CTOR_PREFIX))


def describe(sym):
    return f"{sym.bind} {sym.type}"


def compare(golden, syms):
    """Differences between the golden lists and the exported symbols, by kind."""
    problems = {k: [] for k in ("missing", "unexpected", "must be absent", "wrong binding")}
    for name, exp in sorted(golden.items()):
        sym = syms.get(name)
        if exp.binding == "absent":
            if sym is not None:
                problems["must be absent"].append(f"{name} ({describe(sym)})")
            continue
        if sym is None:
            listed = f"alias {exp.target}" if exp.binding == "alias" else exp.binding
            problems["missing"].append(f"{name} ({listed})")
            continue
        if exp.binding == "strong":
            if (sym.bind, sym.type) != ("GLOBAL", "FUNC"):
                problems["wrong binding"].append(
                    f"{name}: expected GLOBAL FUNC, got {describe(sym)}")
            continue
        if (sym.bind, sym.type) != ("WEAK", "FUNC"):
            problems["wrong binding"].append(
                f"{name}: expected WEAK FUNC alias of {exp.target}, got {describe(sym)}")
            continue
        target = syms.get(exp.target)
        if target is None:
            problems["wrong binding"].append(
                f"{name}: alias target {exp.target} is not exported")
        elif (target.value, target.ndx) != (sym.value, sym.ndx):
            at = [s.name for s in syms.values()
                  if (s.value, s.ndx) == (sym.value, sym.ndx) and s.name != name]
            problems["wrong binding"].append(
                f"{name}: expected alias of {exp.target} (0x{target.value:x}), "
                f"is at 0x{sym.value:x}" + (f" with {', '.join(sorted(at))}" if at else ""))
    for name in sorted(set(syms) - set(golden)):
        problems["unexpected"].append(f"{name} ({describe(syms[name])})")
    return problems


def binding_counts(syms):
    """What the library shows, independent of the golden lists: strong
    functions, weak aliases of their own __ name, and weak aliases of another
    strong function (by target)."""
    strong_at = collections.defaultdict(list)
    for s in syms.values():
        if (s.bind, s.type) == ("GLOBAL", "FUNC"):
            strong_at[(s.value, s.ndx)].append(s.name)
    counts = collections.Counter()
    shared = collections.Counter()
    for s in syms.values():
        if (s.bind, s.type) == ("GLOBAL", "FUNC"):
            counts["strong"] += 1
        elif (s.bind, s.type) == ("WEAK", "FUNC"):
            targets = strong_at.get((s.value, s.ndx), [])
            if "__" + s.name in targets:
                counts["own"] += 1
            elif targets:
                counts["shared"] += 1
                shared[" = ".join(sorted(targets))] += 1
            else:
                counts["weak"] += 1
        else:
            counts["other"] += 1
    return counts, shared


def report(lib, syms, counts, shared, problems, ctors):
    print(f"{lib}: {len(syms)} defined exported symbols")
    print(f"  strong (GLOBAL FUNC):                 {counts['strong']}")
    print(f"  weak alias of its own __ name:        {counts['own']}")
    print(f"  weak alias of a shared handler:       {counts['shared']}")
    for target, n in sorted(shared.items()):
        print(f"    {n:4d} -> {target}")
    if counts["weak"]:
        print(f"  weak function with no strong partner: {counts['weak']}")
    if counts["other"]:
        print(f"  not a function:                       {counts['other']}")
    failed = 0
    for kind, items in problems.items():
        if items:
            print(f"{kind} ({len(items)}):")
            for item in items:
                print(f"  {item}")
            failed += len(items)
    if ctors is None:
        print("no symbol table (stripped library?): static constructors cannot be checked")
        failed += 1
    elif ctors:
        print(f"static constructors ({len(ctors)}):")
        for name in ctors:
            print(f"  {name}")
        failed += len(ctors)
    print(f"abi: {'OK' if not failed else f'{failed} differences'}")
    return failed


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])
    ap.add_argument("--readelf", default="readelf")
    ap.add_argument("--nm", default="nm")
    ap.add_argument("library")
    ap.add_argument("golden", nargs="+")
    args = ap.parse_args(argv)
    try:
        golden = load_golden(args.golden)
        syms = parse_dynsyms(run_tool([args.readelf, "--dyn-syms", "-W", args.library]))
        ctors = parse_static_ctors(run_tool([args.nm, args.library]))
    except (GoldenError, OSError) as err:
        print(f"abi: {err}", file=sys.stderr)
        return 2
    counts, shared = binding_counts(syms)
    failed = report(args.library, syms, counts, shared, compare(golden, syms), ctors)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
