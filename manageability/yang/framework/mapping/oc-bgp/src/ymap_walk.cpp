// What the walks of both directions share.
#include "ymap_oc_bgp.h"

bool ymap_children_of(zel_map_ctx *ctx, const char *trace_name, const zel_map_node *node,
                      zel_map_node **children, uint32_t *count, uint32_t *failed_word,
                      uint32_t *failed_end_word, bool array_may_wait) {
    *children = nullptr;
    *count = 0;
    if ((node->node_flags & ZEL_NODE_HAS_CHILDREN) == 0)
        return true;
    *children = node->children;
    *count = node->child_count;
    if (*count == 0 || *children != nullptr || array_may_wait)
        return true;
    YMAP_LOG(ctx, trace_name, failed_subtrees, failed_word);
    YMAP_LOG(ctx, trace_name, end, failed_end_word);
    return false;
}
