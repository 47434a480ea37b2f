// Handler families of both directions.  Every generated handler is a
// one-line call of one of these with its own descriptor.
#include <cstring>

#include "ymap_handlers.h"
#include "ymap_log.h"
#include "ymap_nhop.h"

namespace {

// Log point slots of the families below (the leaves' are ymap_log.h's).
enum : uint32_t { CONT_START, CONT_INVALID, CONT_NO_SUBTREES, CONT_NO_MAPPING, CONT_END };
enum : uint32_t { ONLY_END };
enum : uint32_t {
    WHEN_START, WHEN_INVALID, WHEN_FAILED_END, WHEN_NO_SUBTREES, WHEN_NO_MAPPING, WHEN_END,
};
enum : uint32_t { NHOP_INVALID, NHOP_END };

static_assert(CONT_END + 1 == YMAP_CONT_LP_COUNT && ONLY_END + 1 == YMAP_END_LP_COUNT &&
              WHEN_END + 1 == YMAP_OV_WHEN_LP_COUNT && NHOP_END + 1 == YMAP_OV_NHOP_LP_COUNT);

uint32_t add_target(zel_map_ctx *ctx, zel_datatree *out, const ymap_handler_desc &d,
                    const char *value, zel_map_node *src_node) {
    return zel_map_datatree_add_path_flagged(ctx, out, d.target, d.ns, value, src_node, nullptr,
                                             d.multi, 0);
}

// The container rule: the target when handed no children, else nothing.
uint32_t map_container(zel_map_ctx *ctx, uint32_t count, zel_datatree *out, const char *trace_name,
                       const char *target, const char *ns, uint32_t *no_subtrees_word,
                       uint32_t *no_mapping_word) {
    if (count != 0) {
        YMAP_LOG(ctx, trace_name, no_mapping, no_mapping_word);
        return YMAP_OK;
    }
    YMAP_LOG(ctx, trace_name, no_subtrees, no_subtrees_word);
    return zel_map_datatree_add_path_flagged(ctx, out, target, ns, nullptr, nullptr, nullptr, 0, 0);
}

// OpenConfig-to-native values are mapped for plain requests only.
bool maps_values(const zel_map_ctx *ctx) { return ymap_plain_request(ymap_request_kind(ctx)); }

bool every_kind(const zel_map_ctx *) { return true; }

// The node's value at the target, for the request kinds `Maps` admits.
template <bool (*Maps)(const zel_map_ctx *)>
uint32_t map_value(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out, const ymap_handler_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[LEAF_START],
                              &d.log_words[LEAF_INVALID]);
    const uint32_t rc = Maps(ctx) ? add_target(ctx, out, d, node->value, nullptr) : YMAP_OK;
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LEAF_END]);
    return rc;
}

// Checks the arguments and adds nothing: the families without a counterpart.
uint32_t answer_without_target(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                               const ymap_handler_desc &d, uint32_t answer) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[LEAF_START],
                              &d.log_words[LEAF_INVALID]);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LEAF_END]);
    return answer;
}

} // namespace

// ---- both directions ---------------------------------------------------------

uint32_t ymap_container_handler(zel_map_ctx *ctx, zel_map_node *node, uint32_t count,
                                zel_datatree *out, const ymap_handler_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[CONT_START],
                              &d.log_words[CONT_INVALID]);
    const uint32_t rc = map_container(ctx, count, out, d.trace_name, d.target, d.ns,
                                      &d.log_words[CONT_NO_SUBTREES], &d.log_words[CONT_NO_MAPPING]);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[CONT_END]);
    return rc;
}

uint32_t ymap_list_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                           const ymap_handler_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[LEAF_START],
                              &d.log_words[LEAF_INVALID]);
    // The entry is tied to its input node only when it is being deleted.
    zel_map_node *src = zel_map_is_request_delete(node) != 0 ? node : nullptr;
    const uint32_t rc = add_target(ctx, out, d, nullptr, src);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LEAF_END]);
    return rc;
}

uint32_t ymap_accept_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                             const ymap_handler_desc &d) {
    return answer_without_target(ctx, node, out, d, YMAP_OK);
}

uint32_t ymap_end_only_handler(zel_map_ctx *ctx, const ymap_handler_desc &d) {
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[ONLY_END]);
    return YMAP_OK;
}

// ---- native to OpenConfig ----------------------------------------------------

uint32_t ymap_vo_leaf_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_handler_desc &d) {
    return map_value<every_kind>(ctx, node, out, d);
}

// ---- OpenConfig to native ----------------------------------------------------

uint32_t ymap_ov_leaf_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_handler_desc &d) {
    return map_value<maps_values>(ctx, node, out, d);
}

uint32_t ymap_ov_unmapped_leaf_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                       const ymap_handler_desc &d) {
    return answer_without_target(ctx, node, out, d, YMAP_RC_NO_MAPPING);
}

uint32_t ymap_ov_when_container_handler(zel_map_ctx *ctx, zel_map_node *node, uint32_t count,
                                        zel_datatree *out, const ymap_ov_when_desc &d) {
    uint32_t *lw = d.log_words;
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &lw[WHEN_START], &lw[WHEN_INVALID]);
    uint32_t rc = d.when(ctx, node);
    if (rc != YMAP_OK) {
        YMAP_LOG(ctx, d.trace_name, end, &lw[WHEN_FAILED_END]);
        return rc;
    }
    rc = map_container(ctx, count, out, d.trace_name, d.target, YMAP_NATIVE_NS,
                       &lw[WHEN_NO_SUBTREES], &lw[WHEN_NO_MAPPING]);
    YMAP_LOG(ctx, d.trace_name, end, &lw[WHEN_END]);
    return rc;
}

uint32_t ymap_ov_mapping_leaf_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                      const ymap_ov_mapping_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[LEAF_START],
                              &d.log_words[LEAF_INVALID]);
    // Every request kind: the key says which AFI-SAFI is meant.
    const uint32_t rc = d.mapping(ctx, node, out);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LEAF_END]);
    return rc;
}

uint32_t ymap_ov_nexthop_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                 const ymap_ov_nhop_desc &d) {
    if (node == nullptr || out == nullptr) {
        YMAP_LOG(ctx, d.trace_name, invalid_args, &d.log_words[NHOP_INVALID]);
        return YMAP_ERR_INVALID_ARGS;
    }
    // Each call starts from the template: nothing enabled.
    oc_bgp_nhop_entry table[YMAP_NHOP_TABLE_MAX];
    memcpy(table, d.table, d.table_size * sizeof *table);
    uint32_t rc = d.wrapper(ctx, d.paths, table);

    // One mode for every entry: a plain request maps the value; an edit ties
    // the leaf to its node, and a delete maps no value.
    zel_map_node *src = nullptr;
    bool with_value = true;
    if (!maps_values(ctx)) {
        src = node;
        with_value = zel_map_is_request_delete(node) == 0;
    }
    for (uint32_t i = 0; i < d.paths; i++) {
        const oc_bgp_nhop_entry &e = table[i];
        if (e.enabled == 0)
            continue;
        const char *value = with_value ? e.get_value(node) : nullptr;
        const uint32_t added =
            zel_map_datatree_add_path_flagged(ctx, out, e.path, e.ns, value, src, nullptr, 0, e.add_flag);
        rc = ymap_first_failure(rc, added);
    }
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[NHOP_END]);
    return rc;
}
