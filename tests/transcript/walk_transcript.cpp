// walk_transcript: maps many trees of both directions on the recording host
// and writes, per tree, one digest line of everything the walk did that
// anyone could see: every host call with its arguments (the host's own list,
// with the calls it does not list: matching, the log gate and the stack
// size), the log and trace lines (a trace line without the source line of
// its log point, which is the implementation's own), the marks left on the
// input nodes, the request's walk state, the result and the output tree.
// Two builds of the library that print the same digests behave alike on
// those trees; --show ID prints one tree's transcript in full.
// tools/before-after.sh compares two revisions with it.
//
//   walk_transcript [--trees N] [--seed S] [--dir vo|ov] [--source DIR] [--show ID]
//
// Trees, per direction: the fuzz seeds and former findings of the source
// tree, its e2e fixtures and bundled samples under several request kinds,
// then N trees decoded by the fuzzers' own input decoders from bytes of a
// seeded generator: random bytes, mutated seeds, and trees laid out after
// the schema.  A digest line is "ID HASH", with " count-without-array" for
// an OpenConfig tree holding a list node with a child count but no array.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "native_json.h"
#include "ov_fuzz_input.h"
#include "rfc7951.h"
#include "vo_fuzz_input.h"

namespace fs = std::filesystem;

namespace {

std::string str(const char *s) { return s != nullptr ? "\"" + std::string(s) + "\"" : "null"; }

std::string hex(uint64_t v) {
    char b[24];
    snprintf(b, sizeof b, "0x%" PRIx64, v);
    return b;
}

// ---- the host calls the stand-in host does not list ------------------------

// Where an unlisted call fell among the host's own records.
struct Unlisted {
    std::string line;
    std::size_t calls, logs, trace;
};

struct Recorder {
    zel::Host *host = nullptr;
    std::vector<Unlisted> events;

    void note(std::string line) {
        if (host != nullptr)
            events.push_back({std::move(line), host->calls().size(), host->logs().size(), host->trace().size()});
    }
};

Recorder g_recorder;

} // namespace

// The library is linked with these names wrapped (-Wl,--wrap), so that each
// call is noted before the host answers it.
extern "C" {
int __real_zel_map_do_these_match(const char *a, const char *b);
int __real_zel_debug_should_log(zel_debug_ctx *dbg, uint32_t level);
uint32_t __real_zel_map_util_itree_stack_size(zel_map_ctx *ctx);

int __wrap_zel_map_do_these_match(const char *a, const char *b) {
    const int r = __real_zel_map_do_these_match(a, b);
    g_recorder.note("match " + str(a) + " " + str(b) + " -> " + std::to_string(r));
    return r;
}

int __wrap_zel_debug_should_log(zel_debug_ctx *dbg, uint32_t level) {
    const int r = __real_zel_debug_should_log(dbg, level);
    g_recorder.note("should_log " + std::to_string(level) + " -> " + std::to_string(r));
    return r;
}

uint32_t __wrap_zel_map_util_itree_stack_size(zel_map_ctx *ctx) {
    const uint32_t r = __real_zel_map_util_itree_stack_size(ctx);
    g_recorder.note("itree_size -> " + std::to_string(r));
    return r;
}
}

namespace {

// ---- the schemas, for trees laid out after them --------------------------------

struct SchemaNode {
    std::string kind, path, tag, handler;
    std::vector<const SchemaNode *> children;
};

class Schema {
  public:
    explicit Schema(std::span<const char *const> rows) {
        for (const char *row : rows) {
            SchemaNode n;
            const std::string r(row);
            const std::size_t a = r.find(' '), b = r.find(' ', a + 1);
            n.kind = r.substr(0, a);
            n.path = r.substr(a + 1, b - a - 1);
            n.handler = r.substr(b + 1);
            n.tag = n.path.substr(n.path.rfind('/') + 1);
            nodes_.push_back(std::move(n));
        }
        std::map<std::string, SchemaNode *> by_path;
        for (SchemaNode &n : nodes_)
            by_path[n.path] = &n;
        for (SchemaNode &n : nodes_) {
            const std::string parent = n.path.substr(0, n.path.rfind('/'));
            if (auto it = by_path.find(parent); it != by_path.end())
                it->second->children.push_back(&n);
            else
                root_ = &n;
        }
        for (const SchemaNode &n : nodes_)
            if (n.kind == "list")
                list_tags_.push_back(n.tag);
    }

    const SchemaNode *root() const { return root_; }
    const std::deque<SchemaNode> &nodes() const { return nodes_; }
    bool is_list_tag(const char *tag) const {
        return tag != nullptr && std::find(list_tags_.begin(), list_tags_.end(), tag) != list_tags_.end();
    }

  private:
    std::deque<SchemaNode> nodes_;
    const SchemaNode *root_ = nullptr;
    std::vector<std::string> list_tags_;
};

constexpr const char *kVoNodes[] = {
#include "vo_nodes.inc"
};
constexpr const char *kOvNodes[] = {
#include "ov_nodes.inc"
};

const Schema &vo_schema() {
    static const Schema s(kVoNodes);
    return s;
}
const Schema &ov_schema() {
    static const Schema s(kOvNodes);
    return s;
}

// ---- bytes ---------------------------------------------------------------------

// splitmix64: one stream per tree, so that any tree can be made again alone.
class Rng {
  public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t n) { return n != 0 ? static_cast<uint32_t>(next() % n) : 0; }
    bool chance(uint32_t percent) { return below(100) < percent; }
    uint8_t byte() { return static_cast<uint8_t>(next()); }

  private:
    uint64_t s_;
};

using Bytes = std::vector<uint8_t>;

// What differs between the two directions' encodings (fuzz_input.h).
struct Encoding {
    const Schema &schema;
    bool value_ns;          // a value-namespace byte follows the value
    uint8_t own_ns;         // ns code of the direction's own namespace
    uint8_t foreign_ns, none_ns;
};

const Encoding kVoEncoding{vo_schema(), false, 0, 6, 7};
const Encoding kOvEncoding{ov_schema(), true, 0, 6, 7};

// Writes trees in the fuzz input format, mostly as the schema has them:
// schema children of the node's own path, some entries of each list, now and
// then a stranger, a foreign node, an edit operation or a count without
// children.
class TreeWriter {
  public:
    TreeWriter(Rng &rng, const Encoding &e, Bytes &out, int budget) : rng_(rng), e_(e), out_(out), left_(budget) {}

    void text(uint8_t marker, std::string_view s) {
        out_.push_back(marker);
        out_.push_back(static_cast<uint8_t>(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }

    // A node of schema node s (null: a node no schema has, with tag `tag`).
    void node(const SchemaNode *s, std::string_view tag, uint8_t ns) {
        left_--;
        if (tag.empty())
            out_.push_back(0xff);
        else
            text(0xf0, tag);
        out_.push_back(ns);
        const bool inner = s == nullptr || s->kind == "container" || s->kind == "list";
        uint8_t flags = inner ? ZEL_NODE_HAS_CHILDREN : 0;
        const bool with_value = !inner && rng_.chance(e_.value_ns ? 60 : 90);
        if (with_value)
            flags |= ZEL_NODE_HAS_VALUE;
        uint8_t op = 0;
        if (rng_.chance(8)) {
            flags |= ZEL_NODE_HAS_OPERATION;
            op = static_cast<uint8_t>(rng_.below(6));
        }
        if (rng_.chance(3))
            flags = rng_.byte();
        out_.push_back(flags);
        out_.push_back(op);
        value(s, with_value);
        if (e_.value_ns)
            out_.push_back(value_ns(s));
        if (!inner) {
            out_.push_back(0);
            return;
        }
        if (rng_.chance(2)) { // a count without a child array
            out_.push_back(static_cast<uint8_t>(0x10 | (1 + rng_.below(15))));
            return;
        }
        children(s);
    }

    // The children of a node of schema node s, written with their count.
    void children(const SchemaNode *s) {
        struct Child {
            const SchemaNode *s;
            std::string tag;
            uint8_t ns;
        };
        std::vector<Child> kids;
        const bool none = rng_.chance(e_.value_ns ? 15 : 5);
        if (s != nullptr && !none) {
            const uint32_t keep = s->children.size() > 6 ? 40 + rng_.below(50) : 70;
            for (const SchemaNode *c : s->children) {
                if (!rng_.chance(keep))
                    continue;
                const bool many = c->kind == "list" || c->kind == "leaf-list";
                const uint32_t n = many ? 1 + rng_.below(rng_.chance(20) ? 6 : 3) : 1;
                for (uint32_t i = 0; i < n; i++)
                    kids.push_back({c, c->tag, e_.own_ns});
            }
            if (rng_.chance(10))
                for (std::size_t i = kids.size(); i > 1; i--)
                    std::swap(kids[i - 1], kids[rng_.below(static_cast<uint32_t>(i))]);
        }
        if (rng_.chance(4))
            kids.push_back({nullptr, "stranger", e_.own_ns});
        if (rng_.chance(4)) // foreign, namesake of its parent
            kids.push_back({nullptr, s != nullptr ? s->tag : "x", e_.foreign_ns});
        if (rng_.chance(2))
            kids.push_back({nullptr, "", e_.own_ns});
        if (rng_.chance(2))
            kids.push_back({nullptr, "x", e_.none_ns});
        while (!kids.empty() && static_cast<int>(kids.size()) > left_)
            kids.pop_back();
        count(kids.size());
        for (const Child &k : kids)
            node(k.s, k.tag, k.ns);
    }

    void count(std::size_t n) {
        if (n < 16) {
            out_.push_back(static_cast<uint8_t>(n));
        } else {
            out_.push_back(static_cast<uint8_t>(0x20 | (n & 0x0f)));
            out_.push_back(static_cast<uint8_t>(n - (n & 0x0f)));
        }
    }

  private:
    void value(const SchemaNode *s, bool with_value) {
        if (!with_value) {
            out_.push_back(0);
            return;
        }
        if (rng_.chance(3)) {
            text(0xf0, "v" + std::to_string(rng_.below(100)));
            return;
        }
        // Keys get values their lists are asked for by.
        static const std::map<std::string, std::vector<uint8_t>> kKeyValues = {
            {"afi-safi-name", {4, 5}}, {"neighbor-address", {1, 2}}, {"prefix", {20, 3}}, {"route", {20, 3}}};
        if (s != nullptr)
            if (auto it = kKeyValues.find(s->tag); it != kKeyValues.end() && rng_.chance(80)) {
                out_.push_back(it->second[rng_.below(2)]);
                return;
            }
        out_.push_back(static_cast<uint8_t>(1 + rng_.below(20)));
    }

    uint8_t value_ns(const SchemaNode *s) {
        if (s != nullptr && s->tag == "afi-safi-name" && rng_.chance(80))
            return 1 | 0x04; // bgp-types, flagged
        return rng_.chance(80) ? 0 : rng_.byte() & 0x07;
    }

    Rng &rng_;
    const Encoding &e_;
    Bytes &out_;
    int left_;
};

// The schema node an internal parse function of the walk takes: its handler's
// name without the family.
const SchemaNode *ov_parsed_by(std::string_view parse_name) {
    static const std::map<std::string, const SchemaNode *, std::less<>> by_name = [] {
        std::map<std::string, const SchemaNode *, std::less<>> m;
        const std::string prefix = ocbgp_fuzz::ov::kParsePrefix;
        for (const SchemaNode &s : ov_schema().nodes())
            if (s.handler.starts_with(prefix))
                m.emplace(prefix + s.handler.substr(s.handler.find('_', prefix.size()) + 1), &s);
        return m;
    }();
    const auto it = by_name.find(parse_name);
    return it != by_name.end() ? it->second : nullptr;
}

// A request tree, its records and the host set-up of ov_fuzz_input.h.
Bytes ov_bytes(Rng &rng) {
    Bytes b;
    const uint8_t kind = rng.chance(70) ? 0 : rng.chance(40) ? 1 : rng.chance(70) ? 2 : 3;
    uint8_t mode = static_cast<uint8_t>(kind << 3);
    mode |= rng.chance(5) ? 0x20 : 0;
    mode |= rng.chance(5) ? 0x40 : 0;
    mode |= rng.chance(5) ? 0x80 : 0;
    b.push_back(mode);
    uint8_t fails = rng.chance(15) ? rng.byte() & 0x07 : 0;
    fails |= rng.chance(5) ? 0x08 : 0;
    fails |= rng.chance(5) ? 0x10 : 0;
    b.push_back(fails);
    b.push_back(static_cast<uint8_t>(rng.below(30)));
    b.push_back(static_cast<uint8_t>(rng.below(8)));
    b.push_back(rng.byte());
    b.push_back(rng.chance(50) ? 0 : rng.byte());
    const uint32_t pushes = rng.chance(75) ? 0 : 1 + rng.below(3);
    b.push_back(static_cast<uint8_t>(pushes));
    // Where the walk starts: now and then an internal parse function, with a
    // tree of its own schema node.
    const SchemaNode *root = ov_schema().root();
    if (rng.chance(20)) {
        const uint32_t i = rng.below(static_cast<uint32_t>(ymap_ov_parse_index_size));
        b.push_back(static_cast<uint8_t>(0x80 | (i >> 8)));
        b.push_back(static_cast<uint8_t>(i));
        if (const SchemaNode *s = ov_parsed_by(ymap_ov_parse_index[i].name))
            root = s;
    } else {
        b.push_back(static_cast<uint8_t>(rng.below(0x80)));
    }
    auto record = [&](const SchemaNode *list) {
        TreeWriter w(rng, kOvEncoding, b, 40);
        if (rng.chance(10)) { // a record of no entry array
            w.text(0xf0, "r");
            b.insert(b.end(), {0, ZEL_NODE_HAS_CHILDREN, 0, 0, 0, static_cast<uint8_t>(0x10 | (1 + rng.below(3)))});
            return;
        }
        w.text(0xf0, "r");
        b.insert(b.end(), {0, ZEL_NODE_HAS_CHILDREN, 0, 0, 0});
        const uint32_t n = 1 + rng.below(3);
        w.count(n);
        for (uint32_t i = 0; i < n; i++)
            w.node(list, list->tag, 0);
    };
    std::vector<const SchemaNode *> lists;
    for (const SchemaNode &s : ov_schema().nodes())
        if (s.kind == "list")
            lists.push_back(&s);
    for (uint32_t i = 0; i < pushes; i++) {
        b.push_back(static_cast<uint8_t>(rng.below(4) | (rng.chance(50) ? 0x80 : 0)));
        record(lists[rng.below(static_cast<uint32_t>(lists.size()))]);
    }
    if ((fails & 0x10) != 0) {
        b.push_back(static_cast<uint8_t>(rng.below(4)));
        record(lists[rng.below(static_cast<uint32_t>(lists.size()))]);
    }
    TreeWriter(rng, kOvEncoding, b, 20 + static_cast<int>(rng.below(300))).node(root, root->tag, 0);
    return b;
}

// A native tree and the host set-up of vo_fuzz_input.h.
Bytes vo_bytes(Rng &rng) {
    Bytes b;
    uint8_t mode = rng.chance(10) ? 0x08 : 0;
    mode |= rng.chance(10) ? 0x10 : 0;
    mode |= rng.chance(7) ? 0x20 : 0;
    b.push_back(mode);
    b.push_back(static_cast<uint8_t>(rng.below(60)));
    b.push_back(rng.byte());
    b.push_back(rng.chance(30) ? 255 : rng.byte());
    const SchemaNode *root = vo_schema().root();
    TreeWriter(rng, kVoEncoding, b, 20 + static_cast<int>(rng.below(600))).node(root, root->tag, 0);
    return b;
}

void mutate(Rng &rng, Bytes &b) {
    const uint32_t n = 1 + rng.below(4);
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t at = rng.below(static_cast<uint32_t>(b.size()) + 1);
        switch (rng.below(3)) {
        case 0:
            if (at < b.size())
                b[at] = rng.byte();
            break;
        case 1:
            b.insert(b.begin() + at, rng.byte());
            break;
        default:
            if (at < b.size())
                b.erase(b.begin() + at);
        }
    }
}

std::vector<std::pair<std::string, Bytes>> files_in(const fs::path &dir) {
    std::vector<std::pair<std::string, Bytes>> files;
    if (fs::is_directory(dir))
        for (const auto &e : fs::directory_iterator(dir))
            if (e.is_regular_file()) {
                std::ifstream in(e.path(), std::ios::binary);
                files.emplace_back(e.path().filename().string(),
                                   Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
            }
    std::sort(files.begin(), files.end());
    return files;
}

// ---- the transcript ------------------------------------------------------------

// Every node of the input trees in pre-order, taken before the walk, so that
// the marks are read from the same nodes whatever the walk did to the arrays.
struct InputNodes {
    struct At {
        zel_map_node *node;
        int depth;
    };
    std::vector<At> all;
    std::unordered_map<const zel_map_node *, std::size_t> index;

    void add_tree(zel_map_node *root) { add(root, 0); }

    std::string name(const void *p) const {
        if (p == nullptr)
            return "none";
        const auto it = index.find(static_cast<const zel_map_node *>(p));
        return it != index.end() ? "#" + std::to_string(it->second) : "other";
    }

  private:
    void add(zel_map_node *n, int depth) {
        index.emplace(n, all.size());
        all.push_back({n, depth});
        if (n->children != nullptr)
            for (uint32_t i = 0; i < n->child_count; i++)
                add(&n->children[i], depth + 1);
    }
};

std::string node_fields(const zel_map_node &n) {
    return "tag=" + str(n.tag) + " ns=" + str(n.ns) + " value=" + str(n.value) + " value_ns=" + str(n.value_ns) +
           " op=" + std::to_string(n.operation) + " node_flags=" + hex(n.node_flags) +
           " node_flags2=" + hex(n.node_flags2) + " mapped_kind=" + std::to_string(n.mapped_kind) +
           " map_flags=" + hex(n.map_flags) + " is_list_key=" + std::to_string(n.is_list_key) +
           " child_count=" + std::to_string(n.child_count);
}

class Transcript {
  public:
    Transcript(zel::Host &host, std::string setup) : host_(host), text_("setup " + std::move(setup) + "\n") {
        char p[32];
        snprintf(p, sizeof p, "%p", static_cast<void *>(host.ctx()));
        ctx_text_ = p;
    }

    InputNodes inputs;

    // Call once every input tree is added: the trees as given.
    void begin() {
        for (const auto &at : inputs.all)
            text_ += "in " + std::string(2 * at.depth, ' ') + node_fields(*at.node) +
                     (at.node->children != nullptr ? " array" : "") + "\n";
        arrays_.reserve(inputs.all.size());
        for (const auto &at : inputs.all)
            arrays_.push_back(at.node->children);
        g_recorder = {&host_, {}};
    }

    std::string end(uint32_t rc, const std::string &broken) {
        g_recorder.host = nullptr;
        events();
        text_ += "result " + hex(rc) + "\n";
        if (!broken.empty())
            text_ += "broken " + broken + "\n";
        state();
        for (std::size_t i = 0; i < inputs.all.size(); i++) {
            const zel_map_node &n = *inputs.all[i].node;
            text_ += "mark #" + std::to_string(i) + " " + node_fields(n) +
                     (n.children == arrays_[i] ? "" : " array-changed") + "\n";
        }
        adds();
        out_tree(host_.out_root(), 0);
        for (std::size_t i = 0; i < inputs.all.size(); i++)
            if (const zel::OutNode *below = host_.added_below(inputs.all[i].node)) {
                text_ += "below #" + std::to_string(i) + "\n";
                out_tree(*below, 1);
            }
        return text_;
    }

  private:
    std::string scrub(std::string s) const {
        for (std::size_t at = 0; (at = s.find(ctx_text_, at)) != std::string::npos;)
            s.replace(at, ctx_text_.size(), "CTX");
        return s;
    }

    // "#N: TRC: name:LINE ctx=..." as "#N: TRC: name:L ctx=...": a log point
    // may move in its file without the walk doing anything else.
    static std::string unlined(std::string s) {
        const std::size_t ctx = s.find(" ctx=");
        if (ctx == std::string::npos)
            return s;
        std::size_t line = ctx;
        while (line > 0 && s[line - 1] >= '0' && s[line - 1] <= '9')
            line--;
        if (line < ctx && line > 0 && s[line - 1] == ':')
            s.replace(line, ctx - line, "L");
        return s;
    }

    std::string word_name(const uint32_t *w) {
        const auto [it, fresh] = words_.emplace(w, words_.size());
        return "w" + std::to_string(it->second);
    }

    // The host's lines and the unlisted calls in the order they came: a log
    // point's log and trace lines follow its gate, and calls follow both.
    void events() {
        const auto &calls = host_.calls();
        const auto &logs = host_.logs();
        const auto &trace = host_.trace();
        std::size_t c = 0, l = 0, t = 0;
        auto upto = [&](std::size_t cs, std::size_t ls, std::size_t ts) {
            for (; l < ls; l++)
                text_ += std::string("log ") + (logs[l].error ? "err " : "trc ") + word_name(logs[l].filter_word) +
                         (logs[l].own_handle ? " " : " foreign ") + scrub(logs[l].text) + "\n";
            for (; t < ts; t++)
                text_ += "trace " + hex(trace[t].flags) + (trace[t].own_handle ? " " : " foreign ") +
                         scrub(unlined(trace[t].line)) + "\n";
            for (; c < cs; c++)
                text_ += "call " + calls[c] + "\n";
        };
        for (const Unlisted &e : g_recorder.events) {
            upto(e.calls, e.logs, e.trace);
            text_ += "call " + e.line + "\n";
        }
        upto(calls.size(), logs.size(), trace.size());
        g_recorder.events.clear();
    }

    void state() {
        const zel_map_request *rq = host_.request();
        text_ += "request error_tag=" + str(rq->error_tag) + " replace_pass=" + std::to_string(rq->replace_pass) +
                 " output_list_counter=" + std::to_string(rq->output_list_counter) +
                 " list_delete_mode=" + std::to_string(rq->list_delete_mode) +
                 " expanding=" + std::to_string(rq->expanding) + " filter_state=" + hex(rq->filter_state) +
                 " list_operation=" + std::to_string(host_.ctx()->list_operation) + "\n";
        text_ += "host hierarchy=" + std::to_string(host_.hierarchy_depth()) +
                 " mismatches=" + std::to_string(host_.hierarchy_mismatches()) +
                 " itree=" + std::to_string(host_.itree_depth()) +
                 " output_list=" + std::to_string(host_.output_list_size()) +
                 " strdups=" + std::to_string(host_.strdup_count()) +
                 " trace_index=" + std::to_string(host_.trace_index()) +
                 " frees=" + std::to_string(host_.freeaddrinfo_count()) + " lists=";
        for (const std::string &l : host_.current_lists())
            text_ += l + ",";
        text_ += "\n";
    }

    void adds() {
        for (const zel::AddCall &a : host_.adds())
            text_ += "add parent=" + (a.parent == host_.out() ? std::string("out") : inputs.name(a.parent)) +
                     " path=" + a.path + " ns=" + (a.ns ? "\"" + *a.ns + "\"" : "null") +
                     " value=" + (a.value ? "\"" + *a.value + "\"" : "null") + " src=" + inputs.name(a.src_node) +
                     " out=" + std::to_string(a.wants_out_node) + " multi=" + std::to_string(a.multi) +
                     " flag=" + std::to_string(a.add_flag) + " rc=" + hex(a.result) + "\n";
    }

    // Output nodes as every revision of the host keeps them: the record and
    // whether the node is a new instance.
    void out_tree(const zel::OutNode &n, int depth) {
        for (const zel::OutNode *c : n.children) {
            text_ += "out " + std::string(2 * depth, ' ') + (c->multi ? "multi " : "") + node_fields(c->rec) + "\n";
            out_tree(*c, depth + 1);
        }
    }

    zel::Host &host_;
    std::string text_;
    std::string ctx_text_;
    std::vector<zel_map_node *> arrays_;
    std::map<const uint32_t *, std::size_t> words_;
};

uint64_t fnv1a(std::string_view s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s)
        h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// Every observable sink on: each log point shows its text, level and trace
// name.
void all_sinks_on(zel::Host &host) {
    host.recording = true;
    host.script.should_log = true;
    host.ctx()->trace_on = 1;
}

// ---- one tree of each kind of source ---------------------------------------------

struct Result {
    std::string text;
    bool count_without_array = false;
};

// A list node with a child count but no array, in any tree the walk reaches.
bool has_list_count_without_array(const InputNodes &in, bool root_is_list) {
    for (std::size_t i = 0; i < in.all.size(); i++) {
        const zel_map_node &n = *in.all[i].node;
        const bool list = ov_schema().is_list_tag(n.tag) || (i == 0 && root_is_list);
        if (list && (n.node_flags & ZEL_NODE_HAS_CHILDREN) != 0 && n.child_count != 0 && n.children == nullptr)
            return true;
    }
    return false;
}

Result vo_fuzz_tree(const Bytes &b) {
    ocbgp_fuzz::vo::Input in(b.data(), b.size());
    in.sinks = {true, true, true};
    zel::Host host(in.request_kind);
    Transcript t(host, "vo kind=" + std::to_string(in.request_kind) + " fail_add=" + std::to_string(in.fail_add) +
                           " fail_update=" + std::to_string(in.fail_update) + " code=" + hex(in.host_code) +
                           " counter=" + std::to_string(in.counter));
    t.inputs.add_tree(in.root());
    t.begin();
    const std::string broken = ocbgp_fuzz::vo::map_and_check(in, host);
    return {t.end(in.result, broken)};
}

Result ov_fuzz_tree(const Bytes &b) {
    ocbgp_fuzz::ov::Input in(b.data(), b.size());
    in.sinks = {true, true, true};
    zel::Host host(in.request_kind);
    const std::string start = in.start != nullptr ? in.start->name : "entry";
    Transcript t(host, "ov kind=" + std::to_string(in.request_kind) + " start=" + start +
                           " expanding=" + std::to_string(in.expanding));
    for (zel_map_node *tree : in.trees())
        t.inputs.add_tree(tree);
    const bool root_is_list = in.start != nullptr && std::string_view(in.start->family).ends_with("list");
    const bool cwa = has_list_count_without_array(t.inputs, root_is_list);
    t.begin();
    const std::string broken = ocbgp_fuzz::ov::map_and_check(in, host);
    return {t.end(in.result, broken), cwa};
}

Result vo_fixture(const fs::path &file, uint32_t kind) {
    auto tree = zel::JsonTree::from_file(file.string());
    zel::Host host(kind);
    all_sinks_on(host);
    Transcript t(host, "vo fixture kind=" + std::to_string(kind));
    t.inputs.add_tree(&tree->top()[0]);
    t.begin();
    const uint32_t rc = ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), &tree->top()[0], host.out());
    return {t.end(rc, "")};
}

Result ov_fixture(const fs::path &file, uint32_t kind) {
    auto tree = zel::JsonTree::from_file(file.string(), zel::JsonTree::Mode::request);
    zel_map_node &root = tree->top()[0];
    zel::Host host(kind);
    all_sinks_on(host);
    host.set_request_tree(&root);
    host.multi_instance = zel::native_multi_instance;
    Transcript t(host, "ov fixture kind=" + std::to_string(kind));
    t.inputs.add_tree(&root);
    const bool cwa = has_list_count_without_array(t.inputs, false);
    t.begin();
    const uint32_t rc = ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib(host.ctx(), &root, host.out());
    return {t.end(rc, ""), cwa};
}

// ---- the trees of a run ------------------------------------------------------------

struct Tree {
    std::string id;
    std::function<Result()> make;
};

struct Options {
    uint64_t seed = 1;
    uint32_t trees = 30000;
    std::string dir; // empty: both
    fs::path source = OCBGP_TRANSCRIPT_SOURCE;
    std::optional<std::string> show;
};

std::vector<Tree> trees_of(const Options &o, const std::string &dir) {
    const bool vo = dir == "vo";
    std::vector<Tree> trees;
    auto fuzz_tree = [vo](Bytes b) { return [vo, b] { return vo ? vo_fuzz_tree(b) : ov_fuzz_tree(b); }; };
    const std::string harness = vo ? "vo_fuzz" : "ov_fuzz";
    const auto seeds = files_in(o.source / "fuzz" / "corpus" / harness);
    for (const auto &[name, bytes] : seeds)
        trees.push_back({dir + "/seed/" + name, fuzz_tree(bytes)});
    for (const auto &[name, bytes] : files_in(o.source / "fuzz" / "regressions" / harness))
        trees.push_back({dir + "/finding/" + name, fuzz_tree(bytes)});

    std::vector<fs::path> fixtures;
    const fs::path e2e = o.source / "tests" / "e2e" / "fixtures";
    if (vo) {
        fixtures.push_back(o.source / "examples" / "native-rib.json");
        for (const auto &[name, bytes] : files_in(e2e))
            if (name.ends_with(".native.json"))
                fixtures.push_back(e2e / name);
    } else {
        fixtures.push_back(o.source / "examples" / "oc-request.json");
        for (const auto &[name, bytes] : files_in(e2e / "ov"))
            if (name.ends_with(".request.json"))
                fixtures.push_back(e2e / "ov" / name);
    }
    const std::vector<uint32_t> kinds = vo ? std::vector<uint32_t>{10, 0} : std::vector<uint32_t>{10, 0, 1, 7};
    for (const fs::path &f : fixtures)
        for (uint32_t k : kinds)
            trees.push_back({dir + "/fixture/" + f.filename().string() + ":" + std::to_string(k),
                             [vo, f, k] { return vo ? vo_fixture(f, k) : ov_fixture(f, k); }});

    for (uint32_t i = 0; i < o.trees; i++) {
        Rng rng(o.seed * 0x100000001b3ull + (vo ? 0 : 1) * 0x9e3779b9ull + i * 0x2545f4914f6cdd1dull);
        Bytes b;
        std::string kind;
        if (i % 10 == 0) {
            kind = "random";
            b.resize(1 + rng.below(400));
            for (uint8_t &x : b)
                x = rng.byte();
        } else if (i % 10 < 3 && !seeds.empty()) {
            kind = "mutant";
            b = seeds[rng.below(static_cast<uint32_t>(seeds.size()))].second;
            mutate(rng, b);
        } else {
            kind = "schema";
            b = vo ? vo_bytes(rng) : ov_bytes(rng);
        }
        trees.push_back({dir + "/" + kind + "/" + std::to_string(i), fuzz_tree(std::move(b))});
    }
    return trees;
}

[[noreturn]] void usage() {
    fprintf(stderr, "usage: walk_transcript [--trees N] [--seed S] [--dir vo|ov] [--source DIR] [--show ID]\n");
    exit(2);
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            usage();
        const char *v = argv[++i];
        if (a == "--trees")
            o.trees = static_cast<uint32_t>(strtoul(v, nullptr, 10));
        else if (a == "--seed")
            o.seed = strtoull(v, nullptr, 10);
        else if (a == "--dir" && (std::string(v) == "vo" || std::string(v) == "ov"))
            o.dir = v;
        else if (a == "--source")
            o.source = v;
        else if (a == "--show")
            o.show = v;
        else
            usage();
    }
    for (const std::string dir : {"vo", "ov"}) {
        if (!o.dir.empty() && o.dir != dir)
            continue;
        if (o.show && !o.show->starts_with(dir + "/"))
            continue;
        for (const Tree &t : trees_of(o, dir)) {
            if (o.show && t.id != *o.show)
                continue;
            const Result r = t.make();
            if (o.show) {
                fputs(r.text.c_str(), stdout);
                return 0;
            }
            printf("%s %016" PRIx64 "%s\n", t.id.c_str(), fnv1a(r.text), r.count_without_array ? " count-without-array" : "");
        }
    }
    if (o.show) {
        fprintf(stderr, "walk_transcript: no tree %s\n", o.show->c_str());
        return 1;
    }
    return 0;
}
