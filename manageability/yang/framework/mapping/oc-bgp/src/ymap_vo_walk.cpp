// Parse-function families of the native-to-OpenConfig walk.  Every generated
// parse function and augment hook is a one-line call of one of these with its
// own descriptor.
#include "ymap_log.h"
#include "ymap_walk.h"

namespace {

enum : uint32_t {
    CONT_START, CONT_INVALID, CONT_FAILED, CONT_FAILED_END, CONT_TAG_NA, CONT_UNSUPPORTED, CONT_END,
};
enum : uint32_t {
    LIST_START, LIST_INVALID, LIST_FAILED, LIST_FAILED_END, LIST_NO_KEYS, LIST_WHEN_FALSE_END,
    LIST_TAG_NA, LIST_UNSUPPORTED, LIST_END,
};
static_assert(CONT_END + 1 == YMAP_CONT_PARSE_LP_COUNT && LIST_END + 1 == YMAP_LIST_PARSE_LP_COUNT);

// The child loop of containers and list entries, from `begin` to `end` (one
// child at least), up to the first non-zero result: each child to the schema
// child its tag names (request kind 10 only), else ignored when native, else
// to the hook.  It reads `d` again after each call rather than keep what it
// needs of it: the loop then has registers enough for its own values.
template <class Desc>
uint32_t walk_children(zel_map_ctx *ctx, zel_map_node *begin, zel_map_node *end, zel_datatree *out,
                       const Desc &d, uint32_t tag_na, uint32_t unsupported) {
    // Another request kind takes no schema child, whatever the tags.
    const uint32_t dispatched = ymap_dispatches_children(ctx->request) ? d.children.count : 0;
    uint32_t next = 0; // the schema child after the last match
    auto walk_child = [&](zel_map_node *child, bool has_elder) -> uint32_t {
        if (child->tag == nullptr) {
            YMAP_LOG(ctx, d.trace_name, tag_unavailable, &d.log_words[tag_na]);
            return YMAP_ERR_NO_SUBTREES;
        }
        // Sought from `next`, or from the last match for a further entry of its list.
        const ymap_vo_schema_child *taken =
            ymap_schema_child_of(d.children.schema, dispatched, child, has_elder, &next);
        if (taken != nullptr) {
            const uint32_t rc = taken->parse(ctx, child, out);
            return taken->is_list && rc == YMAP_ERR_WHEN_FALSE ? YMAP_OK : rc; // its siblings still walked
        } else if (zel_map_do_these_match(YMAP_NATIVE_NS, child->ns) == 0) {
            return d.children.hook(ctx, child, out);
        }
        YMAP_LOG(ctx, d.trace_name, unsupported_ignored, &d.log_words[unsupported]);
        return YMAP_OK;
    };
    uint32_t rc = walk_child(begin, false); // apart, having no elder sibling
    while (rc == YMAP_OK && ++begin != end)
        rc = walk_child(begin, true);
    return rc;
}

} // namespace

template <ymap_run R>
YMAP_FLATTEN uint32_t ymap_vo_parse_container(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                              const ymap_vo_container_desc &d) {
    uint32_t *lw = d.log_words;
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &lw[CONT_START], &lw[CONT_INVALID]);
    zel_map_node *children;
    uint32_t count;
    if (!ymap_children_of(ctx, d.trace_name, node, &children, &count, &lw[CONT_FAILED],
                          &lw[CONT_FAILED_END]))
        return YMAP_ERR_NO_SUBTREES;
    // The node hierarchy is the host's bookkeeping: the walk pops every node
    // it pushes, here and in the list entries, whatever push and pop answer.
    zel_map_add_to_node_hierarchy(ctx, node, ZEL_HIER_CONTAINER);
    uint32_t rc = ymap_cont_handler<R>(ctx, node, count, out, d.handler, d.bound);
    if (rc == YMAP_OK && count != 0)
        rc = walk_children(ctx, children, children + count, out, d, CONT_TAG_NA, CONT_UNSUPPORTED);
    zel_map_remove_from_node_hierarchy(ctx, node);
    YMAP_LOG(ctx, d.trace_name, end, &lw[CONT_END]);
    return rc;
}

template <ymap_run R>
uint32_t ymap_vo_parse_top(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                           const ymap_vo_container_desc &d) {
    return ymap_parse_top(ctx, node, out, d, ymap_vo_parse_container<R>, CONT_START, CONT_INVALID);
}

template <ymap_run R>
YMAP_FLATTEN uint32_t ymap_vo_parse_list_entry(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                               const ymap_vo_list_desc &d) {
    uint32_t *lw = d.log_words;
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &lw[LIST_START], &lw[LIST_INVALID]);
    zel_map_node *children;
    uint32_t count;
    if (!ymap_children_of(ctx, d.trace_name, node, &children, &count, &lw[LIST_FAILED],
                          &lw[LIST_FAILED_END]))
        return YMAP_ERR_NO_SUBTREES;
    if (count == 0)
        YMAP_LOG(ctx, d.trace_name, no_keys, &lw[LIST_NO_KEYS]); // still mapped

    zel_map_add_to_node_hierarchy(ctx, node, ZEL_HIER_LIST);
    uint32_t rc = zel_map_update_current_list_node(ctx, d.list_path);
    if (rc == YMAP_OK) {
        rc = ymap_node_handler<R>(ctx, node, out, d.handler, d.bound);
        if (rc == YMAP_ERR_WHEN_FALSE) {
            zel_map_remove_from_node_hierarchy(ctx, node);
            YMAP_LOG(ctx, d.trace_name, end, &lw[LIST_WHEN_FALSE_END]);
            return rc;
        }
    }
    // Whether the entry went onto the output list is read from the 8-bit
    // counter, not from what the add answers: any change is growth, a wrap
    // from 255 to 0 too.  What the removal answers is not judged either.
    const uint8_t before = ctx->request->output_list_counter;
    zel_add_to_output_list_ctx(ctx, node, out);
    const bool added = ctx->request->output_list_counter != before;
    if (rc == YMAP_OK && count != 0)
        rc = walk_children(ctx, children, children + count, out, d, LIST_TAG_NA, LIST_UNSUPPORTED);
    zel_map_remove_from_node_hierarchy(ctx, node);
    if (added)
        zel_remove_from_output_list_ctx(ctx, node, out);
    YMAP_LOG(ctx, d.trace_name, end, &lw[LIST_END]);
    return rc;
}

template <ymap_run R>
YMAP_FLATTEN uint32_t ymap_vo_parse_leaf(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                         const ymap_vo_leaf_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[LEAF_START],
                              &d.log_words[LEAF_INVALID]);
    const uint32_t rc = ymap_node_handler<R>(ctx, node, out, d.handler, d.bound);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LEAF_END]);
    return rc;
}

uint32_t ymap_vo_augment_hook(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_vo_hook_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[LEAF_START],
                              &d.log_words[LEAF_INVALID]);
    // Foreign data is accepted and left out of the output.
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LEAF_END]);
    return YMAP_OK;
}

// The families the generated parse functions take, by the handler bound to
// their node's name, as the generator lists them.
#include "ymap_oc_rib_norvane_velanos_ipv4_bgp_oc_oper_parse_families.inc"
