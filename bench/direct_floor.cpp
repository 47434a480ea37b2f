/*
 * Writes the direct floors' own log and trace lines through the host's calls, tagged ERR for the
 * error level and TRC for any other; the level also picks the log line's channel.
 */
#include "direct_floor.h"

#include <cstdio>

#include "ymap_log.h"

namespace bench {

namespace {

uint32_t g_filter_word = 0xffffffffu; // as the library's, all bits set

const char *level_name(uint32_t level) { return level == YMAP_LEVEL_ERROR ? "ERR" : "TRC"; }

} // namespace

void log_line(zel_map_ctx *ctx, uint32_t level, uint32_t point) {
    _vos_dt_log_filter_adv(level == YMAP_LEVEL_ERROR ? ctx->err_log : ctx->trc_log, 0, 0, 0, 0, 0ULL,
                           &g_filter_word, "%s: direct floor: ctx=%p,log point %u", level_name(level),
                           static_cast<void *>(ctx), point);
}

void trace_line(zel_map_ctx *ctx, uint32_t level, uint32_t point) {
    char buf[96];
    // Fetching the index here puts that host call ahead of _bktrace; the longest text fits the 96
    // bytes.
    snprintf(buf, sizeof buf, "#%u: %s: direct floor ctx=%p,log point %u", ret_nc_zel_trace_index_incr(),
             level_name(level), static_cast<void *>(ctx), point);
    _bktrace(ctx->trace_buf, ZEL_BKTRACE_FLAGS, buf);
}

} // namespace bench
