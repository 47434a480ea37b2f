// What the stand-in host's RFC 7951 reader is held to, whatever the bytes:
// it builds a well-formed input tree or throws zel::JsonError.  Shared by the
// libFuzzer harness and the test that replays its corpus and findings.
#ifndef OCBGP_RFC7951_FUZZ_INPUT_H
#define OCBGP_RFC7951_FUZZ_INPUT_H

#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "fuzz_input.h"
#include "rfc7951.h"

namespace ocbgp_fuzz::rfc7951 {

// What a node of a tree the reader built breaks of the record's rules.
inline std::string malformed(const zel_map_node &n) {
    // An empty tag is left alone: a member name cut at \u0000 makes one.
    if (n.tag == nullptr)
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
inline void check_tree(zel::JsonTree &tree, Broken &broken) {
    std::vector<const zel_map_node *> todo;
    for (const zel_map_node &n : tree.top())
        todo.push_back(&n);
    while (!todo.empty()) {
        const zel_map_node &n = *todo.back();
        todo.pop_back();
        if (const std::string m = malformed(n); !m.empty())
            return broken.add(m);
        for (uint32_t i = 0; i < n.child_count; i++)
            todo.push_back(&n.children[i]);
    }
}

inline void read_and_check(std::string_view text, Broken &broken) {
    try {
        zel::JsonTree tree(text);
        check_tree(tree, broken);
    } catch (const zel::JsonError &) {
        // refused: what the reader owes a document RFC 7951 does not allow
    } catch (const std::exception &e) {
        broken.add(std::string("threw ") + typeid(e).name() + ": " + e.what());
    }
}

inline std::string run(const uint8_t *data, std::size_t size) {
    Broken broken;
    read_and_check(std::string_view(reinterpret_cast<const char *>(data), size), broken);
    return broken.text();
}

} // namespace ocbgp_fuzz::rfc7951

#endif
