// Holds the floors against the library on one tree per case: the fair
// floor must make every host call the library makes, in its order and with
// its arguments, the bare floor exactly the library's adds; and a second
// walk of the library must repeat the first, as the timing loops assume.
// Each benchmark runs it before timing anything; ctest runs it too.
//
//   floor_check [vo|ov]   one direction, or both
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "call_log.h"
#include "floor.h"
#include "native_tree.h"
#include "ov_floor.h"
#include "vo_floor.h"
#include "zel_host.h"

extern "C" uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(zel_map_ctx *, zel_map_node *,
                                                                          zel_datatree *);
extern "C" uint32_t ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib(zel_map_ctx *, zel_map_node *, zel_datatree *);

namespace {

using Calls = std::vector<std::string>;

Calls calls_of(const std::function<void()> &walk) {
    bench::CallLog log;
    walk();
    return log.lines();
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
bool check(const std::string &name, EntryPoint library, zel_map_node *root, const bench::Floor &floor) {
    zel::NullHost host;
    uint32_t rc = 0;
    const Calls first = calls_of([&] { rc = library(host.ctx(), root, host.out()); });
    if (rc != 0) {
        fprintf(stderr, "floor_check: %s: the library's walk failed: 0x%08x\n", name.c_str(), rc);
        return false;
    }
    const Calls again = calls_of([&] { library(host.ctx(), root, host.out()); });
    const Calls fair = calls_of([&] { bench::fair_walk(host.ctx(), host.out(), root, floor.fair); });
    const Calls bare = calls_of([&] { bench::bare_walk(host.ctx(), host.out(), root, floor.bare); });
    // Every difference is named, not only the first.
    const bool repeated = same(name + ", the library's second walk", first, again);
    const bool fair_same = same(name + ", fair floor", first, fair);
    const bool bare_same = same(name + ", bare floor", adds_of(first), bare);
    const bool ok = repeated && fair_same && bare_same;
    if (ok)
        printf("floor_check: %s: %zu host calls, %zu adds, as the library makes them\n", name.c_str(), first.size(),
               adds_of(first).size());
    return ok;
}

bool check_vo() {
    const bench::VoSchema schema(YMAP_VO_HANDLERS);
    struct Case {
        const char *name;
        ocbgp_test::Shape shape;
    };
    const Case cases[] = {
        {"vo loc-rib", ocbgp_test::loc_rib_shape(3)},
        {"vo all-levels", ocbgp_test::all_levels_shape(2)},
    };
    bool ok = true;
    for (const Case &c : cases) {
        ocbgp_test::SyntheticTree tree(c.shape);
        ok &= check(c.name, ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp, tree.root(),
                    bench::vo_floor(c.shape, schema));
    }
    return ok;
}

bool check_ov() {
    const bench::OvSchema schema(YMAP_OV_NODES);
    struct Case {
        const char *name;
        bench::OvRequest request;
    };
    const Case cases[] = {
        {"ov bgp-rib", bench::whole_bgp_rib()},
        {"ov routes", bench::loc_rib_routes(3)},
        {"ov neighbors", bench::ipv4_neighbors(2)},
    };
    bool ok = true;
    for (const Case &c : cases) {
        ocbgp_test::Tree tree(c.request.spec);
        ok &= check(c.name, ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib, tree.root(),
                    bench::ov_floor(c.request.spec, schema));
    }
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
