// Printing OpenConfig output trees with the published model: typed node by
// node against the compiled schema and printed from that (oc_typed.h), and,
// to validate them whole, built as a libyang data tree, each OutNode the
// data node of its schema node.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include <libyang/libyang.h>
#include <libyang/plugins_types.h>

#include "model_value.h"
#include "oc_typed.h"
#include "rfc7951.h"

#ifndef OCBGP_YANG_DIR
#error "OCBGP_YANG_DIR must name the directory of the published model"
#endif

namespace zel {

namespace {

// Implemented: their nodes are data nodes, their identities values.  What
// they import is loaded as their imports need it.
constexpr const char *kModelModules[] = {"openconfig-rib-bgp", "openconfig-rib-bgp-ext", "openconfig-rib-bgp-types",
                                         "openconfig-bgp-types"};

struct TreeFree {
    void operator()(lyd_node *tree) const { lyd_free_all(tree); }
};
using Tree = std::unique_ptr<lyd_node, TreeFree>;

struct TextFree {
    void operator()(char *s) const { std::free(s); }
};

class TreeBuilder {
  public:
    explicit TreeBuilder(const ly_ctx *ctx) : ctx_(ctx) {}

    Tree build(const OutNode &root) {
        errno = 0; // read by last_error()
        Tree tree;
        for (const OutNode *top : root.children) {
            const std::string path = std::string("/").append(top->tag());
            lyd_node *node = make(*top, nullptr, nullptr, std::string(inherited_ns(*top)), path);
            lyd_node *first = tree.release();
            const LY_ERR rc = lyd_insert_sibling(first, node, &first);
            tree.reset(first);
            if (rc != LY_SUCCESS) {
                lyd_free_tree(node);
                fail(path, last_error(ctx_));
            }
        }
        return tree;
    }

  private:
    [[noreturn]] void fail(const std::string &path, const std::string &what) const {
        throw std::runtime_error(path + ": " + what);
    }

    std::string json_value(const OutNode &n, const std::string &path) const {
        return zel::json_value(ctx_, n, [&path] { return path; });
    }

    // Creates n below parent (null: a top-level node the caller inserts);
    // parent_ns stands for a namespace n was not added with.
    lyd_node *make(const OutNode &n, lyd_node *parent, const lysc_node *parent_schema,
                   const std::string &parent_ns, const std::string &path) {
        const std::string ns = n.ns().empty() ? parent_ns : std::string(n.ns());
        if (ns.empty())
            fail(path, "added without a namespace");
        const lys_module *m = ly_ctx_get_module_implemented_ns(ctx_, ns.c_str());
        if (m == nullptr)
            fail(path, "namespace \"" + ns + "\" is of no module of the model");
        const lysc_node *schema = lys_find_child(parent_schema, m, n.rec.tag, 0, 0, 0);
        if (schema == nullptr)
            fail(path, "the model has no node \"" + std::string(n.tag()) + "\" here");
        if ((schema->nodetype & (LYS_LEAF | LYS_LEAFLIST)) == 0 && n.has_value())
            fail(path, "a " + std::string(lys_nodetype2str(schema->nodetype)) + " takes no value, got \"" +
                           elide(n.value()) + "\"");

        lyd_node *node = nullptr;
        std::set<const OutNode *> keys;
        LY_ERR rc = LY_SUCCESS;
        switch (schema->nodetype) {
        case LYS_CONTAINER:
            rc = lyd_new_inner(parent, m, n.rec.tag, 0, &node);
            break;
        case LYS_LIST: {
            std::string shown;
            const std::string predicate = keys_of(n, schema, path, keys, shown);
            if (lyd_new_list2(parent, m, n.rec.tag, predicate.c_str(), 0, &node) != LY_SUCCESS)
                fail(path, "key " + shown + " rejected: " + last_error(ctx_));
            break;
        }
        case LYS_LEAF:
        case LYS_LEAFLIST: {
            if (!n.children.empty())
                fail(path, "a leaf has no children");
            const std::string value = json_value(n, path);
            rc = lyd_new_term(parent, m, n.rec.tag, n.has_value() ? value.c_str() : nullptr, 0, &node);
            if (rc != LY_SUCCESS)
                fail(path, "value \"" + elide(value) + "\" rejected: " + last_error(ctx_));
            return node;
        }
        default:
            fail(path, std::string("cannot hold a ") + lys_nodetype2str(schema->nodetype));
        }
        if (rc != LY_SUCCESS)
            fail(path, last_error(ctx_));
        Tree guard(parent == nullptr ? node : nullptr);
        std::map<std::string_view, int> index;
        for (const OutNode *c : n.children) {
            if (keys.count(c) != 0)
                continue;
            std::string p = path + "/" + std::string(c->tag());
            if (c->multi)
                p.append("[").append(std::to_string(++index[c->tag()])).append("]");
            make(*c, node, schema, ns, p);
        }
        guard.release();
        return node;
    }

    // "[key='value']..." from the entry's key-leaf children, whole for
    // libyang, and as a message shows it; it records them as taken.
    std::string keys_of(const OutNode &entry, const lysc_node *list, const std::string &path,
                        std::set<const OutNode *> &taken, std::string &shown) const {
        std::string predicate;
        for (const lysc_node *k = lysc_node_child(list); k != nullptr && lysc_is_key(k); k = k->next) {
            const OutNode *key = nullptr;
            for (const OutNode *c : entry.children)
                if (c->tag() == k->name && c->has_value() && key == nullptr)
                    key = c;
            if (key == nullptr)
                fail(path, std::string("list entry without its key \"") + k->name + "\"");
            const std::string value = json_value(*key, path + "/" + k->name);
            if (value.find('\'') != std::string::npos && value.find('"') != std::string::npos)
                fail(path + "/" + k->name, "key value \"" + elide(value) + "\" holds both quote characters");
            predicate += key_predicate(k->name, value);
            shown += key_predicate_echo(k->name, value);
            taken.insert(key);
        }
        return predicate;
    }

    const ly_ctx *ctx_;
};

// Whether a value of leaf or leaf-list s may be an identity.
bool may_hold_identity(const lysc_node *s) {
    return (s->nodetype & (LYS_LEAF | LYS_LEAFLIST)) != 0 && may_be_of(type_of(s), {LY_TYPE_IDENT});
}

// The value hints libyang's JSON parser gives a value written so: the type
// plugins refuse a value written otherwise than RFC 7951 writes their type,
// and a union tries its member types with them.
uint32_t hints_of(SchemaView::Encoding encoding) {
    switch (encoding) {
    case SchemaView::Encoding::string:
        return LYD_VALHINT_STRING | LYD_VALHINT_NUM64; // 64-bit integers are strings too
    case SchemaView::Encoding::number:
        return LYD_VALHINT_DECNUM;
    case SchemaView::Encoding::boolean:
        return LYD_VALHINT_BOOLEAN;
    }
    return 0;
}

class OcSchema : public SchemaView {
  public:
    OcSchema(const ly_ctx *ctx, std::set<std::string, std::less<>> package)
        : ctx_(ctx), package_(std::move(package)) {}

    std::optional<Node> child(const void *parent, const char *ns, const char *tag) const override {
        const lys_module *m = ns != nullptr ? ly_ctx_get_module_implemented_ns(ctx_, ns) : nullptr;
        const lysc_node *s = m != nullptr ? lys_find_child(static_cast<const lysc_node *>(parent), m, tag, 0, 0, 0)
                                          : nullptr;
        if (s == nullptr || (s->nodetype & (LYS_CONTAINER | LYS_LIST | LYS_LEAF | LYS_LEAFLIST)) == 0)
            return std::nullopt;
        Node n{s, lys_nodetype2str(s->nodetype), (s->nodetype & (LYS_CONTAINER | LYS_LIST)) != 0, may_hold_identity(s)};
        if (s->nodetype == LYS_LIST)
            for (const lysc_node *k = lysc_node_child(s); k != nullptr && lysc_is_key(k); k = k->next)
                n.keys++;
        if (lysc_is_key(s)) {
            n.key = 0; // keys come first among the list's children, in key order
            for (const lysc_node *k = lysc_node_child(s->parent); k != s; k = k->next)
                n.key++;
        }
        return n;
    }

    bool types_values() const override { return true; }

    // The type's own plugin stores the value as libyang's JSON parser would:
    // lyd_value_validate() would take any value by its text, a union by
    // whichever member type takes the text first.
    bool takes(const Node &leaf, Encoding encoding, std::string_view text, Typed &typed,
               std::string &why) const override {
        ModelValue value(ctx_);
        if (!value.store(static_cast<const lysc_node *>(leaf.node), text, hints_of(encoding), why))
            return false;
        typed = {value.canonical(), value.taken()->basetype == LY_TYPE_IDENT};
        return true;
    }

    bool has_module(std::string_view name) const override { return package_.contains(name); }

    std::string module_namespace(std::string_view name) const override {
        const lys_module *m = ly_ctx_get_module_latest(ctx_, std::string(name).c_str());
        return m != nullptr ? m->ns : zel::module_namespace(name);
    }

    bool closes_modules() const override { return true; }

  private:
    const ly_ctx *ctx_;
    const std::set<std::string, std::less<>> package_;
};

// The modules of the package in dir: those of its files, and those the
// modules loaded import, which libyang may carry itself (the IETF types).
std::set<std::string, std::less<>> package_modules(const ly_ctx *ctx, const std::string &dir) {
    std::set<std::string, std::less<>> names;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string file = entry.path().filename().string();
        for (const std::string_view extension : {".yang", ".yin"})
            if (file.ends_with(extension))
                names.emplace(file.substr(0, std::min(file.find('@'), file.size() - extension.size())));
    }
    std::vector<const lys_module *> open;
    for (const char *name : kModelModules)
        open.push_back(ly_ctx_get_module_implemented(ctx, name));
    for (std::set<const lys_module *> seen; !open.empty();) {
        const lys_module *m = open.back();
        open.pop_back();
        if (!seen.insert(m).second)
            continue;
        names.emplace(m->name);
        LY_ARRAY_COUNT_TYPE i;
        LY_ARRAY_FOR(m->parsed->imports, i)
        open.push_back(m->parsed->imports[i].module);
    }
    return names;
}

} // namespace

std::string OcModel::default_dir() {
    const char *env = std::getenv("OCBGP_YANG_DIR");
    if (env == nullptr)
        return OCBGP_YANG_DIR;
    if (*env == '\0')
        throw std::runtime_error("OCBGP_YANG_DIR is set but empty: set it to the directory of the published model, "
                                 "or unset it for " OCBGP_YANG_DIR);
    return env;
}

OcModel::OcModel(const std::string &dir) {
    // Errors are read back from the context and thrown, never printed.  All
    // of them while loading: the first names the module that is missing, the
    // last only the one that imports it.
    //
    // libyang reports memory that ran out while it searches and reads the
    // directory as a module not found or not read, with errno ENOMEM; its
    // context may then be inconsistent, and is not destroyed.
    // libyang says only that it cannot use a directory, not why.
    std::error_code unusable;
    std::filesystem::directory_iterator(dir, unusable);
    if (unusable == std::errc::not_enough_memory)
        ran_out_of_memory();
    if (unusable)
        throw std::runtime_error("cannot use the model directory " + dir + ": " + unusable.message());
    ly_log_options(LY_LOSTORE);
    errno = 0;
    const LY_ERR made = ly_ctx_new(dir.c_str(), LY_CTX_DISABLE_SEARCHDIR_CWD, &ctx_);
    if (made != LY_SUCCESS) {
        ly_log_options(LY_LOSTORE_LAST);
        if (is_out_of_memory(made, nullptr))
            ran_out_of_memory();
        throw std::runtime_error("cannot use the model directory " + dir);
    }
    for (const char *name : kModelModules) {
        errno = 0;
        if (ly_ctx_load_module(ctx_, name, nullptr, nullptr) != nullptr)
            continue;
        const ly_err_item *first = ly_err_first(ctx_);
        bool no_memory = is_out_of_memory(LY_SUCCESS, nullptr);
        for (const ly_err_item *e = first; e != nullptr && !no_memory; e = e->next)
            no_memory = is_out_of_memory(LY_SUCCESS, e);
        if (no_memory) {
            ly_log_options(LY_LOSTORE_LAST);
            ran_out_of_memory();
        }
        const std::string why = first != nullptr && first->msg != nullptr ? first->msg : "libyang gave no reason";
        ly_ctx_destroy(std::exchange(ctx_, nullptr));
        ly_log_options(LY_LOSTORE_LAST);
        throw std::runtime_error(std::string("cannot load ") + name + " from " + dir + ": " + why);
    }
    ly_err_clean(ctx_, nullptr);
    ly_log_options(LY_LOSTORE_LAST);
    try {
        schema_ = std::make_unique<OcSchema>(ctx_, package_modules(ctx_, dir));
    } catch (...) {
        ly_ctx_destroy(std::exchange(ctx_, nullptr));
        throw;
    }
}

OcModel::~OcModel() { ly_ctx_destroy(ctx_); }

namespace {

Tree validated_tree(const ly_ctx *ctx, const OutNode &root) {
    Tree tree = TreeBuilder(ctx).build(root);
    lyd_node *first = tree.release();
    const LY_ERR valid = lyd_validate_all(&first, ctx, LYD_VALIDATE_PRESENT, nullptr);
    tree.reset(first);
    if (valid != LY_SUCCESS)
        throw std::runtime_error("the output tree is not valid: " + last_error(ctx));
    return tree;
}

} // namespace

void OcModel::print(const OutNode &root, const PrintOptions &options, TextOutput &out) const {
    const auto stage = [&options](const char *doing) {
        if (options.on_stage != nullptr)
            options.on_stage(doing);
    };
    stage("typing the output");
    const TypedTree typed(ctx_, root);
    if (options.validate_up_to != 0 && typed.longest_list() <= options.validate_up_to) {
        stage("validating the output");
        validated_tree(ctx_, root);
    }
    stage("printing the output");
    if (options.format == Format::json)
        emit_json(typed, out);
    else
        emit_xml(typed, ctx_, out);
}

std::string OcModel::print(const OutNode &root, Format format) const {
    std::string text;
    TextOutput out(text);
    print(root, {format, kAlwaysValidate}, out);
    return text;
}

std::string OcModel::print_by_libyang(const OutNode &root, Format format) const {
    const Tree tree = validated_tree(ctx_, root);
    char *text = nullptr;
    if (lyd_print_mem(&text, tree.get(), format == Format::json ? LYD_JSON : LYD_XML, LYD_PRINT_WITHSIBLINGS) !=
        LY_SUCCESS)
        throw std::runtime_error("cannot print the output tree: " + last_error(ctx_));
    std::unique_ptr<char, TextFree> owned(text);
    return text != nullptr ? text : "";
}

} // namespace zel
