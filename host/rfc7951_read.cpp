// Reading RFC 7951 documents into input trees of zel_map_node records, as
// nlohmann's SAX parser reports them: each object's records are gathered on
// one scratch stack and copied to their own array when it closes, and a JSON
// pointer is built only for an error.
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "node_text_key.h"
#include "rfc7951.h"

namespace zel {

namespace {

// Annotation values only: small, read whole.  Member order is kept.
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

constexpr std::size_t kNone = SIZE_MAX;
constexpr char32_t kNoChar = 0xFFFFFFFF;

// A pointer names members by what they begin with: a pointer of long names
// would be as long as they are.
std::string pointer_token(std::string_view name) {
    std::string out = "/";
    for (char c : elide(name)) {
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

// A YANG identifier, as module names and node names are: a letter or "_",
// then letters, digits, "_", "-" and ".".
bool is_identifier(std::string_view s) {
    const auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    return !s.empty() && alpha(s[0]) && std::ranges::all_of(s.substr(1), [&alpha](char c) {
        return alpha(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

// "module:name" or "name", each an identifier; nothing else is a member
// name.
std::optional<QualifiedName> parse_name(std::string_view member) {
    const auto colon = member.find(':');
    QualifiedName q{{}, member};
    if (colon != std::string_view::npos)
        q = {member.substr(0, colon), member.substr(colon + 1)};
    if (!is_identifier(q.name) || (colon != std::string_view::npos && !is_identifier(q.module)))
        return std::nullopt;
    return q;
}

// The pointer is built only when member is no member name.
template <class Pointer> QualifiedName split_name(std::string_view member, const Pointer &pointer) {
    const std::optional<QualifiedName> q = parse_name(member);
    if (!q)
        throw JsonError(pointer(), "malformed member name \"" + elide(member) + "\"");
    return *q;
}

// The first character of s, valid UTF-8, that no YANG string holds: a C0
// control but tab, LF and CR, or a noncharacter (U+FDD0 to U+FDEF, and the
// last two code points of every plane).  None: U+FFFFFFFF.
constexpr auto kSuspectBytes = [] {
    std::array<bool, 256> suspect{};
    for (unsigned c = 0; c < 0x20; c++)
        suspect[c] = c != '\t' && c != '\n' && c != '\r';
    for (unsigned c = 0xEF; c < 0x100; c++)
        suspect[c] = true; // leads of U+F000 and beyond
    return suspect;
}();

char32_t unheld_char(std::string_view s) {
    const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    for (std::size_t i = 0; i < s.size(); i++) {
        // Eight printable ASCII bytes at a time: no byte below 0x20, none
        // with its high bit set.
        constexpr uint64_t kSpaces = 0x2020202020202020, kHighBits = 0x8080808080808080;
        for (uint64_t word; i + 8 <= s.size(); i += 8) {
            std::memcpy(&word, s.data() + i, 8);
            if (((word - kSpaces) | word) & kHighBits)
                break;
        }
        if (i == s.size())
            break;
        const unsigned char c = byte(i);
        if (!kSuspectBytes[c])
            continue;
        if (c < 0x20)
            return c;
        if (c == 0xEF) { // U+F000 to U+FFFF
            const char32_t cp = (char32_t{0xF} << 12) | (char32_t{byte(i + 1) & 0x3Fu} << 6) | (byte(i + 2) & 0x3Fu);
            if ((cp >= 0xFDD0 && cp <= 0xFDEF) || cp >= 0xFFFE)
                return cp;
        } else if (c >= 0xF0 && (byte(i + 1) & 0x0F) == 0x0F && byte(i + 2) == 0xBF && byte(i + 3) >= 0xBE) {
            return (char32_t{c & 0x07u} << 18) | (char32_t{byte(i + 1) & 0x3Fu} << 12) | 0xFC0 | (byte(i + 3) & 0x3Fu);
        }
    }
    return kNoChar;
}

// What the value of a member is, once read.
enum class Shape : uint8_t { leaf, empty_leaf, object, entries, values };

bool is_inner(Shape s) { return s == Shape::object || s == Shape::entries; }

enum class Scalar : uint8_t { null, string, number, boolean };

// nlohmann's message echoes the token it stopped in, whatever its length.
[[noreturn]] void malformed(const std::string &what) {
    const auto tail = what.find("] ");
    throw JsonError("", "malformed JSON: " +
                            elide_middle(tail == std::string::npos ? what : what.substr(tail + 2), 4 * kEchoMax));
}

} // namespace

const char *edit_operation_name(int32_t op) {
    for (const auto &e : kEditOperations)
        if (e.op == op)
            return e.name.data();
    return nullptr;
}

std::string module_namespace(std::string_view module) {
    if (const KnownModule *k = known_module(module))
        return std::string(k->ns);
    return "urn:ocbgp:module:" + std::string(module);
}

JsonError::JsonError(std::string pointer, const std::string &what)
    : std::runtime_error(pointer.empty() ? what : pointer + ": " + what), pointer_(std::move(pointer)) {}

const char *JsonTree::keep(std::string_view s) { return zel::keep(texts_, s); }

namespace {

// The records from one of `siblings` down to `target`, appended to chain.
bool chain_to(std::span<const zel_map_node> siblings, const zel_map_node &target,
              std::vector<const zel_map_node *> &chain) {
    for (const zel_map_node &n : siblings) {
        chain.push_back(&n);
        if (&n == &target || (n.children != nullptr && chain_to({n.children, n.child_count}, target, chain)))
            return true;
        chain.pop_back();
    }
    return false;
}

} // namespace

std::optional<std::string> JsonTree::pointer_of(const zel_map_node &record, const SchemaView *schema) const {
    std::vector<const zel_map_node *> chain;
    if (!chain_to(top_, record, chain))
        return std::nullopt;
    std::string pointer;
    std::span<const zel_map_node> siblings = top_;
    const char *parent_ns = nullptr;
    std::optional<SchemaView::Node> parent{SchemaView::Node{nullptr, "document", true}};
    for (const zel_map_node *n : chain) {
        const auto written = written_.find(n);
        const uint8_t how = written != written_.end() ? written->second : 0;
        std::string name = n->tag;
        if (n->ns != parent_ns || (how & kQualified) != 0) {
            const auto m = std::ranges::find(modules_, n->ns, &std::pair<const char *, const char *>::first);
            if (m != modules_.end())
                name.insert(0, std::string(m->second).append(":"));
        }
        pointer += pointer_token(name);
        // One of several instances is in an array; a lone one as the schema
        // has it, unless written otherwise.
        std::size_t index = 0, instances = 0;
        for (const zel_map_node &s : siblings) {
            if (s.tag != n->tag || s.ns != n->ns)
                continue;
            index += &s < n ? 1 : 0;
            instances++;
        }
        parent = schema != nullptr && parent ? schema->child(parent->node, n->ns, n->tag) : std::nullopt;
        if (instances > 1 || (parent && parent->multi()) != ((how & kArrayFlipped) != 0))
            pointer.append("/").append(std::to_string(index));
        siblings = {n->children, n->children != nullptr ? n->child_count : 0};
        parent_ns = n->ns;
    }
    return pointer;
}

// The SAX handler nlohmann's parser drives.  Throws JsonError.
class JsonReader {
  public:
    JsonReader(JsonTree &tree, JsonTree::Mode mode, const SchemaView *schema)
        : tree_(tree), mode_(mode), schema_(schema), types_(schema != nullptr && schema->types_values()) {}

    bool null() { return capturing() ? capture(nullptr) : scalar(Scalar::null, {}); }
    bool boolean(bool b) { return capturing() ? capture(b) : scalar(Scalar::boolean, b ? "true" : "false"); }
    bool number_integer(int64_t v) { return capturing() ? capture(v) : number(v); }
    bool number_unsigned(uint64_t v) { return capturing() ? capture(v) : number(v); }
    // Numbers keep the text they were written as.
    bool number_float(double v, const std::string &written) {
        return capturing() ? capture(v) : scalar(Scalar::number, written);
    }
    bool string(std::string &s) {
        refuse_unheld(s, steps_.size(), "a string");
        return capturing() ? capture(std::move(s)) : scalar(Scalar::string, s);
    }
    bool binary(Json::binary_t &) { return true; } // JSON text has none

    bool start_object(std::size_t) {
        if (capturing())
            return capture_open(Json::object());
        if (steps_.empty()) {
            open_step(true);
            objects_.emplace_back(nullptr, kNone, scratch_.size(), members_.size());
            objects_.back().schema = {nullptr, "document", true};
            return true;
        }
        check_shape(true);
        refuse_array_of_one();
        value_starts(Shape::entries);
        Object &parent = objects_.back();
        const std::size_t self = scratch_.size();
        zel_map_node &n = scratch_.emplace_back(record(parent));
        n.node_flags |= ZEL_NODE_HAS_CHILDREN;
        const char *ns = parent.member_ns;
        const std::optional<SchemaView::Node> schema = parent.member_schema;
        open_step(true);
        objects_.emplace_back(ns, self, scratch_.size(), members_.size());
        objects_.back().schema = schema;
        return true;
    }

    bool key(std::string &s) {
        refuse_unheld(s, steps_.size() - 1, "a member name");
        steps_.back().key = s;
        if (capturing())
            return capture_key(s);
        Object &o = objects_.back();
        if (o.entry_keys)
            o.entry_keys->clear(); // the entries of one list are those of one member
        if (s[0] == '@')
            return annotation_starts(o, s);
        const QualifiedName q = split_name(s, [this] { return pointer(); });
        if (o.self == kNone && q.module.empty())
            throw JsonError(pointer(), "a top-level member is qualified by its module");
        const Module *m = q.module.empty() ? nullptr : &module(q.module);
        if (m != nullptr && !m->in_schema && o.self != kNone) // the top member is the caller's to refuse
            throw JsonError(pointer(), "no module \"" + elide(q.module) + "\" in the model");
        const Name name{m == nullptr ? o.ns : m->ns, intern(q.name), false};
        if (given_before(o, name))
            throw JsonError(pointer(), "member given twice");
        o.tag = name.tag;
        o.member_ns = name.ns;
        o.member_schema.reset();
        if (schema_ != nullptr && o.schema) {
            o.member_schema = schema_->child(o.schema->node, o.member_ns, o.tag);
            if (!o.member_schema && o.self != kNone && m != nullptr && schema_->closes_modules())
                throw JsonError(pointer(), "module \"" + elide(q.module) + "\" has no node \"" + elide(q.name) +
                                               "\" here");
            if (!o.member_schema && o.self != kNone && o.member_ns == o.ns && mode_ == JsonTree::Mode::data_tree)
                note_unknown();
        }
        o.current = members_.size();
        const bool multi = o.member_schema && o.member_schema->multi();
        members_.push_back({name, scratch_.size(), 0, Shape::leaf, m != nullptr, multi});
        return true;
    }

    bool end_object() {
        if (capturing())
            return capture_close();
        Object &o = objects_.back();
        for (const Annotation &a : o.annotations)
            annotate(o, a, pointer(steps_.size() - 1) + pointer_token(a.name));
        if (!o.key_values.empty())
            check_entry_key(o);
        const std::size_t count = scratch_.size() - o.kids;
        const std::span kids(tree_.records_.allocate(count), count);
        std::copy(scratch_.begin() + static_cast<std::ptrdiff_t>(o.kids), scratch_.end(), kids.begin());
        note_writing(o, kids);
        scratch_.resize(o.kids);
        members_.resize(o.members);
        if (o.self == kNone)
            tree_.top_ = kids;
        else if (!kids.empty()) {
            scratch_[o.self].children = kids.data();
            scratch_[o.self].child_count = static_cast<uint32_t>(count);
        }
        objects_.pop_back();
        steps_.pop_back();
        element_done();
        return true;
    }

    bool start_array(std::size_t) {
        if (capturing())
            return capture_open(Json::array());
        if (steps_.empty())
            throw JsonError("", "a document is a JSON object");
        if (!steps_.back().object) {
            pending_null_check();
            throw JsonError(pointer(), "arrays do not nest");
        }
        Member &m = members_[objects_.back().current];
        m.first = scratch_.size();
        m.shape = Shape::values;
        open_step(false);
        return true;
    }

    bool end_array() {
        if (capturing())
            return capture_close();
        Object &o = objects_.back();
        Member &m = members_[o.current];
        if (!o.pending_null && steps_.back().index == 0)
            throw JsonError(pointer(steps_.size() - 1), "an empty array holds no list entry or leaf-list value");
        steps_.pop_back();
        if (o.pending_null) {
            check_shape(false);
            scratch_.push_back(record(o)); // [null]: a leaf without value
            m.count = 1;
            m.shape = Shape::empty_leaf;
            o.pending_null = false;
        }
        return true;
    }

  private:
    // One level of the JSON pointer being read.
    struct Step {
        bool object;
        std::string key;       // object: the member being read
        std::size_t index = 0; // array: the element being read
    };

    // What a member or annotation names in its object, however written: a
    // node by its namespace and tag, or ("@", tag null) the object itself.
    // An annotation of a malformed name names that (namespace null).
    struct Name {
        const char *ns, *tag; // interned
        bool annotation;
        bool operator==(const Name &) const = default;
    };

    struct NameHash {
        std::size_t operator()(const Name &n) const {
            return std::hash<const void *>()(n.ns) ^ (std::hash<const void *>()(n.tag) << 1) ^ n.annotation;
        }
    };

    struct Member {
        Name name;
        std::size_t first; // its first record in scratch_
        std::size_t count;
        Shape shape;
        bool qualified = false; // its name written with its module
        bool multi = false;     // the schema has it as a list or leaf-list
    };

    struct Annotation {
        const char *name; // as written
        Name target;
        Json value;
    };

    // A key leaf of a list entry, as given: its tag and canonical value.
    struct KeyValue {
        const char *tag = nullptr;  // null: not given
        std::string_view canonical; // kept by the tree
    };

    // A value as written: its schema node, its text and how it was written.
    struct TypedValue {
        const void *node;
        std::string_view text; // kept by the tree
        SchemaView::Encoding encoding;
        bool operator==(const TypedValue &) const = default;
    };

    // A value as its type reads it, as the records hold it: its canonical
    // text, or an identity's name and its module's namespace.
    struct ValueRead {
        const char *value; // kept by the tree
        const char *value_ns = nullptr;
        std::string_view canonical; // the whole canonical text, value in it
    };

    static constexpr std::size_t kTypedValuesKept = 4096;

    struct TypedValueHash {
        std::size_t operator()(const TypedValue &v) const {
            return NodeTextHash()({v.node, v.text}) ^ static_cast<std::size_t>(v.encoding);
        }
    };

    // An object being read.  Its records are scratch_[kids...], its members
    // members_[members...].
    struct Object {
        Object(const char *ns_, std::size_t self_, std::size_t kids_, std::size_t members_)
            : ns(ns_), self(self_), kids(kids_), members(members_) {}
        const char *ns;   // its namespace (null: the document)
        std::size_t self; // its own record in scratch_; kNone: the document
        std::size_t kids, members;
        std::size_t current = kNone; // the member being read, in members_
        const char *tag = nullptr, *member_ns = nullptr; // the current member's
        std::optional<SchemaView::Node> schema, member_schema; // its own and the current member's; none: unchecked
        bool pending_null = false; // its array began with a null
        std::vector<Annotation> annotations;
        std::unique_ptr<std::unordered_set<Name, NameHash>> names; // once there are many
        std::vector<KeyValue> key_values; // an entry of a keyed list: its keys, by place
        // The keys of the entries of its current member, a keyed list, so far.
        std::unique_ptr<std::unordered_set<std::string>> entry_keys;
    };

    // An annotation's value, read whole.
    struct Capture {
        const char *name;
        Name target;
        Json value;
        std::vector<Json *> open; // the objects and arrays not yet closed
        bool active = false;
    };

    static constexpr std::size_t kFewNames = 16;

    bool capturing() const { return capture_.active; }

    void open_step(bool object) {
        if (steps_.size() >= JsonTree::kMaxDepth)
            throw JsonError(pointer(), "nested deeper than " + std::to_string(JsonTree::kMaxDepth) +
                                           " objects and arrays, deeper than any node of the models");
        steps_.push_back({object, {}, 0});
    }

    // The pointer of the first n steps (default: all, the value being read).
    std::string pointer(std::size_t n) const {
        std::string p;
        for (std::size_t i = 0; i < n; i++)
            if (steps_[i].object)
                p.append(pointer_token(steps_[i].key));
            else
                p.append("/").append(std::to_string(steps_[i].index));
        return p;
    }
    std::string pointer() const { return pointer(steps_.size()); }

    // s, `what` read below the first `at` steps, holds only what a YANG
    // string can (U+0000 would end a C string early, too).
    void refuse_unheld(const std::string &s, std::size_t at, const char *what) const {
        const char32_t c = unheld_char(s);
        if (c == kNoChar)
            return;
        char code[16];
        snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        throw JsonError(pointer(at), std::string(what) + " holds " + code + ", which no YANG value or name can");
    }

    // The current member, in its parent's namespace below a node the schema
    // has, is none of the schema's.
    void note_unknown() {
        if (tree_.unknown_count_++ < JsonTree::kMaxNoted)
            tree_.unknown_.push_back(pointer());
    }

    // The element read now, of an array, stands for a container or leaf:
    // those are one instance, never an array.  [null] is an empty leaf.
    void refuse_array_of_one() const {
        const std::optional<SchemaView::Node> &s = objects_.back().member_schema;
        if (s && !s->multi() && !steps_.back().object)
            throw JsonError(pointer(steps_.size() - 1), std::string("an array where the model has a ") + s->kind);
    }

    const char *lone_null() const {
        return mode_ == JsonTree::Mode::request ? "null stands only alone, as null or [null]"
                                                : "null stands only alone, as [null]";
    }

    void pending_null_check() {
        if (!objects_.back().pending_null)
            return;
        steps_.back().index = 0;
        throw JsonError(pointer(), lone_null());
    }

    void element_done() {
        if (!steps_.empty() && !steps_.back().object)
            steps_.back().index++;
    }

    // Books the value that starts now: the current member's, or an element
    // (of the given shape) of its array.
    void value_starts(Shape element) {
        Object &o = objects_.back();
        Member &m = members_[o.current];
        if (steps_.back().object) {
            m.first = scratch_.size();
            m.count = 1;
            m.shape = element == Shape::entries ? Shape::object : Shape::leaf;
            return;
        }
        pending_null_check();
        if (steps_.back().index != 0 && m.shape != element)
            throw JsonError(pointer(), "an array holds list entries or leaf-list values, not both");
        m.shape = element;
        m.count++;
    }

    bool number(auto v) {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        return scalar(Scalar::number, {text, static_cast<std::size_t>(end - text)});
    }

    bool scalar(Scalar kind, std::string_view text) {
        if (steps_.empty())
            throw JsonError("", "a document is a JSON object");
        Object &o = objects_.back();
        const bool element = !steps_.back().object;
        if (element)
            pending_null_check();
        if (kind == Scalar::null && element && steps_.back().index == 0) {
            o.pending_null = true; // [null] is a leaf without value; more is an error
            steps_.back().index++;
            return true;
        }
        if (kind == Scalar::null && (element || mode_ != JsonTree::Mode::request))
            throw JsonError(pointer(), lone_null());
        check_shape(false);
        refuse_array_of_one();
        value_starts(Shape::values);
        leaf(scratch_.emplace_back(record(o)), kind, text);
        element_done();
        return true;
    }

    // The value read now is an object (or else a value) of the current member.
    void check_shape(bool object) const {
        const std::optional<SchemaView::Node> &s = objects_.back().member_schema;
        if (s && s->inner != object)
            throw JsonError(pointer(), std::string(object ? "an object" : "a value") + " where the model has a " +
                                           s->kind);
    }

    // A record of the current member of o: its tag and namespace.
    static zel_map_node record(const Object &o) {
        zel_map_node n{};
        n.tag = o.tag;
        n.ns = o.member_ns;
        return n;
    }

    void leaf(zel_map_node &n, Scalar kind, std::string_view text) {
        if (kind == Scalar::null)
            return; // a selection node carries no value
        n.node_flags |= ZEL_NODE_HAS_VALUE;
        const std::optional<SchemaView::Node> &s = objects_.back().member_schema;
        if (types_ && s) {
            const ValueRead v = typed_value(*s, kind, text);
            n.value = v.value;
            if (v.value_ns != nullptr) {
                n.value_ns = v.value_ns;
                n.node_flags2 |= ZEL_NODE2_VALUE_NS;
            }
            return;
        }
        const char *kept = tree_.keep(text);
        const auto colon = text.find(':');
        const bool may_be_identity = schema_ == nullptr || (s && s->identity);
        const KnownModule *k = kind != Scalar::string || colon == std::string_view::npos || !may_be_identity
                                   ? nullptr
                                   : known_module(text.substr(0, colon));
        if (k == nullptr) {
            n.value = kept;
            return;
        }
        n.value = kept + colon + 1;
        n.value_ns = module(k->module).ns;
        n.node_flags2 |= ZEL_NODE2_VALUE_NS;
    }

    // The value read now, of the current member, leaf s, as its type reads
    // it; a key's canonical form is kept for its entry.  Each distinct value
    // of a leaf is typed once, of the first kTypedValuesKept: beyond, a
    // request's values are mostly each route's own (its prefix), which the
    // map would only hold.
    ValueRead typed_value(const SchemaView::Node &s, Scalar kind, std::string_view text) {
        using Encoding = SchemaView::Encoding;
        const Encoding encoding = kind == Scalar::string   ? Encoding::string
                                  : kind == Scalar::number ? Encoding::number
                                                           : Encoding::boolean;
        const auto cached = typed_.find({s.node, text, encoding});
        const ValueRead v = cached != typed_.end() ? cached->second : read_value(s, kind, encoding, text);
        if (s.key >= 0) {
            Object &o = objects_.back();
            o.key_values.resize(o.schema->keys);
            o.key_values[static_cast<std::size_t>(s.key)] = {o.tag, v.canonical};
        }
        return v;
    }

    // text typed, refused when its type refuses it, and booked while there
    // is room.
    ValueRead read_value(const SchemaView::Node &s, Scalar kind, SchemaView::Encoding encoding,
                         std::string_view text) {
        SchemaView::Typed typed;
        std::string why;
        if (!schema_->takes(s, encoding, text, typed, why)) {
            const std::string echo = kind == Scalar::string ? "\"" + elide(text) + "\"" : elide(text);
            throw JsonError(pointer(), "value " + echo + " rejected: " + why);
        }
        // The text as written is kept only as the canonical one or to book it.
        const bool books = typed_.size() < kTypedValuesKept;
        const bool as_written = typed.canonical == text;
        const char *kept = as_written || books ? tree_.keep(text) : nullptr;
        const char *canonical = as_written ? kept : tree_.keep(typed.canonical);
        ValueRead v{canonical, nullptr, {canonical, typed.canonical.size()}};
        if (const auto colon = v.canonical.find(':'); typed.identity && colon != std::string_view::npos) {
            v.value = canonical + colon + 1;
            v.value_ns = module(v.canonical.substr(0, colon)).ns;
        }
        if (books)
            typed_.emplace(TypedValue{s.node, {kept, text.size()}, encoding}, v);
        return v;
    }

    // A list entry o whose keys are all given has a key no entry before it
    // in its array has (RFC 7950 section 7.8.2).
    void check_entry_key(const Object &o) {
        std::string key;
        for (const KeyValue &k : o.key_values) {
            if (k.tag == nullptr)
                return;
            key.append(k.canonical).push_back('\0');
        }
        Object &parent = objects_[objects_.size() - 2];
        if (!parent.entry_keys)
            parent.entry_keys = std::make_unique<std::unordered_set<std::string>>();
        if (parent.entry_keys->insert(std::move(key)).second)
            return;
        std::string predicates;
        for (const KeyValue &k : o.key_values)
            predicates += key_predicate_echo(k.tag, k.canonical);
        throw JsonError(pointer(steps_.size() - 1), "a second entry with the key " + predicates);
    }

    // What JsonTree::pointer_of() cannot tell from o's records, now kids,
    // and the schema: a lone instance written otherwise than the schema has
    // it (an array of one of a leaf or unknown member, a list or leaf-list
    // as one instance), a name qualified by its parent's own module.
    void note_writing(const Object &o, std::span<zel_map_node> kids) {
        for (const Member &m : std::span(members_).subspan(o.members)) {
            const std::span records = kids.subspan(m.first - o.kids, m.count);
            const bool array = m.shape == Shape::entries || m.shape == Shape::values;
            if (m.count == 1 && m.shape != Shape::empty_leaf && array != m.multi)
                tree_.written_[records.data()] |= JsonTree::kArrayFlipped;
            if (m.qualified && m.name.ns == o.ns)
                for (const zel_map_node &r : records)
                    tree_.written_[&r] |= JsonTree::kQualified;
        }
    }

    // Whether o has a member or annotation of this name already; books it
    // otherwise.
    bool given_before(Object &o, const Name &name) {
        if (o.names)
            return !o.names->insert(name).second;
        const auto members = std::span(members_).subspan(o.members);
        const bool seen = std::ranges::any_of(members, [&name](const Member &m) { return m.name == name; }) ||
                          std::ranges::any_of(o.annotations, [&name](const Annotation &a) { return a.target == name; });
        if (!seen && members.size() + o.annotations.size() >= kFewNames) {
            o.names = std::make_unique<std::unordered_set<Name, NameHash>>();
            for (const Member &m : members)
                o.names->insert(m.name);
            for (const Annotation &a : o.annotations)
                o.names->insert(a.target);
            o.names->insert(name);
        }
        return seen;
    }

    // ---- annotation values ----------------------------------------------

    // Where the captured value read now goes.
    Json &capture_slot() {
        if (capture_.open.empty())
            return capture_.value;
        Json &parent = *capture_.open.back();
        return parent.is_object() ? parent[steps_.back().key] : parent.emplace_back();
    }

    bool capture(Json v) {
        capture_slot() = std::move(v);
        if (capture_.open.empty())
            capture_done();
        else
            element_done();
        return true;
    }

    bool capture_open(Json container) {
        Json &at = capture_slot();
        at = std::move(container);
        open_step(at.is_object());
        capture_.open.push_back(&at);
        return true;
    }

    bool capture_key(const std::string &s) {
        if (capture_.open.back()->contains(s))
            throw JsonError(pointer(), "member given twice");
        (*capture_.open.back())[s] = nullptr;
        return true;
    }

    bool capture_close() {
        capture_.open.pop_back();
        steps_.pop_back();
        if (capture_.open.empty())
            capture_done();
        else
            element_done();
        return true;
    }

    void capture_done() {
        capture_.active = false;
        objects_.back().annotations.push_back({capture_.name, capture_.target, std::move(capture_.value)});
    }

    // Member s of o, "@" or "@member", begins an annotation, its value read
    // whole.
    bool annotation_starts(Object &o, const std::string &s) {
        const std::string_view target = std::string_view(s).substr(1);
        Name name{nullptr, nullptr, true};
        if (const std::optional<QualifiedName> q = parse_name(target))
            name = {q->module.empty() ? o.ns : module(q->module).ns, intern(q->name), true};
        else if (!target.empty())
            name.tag = intern(target);
        if (given_before(o, name))
            throw JsonError(pointer(), "member given twice");
        capture_ = {intern(s), name, Json(), {}, true};
        o.current = kNone;
        return true;
    }

    // Applies annotation a of object o.
    void annotate(Object &o, const Annotation &a, const std::string &pointer) {
        const Json &value = a.value;
        if (a.target.tag == nullptr) {
            if (o.self == kNone)
                throw JsonError(pointer, "\"@\" of the document annotates no node");
            return apply(scratch_[o.self], value, pointer);
        }
        const Member *m = nullptr;
        for (const Member &c : std::span(members_).subspan(o.members))
            if (c.name.ns == a.target.ns && c.name.tag == a.target.tag)
                m = &c;
        if (m == nullptr)
            throw JsonError(pointer, "annotates no member \"" + elide(a.name + 1) + "\"");
        if (is_inner(m->shape))
            throw JsonError(pointer, "a container or list entry is annotated by the \"@\" inside it");
        if (m->shape != Shape::values)
            return apply(scratch_[m->first], value, pointer);
        if (!value.is_array() || value.size() != m->count)
            throw JsonError(pointer, "a leaf-list is annotated by an array of one entry per value");
        for (std::size_t i = 0; i < m->count; i++)
            if (!value[i].is_null())
                apply(scratch_[m->first + i], value[i], pointer + "/" + std::to_string(i));
    }

    void apply(zel_map_node &n, const Json &annotations, const std::string &pointer) {
        if (!annotations.is_object())
            throw JsonError(pointer, "annotations are a JSON object");
        for (const auto &[name, value] : annotations.items()) {
            const std::string at = pointer + pointer_token(name);
            if (split_name(name, [&at] { return at; }).module.empty())
                throw JsonError(at, "an annotation is qualified by its module");
            if (name != kOperationAnnotation)
                continue;
            const EditOperation *op = nullptr;
            for (const auto &e : kEditOperations)
                if (value.is_string() && e.name == value.get_ref<const std::string &>())
                    op = &e;
            if (op == nullptr)
                throw JsonError(at, "no edit operation: " + elide(value.dump()));
            n.operation = op->op;
            n.node_flags |= ZEL_NODE_HAS_OPERATION;
        }
    }

    // ---- strings ----------------------------------------------------------

    // One copy of each member name and tag.
    const char *intern(std::string_view s) {
        const auto it = names_.find(s);
        if (it != names_.end())
            return it->data();
        const char *copy = tree_.keep(s);
        names_.insert({copy, s.size()});
        return copy;
    }

    struct Module {
        const char *ns;
        bool in_schema; // the schema has it; without a schema, any
    };

    const Module &module(std::string_view name) {
        auto it = modules_.find(name);
        if (it == modules_.end()) {
            it = modules_
                     .emplace(std::string(name),
                              Module{tree_.keep(schema_ != nullptr ? schema_->module_namespace(name)
                                                                   : module_namespace(name)),
                                     schema_ == nullptr || schema_->has_module(name)})
                     .first;
            tree_.modules_.emplace_back(it->second.ns, tree_.keep(name));
        }
        return it->second;
    }

    JsonTree &tree_;
    const JsonTree::Mode mode_;
    const SchemaView *schema_;
    const bool types_; // the schema types values
    std::unordered_map<TypedValue, ValueRead, TypedValueHash> typed_;
    std::vector<Step> steps_;
    std::vector<Object> objects_;
    std::vector<zel_map_node> scratch_;
    std::vector<Member> members_;
    Capture capture_;
    std::unordered_set<std::string_view> names_;
    std::map<std::string, Module, std::less<>> modules_;
};

namespace {

// How the lexer's input tracker sees a byte.  In a string only those from
// quote on matter.
enum class ByteKind : uint8_t { other, blank, number, quote, backslash, nul };

constexpr auto kByteKinds = [] {
    std::array<ByteKind, 256> kinds{};
    for (const unsigned char c : {' ', '\t', '\n', '\r'})
        kinds[c] = ByteKind::blank;
    kinds['"'] = ByteKind::quote;
    kinds['\\'] = ByteKind::backslash;
    kinds['-'] = ByteKind::number;
    for (unsigned c = '0'; c <= '9'; c++)
        kinds[c] = ByteKind::number;
    kinds[0] = ByteKind::nul;
    return kinds;
}();

ByteKind kind_of(char c) { return kByteKinds[static_cast<unsigned char>(c)]; }

} // namespace

// The text nlohmann's lexer reads, block by block: the whole of a string,
// or a stream read as the lexer goes, so that a file is never held whole and
// bad input fails at its first bad byte.  A NUL byte, which the lexer would
// take for the end of the text, ends its block early and is refused where it
// stands.
//
// The lexer keeps every byte it reads for its messages, blanks between
// tokens too, until the next string or number begins.  So that it keeps
// about one token however long a run of blanks, it is handed at most
// kBlanksHanded of them since a string or number last began, and past that
// only the first blank of each run (which still parts two tokens).  A
// string's blanks are its value and always handed: strings are followed
// ahead of the lexer, which agrees with this until it has refused the text.
// Skipped blanks all stand before wherever the lexer may stop next, so a
// refusal is placed in the text by adding them to what the lexer read.
class TextSource {
  public:
    explicit TextSource(std::string_view text) : text_(text) {}
    explicit TextSource(std::FILE *stream) : stream_(stream), buffer_(new char[kBlock]) {}

    // Over the text, for nlohmann's iterator pair.  Like
    // std::istreambuf_iterator, the comparison with the end reads on when a
    // span is used up: the lexer compares before it takes each byte.
    class Iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char *;
        using reference = const char &;

        Iterator() = default;
        explicit Iterator(TextSource &source) : source_(&source) {}
        reference operator*() const { return *at_; }
        Iterator &operator++() {
            ++at_;
            return *this;
        }
        bool operator!=(const Iterator &) { return at_ != stop_ || (source_ != nullptr && source_->next(at_, stop_)); }

      private:
        TextSource *source_ = nullptr;
        const char *at_ = nullptr, *stop_ = nullptr; // the bytes of the span not yet read
    };

    Iterator begin() { return Iterator(*this); }
    static Iterator end() { return {}; }

    // nlohmann's message of refusal e, its position said of the text rather
    // than of what the lexer was handed.  Where nothing was skipped, as
    // nlohmann wrote it.
    std::string placed(const nlohmann::detail::exception &e) const {
        std::string what = e.what();
        const auto *error = dynamic_cast<const nlohmann::detail::parse_error *>(&e);
        constexpr std::string_view kAt = "parse error at ";
        const std::size_t at = what.find(kAt);
        const std::size_t end = what.find(": ", at);
        if (skipped_ == 0 || error == nullptr || at == std::string::npos || end == std::string::npos)
            return what;
        // Column 0 is where a newline was read, or one was read and given
        // back (nlohmann does not count the line's bytes again): the same in
        // the text.
        const bool column_zero = std::string_view(what).substr(0, end).ends_with(", column 0");
        return what.substr(0, at + kAt.size()) + position(error->byte + skipped_, column_zero) + what.substr(end);
    }

  private:
    static constexpr std::size_t kBlock = 1 << 16;
    static constexpr std::size_t kBlanksHanded = 4096;

    // Newlines: how many before a point of the text, and the offset of the
    // line it is in.
    struct Lines {
        std::size_t count = 0, start = 0;
    };

    // The strings and blanks of what was handed so far.
    struct Tracker {
        bool in_string = false, escaped = false;
        bool in_blanks = false; // the last byte was a blank outside strings
        std::size_t blanks_left = kBlanksHanded;
    };

    // The span [at, stop) used up: the next one, of the bytes up to the end
    // of their block, a NUL byte or the first blank not to hand; false at
    // the end of the text.  Out of line, so that the lexer's byte loop keeps
    // the iterator's compare inline.
    [[gnu::noinline]] bool next(const char *&at, const char *&stop) {
        for (const char *from = stop;;) {
            if (from == end_) {
                if (!fill()) {
                    at = stop = end_;
                    return false;
                }
                from = block_;
            }
            stop = span_end(from);
            if (stop != from) {
                at = from;
                return true;
            }
            if (*from == '\0')
                refuse_nul(from);
            from = skip_blanks(from);
        }
    }

    // Where the span from `from` ends, the tracker following its bytes.
    const char *span_end(const char *from) {
        Tracker t = tracker_;
        const char *at = from;
        for (; at != end_; ++at) {
            if (t.in_string && !t.escaped) {
                at = std::find_if(at, end_, [](char c) { return kind_of(c) >= ByteKind::quote; });
                if (at == end_)
                    break;
            }
            const ByteKind kind = kind_of(*at);
            if (kind == ByteKind::nul)
                break;
            if (t.escaped) {
                t.escaped = false;
            } else if (t.in_string) {
                t.in_string = kind != ByteKind::quote;
                t.escaped = kind == ByteKind::backslash;
            } else if (kind == ByteKind::blank) {
                if (t.blanks_left == 0 && t.in_blanks)
                    break;
                t.blanks_left -= t.blanks_left != 0;
                t.in_blanks = true;
            } else {
                t.in_blanks = false;
                if (kind == ByteKind::quote || kind == ByteKind::number) { // the lexer's token starts anew
                    t.in_string = kind == ByteKind::quote;
                    t.blanks_left = kBlanksHanded;
                }
            }
        }
        tracker_ = t;
        return at;
    }

    // Past the blanks of the block from `from` on, counted as skipped.
    const char *skip_blanks(const char *from) {
        const char *at = std::find_if(from, end_, [](char c) { return kind_of(c) != ByteKind::blank; });
        skipped_ += static_cast<std::size_t>(at - from);
        return at;
    }

    // The next block, the one before counted into the position; false at
    // the end of the text.
    bool fill() {
        lines_ = lines_before(end_);
        offset_ += static_cast<std::size_t>(end_ - block_);
        block_ = end_;
        if (done_) {
            if (error_ != 0)
                throw JsonError("", std::string("unreadable: ") + strerror(error_));
            return false;
        }
        if (stream_ == nullptr) {
            done_ = true;
            block_ = text_.data();
            end_ = block_ + text_.size();
            return block_ != end_;
        }
        errno = 0;
        const std::size_t n = std::fread(buffer_.get(), 1, kBlock, stream_);
        if (n < kBlock) {
            done_ = true;
            if (std::ferror(stream_))
                error_ = errno != 0 ? errno : EIO;
        }
        if (n == 0)
            return fill();
        block_ = buffer_.get();
        end_ = block_ + n;
        return true;
    }

    // The lines of the text before `to`, a point of the block.
    Lines lines_before(const char *to) const {
        Lines lines = lines_;
        for (const char *at = block_; at != to; at++) {
            at = static_cast<const char *>(std::memchr(at, '\n', static_cast<std::size_t>(to - at)));
            if (at == nullptr)
                break;
            lines.count++;
            lines.start = offset_ + static_cast<std::size_t>(at - block_) + 1;
        }
        return lines;
    }

    // Where the lexer stands once it has read `read` bytes of the text, as
    // nlohmann's messages say where: the line from 1, and the bytes of that
    // line read.  The end of the text is read as one byte more.  The lexer
    // stops only in a block it has read a byte of, and gives back at most
    // that byte, so `read` never lies before the block.
    std::string position(std::size_t read, bool column_zero = false) const {
        const std::size_t in_block = std::min(read - offset_, static_cast<std::size_t>(end_ - block_));
        const Lines lines = lines_before(block_ + in_block);
        return "line " + std::to_string(lines.count + 1) + ", column " +
               std::to_string(column_zero ? 0 : read - lines.start);
    }

    [[noreturn]] void refuse_nul(const char *nul) const {
        throw JsonError("", "malformed JSON: parse error at " +
                                position(offset_ + static_cast<std::size_t>(nul - block_) + 1) +
                                ": a NUL byte, which no JSON text holds");
    }

    std::string_view text_;
    std::FILE *stream_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    const char *block_ = nullptr, *end_ = nullptr;
    bool done_ = false; // no block after this one
    int error_ = 0;     // the errno of a failed read, thrown once its bytes are read
    // Of block_ in the text: its offset, and the lines before it.
    std::size_t offset_ = 0;
    Lines lines_;
    Tracker tracker_;
    std::size_t skipped_ = 0; // blanks of the text not handed to the lexer
};

// The reader of a text: nlohmann's refusals are placed in the text.
class TextReader final : public JsonReader {
  public:
    TextReader(JsonTree &tree, JsonTree::Mode mode, const SchemaView *schema, const TextSource &text)
        : JsonReader(tree, mode, schema), text_(text) {}

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &e) {
        malformed(text_.placed(e));
    }

  private:
    const TextSource &text_;
};

void JsonTree::read(TextSource &text, Mode mode, const SchemaView *schema) {
    TextReader reader(*this, mode, schema, text);
    try {
        nlohmann::json::sax_parse(text.begin(), TextSource::end(), &reader);
    } catch (const nlohmann::json::exception &e) {
        malformed(e.what()); // whatever else nlohmann throws is JsonError too
    }
}

JsonTree::JsonTree(std::string_view text, Mode mode, const SchemaView *schema) {
    TextSource source(text);
    read(source, mode, schema);
}

std::unique_ptr<JsonTree> JsonTree::from_stream(std::FILE *stream, Mode mode, const SchemaView *schema) {
    TextSource source(stream);
    std::unique_ptr<JsonTree> tree(new JsonTree());
    tree->read(source, mode, schema);
    return tree;
}

std::unique_ptr<JsonTree> JsonTree::from_file(const std::string &path, Mode mode, const SchemaView *schema) {
    struct Close {
        void operator()(std::FILE *f) const { std::fclose(f); }
    };
    const std::unique_ptr<std::FILE, Close> f(std::fopen(path.c_str(), "rb"));
    if (f == nullptr)
        throw JsonError("", std::string("unreadable: ") + strerror(errno));
    return from_stream(f.get(), mode, schema);
}

} // namespace zel
