// The two walks of a floor plan, what they cost in host calls, and the
// check that they make the library's.
#include "floor.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "ymap_oc_bgp.h"

namespace bench {

namespace {

// What a node's steps tell the ones after them.
struct Frame {
    // fair_walk makes one frame for each node and keeps it while the children are walked in frames
    // of their own, so a step after them still sees what a step before them found.
    bool deleted = false;
    bool grown = false;
    uint32_t rc = 0;
    zel_map_node *added = nullptr;
};

const char *value_of(const Step &s, const zel_map_node *node) {
    switch (s.value) {
    case Step::text_value:
        return s.c;
    case Step::own_value:
        return node->value;
    case Step::no_value:
        break;
    }
    return nullptr;
}

zel_map_node *source_of(const Step &s, zel_map_node *node, const Frame &f) {
    const bool own = s.source == Step::own_source || (s.source == Step::source_if_deleted && f.deleted);
    return own ? node : nullptr;
}

void add(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *node, const Step &s, Frame &f) {
    // Cleared first, so an add that asks for no node, or gets none, cannot leave an earlier add's
    // node for key_ns to act on.
    f.added = nullptr;
    f.rc = zel_map_datatree_add_path_flagged(ctx, out, s.a, s.b, value_of(s, node), source_of(s, node, f),
                                             s.wants_out ? &f.added : nullptr, s.n, s.flag);
}

void run(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *node, const std::vector<Step> &steps, Frame &f) {
    for (const Step &s : steps) {
        for (uint32_t i = 0; i < s.logs; i++)
            zel_debug_should_log(&ctx->_debug_ctx, YMAP_LEVEL_TRACE);
        switch (s.kind) {
        case Step::should_log:
            zel_debug_should_log(&ctx->_debug_ctx, s.n);
            break;
        case Step::logs_only:
            break;
        case Step::match:
            zel_map_do_these_match(value_of(s, node), s.a);
            break;
        case Step::hier_push:
            zel_map_add_to_node_hierarchy(ctx, node, s.n);
            break;
        case Step::hier_pop:
            zel_map_remove_from_node_hierarchy(ctx, node);
            break;
        case Step::update_list:
            zel_map_update_current_list_node(ctx, s.a);
            break;
        case Step::is_add:
            zel_map_is_request_add(node);
            break;
        case Step::is_delete:
            f.deleted = zel_map_is_request_delete(node) != 0;
            break;
        case Step::add:
            add(ctx, out, node, s, f);
            break;
        case Step::output_add: {
            // The counter, not the return code, decides whether output_remove makes its call. It
            // is 8 bits wide; testing for inequality also catches a step from 255 to 0.
            const uint8_t before = ctx->request->output_list_counter;
            zel_add_to_output_list_ctx(ctx, node, out);
            f.grown = ctx->request->output_list_counter != before;
            break;
        }
        case Step::output_remove:
            if (f.grown)
                zel_remove_from_output_list_ctx(ctx, node, out);
            break;
        case Step::key_ns:
            if (f.rc == 0 && f.added != nullptr)
                zel_strdup(s.a, s.b);
            break;
        case Step::itree_size:
            zel_map_util_itree_stack_size(ctx);
            break;
        case Step::itree_push:
            zel_map_util_itree_stack_push(ctx, node->children, node->child_count, nullptr);
            break;
        case Step::itree_pop:
            zel_map_util_itree_stack_pop(ctx);
            break;
        case Step::peak_level: {
            zel_itree_rec *rec = nullptr;
            zel_map_util_itree_stack_peak_level(ctx, s.n, &rec);
            break;
        }
        case Step::node_info: {
            const char *value = nullptr;
            zel_map_get_node_info(ctx, s.a, s.b, &value);
            break;
        }
        case Step::validate_ns:
            zel_map_validate_data_ns(ctx, node, s.b, 0);
            break;
        case Step::kinds:
            break;
        }
    }
}

void keep_adds(const std::vector<Step> &from, std::vector<Step> &to) {
    for (const Step &s : from)
        if (s.kind == Step::add)
            to.push_back(s);
}

} // namespace

// The result points into the strings of tags, which must outlive it unchanged unless the caller
// copies the texts, as Floor::keep_all does.
std::vector<const char *> dispatch_compares(const std::vector<std::string> &tags, const std::string &tag, bool again,
                                            uint32_t &next) {
    std::vector<const char *> compared;
    const auto count = static_cast<uint32_t>(tags.size());
    const uint32_t start = count != 0 ? ymap_schema_child_start(again, next, count) : 0;
    for (uint32_t k = 0; k < count; k++) {
        const uint32_t s = ymap_schema_child_tried(k, start, count);
        compared.push_back(tags[s].c_str());
        if (tags[s] == tag) {
            // Moves next past the match, wrapping at the end: with 4 tags, a match at 1 sets next
            // to 2 and one at 3 sets it to 0. Without a match next stays as it was.
            next = s + 1 < count ? s + 1 : 0;
            return compared;
        }
    }
    return {};
}

namespace {

std::vector<Step> folded(const std::vector<Step> &steps) {
    std::vector<Step> out;
    uint8_t logs = 0;
    for (const Step &s : steps) {
        // logs holds at most 255. The 256th trace step in a row is therefore kept as a step of its
        // own carrying 255, which run turns into 256 calls, and the count restarts.
        if (s.kind == Step::should_log && s.n == YMAP_LEVEL_TRACE && logs < UINT8_MAX) {
            logs++;
            continue;
        }
        out.push_back(s);
        // Overwrites whatever count the step had, so the input must not have been folded before.
        out.back().logs = logs;
        logs = 0;
    }
    // Log points at the end have no step to ride on. They are not moved into the plan's after
    // list, as the children's calls come in between.
    if (logs != 0)
        out.push_back({.kind = Step::logs_only, .logs = logs});
    return out;
}

} // namespace

void fold_logs(Plan &plan) {
    plan.before = folded(plan.before);
    plan.after = folded(plan.after);
    for (Kid &k : plan.kids)
        fold_logs(k.plan);
}

Plan bare_of(const Plan &fair) {
    Plan bare;
    keep_adds(fair.before, bare.before);
    keep_adds(fair.after, bare.after);
    // Kids without adds stay too, as the walks find children by position. The dispatch lists are
    // left empty.
    for (const Kid &k : fair.kids)
        bare.kids.push_back({{}, {}, bare_of(k.plan), k.copies});
    return bare;
}

void fair_walk(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *node, const Plan &plan) {
    Frame f;
    run(ctx, out, node, plan.before, f);
    // Runs on across the kids: copies of 2 and 3 cover children 0 to 1 and 2 to 4. The copies
    // together must not exceed the node's child_count.
    uint32_t i = 0;
    for (const Kid &k : plan.kids)
        for (uint32_t c = 0; c < k.copies; c++, i++) {
            zel_map_node *child = &node->children[i];
            for (const char *tag : c == 0 ? k.first_dispatch : k.dispatch)
                zel_map_do_these_match(child->tag, tag);
            fair_walk(ctx, out, child, k.plan);
        }
    run(ctx, out, node, plan.after, f);
}

// Adds only, so no step needs telling apart.
void bare_walk(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *node, const Plan &plan) {
    Frame f;
    for (const Step &s : plan.before)
        add(ctx, out, node, s, f);
    uint32_t i = 0;
    for (const Kid &k : plan.kids)
        for (uint32_t c = 0; c < k.copies; c++, i++)
            bare_walk(ctx, out, &node->children[i], k.plan);
    for (const Step &s : plan.after)
        add(ctx, out, node, s, f);
}

namespace {

// times is how often the walk reaches the node: the product of the copies on the way down from the
// root.
void add_calls(const std::vector<Step> &steps, uint64_t times, CallCounts &c) {
    for (const Step &s : steps) {
        c.of[Step::should_log] += s.logs * times;
        if (s.kind != Step::logs_only)
            c.of[s.kind] += times;
    }
}

void add_calls(const Plan &plan, uint64_t times, CallCounts &c) {
    add_calls(plan.before, times, c);
    add_calls(plan.after, times, c);
    for (const Kid &k : plan.kids) {
        // With 3 first compares, 1 for each further copy and 50 copies, one visit makes 3 + 49 =
        // 52. copies must be at least 1, as the unsigned copies - 1 would wrap at 0.
        c.of[Step::match] += times * (k.first_dispatch.size() + k.dispatch.size() * (k.copies - 1));
        add_calls(k.plan, times * k.copies, c);
    }
}

} // namespace

CallCounts calls_of(const Plan &plan) {
    CallCounts c;
    add_calls(plan, 1, c);
    // Made only when the host moves its counter or hands a node back, which
    // the null host does not.
    c.of[Step::output_remove] = c.of[Step::key_ns] = 0;
    return c;
}

uint64_t CallCounts::total() const {
    uint64_t n = 0;
    for (uint64_t k : of)
        n += k;
    return n;
}

const char *name_of(Step::Kind kind) {
    static const char *const names[] = {
        "should_log", "should_log", "match", "hierarchy", "hierarchy", "list", "is_add", "is_delete", "add",
        "output list", "output list", "strdup", "itree", "itree", "itree", "itree", "node_info", "validate_ns",
    };
    // Catches a kind added without a name, but not names out of order: they are indexed by the
    // enum's value. Kinds that share a name remain separate counts in CallCounts.
    static_assert(std::size(names) == Step::kinds);
    return names[kind];
}

void require_floor_check(const char *direction) {
    // posix_spawn takes its arguments as char *, not const, hence these array copies; dir holds 7
    // characters, enough for "vo" and "ov".
    char program[] = OCBGP_FLOOR_CHECK;
    char dir[8];
    snprintf(dir, sizeof dir, "%s", direction);
    char *argv[] = {program, dir, nullptr};
    pid_t pid;
    int status = 0;
    // The order matters: pid is set only once the spawn succeeds, and the exit status has meaning
    // only after a normal exit. A check that cannot start, is killed or exits nonzero ends this
    // program too.
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "the floors do not make the library's host calls (%s %s): no figure would mean anything\n",
                program, direction);
        exit(1);
    }
}

} // namespace bench
