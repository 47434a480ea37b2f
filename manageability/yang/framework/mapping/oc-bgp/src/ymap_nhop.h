// Next-hop path tables: an OpenConfig next-hop handler adds the request's
// next hop at the native path of its address family, as its route level's
// table (oc_bgp_nhop_entry, ymap_oc_bgp_api.h) and wrapper say.  The
// OpenConfig handler source includes this for the generated templates.
#ifndef YMAP_NHOP_H
#define YMAP_NHOP_H

#include <cstdint>

#include "ymap_oc_bgp_api.h"
#include "zel_map.h"

static_assert(sizeof(YMAP_NATIVE_NS) <= sizeof(oc_bgp_nhop_entry::ns),
              "native namespace must fit a next-hop entry");

// A route level's wrapper of oc_bgp_nhop_map: (ctx, path entries, table).
typedef uint32_t (*ymap_ov_nhop_wrapper_fn)(zel_map_ctx *, uint32_t, oc_bgp_nhop_entry *);

// The longest next-hop path table: two path entries and the terminator.
enum : uint32_t { YMAP_NHOP_TABLE_MAX = 3 };

// Log point slots of a next-hop handler: invalid, End.
enum : uint32_t { YMAP_OV_NHOP_LP_COUNT = 2 };

// A next-hop handler: its route level's table template, which it copies
// per call, and the wrapper that enables entries of the copy.
struct ymap_ov_nhop_desc {
    const char *trace_name;
    const oc_bgp_nhop_entry *table; // the template, terminator included
    uint32_t table_size;            // entries of the template
    uint32_t paths;                 // path entries, the ones added when enabled
    ymap_ov_nhop_wrapper_fn wrapper;
    uint32_t *log_words; // YMAP_OV_NHOP_LP_COUNT
};

uint32_t ymap_ov_nexthop_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                 const ymap_ov_nhop_desc &d);

#endif // YMAP_NHOP_H
