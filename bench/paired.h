// Paired runs: each round times every variant of a case once, in an order
// shuffled anew, and a ratio of two variants is the median of its per-round
// ratios.  The machine's drift moves both walks of a round alike, so it drops
// out of the ratio, as it does not out of two medians taken apart.
//
//   PROGRAM --paired=ROUNDS [--paired_filter=REGEX] [--paired_variants=REGEX]
//
// runs the program's paired cases (those whose name the first REGEX finds),
// with the variants whose name the second finds, instead of its benchmarks.
#ifndef OCBGP_BENCH_PAIRED_H
#define OCBGP_BENCH_PAIRED_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "direct_floor.h"
#include "zel_map.h"

namespace bench {

using PairedWalk = std::function<void(zel_map_ctx *, zel_datatree *)>;

struct PairedCase {
    struct Variant {
        std::string name;
        PairedWalk walk;
    };
    struct Ratio {
        std::size_t over, under; // variants
    };
    double entries = 1; // times are given per entry
    std::vector<Variant> variants;
    std::vector<Ratio> ratios;
    std::vector<std::shared_ptr<void>> keep; // the trees the walks go over

    // Adds a variant; its index.
    std::size_t add(std::string name, PairedWalk walk);
};

using EntryPoint = uint32_t (*)(zel_map_ctx *, zel_map_node *, zel_datatree *);

// The walks of one tree ("contiguous", "scattered"): the library, its build
// without prefetches (when `no_prefetch` is given) and the direct floor,
// with their ratios.  The variants' indices: library, direct floor.
struct TreeWalks {
    std::size_t library, direct;
};
TreeWalks add_tree_walks(PairedCase &c, const std::string &tree, zel_map_node *root, EntryPoint library,
                         EntryPoint no_prefetch, DirectFloor direct);

// The library's entry point `symbol` in its build without prefetches,
// loaded beside the library; null when that build is not there.
EntryPoint no_prefetch_entry(const char *symbol);

struct PairedArgs {
    uint32_t rounds = 0; // 0: not asked for
    std::string filter, variants;
};

// Takes the paired flags out of argv.
PairedArgs take_paired_args(int &argc, char **argv);

// Makes each case in turn (and drops it before the next), runs its rounds on
// the null host and prints its times and ratios.
void run_paired(const std::vector<std::pair<std::string, std::function<PairedCase()>>> &cases,
                const PairedArgs &args);

} // namespace bench

#endif
