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
constexpr std::string_view kQualifier = "Norvane-Velanos-ipv4-bgp-oc-oper:";

struct NativeNode {
    std::string_view path;
    NativeKind kind;
};

constexpr NativeNode kNativeNodes[] = {
#include "native_kinds.inc"
};

static_assert(std::ranges::is_sorted(kNativeNodes, {}, &NativeNode::path), "binary search needs sorted paths");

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

const NativeNode *native_node(std::string_view schema_path) {
    const auto it = std::ranges::lower_bound(kNativeNodes, schema_path, {}, &NativeNode::path);
    return it == std::end(kNativeNodes) || it->path != schema_path ? nullptr : &*it;
}

// Children by parent (null: the top) and tag, found without building paths.
class NativeSchema : public SchemaView {
  public:
    NativeSchema() {
        std::unordered_map<const NativeNode *, std::size_t> children;
        for (const NativeNode &n : kNativeNodes) {
            const auto slash = n.path.rfind('/');
            const NativeNode *parent = slash == 0 ? nullptr : native_node(n.path.substr(0, slash));
            if (slash == 0 || parent != nullptr) {
                children_.emplace(NodeTextKey{parent, n.path.substr(slash + 1)}, &n);
                widest_ = std::max(widest_, ++children[parent]);
            }
        }
    }

    std::optional<Node> child(const void *parent, const char *ns, const char *tag) const override {
        if (ns == nullptr || ns != native_ns_)
            return std::nullopt;
        const NativeNode *n = child_node(static_cast<const NativeNode *>(parent), tag);
        if (n == nullptr)
            return std::nullopt;
        const Shape &shape = shape_of(n->kind);
        return Node{n, shape.kind, shape.inner};
    }

    // Child `tag` of parent (null: at the top); null when the model has none.
    const NativeNode *child_node(const NativeNode *parent, std::string_view tag) const {
        const auto it = children_.find({parent, tag});
        return it != children_.end() ? it->second : nullptr;
    }

    // The most children a node has.
    std::size_t widest() const { return widest_; }

  private:
    const std::string native_ns_ = module_namespace(kNativeModule);
    std::unordered_map<NodeTextKey, const NativeNode *, NodeTextHash> children_;
    std::size_t widest_ = 0;
};

const NativeSchema &the_native_schema() {
    static const NativeSchema schema;
    return schema;
}

std::string json_text(std::string_view s) { return Json(s).dump(); }

// Checks the tree in the order it was built, so that the first fault found
// is the first one made, then prints it member by member, byte for byte as
// nlohmann's dump(2) prints the same document.
class NativePrinter {
  public:
    NativePrinter() : native_ns_(module_namespace(kNativeModule)) {}

    void document(const OutNode &root, TextOutput &out) {
        chain_ = {&root};
        check(root, "");
        if (root.children.empty())
            return out.put("{}\n");
        seen_.resize((depth_ + 1) * the_native_schema().widest());
        depth_ = 0;
        out_ = &out;
        object(root, nullptr, kQualifier, 0);
        out.put('\n');
    }

  private:
    [[noreturn]] void fail(const OutNode &n, const std::string &what) {
        chain_.push_back(&n);
        throw NativeTreeError(data_path(chain_), what);
    }

    // ---- checks -----------------------------------------------------------

    void check(const OutNode &n, const std::string &schema) {
        std::vector<std::string_view> members; // their tags
        for (const OutNode *c : n.children) {
            const std::string schema_path = schema + "/" + std::string(c->tag());
            const Shape &shape = checked_shape(*c, schema_path);
            const bool seen = std::ranges::find(members, c->tag()) != members.end();
            if (seen && !shape.multi)
                fail(*c, "given twice");
            if (!seen)
                members.push_back(c->tag());
            if (!shape.inner && c->has_value() && !is_utf8(c->value()))
                fail(*c, "the value is no UTF-8");
            if (shape.inner) {
                chain_.push_back(c);
                depth_ = std::max(depth_, chain_.size());
                check(*c, schema_path);
                chain_.pop_back();
            }
        }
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
            fail(n, a + " takes no value, got \"" + elide(n.value()) + "\"");
        if (!n.children.empty() && !shape.inner)
            fail(n, a + " has no children");
        return shape;
    }

    // ---- printing ---------------------------------------------------------
    //
    // Nothing is allocated once the document is begun, so that memory runs
    // out before it is written, never halfway through.  check() made the
    // tree one of native nodes: an object's members are at most the widest
    // node's children, whose tags each level keeps in its slice of seen_.

    // n's children as members of an object at `level`, n being `schema`
    // (null: the root); qualifier prefixes their names.
    void object(const OutNode &n, const NativeNode *schema, std::string_view qualifier, std::size_t level) {
        if (n.children.empty() && n.operation == ZEL_OP_NONE)
            return out_->put("{}");
        out_->put("{\n");
        bool first = true;
        if (n.operation != ZEL_OP_NONE) {
            member(first, level + 1, "@", {}, {});
            annotation(n.operation, level + 1);
        }
        const std::size_t widest = the_native_schema().widest();
        const std::span seen(seen_.data() + depth_++ * widest, widest);
        std::size_t members = 0;
        for (const OutNode *c : n.children) {
            const std::string_view tag = c->tag();
            if (std::ranges::find(seen.first(members), tag) != seen.begin() + static_cast<std::ptrdiff_t>(members))
                continue;
            seen[members++] = tag;
            const NativeNode &node = *the_native_schema().child_node(schema, tag);
            const Shape &shape = shape_of(node.kind);
            member(first, level + 1, {}, qualifier, tag);
            value(n, *c, node, level + 1);
            if (!shape.inner && annotated(n, tag)) {
                member(first, level + 1, "@", qualifier, tag);
                annotations(n, *c, shape, level + 1);
            }
        }
        depth_--;
        out_->put('\n');
        indent(level);
        out_->put('}');
    }

    // The name of a member of an object, after a comma unless it is the first.
    void member(bool &first, std::size_t level, std::string_view annotation, std::string_view qualifier,
                std::string_view tag) {
        if (!std::exchange(first, false))
            out_->put(",\n");
        indent(level);
        out_->put('"');
        out_->put(annotation);
        escaped(qualifier);
        escaped(tag);
        out_->put("\": ");
    }

    // The instances of `first`'s tag among parent's children, in order.
    template <class Each> static void instances(const OutNode &parent, const OutNode &first, Each each) {
        for (const OutNode *c : parent.children)
            if (c->tag() == first.tag())
                each(*c);
    }

    // An array at `level` of what element() prints of each instance of
    // `first`'s tag among parent's children.
    template <class Element>
    void array(const OutNode &parent, const OutNode &first, std::size_t level, Element element) {
        out_->put("[\n");
        bool first_one = true;
        instances(parent, first, [&](const OutNode &c) {
            if (!std::exchange(first_one, false))
                out_->put(",\n");
            indent(level + 1);
            element(c);
        });
        out_->put('\n');
        indent(level);
        out_->put(']');
    }

    // Whether `is` holds for an instance of `tag` among parent's children.
    template <class Is> static bool any_instance(const OutNode &parent, std::string_view tag, Is is) {
        return std::ranges::any_of(parent.children, [&](const OutNode *c) { return c->tag() == tag && is(*c); });
    }

    // A leaf-list that no add gave a value, selected only: null, as a leaf.
    static bool selected_only(const OutNode &parent, const OutNode &first) {
        return !any_instance(parent, first.tag(), [](const OutNode &c) { return c.has_value(); });
    }

    // The value of member `first`'s tag of parent: a leaf-list given values
    // and selected as well is the array of its adds, null standing for every
    // value.
    void value(const OutNode &parent, const OutNode &first, const NativeNode &node, std::size_t level) {
        const Shape &shape = shape_of(node.kind);
        if (!shape.multi)
            return instance(first, node, level);
        if (!shape.inner && selected_only(parent, first))
            return out_->put("null");
        array(parent, first, level, [&](const OutNode &c) { instance(c, node, level + 1); });
    }

    void instance(const OutNode &n, const NativeNode &node, std::size_t level) {
        if (shape_of(node.kind).inner)
            return object(n, &node, {}, level);
        if (!n.has_value())
            return out_->put("null");
        out_->put('"');
        escaped(n.value());
        out_->put('"');
    }

    // ---- edit operations, as RFC 7951 annotations -------------------------

    static bool annotated(const OutNode &parent, std::string_view tag) {
        return any_instance(parent, tag, [](const OutNode &c) { return c.operation != ZEL_OP_NONE; });
    }

    // A leaf's annotation is an object, a leaf-list's an array of one per
    // element of its value, null for an element without one; a selected
    // leaf-list, printed as null, takes the first its nodes have.
    void annotations(const OutNode &parent, const OutNode &first, const Shape &shape, std::size_t level) {
        if (!shape.multi || selected_only(parent, first)) {
            int32_t operation = ZEL_OP_NONE;
            instances(parent, first, [&](const OutNode &c) {
                if (operation == ZEL_OP_NONE)
                    operation = c.operation;
            });
            return annotation(operation, level);
        }
        array(parent, first, level, [&](const OutNode &c) {
            if (c.operation == ZEL_OP_NONE)
                out_->put("null");
            else
                annotation(c.operation, level + 1);
        });
    }

    void annotation(int32_t operation, std::size_t level) {
        out_->put("{\n");
        indent(level + 1);
        out_->put('"');
        out_->put(kOperationAnnotation);
        out_->put("\": \"");
        out_->put(edit_operation_name(operation));
        out_->put("\"\n");
        indent(level);
        out_->put('}');
    }

    // The letter of c's escape, where nlohmann's dump() gives it one.
    static char short_escape(unsigned char c) {
        constexpr std::pair<char, char> kShort[] = {{'"', '"'},  {'\\', '\\'}, {'\b', 'b'}, {'\t', 't'},
                                                    {'\n', 'n'}, {'\f', 'f'},   {'\r', 'r'}};
        for (const auto &[from, letter] : kShort)
            if (c == static_cast<unsigned char>(from))
                return letter;
        return 0;
    }

    // s inside a JSON string as nlohmann's dump() escapes it; check() found
    // it UTF-8.
    void escaped(std::string_view s) {
        std::size_t plain = 0;
        for (std::size_t i = 0; i < s.size(); i++) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            out_->put(s.substr(plain, i - plain));
            plain = i + 1;
            char escape[8] = {'\\', short_escape(c), 0};
            if (escape[1] == 0)
                snprintf(escape, sizeof escape, "\\u%04x", c);
            out_->put(escape);
        }
        out_->put(s.substr(plain));
    }

    void indent(std::size_t level) { out_->spaces(2 * level); }

    const std::string native_ns_;
    std::vector<const OutNode *> chain_; // the root down to the node being checked
    std::size_t depth_ = 0;              // check(): the deepest chain; printing: objects open
    std::vector<std::string_view> seen_; // member tags seen, a slice a level
    TextOutput *out_ = nullptr;
};

} // namespace

const SchemaView &native_schema() { return the_native_schema(); }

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
