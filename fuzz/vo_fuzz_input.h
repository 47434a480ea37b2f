// The fuzz input format of the native-to-OpenConfig walk, and the checks made
// after each walk.  Shared by the libFuzzer harness and the test that replays
// the corpus and every input the fuzzer ever failed on.
//
// Input: a 4-byte header, then one native tree in pre-order.  Bytes past the
// end read as 0; a child list stops where the input does.
//   header  [0] bit0 trace_on, bit1 should_log, bit2 recording, bit3 request
//               kind 0 instead of 10, bit4 fail the n-th add, bit5 fail the
//               n-th current-list update
//           [1] n   [2] the host code that fails, from kHostCodes
//           [3] the output-list counter before the walk
//   node    tag    0xff: no tag; 0xf0..0xfe: length byte and text; else a
//                  native tag (kTags, indexed modulo)
//           ns     modulo 8: 0..5 native, 6 foreign, 7 none
//           flags  node_flags as given
//           op     operation, modulo 6
//           value  0: none; 0xf0..0xff: length byte and text; else kValues
//           kids   bits 0..3 child count, bit5 a count byte follows and is
//                  added; bit4 the count stands without a child array (no
//                  children follow)
#ifndef OCBGP_VO_FUZZ_INPUT_H
#define OCBGP_VO_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "ymap_oc_bgp.h"
#include "zel_host.h"

extern "C" uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(zel_map_ctx *, zel_map_node *,
                                                                          zel_datatree *);

namespace ocbgp_fuzz {

inline constexpr const char *kTags[] = {
#include "vo_fuzz_tags.inc"
};

inline const std::string kLongValue(300, '7');

inline const char *const kValues[] = {
    "10.0.0.0/8", "192.0.2.1", "2001:db8::1", "2001:db8::/32", "IPV4_UNICAST", "IPV6_UNICAST",
    "true", "false", "65000:1", "65000 65001", "0", "4294967295", "", "ipv4", "ipv6",
    "route-target:65000:1", kLongValue.c_str(),
};

inline constexpr uint32_t kHostCodes[] = {1, 0x1234, YMAP_ERR_WHEN_FALSE, YMAP_ERR_NO_SUBTREES,
                                          0xffffffffu};

inline constexpr uint32_t kLibraryCodes[] = {YMAP_RC_NO_MAPPING,      YMAP_ERR_NO_SUBTREES,
                                             YMAP_ERR_INVALID_ARGS,   YMAP_ERR_UNSUPPORTED_TAG,
                                             YMAP_ERR_WHEN_FALSE,     YMAP_ERR_AUGMENT_ADD};

// Keeps a decoded walk cheap enough for many runs a second.
inline constexpr std::size_t kMaxNodes = 4096;
inline constexpr int kMaxDepth = 24;

// One decoded input: how the host is set up and the tree it is handed.
class Input {
  public:
    Input(const uint8_t *data, std::size_t size) : p_(data), end_(data + size) {
        const uint8_t mode = byte();
        trace_on = (mode & 0x01) != 0;
        should_log = (mode & 0x02) != 0;
        recording = (mode & 0x04) != 0;
        request_kind = (mode & 0x08) != 0 ? ZEL_REQUEST_KIND_0 : ZEL_REQUEST_KIND_10;
        const int n = byte() + 1;
        host_code = kHostCodes[byte() % std::size(kHostCodes)];
        if ((mode & 0x10) != 0)
            fail_add = n;
        if ((mode & 0x20) != 0)
            fail_update = n;
        counter = byte();
        node(root_, 0);
    }

    zel_map_node *root() { return &root_; }

    bool trace_on, should_log, recording;
    uint32_t request_kind;
    int fail_add = 0, fail_update = 0; // 0: none
    uint32_t host_code;
    uint8_t counter;

  private:
    bool exhausted() const { return p_ >= end_; }
    uint8_t byte() { return exhausted() ? 0 : *p_++; }

    const char *text(std::size_t max) {
        std::size_t len = byte() % (max + 1);
        if (len > static_cast<std::size_t>(end_ - p_))
            len = static_cast<std::size_t>(end_ - p_);
        const char *s = strings_.emplace_back(reinterpret_cast<const char *>(p_), len).c_str();
        p_ += len;
        return s;
    }

    void node(zel_map_node &n, int depth) {
        n = zel_map_node{};
        nodes_++;
        const uint8_t tag = byte();
        n.tag = tag == 0xff ? nullptr : tag >= 0xf0 ? text(32) : kTags[tag % std::size(kTags)];
        const uint8_t ns = byte() % 8;
        n.ns = ns < 6 ? YMAP_NATIVE_NS : ns == 6 ? "urn:example:other" : nullptr;
        n.node_flags = byte();
        n.operation = byte() % 6;
        const uint8_t value = byte();
        n.value = value == 0 ? nullptr : value >= 0xf0 ? text(64) : kValues[value % std::size(kValues)];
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
            node(children.emplace_back(), depth + 1);
        if (children.empty())
            return;
        auto &laid = arrays_.emplace_back(std::move(children));
        n.children = laid.data();
        n.child_count = static_cast<uint32_t>(laid.size());
    }

    const uint8_t *p_, *end_;
    std::size_t nodes_ = 0;
    zel_map_node root_{};
    std::deque<std::vector<zel_map_node>> arrays_;
    std::deque<std::string> strings_;
};

// Maps the input on a stand-in host set up as it says; returns what the
// walk broke of its contract, empty when nothing.
inline std::string map_and_check(Input &in) {
    zel::Host host(in.request_kind);
    host.ctx()->trace_on = in.trace_on ? 1 : 0;
    host.script.should_log = in.should_log;
    host.recording = in.recording;
    host.request()->output_list_counter = in.counter;
    if (in.fail_add != 0)
        host.script.add_results[in.fail_add] = in.host_code;
    if (in.fail_update != 0)
        host.script.update_list_results[in.fail_update] = in.host_code;

    const uint32_t rc = ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), in.root(), host.out());

    std::string broken;
    if (host.hierarchy_depth() != 0)
        broken += "node hierarchy left " + std::to_string(host.hierarchy_depth()) + " deep; ";
    // The host grows the counter by one on every add, so every add must
    // have been matched by a remove.
    if (host.output_list_size() != 0)
        broken += std::to_string(host.output_list_size()) + " output-list entries left; ";
    bool known = rc == YMAP_OK || ((in.fail_add != 0 || in.fail_update != 0) && rc == in.host_code);
    for (uint32_t code : kLibraryCodes)
        known = known || rc == code;
    if (!known) {
        char hex[16];
        snprintf(hex, sizeof hex, "0x%08x", rc);
        broken += std::string("result ") + hex + " is no library or scripted code; ";
    }
    return broken;
}

} // namespace ocbgp_fuzz

#endif
