// Parse-function families of the OpenConfig-to-native walk.  Every generated
// parse function is a one-line call of one of these with its own descriptor.
#include "ymap_oc_bgp.h"

namespace {

enum : uint32_t { LEAF_START, LEAF_INVALID, LEAF_END };
static_assert(LEAF_END + 1 == YMAP_LEAF_LP_COUNT);

// The request kinds for which the subtree filter is kept.
bool keeps_filter(const zel_map_request *rq) {
    const uint32_t kind = rq->req_info->request_kind;
    return kind == ZEL_REQUEST_KIND_0 || kind == ZEL_REQUEST_KIND_10;
}

void mark_mapped(zel_map_node *node, int32_t kind) {
    node->mapped_kind = kind;
    node->map_flags |= ZEL_NODE_MAPPED;
}

// ---- marking rules of the leaves ----------------------------------------------

// A list key is neither a selection nor a content match of the filter.
void mark_key(zel_map_request *, zel_map_node *node) { mark_mapped(node, ZEL_MAPPED_LEAF); }

void mark_leaf_list(zel_map_request *, zel_map_node *node) {
    mark_mapped(node, ZEL_MAPPED_LEAF_LIST);
}

// A leaf with a value is a content match, one without a selection; the flag
// decides, not the value pointer.
void mark_plain(zel_map_request *rq, zel_map_node *node) {
    mark_mapped(node, ZEL_MAPPED_LEAF);
    if (!keeps_filter(rq))
        return;
    if ((node->node_flags & ZEL_NODE_HAS_VALUE) != 0) {
        node->mapped_kind = ZEL_MAPPED_CONTENT_MATCH;
        rq->filter_state |= ZEL_FILTER_CONTENT_MATCH_SEEN | ZEL_FILTER_HAS_CONTENT_MATCH;
    } else {
        rq->filter_state |= ZEL_FILTER_SELECTION_SEEN;
    }
}

// The handler, then the marks, whatever the handler answered: not in an
// expansion (the node is an ancestor's) nor while a list entry is deleted.
template <void (*Mark)(zel_map_request *, zel_map_node *)>
uint32_t parse_leaf(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                    const ymap_ov_leaf_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[LEAF_START],
                              &d.log_words[LEAF_INVALID]);
    const uint32_t rc = d.handler(ctx, node, out);
    zel_map_request *rq = ctx->request;
    if (rq->expanding != 1 && rq->list_delete_mode == 0)
        Mark(rq, node);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LEAF_END]);
    return rc;
}

} // namespace

uint32_t ymap_ov_parse_plain_leaf(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                  const ymap_ov_leaf_desc &d) {
    return parse_leaf<mark_plain>(ctx, node, out, d);
}

uint32_t ymap_ov_parse_key_leaf(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                const ymap_ov_leaf_desc &d) {
    return parse_leaf<mark_key>(ctx, node, out, d);
}

uint32_t ymap_ov_parse_leaf_list(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                 const ymap_ov_leaf_desc &d) {
    return parse_leaf<mark_leaf_list>(ctx, node, out, d);
}
