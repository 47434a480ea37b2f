// What the fuzz inputs of both walks share: reading bytes, decoding an input
// tree from them, and the checks every walk is held to afterwards.
//
// A node in pre-order (bytes past the end read as 0; a child list stops
// where the input does):
//   tag       0xff: no tag; 0xf0..0xfe: length byte and text; else a tag of
//             the direction's schema (indexed modulo)
//   ns        modulo 8, into the direction's namespace table
//   flags     node_flags as given
//   op        operation, modulo 6
//   value     0: none; 0xf0..0xff: length byte and text; else kValues
//   value ns  only where the direction reads one: bits 0..1 index its
//             value-namespace table, bit2 sets ZEL_NODE2_VALUE_NS
//   kids      bits 0..3 child count, bit5 a count byte follows and is added;
//             bit4 the count stands without a child array (no children
//             follow)
#ifndef OCBGP_FUZZ_INPUT_H
#define OCBGP_FUZZ_INPUT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

// The library's public header, as every user includes it; tools/
// before-after.sh builds the decoders against older revisions with this
// tree's as the fallback.
#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

namespace ocbgp_fuzz {

inline const std::string kLongValue(300, '7');

inline const char *const kValues[] = {
    "10.0.0.0/8", "192.0.2.1", "2001:db8::1", "2001:db8::/32", "IPV4_UNICAST", "IPV6_UNICAST",
    "true", "false", "65000:1", "65000 65001", "0", "4294967295", "", "ipv4", "ipv6",
    "route-target:65000:1", kLongValue.c_str(), "not-an-address", "fe80::1%lo", "192.0.2.300",
};

// What a scripted host call answers when it fails.
inline constexpr uint32_t kHostCodes[] = {1,          0x1234, YMAP_ERR_WHEN_FALSE, YMAP_ERR_NO_SUBTREES,
                                          0xffffffffu, 0xe0000001u};

inline constexpr uint32_t kLibraryCodes[] = {YMAP_RC_NO_MAPPING,      YMAP_ERR_NO_SUBTREES,
                                             YMAP_ERR_INVALID_ARGS,   YMAP_ERR_UNSUPPORTED_TAG,
                                             YMAP_ERR_WHEN_FALSE,     YMAP_ERR_AUGMENT_ADD};

// Keeps a decoded walk cheap enough for many runs a second.
inline constexpr std::size_t kMaxNodes = 4096;
inline constexpr int kMaxDepth = 24;

inline constexpr const char *kForeignNs = "urn:example:other";

// What the nodes of one direction's trees are drawn from.
struct NodeTables {
    std::span<const char *const> tags;
    std::array<const char *, 8> ns;
    std::span<const char *const> value_ns; // empty: no value-namespace byte
};

// The bytes of one input and the trees decoded from them; the trees live as
// long as the decoder.
class Decoder {
  public:
    Decoder(const uint8_t *data, std::size_t size) : p_(data), end_(data + size) {}
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    bool exhausted() const { return p_ >= end_; }
    uint8_t byte() { return exhausted() ? 0 : *p_++; }

    void node(zel_map_node &n, const NodeTables &t, int depth = 0) {
        n = zel_map_node{};
        nodes_++;
        const uint8_t tag = byte();
        n.tag = tag == 0xff ? nullptr : tag >= 0xf0 ? text(32) : t.tags[tag % t.tags.size()];
        n.ns = t.ns[byte() % t.ns.size()];
        n.node_flags = byte();
        n.operation = byte() % 6;
        const uint8_t value = byte();
        n.value = value == 0 ? nullptr : value >= 0xf0 ? text(64) : kValues[value % std::size(kValues)];
        if (!t.value_ns.empty()) {
            const uint8_t vns = byte();
            n.value_ns = t.value_ns[(vns & 0x03) % t.value_ns.size()];
            if ((vns & 0x04) != 0)
                n.node_flags2 |= ZEL_NODE2_VALUE_NS;
        }
        const uint8_t kids = byte();
        uint32_t count = kids & 0x0f;
        if ((kids & 0x20) != 0)
            count += byte();
        if ((kids & 0x10) != 0) {
            n.child_count = count;
            return;
        }
        std::vector<zel_map_node> children;
        while (children.size() < count && !exhausted() && nodes_ < kMaxNodes && depth < kMaxDepth)
            node(children.emplace_back(), t, depth + 1);
        if (children.empty())
            return;
        auto &laid = arrays_.emplace_back(std::move(children));
        n.children = laid.data();
        n.child_count = static_cast<uint32_t>(laid.size());
    }

    // A length byte (modulo max + 1) and that many bytes, as far as they go.
    const char *text(std::size_t max) {
        std::size_t len = byte() % (max + 1);
        if (len > static_cast<std::size_t>(end_ - p_))
            len = static_cast<std::size_t>(end_ - p_);
        const char *s = strings_.emplace_back(reinterpret_cast<const char *>(p_), len).c_str();
        p_ += len;
        return s;
    }

  private:

    const uint8_t *p_, *end_;
    std::size_t nodes_ = 0;
    std::deque<std::vector<zel_map_node>> arrays_;
    std::deque<std::string> strings_;
};

// Where the host's records go, from the low three bits of an input's mode
// byte: bit0 trace_on, bit1 zel_debug_should_log, bit2 recording.
struct Sinks {
    bool trace_on = false, should_log = false, recording = false;

    static Sinks of(uint8_t mode) { return {(mode & 0x01) != 0, (mode & 0x02) != 0, (mode & 0x04) != 0}; }

    void apply(zel::Host &host) const {
        host.ctx()->trace_on = trace_on ? 1 : 0;
        host.script.should_log = should_log;
        host.recording = recording;
    }
};

// What a walk broke of its contract, one clause at a time; empty when nothing.
class Broken {
  public:
    void expect_none(std::size_t left, const char *what) {
        if (left != 0)
            text_ += std::to_string(left) + " " + what + " left; ";
    }

    void expect_equal(int32_t got, int32_t want, const char *what) {
        if (got != want)
            text_ += std::string(what) + " " + std::to_string(got) + " instead of " + std::to_string(want) + "; ";
    }

    // The result is 0, a library code, or one of the codes the host was
    // scripted to answer.
    void expect_known_result(uint32_t rc, std::initializer_list<uint32_t> scripted) {
        bool known = rc == YMAP_OK;
        for (uint32_t code : kLibraryCodes)
            known = known || rc == code;
        for (uint32_t code : scripted)
            known = known || rc == code;
        if (!known) {
            char hex[16];
            snprintf(hex, sizeof hex, "0x%08x", rc);
            text_ += std::string("result ") + hex + " is no library or scripted code; ";
        }
    }

    // What every walk leaves as it found it: the host's node hierarchy,
    // input-tree stack and output list empty (the host grows the output-list
    // counter on every add, so every add must be matched by a remove), and
    // the request's walk state where it began.
    void expect_balanced(zel::Host &host, int32_t expanding) {
        expect_none(host.hierarchy_depth(), "node hierarchy entries");
        expect_none(host.hierarchy_mismatches(), "hierarchy pops of a node not on top");
        expect_none(host.itree_size(), "input-tree records");
        expect_none(host.output_list_size(), "output-list entries");
        const zel_map_request *rq = host.request();
        expect_equal(rq->expanding, expanding, "expanding");
        expect_equal(rq->list_delete_mode, 0, "list_delete_mode");
        expect_equal(rq->replace_pass, 0, "replace_pass");
    }

    void add(const std::string &clause) { text_ += clause + "; "; }

    const std::string &text() const { return text_; }

  private:
    std::string text_;
};

// The child arrays of every node that says it has children, to see that the
// walk hands each back as it found it.
class ChildArrays {
  public:
    explicit ChildArrays(const std::vector<zel_map_node *> &trees) {
        for (zel_map_node *t : trees)
            note(t);
    }

    void expect_unchanged(Broken &broken) const {
        for (const auto &[node, was] : was_)
            if (node->children != was.first || node->child_count != was.second)
                broken.add(std::string("children of ") + (node->tag ? node->tag : "(no tag)") +
                           " not given back: " + std::to_string(node->child_count) + " instead of " +
                           std::to_string(was.second));
    }

  private:
    void note(zel_map_node *n) {
        if ((n->node_flags & ZEL_NODE_HAS_CHILDREN) != 0)
            was_[n] = {n->children, n->child_count};
        if (n->children != nullptr)
            for (uint32_t i = 0; i < n->child_count; i++)
                note(&n->children[i]);
    }

    std::map<const zel_map_node *, std::pair<zel_map_node *, uint32_t>> was_;
};

// The body of every harness: a broken contract aborts, so that libFuzzer
// keeps the input as a crash.
inline int abort_if_broken(const char *harness, const std::string &broken) {
    if (!broken.empty()) {
        fprintf(stderr, "%s: %s\n", harness, broken.c_str());
        abort();
    }
    return 0;
}

} // namespace ocbgp_fuzz

#endif
