#!/usr/bin/env python3
"""abi_check.py against small libraries built here with the real library's
visibility and alias rules: each case breaks one rule and expects the checker
to say so."""

import os
import re
import subprocess
import sys
import tempfile
import unittest
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "abi_check.py")
CXX = os.environ.get("CXX", "g++")
READELF = os.environ.get("READELF", "readelf")
NM = os.environ.get("NM", "nm")


def strong(name, n):
    return f"EXPORT unsigned {name}(unsigned x) {{ return x + {n}u; }}"


def alias(name, target):
    return f'EXPORT unsigned {name}(unsigned) __attribute__((weak, alias("{target}")));'


# The shape of the real library in miniature: a generated handler with its
# own-name alias, a default handler with two names bound to it, a
# hand-written export and an internal helper.
BASE_DEFS = {
    "__h_one": strong("__h_one", 1),
    "h_one": alias("h_one", "__h_one"),
    "dflt": strong("dflt", 2),
    "h_two": alias("h_two", "dflt"),
    "h_three": alias("h_three", "dflt"),
    "man_plain": strong("man_plain", 3),
    "helper": "unsigned helper(unsigned x) { return x + 4; }",
}

BASE_GOLDEN = """\
# fake library
__h_one strong
h_one alias __h_one
dflt strong
h_two alias dflt
h_three alias dflt
man_plain strong
helper absent
"""


@dataclass
class LibCase:
    name: str
    defs: dict = field(default_factory=dict)  # replaces BASE_DEFS entries; None drops one
    extra: str = ""                           # more source
    golden: str = ""                          # appended to BASE_GOLDEN
    flags: tuple = ()                         # more compiler flags
    rc: int = 1
    expect: tuple = ()                        # regexes the output must match


LIB_CASES = [
    LibCase("matching library", rc=0,
            expect=(r"strong \(GLOBAL FUNC\):\s+3\n", r"own __ name:\s+1\n",
                    r"shared handler:\s+2\n\s+2 -> dflt\n", r"abi: OK")),
    LibCase("listed alias not exported", golden="h_four alias dflt\n",
            expect=(r"missing \(1\):\n  h_four \(alias dflt\)",)),
    LibCase("export missing from the golden list",
            extra=strong("leaked", 5),
            expect=(r"unexpected \(1\):\n  leaked \(GLOBAL FUNC\)",)),
    LibCase("helper exported that must stay hidden",
            defs={"helper": strong("helper", 4)},
            expect=(r"must be absent \(1\):\n  helper \(GLOBAL FUNC\)",)),
    LibCase("alias bound to another handler",
            defs={"h_one": alias("h_one", "dflt")},
            expect=(r"h_one: expected alias of __h_one \(0x[0-9a-f]+\), is at 0x[0-9a-f]+ "
                    r"with dflt, h_three, h_two",)),
    LibCase("alias defined as a function of its own",
            defs={"h_one": strong("h_one", 6)},
            expect=(r"h_one: expected WEAK FUNC alias of __h_one, got GLOBAL FUNC",)),
    LibCase("strong name lost, plain name defined weak",
            defs={"__h_one": None,
                  "h_one": "__attribute__((weak)) " + strong("h_one", 1)},
            expect=(r"missing \(1\):\n  __h_one \(strong\)",
                    r"h_one: alias target __h_one is not exported",
                    r"no strong partner:\s+1\n")),
    LibCase("strong name defined weak",
            defs={"man_plain": "__attribute__((weak)) " + strong("man_plain", 3)},
            expect=(r"man_plain: expected GLOBAL FUNC, got WEAK FUNC",)),
    LibCase("data exported where a function is listed",
            defs={"man_plain": "EXPORT unsigned man_plain = 3;"},
            expect=(r"man_plain: expected GLOBAL FUNC, got GLOBAL OBJECT",)),
    LibCase("dynamic initialization of a table",
            extra="unsigned seed = std::rand();",
            expect=(r"static constructors \(1\):\n  _GLOBAL__sub_I_",)),
    LibCase("stripped library", flags=("-s",),
            expect=(r"no symbol table",)),
]


@dataclass
class GoldenCase:
    name: str
    extra_file: str
    expect: str


GOLDEN_CASES = [
    GoldenCase("symbol listed in two files", "h_one alias __h_one\n",
               r"extra\.txt:1: h_one already listed at .*base\.txt:3"),
    GoldenCase("alias of a name not listed strong", "h_five alias h_one\n",
               r"extra\.txt:1: alias target h_one of h_five is not listed as strong"),
    GoldenCase("unknown binding", "h_six weak\n",
               r"extra\.txt:1: expected '<symbol> strong'"),
]


class AbiCheckTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="abi_check_test.")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.tmp.name, name)

    def write(self, name, text):
        with open(self.path(name), "w", encoding="utf-8") as f:
            f.write(text)
        return self.path(name)

    def build(self, tag, defs, extra="", flags=()):
        body = "\n".join(d for d in defs.values() if d is not None)
        src = self.write(f"{tag}.cpp",
                         '#include <cstdlib>\n'
                         '#define EXPORT __attribute__((visibility("default")))\n'
                         f'extern "C" {{\n{body}\n{extra}\n}}\n')
        lib = self.path(f"lib{tag}.so")
        subprocess.run([CXX, "-std=c++20", "-O2", "-fPIC", "-shared", "-fvisibility=hidden",
                        "-Wl,-Bsymbolic-functions", *flags, "-o", lib, src], check=True)
        return lib

    def check(self, lib, *golden):
        return subprocess.run([sys.executable, "-B", CHECK, "--readelf", READELF, "--nm", NM,
                               lib, *golden], capture_output=True, text=True, check=False)

    def test_library_cases(self):
        for i, case in enumerate(LIB_CASES):
            with self.subTest(case.name):
                lib = self.build(f"case{i}", {**BASE_DEFS, **case.defs}, case.extra, case.flags)
                golden = self.write(f"case{i}.txt", BASE_GOLDEN + case.golden)
                proc = self.check(lib, golden)
                self.assertEqual(proc.returncode, case.rc, proc.stdout + proc.stderr)
                for pattern in case.expect:
                    self.assertRegex(proc.stdout, pattern)

    def test_golden_file_errors(self):
        lib = self.build("golden", BASE_DEFS)
        base = self.write("base.txt", BASE_GOLDEN)
        for case in GOLDEN_CASES:
            with self.subTest(case.name):
                proc = self.check(lib, base, self.write("extra.txt", case.extra_file))
                self.assertEqual(proc.returncode, 2, proc.stdout + proc.stderr)
                self.assertRegex(proc.stderr, case.expect)


if __name__ == "__main__":
    unittest.main(verbosity=2)
