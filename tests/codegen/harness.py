"""Paths and small helpers shared by the generator tests."""

import os
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
LIB = REPO / "manageability/yang/framework/mapping/oc-bgp"
CODEGEN = LIB / "codegen"
NATIVE_SCHEMA = LIB / "schema/native.schema"
FIXTURES = Path(__file__).resolve().parent / "fixtures"

# CTest sets PYTHONPATH; this keeps a plain `python3 -m unittest` working too.
if str(CODEGEN) not in sys.path:
    sys.path.insert(0, str(CODEGEN))

import ymap_ir  # noqa: E402
import ymap_schema  # noqa: E402

PREFIX = "ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_"


def load_text(text, name="fixture.schema"):
    return ymap_schema.load(name, text)


def model_of_text(text, name="fixture.schema"):
    return ymap_ir.build(load_text(text, name))


_native = None


def native_model():
    """The IR of the real description, built once per test run."""
    global _native
    if _native is None:
        _native = ymap_ir.build(ymap_schema.load(os.fspath(NATIVE_SCHEMA)))
    return _native
