// Handler families of the native-to-OpenConfig direction.  Every generated
// handler is a one-line call of one of these with its own descriptor.
#include "ymap_oc_bgp.h"

namespace {

// Log point slots, in the order the log points stand below.
enum : uint32_t { CONT_START, CONT_INVALID, CONT_NO_SUBTREES, CONT_NO_MAPPING, CONT_END };
// Shared by the list, leaf and unmapped-leaf handlers, so a descriptor given to one of these needs
// three log words.
enum : uint32_t { LEAF_START, LEAF_INVALID, LEAF_END };
// Slot 0 again, the number CONT_START and LEAF_START also have: a descriptor's log words fit only
// the family it is used with.
enum : uint32_t { DEFAULT_END };

// A null `value` adds the node without one, as containers and list entries do. The result goes
// back unjudged, and anything but YMAP_OK ends the caller's walk.
uint32_t add_target(zel_map_ctx *ctx, zel_datatree *out, const ymap_vo_handler_desc &d,
                    const char *value, zel_map_node *src_node) {
    return zel_map_datatree_add_path_flagged(ctx, out, d.target, YMAP_OC_RIB_BGP_NS, value,
                                             src_node, nullptr, d.multi, 0);
}

} // namespace

// With children, say `count` 3, nothing is added here and YMAP_OK lets the container parse go on
// to walk them. With `count` 0 the target itself is added, or an empty container would leave no
// trace in the output.
uint32_t ymap_vo_container_handler(zel_map_ctx *ctx, zel_map_node *node, uint32_t count,
                                   zel_datatree *out, const ymap_vo_handler_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[CONT_START],
                              &d.log_words[CONT_INVALID]);
    uint32_t rc = YMAP_OK;
    if (count == 0) {
        YMAP_LOG(ctx, d.trace_name, no_subtrees, &d.log_words[CONT_NO_SUBTREES]);
        rc = add_target(ctx, out, d, nullptr, nullptr);
    } else {
        YMAP_LOG(ctx, d.trace_name, no_mapping, &d.log_words[CONT_NO_MAPPING]);
    }
    // Logged after a failed add too; `rc` alone carries the failure.
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[CONT_END]);
    return rc;
}

uint32_t ymap_vo_list_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_vo_handler_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[LEAF_START],
                              &d.log_words[LEAF_INVALID]);
    // The entry is tied to its input node only when it is being deleted.
    zel_map_node *src = zel_map_is_request_delete(node) != 0 ? node : nullptr;
    // No value is passed: an entry's data comes from its children, walked afterwards only if this
    // returns YMAP_OK.
    const uint32_t rc = add_target(ctx, out, d, nullptr, src);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LEAF_END]);
    return rc;
}

uint32_t ymap_vo_leaf_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_vo_handler_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[LEAF_START],
                              &d.log_words[LEAF_INVALID]);
    // The native text is passed on unconverted, and no source node is tied, even on a delete.
    const uint32_t rc = add_target(ctx, out, d, node->value, nullptr);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LEAF_END]);
    return rc;
}

// Adds nothing to `out`, yet answers YMAP_OK, since any other result would stop the walk before
// the leaf's later siblings.
uint32_t ymap_vo_unmapped_leaf_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                       const ymap_vo_handler_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[LEAF_START],
                              &d.log_words[LEAF_INVALID]);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LEAF_END]);
    return YMAP_OK;
}

// Takes neither node nor output tree, so there are no arguments to check and nothing can be added.
uint32_t ymap_vo_default_handler(zel_map_ctx *ctx, const ymap_vo_handler_desc &d) {
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[DEFAULT_END]);
    return YMAP_OK;
}
