"""Paths and small helpers shared by the generator tests."""

import os
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
LIB = REPO / "manageability/yang/framework/mapping/oc-bgp"
CODEGEN = LIB / "codegen"
NATIVE_SCHEMA = LIB / "schema/native.schema"
OC_SCHEMA = LIB / "schema/openconfig.schema"
FIXTURES = Path(__file__).resolve().parent / "fixtures"

# CTest sets PYTHONPATH; this keeps a plain `python3 -m unittest` working too.
if str(CODEGEN) not in sys.path:
    sys.path.insert(0, str(CODEGEN))

import ymap_ir  # noqa: E402
import ymap_schema  # noqa: E402

PREFIX = "ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_"
OV_PREFIX = "ymap_ov_oc_rib_openconfigribbgp_"


def load_text(text, name="fixture.schema"):
    return ymap_schema.load(name, text)


def model_of_text(text, name="fixture.schema"):
    return ymap_ir.build(load_text(text, name))


_models = {}


def _model(schema):
    """The IR of a real description, built once per test run."""
    if schema not in _models:
        _models[schema] = ymap_ir.build(ymap_schema.load(os.fspath(schema)))
    return _models[schema]


def native_model():
    return _model(NATIVE_SCHEMA)


def oc_model():
    return _model(OC_SCHEMA)
