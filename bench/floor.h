// Floors of a walk: plain recursive walks over a tree that make host calls
// the library makes, each node's calls laid out before timing as a plan.
//   fair floor  every host call of the library, in its order, with its
//               arguments: what the walk costs beyond the host calls is the
//               library's own;
//   bare floor  only its adds: what any walk producing that output pays.
// The floor check (floor_check.cpp) holds both against the library.
#ifndef OCBGP_BENCH_FLOOR_H
#define OCBGP_BENCH_FLOOR_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "zel_map.h"

namespace bench {

// One host call, made at a node, after `logs` trace-level log points: a
// log point's call is most of a walk's, so runs of them go without a
// dispatch each.
struct Step {
    enum Kind : uint8_t {
        should_log,    // n: level
        logs_only,     // nothing beyond the logs
        match,         // the value (the node's, the text c, or none) against a
        hier_push,     // n: hierarchy kind
        hier_pop,
        update_list,   // a: list path
        is_add,
        is_delete,     // remembered for the next add's source
        add,           // a: path, b: ns, value, n: multi, flag
        output_add,    // remembers whether the host's counter moved
        output_remove, // only when output_add saw the counter move
        key_ns,        // strdup of the key's namespace, when the last add handed a node back
        itree_size,
        itree_push,    // the node's own children
        itree_pop,
        peak_level,    // n: level
        node_info,     // a: path, b: leaf
        validate_ns,   // b: ns
        kinds
    };
    enum Value : uint8_t { no_value, text_value, own_value };
    enum Source : uint8_t { no_source, own_source, source_if_deleted };

    Kind kind;
    uint8_t logs = 0;
    Value value = no_value; // of an add or match; c is the text value
    Source source = no_source;
    bool wants_out = false; // add: out_node asked for
    uint32_t n = 0;
    uint32_t flag = 0;
    const char *a = nullptr, *b = nullptr, *c = nullptr;
};

struct Kid;

// What the walk does at a node: calls before its children, its children,
// calls after them.
struct Plan {
    std::vector<Step> before;
    std::vector<Kid> kids;
    std::vector<Step> after;
};

// Consecutive children walked with one plan.
struct Kid {
    // The schema tags compared choosing the first copy's schema child, and
    // each further copy's.
    std::vector<const char *> first_dispatch, dispatch;
    Plan plan;
    uint32_t copies = 1;
};

// A plan and the texts its steps point into.
struct Floor {
    Plan fair;
    Plan bare; // fair's adds alone
    std::deque<std::string> texts;

    const char *keep(const std::string &s) { return texts.emplace_back(s).c_str(); }
    std::vector<const char *> keep_all(std::vector<const char *> texts_of_others) {
        for (const char *&t : texts_of_others)
            t = keep(t);
        return texts_of_others;
    }
};

// The schema tags (of `tags`, in test order) the child loop compares a
// child's tag with until it finds its schema child, as ymap_schema_child_of
// searches; moves `next` as the loop does.  Empty when no schema child has
// that tag.  `again`: the child's tag has its elder sibling's address.
std::vector<const char *> dispatch_compares(const std::vector<std::string> &tags, const std::string &tag, bool again,
                                            uint32_t &next);

// Folds each trace-level should_log step into the step after it.
void fold_logs(Plan &plan);

// The plan with every step but the adds dropped.
Plan bare_of(const Plan &fair);

void fair_walk(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *node, const Plan &plan);
void bare_walk(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *node, const Plan &plan);

// The host calls a walk with the plan makes on the null host, by kind.
struct CallCounts {
    uint64_t of[Step::kinds] = {};
    uint64_t total() const;
};
CallCounts calls_of(const Plan &plan);
const char *name_of(Step::Kind kind);

// Runs the floor check of one direction ("vo" or "ov") as the program of its
// own it is; exits when the floors do not make the library's calls.
void require_floor_check(const char *direction);

} // namespace bench

#endif
