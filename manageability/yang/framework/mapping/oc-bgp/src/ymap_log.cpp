// Log points and the assertion, shared by every function of the library:
// the texts, and what each channel does once its gate is open.
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "ymap_log.h"

namespace {

// The text is pasted in twice: TRC("End") gives the format "TRC: ZEL: ctx=%p,End" and the bare
// "End". It must be a string literal, and since it becomes part of a printf-style format, a
// percent sign in it would need doubling.
#define TRC(t) {YMAP_LEVEL_TRACE, "TRC: ZEL: ctx=%p," t, t}
#define ERR(t) {YMAP_LEVEL_ERROR, "ERR: ZEL: ctx=%p," t, t}

// Indexed by ymap_log_id.
constexpr ymap_log_text kLogTexts[] = {
    TRC("Start"),
    TRC("End"),
    TRC("No subtrees"),
    TRC("No mapping done for this node"),
    TRC("Unsupported tag. Ignoring."),
    TRC("No valid input to validate when statement "),
    ERR("Invalid arguments passed!"),
    ERR("Failed to get subtrees!"),
    ERR("Tag name is not available!"),
    ERR("No keys specified with a list node."),
    ERR("Unsupported tag is specified in the request."),
    ERR("leafref value check fail"),
    ERR("Identityref node validation failed!"),
    ERR("zel_map_util_itree_stack_peak_level failed!"),
};

#undef TRC
#undef ERR

// The last id, peak_level_failed, is 13, so 14 texts are needed; an id added after it must take
// its place here.
static_assert(std::size(kLogTexts) == static_cast<std::size_t>(ymap_log_id::peak_level_failed) + 1,
              "one text per log id");
// The gate tests ymap_log_level while ymap_log_write picks the log by the text's own level, so a
// mismatch would gate a message at one level and file it under another.
static_assert(
    [] {
        for (std::size_t i = 0; i < std::size(kLogTexts); i++)
            if (kLogTexts[i].level != ymap_log_level(static_cast<ymap_log_id>(i)))
                return false;
        return true;
    }(),
    "ymap_log_level gives each text's level");

// snprintf cuts a longer line to 1023 characters and the terminator.
constexpr std::size_t kTraceLineSize = 1024;

} // namespace

const ymap_log_text &ymap_log_text_of(ymap_log_id id) {
    return kLogTexts[static_cast<std::size_t>(id)];
}

void ymap_assert_failed(const char *file, int line, const char *expr) {
    // Never unlocked, as abort ends the process; other threads cannot break into the line.
    flockfile(stderr);
    fprintf(stderr, "%s: %d %s -- assertion failed\n", file, line, expr);
    // abort need not flush stdio buffers.
    fflush(stderr);
    abort();
}

void ymap_log_write(zel_map_ctx *ctx, ymap_log_id id, uint32_t *filter_word) {
    const ymap_log_text &t = ymap_log_text_of(id);
    // The level only picks the log here; the caller has already tested the gate.
    _vos_dt_log_filter_adv(t.level == YMAP_LEVEL_ERROR ? ctx->err_log : ctx->trc_log, 0, 0, 0, 0, 0ULL,
                           filter_word, t.log_format, static_cast<void *>(ctx));
}

void ymap_log_trace(zel_map_ctx *ctx, const char *func, int line, ymap_log_id id) {
    const ymap_log_text &t = ymap_log_text_of(id);
    char buf[kTraceLineSize];
    snprintf(buf, sizeof buf,
             t.level == YMAP_LEVEL_ERROR ? "#%u: ERR: %s:%d ctx=%p,%s" : "#%u: TRC: %s:%d ctx=%p,%s",
             ret_nc_zel_trace_index_incr(), func, line, static_cast<void *>(ctx), t.text);
    _bktrace(ctx->trace_buf, ZEL_BKTRACE_FLAGS, buf);
}
