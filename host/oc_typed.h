// An OpenConfig output tree typed against the compiled model, node by node,
// without a libyang data tree: libyang 2.1 inserts each instance of a
// keyless list (the routes) at a cost that grows with the list.  What the
// printers of rfc7951_print.cpp print from.
#ifndef ZEL_OC_TYPED_H
#define ZEL_OC_TYPED_H

#include <cstdint>
#include <deque>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <libyang/libyang.h>

#include "node_text_key.h"
#include "rfc7951.h"
#include "text_output.h"
#include "zel_host.h"

namespace zel {

// A node as libyang would print it.
struct TypedNode {
    const lysc_node *schema;
    const OutNode *node;
    const char *value = nullptr;       // a leaf's or leaf-list value's canonical form
    LY_DATA_TYPE type = LY_TYPE_UNKNOWN; // its base type; of a union, the member type it took
    uint32_t count = 0;                // its printed children, kids[0..count)
    const TypedNode *kids = nullptr;
};

class TypedTree {
  public:
    // Types the tree below root: each node's schema node in the namespace it
    // was added with (or its parent's), each value checked against its type,
    // list keys, and one instance of each container and leaf, one entry of
    // each key.  Throws std::runtime_error naming the data path.  Children
    // are kept in schema order and, among instances, in the order they were
    // added; non-presence containers with nothing to print below them are
    // dropped, as libyang prints them.
    TypedTree(const ly_ctx *ctx, const OutNode &root);
    TypedTree(const TypedTree &) = delete;
    TypedTree &operator=(const TypedTree &) = delete;

    std::span<const TypedNode> top() const { return children_of(top_); }
    // Whether the tree has no node at all, printed or not: libyang prints
    // a data tree of nothing otherwise than one of nodes it leaves out.
    bool no_nodes() const { return top_.node->children.empty(); }
    std::span<const TypedNode> children(const TypedNode &n) const { return children_of(n); }
    // The most entries any one list holds under one parent.
    std::size_t longest_list() const { return longest_list_; }

  private:
    struct TypedValue {
        const char *canonical; // in the context's dictionary
        LY_DATA_TYPE type;
    };

    std::span<const TypedNode> children_of(const TypedNode &n) const {
        return {n.kids, n.count};
    }

    // t's children and values; false: nothing of it prints.
    bool type_node(TypedNode &t, std::string_view ns);
    // children (OutNode pointers) typed as t's, the first `keys` of them as
    // its list keys.
    template <class Children>
    void type_children(TypedNode &t, const Children &children, std::string_view ns, std::size_t keys = 0);
    // c's schema node below parent (null: at the top) in namespace ns.
    TypedNode child(const OutNode &c, const lysc_node *parent, std::string_view ns);
    void type_leaf(TypedNode &t);
    void type_key(TypedNode &t, const OutNode &entry);
    std::vector<const OutNode *> keys_first(const TypedNode &entry, std::size_t &keys);
    // A child as typed, before it takes its place.
    struct Kid {
        uint32_t position; // of its schema node among its siblings
        bool prints;
        TypedNode node;
    };
    void check_instances(std::span<const Kid> sorted);
    void check_keys(std::span<const Kid> entries);
    // schema's place among its siblings, the order libyang keeps data in.
    uint32_t position(const lysc_node *schema);
    // null when the type refuses text, or would print it as other data,
    // why saying which; stable: text outlives the tree.
    const TypedValue *typed_value(const lysc_node *schema, std::string_view text, bool stable, std::string &why);
    // n's value as libyang reads it: an identity with its module's name,
    // built in `built`.
    std::string_view json_value(const OutNode &n, std::string &built) const;

    // n is the node whose children are typed, or one of them.
    std::string path_of(const OutNode &n) const;
    // Throws std::runtime_error naming n's data path.
    [[noreturn]] void fail(const OutNode &n, const std::string &what) const;

    const ly_ctx *ctx_;
    Arena<TypedNode> nodes_; // each node's children side by side
    TypedNode top_{};
    std::size_t longest_list_ = 0;
    // The namespace of the last node looked up, as that node viewed it and
    // as a C string, and its module.
    std::string_view last_ns_;
    std::string module_ns_;
    const lys_module *module_ = nullptr;
    std::unordered_map<const lysc_node *, uint32_t> positions_;
    // Each value typed, once; a member, so that a throwing constructor
    // releases them too.
    struct Values : std::unordered_map<NodeTextKey, TypedValue, NodeTextHash> {
        explicit Values(const ly_ctx *c) : ctx(c) {}
        Values(const Values &) = delete;
        Values &operator=(const Values &) = delete;
        ~Values();
        const ly_ctx *ctx;
    };
    Values values_;
    std::deque<std::string> texts_; // values typed that no OutNode holds as they were typed
    std::vector<const OutNode *> chain_; // the root down to the node whose children are typed
};

// The tree printed as libyang prints a data tree of it.
void emit_json(const TypedTree &tree, TextOutput &out);
void emit_xml(const TypedTree &tree, const ly_ctx *ctx, TextOutput &out);

// The namespace of n: its own, or, for a node the host made on the way to
// an add, the namespace of the first add below it.
std::string_view inherited_ns(const OutNode &n);

bool is_identity(const OutNode &n);

// n's value as libyang reads it: an identity with its module's name.
// Throws std::runtime_error, prefixed by path(), when the identity's
// namespace is of no module of ctx.
template <class Path> std::string json_value(const ly_ctx *ctx, const OutNode &n, const Path &path) {
    if (!is_identity(n))
        return std::string(n.value());
    const lys_module *m = ly_ctx_get_module_latest_ns(ctx, n.rec.value_ns);
    if (m == nullptr)
        throw std::runtime_error(path() + ": value namespace \"" + n.rec.value_ns + "\" is of no module of the model");
    return std::string(m->name) + ":" + std::string(n.value());
}

// Memory ran out where no operator new saw it, in libyang: the
// new-handler is called, as operator new calls it, then std::bad_alloc
// thrown.
[[noreturn]] void ran_out_of_memory();
// Whether a libyang call that answered rc (LY_SUCCESS: no code to judge),
// its error e (null: none), ran out of memory: rc or e LY_EMEM, or errno ENOMEM, which libyang reports as
// another failure at places (a file it could not open, a pattern it could
// not match).  The caller clears errno before the call.
bool is_out_of_memory(LY_ERR rc, const ly_err_item *e);
// ran_out_of_memory() when a libyang call that answered rc, its last error
// in ctx, ran out of memory, so that no message of a value or a tree
// blames it.
void throw_if_out_of_memory(const ly_ctx *ctx, LY_ERR rc);

// The last error libyang logged in ctx, with its path.
std::string last_error(const ly_ctx *ctx);

} // namespace zel

#endif // ZEL_OC_TYPED_H
