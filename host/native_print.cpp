// Printing native output trees as RFC 7951 JSON, each node's kind taken from
// the table of native nodes generated from the native schema description.
#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "native_json.h"
#include "rfc7951.h"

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

// What a node of each kind looks like in an output tree, by NativeKind.
struct Shape {
    const char *name;
    bool multi; // added with multi 1
    bool inner; // holds children, never a value
};

constexpr Shape kShapes[] = {
    {"container", false, true},
    {"list entry", true, true},
    {"leaf", false, false},
    {"leaf-list value", true, false},
};

const Shape &shape_of(NativeKind kind) { return kShapes[static_cast<std::size_t>(kind)]; }

class NativePrinter {
  public:
    NativePrinter() : native_ns_(module_namespace(kNativeModule)) {}

    Json document(const OutNode &root) {
        Json doc = Json::object();
        members(doc, root, "", "", std::string(kNativeModule) + ":");
        return doc;
    }

  private:
    // n's children as members of obj; qualifier prefixes their names.
    void members(Json &obj, const OutNode &n, const std::string &schema, const std::string &data,
                 const std::string &qualifier) {
        std::map<std::string, int> index;
        for (const OutNode *c : n.children) {
            const std::string schema_path = schema + "/" + c->tag;
            std::string path = data + "/" + c->tag;
            if (c->multi)
                path += "[" + std::to_string(++index[c->tag]) + "]";
            const Shape &shape = checked_shape(*c, schema_path, path);
            const std::string name = qualifier + c->tag;
            const bool seen = obj.contains(name);
            if (seen && !shape.multi)
                throw NativeTreeError(path, "given twice");
            Json &slot = obj[name];
            Json value = shape.inner ? Json::object() : leaf_value(*c, path);
            if (shape.inner)
                members(value, *c, schema_path, path, "");
            if (!shape.multi)
                slot = std::move(value);
            else if (shape.inner)
                slot.push_back(std::move(value)); // a null slot becomes an array
            else
                leaf_list_value(slot, seen, std::move(value), path);
        }
    }

    // A leaf-list is selected by values added without one (null, as a leaf
    // without value prints) or given by its values (an array of them).
    static void leaf_list_value(Json &slot, bool seen, Json value, const std::string &path) {
        if (seen && slot.is_null() != value.is_null())
            throw NativeTreeError(path, "a leaf-list is given by its values or selected by values added without "
                                        "one, not both");
        if (!value.is_null())
            slot.push_back(std::move(value));
    }

    const Shape &checked_shape(const OutNode &n, const std::string &schema_path, const std::string &path) const {
        const auto kind = native_kind(schema_path);
        if (!kind)
            throw NativeTreeError(path, "no node of the native model");
        if (!n.ns.empty() && n.ns != native_ns_)
            throw NativeTreeError(path, "added in namespace \"" + n.ns + "\", not the native one");
        const Shape &shape = shape_of(*kind);
        const std::string a = std::string("a ") + shape.name;
        if (n.multi != shape.multi)
            throw NativeTreeError(path, a + (shape.multi ? " is added as multi" : " is not added as multi"));
        if (n.has_value && shape.inner)
            throw NativeTreeError(path, a + " takes no value, got \"" + n.value + "\"");
        if (!n.children.empty() && !shape.inner)
            throw NativeTreeError(path, a + " has no children");
        return shape;
    }

    static Json leaf_value(const OutNode &n, const std::string &path) {
        if (!n.has_value)
            return nullptr;
        Json value = n.value;
        try {
            (void)value.dump(); // refuses what JSON cannot carry, here where the path is known
        } catch (const Json::type_error &) {
            throw NativeTreeError(path, "the value is no UTF-8");
        }
        return value;
    }

    const std::string native_ns_;
};

} // namespace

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
    const auto it = std::ranges::lower_bound(kNativeNodes, schema_path, {}, &NativeNode::path);
    if (it == std::end(kNativeNodes) || it->path != schema_path)
        return std::nullopt;
    return it->kind;
}

NativeTreeError::NativeTreeError(std::string path, const std::string &what)
    : std::runtime_error(path + ": " + what), path_(std::move(path)) {}

std::string print_native(const OutNode &root) { return NativePrinter().document(root).dump(2) + "\n"; }

} // namespace zel
