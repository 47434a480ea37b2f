// RFC 7951 JSON for the stand-in host: input trees read from JSON text
// (against a schema, when given one), and OpenConfig output trees typed
// against the published model and printed as JSON or XML.
#ifndef ZEL_RFC7951_H
#define ZEL_RFC7951_H

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "arena.h"
#include "text_output.h"
#include "zel_host.h"

namespace zel {

// The namespace URI a member name's module stands for.  Modules the mapping
// knows have their published URI; any other module gets one of its own,
// "urn:ocbgp:module:<name>", so that its data stay foreign.
std::string module_namespace(std::string_view module);

// How much of an input text a message echoes.
constexpr std::size_t kEchoMax = 128;

// s as a message echoes it, whatever it holds: one line of valid UTF-8,
// each control character (C0, DEL, C1) as its JSON escape ("\n", "\u001b"),
// each byte of ill-formed UTF-8 as "\xNN", cut to at most max bytes of
// that on the boundary of what one character shows as, "…" marking the cut.
// What it makes it leaves as it is, so a message of echoes may go through
// it again, as the runner's last guard does.  Every piece of input a message
// holds goes through one of these.
std::string elide(std::string_view s, std::size_t max = kEchoMax);
// The same, the cut in the middle: both ends of a message are kept.
std::string elide_middle(std::string_view s, std::size_t max);
// The same as a JSON string, quotes included: '"' and '\' escaped too.
std::string elide_quoted(std::string_view s, std::size_t max = kEchoMax);

// The annotation that carries a node's edit operation, and the name the
// reader reads for each ZEL_OP_* code (null for one it has none for).
inline constexpr std::string_view kOperationAnnotation = "ietf-netconf:operation";
const char *edit_operation_name(int32_t op);

// A document RFC 7951 does not allow.  pointer() is the JSON pointer of the
// offending member ("" for the document itself).
class JsonError : public std::runtime_error {
  public:
    JsonError(std::string pointer, const std::string &what);
    const std::string &pointer() const { return pointer_; }

  private:
    std::string pointer_;
};

// A schema a document is read against: a member the schema has as a
// container or list (an inner node) must be an object, a list also an array
// of them; one it has as a leaf or leaf-list must not be one, and a leaf is
// no array but [null].  A string is an identity only where the schema has a
// leaf whose values may be identities.  A schema that types values has each
// value of its leaves checked and read in its canonical form, and two
// entries of one key of its keyed lists refused; one that knows its modules
// has a member of any other module refused, and one that closes its modules
// also a member named with a module that has no such node where it stands.
// Members the schema does not have are not checked otherwise, nor anything
// below them.
class SchemaView {
  public:
    struct Node {
        const void *node; // handed back as a parent
        const char *kind; // "container", "list", "leaf" or "leaf-list"
        bool inner;
        bool identity = false; // a leaf or leaf-list whose values may be identities
        uint16_t keys = 0;     // a list: how many key leaves it has
        int16_t key = -1;      // a key leaf: its place among its list's keys

        // A list or leaf-list: an array of instances, or one.
        bool multi() const {
            const std::string_view k = kind;
            return k == "list" || k == "leaf-list";
        }
    };

    // How a value is written in JSON (RFC 7951 section 6).
    enum class Encoding : uint8_t { string, number, boolean };

    // A value as its type takes it.
    struct Typed {
        std::string canonical; // an identity's as "module:NAME"
        bool identity = false;
    };

    virtual ~SchemaView() = default;
    // The schema node of child `tag` in namespace ns below parent (null: at
    // the top); none when the schema has no such node.
    virtual std::optional<Node> child(const void *parent, const char *ns, const char *tag) const = 0;

    // Whether takes() can refuse a value.
    virtual bool types_values() const { return false; }
    // Whether the type of leaf or leaf-list `leaf` takes text, written as
    // `encoding`: if so, *typed is set to the value as the type takes it; if
    // not, why to the reason.
    virtual bool takes(const Node & /*leaf*/, Encoding /*encoding*/, std::string_view text, Typed &typed,
                       std::string & /*why*/) const {
        typed = {std::string(text), false};
        return true;
    }
    // Whether the schema has module `name`, if maybe no node of it.
    virtual bool has_module(std::string_view /*name*/) const { return true; }
    // The namespace of the nodes of module `name`.
    virtual std::string module_namespace(std::string_view name) const { return zel::module_namespace(name); }
    // Whether a member named with a module must be a node of that module
    // where it stands, when its parent is one of the schema's nodes.
    virtual bool closes_modules() const { return false; }
};

// "[name='value']", or with double quotes when value holds a single one:
// whole, as libyang takes it.
std::string key_predicate(std::string_view name, std::string_view value);
// The same as a message shows it, the value echoed by elide().
std::string key_predicate_echo(std::string_view name, std::string_view value);

class TextSource;

// An input tree of zel_map_node records read from an RFC 7951 document.
// The records, their child arrays and their strings live as long as the
// object, which therefore cannot be copied or moved.
//
// - "module:name" gives the node and its unqualified descendants the
//   module's namespace;
// - an object is a container or list entry (ZEL_NODE_HAS_CHILDREN), an
//   array of objects that many list entries, an array of scalars that many
//   leaf-list members, all siblings of one tag;
// - a scalar is a leaf value (numbers as written, true/false), [null] an
//   empty leaf without value; in a request a bare null is a leaf without
//   value too (a selection node), where a data tree refuses it;
// - a string "module:NAME" whose module is one the mapping knows is an
//   identity: value NAME, value_ns that module's URI, ZEL_NODE2_VALUE_NS;
//   read against a schema, only where the schema's leaf may hold identities
//   (elsewhere a string keeps all its text);
// - "ietf-netconf:operation" in "@" (for the object it stands in) or in
//   "@member" (for a leaf, or per member of a leaf-list when an array) sets
//   operation and ZEL_NODE_HAS_OPERATION.  Other annotations are ignored.
//
// The document is read as it is parsed, without a JSON tree in between, so
// the cost stays linear in its size; a stream is parsed as it is read, in
// blocks, never held whole.  Refused while reading: a NUL byte anywhere
// (no JSON text holds one; nlohmann's lexer would take it for the end of
// the text), where it stands; objects and arrays nested deeper than
// kMaxDepth; in a string or member name, a
// character no YANG string holds (C0 controls but tab, LF and CR, U+0000
// among them, and the Unicode noncharacters); a member name that is no
// "module:identifier" or "identifier" (but annotations, "@" and "@member");
// a member given twice: one of the same namespace and name, qualified or not
// ("med" and "m:med" in an object of module m), and an annotation of the
// same member ("@med" and "@m:med").
class JsonTree {
  public:
    // What the document holds: a data tree, or a request (a subtree filter:
    // selection nodes, content-match values, edit operations).
    enum class Mode { data_tree, request };

    // The deepest node of either model is 16 objects and arrays down; the
    // rest is margin for foreign subtrees and annotations.
    static constexpr std::size_t kMaxDepth = 64;

    // Throws JsonError.  With a schema, also for members of a shape it
    // refuses.
    explicit JsonTree(std::string_view text, Mode mode = Mode::data_tree, const SchemaView *schema = nullptr);
    // Throws JsonError; the caller names the file.
    static std::unique_ptr<JsonTree> from_file(const std::string &path, Mode mode = Mode::data_tree,
                                               const SchemaView *schema = nullptr);
    // The same from a stream, read from where it stands to its end.
    static std::unique_ptr<JsonTree> from_stream(std::FILE *stream, Mode mode = Mode::data_tree,
                                                 const SchemaView *schema = nullptr);

    JsonTree(const JsonTree &) = delete;
    JsonTree &operator=(const JsonTree &) = delete;

    // The document's top-level nodes, in document order.
    std::span<zel_map_node> top() { return top_; }

    // A data tree read against a schema: the JSON pointers of the first
    // kMaxNoted members, in their parent's namespace below a node the schema
    // has, that the schema does not have, and how many there are in all.  A
    // request notes none: its walk reads every member it is given.
    static constexpr std::size_t kMaxNoted = 16;
    std::span<const std::string> unknown_members() const { return unknown_; }
    std::size_t unknown_member_count() const { return unknown_count_; }

    // The JSON pointer of one of the tree's records as the document wrote
    // it, the tree having been read against schema; none for a record of
    // another tree.  Linear in the tree.
    std::optional<std::string> pointer_of(const zel_map_node &record, const SchemaView *schema) const;

  private:
    friend class JsonReader;
    JsonTree() = default;
    // How a record was written where its records and the schema do not
    // tell: a lone instance in an array where the schema has no list or
    // leaf-list, or alone where it has one; a name qualified by its
    // parent's module.
    static constexpr uint8_t kArrayFlipped = 1, kQualified = 2;
    void read(TextSource &text, Mode mode, const SchemaView *schema);
    // A NUL-terminated copy of s that lives as long as the tree.
    const char *keep(std::string_view s);

    Arena<zel_map_node> records_; // each object's children side by side
    Arena<char> texts_;           // keep()'s copies
    std::span<zel_map_node> top_;
    std::vector<std::string> unknown_;
    std::size_t unknown_count_ = 0;
    std::unordered_map<const zel_map_node *, uint8_t> written_;
    std::vector<std::pair<const char *, const char *>> modules_; // namespace and name, as read
};

// The published OpenConfig model loaded into libyang, to type, validate and
// print output trees.
class OcModel {
  public:
    enum class Format { json, xml };

    static constexpr std::size_t kAlwaysValidate = SIZE_MAX;

    struct PrintOptions {
        Format format = Format::json;
        // Validate the whole tree with libyang too when no list in it holds
        // more entries than this under one parent (0: never).  libyang 2.1
        // builds a keyless list in time that grows with the square of its
        // length.
        std::size_t validate_up_to = kAlwaysValidate;
        // Told each stage as it begins: "typing the output", "validating the
        // output", "printing the output".
        void (*on_stage)(const char *doing) = nullptr;
    };

    // $OCBGP_YANG_DIR when set, else the directory the build was configured
    // with.  Throws std::runtime_error when it is set but empty.
    static std::string default_dir();

    // Loads the package in dir: openconfig-rib-bgp, its augment
    // openconfig-rib-bgp-ext and the type modules whose identities its
    // values name implemented, what they import as their imports need.
    // Throws std::runtime_error naming dir, and why, when they cannot be
    // loaded; std::bad_alloc when memory runs out.
    explicit OcModel(const std::string &dir = default_dir());
    ~OcModel();
    OcModel(const OcModel &) = delete;
    OcModel &operator=(const OcModel &) = delete;

    // The output tree below root as a document, written to out.  Every
    // node is typed against the compiled model first, in time linear in
    // the tree: its schema node, its value against the node's type (printed
    // in canonical form), the keys of each list entry, one instance of each
    // container and leaf and one entry of each key.  Validation by libyang
    // adds what only a data tree shows (`when` conditions and every other
    // constraint of the model).  A node or value the model refuses, or a
    // tree that fails validation, throws std::runtime_error naming the data
    // path before anything is written; a failed write throws WriteError.
    void print(const OutNode &root, const PrintOptions &options, TextOutput &out) const;
    // The same, always validated, as a string.
    std::string print(const OutNode &root, Format format) const;

    // The model as the JSON reader checks requests against it.
    const SchemaView &schema() const { return *schema_; }

    // The document as libyang prints it from a data tree of its own, which
    // print() matches byte for byte in a process whose time zone is UTC
    // (libyang writes dates in local time): for tests.  Quadratic in long
    // keyless lists.
    std::string print_by_libyang(const OutNode &root, Format format) const;

  private:
    struct ly_ctx *ctx_ = nullptr;
    std::unique_ptr<const SchemaView> schema_;
};

} // namespace zel

#endif // ZEL_RFC7951_H
