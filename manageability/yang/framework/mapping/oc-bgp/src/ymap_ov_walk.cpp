// Parse-function families of the OpenConfig-to-native walk.  Every generated
// parse function is a one-line call of one of these with its own descriptor.
#include <bit>

#include "ymap_log.h"
#include "ymap_walk.h"

namespace {

bool keeps_filter(const zel_map_request *rq) { return ymap_plain_request(rq->req_info->request_kind); }

// ---- the walk's state in the request ---------------------------------------------

// An expansion hands a node's schema children the node itself, so that
// everything below it is selected.  Only 1 is expanding.
bool in_expansion(const zel_map_request *rq) { return rq->expanding == 1; }

// Sets `expanding` for its scope unless an enclosing one did; only the one
// that set it clears it.
class expansion_scope {
public:
    explicit expansion_scope(zel_map_request *rq) : rq_(rq), own_(!in_expansion(rq)) {
        if (own_)
            rq->expanding = 1;
    }
    expansion_scope(const expansion_scope &) = delete;
    expansion_scope &operator=(const expansion_scope &) = delete;
    ~expansion_scope() {
        if (own_)
            rq_->expanding = 0;
    }

private:
    zel_map_request *rq_;
    bool own_;
};

// The values of list_delete_mode: what of a list entry being deleted the
// walk is in.
enum list_delete_mode : int32_t {
    LIST_DELETE_NONE = 0,
    // The expansion of an entry being deleted; for one given without
    // children inside an expansion, its handler and turns too.
    LIST_DELETE_EXPANSION = 1,
    // The handler of an entry named by its keys alone.
    LIST_DELETE_HANDLER = 2,
};

// A node is marked, and a key counted, only where the request gives it: not
// in an expansion (the node is an ancestor's) nor while a list entry is
// deleted.
bool marks_as_given(const zel_map_request *rq) {
    return !in_expansion(rq) && rq->list_delete_mode == LIST_DELETE_NONE;
}

// ---- the subtree filter's notes (filter_state) -----------------------------------

// Keeps bit 16, ZEL_FILTER_HAS_CONTENT_MATCH, and bits 4, 8, 12, 20, 24 and
// 28, which the walk never sets; clears the other 25, among them the three
// the walk notes a node's children in (bits 0 to 2: ZEL_FILTER_SELECT_ALL,
// ZEL_FILTER_SELECTION_SEEN, ZEL_FILTER_CONTENT_MATCH_SEEN).
constexpr uint32_t kFilterMask = 0x11111110u;
static_assert((kFilterMask & ZEL_FILTER_HAS_CONTENT_MATCH) != 0 &&
              (kFilterMask & (ZEL_FILTER_SELECT_ALL | ZEL_FILTER_SELECTION_SEEN | ZEL_FILTER_CONTENT_MATCH_SEEN)) == 0 &&
              std::popcount(~kFilterMask) == 25);

void note_selection(zel_map_request *rq) { rq->filter_state |= ZEL_FILTER_SELECTION_SEEN; }

void note_content_match(zel_map_request *rq) {
    rq->filter_state |= ZEL_FILTER_CONTENT_MATCH_SEEN | ZEL_FILTER_HAS_CONTENT_MATCH;
}

bool selects_all(const zel_map_request *rq) { return (rq->filter_state & ZEL_FILTER_SELECT_ALL) != 0; }

// Content matches without a selection among the children: all of the node.
void select_all_on_matches_alone(zel_map_request *rq) {
    if ((rq->filter_state & (ZEL_FILTER_SELECTION_SEEN | ZEL_FILTER_CONTENT_MATCH_SEEN)) ==
        ZEL_FILTER_CONTENT_MATCH_SEEN) {
        rq->filter_state |= ZEL_FILTER_SELECT_ALL;
        rq->filter_state &= ~ZEL_FILTER_CONTENT_MATCH_SEEN;
    }
}

// Clears what kFilterMask clears, then sets `select_all` (0 or
// ZEL_FILTER_SELECT_ALL).
void clear_filter_notes(zel_map_request *rq, uint32_t select_all = 0) {
    rq->filter_state = (rq->filter_state & kFilterMask) | select_all;
}

// ---- marks ------------------------------------------------------------------------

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
        note_content_match(rq);
    } else {
        note_selection(rq);
    }
}

// The handler, then, where the request gives the node, the marks, whatever
// the handler answered.
template <void (*Mark)(zel_map_request *, zel_map_node *), ymap_run R>
YMAP_FLATTEN uint32_t parse_leaf(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                 const ymap_ov_leaf_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[LEAF_START],
                              &d.log_words[LEAF_INVALID]);
    const uint32_t rc = ymap_node_handler<R>(ctx, node, out, d.handler, d.bound);
    zel_map_request *rq = ctx->request;
    if (marks_as_given(rq))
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

// What replace_pass shows in the second pass of operation replace.
enum class second_pass : int32_t { shown = ZEL_REPLACE_SECOND_PASS, unshown = 0 };

// Operation replace: the node walked twice, first as deleted, in
// ZEL_REPLACE_FIRST_PASS, then as given.  The first pass runs from the
// guard's making to as_given(); the request leaves both passes as the guard
// goes.
class replace_passes {
public:
    replace_passes(zel_map_request *rq, zel_map_node *node, second_pass second)
        : rq_(rq), node_(node), second_mark_(static_cast<int32_t>(second)) {
        set_operation(node, ZEL_OP_DELETE);
        rq->replace_pass |= ZEL_REPLACE_FIRST_PASS;
    }
    replace_passes(const replace_passes &) = delete;
    replace_passes &operator=(const replace_passes &) = delete;
    ~replace_passes() { rq_->replace_pass &= ~(ZEL_REPLACE_FIRST_PASS | ZEL_REPLACE_SECOND_PASS); }

    // The node as given, out of the first pass.
    void as_given() const {
        set_operation(node_, ZEL_OP_NONE);
        rq_->replace_pass = (rq_->replace_pass | second_mark_) & ~ZEL_REPLACE_FIRST_PASS;
    }

private:
    zel_map_request *rq_;
    zel_map_node *node_;
    int32_t second_mark_;
};

bool in_first_replace_pass(const zel_map_request *rq) { return (rq->replace_pass & ZEL_REPLACE_FIRST_PASS) != 0; }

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
// else to the hook.  The first pass of an entry with operation replace names
// it by its key alone.  `next` carries the schema search on to the next
// child.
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
    if (list_entry && in_first_replace_pass(rq) && !is_key)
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

// The schema children from `first` on (request kind 10 only), then the hook,
// each with the node itself, in an expansion; their results are ignored.
void expand(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out, const ymap_ov_children &schema,
            uint32_t first) {
    const expansion_scope expansion(ctx->request);
    if (ymap_dispatches_children(ctx->request))
        for (uint32_t s = first; s < schema.count; s++)
            (void)schema.schema[s].parse(ctx, node, out);
    (void)schema.hook(ctx, node, out);
}

// Outside an expansion the node is pushed and marked, and its siblings'
// filter notes are cleared; handed down by a select-all expansion it is
// walked as if given without children.
void enter_node(zel_map_ctx *ctx, zel_map_node *node, uint32_t hierarchy, int32_t mapped_kind,
                uint32_t *count) {
    zel_map_request *rq = ctx->request;
    if (!in_expansion(rq)) {
        zel_map_add_to_node_hierarchy(ctx, node, hierarchy);
        mark_mapped(node, mapped_kind);
        if (keeps_filter(rq))
            clear_filter_notes(rq);
    } else if (selects_all(rq)) {
        *count = 0;
    }
}

// The node popped where enter_node pushed it.
void leave_node(zel_map_ctx *ctx, zel_map_node *node) {
    if (!in_expansion(ctx->request))
        zel_map_remove_from_node_hierarchy(ctx, node);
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

    // The handler and the first `walked` children, then the expansion the
    // filter asks for.  A pass after a failure only expands.
    uint32_t rc = YMAP_OK;
    bool when_false = false;
    const auto pass = [&](uint32_t walked) {
        if (rc == YMAP_OK) {
            rc = ymap_cont_handler<R>(ctx, node, walked, out, d.handler, d.bound);
            when_false = when_false || rc == YMAP_ERR_WHEN_FALSE;
            if (rc == YMAP_OK && walked != 0)
                rc = walk_children<CONT_TAG_NA, CONT_UNSUPPORTED>(ctx, rq, children, walked, out, d, false,
                                                                  nullptr);
        }
        select_all_on_matches_alone(rq);
        // Nothing exists below a false `when`.
        if ((walked == 0 || selects_all(rq)) && keeps_filter(rq) && !when_false) {
            // An expansion inside another keeps the select-all it began with,
            // so that the siblings after it are expanded whole too.
            const uint32_t kept = in_expansion(rq) ? rq->filter_state & ZEL_FILTER_SELECT_ALL : 0;
            expand(ctx, node, out, d.children, 0);
            clear_filter_notes(rq, kept);
        }
    };
    if (node->operation != ZEL_OP_REPLACE) [[likely]] {
        pass(count);
    } else {
        // First the node as deleted, without its children; then as given,
        // with them.
        const replace_passes replace(rq, node, second_pass::shown);
        hide_children(node);
        pass(0);
        replace.as_given();
        show_children(node, children, own_count);
        pass(count);
    }
    leave_node(ctx, node);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[CONT_END]);
    return rc;
}

template <ymap_run R>
uint32_t ymap_ov_parse_top(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                           const ymap_ov_container_desc &d) {
    return ymap_parse_top(ctx, node, out, d, ymap_ov_parse_container<R>, CONT_START, CONT_INVALID);
}

namespace {

// Counts and marks the key children of an entry; for request kind 1 checks
// each key's value as a leafref first.  Answers a failed check's result.
uint32_t prescan_keys(zel_map_ctx *ctx, zel_map_node *node, zel_map_node *children, uint32_t count,
                      const ymap_ov_list_desc &d, key_notes &keys) {
    zel_map_request *rq = ctx->request;
    for (uint32_t i = 0; i < count && marks_as_given(rq); i++) {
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

// One call of a list parse function: its node and, for a keyed list, the
// notes on its entry; then what the walk changes as it goes.
template <ymap_run R>
struct list_walk {
    zel_map_ctx *ctx;
    zel_map_request *rq;
    zel_map_node *node;
    zel_datatree *out;
    const ymap_ov_list_desc &d;
    key_notes *keys; // null: a route list

    uint32_t rc = YMAP_OK;
    zel_map_node *children = nullptr; // in hand: the node's, or the current entry's
    uint32_t count = 0;
    zel_itree_rec *record = nullptr; // the top one the host pushed during a handler call
    uint32_t records = 0;            // pushed by the host during our handler calls, popped at the close
    bool sets_delete_mode = false;   // list_delete_mode is this walk's to end

    uint32_t walk();
    void pass(bool first);
    void call_handler();
    void walk_turns(bool first_turn_expands);
    void turn(zel_map_node *target);
    void expand_by_keys(zel_map_node *target);
    void add_key();
    void begin_delete_expansion();
    void end_delete_mode();

    // A record with entries was taken.
    bool has_entries() const { return record != nullptr && record->entries != nullptr && record->count != 0; }
};

// After the node's children are in hand: the node entered, its keys
// checked, its passes, then the records popped and the node left.
template <ymap_run R>
uint32_t list_walk<R>::walk() {
    if (!in_expansion(rq) && count == 0 && rq->list_delete_mode == LIST_DELETE_NONE &&
        rq->req_info->request_kind == ZEL_REQUEST_KIND_1) {
        YMAP_LOG(ctx, d.trace_name, no_keys, &d.log_words[LIST_NO_KEYS]);
        YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LIST_NO_KEYS_END]);
        return YMAP_ERR_NO_SUBTREES;
    }
    enter_node(ctx, node, ZEL_HIER_LIST, ZEL_MAPPED_LIST_ENTRY, &count);
    rc = zel_map_update_current_list_node(ctx, d.list_path);
    if (keys != nullptr && rc == YMAP_OK && count != 0 && children != nullptr) {
        rc = prescan_keys(ctx, node, children, count, d, *keys);
        if (rc != YMAP_OK) {
            zel_map_remove_from_node_hierarchy(ctx, node);
            YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LIST_LEAFREF_END]);
            return rc;
        }
    }
    if (node->operation != ZEL_OP_REPLACE) [[likely]] {
        pass(true);
    } else {
        // First the entry as deleted, named by its keys; then as given.  The
        // children stay in place: the first pass's loop skips every child but
        // a keyed list's key.  The entry stands as given after each pass,
        // whatever its expansions made of its operation.
        const replace_passes replace(rq, node, second_pass::unshown);
        if (keys != nullptr)
            keys->valueless = keys->non_key = false;
        pass(true);
        replace.as_given();
        pass(false);
        replace.as_given();
    }
    for (; records > 0; records--)
        zel_map_util_itree_stack_pop(ctx);
    leave_node(ctx, node);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LIST_END]);
    return rc;
}

// The handler unless an earlier step failed, then the turns, then the key
// added if the entry needs it.
template <ymap_run R>
void list_walk<R>::pass(bool first) {
    const bool ok = rc == YMAP_OK;
    if (ok)
        call_handler();
    walk_turns(first || ok);
    if (keys != nullptr)
        add_key();
    end_delete_mode();
}

template <ymap_run R>
void list_walk<R>::begin_delete_expansion() {
    rq->list_delete_mode = LIST_DELETE_EXPANSION;
    sets_delete_mode = true;
}

template <ymap_run R>
void list_walk<R>::end_delete_mode() {
    if (sets_delete_mode) {
        rq->list_delete_mode = LIST_DELETE_NONE;
        sets_delete_mode = false;
    }
}

template <ymap_run R>
void list_walk<R>::call_handler() {
    const uint32_t depth = zel_map_util_itree_stack_size(ctx);
    if (keys != nullptr && keys->named() && rq->list_delete_mode == LIST_DELETE_NONE &&
        zel_map_is_request_delete(node) != 0) {
        // An entry deleted by its keys alone.
        rq->list_delete_mode = LIST_DELETE_HANDLER;
        rc = ymap_node_handler<R>(ctx, node, out, d.handler, d.bound);
        rq->list_delete_mode = LIST_DELETE_NONE;
        keys->delete_handled = true;
    } else {
        // An entry given without children, deleted inside an expansion.
        if (in_expansion(rq) && count == 0 && rq->list_delete_mode == LIST_DELETE_NONE &&
            zel_map_is_request_delete(node) != 0) {
            begin_delete_expansion();
            if (keys != nullptr)
                keys->delete_handled = true;
        }
        rc = ymap_node_handler<R>(ctx, node, out, d.handler, d.bound);
    }
    // Of what the host pushed during the handler the top record is walked;
    // all of it is popped at the close.
    const uint32_t grown = zel_map_util_itree_stack_size(ctx);
    if (depth < grown) {
        zel_itree_rec *top = nullptr;
        zel_map_util_itree_stack_peak(ctx, &top);
        record = top;
        records += grown - depth;
    }
    if (rc == YMAP_OK)
        ctx->list_operation = (node->node_flags & ZEL_NODE_HAS_OPERATION) != 0 ? node->operation : 0;
}

// One turn per entry of the record taken, else one over the node's own
// children.  A turn that starts after a failure does nothing; the first turn
// of the first pass always reaches its tail expansion.
template <ymap_run R>
void list_walk<R>::walk_turns(bool first_turn_expands) {
    if (!has_entries()) {
        if (rc == YMAP_OK || first_turn_expands)
            turn(node);
        return;
    }
    const uint32_t turns = record->count;
    for (uint32_t i = 0; i < turns; i++) {
        const bool ok = rc == YMAP_OK;
        if (!ok && !(i == 0 && first_turn_expands))
            return;
        // After a failure the first turn has no entry.
        zel_map_node *entry = ok ? &record->entries[i] : nullptr;
        if (entry != nullptr) {
            children = entry->children;
            count = entry->child_count;
            // The first entry stands in the node's place, already announced.
            if (i > 0) {
                zel_map_add_to_node_hierarchy(ctx, entry, ZEL_HIER_LIST);
                rc = zel_map_update_current_list_node(ctx, d.list_path);
            }
            if (record->callback != nullptr) {
                if (zel_map_is_request_delete(node) != 0)
                    set_operation(entry, ZEL_OP_DELETE);
                (void)record->callback(ctx, entry, out, 0);
            }
        }
        turn(entry != nullptr ? entry : node);
        if (entry != nullptr && i > 0)
            zel_map_remove_from_node_hierarchy(ctx, entry);
    }
}

// The children in hand, then the expansion by the keys of an entry named by
// their values alone (`target`: the entry), then the expansion of one given
// without children.
template <ymap_run R>
void list_walk<R>::turn(zel_map_node *target) {
    if (rc == YMAP_OK && count != 0) {
        if (children == nullptr) {
            YMAP_LOG(ctx, d.trace_name, failed_subtrees, &d.log_words[LIST_FAILED]);
            rc = YMAP_ERR_NO_SUBTREES;
        } else {
            rc = walk_children<LIST_TAG_NA, LIST_UNSUPPORTED>(ctx, rq, children, count, out, d, true, keys);
        }
    }
    if (keys != nullptr && rc == YMAP_OK && keys->by_values_only() &&
        (ymap_plain_request(rq->req_info->request_kind) || zel_map_is_request_delete(node) != 0))
        expand_by_keys(target);
    if (count == 0 && keeps_filter(rq)) {
        expand(ctx, node, out, d.children, 0);
        // The deletion ends with the expansion; the pass's end clears the
        // mode again.
        if (sets_delete_mode)
            rq->list_delete_mode = LIST_DELETE_NONE;
    }
}

// In an expansion, the entry's own children are handed to the host as a
// record while its non-key children and hook see the entry itself.
template <ymap_run R>
void list_walk<R>::expand_by_keys(zel_map_node *target) {
    zel_map_node *saved = nullptr;
    uint32_t saved_count = 0;
    {
        const expansion_scope expansion(rq);
        if (keys->delete_handled)
            begin_delete_expansion();
        if (zel_map_is_request_delete(node) != 0)
            set_operation(target, ZEL_OP_DELETE);
        saved = target->children;
        saved_count = target->child_count;
        zel_map_util_itree_stack_push(ctx, saved, saved_count, nullptr);
        hide_children(target);
        expand(ctx, target, out, d.children, 1);
    }
    end_delete_mode();
    show_children(target, saved, saved_count);
    zel_map_util_itree_stack_pop(ctx);
}

// Selecting non-key content without naming the key: the key leaf is added to
// the entry, for the host to fill in.
template <ymap_run R>
void list_walk<R>::add_key() {
    if (rc != YMAP_OK || !keeps_filter(rq) || in_expansion(rq) || keys->count != 0 || !keys->non_key)
        return;
    zel_map_node *added = nullptr;
    rc = zel_map_datatree_add_path_flagged(ctx, node, keys->key, node->ns, nullptr, nullptr, &added, 0, 0);
    if (added != nullptr)
        mark_list_key(added);
}

template <ymap_run R>
uint32_t parse_list(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out, const ymap_ov_list_desc &d,
                    key_notes *keys) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[LIST_START], &d.log_words[LIST_INVALID]);
    list_walk<R> w{ctx, ctx->request, node, out, d, keys};
    if (!ymap_children_of(ctx, d.trace_name, node, &w.children, &w.count, &d.log_words[LIST_FAILED],
                          &d.log_words[LIST_FAILED_END], keeps_filter(w.rq)))
        return YMAP_ERR_NO_SUBTREES;
    return w.walk();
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
