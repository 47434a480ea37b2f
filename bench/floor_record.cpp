// Records the library's host calls on one small tree per case and writes
// them for direct_floor_gen.py, each argument named by where it comes from:
// the context, the output tree, a node of the input tree or a field of one,
// or a constant; and each call's result, which the floor tests.  A case whose tree holds a list of entries is recorded with
// kEntries of them and cut into the calls before the first entry, those of
// the first entry, those of each further entry (the same for every one) and
// those after the last.
//
//   floor_record OUT
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "call_log.h"
#include "ov_requests.h"
#include "synthetic_rib.h"
#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

namespace {

using bench::Call;
using bench::CallArg;

// Entries a list case is recorded with: a first, two to hold against each
// other, a last.
constexpr uint32_t kEntries = 4;

[[noreturn]] void die(const std::string &why) {
    fprintf(stderr, "floor_record: %s\n", why.c_str());
    exit(1);
}

// The input tree in pre-order, each node with its index path.
struct Index {
    struct Entry {
        const zel_map_node *node;
        std::string path; // ".0.2" from the root
        int parent;
        int end; // one past the last node of its subtree
    };
    std::vector<Entry> nodes;
    std::map<const void *, int> at;

    explicit Index(const zel_map_node *root) { add(root, "", -1); }

    int add(const zel_map_node *n, const std::string &path, int parent) {
        const int i = static_cast<int>(nodes.size());
        nodes.push_back({n, path, parent, 0});
        at[n] = i;
        for (uint32_t k = 0; k < n->child_count && n->children != nullptr; k++)
            add(&n->children[k], path + "." + std::to_string(k), i);
        nodes[i].end = static_cast<int>(nodes.size());
        return i;
    }
};

constexpr const char *kFields[] = {"tag", "value", "ns", "value_ns"};

const char *field(const zel_map_node *n, int f) {
    const char *const of[] = {n->tag, n->value, n->ns, n->value_ns};
    return of[f];
}

// One argument as the floor makes it.
struct Arg {
    enum Kind { fixed, node, node_field, text, number } kind;
    std::string fixed_name; // fixed: ctx, dbg, out, null, given, none
    int at = -1;            // node, node_field
    int f = 0;              // node_field
    std::string content;    // text
    uint64_t n = 0;         // number

    static Arg of_fixed(const char *name) { return make(fixed, name); }
    static Arg of_node(int at) {
        Arg a = make(node);
        a.at = at;
        return a;
    }
    static Arg of_field(int at, int f) {
        Arg a = make(node_field);
        a.at = at;
        a.f = f;
        return a;
    }
    static Arg of_text(const std::string &content) {
        Arg a = make(text);
        a.content = content;
        return a;
    }
    static Arg of_number(uint64_t n) {
        Arg a = make(number);
        a.n = n;
        return a;
    }

  private:
    static Arg make(Kind kind, const char *name = "") {
        Arg a;
        a.kind = kind;
        a.fixed_name = name;
        return a;
    }
};

// Names each argument of the calls made on the tree.  A string is taken for
// a tree node's field when it has that field's address; strings a tree
// shares between nodes go to the node the walk is at, as the walk goes in
// pre-order: a tag compared first is that of the next child of the node on
// top of the hierarchy, a repeated compare is of the same child, any other
// field is of the node nearest the last one named.
class Namer {
  public:
    Namer(const Index &index, zel_map_ctx *ctx, zel_datatree *out) : ix_(index), ctx_(ctx), out_(out) {}

    std::vector<Arg> name(const Call &c) {
        std::vector<Arg> args;
        for (std::size_t i = 0; i < c.args.size(); i++)
            args.push_back(name_arg(c, i));
        if (c.name == "hier+")
            stack_.push_back(args[1].at);
        if (c.name == "hier-" && !stack_.empty())
            stack_.pop_back();
        prev_ = c;
        prev_first_ = args.empty() ? Arg::of_fixed("none") : args[0];
        return args;
    }

  private:
    Arg name_arg(const Call &c, std::size_t i) {
        const CallArg &a = c.args[i];
        switch (a.kind) {
        case CallArg::given:
            return Arg::of_fixed(a.n != 0 ? "given" : "none");
        case CallArg::number:
            return Arg::of_number(a.n);
        case CallArg::address:
            return address(a.p, c.name);
        case CallArg::text:
            break;
        }
        if (a.p == nullptr)
            return Arg::of_fixed("null");
        if (c.name == "match" && i == 0) {
            if (prev_.name == "match" && !prev_.args.empty() && prev_.args[0].p == a.p)
                return prev_first_;
            const int child = next_child_with_tag(a.p);
            if (child >= 0)
                return named(child, 0);
        }
        int best = -1;
        int best_f = 0;
        for (int k = 0; k < static_cast<int>(ix_.nodes.size()); k++)
            for (int f = 0; f < static_cast<int>(std::size(kFields)); f++)
                if (field(ix_.nodes[k].node, f) == a.p && (best < 0 || nearer(k, best))) {
                    best = k;
                    best_f = f;
                }
        if (best >= 0)
            return named(best, best_f);
        return Arg::of_text(a.content);
    }

    Arg address(const void *p, const std::string &call) {
        if (p == nullptr)
            return Arg::of_fixed("null");
        if (p == ctx_)
            return Arg::of_fixed("ctx");
        if (p == &ctx_->_debug_ctx)
            return Arg::of_fixed("dbg");
        if (p == out_)
            return Arg::of_fixed("out");
        const auto it = ix_.at.find(p);
        if (it == ix_.at.end())
            die(call + ": an address neither of the context nor of the tree");
        cursor_ = it->second;
        return Arg::of_node(it->second);
    }

    Arg named(int k, int f) {
        cursor_ = k;
        return Arg::of_field(k, f);
    }

    bool nearer(int a, int b) const {
        const int da = std::abs(a - cursor_), db = std::abs(b - cursor_);
        return da < db || (da == db && a > b);
    }

    // The child after the last one compared, else the first, whose tag is at p.
    int next_child_with_tag(const void *p) {
        if (stack_.empty())
            return -1;
        const int top = stack_.back();
        int first = -1, after = -1;
        const int last = last_child_.count(top) != 0 ? last_child_[top] : -1;
        for (int k = top + 1; k < ix_.nodes[top].end; k = ix_.nodes[k].end)
            if (ix_.nodes[k].node->tag == p) {
                if (first < 0)
                    first = k;
                if (after < 0 && k > last)
                    after = k;
            }
        const int child = after >= 0 ? after : first;
        if (child >= 0)
            last_child_[top] = child;
        return child;
    }

    const Index &ix_;
    zel_map_ctx *ctx_;
    zel_datatree *out_;
    std::vector<int> stack_;
    std::map<int, int> last_child_;
    int cursor_ = 0;
    Call prev_;
    Arg prev_first_ = Arg::of_fixed("none");
};

// A case: its tree, its entry point, the tag of its list's entries (none: no list).
struct Case {
    const char *name;
    const char *entry_tag;
    uint32_t (*entry)(zel_map_ctx *, zel_map_node *, zel_datatree *);
};

// Texts go out with every byte but letters, digits and a few marks as %XX.
std::string escaped(const std::string &s) {
    std::string out;
    for (unsigned char ch : s) {
        if (std::isalnum(ch) || strchr("/:._-[]=|'", ch) != nullptr) {
            out += static_cast<char>(ch);
        } else {
            char buf[4];
            snprintf(buf, sizeof buf, "%%%02X", ch);
            out += buf;
        }
    }
    return out;
}

class Writer {
  public:
    Writer(const Index &ix, int list) : ix_(ix) {
        if (list < 0)
            return;
        for (int k = list + 1; k < ix.nodes[list].end; k = ix.nodes[k].end)
            entries_.push_back(k);
    }

    int entry_of(int node) const {
        for (std::size_t e = 0; e < entries_.size(); e++)
            if (node >= entries_[e] && node < ix_.nodes[entries_[e]].end)
                return static_cast<int>(e);
        return -1;
    }

    // A node as seen from the section of entry `own` (-1: outside any).
    std::string ref(int node, int own) const {
        const int e = entry_of(node);
        if (e < 0)
            return "r" + ix_.nodes[node].path;
        const std::string rel = ix_.nodes[node].path.substr(ix_.nodes[entries_[e]].path.size());
        const int last = static_cast<int>(entries_.size()) - 1;
        if (e == own)
            return "e" + rel;
        if (e == 0)
            return "f" + rel;
        if (e == last)
            return "l" + rel;
        die("a call of one entry names a node of another");
    }

    std::string line(const Call &call, const std::vector<Arg> &args, int own) const {
        std::string out = call.name;
        for (const Arg &a : args) {
            out += ' ';
            switch (a.kind) {
            case Arg::fixed:
                out += a.fixed_name;
                break;
            case Arg::node:
                out += "n:" + ref(a.at, own);
                break;
            case Arg::node_field:
                out += std::string(kFields[a.f]) + ":" + ref(a.at, own);
                break;
            case Arg::text:
                out += "s:" + escaped(a.content);
                break;
            case Arg::number:
                out += "u:" + std::to_string(a.n);
                break;
            }
        }
        if (call.result)
            out += " =" + std::to_string(call.result->n);
        return out;
    }

    std::size_t entries() const { return entries_.size(); }

  private:
    const Index &ix_;
    std::vector<int> entries_;
};

// The node whose children are the kEntries entries of the list.
int list_of(const Index &ix, const char *entry_tag) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(ix.nodes.size()); i++) {
        const zel_map_node *n = ix.nodes[i].node;
        if (n->child_count != kEntries || n->children == nullptr)
            continue;
        bool all = true;
        for (uint32_t k = 0; k < n->child_count; k++)
            all &= strcmp(n->children[k].tag, entry_tag) == 0;
        if (!all)
            continue;
        if (found >= 0)
            die(std::string("two lists of ") + entry_tag);
        found = i;
    }
    if (found < 0)
        die(std::string("no list of ") + entry_tag);
    return found;
}

void record(std::ofstream &out, const Case &c, zel_map_node *root) {
    const Index ix(root);
    const int list = c.entry_tag != nullptr ? list_of(ix, c.entry_tag) : -1;
    zel::NullHost host;
    std::vector<Call> calls;
    {
        bench::CallLog log;
        if (c.entry(host.ctx(), root, host.out()) != 0)
            die(std::string(c.name) + ": the library's walk failed");
        calls = log.calls();
    }
    Namer namer(ix, host.ctx(), host.out());
    std::vector<std::vector<Arg>> named;
    for (const Call &call : calls)
        named.push_back(namer.name(call));

    const Writer w(ix, list);
    out << "case " << c.name << ' ' << (list >= 0 ? w.ref(list, -1) : "-") << '\n';
    auto section = [&](const char *title, std::size_t from, std::size_t to, int own) {
        out << title << '\n';
        for (std::size_t i = from; i < to; i++)
            out << w.line(calls[i], named[i], own) << '\n';
    };
    if (list < 0) {
        section("prefix", 0, calls.size(), -1);
        out << "end\n";
        return;
    }
    // Where each entry's calls start: its first call naming it.
    std::vector<std::size_t> start(kEntries, calls.size());
    for (std::size_t i = calls.size(); i-- > 0;)
        for (const Arg &a : named[i])
            if (a.kind == Arg::node || a.kind == Arg::node_field) {
                const int e = w.entry_of(a.at);
                if (e >= 0)
                    start[e] = i;
            }
    for (uint32_t e = 1; e < kEntries; e++)
        if (start[e] <= start[e - 1] || start[e] == calls.size())
            die(std::string(c.name) + ": the entries' calls are not one after another");
    auto lines = [&](std::size_t from, std::size_t to, int own) {
        std::vector<std::string> ls;
        for (std::size_t i = from; i < to && i < calls.size(); i++)
            ls.push_back(w.line(calls[i], named[i], own));
        return ls;
    };
    const std::size_t each = start[2] - start[1];
    const auto first = lines(start[0], start[1], 0), middle = lines(start[1], start[2], 1);
    for (uint32_t e = 2; e < kEntries; e++)
        if (lines(start[e], start[e] + each, static_cast<int>(e)) != middle)
            die(std::string(c.name) + ": entry " + std::to_string(e) + " makes other calls than entry 1");
    section("prefix", 0, start[0], -1);
    if (first != middle)
        section("first", start[0], start[1], 0);
    section("each", start[1], start[2], 1);
    section("suffix", start[kEntries - 1] + each, calls.size(), -1);
    out << "end\n";
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2)
        die("usage: floor_record OUT");
    std::ofstream out(argv[1]);
    if (!out)
        die(std::string("cannot write ") + argv[1]);
    {
        ocbgp_test::SyntheticTree tree(ocbgp_test::loc_rib_shape(kEntries));
        record(out, {"vo_loc_rib", "route", ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp}, tree.root());
    }
    const struct {
        Case c;
        bench::OvRequest (*request)(uint32_t);
    } ov[] = {
        {{"ov_bgp_rib", nullptr, ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib}, [](uint32_t) { return bench::whole_bgp_rib(); }},
        {{"ov_routes", "route", ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib}, bench::loc_rib_routes},
        {{"ov_neighbors", "neighbor", ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib}, bench::ipv4_neighbors},
    };
    for (const auto &o : ov) {
        const bench::OvRequest r = o.request(kEntries);
        ocbgp_test::Tree tree(r.description);
        record(out, o.c, tree.root());
    }
    return out.good() ? 0 : 1;
}
