// Reading RFC 7951 documents into input trees of zel_map_node records.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "rfc7951.h"

namespace zel {

namespace {

// Member order is data (list entries, key leaves last): keep it.
using Json = nlohmann::ordered_json;

struct KnownModule {
    std::string_view module, ns;
};

constexpr KnownModule kKnownModules[] = {
    {"Norvane-Velanos-ipv4-bgp-oc-oper", "http://norvane.example/ns/yang/Norvane-Velanos-ipv4-bgp-oc-oper"},
    {"openconfig-rib-bgp", "http://openconfig.net/yang/rib/bgp"},
    {"openconfig-bgp-types", "http://openconfig.net/yang/bgp-types"},
};

const KnownModule *known_module(std::string_view module) {
    for (const auto &k : kKnownModules)
        if (k.module == module)
            return &k;
    return nullptr;
}

struct EditOperation {
    std::string_view name;
    int32_t op;
};

constexpr EditOperation kEditOperations[] = {
    {"create", ZEL_OP_CREATE}, {"merge", ZEL_OP_MERGE},   {"replace", ZEL_OP_REPLACE},
    {"delete", ZEL_OP_DELETE}, {"remove", ZEL_OP_REMOVE},
};

constexpr std::string_view kOperationAnnotation = "ietf-netconf:operation";

std::string pointer_token(std::string_view name) {
    std::string out = "/";
    for (char c : name) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

struct QualifiedName {
    std::string_view module; // empty: inherits its parent's
    std::string_view name;
};

// "module:name" or "name"; nothing else is a member name.
QualifiedName split_name(std::string_view member, const std::string &pointer) {
    const auto colon = member.find(':');
    QualifiedName q{{}, member};
    if (colon != std::string_view::npos)
        q = {member.substr(0, colon), member.substr(colon + 1)};
    if (q.name.empty() || q.name.find(':') != std::string_view::npos ||
        (colon != std::string_view::npos && q.module.empty()))
        throw JsonError(pointer, "malformed member name \"" + std::string(member) + "\"");
    return q;
}

bool is_empty_leaf(const Json &v) { return v.is_array() && v.size() == 1 && v[0].is_null(); }

// Whether a member holds containers or list entries (annotated from inside).
bool is_inner(const Json &v) { return v.is_object() || (v.is_array() && !v.empty() && v[0].is_object()); }

// Parses with nlohmann, refusing what it would silently merge: a member name
// twice in one object.
Json parse_document(std::string_view text) {
    struct Frame {
        bool object;
        std::set<std::string> names;
        std::string name;      // member being read (objects)
        std::size_t index = 0; // elements read so far (arrays)
    };
    std::vector<Frame> stack;
    auto pointer_below = [&stack] {
        std::string p;
        for (std::size_t i = 0; i + 1 < stack.size(); i++)
            p += stack[i].object ? pointer_token(stack[i].name) : "/" + std::to_string(stack[i].index);
        return p;
    };
    auto element_done = [&stack] {
        if (!stack.empty() && !stack.back().object)
            stack.back().index++;
    };
    using Event = nlohmann::json::parse_event_t;
    auto watch = [&](int, Event event, Json &parsed) {
        switch (event) {
        case Event::object_start:
        case Event::array_start:
            stack.push_back({event == Event::object_start, {}, {}, 0});
            break;
        case Event::key: {
            Frame &f = stack.back();
            f.name = parsed.get<std::string>();
            if (!f.names.insert(f.name).second)
                throw JsonError(pointer_below() + pointer_token(f.name), "member given twice");
            break;
        }
        case Event::object_end:
        case Event::array_end:
            stack.pop_back();
            element_done();
            break;
        case Event::value:
            element_done();
            break;
        }
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), watch);
    } catch (const nlohmann::json::exception &e) {
        // Not only parse_error: a number beyond double is out_of_range.
        std::string what = e.what();
        const auto tail = what.find("] ");
        throw JsonError("", "malformed JSON: " + (tail == std::string::npos ? what : what.substr(tail + 2)));
    }
}

} // namespace

std::string module_namespace(std::string_view module) {
    if (const KnownModule *k = known_module(module))
        return std::string(k->ns);
    return "urn:ocbgp:module:" + std::string(module);
}

JsonError::JsonError(std::string pointer, const std::string &what)
    : std::runtime_error(pointer.empty() ? what : pointer + ": " + what), pointer_(std::move(pointer)) {}

class JsonReader {
  public:
    JsonReader(JsonTree &tree, JsonTree::Mode mode) : tree_(tree), mode_(mode) {}

    void document(const Json &doc) {
        if (!doc.is_object())
            throw JsonError("", "a document is a JSON object");
        tree_.top_ = &children(doc, nullptr, "", nullptr);
    }

  private:
    struct Member {
        std::string_view name;
        const Json *value;
        zel_map_node *first; // its nodes, contiguous
        std::size_t count;
    };

    // The child array of `self` (null: the document) from the members of obj.
    std::vector<zel_map_node> &children(const Json &obj, const char *ns, const std::string &pointer,
                                        zel_map_node *self) {
        std::vector<Member> members;
        std::vector<std::pair<std::string_view, const Json *>> annotations;
        std::size_t count = 0;
        for (const auto &[name, value] : obj.items()) {
            const std::string_view n = name;
            if (n.starts_with('@')) {
                annotations.emplace_back(n, &value);
                continue;
            }
            const std::size_t nodes = value.is_array() && !is_empty_leaf(value) ? value.size() : 1;
            if (nodes == 0)
                throw JsonError(pointer + pointer_token(n), "an empty array holds no list entry or leaf-list value");
            members.push_back({n, &value, nullptr, nodes});
            count += nodes;
        }
        auto &kids = tree_.arrays_.emplace_back(count);
        std::size_t at = 0;
        for (Member &m : members) {
            m.first = &kids[at];
            member(m, self == nullptr, ns, pointer + pointer_token(m.name));
            at += m.count;
        }
        for (const auto &[name, value] : annotations)
            annotate(name, *value, members, self, pointer + pointer_token(name));
        return kids;
    }

    void member(const Member &m, bool top, const char *parent_ns, const std::string &pointer) {
        const QualifiedName q = split_name(m.name, pointer);
        if (top && q.module.empty())
            throw JsonError(pointer, "a top-level member is qualified by its module");
        const char *ns = q.module.empty() ? parent_ns : namespace_of(q.module);
        const char *tag = keep(std::string(q.name));
        const Json &v = *m.value;
        if (v.is_null() && mode_ != JsonTree::Mode::request)
            throw JsonError(pointer, lone_null());
        if (v.is_object())
            return inner(*m.first, tag, ns, v, pointer);
        if (!v.is_array())
            return leaf(*m.first, tag, ns, v);
        if (is_empty_leaf(v))
            return leaf(*m.first, tag, ns, v[0]);
        const bool entries = v[0].is_object();
        for (std::size_t i = 0; i < m.count; i++) {
            const std::string at = pointer + "/" + std::to_string(i);
            const Json &e = v[i];
            if (e.is_array())
                throw JsonError(at, "arrays do not nest");
            if (e.is_null())
                throw JsonError(at, lone_null());
            if (e.is_object() != entries)
                throw JsonError(at, "an array holds list entries or leaf-list values, not both");
            if (entries)
                inner(m.first[i], tag, ns, e, at);
            else
                leaf(m.first[i], tag, ns, e);
        }
    }

    void inner(zel_map_node &n, const char *tag, const char *ns, const Json &obj, const std::string &pointer) {
        n.tag = tag;
        n.ns = ns;
        n.node_flags |= ZEL_NODE_HAS_CHILDREN;
        auto &kids = children(obj, ns, pointer, &n);
        n.children = kids.empty() ? nullptr : kids.data();
        n.child_count = static_cast<uint32_t>(kids.size());
    }

    const char *lone_null() const {
        return mode_ == JsonTree::Mode::request ? "null stands only alone, as null or [null]"
                                                : "null stands only alone, as [null]";
    }

    // v is a scalar, or the null of a leaf without value.
    void leaf(zel_map_node &n, const char *tag, const char *ns, const Json &v) {
        n.tag = tag;
        n.ns = ns;
        if (v.is_null())
            return; // an empty leaf, or a selection node, carries no value
        n.node_flags |= ZEL_NODE_HAS_VALUE;
        if (!v.is_string()) {
            n.value = keep(v.dump());
            return;
        }
        const std::string &s = v.get_ref<const std::string &>();
        const auto colon = s.find(':');
        const KnownModule *k = colon == std::string::npos ? nullptr : known_module(std::string_view(s).substr(0, colon));
        if (k == nullptr) {
            n.value = keep(s);
            return;
        }
        n.value = keep(s.substr(colon + 1));
        n.value_ns = namespace_of(k->module);
        n.node_flags2 |= ZEL_NODE2_VALUE_NS;
    }

    void annotate(std::string_view name, const Json &value, const std::vector<Member> &members,
                  zel_map_node *self, const std::string &pointer) {
        const std::string_view target = name.substr(1);
        if (target.empty()) {
            if (self == nullptr)
                throw JsonError(pointer, "\"@\" of the document annotates no node");
            return apply(*self, value, pointer);
        }
        const Member *m = nullptr;
        for (const Member &c : members)
            if (c.name == target)
                m = &c;
        if (m == nullptr)
            throw JsonError(pointer, "annotates no member \"" + std::string(target) + "\"");
        if (is_inner(*m->value))
            throw JsonError(pointer, "a container or list entry is annotated by the \"@\" inside it");
        if (!m->value->is_array() || is_empty_leaf(*m->value))
            return apply(*m->first, value, pointer);
        if (!value.is_array() || value.size() != m->count)
            throw JsonError(pointer, "a leaf-list is annotated by an array of one entry per value");
        for (std::size_t i = 0; i < m->count; i++)
            if (!value[i].is_null())
                apply(m->first[i], value[i], pointer + "/" + std::to_string(i));
    }

    void apply(zel_map_node &n, const Json &annotations, const std::string &pointer) {
        if (!annotations.is_object())
            throw JsonError(pointer, "annotations are a JSON object");
        for (const auto &[name, value] : annotations.items()) {
            const std::string at = pointer + pointer_token(name);
            if (split_name(name, at).module.empty())
                throw JsonError(at, "an annotation is qualified by its module");
            if (name != kOperationAnnotation)
                continue;
            const EditOperation *op = nullptr;
            for (const auto &e : kEditOperations)
                if (value.is_string() && e.name == value.get_ref<const std::string &>())
                    op = &e;
            if (op == nullptr)
                throw JsonError(at, "no edit operation: " + value.dump());
            n.operation = op->op;
            n.node_flags |= ZEL_NODE_HAS_OPERATION;
        }
    }

    const char *keep(std::string s) { return tree_.strings_.emplace_back(std::move(s)).c_str(); }

    const char *namespace_of(std::string_view module) {
        auto it = namespaces_.find(module);
        if (it == namespaces_.end())
            it = namespaces_.emplace(std::string(module), keep(module_namespace(module))).first;
        return it->second;
    }

    JsonTree &tree_;
    const JsonTree::Mode mode_;
    std::map<std::string, const char *, std::less<>> namespaces_;
};

JsonTree::JsonTree(std::string_view text, Mode mode) { JsonReader(*this, mode).document(parse_document(text)); }

std::unique_ptr<JsonTree> JsonTree::from_file(const std::string &path, Mode mode) {
    std::string text;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    bool ok = f != nullptr;
    for (char buf[65536]; ok;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f);
        text.append(buf, n);
        if (n < sizeof buf) {
            ok = !std::ferror(f);
            break;
        }
    }
    const int err = errno;
    if (f != nullptr)
        std::fclose(f);
    if (!ok)
        throw JsonError("", std::string("unreadable: ") + strerror(err));
    return std::make_unique<JsonTree>(text, mode);
}

} // namespace zel
