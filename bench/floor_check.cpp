// Holds the floors against the library: the direct floor (recorded from the
// library on a small tree) and the fair floor (planned from the families'
// rules, so a change of the library's calls shows here) must make every host
// call the library makes, in its order and with its arguments, the bare
// floor exactly the library's adds; and a second walk of the library must
// repeat the first, as the timing loops assume.  The direct floors on lists
// of several lengths, down to one entry.  Each benchmark runs it before
// timing anything; ctest runs it too.
//
//   floor_check [vo|ov]   one direction, or both
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "call_log.h"
#include "direct_floor.h"
#include "floor.h"
#include "native_tree.h"
#include "ov_floor.h"
#include "scattered_tree.h"
#include "vo_floor.h"
#include "zel_host.h"

extern "C" uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(zel_map_ctx *, zel_map_node *,
                                                                          zel_datatree *);
extern "C" uint32_t ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib(zel_map_ctx *, zel_map_node *, zel_datatree *);

namespace {

using Calls = std::vector<std::string>;
using Strings = std::set<const void *>;

// Every string field of the tree's nodes.
void strings_of(const zel_map_node &n, Strings &s) {
    for (const char *f : {n.tag, n.value, n.ns, n.value_ns})
        if (f != nullptr)
            s.insert(f);
    for (uint32_t i = 0; n.children != nullptr && i < n.child_count; i++)
        strings_of(n.children[i], s);
}

// A walk's calls; and the same, each followed by the address of every
// string of the tree it passes, for a floor that must pass the tree's own,
// read from its nodes.
struct Recorded {
    Calls lines, marked;
};

Recorded calls_of(const Strings &tree, const std::function<void()> &walk) {
    bench::CallLog log;
    walk();
    Recorded r{log.lines(), log.lines()};
    for (std::size_t i = 0; i < r.marked.size(); i++)
        for (const bench::CallArg &a : log.calls()[i].args)
            if (a.kind == bench::CallArg::text && tree.count(a.p) != 0) {
                char buf[24];
                snprintf(buf, sizeof buf, " @%p", a.p);
                r.marked[i] += buf;
            }
    return r;
}

Calls adds_of(const Calls &calls) {
    Calls adds;
    for (const std::string &c : calls)
        if (c.starts_with("add "))
            adds.push_back(c);
    return adds;
}

// Names the first call that differs.
bool same(const std::string &what, const Calls &library, const Calls &other) {
    if (library == other)
        return true;
    std::size_t i = 0;
    while (i < library.size() && i < other.size() && library[i] == other[i])
        i++;
    auto at = [i](const Calls &c) { return i < c.size() ? c[i] : std::string("(no more calls)"); };
    fprintf(stderr, "floor_check: %s: call %zu of %zu differs from the library's (%zu calls)\n  library: %s\n  floor:   %s\n",
            what.c_str(), i + 1, other.size(), library.size(), at(library).c_str(), at(other).c_str());
    return false;
}

using EntryPoint = uint32_t (*)(zel_map_ctx *, zel_map_node *, zel_datatree *);

// The library's walk, twice, and the floors' on the same tree and host.
bool check(const std::string &name, EntryPoint library, zel_map_node *root, const bench::Floor &floor,
           bench::DirectFloor direct) {
    zel::NullHost host;
    uint32_t rc = 0;
    Strings tree;
    strings_of(*root, tree);
    auto calls_of = [&tree](const std::function<void()> &walk) { return ::calls_of(tree, walk).lines; };
    const Recorded library_calls = ::calls_of(tree, [&] { rc = library(host.ctx(), root, host.out()); });
    const Calls &first = library_calls.lines;
    if (rc != 0) {
        fprintf(stderr, "floor_check: %s: the library's walk failed: 0x%08x\n", name.c_str(), rc);
        return false;
    }
    const Calls again = calls_of([&] { library(host.ctx(), root, host.out()); });
    const Calls fair = calls_of([&] { bench::fair_walk(host.ctx(), host.out(), root, floor.fair); });
    const Calls bare = calls_of([&] { bench::bare_walk(host.ctx(), host.out(), root, floor.bare); });
    // Every difference is named, not only the first.
    bool ok = same(name + ", the library's second walk", first, again);
    ok &= same(name + ", fair floor", first, fair);
    ok &= same(name + ", bare floor", adds_of(first), bare);
    if (direct != nullptr)
        ok &= same(name + ", direct floor", library_calls.marked,
                   ::calls_of(tree, [&] { direct(host.ctx(), host.out(), root); }).marked);
    if (ok)
        printf("floor_check: %s: %zu host calls, %zu adds, as the library makes them\n", name.c_str(), first.size(),
               adds_of(first).size());
    return ok;
}

// List lengths the direct floors are held to, each tree as laid out and
// scattered over the heap: the one entry of the first
// call sites alone, and up to many of the loop's.
constexpr uint32_t kLengths[] = {1, 2, 3, 50, 1000};

bool check_vo() {
    const bench::VoSchema schema(YMAP_VO_HANDLERS);
    auto check_shape = [&](const std::string &name, const ocbgp_test::Shape &shape, bench::DirectFloor direct) {
        ocbgp_test::SyntheticTree tree(shape);
        const bench::Floor floor = bench::vo_floor(shape, schema);
        const EntryPoint library = ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp;
        ocbgp_test::ScatteredTree scattered(*tree.root());
        return check(name, library, tree.root(), floor, direct) &&
               check(name + " scattered", library, scattered.root(), floor, direct);
    };
    bool ok = true;
    for (uint32_t n : kLengths)
        ok &= check_shape("vo loc-rib/" + std::to_string(n), ocbgp_test::loc_rib_shape(n), bench::direct_vo_loc_rib);
    ok &= check_shape("vo all-levels", ocbgp_test::all_levels_shape(2), nullptr);
    return ok;
}

bool check_ov() {
    const bench::OvSchema schema(YMAP_OV_NODES);
    auto check_request = [&](const std::string &name, const bench::OvRequest &request, bench::DirectFloor direct) {
        ocbgp_test::Tree tree(request.spec);
        const bench::Floor floor = bench::ov_floor(request.spec, schema);
        const EntryPoint library = ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib;
        ocbgp_test::ScatteredTree scattered(*tree.root());
        return check(name, library, tree.root(), floor, direct) &&
               check(name + " scattered", library, scattered.root(), floor, direct);
    };
    bool ok = check_request("ov bgp-rib", bench::whole_bgp_rib(), bench::direct_ov_bgp_rib);
    for (uint32_t n : kLengths)
        ok &= check_request("ov routes/" + std::to_string(n), bench::loc_rib_routes(n), bench::direct_ov_routes);
    // Some 830 calls a neighbor: a thousand would take seconds to compare.
    for (uint32_t n : kLengths)
        if (n <= 50)
            ok &= check_request("ov neighbors/" + std::to_string(n), bench::ipv4_neighbors(n),
                                bench::direct_ov_neighbors);
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    bool ok = true;
    if (only.empty() || only == "vo")
        ok &= check_vo();
    if (only.empty() || only == "ov")
        ok &= check_ov();
    return ok ? 0 : 1;
}
