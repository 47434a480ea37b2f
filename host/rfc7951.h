// RFC 7951 JSON for the stand-in host: input trees read from JSON text, and
// OpenConfig output trees printed as JSON or XML through libyang and the
// published model.
#ifndef ZEL_RFC7951_H
#define ZEL_RFC7951_H

#include <deque>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "zel_host.h"

namespace zel {

// The namespace URI a member name's module stands for.  Modules the mapping
// knows have their published URI; any other module gets one of its own,
// "urn:ocbgp:module:<name>", so that its data stay foreign.
std::string module_namespace(std::string_view module);

// A document RFC 7951 does not allow.  pointer() is the JSON pointer of the
// offending member ("" for the document itself).
class JsonError : public std::runtime_error {
  public:
    JsonError(std::string pointer, const std::string &what);
    const std::string &pointer() const { return pointer_; }

  private:
    std::string pointer_;
};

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
// - "ietf-netconf:operation" in "@" (for the object it stands in) or in
//   "@member" (for a leaf, or per member of a leaf-list when an array) sets
//   operation and ZEL_NODE_HAS_OPERATION.  Other annotations are ignored.
class JsonTree {
  public:
    // What the document holds: a data tree, or a request (a subtree filter:
    // selection nodes, content-match values, edit operations).
    enum class Mode { data_tree, request };

    // Throws JsonError.
    explicit JsonTree(std::string_view text, Mode mode = Mode::data_tree);
    // Throws JsonError; the caller names the file.
    static std::unique_ptr<JsonTree> from_file(const std::string &path, Mode mode = Mode::data_tree);

    JsonTree(const JsonTree &) = delete;
    JsonTree &operator=(const JsonTree &) = delete;

    // The document's top-level nodes, in document order.
    std::span<zel_map_node> top() { return {top_->data(), top_->size()}; }

  private:
    friend class JsonReader;
    std::deque<std::vector<zel_map_node>> arrays_;
    std::deque<std::string> strings_;
    std::vector<zel_map_node> *top_ = nullptr;
};

// The published OpenConfig model loaded into libyang, to type, validate and
// print output trees.
class OcModel {
  public:
    enum class Format { json, xml };

    // $OCBGP_YANG_DIR when set, else the directory the build was configured
    // with.
    static std::string default_dir();

    // Loads openconfig-rib-bgp and openconfig-bgp-types from dir; throws
    // std::runtime_error naming dir when they cannot be loaded.
    explicit OcModel(const std::string &dir = default_dir());
    ~OcModel();
    OcModel(const OcModel &) = delete;
    OcModel &operator=(const OcModel &) = delete;

    // The output tree below root as a validated document.  A node the model
    // does not have, a value it rejects or a tree that fails validation
    // throws std::runtime_error naming the data path (and the value).
    std::string print(const OutNode &root, Format format) const;

  private:
    struct ly_ctx *ctx_ = nullptr;
};

} // namespace zel

#endif // ZEL_RFC7951_H
