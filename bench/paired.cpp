/*
 * Times the variants of a case against each other and prints medians and quartiles. run_paired
 * picks the cases by name, makes one at a time, has it trimmed to the chosen variants and hands it
 * to run_case, which does the rounds on one null host. Cases are put together beforehand by
 * add_tree_walks from the entry points that entry_points returns. Variants are known by their
 * index throughout, and the ratios refer to those indices.
 */
#include "paired.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <regex>

#include <dlfcn.h>

#include "zel_host.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// A timing long enough for the clock not to matter, and short enough that
// a round of the biggest case stays under a second.
constexpr double kMinTimingSeconds = 200e-6;

// The result is the time of all reps walks together; run_case divides it down to one entry.
double seconds(zel_map_ctx *ctx, zel_datatree *out, const PairedWalk &walk, uint32_t reps) {
    const auto start = Clock::now();
    for (uint32_t r = 0; r < reps; r++)
        walk(ctx, out);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Interpolates between the two nearest sorted values: for four values and q = 0.25, at is 0.75, so
// the result lies three quarters of the way from v[0] to v[1]. v is a copy, since sorting the
// caller's would break the match of rounds between variants. It must hold at least one value.
double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(at));
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

// The case with the variants the pattern finds, and the ratios between them.
PairedCase only(PairedCase c, const std::regex &variants) {
    // Maps old indices to new ones, with SIZE_MAX for a dropped variant.
    std::vector<std::size_t> index(c.variants.size(), SIZE_MAX);
    PairedCase kept;
    kept.entries = c.entries;
    // The walks hold bare pointers into these trees, so the trees must move along with them.
    kept.keep = std::move(c.keep);
    for (std::size_t v = 0; v < c.variants.size(); v++)
        if (std::regex_search(c.variants[v].name, variants))
            index[v] = kept.add(c.variants[v].name, std::move(c.variants[v].walk));
    // Of variants 0, 1 and 2 with 1 dropped, 2 becomes 1: the ratio {2, 0} turns into {1, 0}, and
    // those that name 1 go.
    for (const auto &r : c.ratios)
        if (index[r.over] != SIZE_MAX && index[r.under] != SIZE_MAX)
            kept.ratios.push_back({index[r.over], index[r.under]});
    return kept;
}

// Rounds must be at least 1, as quantile needs a value.
void run_case(const std::string &name, const PairedCase &c, uint32_t rounds) {
    zel::NullHost host;
    const std::size_t n = c.variants.size();
    // One untimed walk each, which also sizes the timings.
    double fastest = 1e30;
    for (const auto &v : c.variants)
        fastest = std::min(fastest, seconds(host.ctx(), host.out(), v.walk, 1));
    // Sized by the fastest variant, so that its timing too is long enough: at 30 us a walk, 200 /
    // 30 rounds up to 7. The variants share one count, so their times compare directly.
    const auto reps = static_cast<uint32_t>(std::max(1.0, std::ceil(kMinTimingSeconds / fastest)));
    std::vector<std::vector<double>> t(n, std::vector<double>(rounds));
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; i++)
        order[i] = i;
    // The fixed seed gives the same sequence of orders on each run with the same number of
    // variants and rounds.
    std::mt19937 rng(12345);
    for (uint32_t r = 0; r < rounds; r++) {
        std::shuffle(order.begin(), order.end(), rng);
        for (std::size_t v : order)
            t[v][r] = seconds(host.ctx(), host.out(), c.variants[v].walk, reps);
    }
    printf("%s: %u rounds, walks a timing: %u\n", name.c_str(), rounds, reps);
    // Turns the seconds of one timing into nanoseconds an entry: 210 us over 7 walks of 1000
    // entries is 30 ns.
    const double per = 1e9 / (reps * c.entries);
    for (std::size_t v = 0; v < n; v++)
        printf("  %-44s %10.1f ns an entry (median; quartiles %.1f, %.1f)\n", c.variants[v].name.c_str(),
               quantile(t[v], 0.5) * per, quantile(t[v], 0.25) * per, quantile(t[v], 0.75) * per);
    for (const auto &ratio : c.ratios) {
        std::vector<double> q(rounds);
        // Both times come from the same round and the same number of walks, so reps and entries
        // cancel out.
        for (uint32_t r = 0; r < rounds; r++)
            q[r] = t[ratio.over][r] / t[ratio.under][r];
        const std::string label = c.variants[ratio.over].name + " / " + c.variants[ratio.under].name;
        printf("  %-70s %6.3f (quartiles %.3f, %.3f)\n", label.c_str(), quantile(q, 0.5), quantile(q, 0.25),
               quantile(q, 0.75));
    }
    fflush(stdout);
}

} // namespace

std::size_t PairedCase::add(std::string name, PairedWalk walk) {
    variants.push_back({std::move(name), std::move(walk)});
    return variants.size() - 1;
}

TreeWalks add_tree_walks(PairedCase &c, const std::string &tree, zel_map_node *root, const EntryPoints &entries,
                         DirectFloor direct) {
    // Captures root by value but not the tree behind it: the caller has to keep the tree alive, as
    // through c.keep. A failed walk ends the program, since its time would stand for work not
    // done.
    auto entry_walk = [root](EntryPoint entry) {
        return [root, entry](zel_map_ctx *ctx, zel_datatree *out) {
            if (entry(ctx, root, out) != 0) {
                fprintf(stderr, "paired: the library's walk failed\n");
                exit(1);
            }
        };
    };
    const TreeWalks w{c.add("library, " + tree, entry_walk(entries.library)),
                      c.add("direct floor, " + tree, [root, direct](zel_map_ctx *ctx, zel_datatree *out) {
                          if (const uint32_t site = direct(ctx, out, root); site != 0) {
                              fprintf(stderr, "paired: the direct floor left the library's calls at its call site %u\n",
                                      site);
                              exit(1);
                          }
                      })};
    c.ratios.push_back({w.library, w.direct});
    // With another build there are three ratios: each library over the floor, and the linked
    // library over the other.
    if (entries.other != nullptr) {
        const std::size_t other = c.add("other library, " + tree, entry_walk(entries.other));
        c.ratios.push_back({other, w.direct});
        c.ratios.push_back({w.library, other});
    }
    return w;
}

// The module is never closed, because the returned pointer is called until the end of the run.
EntryPoints entry_points(const PairedArgs &args, const char *symbol, EntryPoint library) {
    if (args.other.empty())
        return {library};
    // Local, and bound at link time (-Bsymbolic-functions): its functions
    // call their own copies, its host calls reach the host's.
    void *module = dlopen(args.other.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        fprintf(stderr, "paired: cannot load the other library: %s\n", dlerror());
        exit(1);
    }
    const auto other = reinterpret_cast<EntryPoint>(dlsym(module, symbol));
    // If the path leads to the library already loaded, dlsym finds the same function, and the
    // ratio would compare it with itself.
    if (other == nullptr || other == library) {
        fprintf(stderr, "paired: %s has no %s of its own\n", args.other.c_str(), symbol);
        exit(1);
    }
    return {library, other};
}

// Moves the arguments it does not know to the front in their order and lowers argc, so a later
// parser sees only those. A round count that is not a number reads as 0, the same as no flag.
PairedArgs take_paired_args(int &argc, char **argv) {
    PairedArgs a;
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        if (strncmp(argv[i], "--paired=", 9) == 0)
            a.rounds = static_cast<uint32_t>(strtoul(argv[i] + 9, nullptr, 10));
        else if (strncmp(argv[i], "--paired_filter=", 16) == 0)
            a.filter = argv[i] + 16;
        else if (strncmp(argv[i], "--paired_variants=", 18) == 0)
            a.variants = argv[i] + 18;
        else if (strncmp(argv[i], "--paired_other=", 15) == 0)
            a.other = argv[i] + 15;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // Keeps argv ended by a null pointer at its new length.
    argv[argc] = nullptr;
    return a;
}

void run_paired(const std::vector<std::pair<std::string, std::function<PairedCase()>>> &cases,
                const PairedArgs &args) {
    // Both patterns are compiled before a case is made, so a malformed one throws before any
    // timing. An empty pattern matches every name.
    const std::regex filter(args.filter), variants(args.variants);
    for (const auto &[name, make] : cases)
        if (std::regex_search(name, filter))
            run_case(name, only(make(), variants), args.rounds);
}

} // namespace bench
