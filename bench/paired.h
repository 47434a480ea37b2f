// Paired runs: each round times every variant of a case once, in an order
// shuffled anew, and a ratio of two variants is the median of its per-round
// ratios.  The machine's drift moves both walks of a round alike, so it drops
// out of the ratio, as it does not out of two medians taken apart.
//
//   PROGRAM --paired=ROUNDS [--paired_filter=REGEX] [--paired_variants=REGEX]
//           [--paired_other=PATH/libymap_oc_bgp.so]
//
// runs the program's paired cases (those whose name the first REGEX finds),
// with the variants whose name the second finds, instead of its benchmarks.
// The variants of a tree are the library and its direct floor, and with
// --paired_other another build of the library, loaded beside it ("other
// library"): the same walk of two builds timed in one process.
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

struct PairedArgs {
    uint32_t rounds = 0; // 0: not asked for
    std::string filter, variants;
    std::string other; // another build of the library, or none
};

// An entry point of the library linked in, and the same of the other build
// when one is given.
struct EntryPoints {
    EntryPoint library;
    EntryPoint other = nullptr;
};

// `library`, and `symbol` in the other build, loaded beside the library
// (its own calls bound to its own functions, its host calls to the host's);
// exits when that build cannot be loaded or lacks the symbol.
EntryPoints entry_points(const PairedArgs &args, const char *symbol, EntryPoint library);

// The walks of one tree ("contiguous", "scattered"): the library, the
// direct floor and the other build if any, with their ratios.  The
// variants' indices: library, direct floor.
struct TreeWalks {
    std::size_t library, direct;
};
TreeWalks add_tree_walks(PairedCase &c, const std::string &tree, zel_map_node *root, const EntryPoints &entries,
                         DirectFloor direct);

// Takes the paired flags out of argv.
PairedArgs take_paired_args(int &argc, char **argv);

// Makes each case in turn (and drops it before the next), runs its rounds on
// the null host and prints its times and ratios.
void run_paired(const std::vector<std::pair<std::string, std::function<PairedCase()>>> &cases,
                const PairedArgs &args);

} // namespace bench

#endif
