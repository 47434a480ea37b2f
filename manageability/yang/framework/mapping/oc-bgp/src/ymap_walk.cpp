// What the walks of both directions share.
#include "ymap_oc_bgp.h"

// A count without a child array, the one way ymap_children_of fails.  Out
// of line and cold, so that its inline test at every container and list
// stays a few loads.
//
// Trace lines name the line of each log point, and these two have always
// stood on lines 15 and 16 of this file: whatever is added above them moves
// the traces of every walk that fails here.
[[gnu::cold]] bool ymap_children_failed(zel_map_ctx *ctx, const char *trace_name,
                                        uint32_t *failed_word,
                                        uint32_t *failed_end_word) {
    // Nothing else: the node's walk ends here.
    YMAP_LOG(ctx, trace_name, failed_subtrees, failed_word);
    YMAP_LOG(ctx, trace_name, end, failed_end_word);
    return false;
}
