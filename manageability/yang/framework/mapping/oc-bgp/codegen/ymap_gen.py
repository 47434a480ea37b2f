#!/usr/bin/env python3
"""Generates the oc-bgp mapping sources from a schema description.

  ymap_gen.py vo-auto        --schema S --out F   native-to-OpenConfig handlers (C++)
  ymap_gen.py vo-parser      --schema S --out F   native-to-OpenConfig walk (C++)
  ymap_gen.py vo-families    --schema S --out F   the parse families that walk instantiates (C++)
  ymap_gen.py vo-targets     --schema S --out F   every OpenConfig target path, sorted
  ymap_gen.py vo-handlers    --schema S --out F   every native node with its handler
  ymap_gen.py ov-auto        --schema S --out F   OpenConfig-to-native handlers (C++)
  ymap_gen.py ov-parser      --schema S --out F   OpenConfig-to-native walk (C++)
  ymap_gen.py ov-families    --schema S --out F   the parse families that walk instantiates (C++)
  ymap_gen.py ov-parse-index --schema S --out F   that walk's parse functions by name, for tests (C++)
  ymap_gen.py ov-targets     --schema S --out F   every native target path, sorted
  ymap_gen.py ov-nodes       --schema S --out F   every OpenConfig node with its handler

An output of one direction needs a description of that direction.

A fault in the description is reported as `file:line: message` on stderr,
the exit status is 1 and no file is written.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ymap_emit_ov  # noqa: E402
import ymap_emit_vo  # noqa: E402
import ymap_ir  # noqa: E402
import ymap_schema  # noqa: E402

# The directory the banner's paths are relative to (the library's own).
_LIB_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def schema_label(schema):
    """The schema path as the banner shows it: relative to the library when
    it lies inside it, else its base name, so no build path leaks in."""
    full = os.path.abspath(schema)
    if full.startswith(_LIB_DIR + os.sep):
        return os.path.relpath(full, _LIB_DIR).replace(os.sep, "/")
    return os.path.basename(full)


EMITTERS = {
    "vo-auto": lambda model, schema: ymap_emit_vo.vo_auto(model, schema_label(schema)),
    "vo-parser": lambda model, schema: ymap_emit_vo.vo_parser(model, schema_label(schema)),
    "vo-families": lambda model, schema: ymap_emit_vo.vo_families(model, schema_label(schema)),
    "vo-targets": lambda model, schema: ymap_emit_vo.vo_targets(model),
    "vo-handlers": lambda model, schema: ymap_emit_vo.vo_handlers(model),
    "ov-auto": lambda model, schema: ymap_emit_ov.ov_auto(model, schema_label(schema)),
    "ov-parser": lambda model, schema: ymap_emit_ov.ov_parser(model, schema_label(schema)),
    "ov-families": lambda model, schema: ymap_emit_ov.ov_families(model, schema_label(schema)),
    "ov-parse-index": lambda model, schema: ymap_emit_ov.ov_parse_index(model, schema_label(schema)),
    "ov-targets": lambda model, schema: ymap_emit_ov.ov_targets(model),
    "ov-nodes": lambda model, schema: ymap_emit_ov.ov_nodes(model),
}


def generate(what, schema):
    """The text of one output; raises SchemaError on a faulty description."""
    description = ymap_schema.load(schema)
    direction = what.split("-", 1)[0]
    if description.direction != direction:
        raise ymap_schema.SchemaError(ymap_schema.Loc(schema, 1),
                                      f"{what} needs a description of direction {direction}, "
                                      f"not {description.direction}")
    return EMITTERS[what](ymap_ir.build(description), schema)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("what", choices=list(EMITTERS))
    ap.add_argument("--schema", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args(argv)
    try:
        text = generate(args.what, args.schema)
    except ymap_schema.SchemaError as e:
        print(e, file=sys.stderr)
        return 1
    except OSError as e:
        print(f"{args.schema}: {e.strerror}", file=sys.stderr)
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
