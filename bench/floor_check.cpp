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
#include "vo_floor.h"
#include "zel_host.h"

extern "C" uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(zel_map_ctx *, zel_map_node *,
                                                                          zel_datatree *);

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

// The library's walk, twice, and the floors' on the same tree and host.
bool check(const std::string &name, const std::function<uint32_t()> &library, const std::function<void()> &fair,
           const std::function<void()> &bare) {
    uint32_t rc = 0;
    const Calls first = calls_of([&] { rc = library(); });
    if (rc != 0) {
        fprintf(stderr, "floor_check: %s: the library's walk failed: 0x%08x\n", name.c_str(), rc);
        return false;
    }
    const bool ok = same(name + ", the library's second walk", first, calls_of([&] { library(); })) &
                    same(name + ", fair floor", first, calls_of(fair)) &
                    same(name + ", bare floor", adds_of(first), calls_of(bare));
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
        const bench::Floor floor = bench::vo_floor(c.shape, schema);
        zel::NullHost host;
        ok &= check(
            c.name,
            [&] { return ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), tree.root(), host.out()); },
            [&] { bench::fair_walk(host.ctx(), host.out(), tree.root(), floor.fair); },
            [&] { bench::bare_walk(host.ctx(), host.out(), tree.root(), floor.bare); });
    }
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    bool ok = true;
    if (only.empty() || only == "vo")
        ok &= check_vo();
    return ok ? 0 : 1;
}
