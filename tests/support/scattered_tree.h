// A copy of an input tree laid out as a long-running host's heap holds one:
// each child array and each value its own allocation, made in shuffled
// order with allocations of other sizes between them, so that neither a
// node's children nor a route's nodes sit near each other.  Tags and
// namespaces stay shared, as a host's schema names are.  For benchmarks:
// what a walk costs when the tree does not stream through the cache.
#ifndef OCBGP_TEST_SCATTERED_TREE_H
#define OCBGP_TEST_SCATTERED_TREE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "zel_map.h"

namespace ocbgp_test {

class ScatteredTree {
  public:
    explicit ScatteredTree(const zel_map_node &root, uint32_t seed = 1) {
        std::vector<std::size_t> sizes; // of each block, in pre-order
        size(root, sizes);
        std::vector<std::size_t> order(sizes.size());
        for (std::size_t i = 0; i < order.size(); i++)
            order[i] = i;
        std::mt19937 rng(seed);
        std::shuffle(order.begin(), order.end(), rng);
        std::uniform_int_distribution<std::size_t> other(16, 512);
        std::vector<void *> at(sizes.size());
        for (std::size_t i : order) {
            if (rng() % 2 == 0)
                keep(other(rng)); // somebody else's
            at[i] = keep(sizes[i]);
        }
        root_ = root;
        std::size_t next = 0;
        fill(root, root_, at, next);
    }
    ~ScatteredTree() {
        for (void *p : owned_)
            free(p);
    }
    ScatteredTree(const ScatteredTree &) = delete;
    ScatteredTree &operator=(const ScatteredTree &) = delete;

    zel_map_node *root() { return &root_; }

  private:
    void *keep(std::size_t size) {
        void *p = malloc(size);
        if (p == nullptr)
            abort();
        owned_.push_back(p);
        return p;
    }

    // A node's blocks: its value, then its child array.
    static void size(const zel_map_node &n, std::vector<std::size_t> &sizes) {
        if (n.value != nullptr)
            sizes.push_back(strlen(n.value) + 1);
        if (n.children == nullptr || n.child_count == 0)
            return;
        sizes.push_back(n.child_count * sizeof(zel_map_node));
        for (uint32_t i = 0; i < n.child_count; i++)
            size(n.children[i], sizes);
    }

    // `copy` holds the fields of `from`; points them at the blocks.
    static void fill(const zel_map_node &from, zel_map_node &copy, const std::vector<void *> &at, std::size_t &next) {
        if (from.value != nullptr) {
            char *v = static_cast<char *>(at[next++]);
            memcpy(v, from.value, strlen(from.value) + 1);
            copy.value = v;
        }
        if (from.children == nullptr || from.child_count == 0)
            return;
        auto *kids = static_cast<zel_map_node *>(at[next++]);
        memcpy(static_cast<void *>(kids), from.children, from.child_count * sizeof(zel_map_node));
        copy.children = kids;
        for (uint32_t i = 0; i < from.child_count; i++)
            fill(from.children[i], kids[i], at, next);
    }

    zel_map_node root_{};
    std::vector<void *> owned_;
};

} // namespace ocbgp_test

#endif
