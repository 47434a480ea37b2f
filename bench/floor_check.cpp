// Holds the direct floors to the library: on the null host each must make
// every host call the library makes, in its order and with its arguments,
// passing the tree's own strings, and meet no answer it did not expect;
// with every log gate open and the trace flag on, it must write a log line
// and a trace line (texts apart) wherever the library writes its; and a
// second walk of the library must repeat the first, as the timing loops
// assume.  On lists of several
// lengths, down to one entry, each tree as laid out and scattered over the
// heap.  Each benchmark runs it before timing anything; ctest runs it too.
//
//   floor_check [vo|ov]   one direction, or both
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "call_log.h"
#include "direct_floor.h"
#include "native_tree.h"
#include "ov_requests.h"
#include "scattered_tree.h"
#include "synthetic_rib.h"
#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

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

Recorded calls_of(const Strings &tree, const std::function<void()> &walk, bool open_gates = false) {
    bench::CallLog log(open_gates);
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

// The calls with the log and trace lines' texts and filter words left out:
// the floor writes lines of its own where the library writes its.
Calls without_texts(Calls calls) {
    auto first_words = [](const std::string &line, int words) {
        std::size_t end = 0;
        while (words-- > 0 && end != std::string::npos)
            end = line.find(' ', end + 1);
        return line.substr(0, end);
    };
    for (std::string &c : calls)
        if (c.starts_with("log "))
            c = first_words(c, 2); // the channel
        else if (c.starts_with("trace "))
            c = first_words(c, 3); // the buffer and the flags
    return calls;
}

// "N host calls, C an entry (add A, ...)": each kind's calls an entry.
std::string counts_of(const Calls &calls, uint32_t entries) {
    std::map<std::string, std::size_t> by_kind;
    for (const std::string &c : calls)
        by_kind[c.substr(0, c.find(' '))]++;
    char buf[64];
    auto per_entry = [&](std::size_t n) {
        snprintf(buf, sizeof buf, "%.1f", static_cast<double>(n) / entries);
        return std::string(buf);
    };
    std::string out = std::to_string(calls.size()) + " host calls, " + per_entry(calls.size()) + " an entry (";
    for (const auto &[kind, n] : by_kind)
        out += (out.back() == '(' ? "" : ", ") + kind + " " + per_entry(n);
    return out + ")";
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

// A floor that met an answer it did not expect names its call site.
bool on_its_calls(const std::string &what, uint32_t site) {
    if (site != 0)
        fprintf(stderr, "floor_check: %s: call site %u answered other than the library's recorded call\n",
                what.c_str(), site);
    return site == 0;
}

// The case's host calls, when it passed.
bool report(const std::string &name, uint32_t entries, const Calls &calls, bool ok) {
    if (ok)
        printf("floor_check: %s: %s, as the library makes them\n", name.c_str(), counts_of(calls, entries).c_str());
    return ok;
}

// The library's walk, twice, and the direct floor's (when the case has one)
// on the same tree and host.
bool check(const std::string &name, uint32_t entries, EntryPoint library, zel_map_node *root,
           bench::DirectFloor direct) {
    zel::NullHost host;
    uint32_t rc = 0;
    Strings tree;
    strings_of(*root, tree);
    const Recorded first = calls_of(tree, [&] { rc = library(host.ctx(), root, host.out()); });
    if (rc != 0) {
        fprintf(stderr, "floor_check: %s: the library's walk failed: 0x%08x\n", name.c_str(), rc);
        return false;
    }
    const Recorded again = calls_of(tree, [&] { library(host.ctx(), root, host.out()); });
    // Every difference is named, not only the first.
    bool ok = same(name + ", the library's second walk", first.lines, again.lines);
    if (direct == nullptr)
        return report(name, entries, first.lines, ok);
    uint32_t site = 0;
    ok &= same(name + ", direct floor", first.marked,
               calls_of(tree, [&] { site = direct(host.ctx(), host.out(), root); }).marked);
    ok &= on_its_calls(name + ", direct floor", site);

    // Each channel's handle apart, so that a line at the wrong level shows.
    zel_map_ctx *ctx = host.ctx();
    ctx->err_log = 1, ctx->trc_log = 2, ctx->trace_buf = 3, ctx->trace_on = 1;
    const Calls written = calls_of(tree, [&] { library(ctx, root, host.out()); }, true).lines;
    const Calls floor_written = calls_of(tree, [&] { site = direct(ctx, host.out(), root); }, true).lines;
    ok &= same(name + ", direct floor, every gate open", without_texts(written), without_texts(floor_written));
    ok &= on_its_calls(name + ", direct floor, every gate open", site);
    return report(name, entries, first.lines, ok);
}

// The tree as laid out, then scattered over the heap.
bool check_both_layouts(const std::string &name, uint32_t entries, EntryPoint library, zel_map_node *root,
                        bench::DirectFloor direct) {
    ocbgp_test::ScatteredTree scattered(*root);
    return check(name, entries, library, root, direct) &&
           check(name + " scattered", entries, library, scattered.root(), direct);
}

// List lengths the direct floors are held to: the one entry of the first
// call sites alone, and up to many of the loop's.
constexpr uint32_t kLengths[] = {1, 2, 3, 50, 1000};

bool check_vo() {
    const EntryPoint library = ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp;
    auto check_shape = [&](const std::string &name, uint32_t routes, const ocbgp_test::Shape &shape,
                           bench::DirectFloor direct) {
        ocbgp_test::SyntheticTree tree(shape);
        return check_both_layouts(name, routes, library, tree.root(), direct);
    };
    bool ok = true;
    for (uint32_t n : kLengths)
        ok &= check_shape("vo loc-rib/" + std::to_string(n), n, ocbgp_test::loc_rib_shape(n), bench::direct_vo_loc_rib);
    // No direct floor: the timing loops' second walk alone.
    ok &= check_shape("vo all-levels", 20, ocbgp_test::all_levels_shape(2), nullptr);
    return ok;
}

bool check_ov() {
    const EntryPoint library = ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib;
    auto check_request = [&](const std::string &name, const bench::OvRequest &request, bench::DirectFloor direct) {
        ocbgp_test::Tree tree(request.description);
        return check_both_layouts(name, request.entries, library, tree.root(), direct);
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
