// Log points, the assertion and result-code names, shared by every function
// of the library.
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "ymap_oc_bgp.h"

namespace {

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

static_assert(std::size(kLogTexts) == static_cast<std::size_t>(ymap_log_id::peak_level_failed) + 1,
              "one text per log id");

constexpr std::size_t kTraceLineSize = 1024;

} // namespace

const ymap_log_text &ymap_log_text_of(ymap_log_id id) {
    return kLogTexts[static_cast<std::size_t>(id)];
}

void ymap_assert_failed(const char *file, int line, const char *expr) {
    flockfile(stderr);
    fprintf(stderr, "%s: %d %s -- assertion failed\n", file, line, expr);
    fflush(stderr);
    abort();
}

void ymap_log_point(zel_map_ctx *ctx, const char *func, const char *file, int line,
                    ymap_log_id id, uint32_t *filter_word) {
    if (ctx == nullptr)
        ymap_assert_failed(file, line, "NULL != ctx");
    // The second assertion of the convention, "NULL != (&((ctx)->_debug_ctx))",
    // cannot fail once ctx is known to be non-null.

    const ymap_log_text &t = ymap_log_text_of(id);
    const bool error = t.level == YMAP_LEVEL_ERROR;
    if (zel_debug_should_log(&ctx->_debug_ctx, t.level))
        _vos_dt_log_filter_adv(error ? ctx->err_log : ctx->trc_log, 0, 0, 0, 0, 0ULL, filter_word,
                               t.log_format, static_cast<void *>(ctx));
    if (ctx->trace_on != 0) {
        char buf[kTraceLineSize];
        snprintf(buf, sizeof buf, error ? "#%u: ERR: %s:%d ctx=%p,%s" : "#%u: TRC: %s:%d ctx=%p,%s",
                 ret_nc_zel_trace_index_incr(), func, line, static_cast<void *>(ctx), t.text);
        _bktrace(ctx->trace_buf, ZEL_BKTRACE_FLAGS, buf);
    }
}
