// Typing an OpenConfig output tree against the compiled model: lookups of
// schema nodes, values checked by their types' plugins (each distinct value
// once), and children put in the order libyang keeps them.
#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <unordered_set>

#include <libyang/plugins_types.h>

#include "model_value.h"
#include "oc_typed.h"

namespace zel {

namespace {

bool is_term(const lysc_node *schema) { return (schema->nodetype & (LYS_LEAF | LYS_LEAFLIST)) != 0; }

std::string a_node(const lysc_node *schema) { return std::string("a ") + lys_nodetype2str(schema->nodetype); }

} // namespace

void ran_out_of_memory() {
    // A handler may end the process or throw. If it returns, nothing is tried again here, unlike
    // in operator new, which would loop: bad_alloc follows.
    if (const std::new_handler handler = std::get_new_handler())
        handler();
    throw std::bad_alloc();
}

bool is_out_of_memory(LY_ERR rc, const ly_err_item *e) {
    return rc == LY_EMEM || errno == ENOMEM || (e != nullptr && e->no == LY_EMEM);
}

void throw_if_out_of_memory(const ly_ctx *ctx, LY_ERR rc) {
    // The code is tested first because errno survives a call that succeeds: an ENOMEM left from
    // earlier would turn a good result into a failure.
    if (rc != LY_SUCCESS && is_out_of_memory(rc, ly_err_last(ctx)))
        ran_out_of_memory();
}

// libyang's messages echo the value and the path, whatever their length.
std::string last_error(const ly_ctx *ctx) {
    const ly_err_item *e = ly_err_last(ctx);
    // Tested before the null check below, since errno can tell of exhausted memory even when no
    // error item was logged.
    if (is_out_of_memory(LY_SUCCESS, e))
        ran_out_of_memory();
    if (e == nullptr || e->msg == nullptr)
        return "libyang gave no reason";
    std::string what = elide_middle(e->msg, 2 * kEchoMax);
    if (e->path != nullptr)
        what += " (" + elide_middle(e->path, 2 * kEchoMax) + ")";
    return what;
}

bool is_identity(const OutNode &n) {
    // Both are needed: json_value hands value_ns to libyang and puts it in its message without
    // testing it again.
    return (n.rec.node_flags2 & ZEL_NODE2_VALUE_NS) != 0 && n.rec.value_ns != nullptr;
}

// The host keeps the namespace of an add on its last node only.
std::string_view inherited_ns(const OutNode &n) {
    if (!n.ns().empty())
        return n.ns();
    // Depth first in child order, so the earliest descendant with a namespace decides. With none
    // anywhere below, the result is empty and child() refuses the node.
    for (const OutNode *c : n.children)
        if (const std::string_view ns = inherited_ns(*c); !ns.empty())
            return ns;
    return {};
}

namespace {

// The quote is chosen by the whole value, however much of it is shown.
std::string predicate(std::string_view name, std::string_view value, std::string_view shown) {
    // The name "id" with the value it's gives [id="it's"], while plain gives [id='plain'].
    const char quote = value.find('\'') == std::string_view::npos ? '\'' : '"';
    std::string predicate = "[";
    predicate.append(name).append("=").append(1, quote).append(shown).append(1, quote).append("]");
    return predicate;
}

} // namespace

std::string key_predicate(std::string_view name, std::string_view value) { return predicate(name, value, value); }

std::string key_predicate_echo(std::string_view name, std::string_view value) {
    return predicate(name, value, elide(value));
}

TypedTree::TypedTree(const ly_ctx *ctx, const OutNode &root) : ctx_(ctx), values_(ctx) {
    // The root is never typed itself: its schema stays null, which type_children and child() take
    // as the top level. The empty namespace passed on is therefore not read there.
    top_.node = &root;
    type_children(top_, root.children, "");
}

std::string TypedTree::path_of(const OutNode &n) const {
    std::vector<const OutNode *> chain = chain_;
    // chain_ ends at the node whose children are being typed, so a child has to be appended while
    // that node itself is already there. Callers need a chain that is not empty, which holds
    // between the push and the pop in type_children.
    if (chain.back() != &n)
        chain.push_back(&n);
    return data_path(chain);
}

void TypedTree::fail(const OutNode &n, const std::string &what) const {
    throw std::runtime_error(path_of(n) + ": " + what);
}

TypedTree::Values::~Values() {
    // Gives back the one dictionary reference typed_value took for each entry. The value pointers
    // in the typed nodes end with it, and the context must still exist at this point.
    for (const auto &[key, value] : *this)
        lydict_remove(ctx, value.canonical);
}

bool TypedTree::type_node(TypedNode &t, std::string_view ns) {
    if (is_term(t.schema)) {
        type_leaf(t);
        return true;
    }
    if (t.schema->nodetype == LYS_CONTAINER) {
        type_children(t, t.node->children, ns);
        // Works from the bottom up: if container a holds only an empty non-presence container b, b
        // returns false, a then counts 0 children and is dropped as well.
        return t.count != 0 || (t.schema->flags & LYS_PRESENCE) != 0;
    }
    // A keyless entry counts as printed even with no children, so that the number of entries is
    // kept.
    if ((t.schema->flags & LYS_KEYLESS) != 0) {
        type_children(t, t.node->children, ns);
        return true;
    }
    std::size_t keys = 0;
    const std::vector<const OutNode *> ordered = keys_first(t, keys);
    type_children(t, ordered, ns, keys);
    return true;
}

// The entry's children with its key leaves first, in key order; a key leaf
// is its first child of the key's name that has a value.
std::vector<const OutNode *> TypedTree::keys_first(const TypedNode &entry, std::size_t &keys) {
    std::vector<const OutNode *> ordered;
    // The compiled schema puts a list's keys before its other children, so the walk can stop at
    // the first node that is no key.
    for (const lysc_node *k = lysc_node_child(entry.schema); k != nullptr && lysc_is_key(k); k = k->next) {
        const auto &kids = entry.node->children;
        // Only the name is compared here; the namespace is settled later by child(). A further
        // leaf of the same name stays among the other children, where check_instances reports it
        // as given twice.
        const auto key =
            std::ranges::find_if(kids, [k](const OutNode *c) { return c->has_value() && c->tag() == k->name; });
        if (key == kids.end())
            fail(*entry.node, std::string("list entry without its key \"") + k->name + "\"");
        ordered.push_back(*key);
    }
    keys = ordered.size();
    for (const OutNode *c : entry.node->children)
        if (std::ranges::count(std::span(ordered).first(keys), c) == 0)
            ordered.push_back(c);
    return ordered;
}

template <class Children>
void TypedTree::type_children(TypedNode &t, const Children &children, std::string_view ns, std::size_t keys) {
    // The pop below is skipped when something throws. That only happens within the constructor, so
    // the chain is not used again.
    chain_.push_back(t.node);
    std::vector<Kid> kids;
    kids.reserve(children.size());
    for (const OutNode *c : children) {
        // An own namespace wins, then the parent's. At the top there is no parent to take it from,
        // so it is looked for below the node.
        const std::string_view own_ns = c->ns().empty() ? (t.schema != nullptr ? ns : inherited_ns(*c)) : c->ns();
        Kid &k = kids.emplace_back(Kid{0, true, child(*c, t.schema, own_ns)});
        k.position = position(k.node.schema);
        // The size already counts this child: with keys = 2, sizes 1 and 2 are key leaves and size
        // 3 goes to type_node.
        if (kids.size() <= keys)
            type_key(k.node, *t.node);
        else
            k.prints = type_node(k.node, own_ns);
    }
    const auto by_position = [](const Kid &a, const Kid &b) { return a.position < b.position; };
    // Stability keeps instances in the order they were added: positions 2, 0, 2 become 0, 2, 2
    // with the two 2s unswapped. Input already in order, such as one long list, skips the sort.
    if (!std::ranges::is_sorted(kids, by_position))
        std::ranges::stable_sort(kids, by_position);
    // Has to come after the sort, which makes instances neighbours, and before the pop, since its
    // errors need the chain. It also sees children that will not print, so an empty container
    // given twice is still refused.
    check_instances(kids);
    chain_.pop_back();
    t.count = static_cast<uint32_t>(std::ranges::count_if(kids, &Kid::prints));
    TypedNode *placed = nodes_.allocate(t.count);
    t.kids = placed;
    for (const Kid &k : kids)
        if (k.prints)
            *placed++ = k.node;
}

TypedNode TypedTree::child(const OutNode &c, const lysc_node *parent, std::string_view ns) {
    if (ns.empty())
        fail(c, "added without a namespace");
    // The host keeps one copy of each namespace: most lookups end at the
    // pointer.
    if ((ns.data() != last_ns_.data() || ns.size() != last_ns_.size()) && ns != module_ns_) {
        // Reached on the first node too, because both remembered namespaces start empty and ns is
        // not. The copy gives libyang a terminated string.
        module_ns_ = ns;
        module_ = ly_ctx_get_module_implemented_ns(ctx_, module_ns_.c_str());
        if (module_ == nullptr)
            fail(c, "namespace \"" + module_ns_ + "\" is of no module of the model");
    }
    // Also updated when only the text matched, so that the next node with this pointer passes on
    // the cheaper test.
    last_ns_ = ns;
    const lysc_node *schema = lys_find_child(parent, module_, c.rec.tag, 0, 0, 0);
    if (schema == nullptr)
        fail(c, "the model has no node \"" + std::string(c.tag()) + "\" here");
    if (!is_term(schema) && c.has_value())
        fail(c, a_node(schema) + " takes no value, got \"" + elide(c.value()) + "\"");
    // type_node treats whatever is neither leaf nor container as a list, so other kinds, anydata
    // for one, must stop here.
    if ((schema->nodetype & (LYS_CONTAINER | LYS_LIST | LYS_LEAF | LYS_LEAFLIST)) == 0)
        fail(c, "cannot hold " + a_node(schema));
    return {schema, &c};
}

void TypedTree::type_leaf(TypedNode &t) {
    if (!t.node->children.empty())
        fail(*t.node, "a leaf has no children");
    std::string built;
    const std::string_view text = json_value(*t.node, built);
    std::string why;
    // An empty built means text views the OutNode, which the cache may keep viewing. Otherwise it
    // views the local string, gone on return, and has to be copied.
    const TypedValue *v = typed_value(t.schema, text, built.empty(), why);
    if (v == nullptr)
        fail(*t.node, "value \"" + elide(text) + "\" rejected: " + why);
    t.value = v->canonical;
    t.type = v->type;
}

void TypedTree::type_key(TypedNode &t, const OutNode &entry) {
    std::string built;
    const std::string_view text = json_value(*t.node, built);
    std::string why;
    const TypedValue *v = typed_value(t.schema, text, built.empty(), why);
    // Blames the entry and shows the key as a predicate, where type_leaf names the leaf itself.
    if (v == nullptr)
        fail(entry, "key " + key_predicate_echo(t.schema->name, text) + " rejected: " + why);
    t.value = v->canonical;
    t.type = v->type;
}

// Instances of one schema node are neighbours once sorted.
void TypedTree::check_instances(std::span<const Kid> sorted) {
    for (std::size_t i = 0, end; i < sorted.size(); i = end) {
        const lysc_node *schema = sorted[i].node.schema;
        for (end = i + 1; end < sorted.size() && sorted[end].node.schema == schema;)
            end++;
        if ((schema->nodetype & (LYS_LIST | LYS_LEAFLIST)) == 0) {
            if (end - i > 1)
                fail(*sorted[i + 1].node.node, a_node(schema) + " given twice");
            continue;
        }
        // Counts leaf-list values as well as list entries, keyless ones included.
        longest_list_ = std::max(longest_list_, end - i);
        if (schema->nodetype == LYS_LIST && (schema->flags & LYS_KEYLESS) == 0)
            check_keys(sorted.subspan(i, end - i));
    }
}

void TypedTree::check_keys(std::span<const Kid> entries) {
    std::unordered_set<std::string> seen;
    for (const Kid &e : entries) {
        // Typing put the key leaves first.
        const std::span<const TypedNode> children = children_of(e.node);
        // Takes the leading run of key leaves: children name, id, config with the first two as
        // keys give 2.
        const auto keys = children.first(static_cast<std::size_t>(
            std::ranges::find_if_not(children, [](const TypedNode &k) { return lysc_is_key(k.schema); }) -
            children.begin()));
        std::string key;
        for (const TypedNode &k : keys)
            key.append(k.value).push_back('\0');
        if (seen.insert(std::move(key)).second)
            continue;
        std::string predicates;
        for (const TypedNode &k : keys)
            predicates += key_predicate_echo(k.schema->name, k.value);
        fail(*e.node.node, "a second entry with the key " + predicates);
    }
}

uint32_t TypedTree::position(const lysc_node *schema) {
    if (const auto it = positions_.find(schema); it != positions_.end())
        return it->second;
    const lysc_node *parent = lysc_data_parent(schema);
    const lysc_module *top = parent == nullptr ? schema->module->compiled : nullptr;
    uint32_t i = 0;
    // Numbers all siblings on the first request, so later ones are a lookup. Choices and cases are
    // passed through, as lysc_data_parent does upwards: a choice of x or y followed by z gives 0,
    // 1, 2.
    for (const lysc_node *s = lys_getnext(nullptr, parent, top, 0); s != nullptr; s = lys_getnext(s, parent, top, 0))
        positions_.emplace(s, i++);
    return positions_.at(schema);
}

const TypedTree::TypedValue *TypedTree::typed_value(const lysc_node *schema, std::string_view text, bool stable,
                                                    std::string &why) {
    if (const auto it = values_.find({schema, text}); it != values_.end())
        return &it->second;
    ModelValue value(ctx_, true);
    if (!value.store(schema, text, LYD_HINT_DATA, why))
        return nullptr;
    const std::string printed = value.canonical();
    const char *canonical = nullptr;
    throw_if_out_of_memory(ctx_, lydict_insert(ctx_, printed.data(), printed.size(), &canonical));
    if (!stable)
        text = texts_.emplace_back(text);
    // Rehashing leaves map elements in place, so the returned pointer lasts as long as the tree. A
    // refused value is not remembered.
    return &values_.emplace(NodeTextKey{schema, text}, TypedValue{canonical, value.taken()->basetype}).first->second;
}

std::string_view TypedTree::json_value(const OutNode &n, std::string &built) const {
    if (!is_identity(n))
        return n.value();
    // The path is built only if the namespace lookup fails, which spares copying the chain for
    // each identity.
    built = zel::json_value(ctx_, n, [&] { return path_of(n); });
    return built;
}

} // namespace zel
