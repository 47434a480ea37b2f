// Handler families of the native-to-OpenConfig direction.  Every generated
// handler is a one-line call of one of these with its own descriptor.
#include "ymap_oc_bgp.h"

namespace {

// Log point slots, in the order the log points stand below.
enum : uint32_t { CONT_START, CONT_INVALID, CONT_NO_SUBTREES, CONT_NO_MAPPING, CONT_END };
enum : uint32_t { LEAF_START, LEAF_INVALID, LEAF_END };
enum : uint32_t { DEFAULT_END };

uint32_t add_target(zel_map_ctx *ctx, zel_datatree *out, const ymap_vo_handler_desc &d,
                    const char *value, zel_map_node *src_node) {
    return zel_map_datatree_add_path_flagged(ctx, out, d.target, YMAP_OC_RIB_BGP_NS, value,
                                             src_node, nullptr, d.multi, 0);
}

// "Start" and the argument check that opens every generated family.
bool started_with_args(zel_map_ctx *ctx, const zel_map_node *node, const zel_datatree *out,
                       const ymap_vo_handler_desc &d, uint32_t start_slot, uint32_t invalid_slot) {
    YMAP_LOG(ctx, d.trace_name, start, &d.log_words[start_slot]);
    if (node != nullptr && out != nullptr)
        return true;
    YMAP_LOG(ctx, d.trace_name, invalid_args, &d.log_words[invalid_slot]);
    return false;
}

} // namespace

uint32_t ymap_vo_container_handler(zel_map_ctx *ctx, zel_map_node *node, uint32_t count,
                                   zel_datatree *out, const ymap_vo_handler_desc &d) {
    if (!started_with_args(ctx, node, out, d, CONT_START, CONT_INVALID))
        return YMAP_ERR_INVALID_ARGS;
    uint32_t rc = YMAP_OK;
    if (count == 0) {
        YMAP_LOG(ctx, d.trace_name, no_subtrees, &d.log_words[CONT_NO_SUBTREES]);
        rc = add_target(ctx, out, d, nullptr, nullptr);
    } else {
        YMAP_LOG(ctx, d.trace_name, no_mapping, &d.log_words[CONT_NO_MAPPING]);
    }
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[CONT_END]);
    return rc;
}

uint32_t ymap_vo_list_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_vo_handler_desc &d) {
    if (!started_with_args(ctx, node, out, d, LEAF_START, LEAF_INVALID))
        return YMAP_ERR_INVALID_ARGS;
    // The entry is tied to its input node only when it is being deleted.
    zel_map_node *src = zel_map_is_request_delete(node) != 0 ? node : nullptr;
    const uint32_t rc = add_target(ctx, out, d, nullptr, src);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LEAF_END]);
    return rc;
}

uint32_t ymap_vo_leaf_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_vo_handler_desc &d) {
    if (!started_with_args(ctx, node, out, d, LEAF_START, LEAF_INVALID))
        return YMAP_ERR_INVALID_ARGS;
    const uint32_t rc = add_target(ctx, out, d, node->value, nullptr);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LEAF_END]);
    return rc;
}

uint32_t ymap_vo_unmapped_leaf_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                       const ymap_vo_handler_desc &d) {
    if (!started_with_args(ctx, node, out, d, LEAF_START, LEAF_INVALID))
        return YMAP_ERR_INVALID_ARGS;
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LEAF_END]);
    return YMAP_OK;
}

uint32_t ymap_vo_default_handler(zel_map_ctx *ctx, const ymap_vo_handler_desc &d) {
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[DEFAULT_END]);
    return YMAP_OK;
}
