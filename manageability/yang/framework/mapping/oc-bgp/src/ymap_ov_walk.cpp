// Parse-function families of the OpenConfig-to-native walk.  Every generated
// parse function is a one-line call of one of these with its own descriptor.
#include "ymap_log.h"
#include "ymap_walk.h"

namespace {

bool keeps_filter(const zel_map_request *rq) { return ymap_plain_request(rq->req_info->request_kind); }

void mark_mapped(zel_map_node *node, int32_t kind) {
    node->mapped_kind = kind;
    node->map_flags |= ZEL_NODE_MAPPED;
}

// ---- marking rules of the leaves ----------------------------------------------

// A list key is neither a selection nor a content match of the filter.
void mark_key(zel_map_request *, zel_map_node *node) { mark_mapped(node, ZEL_MAPPED_LEAF); }

void mark_leaf_list(zel_map_request *, zel_map_node *node) { mark_mapped(node, ZEL_MAPPED_LEAF_LIST); }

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
template <void (*Mark)(zel_map_request *, zel_map_node *), ymap_run R>
YMAP_FLATTEN uint32_t parse_leaf(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                 const ymap_ov_leaf_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[LEAF_START],
                              &d.log_words[LEAF_INVALID]);
    const uint32_t rc = ymap_node_handler<R>(ctx, node, out, d.handler, d.bound);
    zel_map_request *rq = ctx->request;
    if (rq->expanding != 1 && rq->list_delete_mode == 0)
        Mark(rq, node);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LEAF_END]);
    return rc;
}

} // namespace

template <ymap_run R>
uint32_t ymap_ov_parse_plain_leaf(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                  const ymap_ov_leaf_desc &d) {
    return parse_leaf<mark_plain, R>(ctx, node, out, d);
}

template <ymap_run R>
uint32_t ymap_ov_parse_key_leaf(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                const ymap_ov_leaf_desc &d) {
    return parse_leaf<mark_key, R>(ctx, node, out, d);
}

template <ymap_run R>
uint32_t ymap_ov_parse_leaf_list(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                 const ymap_ov_leaf_desc &d) {
    return parse_leaf<mark_leaf_list, R>(ctx, node, out, d);
}

// ---- the container and list walk -----------------------------------------------

// The node hierarchy and the input-tree stack are the host's bookkeeping:
// the walk pops every node and record it pushes, and learns what the host
// pushed from the stack's size, so what a push or pop answers is not judged.

namespace {

enum : uint32_t {
    CONT_START, CONT_INVALID, CONT_FAILED, CONT_FAILED_END, CONT_TAG_NA, CONT_UNSUPPORTED, CONT_END,
};
enum : uint32_t {
    LIST_START, LIST_INVALID, LIST_FAILED, LIST_FAILED_END, LIST_NO_KEYS, LIST_NO_KEYS_END,
    LIST_TAG_NA, LIST_UNSUPPORTED, LIST_END, LIST_LEAFREF, LIST_LEAFREF_END,
};
// The augment hook's slots are the leaves'.
enum : uint32_t { HOOK_START = LEAF_START, HOOK_INVALID = LEAF_INVALID, HOOK_END = LEAF_END };
static_assert(CONT_END + 1 == YMAP_OV_CONT_PARSE_LP_COUNT && LIST_END + 1 == YMAP_OV_ROUTE_LIST_LP_COUNT &&
              LIST_LEAFREF_END + 1 == YMAP_OV_KEYED_LIST_LP_COUNT);

// Keeps ZEL_FILTER_HAS_CONTENT_MATCH and clears the three low bits.
constexpr uint32_t kFilterMask = 0x11111110u;

void set_operation(zel_map_node *node, int32_t op) {
    node->operation = op;
    node->node_flags |= ZEL_NODE_HAS_OPERATION;
}

void show_children(zel_map_node *node, zel_map_node *children, uint32_t count) {
    node->children = children;
    node->child_count = count;
    node->node_flags |= ZEL_NODE_HAS_CHILDREN;
}

void hide_children(zel_map_node *node) {
    node->children = nullptr;
    node->child_count = 0;
    node->node_flags &= static_cast<uint8_t>(~ZEL_NODE_HAS_CHILDREN);
}

void mark_list_key(zel_map_node *key) {
    key->is_list_key = 1;
    key->node_flags2 |= ZEL_NODE2_LIST_KEY;
}

// What a keyed list learns of its entry; kept across passes and turns.
struct key_notes {
    const char *key;        // the key leaf's name
    uint32_t count = 0;     // key children seen, or 1 once a key with a value was walked
    bool valueless = false; // a key child without value
    bool non_key = false;   // a child that is no key was walked
    bool delete_handled = false;

    bool named() const { return count != 0 && !non_key; }
    bool by_values_only() const { return named() && !valueless; }
};

// One child of an entry or container (`has_elder`: child[-1] is its elder
// sibling): to the schema child its tag names (request kind 10 only,
// whatever its namespace), else refused when of the walk's own namespace,
// else to the hook.  The first pass of an entry with operation 1 names it by
// its key alone.  `next` carries the schema search on to the next child.
template <uint32_t TagNa, uint32_t Unsupported, class Desc>
YMAP_INLINE uint32_t walk_child(zel_map_ctx *ctx, zel_map_request *rq, zel_map_node *child, bool has_elder,
                                zel_datatree *out, const Desc &d, bool list_entry, key_notes *keys,
                                uint32_t dispatched, uint32_t *next) {
    if (child->tag == nullptr) {
        YMAP_LOG(ctx, d.trace_name, tag_unavailable, &d.log_words[TagNa]);
        return YMAP_ERR_NO_SUBTREES;
    }
    // Request kind 10 only (`dispatched`).  The first pass below tells the
    // key apart by the schema child taken, which is the same whatever order
    // the schema children are tried in.
    const ymap_ov_schema_child *taken =
        ymap_schema_child_of(d.children.schema, dispatched, child, has_elder, next);
    const bool is_key = keys != nullptr && taken == &d.children.schema[0];
    if (list_entry && (rq->replace_pass & ZEL_REPLACE_FIRST_PASS) != 0 && !is_key)
        return YMAP_OK;
    uint32_t rc;
    if (taken != nullptr) {
        rc = taken->parse(ctx, child, out);
    } else if (zel_map_do_these_match(YMAP_OC_RIB_BGP_NS, child->ns)) {
        YMAP_LOG(ctx, d.trace_name, unsupported_tag, &d.log_words[Unsupported]);
        rq->error_tag = zel_strdup(child->tag, YMAP_MEMTAG_MAP);
        return YMAP_ERR_UNSUPPORTED_TAG;
    } else {
        rc = d.children.hook(ctx, child, out);
    }
    if (keys != nullptr) {
        if (is_key) {
            if ((child->node_flags & ZEL_NODE_HAS_VALUE) != 0)
                keys->count = 1;
            mark_list_key(child);
        } else {
            keys->non_key = true;
        }
    }
    return rc;
}

// Each child in turn, until one fails.  An entry's single child (a route named
// by its prefix) is walked without the loop, whose state would outlive its
// calls; a container's keeps the loop, which is faster there.
template <uint32_t TagNa, uint32_t Unsupported, class Desc>
uint32_t walk_children(zel_map_ctx *ctx, zel_map_request *rq, zel_map_node *children, uint32_t count,
                       zel_datatree *out, const Desc &d, bool list_entry, key_notes *keys) {
    const uint32_t dispatched = ymap_dispatches_children(rq) ? d.children.count : 0;
    uint32_t next = 0;
    if (list_entry && count == 1)
        return walk_child<TagNa, Unsupported>(ctx, rq, children, false, out, d, list_entry, keys, dispatched, &next);
    for (uint32_t i = 0; i < count; i++) {
        ymap_prefetch_ahead(children, i, count);
        const uint32_t rc = walk_child<TagNa, Unsupported>(ctx, rq, &children[i], i > 0, out, d, list_entry, keys,
                                                           dispatched, &next);
        if (rc != YMAP_OK)
            return rc;
    }
    return YMAP_OK;
}

// Sets `expanding` unless an enclosing call did; only the call that set it
// clears it.
bool begin_expanding(zel_map_request *rq) {
    if (rq->expanding == 1)
        return false;
    rq->expanding = 1;
    return true;
}

void end_expanding(zel_map_request *rq, bool own) {
    if (own)
        rq->expanding = 0;
}

// The schema children from `first` on (request kind 10 only), then the hook,
// each with the node itself; their results are ignored.
void expand(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out, const ymap_ov_children &schema,
            uint32_t first) {
    if (ymap_dispatches_children(ctx->request))
        for (uint32_t s = first; s < schema.count; s++)
            (void)schema.schema[s].parse(ctx, node, out);
    (void)schema.hook(ctx, node, out);
}

// An expansion of the node: `expanding` set for its duration unless an
// enclosing call did.  Answers whether this call set it.
bool expand_node(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out, const ymap_ov_children &schema) {
    const bool own = begin_expanding(ctx->request);
    expand(ctx, node, out, schema, 0);
    end_expanding(ctx->request, own);
    return own;
}

// Outside an expansion the node is pushed and marked, and its siblings'
// filter bits are cleared; handed down by a select-all expansion it is walked
// as if given without children.
void enter_node(zel_map_ctx *ctx, zel_map_node *node, uint32_t hierarchy, int32_t mapped_kind,
                uint32_t *count) {
    zel_map_request *rq = ctx->request;
    if (rq->expanding != 1) {
        zel_map_add_to_node_hierarchy(ctx, node, hierarchy);
        mark_mapped(node, mapped_kind);
        if (keeps_filter(rq))
            rq->filter_state &= kFilterMask;
    } else if ((rq->filter_state & ZEL_FILTER_SELECT_ALL) != 0) {
        *count = 0;
    }
}

} // namespace

template <ymap_run R>
YMAP_FLATTEN uint32_t ymap_ov_parse_container(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                              const ymap_ov_container_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[CONT_START], &d.log_words[CONT_INVALID]);
    zel_map_node *children;
    uint32_t count;
    if (!ymap_children_of(ctx, d.trace_name, node, &children, &count, &d.log_words[CONT_FAILED],
                          &d.log_words[CONT_FAILED_END]))
        return YMAP_ERR_NO_SUBTREES;
    zel_map_request *rq = ctx->request;
    const uint32_t own_count = count;
    enter_node(ctx, node, ZEL_HIER_CONTAINER, ZEL_MAPPED_CONTAINER, &count);

    // Operation 1: first the node as deleted, without its children; then as
    // given, with them.
    const bool two_passes = node->operation == ZEL_OP_REPLACE;
    const uint32_t second_count = count;
    if (two_passes) {
        set_operation(node, ZEL_OP_DELETE);
        rq->replace_pass |= ZEL_REPLACE_FIRST_PASS;
        hide_children(node);
        count = 0;
    }
    uint32_t rc = YMAP_OK;
    bool when_false = false;
    for (int pass = 0; pass < (two_passes ? 2 : 1); pass++) {
        if (rc == YMAP_OK) {
            rc = ymap_cont_handler<R>(ctx, node, count, out, d.handler, d.bound);
            when_false = when_false || rc == YMAP_ERR_WHEN_FALSE;
            if (rc == YMAP_OK && count != 0)
                rc = walk_children<CONT_TAG_NA, CONT_UNSUPPORTED>(ctx, rq, children, count, out, d, false,
                                                                  nullptr);
        }
        // Content matches without a selection among the children: all of it.
        if ((rq->filter_state & (ZEL_FILTER_SELECTION_SEEN | ZEL_FILTER_CONTENT_MATCH_SEEN)) ==
            ZEL_FILTER_CONTENT_MATCH_SEEN) {
            rq->filter_state |= ZEL_FILTER_SELECT_ALL;
            rq->filter_state &= ~ZEL_FILTER_CONTENT_MATCH_SEEN;
        }
        // Nothing exists below a false `when`.
        if ((count == 0 || (rq->filter_state & ZEL_FILTER_SELECT_ALL) != 0) && keeps_filter(rq) &&
            !when_false) {
            const uint32_t select_all = rq->filter_state & ZEL_FILTER_SELECT_ALL;
            const bool own = expand_node(ctx, node, out, d.children);
            // An expansion inside another keeps the select-all it began with,
            // so that the siblings after it are expanded whole too.
            rq->filter_state = (rq->filter_state & kFilterMask) | (own ? 0 : select_all);
        }
        if (two_passes && pass == 0) {
            set_operation(node, ZEL_OP_NONE);
            rq->replace_pass = (rq->replace_pass | ZEL_REPLACE_SECOND_PASS) & ~ZEL_REPLACE_FIRST_PASS;
            count = second_count;
            show_children(node, children, own_count);
        }
    }
    if (two_passes)
        rq->replace_pass &= ~(ZEL_REPLACE_FIRST_PASS | ZEL_REPLACE_SECOND_PASS);
    if (rq->expanding != 1)
        zel_map_remove_from_node_hierarchy(ctx, node);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[CONT_END]);
    return rc;
}

namespace {

// Counts and marks the key children of an entry; for request kind 1 checks
// each key's value as a leafref first.  Answers a failed check's result.
uint32_t prescan_keys(zel_map_ctx *ctx, zel_map_node *node, zel_map_node *children, uint32_t count,
                      const ymap_ov_list_desc &d, key_notes &keys) {
    zel_map_request *rq = ctx->request;
    for (uint32_t i = 0; i < count && rq->expanding != 1 && rq->list_delete_mode == 0; i++) {
        zel_map_node *child = &children[i];
        if (!zel_map_do_these_match(child->tag, keys.key)) {
            keys.non_key = true;
            continue;
        }
        keys.count++;
        if (rq->req_info->request_kind == ZEL_REQUEST_KIND_1) {
            const uint32_t rc = zel_map_check_oc_leafref(ctx, d.list_path, "config", child->tag, node);
            if (rc != YMAP_OK) {
                YMAP_LOG(ctx, d.trace_name, leafref_failed, &d.log_words[LIST_LEAFREF]);
                return rc;
            }
        }
        mark_list_key(child);
        if ((child->node_flags & ZEL_NODE_HAS_VALUE) == 0)
            keys.valueless = true;
    }
    return YMAP_OK;
}

// What a list walk changes as it goes: its result and the children in hand,
// the node's or the current entry's.  Apart from the call's constants and
// never addressed, so that the one turn keeps it in registers.
struct list_turn {
    uint32_t rc = YMAP_OK;
    zel_map_node *children = nullptr;
    uint32_t count = 0;
};

// What it seldom changes: the record the host pushed and whether the walk
// set the delete mode.  Handed to a record's turns by address, so it stays
// in memory, where the one turn spends no registers on it.
struct list_aside {
    zel_itree_rec *record = nullptr;
    uint32_t records = 0; // pushed by the host during our handler calls, popped at the close
    bool list_delete = false;

    // A record with entries was taken.
    bool has_entries() const { return record != nullptr && record->entries != nullptr && record->count != 0; }
};

// One call of a list parse function: its node and, for a keyed list, the
// notes on its entry.
template <ymap_run R>
struct list_walk {
    zel_map_ctx *ctx;
    zel_map_request *rq;
    zel_map_node *node;
    zel_datatree *out;
    const ymap_ov_list_desc &d;
    key_notes *keys; // null: a route list

    void end_list_delete(list_aside &a) const; // ends the delete mode this walk set, if it did
    void call_handler(list_turn &t, list_aside &a) const;
    void walk_turns(list_turn &t, list_aside &a, bool first_turn_expands) const;
    template <bool Entries>
    void walk_entries(list_turn &t, list_aside &a, bool first_turn_expands) const;
    // A record's turns, out of line: they take the walk's constants and the turn
    // as values, so that neither has to live in memory for the one turn.
    [[gnu::noinline]] static list_turn walk_record(zel_map_ctx *ctx, zel_map_request *rq, zel_map_node *node,
                                                   zel_datatree *out, const ymap_ov_list_desc &d, key_notes *keys,
                                                   list_turn t, list_aside *a, bool first_turn_expands);
    void expand_by_keys(list_aside &a, zel_map_node *target) const;
    void add_key(list_turn &t) const;
};

template <ymap_run R>
void list_walk<R>::end_list_delete(list_aside &a) const {
    if (a.list_delete) {
        rq->list_delete_mode = 0;
        a.list_delete = false;
    }
}

template <ymap_run R>
void list_walk<R>::call_handler(list_turn &t, list_aside &a) const {
    const uint32_t depth = zel_map_util_itree_stack_size(ctx);
    if (keys != nullptr && keys->named() && rq->list_delete_mode == 0 && zel_map_is_request_delete(node) != 0) {
        // An entry deleted by its keys alone.
        rq->list_delete_mode = 2;
        t.rc = ymap_node_handler<R>(ctx, node, out, d.handler, d.bound);
        rq->list_delete_mode = 0;
        keys->delete_handled = true;
    } else {
        // An entry given without children, deleted inside an expansion.
        if (rq->expanding == 1 && t.count == 0 && rq->list_delete_mode == 0 &&
            zel_map_is_request_delete(node) != 0) {
            rq->list_delete_mode = 1;
            a.list_delete = true;
            if (keys != nullptr)
                keys->delete_handled = true;
        }
        t.rc = ymap_node_handler<R>(ctx, node, out, d.handler, d.bound);
    }
    // Of what the host pushed during the handler the top record is walked;
    // all of it is popped at the close.
    const uint32_t grown = zel_map_util_itree_stack_size(ctx);
    if (depth < grown) {
        zel_itree_rec *top = nullptr;
        zel_map_util_itree_stack_peak(ctx, &top);
        a.record = top;
        a.records += grown - depth;
    }
    if (t.rc == YMAP_OK)
        ctx->list_operation = (node->node_flags & ZEL_NODE_HAS_OPERATION) != 0 ? node->operation : 0;
}

// The record's turns if the host pushed one, else the one turn over the node's children.
template <ymap_run R>
void list_walk<R>::walk_turns(list_turn &t, list_aside &a, bool first_turn_expands) const {
    if (a.has_entries())
        t = walk_record(ctx, rq, node, out, d, keys, t, &a, first_turn_expands);
    else
        walk_entries<false>(t, a, first_turn_expands);
}

// One turn per entry of the record taken, else one over the node's own
// children.  A turn that starts after a failure does nothing; the first turn
// of the first pass always reaches its tail expansion.
template <ymap_run R>
template <bool Entries>
void list_walk<R>::walk_entries(list_turn &t, list_aside &a, bool first_turn_expands) const {
    const zel_itree_rec *record = a.record;
    const uint32_t turns = Entries ? record->count : 1;
    for (uint32_t i = 0; i < turns; i++) {
        const bool ok = t.rc == YMAP_OK;
        if (!ok && !(i == 0 && first_turn_expands))
            break;
        zel_map_node *entry = nullptr;
        bool pushed = false;
        if (ok && Entries) {
            entry = &record->entries[i];
            t.children = entry->children;
            t.count = entry->child_count;
            // The first entry stands in the node's place, already announced.
            if (i > 0) {
                zel_map_add_to_node_hierarchy(ctx, entry, ZEL_HIER_LIST);
                t.rc = zel_map_update_current_list_node(ctx, d.list_path);
                pushed = true;
            }
            if (record->callback != nullptr) {
                if (zel_map_is_request_delete(node) != 0)
                    set_operation(entry, ZEL_OP_DELETE);
                (void)record->callback(ctx, entry, out, 0);
            }
        }
        if (t.rc == YMAP_OK && t.count != 0) {
            if (t.children == nullptr) {
                YMAP_LOG(ctx, d.trace_name, failed_subtrees, &d.log_words[LIST_FAILED]);
                t.rc = YMAP_ERR_NO_SUBTREES;
            } else {
                t.rc = walk_children<LIST_TAG_NA, LIST_UNSUPPORTED>(ctx, rq, t.children, t.count, out, d, true,
                                                                    keys);
            }
        }
        if (keys != nullptr && t.rc == YMAP_OK && keys->by_values_only() &&
            (ymap_plain_request(rq->req_info->request_kind) || zel_map_is_request_delete(node) != 0))
            expand_by_keys(a, entry != nullptr ? entry : node);
        if (t.count == 0 && keeps_filter(rq)) {
            expand_node(ctx, node, out, d.children);
            if (a.list_delete)
                rq->list_delete_mode = 0;
        }
        if (pushed)
            zel_map_remove_from_node_hierarchy(ctx, entry);
    }
}

template <ymap_run R>
list_turn list_walk<R>::walk_record(zel_map_ctx *ctx, zel_map_request *rq, zel_map_node *node, zel_datatree *out,
                                    const ymap_ov_list_desc &d, key_notes *keys, list_turn t, list_aside *a,
                                    bool first_turn_expands) {
    const list_walk w{ctx, rq, node, out, d, keys};
    w.template walk_entries<true>(t, *a, first_turn_expands);
    return t;
}

// The entry's own children are handed to the host as a record while its
// non-key children and hook see the entry itself.
template <ymap_run R>
void list_walk<R>::expand_by_keys(list_aside &a, zel_map_node *target) const {
    const bool own = begin_expanding(rq);
    if (keys->delete_handled) {
        rq->list_delete_mode = 1;
        a.list_delete = true;
    }
    if (zel_map_is_request_delete(node) != 0)
        set_operation(target, ZEL_OP_DELETE);
    zel_map_node *saved = target->children;
    const uint32_t saved_count = target->child_count;
    zel_map_util_itree_stack_push(ctx, saved, saved_count, nullptr);
    hide_children(target);
    expand(ctx, target, out, d.children, 1);
    end_expanding(rq, own);
    end_list_delete(a);
    show_children(target, saved, saved_count);
    zel_map_util_itree_stack_pop(ctx);
}

// Selecting non-key content without naming the key: the key leaf is added to
// the entry, for the host to fill in.
template <ymap_run R>
void list_walk<R>::add_key(list_turn &t) const {
    if (t.rc != YMAP_OK || !keeps_filter(rq) || rq->expanding == 1 || keys->count != 0 || !keys->non_key)
        return;
    zel_map_node *added = nullptr;
    t.rc = zel_map_datatree_add_path_flagged(ctx, node, keys->key, node->ns, nullptr, nullptr, &added, 0, 0);
    if (added != nullptr)
        mark_list_key(added);
}

template <ymap_run R>
uint32_t parse_list(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out, const ymap_ov_list_desc &d,
                    key_notes *keys) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[LIST_START], &d.log_words[LIST_INVALID]);
    const list_walk<R> w{ctx, ctx->request, node, out, d, keys};
    list_turn t;
    if (!ymap_children_of(ctx, d.trace_name, node, &t.children, &t.count, &d.log_words[LIST_FAILED],
                          &d.log_words[LIST_FAILED_END], keeps_filter(w.rq)))
        return YMAP_ERR_NO_SUBTREES;
    if (w.rq->expanding != 1 && t.count == 0 && w.rq->list_delete_mode == 0 &&
        w.rq->req_info->request_kind == ZEL_REQUEST_KIND_1) {
        YMAP_LOG(ctx, d.trace_name, no_keys, &d.log_words[LIST_NO_KEYS]);
        YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LIST_NO_KEYS_END]);
        return YMAP_ERR_NO_SUBTREES;
    }
    enter_node(ctx, node, ZEL_HIER_LIST, ZEL_MAPPED_LIST_ENTRY, &t.count);
    t.rc = zel_map_update_current_list_node(ctx, d.list_path);
    if (keys != nullptr && t.rc == YMAP_OK && t.count != 0 && t.children != nullptr) {
        t.rc = prescan_keys(ctx, node, t.children, t.count, d, *keys);
        if (t.rc != YMAP_OK) {
            zel_map_remove_from_node_hierarchy(ctx, node);
            YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LIST_LEAFREF_END]);
            return t.rc;
        }
    }

    // Operation 1: first the entry as deleted, named by its keys; then as
    // given.  Each pass is inlined apart, and the single pass apart from the
    // two.  The children stay in place: the first pass's loop skips every
    // child but a keyed list's key.
    list_aside a;
    const auto one_pass = [&](bool first, bool two_passes) {
        const bool ok = t.rc == YMAP_OK;
        if (ok)
            w.call_handler(t, a);
        w.walk_turns(t, a, first || ok);
        if (keys != nullptr)
            w.add_key(t);
        if (two_passes) {
            set_operation(node, ZEL_OP_NONE);
            w.rq->replace_pass &= ~ZEL_REPLACE_FIRST_PASS;
        }
        w.end_list_delete(a);
    };
    if (node->operation != ZEL_OP_REPLACE) [[likely]] {
        one_pass(true, false);
    } else {
        set_operation(node, ZEL_OP_DELETE);
        w.rq->replace_pass |= ZEL_REPLACE_FIRST_PASS;
        if (keys != nullptr)
            keys->valueless = keys->non_key = false;
        one_pass(true, true);
        one_pass(false, true);
        w.rq->replace_pass &= ~(ZEL_REPLACE_FIRST_PASS | ZEL_REPLACE_SECOND_PASS);
    }
    for (; a.records > 0; a.records--)
        zel_map_util_itree_stack_pop(ctx);
    if (w.rq->expanding != 1)
        zel_map_remove_from_node_hierarchy(ctx, node);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LIST_END]);
    return t.rc;
}

} // namespace

template <ymap_run R>
YMAP_FLATTEN uint32_t ymap_ov_parse_route_list(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                               const ymap_ov_list_desc &d) {
    return parse_list<R>(ctx, node, out, d, nullptr);
}

template <ymap_run R>
YMAP_FLATTEN uint32_t ymap_ov_parse_keyed_list(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                               const ymap_ov_list_desc &d) {
    key_notes keys{d.children.schema[0].tag};
    return parse_list<R>(ctx, node, out, d, &keys);
}

uint32_t ymap_ov_augment_hook(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_ov_hook_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[HOOK_START],
                              &d.log_words[HOOK_INVALID]);
    uint32_t rc = YMAP_OK;
    // Foreign data may be read through this mapping, not created.
    if (zel_map_is_request_add(node) != 0) {
        ctx->request->error_tag = zel_strdup(node->tag, YMAP_MEMTAG_MAP);
        rc = YMAP_ERR_AUGMENT_ADD;
    }
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[HOOK_END]);
    return rc;
}

// The families the generated parse functions take, by the handler bound to
// their node's name, as the generator lists them.
#include "ymap_oc_rib_openconfig_rib_bgp_parse_families.inc"
