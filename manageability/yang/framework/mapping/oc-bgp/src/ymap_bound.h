// Handlers run in place of their call: how a parse function runs the
// handler family its node's handler name is bound to, in line.
#ifndef YMAP_BOUND_H
#define YMAP_BOUND_H

#include <cstdint>

#include "ymap_compiler.h"
#include "ymap_handlers.h"
#include "zel_map.h"

// The handler a walk's handler name is bound to at generation: its function
// and the descriptor its family routine takes.  A parse function runs that
// routine in line while the name is still bound to that function, that is
// unless hand-written code linked into the library defines the name; then,
// and without `fn`, it calls the name.
template <class Fn>
struct ymap_bound {
    Fn fn;
    const ymap_handler_desc *desc;
};

// The family routine a parse function runs for its bound handler.
enum class ymap_run : uint8_t {
    call,        // none: the handler is called
    end_only,    // ymap_end_only_handler
    accept,      // ymap_accept_handler
    list,        // ymap_list_handler
    container,   // ymap_container_handler (container handlers only)
    vo_value,    // ymap_vo_leaf_handler
    ov_value,    // ymap_ov_leaf_handler
    ov_unmapped, // ymap_ov_unmapped_leaf_handler
};

// The family routine R of a bound handler; `count` for container handlers.
template <ymap_run R>
YMAP_INLINE uint32_t ymap_bound_routine(zel_map_ctx *ctx, zel_map_node *node, uint32_t count,
                                        zel_datatree *out, const ymap_handler_desc &d) {
    if constexpr (R == ymap_run::end_only)
        return ymap_end_only_handler(ctx, d);
    else if constexpr (R == ymap_run::accept)
        return ymap_accept_handler(ctx, node, out, d);
    else if constexpr (R == ymap_run::list)
        return ymap_list_handler(ctx, node, out, d);
    else if constexpr (R == ymap_run::container)
        return ymap_container_handler(ctx, node, count, out, d);
    else if constexpr (R == ymap_run::vo_value)
        return ymap_vo_leaf_handler(ctx, node, out, d);
    else if constexpr (R == ymap_run::ov_value)
        return ymap_ov_leaf_handler(ctx, node, out, d);
    else
        return ymap_ov_unmapped_leaf_handler(ctx, node, out, d);
}

// A leaf or list handler, by its name `handler` bound as `b` says.
template <ymap_run R>
YMAP_INLINE uint32_t ymap_node_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                       ymap_node_fn handler, const ymap_bound<ymap_node_fn> &b) {
    static_assert(R != ymap_run::container, "a container family for a node handler");
    if constexpr (R != ymap_run::call)
        if (handler == b.fn)
            return ymap_bound_routine<R>(ctx, node, 0, out, *b.desc);
    return handler(ctx, node, out);
}

// A container handler, likewise.
template <ymap_run R>
YMAP_INLINE uint32_t ymap_cont_handler(zel_map_ctx *ctx, zel_map_node *node, uint32_t count,
                                       zel_datatree *out, ymap_cont_fn handler,
                                       const ymap_bound<ymap_cont_fn> &b) {
    static_assert(R == ymap_run::call || R == ymap_run::end_only || R == ymap_run::accept ||
                      R == ymap_run::container,
                  "a node family for a container handler");
    if constexpr (R != ymap_run::call)
        if (handler == b.fn)
            return ymap_bound_routine<R>(ctx, node, count, out, *b.desc);
    return handler(ctx, node, count, out);
}

// An instantiation of a parse family for handlers bound to family `run`: the
// generated lists of parse families are made of these.
#define YMAP_PARSE_FAMILY(routine, desc, run)                                                   \
    template uint32_t routine<ymap_run::run>(zel_map_ctx *, zel_map_node *, zel_datatree *, \
                                             const desc &);

#endif // YMAP_BOUND_H
