// A hash key of a schema node and a text: a child by its parent and tag, a
// value by its schema node.  The text is viewed, not owned.
#ifndef ZEL_NODE_TEXT_KEY_H
#define ZEL_NODE_TEXT_KEY_H

#include <functional>
#include <string_view>

namespace zel {

struct NodeTextKey {
    const void *node;
    std::string_view text;
    bool operator==(const NodeTextKey &) const = default;
};

struct NodeTextHash {
    std::size_t operator()(const NodeTextKey &k) const {
        return std::hash<std::string_view>()(k.text) ^ std::hash<const void *>()(k.node);
    }
};

} // namespace zel

#endif // ZEL_NODE_TEXT_KEY_H
