// Native trees printed as RFC 7951 JSON.  There is no YANG model of the
// native side here, so the kind of each native node comes from the native
// schema description, compiled in at build time.
#ifndef ZEL_NATIVE_JSON_H
#define ZEL_NATIVE_JSON_H

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rfc7951.h"
#include "text_output.h"
#include "zel_host.h"

namespace zel {

enum class NativeKind : uint8_t { container, list, leaf, leaf_list };

// The kind of the native node at a schema path without keys, e.g.
// "/oc-bgp/bgp-rib"; none for a path the native model does not have.
std::optional<NativeKind> native_kind(std::string_view schema_path);

// The native schema as the JSON reader checks native trees against it.
const SchemaView &native_schema();

// The length of the prefix of an absolute native path that names its
// innermost list or leaf-list: the node a multi add of that path makes a new
// instance of (for Host::multi_instance).  The whole path when the native
// model has no list or leaf-list on it.
std::size_t native_multi_instance(std::string_view path);

// An output tree that is no native tree.  path() is the data path of the
// offending node, list entries and leaf-list values numbered from 1.
class NativeTreeError : public std::runtime_error {
  public:
    NativeTreeError(std::string path, const std::string &what);
    const std::string &path() const { return path_; }

  private:
    std::string path_;
};

// The output tree below root as one RFC 7951 document, top member
// "Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp", members in the order the tree
// was built: containers as objects, the entries of a list as an array of
// objects, the values of a leaf-list as an array, a leaf as its value; a
// leaf or leaf-list added without value (a selection node) as null, and a
// leaf-list given values and selected as well as the array of its adds,
// null for each add without value ("every value"); every value a JSON
// string; a node's edit operation (OutNode::operation) as the
// "ietf-netconf:operation" annotation, in "@" inside its object or, for a
// leaf or leaf-list, in "@name" after it (for a leaf-list printed as an
// array, an array of one per element).  Throws NativeTreeError for a node
// the native model lacks, one added in another namespace, one whose shape
// (multi, value, children) contradicts its kind, and a value that is no
// UTF-8.
void print_native(const OutNode &root, TextOutput &out);
std::string print_native(const OutNode &root);

} // namespace zel

#endif // ZEL_NATIVE_JSON_H
