// What the walks of both directions share.
#include "ymap_log.h"
#include "ymap_walk.h"

// A count without a child array, the one way ymap_children_of fails.  Out
// of line and cold, so that its inline test at every container and list
// stays a few loads.
bool ymap_children_failed(zel_map_ctx *ctx, const char *trace_name, uint32_t *failed_word,
                          uint32_t *failed_end_word) {
    YMAP_LOG(ctx, trace_name, failed_subtrees, failed_word);
    YMAP_LOG(ctx, trace_name, end, failed_end_word);
    return false;
}

uint32_t ymap_entry_refused(zel_map_ctx *ctx, const char *trace_name, uint32_t *start_word,
                            uint32_t *invalid_word) {
    YMAP_LOG(ctx, trace_name, start, start_word);
    YMAP_LOG(ctx, trace_name, invalid_args, invalid_word);
    return YMAP_ERR_INVALID_ARGS;
}
