// The recording definitions behind call_log.h.  Each hands its call on to
// the next definition in lookup order, the host's.
#include "call_log.h"

#include <dlfcn.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "zel_map.h"

namespace {

// The innermost log open on this thread. The three below mirror it with pointers to its two
// vectors and its gate setting, so the constructor and destructor must change all four together.
// With no log open the pointers are null and calls leave no record.
thread_local bench::CallLog *t_open = nullptr;
thread_local std::vector<std::string> *t_lines = nullptr;
thread_local std::vector<bench::Call> *t_calls = nullptr;
thread_local bool t_open_gates = false;

using bench::CallArg;

// Copies the text now, since the caller may free or reuse the string before the log is read. A
// null string has empty content and is told from an empty one by its null p.
CallArg arg_of(const char *s) { return {CallArg::text, s, 0, s != nullptr ? s : ""}; }
CallArg arg_of(const void *p) { return {CallArg::address, p, 0, {}}; }
CallArg arg_of(bool given) { return {CallArg::given, nullptr, given, {}}; }
CallArg arg_of(uint64_t n) { return {CallArg::number, nullptr, n, {}}; }
CallArg arg_of(uint32_t n) { return arg_of(static_cast<uint64_t>(n)); }
// A negative int is sign-extended to 64 bits, so -1 is logged as 18446744073709551615.
CallArg arg_of(int n) { return arg_of(static_cast<uint64_t>(static_cast<int64_t>(n))); }

// The longest number has 20 digits; with its space and the terminator that takes 22 of the 24
// bytes. Text skips the buffer, as its length has no bound.
void put(std::string &line, const CallArg &a) {
    char buf[24];
    switch (a.kind) {
    case CallArg::text:
        line += ' ';
        line += a.p != nullptr ? a.content : "(null)";
        return;
    case CallArg::address:
        snprintf(buf, sizeof buf, " %p", a.p);
        break;
    case CallArg::given:
        snprintf(buf, sizeof buf, a.n != 0 ? " given" : " none");
        break;
    case CallArg::number:
        snprintf(buf, sizeof buf, " %" PRIu64, a.n);
        break;
    }
    line += buf;
}

// The call's arguments, then (only on its line) its result.
template <class... A>
void note_with(const CallArg *result, const char *name, const A &...args) {
    if (t_lines == nullptr)
        return;
    bench::Call call{name, {arg_of(args)...}, {}};
    if (result != nullptr)
        call.result = *result;
    std::string line = name;
    for (const CallArg &a : call.args)
        put(line, a);
    if (result != nullptr)
        put(line, *result);
    // Each call adds one entry to both vectors, so lines()[i] and calls()[i] describe the same
    // call; floor_check relies on this to mark lines with string addresses.
    t_lines->push_back(std::move(line));
    t_calls->push_back(std::move(call));
}

template <class... A>
void note(const char *name, const A &...args) {
    note_with(nullptr, name, args...);
}

// RTLD_NEXT searches the objects that come after the one this code is in, so it passes over the
// definition of the same name below; a default lookup could return that one and recurse without
// end. A missing host definition aborts, as there would be nothing to hand the call on to.
template <class Fn>
Fn next_definition(const char *name) {
    void *fn = dlsym(RTLD_NEXT, name);
    if (fn == nullptr) {
        fprintf(stderr, "call_log: no host definition of %s\n", name);
        abort();
    }
    return reinterpret_cast<Fn>(fn);
}

// The host's own definition of the enclosing call, looked up once.
#define HOST(fn) static const auto host_fn = next_definition<decltype(&fn)>(#fn)

// Records the call with its result, then gives the result back.
template <class R, class... A>
R noted(const char *name, R result, const A &...args) {
    // The result was computed before noted was entered, so the line is appended after the host has
    // returned. Any recorded call made while the host ran stands ahead of this one.
    const CallArg r = arg_of(result);
    note_with(&r, name, args...);
    return result;
}

} // namespace

namespace bench {

// Logs nest: outer_ saves the log open until now before t_open is overwritten. While this one is
// open it alone receives the calls; they are not copied to the outer log.
CallLog::CallLog(bool open_gates) : outer_(t_open), open_gates_(open_gates) {
    t_open = this;
    t_lines = &lines_;
    t_calls = &calls_;
    t_open_gates = open_gates;
}

// Puts back the outer log with its own gate setting, or none. Logs must therefore close in reverse
// order of opening and on the thread that opened them, or these pointers could be left on a
// destroyed log.
CallLog::~CallLog() {
    t_open = outer_;
    t_lines = outer_ != nullptr ? &outer_->lines_ : nullptr;
    t_calls = outer_ != nullptr ? &outer_->calls_ : nullptr;
    t_open_gates = outer_ != nullptr && outer_->open_gates_;
}

} // namespace bench

extern "C" {

// C linkage keeps these names unmangled, which both puts them in front of the host's symbols and
// lets HOST find the next one from the function's name as text.
uint32_t zel_map_datatree_add_path_flagged(zel_map_ctx *ctx, void *parent, const char *path, const char *ns,
                                           const char *value, zel_map_node *src_node, zel_map_node **out_node,
                                           uint32_t multi, uint32_t add_flag) {
    HOST(zel_map_datatree_add_path_flagged);
    return noted("add", host_fn(ctx, parent, path, ns, value, src_node, out_node, multi, add_flag), ctx, parent,
                 path, ns, value, src_node, out_node != nullptr, multi, add_flag);
}

int zel_map_do_these_match(const char *a, const char *b) {
    HOST(zel_map_do_these_match);
    return noted("match", host_fn(a, b), a, b);
}

uint32_t zel_map_add_to_node_hierarchy(zel_map_ctx *ctx, zel_map_node *node, uint32_t kind) {
    HOST(zel_map_add_to_node_hierarchy);
    return noted("hier+", host_fn(ctx, node, kind), ctx, node, kind);
}

uint32_t zel_map_remove_from_node_hierarchy(zel_map_ctx *ctx, zel_map_node *node) {
    HOST(zel_map_remove_from_node_hierarchy);
    return noted("hier-", host_fn(ctx, node), ctx, node);
}

uint32_t zel_map_update_current_list_node(zel_map_ctx *ctx, const char *list_path) {
    HOST(zel_map_update_current_list_node);
    return noted("list", host_fn(ctx, list_path), ctx, list_path);
}

int zel_map_is_request_add(zel_map_node *node) {
    HOST(zel_map_is_request_add);
    return noted("is_add", host_fn(node), node);
}

int zel_map_is_request_delete(zel_map_node *node) {
    HOST(zel_map_is_request_delete);
    return noted("is_delete", host_fn(node), node);
}

uint32_t zel_map_util_itree_stack_push(zel_map_ctx *ctx, zel_map_node *entries, uint32_t count,
                                       zel_itree_callback callback) {
    HOST(zel_map_util_itree_stack_push);
    // A function pointer converts implicitly to bool but not to const void *; without the cast the
    // log would say "given" and lose which callback was pushed.
    return noted("itree+", host_fn(ctx, entries, count, callback), ctx, entries, count,
                 reinterpret_cast<const void *>(callback));
}

uint32_t zel_map_util_itree_stack_pop(zel_map_ctx *ctx) {
    HOST(zel_map_util_itree_stack_pop);
    return noted("itree-", host_fn(ctx), ctx);
}

uint32_t zel_map_util_itree_stack_peak(zel_map_ctx *ctx, zel_itree_rec **rec) {
    HOST(zel_map_util_itree_stack_peak);
    return noted("itree_peak", host_fn(ctx, rec), ctx, rec != nullptr);
}

uint32_t zel_map_util_itree_stack_peak_level(zel_map_ctx *ctx, uint32_t level, zel_itree_rec **rec) {
    HOST(zel_map_util_itree_stack_peak_level);
    return noted("itree_peak_level", host_fn(ctx, level, rec), ctx, level, rec != nullptr);
}

uint32_t zel_map_util_itree_stack_size(zel_map_ctx *ctx) {
    HOST(zel_map_util_itree_stack_size);
    return noted("itree_size", host_fn(ctx), ctx);
}

uint32_t zel_map_check_oc_leafref(zel_map_ctx *ctx, const char *list_path, const char *container, const char *key,
                                  zel_map_node *list_node) {
    HOST(zel_map_check_oc_leafref);
    return noted("leafref", host_fn(ctx, list_path, container, key, list_node), ctx, list_path, container, key,
                 list_node);
}

uint32_t zel_map_get_node_info(zel_map_ctx *ctx, const char *path, const char *leaf, const char **value) {
    HOST(zel_map_get_node_info);
    return noted("node_info", host_fn(ctx, path, leaf, value), ctx, path, leaf, value != nullptr);
}

uint32_t zel_map_validate_data_ns(zel_map_ctx *ctx, zel_map_node *node, const char *ns, uint32_t flags) {
    HOST(zel_map_validate_data_ns);
    return noted("validate_ns", host_fn(ctx, node, ns, flags), ctx, node, ns, flags);
}

uint32_t zel_add_to_output_list_ctx(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out) {
    HOST(zel_add_to_output_list_ctx);
    return noted("output+", host_fn(ctx, node, out), ctx, node, static_cast<const void *>(out));
}

uint32_t zel_remove_from_output_list_ctx(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out) {
    HOST(zel_remove_from_output_list_ctx);
    return noted("output-", host_fn(ctx, node, out), ctx, node, static_cast<const void *>(out));
}

char *zel_strdup(const char *s, const char *mem_tag) {
    HOST(zel_strdup);
    char *copy = host_fn(s, mem_tag);
    const CallArg copied = arg_of(copy != nullptr);
    note_with(&copied, "strdup", s, mem_tag);
    return copy;
}

int zel_debug_should_log(zel_debug_ctx *dbg, uint32_t level) {
    HOST(zel_debug_should_log);
    // With the gates open the host is not asked, but the line still holds the level, so two walks
    // can be compared on the levels they test.
    return noted("should_log", t_open_gates ? 1 : host_fn(dbg, level), static_cast<const void *>(dbg), level);
}

uint32_t ret_nc_zel_trace_index_incr(void) {
    HOST(ret_nc_zel_trace_index_incr);
    return noted("trace_index", host_fn());
}

// The two variadic calls are recorded but not handed on: no argument list
// can be passed through.  The floor check keeps both channels shut.
void _vos_dt_log_filter_adv(uint64_t log, uint32_t, uint32_t, uint32_t, uint32_t, uint64_t, uint32_t *filter_word,
                            const char *fmt, ...) {
    // fmt is logged unexpanded. The channel comes first because floor_check keeps the first two
    // words of this line, as in "log 2", and drops the rest.
    note("log", log, static_cast<const void *>(filter_word), fmt);
}

void _bktrace(uint64_t trace_buf, uint64_t flags, const char *line, ...) { note("trace", trace_buf, flags, line); }

int getaddrinfo_velanos(const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res) {
    HOST(getaddrinfo_velanos);
    return noted("getaddrinfo", host_fn(node, service, hints, res), node, service, hints != nullptr);
}

void freeaddrinfo_velanos(struct addrinfo *res) {
    HOST(freeaddrinfo_velanos);
    // Logged before the host frees the list, while the pointer value is still valid to read.
    note("freeaddrinfo", static_cast<const void *>(res));
    host_fn(res);
}

} // extern "C"
