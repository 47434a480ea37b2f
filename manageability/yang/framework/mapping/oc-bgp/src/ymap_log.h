// Log points and the assertion: every function of the library logs through
// YMAP_LOG, into the filtered log and the trace buffer.
#ifndef YMAP_LOG_H
#define YMAP_LOG_H

#include <cstddef>
#include <cstdint>

#include "ymap_compiler.h"
#include "ymap_oc_bgp_api.h"
#include "zel_map.h"

// The trace texts come first, then the error texts.
enum class ymap_log_id : uint8_t {
    start,
    end,
    no_subtrees,
    no_mapping,
    unsupported_ignored,
    when_no_input,
    invalid_args,
    failed_subtrees,
    tag_unavailable,
    no_keys,
    unsupported_tag,
    leafref_failed,
    identityref_failed,
    peak_level_failed,
};

enum : uint32_t { YMAP_LEVEL_ERROR = 0, YMAP_LEVEL_TRACE = 3 };

struct ymap_log_text {
    uint32_t level;         // level asked of zel_debug_should_log
    const char *log_format; // filtered-log text, "%p" takes ctx
    const char *text;       // the bare text, for the trace-buffer line
};

const ymap_log_text &ymap_log_text_of(ymap_log_id id);

// Known where the log point stands, so that its gate needs no table.
constexpr uint32_t ymap_log_level(ymap_log_id id) {
    return id < ymap_log_id::invalid_args ? YMAP_LEVEL_TRACE : YMAP_LEVEL_ERROR;
}

// Locks stderr, prints the assertion line and aborts.
[[noreturn, gnu::cold, gnu::noinline]] void ymap_assert_failed(const char *file, int line, const char *expr);

// What a channel does once its gate is open, kept out of the walk's way:
// never inlined, not even into a flattened family, whose frame would then
// hold the trace line's buffer.
[[gnu::cold, gnu::noinline]] void ymap_log_write(zel_map_ctx *ctx, ymap_log_id id, uint32_t *filter_word);
[[gnu::cold, gnu::noinline]] void ymap_log_trace(zel_map_ctx *ctx, const char *func, int line,
                                                 ymap_log_id id);

// One log point: asserts ctx, then feeds the filtered log and the trace
// buffer.  file and line are those of the call (YMAP_LOG).  Inline, so that
// a quiet log point costs one host call and one test; the name and the word
// are read only once a gate is open, so the walk keeps no registers for them.
template <class Func, class Word>
YMAP_INLINE void ymap_log_point(zel_map_ctx *ctx, Func func, const char *file, int line, ymap_log_id id,
                                Word filter_word) {
    if (ctx == nullptr) [[unlikely]]
        ymap_assert_failed(file, line, "NULL != ctx");
    // &ctx->_debug_ctx is not asserted: it cannot be null once ctx is not.
    if (zel_debug_should_log(&ctx->_debug_ctx, ymap_log_level(id)) != 0) [[unlikely]]
        ymap_log_write(ctx, id, filter_word());
    if (ctx->trace_on != 0) [[unlikely]]
        ymap_log_trace(ctx, func(), line, id);
}

#define YMAP_LOG(ctx, func, id, word)                                                  \
    ymap_log_point((ctx), [&] { return (func); }, __FILE__, __LINE__, ymap_log_id::id, \
                   [&] { return (word); })

// "Start", then the argument check of every function that takes a node and
// an output tree: a missing one is logged and answered, with no "End".
#define YMAP_START_CHECK_ARGS_RET(ctx, func, node, out, start_word, invalid_word) \
    do {                                                                           \
        YMAP_LOG(ctx, func, start, start_word);                                    \
        if ((node) == nullptr || (out) == nullptr) {                               \
            YMAP_LOG(ctx, func, invalid_args, invalid_word);                       \
            return YMAP_ERR_INVALID_ARGS;                                          \
        }                                                                          \
    } while (0)

// Log filter words: module data, all bits set at load, never read by us.
// A function has one per log point, at the log point's slot: each family
// names its slots in an enum, in the order of its log points.
template <std::size_t N>
struct ymap_log_words {
    uint32_t w[N];
    constexpr ymap_log_words() : w{} {
        for (auto &x : w)
            x = 0xffffffffu;
    }
};

// The slots of a function whose only log points are "Start", its argument
// check (YMAP_START_CHECK_ARGS_RET) and "End": leaves, hooks and most
// handlers.
enum : uint32_t { LEAF_START, LEAF_INVALID, LEAF_END };
enum : uint32_t { YMAP_LEAF_LP_COUNT = LEAF_END + 1 };

#endif // YMAP_LOG_H
