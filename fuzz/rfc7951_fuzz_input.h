// What the stand-in host's RFC 7951 reader is held to, whatever the bytes and
// whether it reads a data tree or a request: it builds a well-formed input
// tree or throws zel::JsonError.  Shared by the libFuzzer harness and the
// test that replays its corpus and findings.
#ifndef OCBGP_RFC7951_FUZZ_INPUT_H
#define OCBGP_RFC7951_FUZZ_INPUT_H

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "fuzz_input.h"
#include "native_json.h"
#include "rfc7951.h"

namespace ocbgp_fuzz::rfc7951 {

// What a node of a tree the reader built breaks of the record's rules.
inline std::string malformed(const zel_map_node &n) {
    // No member name is empty, and U+0000 cannot cut one short.
    if (n.tag == nullptr || *n.tag == '\0')
        return "a node without tag";
    if (n.ns == nullptr)
        return std::string(n.tag) + " without namespace";
    if ((n.value != nullptr) != ((n.node_flags & ZEL_NODE_HAS_VALUE) != 0))
        return std::string(n.tag) + ": value and ZEL_NODE_HAS_VALUE disagree";
    if ((n.value_ns != nullptr) != ((n.node_flags2 & ZEL_NODE2_VALUE_NS) != 0))
        return std::string(n.tag) + ": value_ns and ZEL_NODE2_VALUE_NS disagree";
    if ((n.children != nullptr) != (n.child_count != 0))
        return std::string(n.tag) + ": child array and count disagree";
    if (n.child_count != 0 && (n.node_flags & ZEL_NODE_HAS_CHILDREN) == 0)
        return std::string(n.tag) + ": children without ZEL_NODE_HAS_CHILDREN";
    if ((n.node_flags & ZEL_NODE_HAS_CHILDREN) != 0 && n.value != nullptr)
        return std::string(n.tag) + ": a container with a value";
    return {};
}

// Every node, without recursion: the reader's own depth is what is tested.
// Returns what the first malformed node breaks, empty when nothing.
inline std::string check_tree(zel::JsonTree &tree) {
    std::vector<const zel_map_node *> todo;
    for (const zel_map_node &n : tree.top())
        todo.push_back(&n);
    while (!todo.empty()) {
        const zel_map_node &n = *todo.back();
        todo.pop_back();
        if (std::string m = malformed(n); !m.empty())
            return m;
        for (uint32_t i = 0; i < n.child_count; i++)
            todo.push_back(&n.children[i]);
    }
    return {};
}

inline std::string read_and_check(std::string_view text, zel::JsonTree::Mode mode, const zel::SchemaView *schema) {
    try {
        zel::JsonTree tree(text, mode, schema);
        if (tree.unknown_members().size() != std::min(tree.unknown_member_count(), zel::JsonTree::kMaxNoted))
            return "the members noted and their count disagree";
        return check_tree(tree);
    } catch (const zel::JsonError &) {
        return {}; // refused: what the reader owes a document it does not allow
    } catch (const std::exception &e) {
        return std::string("threw ") + typeid(e).name() + ": " + e.what();
    }
}

// Every input is read as each kind of document, as a native tree against
// the native schema, and as a request against the published model, which
// types its values.
struct Mode {
    zel::JsonTree::Mode mode;
    const zel::SchemaView *(*schema)();
    const char *name;
};
inline const zel::SchemaView *no_schema() { return nullptr; }
inline const zel::SchemaView *native() { return &zel::native_schema(); }
inline const zel::SchemaView *openconfig() {
    static const zel::OcModel model;
    return &model.schema();
}
inline constexpr Mode kModes[] = {{zel::JsonTree::Mode::data_tree, no_schema, "data tree"},
                                  {zel::JsonTree::Mode::request, no_schema, "request"},
                                  {zel::JsonTree::Mode::data_tree, native, "native tree"},
                                  {zel::JsonTree::Mode::request, openconfig, "OpenConfig request"}};

inline std::string run(const uint8_t *data, std::size_t size) {
    Broken broken;
    for (const Mode &m : kModes)
        if (const std::string clause = read_and_check({reinterpret_cast<const char *>(data), size}, m.mode, m.schema());
            !clause.empty())
            broken.add(std::string(m.name) + ": " + clause);
    return broken.text();
}

} // namespace ocbgp_fuzz::rfc7951

#endif
