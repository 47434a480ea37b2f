// Printing native output trees as RFC 7951 JSON, each node's kind taken from
// the table of native nodes generated from the native schema description.
#include <algorithm>
#include <utility>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "native_json.h"
#include "node_text_key.h"
#include "rfc7951.h"
#include "text_output.h"

namespace zel {

namespace {

// Members in the order the tree was built.
using Json = nlohmann::ordered_json;

constexpr std::string_view kNativeModule = "Norvane-Velanos-ipv4-bgp-oc-oper";

struct NativeNode {
    std::string_view path;
    NativeKind kind;
};

constexpr NativeNode kNativeNodes[] = {
#include "native_kinds.inc"
};

static_assert(std::ranges::is_sorted(kNativeNodes, {}, &NativeNode::path), "binary search needs sorted paths");

constexpr std::string_view kSharedTargets[] = {
#include "native_shared_targets.inc"
};

// What a node of each kind looks like in an output tree, by NativeKind.
struct Shape {
    const char *name;
    const char *kind; // as YANG names it
    bool multi;       // added with multi 1
    bool inner;       // holds children, never a value
};

constexpr Shape kShapes[] = {
    {"container", "container", false, true},
    {"list entry", "list", true, true},
    {"leaf", "leaf", false, false},
    {"leaf-list value", "leaf-list", true, false},
};

const Shape &shape_of(NativeKind kind) { return kShapes[static_cast<std::size_t>(kind)]; }

// A member of a printed object: a tag and its nodes, in the order added.
struct Member {
    const OutNode *first;
    const Shape *shape;
    std::vector<const OutNode *> nodes;
};

std::string json_text(std::string_view s) { return Json(s).dump(); }

// Checks the tree in the order it was built, so that the first fault found
// is the first one made, then prints it as nlohmann's dump(2) would print
// the document (which this printer once built), member by member.
class NativePrinter {
  public:
    NativePrinter() : native_ns_(module_namespace(kNativeModule)) {}

    void document(const OutNode &root, TextOutput &out) {
        chain_ = {&root};
        check(root, "");
        if (root.children.empty())
            return out.put("{}\n");
        out_ = &out;
        object(root, "", std::string(kNativeModule) + ":", 0);
        out.put('\n');
    }

  private:
    [[noreturn]] void fail(const OutNode &n, const std::string &what) {
        chain_.push_back(&n);
        throw NativeTreeError(data_path(chain_), what);
    }

    // ---- checks -----------------------------------------------------------

    void check(const OutNode &n, const std::string &schema) {
        std::vector<Member> members;
        for (const OutNode *c : n.children) {
            const std::string schema_path = schema + "/" + std::string(c->tag());
            const Shape &shape = checked_shape(*c, schema_path);
            Member *m = member_of(members, *c);
            if (m != nullptr && !shape.multi)
                fail(*c, "given twice");
            if (m == nullptr)
                m = &members.emplace_back(Member{c, &shape, {}});
            if (!shape.inner && c->has_value() && !is_utf8(c->value()))
                fail(*c, "the value is no UTF-8");
            if (!shape.inner && shape.multi && c->has_value() != m->first->has_value())
                fail(*c, "a leaf-list is given by its values or selected by values added without one, not both");
            if (shape.inner) {
                chain_.push_back(c);
                check(*c, schema_path);
                chain_.pop_back();
            }
        }
    }

    static Member *member_of(std::vector<Member> &members, const OutNode &n) {
        for (Member &m : members)
            if (m.first->tag() == n.tag())
                return &m;
        return nullptr;
    }

    static bool is_utf8(std::string_view s) {
        try {
            (void)json_text(s);
        } catch (const Json::type_error &) {
            return false;
        }
        return true;
    }

    const Shape &checked_shape(const OutNode &n, const std::string &schema_path) {
        const auto kind = native_kind(schema_path);
        if (!kind)
            fail(n, "no node of the native model");
        if (!n.ns().empty() && n.ns() != native_ns_)
            fail(n, "added in namespace \"" + std::string(n.ns()) + "\", not the native one");
        const Shape &shape = shape_of(*kind);
        const std::string a = std::string("a ") + shape.name;
        if (n.multi != shape.multi)
            fail(n, a + (shape.multi ? " is added as multi" : " is not added as multi"));
        if (n.has_value() && shape.inner)
            fail(n, a + " takes no value, got \"" + std::string(n.value()) + "\"");
        if (!n.children.empty() && !shape.inner)
            fail(n, a + " has no children");
        return shape;
    }

    // ---- printing ---------------------------------------------------------

    // n's children as members of an object at `level`; qualifier prefixes
    // their names.
    void object(const OutNode &n, const std::string &schema, const std::string &qualifier, std::size_t level) {
        std::vector<Member> members;
        for (const OutNode *c : n.children) {
            Member *m = member_of(members, *c);
            if (m == nullptr)
                m = &members.emplace_back(Member{c, &shape_of(*native_kind(schema + "/" + std::string(c->tag()))), {}});
            m->nodes.push_back(c);
        }
        if (members.empty() && n.operation == ZEL_OP_NONE)
            return out_->put("{}");
        out_->put("{\n");
        bool first = true;
        const auto member = [&](const std::string &name) {
            if (!std::exchange(first, false))
                out_->put(",\n");
            indent(level + 1);
            out_->put(json_text(name));
            out_->put(": ");
        };
        if (n.operation != ZEL_OP_NONE) {
            member("@");
            annotation(n.operation, level + 1);
        }
        for (const Member &m : members) {
            member(qualifier + std::string(m.first->tag()));
            value(m, schema + "/" + std::string(m.first->tag()), level + 1);
            if (!m.shape->inner && annotated(m)) {
                member("@" + qualifier + std::string(m.first->tag()));
                annotations(m, level + 1);
            }
        }
        out_->put('\n');
        indent(level);
        out_->put('}');
    }

    // ---- edit operations, as RFC 7951 annotations -------------------------

    static bool has_operation(const OutNode *n) { return n->operation != ZEL_OP_NONE; }

    static bool annotated(const Member &m) { return std::ranges::any_of(m.nodes, has_operation); }

    // A leaf's annotation is an object, a leaf-list's an array of one per
    // value, null for a value without one; a selected leaf-list, printed as
    // null, takes the first its nodes have.
    void annotations(const Member &m, std::size_t level) {
        if (!m.shape->multi || !m.first->has_value())
            return annotation((*std::ranges::find_if(m.nodes, has_operation))->operation, level);
        out_->put("[\n");
        for (const OutNode *c : m.nodes) {
            if (c != m.nodes.front())
                out_->put(",\n");
            indent(level + 1);
            if (c->operation == ZEL_OP_NONE)
                out_->put("null");
            else
                annotation(c->operation, level + 1);
        }
        out_->put('\n');
        indent(level);
        out_->put(']');
    }

    void annotation(int32_t operation, std::size_t level) {
        out_->put("{\n");
        indent(level + 1);
        out_->put(json_text(std::string(kOperationAnnotation)));
        out_->put(": ");
        out_->put(json_text(edit_operation_name(operation)));
        out_->put('\n');
        indent(level);
        out_->put('}');
    }

    void value(const Member &m, const std::string &schema, std::size_t level) {
        if (!m.shape->multi)
            return instance(*m.first, *m.shape, schema, level);
        if (!m.shape->inner && !m.first->has_value())
            return out_->put("null"); // a selected leaf-list
        out_->put("[\n");
        for (const OutNode *c : m.nodes) {
            if (c != m.nodes.front())
                out_->put(",\n");
            indent(level + 1);
            instance(*c, *m.shape, schema, level + 1);
        }
        out_->put('\n');
        indent(level);
        out_->put(']');
    }

    void instance(const OutNode &n, const Shape &shape, const std::string &schema, std::size_t level) {
        if (shape.inner)
            return object(n, schema, "", level);
        out_->put(n.has_value() ? json_text(n.value()) : "null");
    }

    void indent(std::size_t level) { out_->spaces(2 * level); }

    const std::string native_ns_;
    std::vector<const OutNode *> chain_; // the root down to the node being checked
    TextOutput *out_ = nullptr;
};

const NativeNode *native_node(std::string_view schema_path) {
    const auto it = std::ranges::lower_bound(kNativeNodes, schema_path, {}, &NativeNode::path);
    return it == std::end(kNativeNodes) || it->path != schema_path ? nullptr : &*it;
}

// Children by parent (null: the top) and tag, found without building paths.
class NativeSchema : public SchemaView {
  public:
    NativeSchema() {
        for (const NativeNode &n : kNativeNodes) {
            const auto slash = n.path.rfind('/');
            const NativeNode *parent = slash == 0 ? nullptr : native_node(n.path.substr(0, slash));
            if (slash == 0 || parent != nullptr)
                children_.emplace(NodeTextKey{parent, n.path.substr(slash + 1)}, &n);
        }
    }

    std::optional<Node> child(const void *parent, const char *ns, const char *tag) const override {
        if (ns == nullptr || ns != native_ns_)
            return std::nullopt;
        const auto it = children_.find({parent, tag});
        if (it == children_.end())
            return std::nullopt;
        const Shape &shape = shape_of(it->second->kind);
        return Node{it->second, shape.kind, shape.inner};
    }

  private:
    const std::string native_ns_ = module_namespace(kNativeModule);
    std::unordered_map<NodeTextKey, const NativeNode *, NodeTextHash> children_;
};

} // namespace

const SchemaView &native_schema() {
    static const NativeSchema schema;
    return schema;
}

std::size_t native_multi_instance(std::string_view path) {
    std::size_t instance = path.size();
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::size_t step_end = std::min(end, path.size());
        const auto kind = native_kind(path.substr(0, step_end));
        if (kind == NativeKind::list || kind == NativeKind::leaf_list)
            instance = step_end;
        if (end == std::string_view::npos)
            return instance;
    }
}

bool native_shared_target(std::string_view oc_path) { return std::ranges::count(kSharedTargets, oc_path) != 0; }

std::optional<NativeKind> native_kind(std::string_view schema_path) {
    const NativeNode *n = native_node(schema_path);
    return n != nullptr ? std::optional(n->kind) : std::nullopt;
}

NativeTreeError::NativeTreeError(std::string path, const std::string &what)
    : std::runtime_error(path + ": " + what), path_(std::move(path)) {}

void print_native(const OutNode &root, TextOutput &out) { NativePrinter().document(root, out); }

std::string print_native(const OutNode &root) {
    std::string text;
    TextOutput out(text);
    print_native(root, out);
    return text;
}

} // namespace zel
