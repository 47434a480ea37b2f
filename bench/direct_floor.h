// The direct floors: each case's host calls as the library makes them, in
// its order and with its arguments, from call sites of their own, the
// tree's nodes and fields read as the library reads them.  Straight-line
// code generated from the library's calls on a small tree (floor_record,
// direct_floor_gen.py), the calls of one entry looped over a list's entries;
// floor_check holds them to the library's calls on trees of several sizes.
// What the library costs beyond a direct floor is its dispatch, its tests
// and its own loads: the walk's overhead.
#ifndef OCBGP_BENCH_DIRECT_FLOOR_H
#define OCBGP_BENCH_DIRECT_FLOOR_H

#include "zel_map.h"

namespace bench {

using DirectFloor = void (*)(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *root);

// The IPv4 Loc-RIB's routes, native to OpenConfig.
void direct_vo_loc_rib(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *root);
// bgp-rib without children, OpenConfig to native.
void direct_ov_bgp_rib(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *root);
// Loc-RIB routes named by prefix.
void direct_ov_routes(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *root);
// IPv4 neighbors named by key.
void direct_ov_neighbors(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *root);

} // namespace bench

#endif
