// The C entry points of zel_map.h, each handed to the Host it belongs to:
// through ctx->framework where the call carries ctx, through the handle for
// log and trace lines, else the thread's current Host.  While a NullHost
// lives on the thread, each answers at once instead.
//
// The library is built without exceptions, so none may cross into it: a
// call that runs out of memory fails instead (kHostOutOfMemory, or its
// call's own way of failing), and the Host keeps that it did.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <deque>
#include <new>
#include <string>

#include "zel_host.h"

using zel::Host;

namespace {

// The cast checks nothing: ctx must be non-null and its framework must point at a Host. A
// NullHost's ctx leaves framework null, so the entry points test null_host() before they come
// here.
Host *host_of(zel_map_ctx *ctx) { return static_cast<Host *>(ctx->framework); }

// NullHost scopes alive on this thread.  Initial-exec: one load from the
// thread pointer, not a __tls_get_addr call, so the test costs next to
// nothing on the stand-in host's road.
__attribute__((tls_model("initial-exec"))) thread_local int t_null_hosts = 0;

bool null_host() { return __builtin_expect(t_null_hosts != 0, 0); }

// call()'s answer, or `failed` when it ran out of memory.
template <class Call> auto guarded(Host *h, decltype(std::declval<Call>()()) failed, Call call) noexcept {
    // Only bad_alloc becomes an answer. Another exception runs into noexcept and ends the program
    // instead of unwinding into the library.
    try {
        return call();
    } catch (const std::bad_alloc &) {
        // h is null when a strdup or a log line runs without a Host; then the failure is kept
        // nowhere.
        if (h != nullptr)
            h->note_out_of_memory();
        return failed;
    }
}

// The same for a call that answers nothing.
template <class Call> void guarded(Host *h, Call call) noexcept {
    try {
        // The caller learns nothing of a failure here: the call is cut short, and only the Host's
        // out_of_memory() tells.
        call();
    } catch (const std::bad_alloc &) {
        if (h != nullptr)
            h->note_out_of_memory();
    }
}

// Formats in two passes: the first only measures, the second writes. The first uses up ap, so the
// second needs a copy made beforehand.
std::string vformat(const char *fmt, va_list ap) {
    va_list again;
    va_copy(again, ap);
    const int n = vsnprintf(nullptr, 0, fmt, ap);
    // n leaves out the terminating null: "%d items" with 12 gives n = 8, a string of 8 characters
    // and a limit of 9 below, the ninth being the string's own terminator. An empty or failed
    // format (n of 0 or less) gives an empty string.
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        vsnprintf(text.data(), text.size() + 1, fmt, again);
    va_end(again);
    return text;
}

// A log or trace line, formatted: to sink, h's, or on stderr without a Host.
template <class Sink> void put_line(Host *h, const char *fmt, va_list ap, Sink sink) noexcept {
    // Formatting and sink both run under the guard, so a line that runs out of memory in either is
    // dropped. sink is called only with a Host, which lets the callers' lambdas use h unchecked.
    guarded(h, [&] {
        const std::string text = vformat(fmt, ap);
        if (h != nullptr)
            sink(text);
        else
            fprintf(stderr, "%s\n", text.c_str());
    });
}

// Copies made while no Host is current; freed when the thread ends.
thread_local std::deque<std::string> t_hostless_strdups;

} // namespace

namespace zel {

// The context is wired to this object's own members, so ctx() and request() are good only while
// the NullHost lives.
NullHost::NullHost(uint32_t request_kind) {
    req_info_.request_kind = request_kind;
    request_.req_info = &req_info_;
    ctx_.request = &request_;
    ctx_.trace_on = 0;
    t_null_hosts++;
}

// The count belongs to the thread, so ending on another thread would leave this one silent. With
// two scopes alive, ending one takes the count from 2 to 1 and calls still do nothing.
NullHost::~NullHost() { t_null_hosts--; }

bool NullHost::active() { return t_null_hosts != 0; }

} // namespace zel

extern "C" {

uint32_t zel_map_datatree_add_path_flagged(zel_map_ctx *ctx, void *parent, const char *path,
                                           const char *ns, const char *value,
                                           zel_map_node *src_node, zel_map_node **out_node,
                                           uint32_t multi, uint32_t add_flag) {
    // *out_node is not written on this path, so a caller that reads it must have set it
    // beforehand.
    if (null_host())
        return 0;
    Host *h = host_of(ctx);
    // The lambda may capture the parameters by reference because guarded runs it before returning.
    return guarded(h, zel::kHostOutOfMemory,
                   [&] { return h->add_path(parent, path, ns, value, src_node, out_node, multi, add_flag); });
}

// Needs no Host and skips the null_host() test, so it compares under a NullHost too. Null matches
// nothing, not even another null.
int zel_map_do_these_match(const char *a, const char *b) {
    return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

uint32_t zel_map_add_to_node_hierarchy(zel_map_ctx *ctx, zel_map_node *node, uint32_t kind) {
    if (null_host())
        return 0;
    Host *h = host_of(ctx);
    return guarded(h, zel::kHostOutOfMemory, [&] { return h->hier_push(node, kind); });
}

uint32_t zel_map_remove_from_node_hierarchy(zel_map_ctx *ctx, zel_map_node *node) {
    if (null_host())
        return 0;
    Host *h = host_of(ctx);
    return guarded(h, zel::kHostOutOfMemory, [&] { return h->hier_pop(node); });
}

// The Host takes the list node on top of the hierarchy as the current entry, so the entry has to
// be pushed before its path is announced.
uint32_t zel_map_update_current_list_node(zel_map_ctx *ctx, const char *list_path) {
    if (null_host())
        return 0;
    Host *h = host_of(ctx);
    return guarded(h, zel::kHostOutOfMemory, [&] { return h->update_list(list_path); });
}

int zel_map_is_request_add(zel_map_node *node) {
    if (null_host())
        return 0;
    Host *h = Host::current();
    // Without a Host the answer comes from the node's own operation. Running out of memory answers
    // 0, the same as "not an add"; only out_of_memory() tells the two apart.
    return h != nullptr ? guarded(h, 0, [&] { return h->is_add(node); }) : Host::requests_add(node);
}

int zel_map_is_request_delete(zel_map_node *node) {
    if (null_host())
        return 0;
    Host *h = Host::current();
    return h != nullptr ? guarded(h, 0, [&] { return h->is_delete(node); }) : Host::requests_delete(node);
}

uint32_t zel_map_util_itree_stack_push(zel_map_ctx *ctx, zel_map_node *entries, uint32_t count,
                                       zel_itree_callback callback) {
    if (null_host())
        return 0;
    Host *h = host_of(ctx);
    return guarded(h, zel::kHostOutOfMemory, [&] { return h->itree_push(entries, count, callback); });
}

uint32_t zel_map_util_itree_stack_pop(zel_map_ctx *ctx) {
    if (null_host())
        return 0;
    Host *h = host_of(ctx);
    return guarded(h, zel::kHostOutOfMemory, [&] { return h->itree_pop(); });
}

uint32_t zel_map_util_itree_stack_peak(zel_map_ctx *ctx, zel_itree_rec **rec) {
    // rec must be non-null here. Setting the record to null keeps the caller from reading an unset
    // pointer after a result of 0, which is also how an empty stack answers.
    if (null_host()) {
        *rec = nullptr;
        return 0;
    }
    Host *h = host_of(ctx);
    return guarded(h, zel::kHostOutOfMemory, [&] { return h->itree_peak(rec); });
}

uint32_t zel_map_util_itree_stack_peak_level(zel_map_ctx *ctx, uint32_t level,
                                             zel_itree_rec **rec) {
    if (null_host()) {
        *rec = nullptr;
        return 0;
    }
    Host *h = host_of(ctx);
    return guarded(h, zel::kHostOutOfMemory, [&] { return h->itree_peak_level(level, rec); });
}

uint32_t zel_map_util_itree_stack_size(zel_map_ctx *ctx) {
    if (null_host())
        return 0;
    // Runs outside guarded, so Host::itree_size() must not throw.
    return host_of(ctx)->itree_size();
}

uint32_t zel_map_check_oc_leafref(zel_map_ctx *ctx, const char *list_path, const char *container,
                                  const char *key, zel_map_node *list_node) {
    if (null_host())
        return 0;
    Host *h = host_of(ctx);
    return guarded(h, zel::kHostOutOfMemory, [&] { return h->check_leafref(list_path, container, key, list_node); });
}

uint32_t zel_map_get_node_info(zel_map_ctx *ctx, const char *path, const char *leaf,
                               const char **value) {
    // *value stays as the caller left it, although the result is 0.
    if (null_host())
        return 0;
    Host *h = host_of(ctx);
    return guarded(h, zel::kHostOutOfMemory, [&] { return h->get_node_info(path, leaf, value); });
}

uint32_t zel_map_validate_data_ns(zel_map_ctx *ctx, zel_map_node *node, const char *ns,
                                  uint32_t flags) {
    if (null_host())
        return 0;
    Host *h = host_of(ctx);
    return guarded(h, zel::kHostOutOfMemory, [&] { return h->validate_ns(node, ns, flags); });
}

uint32_t zel_add_to_output_list_ctx(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out) {
    if (null_host())
        return 0;
    Host *h = host_of(ctx);
    return guarded(h, zel::kHostOutOfMemory, [&] { return h->output_add(node, out); });
}

uint32_t zel_remove_from_output_list_ctx(zel_map_ctx *ctx, zel_map_node *node,
                                         zel_datatree *out) {
    if (null_host())
        return 0;
    Host *h = host_of(ctx);
    return guarded(h, zel::kHostOutOfMemory, [&] { return h->output_remove(node, out); });
}

// Null has three causes here: a NullHost, a null s without a Host, or memory running out.
char *zel_strdup(const char *s, const char *mem_tag) {
    if (null_host())
        return nullptr;
    Host *h = Host::current();
    return guarded(h, static_cast<char *>(nullptr), [&] {
        if (h != nullptr)
            return h->strdup_tagged(s, mem_tag);
        // The deque owns the copy, so the caller must not free it. Adding at the end of a deque
        // moves no element, so pointers handed out earlier stay good, even to short strings held
        // inside the string object itself.
        return s != nullptr ? t_hostless_strdups.emplace_back(s).data() : nullptr;
    });
}

int zel_debug_should_log(zel_debug_ctx *dbg, uint32_t level) {
    if (null_host())
        return 0;
    // dbg must be the _debug_ctx member inside a zel_map_ctx; stepping back by the member's offset
    // finds the context. Were the offset 0x40, a dbg at 0x1040 would give a ctx at 0x1000.
    auto *ctx = reinterpret_cast<zel_map_ctx *>(reinterpret_cast<char *>(dbg) -
                                                offsetof(zel_map_ctx, _debug_ctx));
    Host *h = host_of(ctx);
    return guarded(h, 0, [&] { return h->should_log(level); });
}

uint32_t ret_nc_zel_trace_index_incr(void) {
    if (null_host())
        return 0;
    Host *h = Host::current();
    // Also outside guarded, so next_trace_index() must not throw. Without a Host the index stays
    // 0.
    return h != nullptr ? h->next_trace_index() : 0;
}

void _vos_dt_log_filter_adv(uint64_t log, uint32_t, uint32_t, uint32_t, uint32_t, uint64_t,
                            uint32_t *filter_word, const char *fmt, ...) {
    if (null_host())
        return;
    Host *h = Host::of_handle(log);
    va_list ap;
    va_start(ap, fmt);
    // put_line uses ap and the captured variables before it returns, and lets no exception out, so
    // va_end is reached even when the line is lost.
    put_line(h, fmt, ap, [&](const std::string &text) { h->log(log, filter_word, text); });
    va_end(ap);
}

void _bktrace(uint64_t trace_buf, uint64_t flags, const char *line, ...) {
    if (null_host())
        return;
    Host *h = Host::of_handle(trace_buf);
    va_list ap;
    va_start(ap, line);
    // line is the format and text the finished line; the sink must be given text.
    put_line(h, line, ap, [&](const std::string &text) { h->bktrace(trace_buf, flags, text); });
    va_end(ap);
}

int getaddrinfo_velanos(const char *node, const char *service, const struct addrinfo *hints,
                        struct addrinfo **res) {
    if (null_host()) {
        *res = nullptr;
        // A failure rather than 0, because a caller told of success would go on to use the null
        // list.
        return EAI_NONAME;
    }
    Host *h = Host::current();
    if (h == nullptr)
        return getaddrinfo(node, service, hints, res);
    // EAI_MEMORY instead of kHostOutOfMemory, since callers of this function expect getaddrinfo's
    // own codes.
    return guarded(h, EAI_MEMORY, [&] { return h->getaddrinfo(node, service, hints, res); });
}

// The road is chosen anew at the time of freeing, not remembered from the lookup: a list got with
// no Host goes to the Host if one has become current since. Under a NullHost nothing is freed,
// which suits the null list its lookups give.
void freeaddrinfo_velanos(struct addrinfo *res) {
    if (null_host())
        return;
    Host *h = Host::current();
    if (h == nullptr)
        return freeaddrinfo(res);
    guarded(h, [&] { h->freeaddrinfo(res); });
}

} // extern "C"
