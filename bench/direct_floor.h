// The direct floors: each case's host calls as the library makes them, in
// its order and with its arguments, from call sites of their own, the
// tree's nodes and fields read as the library reads them, and each answer
// used as any correct walk must use it: a log gate's answer decides whether
// the floor writes the log line, the trace flag whether it writes the trace
// line, and every other result is tested.  Straight-line code generated
// from the library's calls on a small tree (floor_record,
// direct_floor_gen.py), the calls of one entry looped over a list's
// entries; floor_check holds them to the library's calls on trees of
// several sizes.  What the library costs beyond a direct floor is its
// dispatch, its own tests and its own loads: the walk's overhead.
#ifndef OCBGP_BENCH_DIRECT_FLOOR_H
#define OCBGP_BENCH_DIRECT_FLOOR_H

#include <cstdint>

#include "zel_map.h"

namespace bench {

// 0, or the number of the call site (in the generated direct_floors.cpp)
// whose call answered other than the library's recorded call: there the
// floor stops, as it knows no further calls.
using DirectFloor = uint32_t (*)(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *root);

// The IPv4 Loc-RIB's routes, native to OpenConfig.
uint32_t direct_vo_loc_rib(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *root);
// bgp-rib without children, OpenConfig to native.
uint32_t direct_ov_bgp_rib(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *root);
// Loc-RIB routes named by prefix.
uint32_t direct_ov_routes(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *root);
// IPv4 neighbors named by key.
uint32_t direct_ov_neighbors(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *root);

// What a floor's log point `point` (its number in the case) does once a
// gate is open: the log line through the host's filtered log, the trace
// line into the trace buffer, each through the calls the library makes
// there.  Out of line and cold, as the library's are.
[[gnu::cold, gnu::noinline]] void log_line(zel_map_ctx *ctx, uint32_t level, uint32_t point);
[[gnu::cold, gnu::noinline]] void trace_line(zel_map_ctx *ctx, uint32_t level, uint32_t point);

} // namespace bench

#endif
