// The fuzz input format of the OpenConfig-to-native walk, and the checks made
// after each walk.  Shared by the libFuzzer harness and the test that replays
// the corpus and every input the fuzzer ever failed on.
//
// Input: an 8-byte header (9 for a white-box start), the records the host
// pushes, the scripted record of the stack's level 1, then the request tree.
// Trees as fuzz_input.h says, with a value-namespace byte (none, bgp-types,
// rib-bgp, foreign); ns 0..3 rib-bgp, 4 bgp-types, 5 native, 6 foreign, 7
// none.
//   header  [0] bit0 trace_on, bit1 should_log, bit2 recording, bits 3..4
//               request kind (kRequestKinds), bit5 the walk starts with
//               expanding 1, bit6 zel_strdup fails, bit7 adds hand back no
//               out_node
//           [1] the host code answers: bit0 the n-th add, bit1 the n-th
//               current-list update, bit2 the n-th leafref check, bit3 every
//               validate_ns; bit4 a scripted level-1 record follows the pushes
//           [2] n of the add  [3] n of the update and the leafref check
//           [4] the host code (kHostCodes)
//           [5] get_node_info: bits 0..1 the afi-safi-name answer, bit2 it
//               fails; bits 3..5 the answer for every other leaf, bit6 it
//               fails (kAfiSafiAnswers, kOtherAnswers)
//           [6] records pushed, modulo 8
//           [7] where the walk starts: below 0x80 the entry point; else an
//               internal parse function, so that request kinds other than
//               10 reach the functions below the root, which only kind 10
//               dispatches to: 0xff a length byte and its trace name without
//               kParsePrefix (unknown: the entry point), else ((bits 0..6)
//               << 8 | [8]) indexing ymap_ov_parse_index
//   push    bits 0..6 at the (n+1)-th add of a list entry, bit7 with a
//           callback; then a tree whose children are the record's entries
//           (a count without array: a record of no entry array)
//   level 1 bit0 the host code as the result (else 0), bit1 no record; then
//           a tree whose children are the record's entries
#ifndef OCBGP_OV_FUZZ_INPUT_H
#define OCBGP_OV_FUZZ_INPUT_H

#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include "fuzz_input.h"
#include "ymap_ov_parse_index.h"

namespace ocbgp_fuzz::ov {

inline constexpr const char *kTags[] = {
#include "ov_tags.inc"
};

// Native paths of list entries: adding one is where the host may push a record.
inline constexpr const char *kListTargets[] = {
#include "ov_list-targets.inc"
};

inline constexpr const char *kValueNs[] = {nullptr, YMAP_OC_RIB_BGP_TYPES_NS, YMAP_OC_RIB_BGP_NS, kForeignNs};

inline constexpr NodeTables kTables{kTags,
                                    {YMAP_OC_RIB_BGP_NS, YMAP_OC_RIB_BGP_NS, YMAP_OC_RIB_BGP_NS, YMAP_OC_RIB_BGP_NS,
                                     YMAP_OC_RIB_BGP_TYPES_NS, YMAP_NATIVE_NS, kForeignNs, nullptr},
                                    kValueNs};

inline constexpr const char *kParsePrefix = "ymap_ov_oc_rib_openconfigribbgp_";

inline constexpr uint32_t kRequestKinds[] = {ZEL_REQUEST_KIND_10, ZEL_REQUEST_KIND_0, ZEL_REQUEST_KIND_1, 7};

// One get_node_info answer: unlisted (the host answers from the request
// tree), or listed with this value (null: none).
struct Answer {
    bool listed;
    const char *value;
};

inline constexpr Answer kAfiSafiAnswers[] = {
    {false, nullptr}, {true, "IPV4_UNICAST"}, {true, "IPV6_UNICAST"}, {true, "L2VPN_EVPN"}};
inline constexpr Answer kOtherAnswers[] = {
    {false, nullptr},         {true, "192.0.2.1"}, {true, "2001:db8::1"}, {true, nullptr},
    {true, "not-an-address"}, {true, ""},          {true, "fe80::1%lo"},  {true, "::ffff:192.0.2.1"}};

// A record the host pushes during the n-th add of a list entry.
struct Push {
    int at;
    bool callback;
    zel_map_node entries; // its children are the record's
};

// Reads the entry it is handed, as a framework would; its answer is ignored.
inline uint32_t record_callback(zel_map_ctx *, zel_map_node *entry, zel_datatree *, uint32_t) {
    return entry->tag != nullptr ? static_cast<uint32_t>(strlen(entry->tag)) : entry->child_count;
}

// One decoded input: how the host is set up, what it pushes and the request.
class Input {
  public:
    Input(const uint8_t *data, std::size_t size) : in_(data, size) {
        const uint8_t mode = in_.byte();
        sinks = Sinks::of(mode);
        request_kind = kRequestKinds[(mode >> 3) & 0x03];
        expanding = (mode & 0x20) != 0 ? 1 : 0;
        strdup_fails = (mode & 0x40) != 0;
        no_out_node = (mode & 0x80) != 0;
        const uint8_t fails = in_.byte();
        const int nth_add = in_.byte() + 1, nth_update = in_.byte() + 1;
        host_code = kHostCodes[in_.byte() % std::size(kHostCodes)];
        fail_add = (fails & 0x01) != 0 ? nth_add : 0;
        fail_update = (fails & 0x02) != 0 ? nth_update : 0;
        fail_leafref = (fails & 0x04) != 0 ? nth_update : 0;
        fail_validate_ns = (fails & 0x08) != 0;
        const uint8_t info = in_.byte();
        afi_safi_answer = kAfiSafiAnswers[info & 0x03];
        afi_safi_fails = (info & 0x04) != 0;
        other_answer = kOtherAnswers[(info >> 3) & 0x07];
        other_fails = (info & 0x40) != 0;
        const int pushes = in_.byte() % 8;
        start = start_of(in_.byte());
        for (int i = 0; i < pushes; i++) {
            const uint8_t p = in_.byte();
            Push &push = pushes_.emplace_back(Push{(p & 0x7f) + 1, (p & 0x80) != 0, {}});
            in_.node(push.entries, kTables);
        }
        if ((fails & 0x10) != 0) {
            const uint8_t level = in_.byte();
            level_one = zel::Script::PeakLevel{};
            level_one->result = (level & 0x01) != 0 ? host_code : 0;
            in_.node(level_one_tree_, kTables);
            level_one_rec_ = {level_one_tree_.children, level_one_tree_.child_count, nullptr};
            level_one->rec = (level & 0x02) != 0 ? nullptr : &level_one_rec_;
        }
        in_.node(root_, kTables);
    }

    zel_map_node *root() { return &root_; }
    std::deque<Push> &pushes() { return pushes_; }
    // Every tree the walk may reach: the request's and the records'.
    std::vector<zel_map_node *> trees() {
        std::vector<zel_map_node *> all = {&root_, &level_one_tree_};
        for (Push &p : pushes_)
            all.push_back(&p.entries);
        return all;
    }
    // Whether some scripted host answer fails.
    bool scripted_failure() const {
        return fail_add != 0 || fail_update != 0 || fail_leafref != 0 || fail_validate_ns || afi_safi_fails ||
               other_fails || (level_one && level_one->result != 0);
    }

    Sinks sinks;
    bool strdup_fails, no_out_node;
    uint32_t request_kind;
    int32_t expanding;
    int fail_add, fail_update, fail_leafref; // the n-th call, 0: none
    bool fail_validate_ns;
    uint32_t host_code;
    Answer afi_safi_answer, other_answer;
    bool afi_safi_fails, other_fails;
    std::optional<zel::Script::PeakLevel> level_one;
    const ymap_ov_parse_entry *start = nullptr; // null: the entry point
    uint32_t result = 0; // the walk's, once mapped

  private:
    const ymap_ov_parse_entry *start_of(uint8_t b) {
        if (b < 0x80)
            return nullptr;
        if (b == 0xff) {
            const std::string name = std::string(kParsePrefix) + in_.text(64);
            for (std::size_t i = 0; i < ymap_ov_parse_index_size; i++)
                if (name == ymap_ov_parse_index[i].name)
                    return &ymap_ov_parse_index[i];
            return nullptr;
        }
        return &ymap_ov_parse_index[((b & 0x7f) << 8 | in_.byte()) % ymap_ov_parse_index_size];
    }

    Decoder in_;
    std::deque<Push> pushes_;
    zel_map_node level_one_tree_{};
    zel_itree_rec level_one_rec_{};
    zel_map_node root_{};
};

// The host's answers the input scripts, given as each call comes.
class Scripted {
  public:
    Scripted(Input &in, zel::Host &host) : in_(in), host_(host) {
        if (in.fail_add != 0)
            host.script.add_results[in.fail_add] = in.host_code;
        if (in.fail_update != 0)
            host.script.update_list_results[in.fail_update] = in.host_code;
        host.script.strdup_fails = in.strdup_fails;
        host.script.add_gives_no_out_node = in.no_out_node;
        if (in.fail_validate_ns)
            host.script.validate_ns_result = in.host_code;
        host.script.peak_level = in.level_one;
        host.script.on_call = [this](zel::Host &h, const std::string &line) { on_call(h, line); };
        host.script.on_add = [this, &host](const zel::AddCall &a) { on_add(host, a); };
    }

    // The hooks reach this object: none may outlive it.
    ~Scripted() {
        host_.script.on_call = nullptr;
        host_.script.on_add = nullptr;
    }
    Scripted(const Scripted &) = delete;
    Scripted &operator=(const Scripted &) = delete;

  private:
    void on_call(zel::Host &h, std::string_view line) {
        if (line.starts_with("node_info "))
            on_node_info(h, line.substr(10));
        else if (line.starts_with("leafref ") && ++leafrefs_ == in_.fail_leafref)
            fail_leafref(h, line.substr(8));
    }

    // An add of a list entry to the output tree is made inside the list
    // handler: the one moment the walk takes a record from.
    void on_add(zel::Host &h, const zel::AddCall &a) {
        if (a.parent != h.out() || a.multi != 1 || !is_list_target(a.path))
            return;
        entry_adds_++;
        for (Push &p : in_.pushes())
            if (p.at == entry_adds_)
                h.itree_push(p.entries.children, p.entries.child_count, p.callback ? record_callback : nullptr);
    }

    static bool is_list_target(std::string_view path) {
        for (const char *t : kListTargets)
            if (path == t)
                return true;
        return false;
    }

    // "path leaf": answered as the input says for that leaf.
    void on_node_info(zel::Host &h, std::string_view rest) {
        const std::string_view leaf = rest.substr(rest.rfind(' ') + 1);
        const bool afi_safi = leaf == "afi-safi-name";
        const Answer &a = afi_safi ? in_.afi_safi_answer : in_.other_answer;
        const bool fails = afi_safi ? in_.afi_safi_fails : in_.other_fails;
        if (!a.listed && !fails)
            return;
        std::string key(rest);
        key[key.rfind(' ')] = '|';
        zel::Script::NodeInfo &info = h.script.node_info[key];
        info.result = fails ? in_.host_code : 0;
        info.value = a.value != nullptr ? std::optional<std::string>(a.value) : std::nullopt;
    }

    // "list_path container key", keyed as the host looks it up; only the
    // key, a tag of the request, may hold blanks.
    void fail_leafref(zel::Host &h, std::string_view rest) {
        std::string key(rest);
        const std::size_t first = key.find(' ');
        key[first] = '|';
        key[key.find(' ', first + 1)] = '|';
        h.script.leafref_results[key] = in_.host_code;
    }

    Input &in_;
    zel::Host &host_;
    int entry_adds_ = 0, leafrefs_ = 0;
};

// Maps the request on `host`, made for in.request_kind, set up as the input
// says; returns what the walk broke of its contract, empty when nothing.
inline std::string map_and_check(Input &in, zel::Host &host) {
    in.sinks.apply(host);
    zel_map_request *rq = host.request();
    rq->expanding = in.expanding;
    rq->list_delete_mode = 0;
    rq->replace_pass = 0;
    host.set_request_tree(in.root());
    Scripted scripted(in, host);
    const ChildArrays arrays(in.trees());

    const auto walk = in.start != nullptr ? in.start->fn : ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib;
    const uint32_t rc = walk(host.ctx(), in.root(), host.out());

    Broken broken;
    broken.expect_balanced(host, in.expanding);
    arrays.expect_unchanged(broken);
    broken.expect_known_result(rc, {in.scripted_failure() ? in.host_code : YMAP_OK});
    in.result = rc;
    return broken.text();
}

inline std::string run(const uint8_t *data, std::size_t size) {
    Input in(data, size);
    zel::Host host(in.request_kind);
    return map_and_check(in, host);
}

} // namespace ocbgp_fuzz::ov

#endif
