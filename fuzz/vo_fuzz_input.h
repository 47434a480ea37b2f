// The fuzz input format of the native-to-OpenConfig walk, and the checks made
// after each walk.  Shared by the libFuzzer harness and the test that replays
// the corpus and every input the fuzzer ever failed on.
//
// Input: a 4-byte header, then one native tree (fuzz_input.h; no value
// namespace byte; ns 0..5 native, 6 foreign, 7 none).
//   header  [0] bit0 trace_on, bit1 should_log, bit2 recording, bit3 request
//               kind 0 instead of 10, bit4 fail the n-th add, bit5 fail the
//               n-th current-list update
//           [1] n   [2] the host code that fails, from kHostCodes
//           [3] the output-list counter before the walk
#ifndef OCBGP_VO_FUZZ_INPUT_H
#define OCBGP_VO_FUZZ_INPUT_H

#include "fuzz_input.h"

namespace ocbgp_fuzz::vo {

inline constexpr const char *kTags[] = {
#include "vo_tags.inc"
};

inline constexpr NodeTables kTables{
    kTags,
    {YMAP_NATIVE_NS, YMAP_NATIVE_NS, YMAP_NATIVE_NS, YMAP_NATIVE_NS, YMAP_NATIVE_NS, YMAP_NATIVE_NS, kForeignNs,
     nullptr},
    {}};

// One decoded input: how the host is set up and the tree it is handed.
class Input {
  public:
    Input(const uint8_t *data, std::size_t size) : in_(data, size) {
        const uint8_t mode = in_.byte();
        sinks = Sinks::of(mode);
        request_kind = (mode & 0x08) != 0 ? ZEL_REQUEST_KIND_0 : ZEL_REQUEST_KIND_10;
        const int n = in_.byte() + 1;
        host_code = kHostCodes[in_.byte() % std::size(kHostCodes)];
        if ((mode & 0x10) != 0)
            fail_add = n;
        if ((mode & 0x20) != 0)
            fail_update = n;
        counter = in_.byte();
        in_.node(root_, kTables);
    }

    zel_map_node *root() { return &root_; }

    Sinks sinks;
    uint32_t request_kind;
    int fail_add = 0, fail_update = 0; // 0: none
    uint32_t host_code;
    uint8_t counter;
    uint32_t result = 0; // the walk's, once mapped

  private:
    Decoder in_;
    zel_map_node root_{};
};

// Maps the input on `host`, made for in.request_kind, set up as the input
// says; returns what the walk broke of its contract, empty when nothing.
inline std::string map_and_check(Input &in, zel::Host &host) {
    in.sinks.apply(host);
    host.request()->output_list_counter = in.counter;
    if (in.fail_add != 0)
        host.script.add_results[in.fail_add] = in.host_code;
    if (in.fail_update != 0)
        host.script.update_list_results[in.fail_update] = in.host_code;

    const ChildArrays arrays({in.root()});

    const uint32_t rc = ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), in.root(), host.out());

    Broken broken;
    broken.expect_balanced(host, 0);
    arrays.expect_unchanged(broken);
    broken.expect_known_result(rc, {in.fail_add != 0 || in.fail_update != 0 ? in.host_code : YMAP_OK});
    in.result = rc;
    return broken.text();
}

inline std::string run(const uint8_t *data, std::size_t size) {
    Input in(data, size);
    zel::Host host(in.request_kind);
    return map_and_check(in, host);
}

} // namespace ocbgp_fuzz::vo

#endif
